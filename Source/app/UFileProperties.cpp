/*
 * Builds a tabbed dialog that shows the facts and tags of one file and writes edited tags back.
 * The constructor makes all pages, leaves the tag pages hidden and fills the playback figures from
 * the player; SetFileName then loads the file and reveals the pages that fit its kind. Tag values
 * travel by position: entry i of a layout table, editor i of its page and pointer i from FieldsOf
 * have to mean the same field. Change signals count as edits only once loading has ended. Ok reads
 * the editors back, checks the track, writes the tags, then has the main window retitle the file,
 * in that order.
 */
#include "UFileProperties.h"

#include <gst/gst.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "QXAVITag.h"
#include "QXCoverArt.h"
#include "QXID3Tag.h"
#include "QXPlaylistUtils.h"
#include "QXTimeUtils.h"
#include "UMain.h"
#include "UTags.h"

namespace qx {

namespace {

QString Q(const std::string& Text) { return QString::fromStdString(Text); }

// Typed characters other than digits are dropped; backspace, the editing keys,
// shortcuts and pasted text pass.
class TDigitsOnly : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true swallows the key press, so the line edit never sees it. Typing "a" or a space
  // is dropped because both are printable and neither is a digit; Backspace passes because its
  // text is a control character. Shortcuts such as Ctrl+V are let through by the modifier test.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(Event);
      const QString text = key->text();
      const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
      if (!shortcut && !text.isEmpty() && text[0].isPrint() && !text[0].isDigit()) return true;
    }
    return QObject::eventFilter(Watched, Event);
  }
};

enum class TEditor { Edit, List, EditableList, Memo };
enum class TItems { None, ID3Genres, AVIProducts, AVIGenres };

// Describes one row of a tag page. Limit and Digits take effect for the Edit kind only, and Items
// for the two list kinds only, because MakeEditor reads them in just those branches. An entry with
// nothing but a caption is a plain line edit without a length limit.
struct TFieldLayout {
  const char* Caption;
  TEditor Kind = TEditor::Edit;
  int Limit = 0;  // characters; 0 = none
  bool Digits = false;
  TItems Items = TItems::None;
};

// The fields of each tag in the order of its page's editors.
std::vector<std::string*> FieldsOf(TID3v1Fields& F) {
  // The pointers lead into F itself, so the list may be used only while that object lives.
  // Reordering it means reordering kID3v1Fields too, or values land in the wrong editors.
  return {&F.Track, &F.Title, &F.Artist, &F.Album, &F.Year, &F.Genre, &F.Comment};
}
std::vector<std::string*> FieldsOf(TID3v2Fields& F) {
  return {&F.Track,   &F.Title,    &F.Artist,         &F.Album,     &F.Year, &F.Genre,
          &F.Comment, &F.Composer, &F.OriginalArtist, &F.Copyright, &F.Link, &F.Encoder};
}
// The order here is that of Items, which kAVIFields has to follow. ShowFields and FieldsShown
// index the editors without a bounds check, so Items may hold no more strings than that table has
// rows.
std::vector<std::string*> FieldsOf(TAVIFields& F) {
  std::vector<std::string*> fields;
  for (std::string& item : F.Items) fields.push_back(&item);
  return fields;
}
std::vector<std::string*> FieldsOf(TVorbisFields& F) {
  return {&F.Track, &F.Title, &F.Artist, &F.Album, &F.Date, &F.Genre, &F.Comment};
}

const std::vector<TFieldLayout> kID3v1Fields = {
    {"Track #", TEditor::Edit, ID3v1TrackLength, true},
    {"Title", TEditor::Edit, ID3v1TextLength},
    {"Artist", TEditor::Edit, ID3v1TextLength},
    {"Album", TEditor::Edit, ID3v1TextLength},
    {"Year", TEditor::Edit, ID3v1YearLength, true},
    {"Genre", TEditor::List, 0, false, TItems::ID3Genres},
    {"Comment", TEditor::Edit, ID3v1TextLength},
};

