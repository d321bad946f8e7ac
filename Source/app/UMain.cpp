/*
 * Controls the player: it joins the media player, the playlist, the skinned windows, the key
 * tables, the plug-ins and requests from other instances. Input from any of these mostly becomes
 * an action run by FActions or a call of OpenMedia, and the outcome is written both to FDisplays
 * and to the skin. FSettings holds the user's choices, FMedia describes what is open and FWindows
 * keeps the stored window bounds. The constructor builds the parts and reads the configuration,
 * Start then shows the windows, and Shutdown saves and takes things down once. Notices from the
 * player and results of title workers are queued to this object's thread before they touch any of
 * that state.
 */
#include "UMain.h"

#include <pugixml.hpp>

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "QXConfig.h"
#include "QXDownload.h"
#include "QXGraphBuilder.h"
#include "QXPlayerWindows.h"
#include "QXSubtitles.h"
#include "QXVisuals.h"
#include "QXPlaylistCommands.h"
#include "QXPlaylistUtils.h"
#include "QXThreadPriority.h"
#include "QXSkinSource.h"
#include "QXTimeUtils.h"
#include "QXX11.h"
#include "QXX11HotKeys.h"
#include "UDebug.h"
#include "UEQPresetsDialog.h"
#include "UFileProperties.h"
#include "UFileTypes.h"
#include "UGraphLog.h"
#include "UFunctions.h"
#include "UInstance.h"
#include "UAddFolder.h"
#include "UAddURL.h"
#include "UJumpTo.h"
#include "UJumpToFile.h"
#include "UPlaylist.h"
#include "UPreferences.h"
#include "USkinBrowser.h"
#include "URadio.h"
#include "UURL.h"
#include "USubtitles.h"
#include "UVideo.h"

