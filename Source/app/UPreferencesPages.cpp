/*
 * Builds the preferences pages and carries their edits back. The constructors take current values
 * from the controller's runtime settings or from the configuration and put them into widgets,
 * which alone hold the edits until Apply reads them. Apply writes to the store and, where a
 * setting acts at once, also changes the runtime settings, windows, playlist or player. The key
 * pages work on the controller's key tables instead of the store, and the plug-ins page acts
 * directly. Item data, column texts and row order carry stored values from constructor to Apply,
 * so both sides of a page must be changed together.
 */
#include "UPreferencesPages.h"

#include <pugixml.hpp>

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <set>

#include "QXConfig.h"
#include "QXGraphBuilder.h"
#include "QXOutputChoices.h"
#include "QXPlayerWindows.h"
#include "QXSettings.h"
#include "QXThreadPriority.h"
#include "UFunctions.h"
#include "UMain.h"
#include "UPreferencesKeys.h"

namespace qx {

namespace {

// The size is passed along because a string_view need not end in a null character. The bytes are
// taken as UTF-8.
QString Text(std::string_view Value) { return QString::fromUtf8(Value.data(), qsizetype(Value.size())); }

QCheckBox* CheckBox(const char* Caption, bool Checked, QWidget* Parent) {
  auto* box = new QCheckBox(Caption, Parent);
  box->setChecked(Checked);
  return box;
}

// The range has to be set before the value: a new spin box allows 0 to 99, so a value of -500 set
// first would become 0. A value outside the given range is shown at the nearest limit, and that
// limit is what Apply then reads: 40 with a maximum of 25 gives 25.
QSpinBox* SpinBox(int Minimum, int Maximum, int Value, QWidget* Parent) {
  auto* spin = new QSpinBox(Parent);
  spin->setRange(Minimum, Maximum);
  spin->setValue(Value);
  return spin;
}

// --- General --------------------------------------------------------------

constexpr std::pair<const char*, int> Priorities[] = {{"Realtime (not recommended!)", ThreadPriorityRealtime},
                                                      {"High", ThreadPriorityHigh},
                                                      {"Above Normal", ThreadPriorityAboveNormal},
                                                      {"Normal", ThreadPriorityNormal},
                                                      {"Below Normal", ThreadPriorityBelowNormal},
                                                      {"Low", ThreadPriorityLow}};

// Values the list does not name show as "Low", the lowest entry.
int PriorityIndex(int Value) {
  // The table index is also the combo box index, because the General page adds its entries in
  // table order. ThreadPriorityNormal gives 3, for example.
  for (size_t i = 0; i < std::size(Priorities); ++i)
    if (Priorities[i].second == Value) return static_cast<int>(i);
  // With six entries this is index 5.
  return static_cast<int>(std::size(Priorities)) - 1;
}

// --- File types -----------------------------------------------------------

struct TTypeGroup {
  const char* Caption;
  // Settings key of the group. Below it there is one boolean per extension.
  std::string_view Key;
  // Returns the first element of the group's extension table and puts the number of elements into
  // the argument.
  const std::string_view* (*Table)(size_t&);
};

// In the tree's alphabetical order.
constexpr TTypeGroup TypeGroups[] = {{"Audio", "filetypes/audio", AudioExtensions},
                                     {"Playlist", "filetypes/playlist", PlaylistExtensions},
                                     {"Video", "filetypes/video", VideoExtensions}};

// --- Outputs --------------------------------------------------------------

constexpr char DefaultOutput[] = "Default";

// "<Default>" and the choices; the stored name selected, kept as an entry of
// its own when it names an output that is not there now (a device plugged
// out), so that applying other pages does not lose it.
void FillOutputs(QComboBox& List, const std::vector<TOutputChoice>& Choices, const std::string& Stored) {
  // The caption is for the user, the item data is the name that gets stored.
  List.addItem("<Default>", DefaultOutput);
  for (const TOutputChoice& choice : Choices) List.addItem(Text(choice.Caption), Text(choice.Name));
  // Nothing needs selecting here: a combo box makes the first item added to an empty list current,
  // which is "<Default>". The name is compared without regard to case, so the "Default" that
  // ChosenOutput returns for this entry is recognised when the page is next filled.
  if (Stored.empty() || LowerCase(Stored) == "default") return;
  // Looks through the item data, not the captions, and is sensitive to case. The result is -1 when
  // no entry has the name.
  int index = List.findData(Text(Stored));
  if (index < 0) {
    // Only the caption gets the suffix. The data stays the plain stored name, so Apply writes back
    // the same name.
    List.addItem(Text(Stored) + " (not available)", Text(Stored));
    index = List.count() - 1;
  }
  List.setCurrentIndex(index);
}

// Returns the data of the selected entry, never its caption, so neither "<Default>" nor the "(not
// available)" suffix reaches the store.
std::string ChosenOutput(const QComboBox& List) { return List.currentData().toString().toStdString(); }

// --- Filters --------------------------------------------------------------

enum TFilterColumn { FilterNameColumn, FactoryColumn, ClassIdColumn };

}  // namespace

// The splash flag is the only value read from the configuration here. The others come from the
// running program, so the page shows what is in effect now.
TGeneralPage::TGeneralPage(TfrmMain& Main, const TQXConfig& Settings) : TPreferencesPage() {
  const TRuntimeSettings& settings = Main.Settings();
  FSplash = CheckBox("Show splash screen at startup", Settings.ReadBool(keys::SplashScreen, "", true), this);
  // ShowIn is a set of bits, and the two boxes stand for one bit each. Apply puts them together
  // again.
  FTaskbar = CheckBox("Taskbar", settings.PlayOptions.ShowIn & ShowInTaskBar, this);
  FSystray = CheckBox("Systray", settings.PlayOptions.ShowIn & ShowInTray, this);
  // Taken from the window group, which has its own copy of the distance; Apply sets that copy and
  // the runtime setting together.
  FDocking = SpinBox(0, 25, Main.Windows().Group.SnapBuffer, this);
  // The upper limit of 15 keeps the value well within the uint8_t that Apply casts it to.
  FMouseHide = SpinBox(0, 15, settings.MouseAutoHide, this);
  FPriority = new QComboBox(this);
  // The priority value goes along as item data, so Apply does not depend on the position in the
  // list.
  for (const auto& [caption, value] : Priorities) FPriority->addItem(caption, value);
  FPriority->setCurrentIndex(PriorityIndex(settings.ThreadPriority));

  auto* showIn = new QHBoxLayout;
  showIn->addWidget(FTaskbar);
  showIn->addWidget(FSystray);
  showIn->addStretch();
  auto* form = new QFormLayout(this);
  form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  form->addRow(FSplash);
  form->addRow("Show Quavix3 in:", showIn);
  form->addRow("Docking distance:", FDocking);
  form->addRow("Auto Hide Mouse (secs)", FMouseHide);
  form->addRow("Thread priority:", FPriority);
}

// Changes the runtime settings first and then stores from them, so that the running program and
// the store end up with the same values.
void TGeneralPage::Apply(TfrmMain& Main, TQXConfig& Store) {
  TRuntimeSettings& settings = Main.Settings();
  settings.DockingDistance = FDocking->value();
  Main.Windows().Group.SnapBuffer = FDocking->value();
  settings.ThreadPriority = FPriority->currentData().toInt();
  SetPlaybackThreadPriority(settings.ThreadPriority);
  // The cast is needed because combining the bits yields an int. With both boxes cleared the
  // result is 0.
  settings.PlayOptions.ShowIn =
      static_cast<uint8_t>((FTaskbar->isChecked() ? ShowInTaskBar : 0) | (FSystray->isChecked() ? ShowInTray : 0));
  // Comes after the assignment above because the call is not given the new bits itself.
  Main.UpdateShowIn(false);
  settings.MouseAutoHide = static_cast<uint8_t>(FMouseHide->value());
  Store.WriteBool(keys::SplashScreen, "", FSplash->isChecked());
  Store.WriteInteger(keys::DockingDistance, "", settings.DockingDistance);
  Store.WriteInteger(keys::ThreadPriority, "", settings.ThreadPriority);
  // The store keeps the two bits of ShowIn as separate booleans.
  Store.WriteBool(keys::ShowIn, "taskbar", FTaskbar->isChecked());
  Store.WriteBool(keys::ShowIn, "systray", FSystray->isChecked());
  Store.WriteInteger(keys::AutoHideMouse, "", settings.MouseAutoHide);
}

// Makes one top-level item per entry of TypeGroups, with the extensions of that group as its
// children. Apply finds the group again by position, so the top-level items must stay in table
// order.
TFileTypesPage::TFileTypesPage(const TQXConfig& Settings) : FTypes(new QTreeWidget(this)) {
  FTypes->setHeaderHidden(true);
  // Keeps the user from folding the groups; expandAll below opens them once they are filled.
  FTypes->setItemsExpandable(false);
  for (const TTypeGroup& group : TypeGroups) {
    auto* top = new QTreeWidgetItem(FTypes, {group.Caption});
    // With the automatic tristate flag a group's check mark follows from its children: partly
    // checked when only some are. Clicking the group sets its children. That is why no state is
    // set on the group itself.
    top->setFlags(top->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    size_t count = 0;
    const std::string_view* table = group.Table(count);
    // The shared table is constant, so a copy is sorted. Only the views are copied, not the
    // characters they point to.
    std::vector<std::string_view> extensions(table, table + count);
    std::sort(extensions.begin(), extensions.end());
    for (std::string_view extension : extensions) {
      auto* entry = new QTreeWidgetItem(top, {Text(extension)});
      entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
      // The setting's name is the extension without its first character, so an entry ".mp3" is
      // looked up as "mp3". An empty table entry would make substr throw. Types without a stored
      // value start unchecked.
      const bool checked = Settings.ReadBool(group.Key, extension.substr(1), false);
      entry->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
  }
  FTypes->expandAll();

  // Disc playback is not the player's: what runs when a disc or a player
  // device is inserted stays with the desktop's removable-media settings.
  auto* autoplay = new QGroupBox("Autoplay", this);
  auto* autoplayLayout = new QHBoxLayout(autoplay);
  for (const char* caption : {"Video", "Music", "DVD", "Audio CD"}) {
    // These boxes only display the choices. They are disabled, and no field keeps them for Apply.
    QCheckBox* box = CheckBox(caption, false, autoplay);
    box->setEnabled(false);
    autoplayLayout->addWidget(box);
  }
  autoplay->setToolTip("What starts when a disc is inserted is chosen in the desktop's removable media settings.");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("The player becomes the default application of the checked types at its next start.", this));
  layout->addWidget(FTypes);
  layout->addWidget(autoplay);
}

void TFileTypesPage::Apply(TfrmMain&, TQXConfig& Store) {
  // The position of a top-level item is its index in TypeGroups: 0 is "Audio", 1 "Playlist", 2
  // "Video". Sorting the tree or adding another top-level item would write the extensions under
  // the wrong key.
  for (int group = 0; group < FTypes->topLevelItemCount(); ++group) {
    const QTreeWidgetItem* top = FTypes->topLevelItem(group);
    for (int i = 0; i < top->childCount(); ++i) {
      // Cuts the first character just as the constructor does, so that reading and writing use the
      // same name.
      const std::string extension = top->child(i)->text(0).toStdString().substr(1);
      // Cleared boxes are written too, as false, so that unchecking a type replaces an earlier
      // true.
      Store.WriteBool(TypeGroups[group].Key, extension, top->child(i)->checkState(0) == Qt::Checked);
    }
  }
}

TControlsPage::TControlsPage(const TQXConfig& Settings) : FScale(new QComboBox(this)) {
  FScale->addItem("Automatic (from the screen)", 0);
  for (int scale = 1; scale <= 4; ++scale) FScale->addItem(QString("%1×").arg(scale), scale);
  // A stored scale that the list does not have, such as 7, makes findData return -1, which max
  // turns into 0, the "Automatic" entry.
  FScale->setCurrentIndex(std::max(0, FScale->findData(Settings.ReadInteger(keys::WindowScale, "", 0))));
  auto* form = new QFormLayout(this);
  form->addRow("Window scale:", FScale);
  auto* note = new QLabel("Skins are drawn at whole multiples of their pixels, so they stay sharp.", this);
  note->setWordWrap(true);
  form->addRow(note);
}

void TControlsPage::Apply(TfrmMain& Main, TQXConfig& Store) {
  const int scale = FScale->currentData().toInt();
  Store.WriteInteger(keys::WindowScale, "", scale);
  // The store keeps 0 for the automatic choice, while the windows need a real factor, so
  // DefaultScale supplies one here. A chosen 3 is stored and used as 3.
  Main.Windows().Group.SetScale(scale > 0 ? scale : TQXFormGroup::DefaultScale());
}

// Serves both key pages. Global selects the table that is shown, and FGlobal remembers the choice
// for Apply.
TKeysPage::TKeysPage(TfrmMain& Main, bool Global) : FGlobal(Global) {
  const TKeys& keys = Main.Keys();
  std::vector<bool> active;
  // Entry i tells whether global binding i works, so the order must be that of GlobalKeys.
  for (size_t i = 0; i < keys.GlobalKeys().size(); ++i) active.push_back(keys.GlobalKeyActive(i));
  // Passing the address of a local is enough, as the editor has no field that would hold on to it.
  // A null pointer means that there is no status to show for the window keys.
  FEditor = new TKeyEditorPage(Global ? keys.GlobalKeys() : keys.WindowKeys(), Global ? &active : nullptr, this);
  auto* layout = new QVBoxLayout(this);
  if (Global)
    layout->addWidget(new QLabel("These keys act from anywhere on the desktop, also while the player is hidden.", this));
  layout->addWidget(FEditor);
}

// The tables take bindings in their stored form; the action's own name
// resolves to it.
void TKeysPage::Apply(TfrmMain& Main, TQXConfig&) {
  // The edits go into the controller's key tables; the settings store is not touched here. The
  // table is emptied first, because otherwise rows removed in the editor would stay bound.
  // Bindings of actions the chooser does not offer come back from the editor as well and so
  // survive the clearing.
  TKeys& keys = Main.Keys();
  if (FGlobal)
    keys.ClearGlobalKeys();
  else
    keys.ClearKeys();
  for (const TKeyBinding& binding : FEditor->Bindings()) {
    const std::string action(ActionName(binding.Action));
    const std::string key = std::to_string(binding.Key);
    // The modifier bits have their own stored form and must be converted, whereas the key code is
    // passed on as its plain decimal number.
    const std::string shift = std::to_string(StoredFromModifiers(binding.Modifiers));
    if (FGlobal)
      keys.AddGlobalKey(action, key, shift);
    else
      keys.AddKey(action, key, shift);
  }
}

TPlaybackPage::TPlaybackPage(TfrmMain& Main, const TQXConfig& Settings) {
  auto* open = new QGroupBox("Open settings ", this);
  // Radio buttons with the same parent exclude one another, and one of them is checked below.
  // Apply can therefore tell the choice from FAutomatic alone.
  FOwnBuilder = new QRadioButton("Use \"Quavix3\" graph building technology (recommended)", open);
  FAutomatic = new QRadioButton("Use Microsoft's \"Intelligent Connect\" graph building technology", open);
  (Settings.ReadBool(keys::Playback, "intelligentconnect", false) ? FAutomatic : FOwnBuilder)->setChecked(true);
  FSubtitles = CheckBox("Auto-load subtitles", Settings.ReadBool(keys::Subtitles, "autoload", true), open);
  auto* openLayout = new QVBoxLayout(open);
  for (QWidget* widget : std::initializer_list<QWidget*>{FOwnBuilder, FAutomatic, FSubtitles})
    openLayout->addWidget(widget);
  FVideoAutoHide = CheckBox("Auto-hide video window", Main.Settings().PlayOptions.VideoAutoHide, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(open);
  layout->addWidget(FVideoAutoHide);
  layout->addStretch();
}

void TPlaybackPage::Apply(TfrmMain& Main, TQXConfig& Store) {
  // The graph building choice and subtitle loading are only stored here. Auto-hiding the video
  // window is also set in the runtime settings.
  Store.WriteBool(keys::Playback, "intelligentconnect", FAutomatic->isChecked());
  Store.WriteBool(keys::Subtitles, "autoload", FSubtitles->isChecked());
  Main.Settings().PlayOptions.VideoAutoHide = FVideoAutoHide->isChecked();
  Store.WriteBool(keys::Video, "autohide", FVideoAutoHide->isChecked());
}

TOutputPage::TOutputPage(const TQXConfig& Settings) {
  auto* video = new QGroupBox("Video", this);
  FVideoOutput = new QComboBox(video);
  FillOutputs(*FVideoOutput, VideoOutputChoices(), Settings.ReadString(keys::Video, "output", ""));
  FVideoFilter = CheckBox("Use Quavix3 enhaced Video filter", Settings.ReadBool(keys::VideoFilter, "enabled", false), video);
  FVideoBuffering = CheckBox("Allow buffering", Settings.ReadBool(keys::VideoFilter, "buffering", true), video);
  // The box cannot be changed by the user, but Apply still writes its state, so a stored value
  // passes through unchanged.
  FVideoBuffering->setEnabled(false);
  auto* videoLayout = new QFormLayout(video);
  videoLayout->addRow("Output", FVideoOutput);
  videoLayout->addRow(FVideoFilter);
  videoLayout->addRow(FVideoBuffering);
  videoLayout->addRow(new QLabel("* Internal Video filter is experimental and doesn't work correctly yet", video));

  auto* audio = new QGroupBox("Audio", this);
  FAudioOutput = new QComboBox(audio);
  FillOutputs(*FAudioOutput, AudioOutputChoices(), Settings.ReadString(keys::Audio, "output", ""));
  FAudioFilter = CheckBox("Use Quavix3 enhaced Audio filter", Settings.ReadBool(keys::AudioFilter, "enabled", true), audio);
  FVisualBuffering = CheckBox("Allow visual buffering", Settings.ReadBool(keys::AudioFilter, "buffering", true), audio);
  FSwitching = CheckBox("Enable stream switching", Settings.ReadBool(keys::AudioFilter, "switching", true), audio);
  FDelay = CheckBox("Audio time shift (ms):", Settings.ReadBool(keys::AudioFilter, "delay", false), audio);
  // The limits are one day in either direction: 24 × 60 × 60 × 1000 = 86,400,000 milliseconds.
  FDelayValue = SpinBox(-86400000, 86400000, Settings.ReadInteger(keys::AudioFilter, "delayvalue", 0), audio);
  auto* audioLayout = new QFormLayout(audio);
  audioLayout->addRow("Output", FAudioOutput);
  audioLayout->addRow(FAudioFilter);
  audioLayout->addRow(FVisualBuffering);
  audioLayout->addRow(FSwitching);
  audioLayout->addRow(FDelay, FDelayValue);
  // Called once by hand, since toggled is only emitted on later changes and the filter may be off
  // from the start.
  FollowAudioFilter();
  connect(FAudioFilter, &QCheckBox::toggled, this, [this] { FollowAudioFilter(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(video);
  layout->addWidget(audio);
  layout->addStretch();
}

// Only enables or disables the dependent controls. Their values remain, and Apply stores them even
// while the filter is off.
void TOutputPage::FollowAudioFilter() {
  for (QWidget* widget : std::initializer_list<QWidget*>{FVisualBuffering, FSwitching, FDelay, FDelayValue})
    widget->setEnabled(FAudioFilter->isChecked());
}

// Outputs and filters act from the next opened file on; the time shift at once.
void TOutputPage::Apply(TfrmMain& Main, TQXConfig& Store) {
  Store.WriteBool(keys::VideoFilter, "enabled", FVideoFilter->isChecked());
  Store.WriteBool(keys::VideoFilter, "buffering", FVideoBuffering->isChecked());
  Store.WriteBool(keys::AudioFilter, "enabled", FAudioFilter->isChecked());
  Store.WriteBool(keys::AudioFilter, "buffering", FVisualBuffering->isChecked());
  Store.WriteBool(keys::AudioFilter, "switching", FSwitching->isChecked());
  Store.WriteBool(keys::AudioFilter, "delay", FDelay->isChecked());
  Store.WriteInteger(keys::AudioFilter, "delayvalue", FDelayValue->value());
  Store.WriteString(keys::Audio, "output", ChosenOutput(*FAudioOutput));
  Store.WriteString(keys::Video, "output", ChosenOutput(*FVideoOutput));
  // There may be no audio filter at the moment, in which case the stored values are all that
  // changes. The check box and the number are stored separately: with 250 entered and the box
  // cleared, the store keeps 250 and false, while the filter is given 0.
  if (IQXAudioFilterInterface* filter = Main.Player().AudioFilter())
    filter->SetDelay(FDelay->isChecked() ? FDelayValue->value() : 0);
}

// Lists the decoders of the registry and checks those whose class identifier is in the black list
// of the settings file.
TFiltersPage::TFiltersPage(const std::string& SettingsFile)
    : FFilters(new QTreeWidget(this)), FFind(new QLineEdit(this)), FSettingsFile(SettingsFile) {
  std::vector<TFilterListEntry> blocked;
  GetBlackAndWhiteList(SettingsFile, blocked);
  std::set<std::string> blockedIds;
  // Identifiers are compared as text, so both the blocked entries and the registry rows must go
  // through GUIDToString.
  for (const TFilterListEntry& entry : blocked) blockedIds.insert(GUIDToString(entry.ClassId));
  FFilters->setRootIsDecorated(false);
  FFilters->setHeaderLabels({"Decoder", "Element", "Class identifier"});
  for (const TRegistryEntry& entry : QueryRegistry(nullptr)) {
    const std::string id = GUIDToString(entry.ClassId);
    // The identifier column is more than display: Apply reads it back as the identity of the row,
    // and the factory column as the name to store.
    auto* row = new QTreeWidgetItem(FFilters, {Text(entry.LongName), Text(entry.FactoryName), Text(id)});
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(FilterNameColumn, blockedIds.count(id) ? Qt::Checked : Qt::Unchecked);
  }
  // Sorting takes the rows out of registry order. Nothing later relies on their position, as Apply
  // goes by the column texts.
  FFilters->sortItems(FilterNameColumn, Qt::AscendingOrder);
  FFilters->setColumnWidth(FilterNameColumn, 230);
  FFilters->resizeColumnToContents(FactoryColumn);
  FFilters->resizeColumnToContents(ClassIdColumn);
  FFind->setPlaceholderText("Find a decoder");
  FFind->setClearButtonEnabled(true);
  // The search matches the decoder or the element name, not the identifier. An empty text is
  // contained in any string, so clearing the field brings back the full list. Hidden rows keep
  // their check marks and are still seen by Apply.
  connect(FFind, &QLineEdit::textChanged, this, [this](const QString& text) {
    for (int i = 0; i < FFilters->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = FFilters->topLevelItem(i);
      row->setHidden(!row->text(FilterNameColumn).contains(text, Qt::CaseInsensitive) &&
                     !row->text(FactoryColumn).contains(text, Qt::CaseInsensitive));
    }
  });
  auto* layout = new QVBoxLayout(this);
  auto* note = new QLabel("Checked decoders are never used when the player builds its own playback graph.", this);
  note->setWordWrap(true);
  layout->addWidget(note);
  layout->addWidget(FFind);
  layout->addWidget(FFilters);
}

// The list is rewritten from the checked rows; entries of the file that name
// no decoder installed now are kept as they were.
void TFiltersPage::Apply(TfrmMain&, TQXConfig& Store) {
  // The list is read again from the file, before the store's copy is cleared, to find the entries
  // that have no row on this page.
  std::vector<TFilterListEntry> stored;
  GetBlackAndWhiteList(FSettingsFile, stored);
  std::set<std::string> listed;
  // Holds the identifiers of all rows, checked or not, hidden or not. For these the check mark
  // alone decides.
  for (int i = 0; i < FFilters->topLevelItemCount(); ++i) listed.insert(FFilters->topLevelItem(i)->text(ClassIdColumn).toStdString());
  // Cleared before the node is fetched, so that new entries are not appended behind old ones and
  // the handle belongs to the list being filled.
  Store.Clear(keys::BlackList);
  pugi::xml_node list = Store.FindNode(keys::BlackList, true);
  const auto add = [&list](const std::string& Name, const std::string& Id) {
    pugi::xml_node filter = list.append_child("filter");
    filter.append_attribute("name") = Name.c_str();
    filter.append_attribute("guid") = Id.c_str();
  };
  // Suppose the file names A, installed and now unchecked, and B, not installed. B is missing from
  // listed and is written here. A is in listed, so this loop skips it, and the next one does too
  // because its box is clear: A leaves the list.
  for (const TFilterListEntry& entry : stored)
    if (!listed.count(GUIDToString(entry.ClassId))) add(entry.Name, GUIDToString(entry.ClassId));
  for (int i = 0; i < FFilters->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = FFilters->topLevelItem(i);
    // The name stored is the element's factory name, not the decoder name shown in the first
    // column.
    if (row->checkState(FilterNameColumn) == Qt::Checked)
      add(row->text(FactoryColumn).toStdString(), row->text(ClassIdColumn).toStdString());
  }
  // The entries were added directly to the XML node, past the store's own write methods, so the
  // change has to be reported to it.
  Store.MarkModified();
}

// The two display options come from the configuration, the title format and the metadata method
// from the runtime settings.
TPlaylistPage::TPlaylistPage(TfrmMain& Main, const TQXConfig& Settings) {
  const TPlayOptions& options = Main.Settings().PlayOptions;
  FShowNumber = CheckBox("Show item number", Settings.ReadBool(keys::Playlist, keys::ShowItemNumber, true), this);
  FShowLength = CheckBox("Show item length", Settings.ReadBool(keys::Playlist, keys::ShowItemLength, true), this);
  FTitleFormat = new QLineEdit(Text(options.TitleFormat), this);
  // This limit counts UTF-16 units as the user types; Apply applies the same number to the UTF-8
  // text.
  FTitleFormat->setMaxLength(static_cast<int>(TitleFormatMaxLength));
  auto* help = new QPushButton("Help", this);
  connect(help, &QPushButton::clicked, this, [this] {
    QMessageBox::information(this, "Title formatting",
                             "%1 artist, %2 title, %3 album, %4 year, %5 comment, %6 genre\n"
                             "%a track, %b composer, %c original artist, %d copyright, %e encoder\n"
                             "%7 file name without extension (or the address of a stream), %8 folder, "
                             "%9 extension");
  });
  auto* metadata = new QGroupBox("Metadata Reading", this);
  auto* explanation = new QLabel(
      "Quavix3 can read extended metadata for titles. Choose when Quavix3 should query this data:", metadata);
  explanation->setWordWrap(true);
  FOnLoad = new QRadioButton("Read metadata when file(s) are loaded into Quavix3", metadata);
  FOnPlay = new QRadioButton("Read metadata only when file(s) are played", metadata);
  (options.MetadataMethod == MetadataOnPlay ? FOnPlay : FOnLoad)->setChecked(true);
  auto* metadataLayout = new QVBoxLayout(metadata);
  for (QWidget* widget : std::initializer_list<QWidget*>{explanation, FOnLoad, FOnPlay})
    metadataLayout->addWidget(widget);

  auto* format = new QHBoxLayout;
  format->addWidget(FTitleFormat);
  format->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FShowNumber);
  layout->addWidget(FShowLength);
  layout->addWidget(new QLabel("Title formatting:", this));
  layout->addLayout(format);
  layout->addWidget(new QLabel("Default: %1 - %2", this));
  layout->addWidget(metadata);
  layout->addStretch();
}

void TPlaylistPage::Apply(TfrmMain& Main, TQXConfig& Store) {
  TPlayOptions& options = Main.Settings().PlayOptions;
  // substr counts bytes, and a character such as "é" takes two of them in UTF-8, so text that fits
  // the field can still be longer than the limit here.
  const std::string format = FTitleFormat->text().toStdString().substr(0, TitleFormatMaxLength);
  // Must be determined before the old format is overwritten on the next line. It keeps an
  // unchanged pattern from starting the title jobs again.
  const bool formatChanged = format != options.TitleFormat;
  options.TitleFormat = format;
  options.MetadataMethod = FOnPlay->isChecked() ? MetadataOnPlay : MetadataOnLoad;
  // The playlist gets the method before any title jobs are started below.
  Main.Playlist().SetMetadataMethod(options.MetadataMethod);
  // Titles read from now on follow the new pattern.
  if (formatChanged) Main.StartTitleJobs();
  Main.Windows().PlaylistView.SetShowNumbers(FShowNumber->isChecked());
  Main.Windows().PlaylistView.SetShowLength(FShowLength->isChecked());
  Store.WriteBool(keys::Playlist, keys::ShowItemNumber, FShowNumber->isChecked());
  Store.WriteBool(keys::Playlist, keys::ShowItemLength, FShowLength->isChecked());
  Store.WriteString(keys::TitleFormatting, "", options.TitleFormat);
  Store.WriteInteger(keys::MetadataMethod, "", options.MetadataMethod);
}

TPluginsPage::TPluginsPage(TfrmMain& Main) : FMain(Main), FLoaded(new QTreeWidget(this)) {
  // ShowCategory receives the index of this list and treats 0 as "General Purpose", so that entry
  // has to stay first.
  auto* category = new QComboBox(this);
  category->addItems({"General Purpose", "Visualization", "Audio DSP", "Video DSP"});
  FLoaded->setRootIsDecorated(false);
  FLoaded->setHeaderLabels({"Name", "File"});
  auto* refused = new QTreeWidget(this);
  refused->setRootIsDecorated(false);
  refused->setHeaderLabels({"Not loaded", "Reason"});
  for (const TQXPluginRefusal& refusal : Main.Plugins().Refusals()) {
    auto* row = new QTreeWidgetItem(
        refused, {QString::fromStdString(std::filesystem::path(refusal.FileName).filename().string()), Text(refusal.Reason)});
    // The row shows only the file name; the tooltip gives the full path, which tells apart files
    // of the same name in different folders.
    row->setToolTip(0, Text(refusal.FileName));
  }
  refused->resizeColumnToContents(0);
  auto* properties = new QPushButton("Properties", this);
  auto* uninstall = new QPushButton("Uninstall", this);
  uninstall->setEnabled(false);
  auto* folder = new QPushButton("Open Plug-ins Folder", this);
  folder->setToolTip("Plug-ins placed here load at the next start.");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(properties);
  buttons->addWidget(uninstall);
  buttons->addStretch();
  buttons->addWidget(folder);
  auto* categoryRow = new QHBoxLayout;
  categoryRow->addWidget(new QLabel("Category:", this));
  categoryRow->addWidget(category, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(categoryRow);
  layout->addWidget(FLoaded, 2);
  layout->addLayout(buttons);
  layout->addWidget(refused, 1);

  // The combo box already selected its first entry while it was being filled, before the signal
  // was connected, so the first list has to be requested directly.
  ShowCategory(0);
  connect(category, &QComboBox::currentIndexChanged, this, [this](int index) { ShowCategory(index); });
  connect(properties, &QPushButton::clicked, this, [this] { ShowProperties(); });
  connect(FLoaded, &QTreeWidget::itemDoubleClicked, this, [this] { ShowProperties(); });
  connect(folder, &QPushButton::clicked, this, [] {
    std::error_code error;
    // Makes sure there is a folder to open. An existing one is no error, and this overload puts a
    // failure into error instead of throwing out of the slot; the folder is then opened either
    // way.
    std::filesystem::create_directories(UserPluginsFolder(), error);
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(UserPluginsFolder())));
  });
}

// Only general-purpose plug-ins exist; the other categories stay empty.
void TPluginsPage::ShowCategory(int Index) {
  FLoaded->clear();
  if (Index != 0) return;
  const TQXGeneralPurpose& plugins = FMain.Plugins();
  // Row i stands for plug-in i. ShowProperties turns the row back into that index, so the rows
  // must not be sorted or filtered.
  for (size_t i = 0; i < plugins.Count(); ++i)
    new QTreeWidgetItem(FLoaded, {Text(plugins.DisplayName(i)), Text(plugins.FileName(i))});
  FLoaded->resizeColumnToContents(0);
}

void TPluginsPage::ShowProperties() {
  // Without a current row the index is -1 and nothing happens. That also covers the other
  // categories, whose list is empty.
  const int index = FLoaded->indexOfTopLevelItem(FLoaded->currentItem());
  // The native handle is that of the top-level window containing this page, not of the page
  // itself.
  if (index >= 0) FMain.Plugins().ShowProperties(static_cast<size_t>(index), static_cast<intptr_t>(window()->winId()));
}

}  // namespace qx