// The memo and the composer carry no limit. Genre is an editable list here, unlike the closed one
// of ID3v1, so a name outside the list can be shown and typed as well.
const std::vector<TFieldLayout> kID3v2Fields = {
    {"Track #", TEditor::Edit, 250, true},
    {"Title", TEditor::Edit, 250},
    {"Artist", TEditor::Edit, 250},
    {"Album", TEditor::Edit, 250},
    {"Year", TEditor::Edit, 250, true},
    {"Genre", TEditor::EditableList, 0, false, TItems::ID3Genres},
    {"Comment", TEditor::Memo},
    {"Composer", TEditor::Edit},
    {"Orig. Artist", TEditor::Edit, 250},
    {"Copyright", TEditor::Edit, 250},
    {"URL", TEditor::Edit, 250},
    {"Encoded By", TEditor::Edit, 250},
};

const std::vector<TFieldLayout> kAVIFields = {
    {"Title"},
    {"Director"},
    {"Copyright"},
    {"Product", TEditor::EditableList, 0, false, TItems::AVIProducts},
    {"Creation Date"},
    {"Genre", TEditor::EditableList, 0, false, TItems::AVIGenres},
    {"Sec. Genre", TEditor::EditableList, 0, false, TItems::AVIGenres},
    {"Subject"},
    {"Keywords"},
    {"Comments", TEditor::Memo},
};

const std::vector<TFieldLayout> kVorbisFields = {
    {"Track #", TEditor::Edit, 0, true},
    {"Title"},
    {"Artist"},
    {"Album"},
    {"Date", TEditor::Edit, 0, true},
    {"Genre"},
    {"Comment"},
};

// The blank (no genre) first, then the 148 names in alphabetical order.
QStringList ID3GenreItems() {
  QStringList names;
  for (int id = 0; id < ID3v1NoGenre; ++id) names << Q(TQXID3v1Tag::GenreName(id));
  // After sorting, a position in the list no longer equals the genre's number, which is why the
  // editors work with names and not with indexes.
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  // Added after the sort so that it is sure to be entry 0, the index that EditorText and
  // SetEditorText treat as no genre in the closed list.
  names.prepend(" ");
  return names;
}

QStringList ItemsOf(TItems Items) {
  switch (Items) {
    case TItems::ID3Genres: return ID3GenreItems();
    case TItems::AVIProducts:
      return {"Anime",      "Author's Telecast", "Cartoon",   "Cartoon Serial", "Commercial & Advertizing",
              "Computer Game", "Game Trailer",   "Home Video", "Interactive",   "Movie",
              "Movie Trailer", "Music Clip",     "News",       "Screening",     "Serial",
              "Teleplay",      "Teletranslation", "Television"};
    case TItems::AVIGenres:
      return {"Action",       "Action/Adventure", "Adult",         "Adventure",         "Catastrophe",
              "Child's",      "Claymation",       "Comedy",        "Concert",           "Documentary",
              "Drama",        "Eastern",          "Entertaining",  "Erotic",            "Extremal Sport",
              "Fantasy",      "Fashion",          "Historical",    "Horror",            "Horror/Mystic",
              "Humor",        "Indian",           "Infomercial",   "Melodrama",         "Military & War",
              "Music Video",  "Musical",          "Mystery",       "Nature",            "Political Satire",
              "Popular Science", "Psychological Thriller", "Religion", "Science Fiction", "Scifi Action",
              "Slapstick",    "Splatter",         "Sports",        "Thriller",          "Western"};
    case TItems::None: break;
  }
  return {};
}