namespace qx {

namespace {

// Section names in the settings file, indexed through WindowIndex, so their order must follow the
// enumerators of TPlayerWindow. A name changed here would no longer find the bounds already saved
// under the old one.
constexpr std::string_view WindowNames[] = {"main", "playlist", "equalizer", "video"};
// Start shows the windows in this order; Main comes last, after the windows around it.
constexpr TPlayerWindow ShowOrder[] = {TPlayerWindow::Equalizer, TPlayerWindow::Playlist, TPlayerWindow::Video,
                                       TPlayerWindow::Main};
// Used for reading the bounds in ReadConfiguration and again for writing them in
// SaveConfiguration.
constexpr TPlayerWindow ReadOrder[] = {TPlayerWindow::Main, TPlayerWindow::Equalizer, TPlayerWindow::Playlist,
                                       TPlayerWindow::Video};
// One fixed name in the temporary folder, shared by all playlist downloads; the file is needed
// just until LoadPlaylist has read it.
constexpr char PlaylistDownloadName[] = "qx3pls_.tmp";
// HandleMediaEvent passes this wait to GetEvent on the window thread, so a larger value could hold
// up the user interface.
constexpr int MediaEventWaitMs = 100;

size_t WindowIndex(TPlayerWindow Window) { return static_cast<size_t>(Window); }

// Without a primary screen the structure keeps its default values. The constructor takes a width
// above 0 as the sign that the rest can be logged.
TScreenInfo ScreenInfo() {
  TScreenInfo info;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return info;
  info.Width = screen->size().width();
  info.Height = screen->size().height();
  info.BitsPerPixel = screen->depth();
  info.RefreshRate = static_cast<int>(screen->refreshRate());
  info.MonitorCount = static_cast<int>(QGuiApplication::screens().size());
  return info;
}

// The extension that says whether Path is a playlist; a URL's query and
// fragment are no part of it ("tunein.pls?id=5" is a PLS list).
std::string OpenedExtension(const std::string& Path) {
  if (!IsURL(Path)) return ExtractFileExt(Path);
  // A URL with neither mark gives npos from the search, and substr then takes the whole text.
  return ExtractFileExt(std::string_view(Path).substr(0, Path.find_first_of("?#")));
}

// "All files (*.*)|*.*" to Qt's "All files (*.*);;..." form.
QString QtFilter(const std::string& Filter, QStringList* Names = nullptr) {
  // The parts alternate between a description and its patterns. The loop needs a full pair, so a
  // last part without a partner is dropped.
  const QStringList parts = QString::fromStdString(Filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    // The text before the first bracket is kept and the patterns are put behind it, separated by
    // blanks as Qt expects: "Lists (*.m3u;*.pls)|*.m3u;*.pls" becomes "Lists (*.m3u *.pls)".
    filters << parts[i].section('(', 0, 0).trimmed() + " (" + patterns.replace(';', ' ') + ")";
  }
  // The caller gets the very strings Qt will offer, so that it can look up the one the user
  // selected.
  if (Names) *Names = filters;
  return filters.join(";;");
}

}  // namespace

// Tells which resize zone of a window a point lies in, with Y growing downwards: 1 left, 2 right,
// 3 top, 4 top left, 5 top right, 6 bottom, 7 bottom left, 8 bottom right, and 0 for the inside.
// Corners are tested first because their points would also pass the edge tests. Corners reach a
// full Border deep and edges half of it: with Border 10, the point (8, 8) gives 4, (3, 50) gives 1
// and (8, 50) gives 0 in a window 200 high.
int MainWindowHitZone(int X, int Y, int Width, int Height, int Border) {
  if (X <= Border && Y <= Border) return 4;
  if (X <= Border && Y >= Height - Border) return 7;
  if (X >= Width - Border && Y >= Height - Border) return 8;
  if (X >= Width - Border && Y < Border) return 5;
  const int half = Border / 2;
  if (X <= half) return 1;
  if (X >= Width - half) return 2;
  if (Y <= half) return 3;
  if (Y >= Height - half) return 6;
  return 0;
}

// Looks beside the media file for a subtitle file whose name without the last extension is the
// same. For "film.mkv" it takes "film.srt" but not "film.en.srt", whose stem is "film.en". The
// first match in directory order wins, and that order is unspecified.
std::string FindSubtitles(const std::string& MediaPath) {
  DebugLog("Function: FindSubtitles");
  const std::filesystem::path media(MediaPath);
  const std::string stem = media.stem().string();
  std::string found;
  std::error_code error;
  // A folder that cannot be opened sets error and gives an empty range, so the result is an empty
  // string. This also covers a path without a folder part and a URL.
  for (const auto& entry : std::filesystem::directory_iterator(media.parent_path(), error)) {
    const std::filesystem::path& path = entry.path();
    // The media file has the same stem as its subtitles and must itself be passed over.
    if (path.stem().string() != stem || path == media) continue;
    DebugLog(" + Found: " + path.filename().string());
    if (IsSubtitleExtension(path.extension().string())) {
      found = path.string();
      break;
    }
  }
  DebugLog("Function: FindSubtitles... Success!");
  return found;
}

// The order of the steps matters: the windows exist before the skin is loaded into them, the key
// table before the hot key callback uses it, the settings before the title jobs read them, and the
// title jobs before the playlist is filled.
TfrmMain::TfrmMain() : FActions(*this) {
  const TScreenInfo screen = ScreenInfo();
  DebugLogHeader(screen.Width > 0 ? &screen : nullptr);
  DebugLog("Initialize Main Window");
  FForms = std::make_unique<TQXPlayerWindows>(this, &FPlaylist);
  AttachPlaylistView();
  // A missing, zero or negative scale in the settings selects the default scale of the form group.
  const int scale = ReadSettingInteger(keys::WindowScale, "", 0);
  FForms->Group.SetScale(scale > 0 ? scale : TQXFormGroup::DefaultScale());
  FForms->Skin.DynamicSubmenuFiller = [this](int Kind, QAction* Item) { FillDynamicSubmenu(Kind, Item); };
  SetUpVideo();
  for (TPlayerWindow window : {TPlayerWindow::Main, TPlayerWindow::Playlist, TPlayerWindow::Equalizer})
    Form(window)->installEventFilter(this);
  DebugLog("Initialize Actions");
  // The notice is not handled where it arises but queued to this object, so HandleMediaEvent runs
  // on the window thread whichever thread the player calls from.
  FPlayer.SetEventNotify([this] { QMetaObject::invokeMethod(this, [this] { HandleMediaEvent(); }, Qt::QueuedConnection); });
  // FSettings gets usable values first; ReadRuntimeSettings is later handed the same structure to
  // fill from the file.
  FSettings = InitialValues();
  FMedia = DefaultValues();
  FMedia.Title = IdleTitle;
  FPlaylist.Hooks().IsMediaOpen = [this] { return FPlayer.GetState() != StateClosed; };
  FMediaTimer.SetInterval(MediaTimerInterval);
  FMediaTimer.SetOnTimer([this] { MediaTimerTick(); });
  DebugLog("Initialize Plugins");
  FPlugins = std::make_unique<TQXGeneralPurpose>(this, PluginSearchFolders());

  DebugLog("Initialize Configuration");
  // Create may give no grabber. TKeys then holds a null pointer, and no callback is set.
  FHotKeys = TQXX11HotKeys::Create();
  // FKeys keeps a plain pointer to the grabber and releases its grabs through it, so FHotKeys has
  // to outlive the grabs.
  FKeys = std::make_unique<TKeys>(FHotKeys.get());
  if (FHotKeys)
    FHotKeys->SetOnHotKey([this](uint16_t key, uint8_t modifiers) {
      if (const std::optional<TAction> action = FKeys->FindGlobalKey(key, modifiers)) FActions.Execute(*action);
    });
  // The callback is set by now, so a global key grabbed during this load can already be answered.
  FKeys->LoadKeysFromXML(SettingsFileName(), "default");
  ReadConfiguration();
  // Sets the metadata hook of the playlist. It comes after ReadConfiguration because the title
  // format is taken from FSettings, and before the default list is loaded so that requests made
  // during the load find their worker.
  StartTitleJobs();
  LoadDefaultPlaylist(FPlaylist);
  // The view state refers to entries of the list and is therefore restored after the list has been
  // loaded.
  RestorePlaylistViewState(FPlaylist, TQXConfig(SettingsFileName(), ConfigRoot));
  FForms->PlaylistView.ListChanged();
  FDisplays.Volume = FSettings.AudioSettings.Volume;
  ShowTitle();
}

TfrmMain::~TfrmMain() {
  delete FFileProperties.data();  // it refers to this controller
  // The owner may have called Shutdown already; the flag keeps the settings from being saved a
  // second time from a dismantled state.
  if (!FShutDown) Shutdown();
}

void TfrmMain::ReadConfiguration() {
  TQXConfig config(SettingsFileName(), ConfigRoot);
  // Without saved windows (no settings file, or one an earlier version wrote)
  // the player would start with every window hidden.
  FFirstStart = !config.FindNode("windows");
  // Comes first among the readers, as the docking distance, thread priority and play options used
  // below are taken from FSettings.
  ReadRuntimeSettings(config, FSettings);
  FForms->Group.SnapBuffer = FSettings.DockingDistance;
  FForms->PlaylistView.SetShowNumbers(config.ReadBool(keys::Playlist, keys::ShowItemNumber, true));
  FForms->PlaylistView.SetShowLength(config.ReadBool(keys::Playlist, keys::ShowItemLength, true));
  SetPlaybackThreadPriority(FSettings.ThreadPriority);
  RegisterFileTypes(config);
  for (TPlayerWindow window : ReadOrder) {
    TWindowBounds& bounds = FWindows[WindowIndex(window)];
    bounds = ReadWindowBounds(config, WindowNames[WindowIndex(window)]);
    DebugLog(":" + std::string(WindowNames[WindowIndex(window)]) + " " + std::to_string(bounds.X) + "," +
             std::to_string(bounds.Y) + " " + std::to_string(bounds.W) + "x" + std::to_string(bounds.H));
  }
  // A shuffle order is made here just when the option is on; EndOfStream passes on a null pointer
  // otherwise.
  if (FSettings.PlayOptions.Shuffle) FShuffle = std::make_unique<TQXShuffle>(FPlaylist.CurrentItem());
  FPlaylist.SetMetadataMethod(FSettings.PlayOptions.MetadataMethod);
  const TSkinChoice skin = ReadSkinChoice(config);
  // The last argument marks the built-in skin, recognised by the name "base" in any letter case.
  // If the chosen skin fails to load, the base skin is loaded instead and the failure goes to the
  // log.
  if (!FForms->Skin.LoadSkin(skin.File, skin.ColorTheme, LowerCase(skin.File) == "base")) {
    DebugLog("* FAIL * " + FForms->Skin.Error() + "; the base skin is used");
    FForms->Skin.LoadSkin("base", "", true);
  }
  // Attaching needs the controls of the loaded skin, and PlaceWindows restores sizes through that
  // skin, so both follow the load.
  SkinLoaded();
  PlaceWindows();
}

// A new skin brings new controls: the visual, the video area and the tray's
// menu are attached to them again.
void TfrmMain::SkinLoaded() {
  // The same three steps serve the start, an installed package and a choice in the skin browser. A
  // caller that loads a skin and leaves them out would have a visual without samples.
  AttachVisual();
  AttachVideoArea();
  SetTrayMenu();
}

// The visual pulls the samples being heard from the audio filter on its own clock.
void TfrmMain::AttachVisual() {
  TQXVisuals* visual = FForms->Skin.Visual();
  // A skin need not have a visual; there is then nothing to feed.
  if (!visual) return;
  visual->PCMSource = [this](TQXPCMBlock& Block) {
    // The filter is asked for at each call rather than captured, because it changes with the open
    // media and is null without one.
    IQXAudioFilterInterface* filter = FPlayer.AudioFilter();
    const uint8_t* buffer = nullptr;
    int32_t bytes = 0;
    const TQXAudioFormat* format = nullptr;
    // False tells the visual that there are no samples; an empty buffer or an unknown format
    // counts as none.
    if (!filter || filter->GetPlayingPCM(&buffer, &bytes, &format) != S_OK || !buffer || bytes <= 0 || !format)
      return false;
    // The block gets the filter's own buffer pointer together with the format needed to read it;
    // no samples are copied here.
    Block = {buffer, static_cast<size_t>(bytes), format->IsFloat != QXFalse, format->Channels, format->BitsPerSample};
    return true;
  };
}

void TfrmMain::PlaceWindows() {
  // A first start shows the main, equaliser and playlist windows docked
  // together rather than nothing.
  if (FFirstStart) {
    // Just the flags are set. The docking itself happens in Start, which calls ShowDocked on a
    // first start and does not read these positions.
    for (TPlayerWindow window : {TPlayerWindow::Main, TPlayerWindow::Equalizer, TPlayerWindow::Playlist})
      FWindows[WindowIndex(window)].Visible = true;
    return;
  }
  static constexpr std::pair<TPlayerWindow, TSkinWindowId> Placed[] = {
      {TPlayerWindow::Main, TSkinWindowId::Main},
      {TPlayerWindow::Equalizer, TSkinWindowId::Main},
      {TPlayerWindow::Playlist, TSkinWindowId::Playlist}};
  // The stored size goes through the skin, not straight to the window. The equaliser gets its
  // position alone, so the skin id in its row is not used.
  for (const auto& [window, id] : Placed) {
    const TWindowBounds& bounds = FWindows[WindowIndex(window)];
    Form(window)->move(bounds.X, bounds.Y);
    if (window != TPlayerWindow::Equalizer) FForms->Skin.RestoreSize(id, bounds.W, bounds.H);
    // Checked after both position and size are set, since a window saved on a larger or second
    // screen could otherwise open out of reach.
    TQXSkin::EnsureOnScreen(*Form(window));
  }
  const TWindowBounds& video = FWindows[WindowIndex(TPlayerWindow::Video)];
  FVideo->move(video.X, video.Y);
  // Bounds without a size, as from a settings file that lacks them, leave the video window at the
  // size it already has.
  if (video.W > 0 && video.H > 0) FVideo->SetClientSize(video.W, video.H);
  TQXSkin::EnsureOnScreen(*FVideo);
}

// Gives the skinned form of a window. Video has none and yields null, so callers test the result
// and treat FVideo apart.
TQXFormEx* TfrmMain::Form(TPlayerWindow Window) const {
  switch (Window) {
    case TPlayerWindow::Main: return &FForms->Main;
    case TPlayerWindow::Playlist: return &FForms->Playlist;
    case TPlayerWindow::Equalizer: return &FForms->Equalizer;
    case TPlayerWindow::Video: return nullptr;
  }
  return nullptr;
}

void TfrmMain::Raise() {
  // A hidden window cannot come to the front, so it is shown before it is raised and activated.
  FForms->Main.show();
  FForms->Main.raise();
  FForms->Main.activateWindow();
}

// Second half of the start, after construction: windows, tray, then the displays, and the command
// line at the end so that media opens into a finished interface.
void TfrmMain::Start(const QStringList& Arguments) {
  if (FFirstStart) {
    FForms->ShowDocked();
    // The video window, when it appears, goes beside the docked group, not over it.
    FVideo->move(FForms->Main.frameGeometry().topRight() + QPoint(16, 0));
  } else
    for (TPlayerWindow window : ShowOrder) SetWindowVisible(window, FWindows[WindowIndex(window)].Visible);
  // Creates or drops the tray icon, and must run before the test of FTray below.
  UpdateShowIn(false);
  // A hidden main window without a tray icon would leave the user nothing to
  // click: it is shown.
  if (!WindowVisible(TPlayerWindow::Main) && !FTray) SetWindowVisible(TPlayerWindow::Main, true);
  SetVolumeDisplays(FSettings.AudioSettings.Volume);
  UpdateEqualizerDisplay();
  // Brings the buttons in line with the settings just read; the actions themselves are not run.
  for (TAction action : {TAction::Shuffle, TAction::EQ, TAction::Mute})
    SetChecked(action,
               action == TAction::Shuffle ? FSettings.PlayOptions.Shuffle
               : action == TAction::EQ    ? FSettings.AudioSettings.EqualizerEnabled
                                          : FSettings.AudioSettings.Mute,
               false);
  // Repeat has several modes but one button, which is checked for each mode other than off.
  SetChecked(TAction::Repeat, FSettings.PlayOptions.Repeat != RepeatOff, false);
  RunCommandLine(Arguments);
}

bool TfrmMain::ListenForInstances() {
  // Requests from other instances end in HandleRemote, whose number is the answer sent back. The
  // result of Listen is passed to the caller.
  FInstanceServer =
      std::make_unique<TQXInstanceServer>([this](const TRemoteRequest& request) { return HandleRemote(request); });
  return FInstanceServer->Listen();
}

void TfrmMain::RunCommandLine(const QStringList& Arguments) {
  // Serves the program's own arguments and the paths other instances send. Open replaces the
  // playlist and plays; enqueue adds the file and leaves what is playing alone.
  const TCommandLine command = ParseCommandLine(Arguments);
  switch (command.Kind) {
    case TCommandLine::Open: OpenMedia(command.Path, true, true); break;
    case TCommandLine::Enqueue: AddFile(FPlaylist, command.Path, 0, false, false, true); break;
    case TCommandLine::Install: InstallPackage(command.Path); break;
    case TCommandLine::None: break;
  }
}

// A package given to install is copied into the user's skins folder (no root
// needed) and becomes the skin, without a colour theme.
void TfrmMain::InstallPackage(const std::string& Path) {
  // 64 shifted left by 20 bits is 67108864 bytes, or 64 MiB, the most that is read into memory for
  // a package.
  constexpr size_t MaxPackageBytes = size_t(64) << 20;
  // Dropping the folder part puts the copy directly into the user's skins folder, and the same
  // bare name later selects the skin.
  const std::string name = std::filesystem::path(Path).filename().string();
  const std::string target = UserSkinsFolder() + name;
  std::error_code error;
  // The error is not looked at here, because a folder that could not be made shows up as a failed
  // write below.
  std::filesystem::create_directories(UserSkinsFolder(), error);
  std::string bytes;
  // The write is tried just when the read succeeded; either failure leaves the current skin in
  // use.
  if (!ReadFileBytes(Path, MaxPackageBytes, bytes) || !WriteFileAtomically(target, bytes)) {
    DebugLog("* FAIL * Installing skin package " + Path + " into " + UserSkinsFolder());
    QMessageBox::warning(nullptr, "Quavix3",
                         QString::fromStdString("The skin package " + Path + " could not be installed into " +
                                                UserSkinsFolder() + "."));
    return;
  }
  DebugLog("Skin package installed: " + target);
  SelectSkin(FForms->Skin, name, false, "");
  SkinLoaded();
}

// --- Opening media --------------------------------------------------------

std::string TfrmMain::ResolvePlaylistPath(const std::string& Path, bool ClearPlaylist) {
  // Loads a playlist and returns the file to play from it. A remote list is first fetched to the
  // temporary file; if that fails, LoadPlaylist is given the URL itself.
  std::string source = Path;
  if (IsURL(Path)) {
    const std::string download = (std::filesystem::temp_directory_path() / PlaylistDownloadName).string();
    if (DownloadToFile(Path, download)) source = download;
  }
  const int index = LoadPlaylist(FPlaylist, source, ClearPlaylist);
  // A list that failed to load or has no valid start entry gives back the path that was passed in,
  // and the player then tries that directly.
  if (index < 0 || index >= FPlaylist.Count()) return Path;
  FPlaylist.SetCurrentItem(index);
  return FPlaylist.Items()[index].FileName;
}

bool TfrmMain::OpenMedia(const std::string& Path, bool AddToPlaylist, bool ClearPlaylist) {
  // Closing first releases the old media and its displays. The playlist is changed next, before
  // the open, so a file that fails to open stays in the list.
  FActions.Execute(TAction::Close);
  std::string path = Path;
  // Emptied so that the first tag of the new station is shown even if it equals the last one of
  // the old.
  FStreamTitle.clear();
  // A playlist is added to FPlaylist by its loading, whatever AddToPlaylist says; that flag
  // matters for single files.
  if (IsPlaylistExtension(OpenedExtension(Path)))
    path = ResolvePlaylistPath(Path, ClearPlaylist);
  else if (AddToPlaylist)
    AddFile(FPlaylist, Path, 0, ClearPlaylist, true, true);
  SetTitleDisplay("Loading Media...");
  const HRESULT result = FPlayer.OpenFile(path);
  // A missing file never reaches the build, so the log is an older one then.
  if (result != E_INVALIDARG && FPlayer.GraphLog().Count() > 0) TfrmGraphLog(FPlayer.GraphLog()).exec();
  if (result != S_OK) {
    // A failed open can leave parts of the graph behind. They are closed before the message box,
    // which waits for the user.
    FActions.Execute(TAction::Close);
    ShowOpenError(result);
    return false;
  }
  // The filter belongs to the open media, so effects and equaliser bands kept in FSettings have to
  // be sent again after each open.
  if (FPlayer.AudioFilter()) {
    SendVideoEffects();
    SendEqualizer();
    if (TQXVisuals* visual = FForms->Skin.Visual()) visual->Reset(false);
  }
  // Automatic subtitles are on unless the settings turn them off. The search uses path, which for
  // a playlist is the entry and not the list.
  if (ReadSettingBool(keys::Subtitles, "autoload", true)) {
    const std::string subtitles = FindSubtitles(path);
    if (!subtitles.empty()) LoadSubtitleFile(subtitles);
  }
  // The player's description replaces the whole structure, so the file name and the title are
  // filled in after it.
  FMedia = FPlayer.MediaInformation();
  FMedia.FileName = path;
  // The current entry supplies the title. Without one TitleText falls back to the title from the
  // player or to the file name.
  if (FPlaylist.Count() > 0 && FPlaylist.CurrentItem() >= 0)
    FMedia.Title = FPlaylist.Items()[FPlaylist.CurrentItem()].Caption;
  ShowTitle();
  FPlayer.ApplyVolume(FSettings.AudioSettings);
  // The first case hides the video window for a sound file if the user wants that; the second
  // shows it for video. PlayCurrentItem switches the hiding off for the time of its own calls.
  if (!FMedia.HasVideo && HasSeparateVideoWindow() && FSettings.PlayOptions.VideoAutoHide)
    SetWindowVisible(TPlayerWindow::Video, false);
  else if (FMedia.HasVideo && HasSeparateVideoWindow())
    SetWindowVisible(TPlayerWindow::Video, true);
  ShowVideoArea(FMedia.HasVideo);
  if (FMedia.HasVideo) ZoomVideo(100);
  RefreshDynamicSubmenu(SubmenuFilters, false);
  RefreshDynamicSubmenu(SubmenuAudioStreams, false);
  ShowMediaDetails();
  SetEnabled(TAction::Close, true);
  // The timer runs before Play, so the position displays follow from the start;
  // ResetPositionDisplays stops it once the media is closed.
  FMediaTimer.SetEnabled(true);
  FActions.Execute(TAction::Play);
  return true;
}

void TfrmMain::ShowMediaDetails() {
  // FMedia.Duration is in the player's reference units, while the displays and the skin work in
  // milliseconds.
  FDisplays.DurationMs = ReferenceToMs(FMedia.Duration);
  // The picture size as text; 1920 by 1080 gives "1920x1080".
  FDisplays.Info = std::to_string(FMedia.VideoWidth) + "x" + std::to_string(FMedia.VideoHeight);
  FForms->Skin.SetDuration(static_cast<uint32_t>(FDisplays.DurationMs));
  FForms->Skin.SetInfo(FDisplays.Info);
  FForms->Skin.SetAudioMode(FPlayer.GetChannels());
  Changed();
}

void TfrmMain::ShowOpenError(HRESULT Result) {
  QMessageBox box(QMessageBox::Critical, "Quavix3", OpenFileMessage(Result));
  box.addButton("YET!", QMessageBox::AcceptRole);
  // The call returns when the user closes the box. Until then a nested event loop runs, so other
  // events can reach this controller.
  box.exec();
}

bool TfrmMain::PlayCurrentItem(bool SkipFailures) {
  // The end-of-stream step must not hide the video window between two videos.
  const bool autoHide = FSettings.PlayOptions.VideoAutoHide;
  // Put back after the call below. A return added between the two lines would leave the user's
  // option switched off.
  FSettings.PlayOptions.VideoAutoHide = false;
  // The qx:: prefix picks the free function; without it the name would find this method. It
  // chooses the entry and calls back with its path, perhaps more than once when failures are
  // skipped.
  const bool opened = qx::PlayCurrentItem(FPlaylist, SkipFailures, [this](const std::string& path) {
    const bool ok = OpenMedia(path, false, false);
    // With the on-play method an entry's title and length are read once it has opened, not when it
    // was added.
    if (ok && FSettings.PlayOptions.MetadataMethod == MetadataOnPlay)
      FPlaylist.RequestMetadata(FPlaylist.CurrentItem(), true, true);
    return ok;
  });
  FSettings.PlayOptions.VideoAutoHide = autoHide;
  return opened;
}

bool TfrmMain::LoadSubtitleFile(const std::string& Path) {
  // Emptied before the load, so no text of the former subtitles remains even if the new file
  // cannot be read.
  FSubtitleText.clear();
  const TQXConfig config(SettingsFileName(), ConfigRoot);
  if (!LoadSubtitles(FSubtitles, Path, 0, false, true, 0, ReadSubtitleEncoding(config))) return false;
  // The renderer is made at the first successful load and kept for later files, with its colours
  // and font, until CloseSubtitles frees it.
  if (!FSubtitleRenderer) {
    FSubtitleRenderer = std::make_unique<TQXSubtitles>();
    FSubtitleRenderer->SetBackColor(Qt::black);
    FSubtitleRenderer->SetOutlineColor(QColor(51, 51, 51));
    FSubtitleRenderer->SetShadowColor(QColor(51, 51, 51));
    FSubtitleRenderer->SetShadow(false);
    FSubtitleRenderer->Font.setPointSize(14);
    FSubtitleRenderer->ApplyFont(true);
  }
  return true;
}

void TfrmMain::CloseSubtitles() {
  // Clears the entries, the renderer and the last text, then takes the overlay from both places
  // that can draw one, the player and the video control; otherwise the last line could stay on the
  // picture.
  FreeSubtitles(FSubtitles);
  FSubtitleRenderer.reset();
  FSubtitleText.clear();
  FPlayer.SetOverlayBitmap(nullptr);
  FVideo->VideoControl().SetOverlay(nullptr);
}

void TfrmMain::SendEqualizer() {
  IQXAudioFilterInterface* filter = FPlayer.AudioFilter();
  // Without open media there is no filter. The values stay in FSettings, and OpenMedia sends them
  // later.
  if (!filter) return;
  const TAudioSettings& audio = FSettings.AudioSettings;
  filter->SetEQBands(audio.Bands);
  // Preamp runs from 0 to 200 and the filter takes a hundred times that, so 100 is sent as 10000
  // and 200 as 20000.
  filter->SetPreAmp(audio.Preamp * 100u);
  filter->SetEQEnabled(QXBool(audio.EqualizerEnabled));
}

void TfrmMain::NotifyPlugins(int Event) {
  // Shutdown frees the plug-ins while this object still lives; a late notice is then dropped.
  if (!FPlugins) return;
  if (Event == PluginEventPlay) FPlugins->NotifyPlaying(FMedia);
  if (Event == PluginEventPause) FPlugins->NotifyPaused(FMedia);
  if (Event == PluginEventStop) FPlugins->NotifyStopped();
}

// Titles and lengths of the entries come from worker threads; their results
// are written on this thread, and the current entry's title is shown anew.
void TfrmMain::StartTitleJobs() {
  TQXMetadataOptions options;
  // The title format is read once, when the jobs are set up.
  options.TitlePattern = FSettings.PlayOptions.TitleFormat;
  options.Probe = ProbeMediaDuration;
  // Workers hand their finished tasks to this object's queue, which lets the playlist be written
  // without a lock.
  options.Post = [this](std::function<void()> Task) { QMetaObject::invokeMethod(this, std::move(Task), Qt::QueuedConnection); };
  FTitleJobs = std::make_unique<TQXPlaylistThread>(FPlaylist, std::move(options));
  FTitleJobs->OnDone = [this](int Index, uint32_t) {
    // A result can arrive after the user has moved on, so it changes the title display just when
    // its entry is still current and something is open.
    if (Index != FPlaylist.CurrentItem() || FPlayer.GetState() == StateClosed) return;
    FMedia.Title = FPlaylist.Items()[Index].Caption;
    ShowTitle();
  };
  // The playlist asks for metadata through this hook and does not know the worker object.
  FPlaylist.Hooks().OnRequestMetadata = [this](int Index, bool ReadTitle, bool ReadLength) {
    FTitleJobs->Start(Index, ReadTitle, ReadLength);
  };
}

intptr_t TfrmMain::RemoteCommand(int32_t Command) {
  // Takes the same path as a command from another instance, with a zero second argument, so
  // plug-ins meet the same numbers and the same answers.
  return HandleRemote({TRemoteKind::Command, Command, 0, {}});
}

// Plug-ins add their pages to the preferences dialog while it is open; -1
// says it is not.
intptr_t TfrmMain::AddPreferencesPage(const TQXPluginPageRequest& Request) {
  return PreferencesOpen() ? FPreferences->AddPluginPage(Request) : -1;
}

intptr_t TfrmMain::SelectPreferencesPage(const TQXPluginPageRequest& Request) {
  return PreferencesOpen() ? FPreferences->SelectPluginPage(Request) : -1;
}

// A closed dialog may still exist while it waits to be deleted, so the pointer alone is not
// enough; visibility decides.
bool TfrmMain::PreferencesOpen() const { return FPreferences && FPreferences->isVisible(); }

// --- The media timer and the end of a stream -----------------------------

void TfrmMain::MediaTimerTick() {
  UpdateSubtitleOverlay();
  UpdatePosition();
  UpdateStreamTitle();
}

// A station sends the song it plays as a title tag (ICY "StreamTitle"); it
// becomes the title shown. Files keep the title of their playlist entry.
void TfrmMain::UpdateStreamTitle() {
  if (!IsStreamPath(FMedia.FileName)) return;
  const std::string title = FPlayer.StreamTitle();
  // An unchanged tag is skipped. Otherwise each tick would put the title back over a volume or
  // seek text that is being shown.
  if (title.empty() || title == FStreamTitle) return;
  FStreamTitle = title;
  FMedia.Title = title;
  ShowTitle();
}

void TfrmMain::UpdatePosition() {
  const int64_t duration = FMedia.Duration;
  // A live stream or closed media has no duration; the displays keep their values, and the
  // division below never meets zero.
  if (duration <= 0) return;
  const int64_t position = FPlayer.GetPosition();
  // Scales the position to the slider: 50 seconds into a file of 200 seconds gives a quarter of
  // SeekSliderMax, rounded to the nearest step.
  FDisplays.SeekPosition = static_cast<int>(std::llround(double(position) / (double(duration) / SeekSliderMax)));
  FDisplays.ElapsedMs = ReferenceToMs(position);
  FDisplays.RemainingMs = ReferenceToMs(duration - position);
  FForms->Skin.SetSeekPosition(FDisplays.SeekPosition);
  FForms->Skin.SetTime(static_cast<uint32_t>(FDisplays.ElapsedMs), static_cast<uint32_t>(FDisplays.RemainingMs));
  Changed();
}

void TfrmMain::HandleMediaEvent() {
  TGraphEvent event;
  // A notice queued before shutdown can still be delivered afterwards, and the flag turns it away.
  // Each notice takes at most one event from the player.
  if (FShutDown || !FPlayer.GetEvent(event, MediaEventWaitMs)) return;
  if (event.Kind == TGraphEventKind::ErrorAbort) DebugLog("FAIL: playback: " + event.Text);
  // The end of the stream is handled here on the window thread, where it may open the next file.
  if (event.Kind == TGraphEventKind::Complete) EndOfStream();
}

void TfrmMain::EndOfStream() {
  // Stops before choosing the next entry, then shows the final position.
  FActions.Execute(TAction::Stop);
  UpdatePosition();
  if (FPlaylist.Count() == 0) {
    // Media opened without a playlist has no next entry, so any repeat mode means playing it
    // again.
    if (FSettings.PlayOptions.Repeat != RepeatOff) FActions.Execute(TAction::Play);
    return;
  }
  bool replay = false;
  const int next = ChooseEntryAfterEnd(FPlaylist, FSettings.PlayOptions, FShuffle.get(), replay);
  // A negative choice means the list is finished; the player stays stopped with its media open.
  if (next < 0) return;
  FPlaylist.SetCurrentItem(next);
  // True skips entries that fail to open, so one missing file does not end the playback of the
  // list.
  PlayCurrentItem(true);
}

// --- Remote commands ------------------------------------------------------

int32_t TfrmMain::HandleRemote(const TRemoteRequest& Request) {
  // Questions are answered at once with a number, work is put off to the event loop and answered
  // with 1, and -1 means the request is not known.
  switch (Request.Kind) {
    case TRemoteKind::Raise:
      Raise();
      return 1;
    case TRemoteKind::CopyData:
      // The sender waits for the answer; the work runs after it has it, so
      // that a message box on a failed open cannot hold the sender.
      if (Request.WParam == CopyDataOpenFile || Request.WParam == CopyDataEnqueue) {
        // The text ends at the first zero byte if there is one, as C senders include it; otherwise
        // find gives npos and the whole text is used.
        const QString path = QString::fromStdString(Request.Data.substr(0, Request.Data.find('\0')));
        // Written as a command-line argument, so that RunCommandLine treats a sent path just like
        // one given at the start.
        const QString form = Request.WParam == CopyDataOpenFile ? path : "/ADD:" + path;
        // Naming this as the context drops the call if the controller is destroyed before it runs.
        QTimer::singleShot(0, this, [this, form] { RunCommandLine({form}); });
      }
      return 1;
    case TRemoteKind::Command:
      if (Request.LParam == PluginAddPage || Request.LParam == PluginSelectPage) return -1;
      // The numbers below are valid with a zero second argument; anything else is unknown.
      if (Request.LParam != 0) return -1;
      switch (Request.WParam) {
        case RemoteCount: return FPlaylist.Count();
        case RemoteCurrent: return FPlaylist.CurrentItem();
        case RemoteOpenFile: case RemotePlay: case RemoteStop: case RemotePrev: case RemoteNext:
          // The number is captured by value because Request is gone by the time the timer fires.
          QTimer::singleShot(0, this, [this, command = Request.WParam] { RunRemoteCommand(command); });
          return 1;
        default: return -1;
      }
  }
  return -1;
}

void TfrmMain::RunRemoteCommand(int Command) {
  // Maps the accepted command numbers to actions; a number outside the table does nothing.
  static constexpr std::pair<int, TAction> Commands[] = {{RemoteOpenFile, TAction::OpenFile},
                                                         {RemotePlay, TAction::Play},
                                                         {RemoteStop, TAction::Stop},
                                                         {RemotePrev, TAction::Prev},
                                                         {RemoteNext, TAction::Next}};
  for (const auto& [number, action] : Commands)
    if (number == Command) FActions.Execute(action);
}

bool TfrmMain::KeyDown(uint16_t VirtualKey, uint8_t Modifiers) {
  // The result tells whether the key was bound, not whether its action succeeded.
  const std::optional<TAction> action = FKeys->FindWindowKey(VirtualKey, Modifiers);
  if (action) FActions.Execute(*action);
  return action.has_value();
}

// --- Sliders --------------------------------------------------------------

void TfrmMain::ShowSeekTarget(int Position, int Maximum) {
  const int64_t duration = ReferenceToMs(FMedia.Duration);
  // The slider's share of the duration: position 250 of 1000 in a file of 200000 ms gives 50000
  // ms, shown as 25%. A maximum of 0 is raised to 1 to keep the division valid.
  const int64_t target = static_cast<int64_t>(double(duration) * (double(Position) / std::max(Maximum, 1)));
  const int percent = duration > 0 ? static_cast<int>(target * 100 / duration) : 0;
  SetTitleDisplay("Seek to: " + FormatTime(target, "hh:mm:ss") + "/" + FormatTime(duration, "hh:mm:ss") + " (" +
                  std::to_string(percent) + "%)");
}

void TfrmMain::SeekToSlider(int Position, int Maximum) {
  // The duration is divided into slider steps first and then multiplied. A duration of 2000000000
  // with a maximum of 1000 gives steps of 2000000, so position 250 seeks to 500000000. The
  // remainder of the division is lost, which is less than one unit per step.
  FPlayer.Seek(static_cast<int64_t>(Position * (FMedia.Duration / (Maximum > 0 ? Maximum : SeekSliderMax))));
}

void TfrmMain::SeekSliderDown(int Position, int Maximum) {
  // Pressing shows the target time and does not seek yet.
  if (FMedia.Duration > 0) ShowSeekTarget(Position, Maximum);
}

void TfrmMain::SeekSliderMove(int Position, int Maximum, bool Shift) {
  if (FMedia.Duration <= 0) return;
  ShowSeekTarget(Position, Maximum);
  // With Shift held the media follows the slider during the drag; without it the seek waits for
  // the release.
  if (Shift) SeekToSlider(Position, Maximum);
}

void TfrmMain::SeekSliderUp(int Position, int Maximum, bool Shift) {
  // Takes the seek text away again. With Shift the last move has already done the seek, so the
  // release does not repeat it.
  ShowTitle();
  if (!Shift) SeekToSlider(Position, Maximum);
}

void TfrmMain::VolumeSliderChanged(int Percent) {
  // Clamped before the cast, since a value such as 300 would otherwise wrap around in eight bits.
  FSettings.AudioSettings.Volume = static_cast<uint8_t>(std::clamp(Percent, 0, 100));
  // Maps the percentage linearly to the player's level: 0 gives -5000, 50 gives -2500 and 100
  // gives 0.
  FPlayer.SetVolumeLevel(FSettings.AudioSettings.Volume * 50 - 5000);
  SetTitleDisplay("Volume: " + std::to_string(FSettings.AudioSettings.Volume) + "%");
  SetVolumeDisplays(FSettings.AudioSettings.Volume);
}

// --- Displays -------------------------------------------------------------

std::string TfrmMain::TitleText() const {
  // An entry's caption or a station's tag comes first; the bare file name, without its folder, is
  // the fallback.
  if (!FMedia.Title.empty()) return FMedia.Title;
  return std::filesystem::path(FMedia.FileName).filename().string();
}

void TfrmMain::Changed() {
  // The listener is optional, so it is tested before the call.
  if (OnDisplaysChanged) OnDisplaysChanged();
}

void TfrmMain::SetTitleDisplay(const std::string& Text) {
  // The text is kept in FDisplays as well as sent to the skin, and PlayerState reads it back from
  // there.
  FDisplays.Title = Text;
  FForms->Skin.SetTitle(Text);
  Changed();
}

void TfrmMain::ShowTitle() { SetTitleDisplay(TitleText()); }

void TfrmMain::SetChecked(TAction Action, bool Checked, bool InvertForMenus) {
  FDisplays.Checked[Action] = Checked;
  // The skin knows its controls by the name of the action, so a button without that name is not
  // reached.
  FForms->Skin.SetChecked(std::string(ActionName(Action)), Checked, InvertForMenus);
  Changed();
}

void TfrmMain::SetEnabled(TAction Action, bool Enabled) {
  FDisplays.Enabled[Action] = Enabled;
  FForms->Skin.SetEnabled(std::string(ActionName(Action)), Enabled);
  Changed();
}

void TfrmMain::SetVolumeDisplays(int Volume) {
  FDisplays.Volume = Volume;
  FForms->Skin.SetVolume(Volume);
  FForms->Skin.SetVolumeState(Volume);
  Changed();
}

void TfrmMain::UpdatePlaybackState() {
  // The state is asked from the player instead of being assumed from the action just run, which
  // covers an action that failed.
  FDisplays.PlaybackState = FPlayer.GetState();
  FForms->Skin.UpdatePlaybackState(FDisplays.PlaybackState == StatePlaying, FDisplays.PlaybackState == StatePaused);
  FForms->Skin.UpdatePlayButtons(FDisplays.PlaybackState == StatePlaying);
  // The visual runs during playback and rests while paused or stopped.
  if (TQXVisuals* visual = FForms->Skin.Visual()) visual->SetRunning(FDisplays.PlaybackState == StatePlaying);
  Changed();
}

void TfrmMain::ResetPositionDisplays() {
  // After a stop the media is still open and keeps its title and details. After a close they are
  // forgotten, the timer stops and the video area goes.
  if (FPlayer.GetState() == StateClosed) {
    FMedia = DefaultMediaInformation();
    FMedia.Title = IdleTitle;
    FMediaTimer.SetEnabled(false);
    ShowVideoArea(false);
  }
  FDisplays.SeekPosition = 0;
  FDisplays.ElapsedMs = FDisplays.RemainingMs = FDisplays.DurationMs = 0;
  FForms->Skin.SetSeekPosition(0);
  FForms->Skin.SetTime(0, 0);
  FForms->Skin.SetDuration(0);
  // Comes last, so it shows the idle title set above when the media was closed.
  ShowTitle();
}

void TfrmMain::ResetVisualisation() {
  if (TQXVisuals* visual = FForms->Skin.Visual()) visual->Reset(true);
}

void TfrmMain::FillDynamicSubmenu(int Kind, QAction* Item) {
  QMenu* menu = Item->menu();
  if (!menu) return;
  // A submenu can be filled many times, so the old items go first or they would pile up.
  menu->clear();
  switch (Kind) {
    case SubmenuSkins:
      menu->addAction("Skin Browser", [this] { FActions.Execute(TAction::SkinBrowser); });
      menu->addSeparator();
      break;
    case SubmenuColors:
      menu->addAction("Color Controls", [this] { FActions.Execute(TAction::ColorControls); });
      menu->addSeparator();
      break;
    case SubmenuFilters: FillFilterMenu(*menu); break;
    case SubmenuVideoFilters: FillVideoFilterMenu(*menu); break;
    case SubmenuScreenModes: FillScreenModeMenu(*menu); break;
    case SubmenuAudioStreams: FillAudioStreamMenu(*Item); break;
    default: break;
  }
}

// One item per audio stream of the open media, the one heard checked; a
// click switches to it. Without stream selection: a disabled "None".
void TfrmMain::FillAudioStreamMenu(QAction& Item) {
  QMenu& menu = *Item.menu();
  // Streams are asked for just while media is open; a null result leads to the disabled entry
  // below.
  IAMStreamSelect* select = FPlayer.GetState() == StateClosed ? nullptr : FPlayer.StreamSelect();
  int32_t count = 0;
  if (!select || select->Count(&count) != S_OK || count <= 0) {
    Item.setEnabled(false);
    menu.addAction("None");
    return;
  }
  Item.setEnabled(true);
  // An action group is exclusive by default, so checking one stream clears the others.
  auto* group = new QActionGroup(&menu);
  for (int32_t index = 0; index < count; ++index) {
    int32_t flags = 0;
    std::string name;
    if (select->Info(index, nullptr, &flags, nullptr, nullptr, &name) != S_OK || name.empty())
      name = "Audio " + std::to_string(index + 1);
    QAction* stream = menu.addAction(QString::fromStdString(name), [this, index] {
      // The interface is fetched again at the click, because the media open when the menu was
      // filled may have been closed since.
      if (IAMStreamSelect* current = FPlayer.StreamSelect()) current->Enable(index, AMSTREAMSELECTENABLE_ENABLE);
    });
    stream->setCheckable(true);
    stream->setChecked(flags == AMSTREAMSELECTINFO_EXCLUSIVE);
    group->addAction(stream);
  }
}

// The elements of the graph; none offers a property page yet, so all are
// listed as disabled items.
void TfrmMain::FillFilterMenu(QMenu& Menu) {
  // Without a graph the submenu stays empty.
  if (!FPlayer.Graph()) return;
  DebugLog("Procedure: AddFiltersTo");
  std::vector<std::string> names;
  for (const TFilterInfo& filter : FPlayer.Graph()->EnumFilters()) {
    DebugLog("+ Filter: " + filter.Name);
    names.push_back(filter.Name);
  }
  // The menu is sorted by name, while the log above keeps the order of the graph.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) Menu.addAction(QString::fromStdString(name))->setEnabled(false);
  DebugLog("Procedure: AddFiltersTo... Success!");
}

void TfrmMain::RefreshDynamicSubmenu(int Kind, bool Clear) { FForms->Skin.RefreshDynamicSubmenu(Kind, Clear); }

// --- Windows --------------------------------------------------------------

void TfrmMain::CloseMainWindow() {
  // The owner decides how the program ends; this controller does not quit by itself.
  if (OnExit) OnExit();
}

void TfrmMain::MinimizeApplication() { FForms->Main.showMinimized(); }

bool TfrmMain::WindowVisible(TPlayerWindow Window) const {
  // Asks the windows themselves rather than the stored flag, which can lag behind when a window is
  // closed by other means.
  if (Window == TPlayerWindow::Video) return FVideo->isVisible();
  const TQXFormEx* form = Form(Window);
  return form ? form->isVisible() : FWindows[WindowIndex(Window)].Visible;
}

void TfrmMain::SetWindowVisible(TPlayerWindow Window, bool Visible) {
  // Updates the stored flag, the window and its toggle button together. Calling setVisible on a
  // window directly would leave the button wrong.
  FWindows[WindowIndex(Window)].Visible = Visible;
  if (TQXFormEx* form = Form(Window)) form->setVisible(Visible);
  if (Window == TPlayerWindow::Video) FVideo->setVisible(Visible);
  static constexpr std::pair<TPlayerWindow, TAction> Toggles[] = {{TPlayerWindow::Main, TAction::ToggleMain},
                                                                 {TPlayerWindow::Playlist, TAction::TogglePlaylist},
                                                                 {TPlayerWindow::Equalizer, TAction::ToggleEqualizer}};
  // Video has no row in the table, so no button is set for it here.
  for (const auto& [window, action] : Toggles)
    if (window == Window) SetChecked(action, Visible, false);
}

void TfrmMain::ToggleMaximized(TPlayerWindow Window) {
  TQXFormEx* form = Form(Window);
  // The video window has no form and is left unchanged.
  if (!form) return;
  if (form->isMaximized())
    form->showNormal();
  else
    form->showMaximized();
}

void TfrmMain::UpdateShowIn(bool ForceTray) {
  // The taskbar entry follows its own bit of ShowIn, whatever becomes of the tray icon.
  SetSkipTaskbar(FForms->Main, !(FSettings.PlayOptions.ShowIn & ShowInTaskBar));
  // ForceTray asks for an icon even when the settings do not; a later call with false then removes
  // it again.
  const bool wanted = ForceTray || (FSettings.PlayOptions.ShowIn & ShowInTray);
  if (!wanted || !QSystemTrayIcon::isSystemTrayAvailable()) {
    FTray.reset();
    return;
  }
  // An icon already there is kept, which also keeps its signal from being connected twice.
  if (FTray) return;
  FTray = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
  // Keeps the tip to 63 characters.
  FTray->setToolTip(QString(ApplicationTitle).left(63));
  SetTrayMenu();
  QObject::connect(FTray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    // Other kinds of click are not handled here; the context menu belongs to the icon itself.
    if (reason != QSystemTrayIcon::DoubleClick) return;
    UpdateShowIn(false);
    Raise();
  });
  FTray->show();
}

