/*
 * Lets the user browse installed skins and their colour themes, previews the selected one, and
 * loads and stores the choice. The constructor builds three tabs and fills the lists; after that
 * row changes drive the previews, while Apply or activating a row drives the loading. The selected
 * skin row decides what the theme list holds, and FScreenshot, decoded once per newly selected
 * skin, feeds both previews. The lists are refilled with their signals blocked, so whoever refills
 * one has to refresh what depends on it.
 */
#include "USkinBrowser.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "QXConfig.h"
#include "QXLinkLabel.h"
#include "QXSettings.h"
#include "UDebug.h"
#include "UFunctions.h"
#include "USkin.h"

namespace qx {

namespace {

// The largest size a preview is shown at, in pixels. Smaller pictures keep their own size.
constexpr QSize PreviewArea(298, 208);
const QColor InfoColor(0, 0, 128);

// Opens the settings file afresh, changes one attribute of the skin entry and saves, so storing a
// name and a theme means two separate saves. A failed save is only logged and the caller isn't
// told.
void StoreSkinSetting(std::string_view Attribute, const std::string& Value) {
  TQXConfig config(SettingsFileName(), ConfigRoot);
  config.WriteString(keys::Skin, Attribute, Value);
  if (!config.Save()) DebugLog("* WARNING * The skin choice could not be stored in " + config.FileName());
}

// The picture a skin's info block names, read the way its images are, so that
// a name climbing out of the skin's folder shows nothing.
TQXBitmap32 LoadScreenshot(const TSkinLocation& Location, const TSkinInfo& Info) {
  TQXBitmap32 picture;
  // The name in the info block carries a prefix, "_" for the built-in skin and the folder for
  // others, which LoadSkinImage is not given: "_main.png" becomes "main.png". Only the prefix's
  // length is used. A name no longer than the prefix counts as no screenshot and logs nothing.
  const std::string prefix = Location.Builtin ? "_" : Location.Folder;
  if (Info.Screenshot.size() <= prefix.size()) return picture;
  std::string error;
  if (!LoadSkinImage(Location, Info.Screenshot.substr(prefix.size()), picture, error)) {
    DebugLog("* WARNING * Skin preview: " + error);
    // Drops whatever the failed load may have left behind, so callers see the same result as for a
    // skin without a screenshot.
    picture.Delete();
  }
  return picture;
}

void ShowPicture(QLabel& Label, const TQXBitmap32& Picture) {
  // Clearing matters here: the label would otherwise go on showing the previous skin's picture.
  if (Picture.Width() <= 0 || Picture.Height() <= 0) {
    Label.clear();
    return;
  }
  QPixmap pixmap = QPixmap::fromImage(PreviewImage(Picture));
  // Only shrinks, and keeps the proportions: a 596 x 208 picture becomes 298 x 104, while a 100 x
  // 100 one stays as it is.
  if (pixmap.width() > PreviewArea.width() || pixmap.height() > PreviewArea.height())
    pixmap = pixmap.scaled(PreviewArea, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  Label.setPixmap(pixmap);
}

QLabel* InfoValue(QWidget* Parent) {
  auto* label = new QLabel(Parent);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, InfoColor);
  label->setPalette(palette);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

TQXLinkLabel* InfoLink(QWidget* Parent) {
  auto* link = new TQXLinkLabel(Parent);
  link->SetNormalColor(InfoColor);
  link->ActiveColor = Qt::blue;
  return link;
}

}  // namespace

// With Builtin set, Name is ignored and BaseSkinName is both loaded and stored. The load has to
// come first because its result decides whether the name is written. The return value speaks for
// the load alone, not for the two writes.
bool SelectSkin(TQXSkin& Skin, const std::string& Name, bool Builtin, const std::string& Theme) {
  const bool loaded = Skin.LoadSkin(Builtin ? BaseSkinName : Name, Theme, Builtin);
  if (loaded || Builtin) StoreSkinSetting("file", Builtin ? BaseSkinName : Name);
  StoreSkinSetting("colortheme", Theme);
  return loaded;
}

QImage PreviewImage(const TQXBitmap32& Bitmap) {
  // The view borrows Bitmap's pixels without owning them, taking rows as packed with no padding:
  // 298 pixels of 4 bytes give a stride of 1192.
  const QImage view(reinterpret_cast<const uchar*>(Bitmap.Bits()), Bitmap.Width(), Bitmap.Height(),
                    Bitmap.Width() * int(sizeof(TColor32)), QImage::Format_ARGB32);
  // The deep copy lets the returned image outlive Bitmap. Returning the view itself would leave it
  // pointing at pixels that may be gone.
  return view.copy();
}

TfrmSkinBrowser::TfrmSkinBrowser(TQXSkin& Skin, QWidget* Parent) : QDialog(Parent), FSkin(Skin) {
  setObjectName("frmSkinBrowser");
  setWindowTitle("Skin Browser");
  auto* pages = new QTabWidget(this);
  pages->setObjectName("pagSkinBrowser");
  // The pages create the list widgets and labels that the calls at the end of the constructor
  // fill, so they must be built first.
  BuildSkinsPage(*pages);
  BuildThemesPage(*pages);
  BuildInfoPage(*pages);

  auto* apply = new QPushButton("&Apply", this);
  apply->setObjectName("btnApply");
  auto* ok = new QPushButton("&Ok", this);
  ok->setObjectName("btnOk");
  ok->setDefault(true);
  QFont bold = ok->font();
  bold.setBold(true);
  ok->setFont(bold);
  connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
  // Ok just closes the dialog; loading a skin is left to Apply and to activating a row.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  const std::string address = ReadSetting(keys::Skin, GetSkinsAttribute, "");
  if (!address.empty()) {
    auto* more = new TQXLinkLabel(this);
    more->setObjectName("lblGetSkins");
    more->setText("Look for skins on the Internet");
    more->SetURL(QString::fromStdString(address));
    more->SetNormalColor(Qt::blue);
    more->ActiveColor = Qt::red;
    buttons->addWidget(more);
  }
  buttons->addStretch();
  buttons->addWidget(apply);
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addLayout(buttons);

  // ListThemes reads the row ListSkinRows has selected, so this order is fixed. It is called
  // separately because ShowSelectedSkin returns at once when no row is selected: row -1 equals the
  // initial FLastSkinIndex, and the theme list would stay empty.
  ListSkinRows();
  ListThemes();
  ShowSelectedSkin();
  pages->setCurrentIndex(0);
}

TfrmSkinBrowser::~TfrmSkinBrowser() = default;

void TfrmSkinBrowser::BuildSkinsPage(QTabWidget& Pages) {
  auto* page = new QWidget(&Pages);
  FSkinList = new QListWidget(page);
  FSkinList->setObjectName("lstSkins");
  FSkinList->setFixedWidth(140);
  auto* group = new QGroupBox("Preview", page);
  group->setObjectName("grpPreview");
  // Leaves room for the frame and title around a full-size preview: 310 x 232 in all.
  group->setMinimumSize(PreviewArea + QSize(12, 24));
  FPreview = new QLabel(group);
  FPreview->setObjectName("bmpPreview");
  FPreview->setAlignment(Qt::AlignCenter);
  (new QVBoxLayout(group))->addWidget(FPreview);
  auto* layout = new QHBoxLayout(page);
  layout->addWidget(FSkinList);
  layout->addWidget(group, 1);
  connect(FSkinList, &QListWidget::currentRowChanged, this, [this] { ShowSelectedSkin(); });
  connect(FSkinList, &QListWidget::itemActivated, this, [this] { Apply(); });
  Pages.addTab(page, "Skins");
}

void TfrmSkinBrowser::BuildThemesPage(QTabWidget& Pages) {
  auto* page = new QWidget(&Pages);
  auto* caption = new QLabel("Select an alternate color theme for this skin:", page);
  caption->setObjectName("lblColorThemes");
  FThemeList = new QListWidget(page);
  FThemeList->setObjectName("lstColorThemes");
  FThemeList->setFixedWidth(140);
  FThemePreview = new QLabel(page);
  FThemePreview->setObjectName("bmpThemePreview");
  FThemePreview->setAlignment(Qt::AlignCenter);
  FThemePreview->setMinimumSize(PreviewArea);
  auto* row = new QHBoxLayout;
  row->addWidget(FThemeList);
  row->addWidget(FThemePreview, 1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(caption);
  layout->addLayout(row);
  connect(FThemeList, &QListWidget::currentRowChanged, this, [this] { ShowThemePreview(); });
  // Goes to ApplyTheme rather than Apply, which does nothing while no skin row is selected.
  connect(FThemeList, &QListWidget::itemActivated, this, [this] { ApplyTheme(); });
  Pages.addTab(page, "Color Themes");
}

void TfrmSkinBrowser::BuildInfoPage(QTabWidget& Pages) {
  auto* page = new QWidget(&Pages);
  auto* group = new QGroupBox("Skin Info", page);
  group->setObjectName("grpSkinInfo");
  auto* form = new QFormLayout(group);
  form->setLabelAlignment(Qt::AlignRight);
  FName = InfoValue(group);
  FVersion = InfoValue(group);
  FAuthor = InfoValue(group);
  FEmail = InfoLink(group);
  FHomePage = InfoLink(group);
  FComment = InfoValue(group);
  FComment->setWordWrap(true);
  FComment->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FName->setObjectName("lblInfo_Name_Value");
  FComment->setObjectName("memInfo_Comment_Value");
  form->addRow("Name:", FName);
  form->addRow("Version:", FVersion);
  form->addRow("Author:", FAuthor);
  form->addRow("Email:", FEmail);
  form->addRow("Home Page:", FHomePage);
  form->addRow("Comment:", FComment);
  (new QVBoxLayout(page))->addWidget(group);
  Pages.addTab(page, "Information");
}

// Row 0 is the base skin; the current skin's row is selected unless it is the
// base skin, which leaves the list without a selection.
void TfrmSkinBrowser::ListSkinRows() {
  FSkins = ListInstalledSkins();
  // Keeps clear() and setCurrentRow() from running ShowSelectedSkin on a half-filled list.
  const QSignalBlocker quiet(FSkinList);
  FSkinList->clear();
  FSkinList->addItem(BaseSkinName);
  for (size_t index = 0; index < FSkins.size(); ++index) {
    FSkinList->addItem(QString::fromStdString(FSkins[index].Caption));
    // The base skin takes row 0, so FSkins[2] sits in row 3. SelectedSkinName undoes the same
    // shift, and the two must change together.
    if (FSkins[index].Name == FSkin.SkinName()) FSkinList->setCurrentRow(int(index) + 1);
  }
}

bool TfrmSkinBrowser::BaseSelected() const { return FSkinList->currentRow() == 0; }

// Meaningful only while a row is selected; both callers check that first.
TSkinLocation TfrmSkinBrowser::SelectedLocation() const {
  return LocateSkin(SelectedSkinName(), BaseSelected());
}

std::string TfrmSkinBrowser::SelectedSkinName() const {
  const int row = FSkinList->currentRow();
  if (row <= 0) return row == 0 ? BaseSkinName : "";
  // Gives the entry's Name, which is what skins are loaded and compared by, and not the Caption
  // the list displays.
  return FSkins[size_t(row - 1)].Name;
}

std::string TfrmSkinBrowser::SelectedTheme() const {
  const int row = FThemeList->currentRow();
  // Row 0 is the NoThemeRow entry, whose text must not be passed on as a theme. The other rows
  // carry the preset Id just as ListThemes put it there.
  return row > 0 ? FThemeList->item(row)->text().toStdString() : "";
}

// The themes of the selected skin (of the current one while none is selected).
void TfrmSkinBrowser::ListThemes() {
  // With signals blocked the theme preview isn't redrawn here. That suits ShowSelectedSkin, which
  // calls this while FScreenshot still belongs to the previous skin and redraws at its end.
  const QSignalBlocker quiet(FThemeList);
  FThemeList->clear();
  FThemeList->addItem(NoThemeRow);
  const bool anySelected = FSkinList->currentRow() >= 0;
  const TSkinLocation location =
      anySelected ? SelectedLocation() : LocateSkin(FSkin.SkinName(), FSkin.SkinName() == BaseSkinName);
  FThemes = ListColorPresets(location);
  for (const TColorPreset& theme : FThemes) {
    FThemeList->addItem(QString::fromStdString(theme.Id));
    // The live theme is preselected only when the listed skin is the live one, since another skin
    // may have a theme with the same Id.
    if (location.Name == FSkin.SkinName() && theme.Id == FSkin.Theme().Id)
      FThemeList->setCurrentRow(FThemeList->count() - 1);
  }
  // Falls back to the "None" row, so a theme row is always selected when this returns.
  if (FThemeList->currentRow() < 0) FThemeList->setCurrentRow(0);
}

void TfrmSkinBrowser::ClearInfo() {
  for (QLabel* label : {FName, FVersion, FAuthor, FComment}) label->clear();
  for (TQXLinkLabel* link : {FEmail, FHomePage}) {
    link->clear();
    // The address is held apart from the text, so clearing the text alone would leave the old
    // target in place.
    link->SetURL({});
  }
  FScreenshot.Delete();
  FPreview->clear();
  FThemePreview->clear();
}

void TfrmSkinBrowser::ShowSelectedSkin() {
  const int row = FSkinList->currentRow();
  // Avoids reading the info and decoding the screenshot again for a row already shown.
  if (row == FLastSkinIndex) return;
  FLastSkinIndex = row;
  ListThemes();
  ClearInfo();
  // Themes and info have been reset by now, so losing the selection leaves blank fields instead of
  // the last skin's details.
  if (row < 0) return;
  const TSkinLocation location = SelectedLocation();
  TSkinInfo info;
  ReadSkinInfo(location, info);
  FName->setText(QString::fromStdString(info.Name));
  FVersion->setText(QString::fromStdString(info.Version));
  FAuthor->setText(QString::fromStdString(info.Author));
  FComment->setText(QString::fromStdString(info.Comment));
  FEmail->setText(QString::fromStdString(info.Email));
  FEmail->SetURL(QString::fromStdString(info.Email));
  FHomePage->setText(QString::fromStdString(info.Homepage));
  FHomePage->SetURL(QString::fromStdString(info.Homepage));
  // Must be set before ShowThemePreview, which shifts this picture.
  FScreenshot = LoadScreenshot(location, info);
  ShowPicture(*FPreview, FScreenshot);
  ShowThemePreview();
}

// The screenshot recoloured the way the theme shifts the skin's pictures
// (their usual group, 0).
void TfrmSkinBrowser::ShowThemePreview() {
  const int row = FThemeList->currentRow();
  // Row 0 is "None" and shows the plain screenshot, as does a row with no entry in FThemes. Row 3
  // stands for FThemes[2].
  if (row <= 0 || size_t(row - 1) >= FThemes.size()) {
    ShowPicture(*FThemePreview, FScreenshot);
    return;
  }
  const TColorShift shift = FThemes[size_t(row - 1)].ShiftOf(0);
  // Shifts a copy, so that each theme starts from the untouched screenshot and shifts don't add up
  // as the user moves through the list.
  TQXBitmap32 shifted(FScreenshot);
  shifted.ApplyColorShift(shift.Red, shift.Green, shift.Blue);
  ShowPicture(*FThemePreview, shifted);
}

void TfrmSkinBrowser::Apply() {
  if (FSkinList->currentRow() < 0) return;
  SelectSkin(FSkin, SelectedSkinName(), BaseSelected(), SelectedTheme());
  Loaded();
}

void TfrmSkinBrowser::ApplyTheme() {
  // With no skin row selected the theme list holds the current skin's themes, so that skin is
  // reloaded with the chosen one. The theme is stored only if the load succeeds, and the stored
  // skin name is left alone. With a row selected this does the same as Apply, switching skins too.
  if (FSkinList->currentRow() < 0) {
    const bool builtin = FSkin.SkinName() == BaseSkinName;
    if (FSkin.LoadSkin(FSkin.SkinName(), SelectedTheme(), builtin)) StoreSkinSetting("colortheme", SelectedTheme());
  } else {
    SelectSkin(FSkin, SelectedSkinName(), BaseSelected(), SelectedTheme());
  }
  Loaded();
}

// The skin load hides and shows the player's windows.
void TfrmSkinBrowser::Loaded() {
  // The callback is optional, and calling an empty std::function would throw. It runs before
  // raise(), so the dialog still ends up in front of windows the callback brings up.
  if (OnSkinLoaded) OnSkinLoaded();
  raise();
  activateWindow();
}

}  // namespace qx