// Returns a widget without a parent; the form layout in BuildTagPage adopts it. Every kind reports
// its edits through the same Changed callback.
QWidget* MakeEditor(const TFieldLayout& Field, QObject* DigitsFilter, const std::function<void()>& Changed) {
  switch (Field.Kind) {
    case TEditor::Memo: {
      auto* memo = new QPlainTextEdit;
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      memo->setFixedHeight(60);
      QObject::connect(memo, &QPlainTextEdit::textChanged, Changed);
      return memo;
    }
    case TEditor::List:
    case TEditor::EditableList: {
      auto* list = new QComboBox;
      list->setEditable(Field.Kind == TEditor::EditableList);
      // Text typed into an editable list stays the field's value but is not added to the choices
      // when Enter is pressed.
      list->setInsertPolicy(QComboBox::NoInsert);
      list->addItems(ItemsOf(Field.Items));
      // The closed list starts on its blank entry. The editable one starts with nothing chosen and
      // an empty text. Both happen before the signal is connected, so this setup does not call
      // Changed.
      list->setCurrentIndex(Field.Kind == TEditor::List ? 0 : -1);
      QObject::connect(list, &QComboBox::currentTextChanged, Changed);
      return list;
    }
    case TEditor::Edit: break;
  }
  auto* edit = new QLineEdit;
  if (Field.Limit > 0) edit->setMaxLength(Field.Limit);
  if (Field.Digits) edit->installEventFilter(DigitsFilter);
  QObject::connect(edit, &QLineEdit::textChanged, Changed);
  return edit;
}

// Reads an editor back by its actual widget class. The inverse is SetEditorText, and a new editor
// kind needs a branch in both.
std::string EditorText(const QWidget* Editor) {
  if (auto* edit = qobject_cast<const QLineEdit*>(Editor)) return edit->text().toStdString();
  if (auto* memo = qobject_cast<const QPlainTextEdit*>(Editor)) return memo->toPlainText().toStdString();
  // An editable list gives whatever its text line holds. In the closed list index 0 is the blank,
  // and it is returned as an empty string and not as the single space it displays.
  if (auto* list = qobject_cast<const QComboBox*>(Editor))
    return list->isEditable() || list->currentIndex() > 0 ? list->currentText().toStdString() : "";
  return {};
}

// Setting a changed value fires the editor's change signal just as typing does. While a file loads
// MarkModified ignores that, but after a copy between the ID3 pages it is what marks the dialog as
// modified.
void SetEditorText(QWidget* Editor, const std::string& Text) {
  if (auto* edit = qobject_cast<QLineEdit*>(Editor)) return edit->setText(Q(Text));
  if (auto* memo = qobject_cast<QPlainTextEdit*>(Editor)) return memo->setPlainText(Q(Text));
  auto* list = qobject_cast<QComboBox*>(Editor);
  if (!list) return;
  if (list->isEditable()) return list->setEditText(Q(Text));
  // The blank, unless an entry after it has exactly this name.
  int index = 0;
  // Starts at 1 to pass over the blank; an empty Text ends the loop at once and leaves index 0.
  for (int i = 1; i < list->count() && !Text.empty(); ++i)
    if (list->itemText(i) == Q(Text)) {
      index = i;
      break;
    }
  list->setCurrentIndex(index);
}

// Takes Fields by value because FieldsOf needs an object it can point into for writing, while the
// callers hold constant tags.
template <typename TFields>
void ShowFields(const TTagPageControls& Page, TFields Fields) {
  // When this changes the box, its toggled signal enables the fields and the copy button. A box
  // that stays unchecked sends no signal, and the page keeps the disabled state BuildTagPage gave
  // it.
  Page.Present->setChecked(Fields.Present);
  const std::vector<std::string*> fields = FieldsOf(Fields);
  for (size_t i = 0; i < fields.size(); ++i) SetEditorText(Page.Editors[i], *fields[i]);
}

// Fills a fresh object through the pointers into it. Disabled editors are read too, so an
// unchecked tag still carries the text of its fields, with Present set to false.
template <typename TFields>
TFields FieldsShown(const TTagPageControls& Page) {
  TFields result;
  result.Present = Page.Present->isChecked();
  const std::vector<std::string*> fields = FieldsOf(result);
  for (size_t i = 0; i < fields.size(); ++i) *fields[i] = EditorText(Page.Editors[i]);
  return result;
}