// The tray offers what a right click on the main window offers: the skin's
// menu of that window, else a short menu of the transport actions.
void TfrmMain::SetTrayMenu() {
  // Called for each new skin as well as for a new icon, so the icon may not exist yet.
  if (!FTray) return;
  QMenu* menu = FForms->Skin.FindMenu(FForms->Main.ContextMenu);
  if (!menu) {
    // The fallback menu is built once and kept, as it does not depend on the skin.
    if (!FTrayMenu) {
      FTrayMenu = std::make_unique<QMenu>();
      for (TAction action : {TAction::Play, TAction::Pause, TAction::Stop, TAction::Prev, TAction::Next, TAction::Exit})
        FTrayMenu->addAction(QString::fromUtf8(ActionName(action).data(), qsizetype(ActionName(action).size())),
                             [this, action] { FActions.Execute(action); });
    }
    menu = FTrayMenu.get();
  }
  FTray->setContextMenu(menu);
}

void TfrmMain::ScrollPlaylist(int Step) {
  // The view scrolls through its bar, so the bar and the list stay in step.
  TQXScrollBar& bar = FForms->PlaylistView.ScrollBar;
  bar.SetPosition(bar.Position() + Step);
}

// The list plays what the user double-clicks or enters, takes what other
// programs drop on the windows, and shows the running total.
void TfrmMain::AttachPlaylistView() {
  TQXPlaylistView& view = FForms->PlaylistView;
  view.OnItemDblClick = [this] { PlayCurrentItem(false); };
  view.OnItemEnterKey = [this] { PlayCurrentItem(false); };
  FForms->OnFilesDropped = [this](const std::vector<std::string>& Paths) { AddDroppedPaths(FPlaylist, Paths); };
  FPlaylist.Hooks().OnTotalLength = [this](uint64_t Total) {
    // A total above 4294967295 is capped there, since a plain cast to 32 bits would wrap to a
    // small number.
    FForms->Skin.SetPlaylistLength(static_cast<uint32_t>(std::min<uint64_t>(Total, UINT32_MAX)), 0);
  };
}

// --- Dialogs --------------------------------------------------------------

void TfrmMain::ShowDialog(TDialog Dialog) {
  // Some of these run until the user closes them, such as both jump dialogs, while others stay
  // open beside the player and are found again through a member.
  switch (Dialog) {
    case TDialog::JumpTo: TfrmJumpTo(FPlayer, FMedia).exec(); return;
    case TDialog::JumpToFile: TfrmJumpToFile(FPlaylist, [this] { PlayCurrentItem(false); }).exec(); return;
    case TDialog::AddFolder: AddFolderFromDialog(); return;
    case TDialog::AddURL: AddURLFromDialog(FPlaylist, &FForms->Playlist); return;
    case TDialog::FileProperties: ShowFileProperties(); return;
    case TDialog::OpenURL: OpenURLDialog(); return;
    case TDialog::RadioManager: ShowRadioManager(); return;
    case TDialog::Preferences: ShowPreferences(); return;
    case TDialog::SkinBrowser: ShowSkinBrowser(); return;
    case TDialog::EQPresets: ShowEQPresets(); return;
    case TDialog::ColorControls:
    case TDialog::DigitalZoom: ShowVideoDialog(Dialog); return;
    case TDialog::About:
      QMessageBox::about(nullptr, "About Quavix3", QString::fromStdString(AboutText()));
      return;
  }
}