QLabel* Heading(const QString& Text) {
  auto* label = new QLabel(Text);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// The video renderer of the open media: the sink whose input carries video.
GstElement* VideoSink(GstElement* Pipeline) {
  // The result carries a reference of its own, which the caller must release with
  // gst_object_unref. Null means that there is no bin or that no sink matched.
  if (!Pipeline || !GST_IS_BIN(Pipeline)) return nullptr;
  GstElement* found = nullptr;
  GstIterator* sinks = gst_bin_iterate_sinks(GST_BIN(Pipeline));
  GValue item = G_VALUE_INIT;
  // The search ends at the first match or at any result other than OK. UpdateFrameStatistics then
  // simply finds no sink, and its timer makes a new attempt a second later.
  while (!found && gst_iterator_next(sinks, &item) == GST_ITERATOR_OK) {
    auto* sink = GST_ELEMENT(g_value_get_object(&item));
    if (GstPad* pad = gst_element_get_static_pad(sink, "sink")) {
      // Current caps are null until the pad has negotiated a format, so a sink that is not that
      // far yet is passed over.
      if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
        const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
        // The prefix test accepts names such as "video/x-raw". The property is looked up first
        // because not every sink has "stats", and asking GObject for an unknown property only logs
        // a warning.
        if (g_str_has_prefix(name, "video/") && g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "stats"))
          found = GST_ELEMENT(gst_object_ref(sink));
        gst_caps_unref(caps);
      }
      gst_object_unref(pad);
    }
    // Drops the reference the value holds on the sink, so the match had to take its own above. The
    // value is then ready for the next round.
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(sinks);
  return found;
}

}  // namespace

// Main is kept as a reference and is used up to the moment Ok closes the dialog, so it has to
// outlive it.
TfrmFileProperties::TfrmFileProperties(TfrmMain& Main, QWidget* Parent) : QDialog(Parent), FMain(Main) {
  // Closing destroys the object, so it must be created with new, and no member may be touched once
  // close() has led to the deletion.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("File Properties");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* layout = new QVBoxLayout(this);
  FPages = new QTabWidget;
  layout->addWidget(FPages);
  // The four calls must follow the order of TPropertiesPage, since its values are cast to tab
  // indexes. A page added or moved here without the enum would make ShowTags reveal the wrong tab.
  BuildGeneralPage();
  BuildVideoPage();
  BuildAudioPage();
  BuildTagPages();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton("&Ok");
  ok->setDefault(true);
  QFont bold = ok->font();
  bold.setBold(true);
  ok->setFont(bold);
  auto* cancel = new QPushButton("&Cancel");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(cancel, &QPushButton::clicked, this, &QWidget::close);

  // Has to exist before FillStatistics runs, which starts it when video is open. It does not run
  // otherwise.
  FStatisticsTimer = new QTimer(this);
  FStatisticsTimer->setInterval(1000);
  connect(FStatisticsTimer, &QTimer::timeout, this, [this] { UpdateFrameStatistics(); });
  FillStatistics();
  FPages->setCurrentIndex(int(TPropertiesPage::General));
  adjustSize();
  // Needs the final size, hence adjustSize first. With 1920x1040 available at the origin and a
  // 600x400 dialog the centres are (959, 519) and (299, 199), which puts the corner at (660, 320).
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TfrmFileProperties::~TfrmFileProperties() = default;

// Appends below whatever the grid already holds, so the order of the calls is the order on screen.
// The new label is stored through Value and reads "0" until something fills it.
void TfrmFileProperties::AddValueRow(QGridLayout& Grid, const QString& Caption, QLabel** Value) {
  const int row = Grid.rowCount();
  Grid.addWidget(new QLabel(Caption), row, 0);
  *Value = new QLabel("0");
  (*Value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  (*Value)->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Grid.addWidget(*Value, row, 1);
}

void TfrmFileProperties::BuildGeneralPage() {
  auto* page = new QWidget;
  auto* columns = new QHBoxLayout(page);
  auto* group = new QGroupBox("General Information");
  auto* grid = new QGridLayout(group);
  // A read-only line edit instead of a label, so that a long path can be scrolled, selected and
  // copied without widening the dialog.
  FNameField = new QLineEdit;
  FNameField->setReadOnly(true);
  FNameField->setFrame(false);
  FNameField->setStyleSheet("QLineEdit { color: navy; font-weight: bold; background: transparent; }");
  FNameField->setMinimumWidth(320);
  grid->addWidget(FNameField, 0, 0, 1, 2);
  AddValueRow(*grid, "File size (bytes):", &FFileSize);
  AddValueRow(*grid, "Duration (secs):", &FDuration);
  grid->addWidget(Heading("Video Info"), grid->rowCount(), 0, 1, 2);
  AddValueRow(*grid, "Image size:", &FImageSize);
  grid->addWidget(Heading("Playback Statics"), grid->rowCount(), 0, 1, 2);
  AddValueRow(*grid, "Total frames:", &FTotalFrames);
  AddValueRow(*grid, "FPS:", &FFPS);
  AddValueRow(*grid, "Average frame rate achieved:", &FAverageRate);
  AddValueRow(*grid, "Frames played:", &FFramesPlayed);
  AddValueRow(*grid, "Frames dropped:", &FFramesDropped);
  AddValueRow(*grid, "Aprox. BitRate (kbits/sec):", &FBitRate);
  AddValueRow(*grid, "Play Rate:", &FPlayRate);
  // The empty row after the last one takes all spare height, which keeps the value rows together
  // at the top.
  grid->setRowStretch(grid->rowCount(), 1);
  columns->addWidget(group, 1);

  // Embedded pictures are shown, never edited here.
  auto* pictureGroup = new QGroupBox("Picture");
  auto* pictureLayout = new QVBoxLayout(pictureGroup);
  FPicture = new QLabel;
  FPicture->setFixedSize(180, 180);
  FPicture->setAlignment(Qt::AlignCenter);
  FPictureCaption = new QLabel;
  FPictureCaption->setWordWrap(true);
  FPictureCaption->setMaximumWidth(180);
  pictureLayout->addWidget(FPicture);
  pictureLayout->addWidget(FPictureCaption);
  pictureLayout->addStretch();
  FPictureBox = pictureGroup;
  // Stays hidden unless ShowPicture manages to decode an image.
  FPictureBox->hide();
  columns->addWidget(FPictureBox);
  FPages->addTab(page, "General");
}

void TfrmFileProperties::BuildVideoPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QGroupBox("Video Settings"));
  FPages->addTab(page, "Video");
}