void TfrmMain::AddFolderFromDialog() {
  TfrmAddFolder dialog;
  if (dialog.exec() == QDialog::Accepted)
    AddFolderWithProgress(FPlaylist, dialog.Folder(), dialog.Options(), &FForms->Playlist);
}

// Modeless and single: while it is open, the action only brings it to the front.
void TfrmMain::ShowFileProperties() {
  if (!FFileProperties) {
    const int index = FPlaylist.SelectedIndex();
    // Without a selected entry there is nothing to describe and no dialog is opened.
    if (index < 0 || index >= FPlaylist.Count()) return;
    const TQXPlaylistItem& entry = FPlaylist.Items()[index];
    FFileProperties = new TfrmFileProperties(*this);
    FFileProperties->SetFileName(entry.FileName, entry.Length);
  }
  FFileProperties->show();
  FFileProperties->raise();
  FFileProperties->activateWindow();
}

TfrmFileProperties* TfrmMain::FileProperties() const { return FFileProperties.data(); }

void TfrmMain::RetitleFile(const std::string& FileName, const std::string& Title) {
  if (FPlaylist.Count() > 0) {
    // Every entry for this file gets the new title, as a file can stand in the list more than
    // once. The bracket spans the whole loop and ends with this scope.
    TQXUpdateBracket bracket(FPlaylist.Items());
    for (int i = 0; i < FPlaylist.Count(); ++i)
      if (FPlaylist.Items()[i].FileName == FileName) FPlaylist.Items()[i].Caption = Title;
  }
  // The shown title changes just when this file is the one open and its title really differs.
  if (FMedia.FileName != FileName || FMedia.Title == Title) return;
  FMedia.Title = Title;
  ShowTitle();
}