// A page of its own only: its values act on nothing outside it.
void TfrmFileProperties::BuildAudioPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* group = new QGroupBox("Audio Settings");
  auto* groupLayout = new QVBoxLayout(group);
  auto* custom = new QCheckBox("Custom Equalizer");
  groupLayout->addWidget(custom);
  auto* sliders = new QWidget;
  auto* grid = new QGridLayout(sliders);
  auto addSlider = [&](int column, int minimum, int maximum, int value, const QString& caption) {
    auto* slider = new QSlider(Qt::Vertical);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setFixedHeight(100);
    grid->addWidget(slider, 0, column, Qt::AlignHCenter);
    grid->addWidget(new QLabel(caption), 1, column, Qt::AlignHCenter);
    return slider;
  };
  QSlider* preamp = addSlider(0, 0, 200, 100, "Preamp");
  std::vector<QSlider*> bands;
  const char* captions[] = {"60", "170", "310", "600", "1k", "3k", "6k", "12k", "14k", "16k"};
  // Column 0 belongs to the preamp, so band 0 goes to column 1 and band 9 to column 10. That makes
  // the eleven columns the Default button spans below.
  for (int band = 0; band < 10; ++band) bands.push_back(addSlider(band + 1, -100, 100, 0, captions[band]));
  auto* reset = new QPushButton("Default");
  grid->addWidget(reset, 2, 0, 1, 11, Qt::AlignLeft);
  // The pointers are captured by value because the local variables are gone when the button is
  // clicked.
  connect(reset, &QPushButton::clicked, this, [preamp, bands] {
    preamp->setValue(100);
    for (QSlider* band : bands) band->setValue(0);
  });
  // Set by hand to match the unchecked box, as toggled is sent only when the state changes.
  sliders->setEnabled(false);
  connect(custom, &QCheckBox::toggled, sliders, &QWidget::setEnabled);
  groupLayout->addWidget(sliders);
  groupLayout->addStretch();
  layout->addWidget(group);
  FPages->addTab(page, "Audio");
}