void TfrmMain::OpenURLDialog() {
  // The dialog runs a nested event loop, in which a hot key could ask for it again; the flag turns
  // that second request away.
  if (FURLDialogOpen) return;
  FURLDialogOpen = true;
  TfrmURL dialog;
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Cleared before the open, so the dialog is available again while the media loads.
  FURLDialogOpen = false;
  if (accepted) OpenMedia(dialog.Url(), true, true);
}

// One modeless Radio Manager; a second request brings it to the front.
void TfrmMain::ShowRadioManager() {
  if (!FRadio) {
    FRadio = new TfrmRadio([this](const std::string& Url) { return OpenMedia(Url, true, true); });
    // The dialog frees itself when closed. The member then reads as null, and the next request
    // makes a new one.
    FRadio->setAttribute(Qt::WA_DeleteOnClose);
  }
  FRadio->show();
  FRadio->raise();
  FRadio->activateWindow();
}

// One dialog at a time: an open one comes to the front. A closed one is
// only waiting to be deleted.
void TfrmMain::ShowPreferences() {
  if (!PreferencesOpen()) {
    FPreferences = new TfrmPreferences(*this);
    FPreferences->show();
    // Plug-ins are told after the dialog is visible, because AddPreferencesPage answers -1 as long
    // as it is not.
    FPlugins->NotifyPreferences(false, static_cast<intptr_t>(FPreferences->winId()));
  }
  FPreferences->raise();
  FPreferences->activateWindow();
}

// Both dialogs exist once at a time and free themselves when closed; asking
// again brings the open one to the front.
void TfrmMain::ShowSkinBrowser() {
  if (!FSkinBrowser) {
    auto* browser = new TfrmSkinBrowser(FForms->Skin);
    browser->setAttribute(Qt::WA_DeleteOnClose);
    // The browser loads the skin itself, so the controller has to attach its parts to the new
    // controls afterwards.
    browser->OnSkinLoaded = [this] { SkinLoaded(); };
    FSkinBrowser = browser;
  }
  FSkinBrowser->show();
  FSkinBrowser->raise();
  FSkinBrowser->activateWindow();
}

void TfrmMain::ShowEQPresets() {
  if (!FEQPresets) {
    // The dialog is given the file's name, so the file has to be there first.
    EnsureEQPresetsFile(EqualizerFileName());
    auto* presets = new TfrmEQPresets(EqualizerFileName());
    presets->setAttribute(Qt::WA_DeleteOnClose);
    presets->OnLoad = [this](const std::array<int, EQBandCount>& Positions) { SetEqualizerBands(Positions); };
    // The final size is needed before the move, which fits the frame into the work area of the
    // equaliser's screen.
    presets->adjustSize();
    if (const QScreen* screen = FForms->Equalizer.screen())
      presets->move(PlaceInWorkArea(FForms->Equalizer.pos(), presets->frameSize(), screen->availableGeometry()));
    FEQPresets = presets;
  }
  FEQPresets->show();
  FEQPresets->raise();
  FEQPresets->activateWindow();
}