namespace {

// Makes one tag page from its layout table and returns the controls that ShowFields and
// FieldsShown work on. The widgets belong to the tab; the returned struct holds plain pointers.
TTagPageControls BuildTagPage(QTabWidget& Pages, const QString& Tab, const QString& Group, const QString& Box,
                              const std::vector<TFieldLayout>& Fields, const QString& CopyCaption,
                              QObject* DigitsFilter, const std::function<void()>& Changed) {
  TTagPageControls page;
  auto* tab = new QWidget;
  auto* tabLayout = new QVBoxLayout(tab);
  auto* group = new QGroupBox(Group);
  auto* layout = new QVBoxLayout(group);
  page.Present = new QCheckBox(Box);
  layout->addWidget(page.Present);
  page.Fields = new QWidget;
  auto* form = new QFormLayout(page.Fields);
  for (const TFieldLayout& field : Fields) {
    // One editor is added for each table entry, in table order. This is what lets the fields be
    // matched to editors by index alone.
    page.Editors.push_back(MakeEditor(field, DigitsFilter, Changed));
    form->addRow(field.Caption, page.Editors.back());
  }
  page.Fields->setEnabled(false);
  layout->addWidget(page.Fields);
  QObject::connect(page.Present, &QCheckBox::toggled, page.Fields, &QWidget::setEnabled);
  // Ticking or clearing the box is an edit as well, since it decides whether the tag is to exist.
  QObject::connect(page.Present, &QCheckBox::toggled, Changed);
  // An empty caption means no copy button, and page.Copy stays null; only the ID3 pages may be
  // connected to it.
  if (!CopyCaption.isEmpty()) {
    page.Copy = new QPushButton(CopyCaption);
    page.Copy->setEnabled(false);
    layout->addWidget(page.Copy, 0, Qt::AlignRight);
    QObject::connect(page.Present, &QCheckBox::toggled, page.Copy, &QWidget::setEnabled);
  }
  layout->addStretch();
  tabLayout->addWidget(group);
  Pages.addTab(tab, Tab);
  return page;
}

}  // namespace

void TfrmFileProperties::BuildTagPages() {
  // One filter object serves the number fields of all the tag pages. The dialog is its parent and
  // deletes it.
  auto* digits = new TDigitsOnly(this);
  const std::function<void()> changed = [this] { MarkModified(); };
  FID3v1 = BuildTagPage(*FPages, "ID3v1", "ID3v1 Information", "ID3v1 Tag", kID3v1Fields, "ID3v1 to ID3v2", digits,
                        changed);
  FID3v2 = BuildTagPage(*FPages, "ID3v2", "ID3v2 Information", "ID3v2 Tag", kID3v2Fields, "ID3v2 to ID3v1", digits,
                        changed);
  FAVI = BuildTagPage(*FPages, "Avi", "Avi Information", "Avi Tag", kAVIFields, "", digits, changed);
  FVorbis = BuildTagPage(*FPages, "Ogg", "Ogg Information", "Ogg Tag", kVorbisFields, "", digits, changed);
  connect(FID3v1.Copy, &QPushButton::clicked, this, [this] { CopyBetweenID3(true); });
  connect(FID3v2.Copy, &QPushButton::clicked, this, [this] { CopyBetweenID3(false); });
  // Hidden tabs keep their index, so the casts from TPropertiesPage stay right whichever pages are
  // shown.
  for (auto page : {TPropertiesPage::ID3v1, TPropertiesPage::ID3v2, TPropertiesPage::AVI, TPropertiesPage::Vorbis})
    FPages->setTabVisible(int(page), false);
}

void TfrmFileProperties::MarkModified() {
  // Filling the editors sends the same signals as typing. Without the FLoaded test every file with
  // tags would count as modified as soon as it was opened.
  if (FLoaded) FModified = true;
}