std::vector<std::string> TfrmMain::ChooseFiles(const std::string& Caption, const std::string& Filter,
                                               bool Multiple) {
  const QString caption = QString::fromStdString(Caption);
  const QString filter = QtFilter(Filter);
  QStringList chosen;
  // Both branches give an empty list when the user cancels, so callers need no separate flag.
  if (Multiple)
    chosen = QFileDialog::getOpenFileNames(nullptr, caption, QString(), filter);
  else if (const QString file = QFileDialog::getOpenFileName(nullptr, caption, QString(), filter); !file.isEmpty())
    chosen << file;
  std::vector<std::string> paths;
  for (const QString& file : chosen) paths.push_back(file.toStdString());
  return paths;
}

std::string TfrmMain::ChooseSaveFile(const std::string& Filter, int& FilterIndex) {
  QStringList names;
  const QString filters = QtFilter(Filter, &names);
  QString selected;
  const QString file = QFileDialog::getSaveFileName(nullptr, "Save Playlist", QString(), filters, &selected);
  // Counts from 1 for the first filter. An unknown selection gives -1 from indexOf and thus 0. A
  // cancelled dialog is told by the empty file name.
  FilterIndex = static_cast<int>(names.indexOf(selected)) + 1;
  return file.toStdString();
}

// --- The skin's controls --------------------------------------------------

void TfrmMain::UpdateEqualizerDisplay() {
  std::array<int, EqualizerBandCount> bands{};
  // The settings keep each band in eight bits and the skin takes int, so the values are widened in
  // this copy.
  std::copy(std::begin(FSettings.AudioSettings.Bands), std::end(FSettings.AudioSettings.Bands), bands.begin());
  FForms->Skin.UpdateEqualizerDisplay(FSettings.AudioSettings.Preamp, bands);
}

void TfrmMain::SetEqualizerBands(const std::array<int, EqualizerBandCount>& Positions) {
  std::array<int, EqualizerBandCount> bands{};
  for (size_t band = 0; band < bands.size(); ++band) {
    // The limits keep each band within int8_t; 150 is stored as 100.
    bands[band] = std::clamp(Positions[band], -100, 100);
    FSettings.AudioSettings.Bands[band] = static_cast<int8_t>(bands[band]);
  }
  SendEqualizer();
  UpdateEqualizerDisplay();
  // The skin gets the clamped values, so its sliders show what the filter was sent.
  FForms->Skin.SetEqualizerBands(bands);
}

void TfrmMain::PreAmpChanged(int Value) {
  // 200 still fits the unsigned byte, and SendEqualizer multiplies it for the filter.
  FSettings.AudioSettings.Preamp = static_cast<uint8_t>(std::clamp(Value, 0, 200));
  SendEqualizer();
  UpdateEqualizerDisplay();
}

void TfrmMain::BandChanged(int Band, int Value) {
  // A band number outside the array is ignored rather than written past its end.
  if (Band < 0 || Band >= EqualizerBandCount) return;
  FSettings.AudioSettings.Bands[Band] = static_cast<int8_t>(std::clamp(Value, -100, 100));
  SendEqualizer();
  UpdateEqualizerDisplay();
}

void TfrmMain::SeekEvent(TSeekEvent Event, int Position, uint8_t Shift) {
  // Shift is a set of bits, and just this one decides between seeking during the drag and seeking
  // on release.
  const bool shift = Shift & ssShift;
  switch (Event) {
    case TSeekEvent::Press: SeekSliderDown(Position, SeekSliderMax); break;
    case TSeekEvent::Move: SeekSliderMove(Position, SeekSliderMax, shift); break;
    case TSeekEvent::Release: SeekSliderUp(Position, SeekSliderMax, shift); break;
  }
}

TSkinPlayerState TfrmMain::PlayerState() const {
  // A snapshot for the skin, put together from the settings, the windows and the last displayed
  // values; it asks nothing of the player.
  TSkinPlayerState state;
  const TAudioSettings& audio = FSettings.AudioSettings;
  // The order of the flags is part of the agreement with TSkinPlayerState, so a new one cannot be
  // put in between without changing the reader.
  state.Flags = {audio.EqualizerEnabled, audio.Mute, FSettings.PlayOptions.Shuffle,
                 FSettings.PlayOptions.Repeat != RepeatOff, WindowVisible(TPlayerWindow::Playlist),
                 WindowVisible(TPlayerWindow::Equalizer), FVideo->IsFullScreen()};
  state.Running = FDisplays.PlaybackState == StatePlaying;
  state.Paused = FDisplays.PlaybackState == StatePaused;
  state.Volume = audio.Volume;
  state.PreAmp = audio.Preamp;
  std::copy(std::begin(audio.Bands), std::end(audio.Bands), state.Bands.begin());
  state.Title = FDisplays.Title;
  state.VideoWidth = FMedia.VideoWidth;
  state.VideoHeight = FMedia.VideoHeight;
  state.DurationMs = static_cast<uint32_t>(FDisplays.DurationMs);
  return state;
}

// Window keys act before the focused control sees the key, which then gets
// it as usual; the playlist keeps Up and Down for its list.
bool TfrmMain::eventFilter(QObject* Watched, QEvent* Event) {
  // Video embedded in the main window has to follow its size.
  if (Watched == &FForms->Main && Event->type() == QEvent::Resize) PlaceEmbeddedVideo();
  // A key may have put a text such as the volume in the title display; letting go brings the title
  // back.
  if (Event->type() == QEvent::KeyRelease) ShowTitle();
  if (Event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(Event);
  if (Watched == &FForms->Playlist && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) return false;
  uint16_t virtualKey = 0;
  uint8_t modifiers = 0;
  // A key without a virtual-key code cannot be bound and is passed over.
  if (TQXX11HotKeys::DecodeKeyEvent(*key, virtualKey, modifiers)) KeyDown(virtualKey, modifiers);
  return false;
}

// --- Shutdown -------------------------------------------------------------

void TfrmMain::Shutdown() {
  // Runs once, by the owner or by the destructor. Dialogs that use this controller go first, then
  // the state is saved, and the plug-ins and keys are released last.
  if (FShutDown) return;
  // Set at the beginning, so media events arriving during the steps below are dropped and cannot
  // start the next file.
  FShutDown = true;
  if (PreferencesOpen()) FPreferences->close();  // the plug-ins hear of it
  delete FPreferences.data();
  delete FSkinBrowser;
  delete FEQPresets;
  FInstanceServer.reset();
  delete FRadio.data();  // it opens stations through this controller
  SaveDefaultPlaylist(FPlaylist);
  // Closed while the plug-ins are still loaded, so a stop can still be reported to them.
  FActions.Execute(TAction::Close);
  // Must come before the key tables are cleared, since SaveKeys writes nothing when both are empty
  // and changed bindings would be lost.
  SaveConfiguration();
  DebugLog("Close Plugins");
  FPlugins.reset();
  FKeys->ClearKeys();
  // Gives the global keys back to other programs now, while the grabber still exists.
  FKeys->ClearGlobalKeys();
  DebugLog("Close Skin");
  FPlayer.CloseFile();
  DebugLog("Close Actions");
  FTray.reset();
  DebugLog("Close Main Window");
  DebugLogExit();
}

void TfrmMain::SaveConfiguration() {
  DebugLog("Save Configuration");
  {
    // The inner block ends the life of config before success is logged.
    TQXConfig config(SettingsFileName(), ConfigRoot);
    FKeys->SaveKeys(config);
    WriteRuntimeSettings(config, FSettings);
    SavePlaylistViewState(FPlaylist, config);
    for (TPlayerWindow window : ReadOrder) {
      // Starts from the stored bounds, which remain in use for a window whose live geometry is not
      // taken below.
      TWindowBounds bounds = FWindows[WindowIndex(window)];
      if (const TQXFormEx* form = Form(window))
        bounds = {form->x(), form->y(), form->ClientWidth(), form->ClientHeight(), form->isVisible()};
      // A full-screen video window keeps its stored bounds; otherwise the next start would open an
      // ordinary window as large as the screen.
      if (window == TPlayerWindow::Video && !FVideo->IsFullScreen())
        bounds = {FVideo->x(), FVideo->y(), FVideo->width(), FVideo->height(), FVideo->isVisible()};
      WriteWindowBounds(config, WindowNames[WindowIndex(window)], bounds);
    }
    EnsureFilterListSection(config);
  }
  DebugLog("Save Configuration... Success!");
}

}  // namespace qx