// What the media open in the player shows now, whichever file the dialog is about.
void TfrmFileProperties::FillStatistics() {
  TQXMediaPlayer& player = FMain.Player();
  const TMediaInformation& media = FMain.Media();
  // Both conditions matter, since the graph is dereferenced below. With nothing open the rate, FPS
  // and image size are shown as zeros.
  const bool open = player.GetState() != StateClosed && player.Graph();
  const double rate = open ? player.Graph()->GetRate() : 0.0;
  FPlayRate->setText(QLocale().toString(rate, 'f', 2));
  if (open && media.FrameRate > 0) {
    // 90,000 ms at 29.97 frames a second gives 90 * 29.97 = 2697.3, shown as 2697. The figure is
    // computed from the duration, not counted.
    const double seconds = double(ReferenceToMs(media.Duration)) / 1000.0;
    FTotalFrames->setText(QString::number(std::llround(seconds * media.FrameRate)));
  }
  FFPS->setText(QString::asprintf("%.3f", open ? media.FrameRate : 0.0));
  FImageSize->setText(QString::asprintf("%dx%d", open ? media.VideoWidth : 0, open ? media.VideoHeight : 0));
  // The whole file's rate stands in for the video stream's, which GStreamer does not report.
  int64_t bitRate = 0;
  if (open && media.HasVideo && media.Duration > 0 && FileExistsNoDialog(media.FileName))
    bitRate = int64_t(double(FileSizeOf(media.FileName)) * 8.0 / (double(ReferenceToMs(media.Duration)) / 1000.0));
  // The shift divides by 1024. A file of 9,000,000 bytes that lasts 60,000 ms has 72,000,000 / 60
  // = 1,200,000 bits a second and is shown as 1171.
  FBitRate->setText(QString::number(bitRate >> 10));
  if (open && media.HasVideo) {
    // Called once directly so that the counts appear at once and not after the first second. Only
    // these counts are refreshed later; the other figures stay as they were when the dialog was
    // built.
    UpdateFrameStatistics();
    FStatisticsTimer->start();
  }
}

void TfrmFileProperties::UpdateFrameStatistics() {
  TQXMediaPlayer& player = FMain.Player();
  // Tested again on every tick because the media can be closed while the dialog is open. The
  // labels then keep their last values.
  if (player.GetState() == StateClosed || !player.Graph()) return;
  GstElement* sink = VideoSink(player.Graph()->Pipeline());
  if (!sink) return;
  GstStructure* stats = nullptr;
  // g_object_get hands over a copy of the structure, which has to be freed here. The sink can be
  // released right after it.
  g_object_get(sink, "stats", &stats, nullptr);
  gst_object_unref(sink);
  if (!stats) return;
  // A getter leaves its variable alone when the structure lacks the field, so these zeros are what
  // is shown then.
  guint64 rendered = 0, dropped = 0;
  gdouble average = 0;
  gst_structure_get_uint64(stats, "rendered", &rendered);
  gst_structure_get_uint64(stats, "dropped", &dropped);
  gst_structure_get_double(stats, "average-rate", &average);
  gst_structure_free(stats);
  FFramesPlayed->setText(QString::number(rendered));
  FFramesDropped->setText(QString::number(dropped));
  FAverageRate->setText(QString::asprintf("%.3f", average));
}

// Call it once the dialog is built, since it fills the widgets made there. For a file that does
// not exist only the name is shown and no tag page appears.
void TfrmFileProperties::SetFileName(const std::string& Path, uint32_t Length) {
  FNameField->setText(Q(Path));
  // Shows the start of a long path; setText leaves the cursor, and so the visible part, at the
  // end.
  FNameField->setCursorPosition(0);
  FFileName = Path;
  if (FileExistsNoDialog(Path)) {
    FFileSize->setText(QString::number(FileSizeOf(Path)));
    // An entry whose length is not known yet gets the one its headers give.
    if (Length == 0) Length = GetMediaDuration(Path, nullptr);
    // Integer division drops the rest: 215,900 ms is shown as 215.
    FDuration->setText(QString::number(Length / 1000));
    const TFileTags tags = ReadFileTags(Path);
    // Kept for TagsShown, which puts the same kind into the tags that Ok writes.
    FFileKind = tags.Kind;
    ShowTags(tags);
    if (TEmbeddedPicture picture; ReadEmbeddedPicture(Path, picture)) ShowPicture(picture);
  }
  // Must come after all the filling above, as the change signals sent from here on count as the
  // user's edits.
  FLoaded = true;
}

void TfrmFileProperties::ShowTags(const TFileTags& Tags) {
  auto show = [this](TPropertiesPage Page) { FPages->setTabVisible(int(Page), true); };
  // For a kind without a case no tag page is revealed. Nothing can then mark the dialog as
  // modified, and Ok merely closes it.
  switch (Tags.Kind) {
    case ffAVI:
      show(TPropertiesPage::AVI);
      ShowFields(FAVI, Tags.AVI);
      break;
    case ffMPEGAudio:
      show(TPropertiesPage::ID3v1);
      show(TPropertiesPage::ID3v2);
      ShowFields(FID3v1, Tags.ID3v1);
      ShowFields(FID3v2, Tags.ID3v2);
      break;
    case ffOggVorbis:
      show(TPropertiesPage::Vorbis);
      ShowFields(FVorbis, Tags.Vorbis);
      break;
    default: break;
  }
}

void TfrmFileProperties::ShowPicture(const TEmbeddedPicture& Picture) {
  QPixmap image;
  // Data that Qt cannot decode leaves the whole picture box hidden.
  if (!image.loadFromData(reinterpret_cast<const uchar*>(Picture.Data.data()), uint(Picture.Data.size()))) return;
  // Fits the image into the label without distorting it: 600x400 becomes 180x120. The caption
  // below still gives the original 600x400.
  FPicture->setPixmap(image.scaled(FPicture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  const QString kind = Picture.Type == FrontCoverPicture ? "Front cover" : "Picture";
  FPictureCaption->setText(QString("%1, %2x%3, %4").arg(kind).arg(image.width()).arg(image.height()).arg(Q(Picture.MimeType)));
  FPictureBox->show();
}

// Reads all four pages, hidden ones included. A page that was never filled yields a tag with
// Present false and empty fields.
TFileTags TfrmFileProperties::TagsShown() const {
  TFileTags tags;
  tags.Kind = FFileKind;
  tags.ID3v1 = FieldsShown<TID3v1Fields>(FID3v1);
  tags.ID3v2 = FieldsShown<TID3v2Fields>(FID3v2);
  tags.AVI = FieldsShown<TAVIFields>(FAVI);
  tags.Vorbis = FieldsShown<TVorbisFields>(FVorbis);
  return tags;
}

// Works on the editors and not on the file, so unsaved edits are copied too, and nothing reaches
// the disk before Ok. When the copy function returns false the other page is left untouched.
void TfrmFileProperties::CopyBetweenID3(bool FromVersion1) {
  TFileTags tags = TagsShown();
  if (FromVersion1 ? CopyID3v1ToID3v2(tags.ID3v1, tags.ID3v2) : CopyID3v2ToID3v1(tags.ID3v2, tags.ID3v1))
    FromVersion1 ? ShowFields(FID3v2, tags.ID3v2) : ShowFields(FID3v1, tags.ID3v1);
}

void TfrmFileProperties::OkClicked() {
  // Without an edit the file is not written at all.
  if (FFileName.empty() || !FModified) {
    close();
    return;
  }
  const TFileTags tags = TagsShown();
  // Checked before anything is written, so that a refusal leaves the file as it was.
  if (const std::optional<std::string> track = InvalidTrackText(tags)) {
    QMessageBox::warning(this, "File Properties", QString("'%1' is not a valid integer value").arg(Q(*track)));
    return;
  }
  // On failure the dialog stays open with the edits still in place, so the user can try again or
  // cancel.
  if (!WriteFileTags(FFileName, tags)) {
    QMessageBox::warning(this, "File Properties",
                         "The tags of \"" + Q(FFileName) +
                             "\" could not be saved: the file may be read-only, gone, or not laid out as its "
                             "format requires. It was left as it was.");
    return;
  }
  // Has to follow the write, because NewTitle reads the tags from the file and would otherwise
  // return the old title.
  FMain.RetitleFile(FFileName, NewTitle());
  close();
}

// The title the player gives the file as now saved, so that the entries agree
// with what the title jobs will read from it later.
std::string TfrmFileProperties::NewTitle() const {
  return GetMediaTitle(FFileName, FMain.Settings().PlayOptions.TitleFormat);
}

}  // namespace qx
