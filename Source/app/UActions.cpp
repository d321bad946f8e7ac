/*
 * Carries out the player's actions, given by name or by value, as calls on the host, its media
 * player and its playlist. A name is resolved by FindAction, then Execute offers the action to the
 * window, playback, video and playlist groups in turn until one claims it. Settings, playlist and
 * shuffle order are reached through FHost, so the handlers change shared state and then tell the
 * host to refresh check marks and displays. The free functions at the end choose a save format and
 * the entry that follows when a file has ended.
 */
#include "UActions.h"

#include <algorithm>
#include <filesystem>

#include "QXMediaPlayer.h"
#include "QXPlaylist.h"
#include "QXPlaylistCommands.h"
#include "QXPlaylistTemplates.h"
#include "QXRandom.h"
#include "QXShuffle.h"
#include "QXSkinFormat.h"
#include "UDebug.h"
#include "UFunctions.h"
#include "UPlaylist.h"

namespace qx {

namespace {

constexpr char AllFilesFilter[] = "All files (*.*)|*.*";
// A label and its pattern list are parted by '|', and the label repeats the patterns, so a new
// format has to be added in both halves.
constexpr char PlaylistFilter[] =
    "Playlist Files (*.q3l; *.qpl; *.b4s; *.m3u; *.pls; *.mls; *.npl; *.lap)|"
    "*.q3l;*.qpl;*.b4s;*.m3u;*.pls;*.mls;*.npl;*.lap";

// Enough picks to leave indexes of a list that shrank behind; a shuffle order
// answers in range after one truncation, so the bound is never reached in use.
constexpr int MaxPicks = 64;

// An empty list has no valid index; RunPlaybackAction and ChooseEntryAfterEnd turn it away before
// a pick gets here.
int RandomIndex(int Count) { return static_cast<int>(Random(static_cast<uint32_t>(Count))); }

bool InList(const TQXPlaylist& List, int Index) { return Index >= 0 && Index < List.Count(); }

// A pick of the shuffle order (or a random entry without one), repeated until
// it names an entry; -1 when the order has none left.
int PickShuffled(TQXPlaylist& List, TQXShuffle* Order, bool Forward) {
  for (int pick = 0; pick < MaxPicks; ++pick) {
    // Without an order the direction has no effect: going back is a random pick too. Prev isn't
    // told the present count, so its answer still has to pass InList.
    const int index = !Order ? RandomIndex(List.Count()) : Forward ? Order->Next(List.Count()) : Order->Prev();
    if (index < 0) return -1;
    if (InList(List, index)) return index;
  }
  return -1;
}

// Pairs an action with a playlist method that takes no arguments, for the table in
// RunPlaylistAction.
struct TSimpleAction {
  TAction Action;
  void (TQXPlaylist::*Run)();
};

// EQPresets is reached through the default, so an action missing here would open that dialog. A
// new dialog action needs a case both here and in RunWindowAction.
constexpr TDialog DialogOf(TAction Action) {
  switch (Action) {
    case TAction::About: return TDialog::About;
    case TAction::Preferences: return TDialog::Preferences;
    case TAction::SkinBrowser: return TDialog::SkinBrowser;
    case TAction::DigitalZoom: return TDialog::DigitalZoom;
    case TAction::ColorControls: return TDialog::ColorControls;
    case TAction::JumpTo: return TDialog::JumpTo;
    case TAction::JumpToFile: return TDialog::JumpToFile;
    case TAction::OpenURL: return TDialog::OpenURL;
    case TAction::RadioManager: return TDialog::RadioManager;
    default: return TDialog::EQPresets;
  }
}

}  // namespace

// The position of a name in SkinActionNames is the enumerator's value, so the list and TAction
// must keep the same order. ActionHandler first maps the given name to the one in the list; an
// empty result counts as unknown.
std::optional<TAction> FindAction(std::string_view Name) {
  const std::string_view canonical = ActionHandler(Name);
  const std::vector<std::string_view>& names = SkinActionNames();
  const auto found = std::find(names.begin(), names.end(), canonical);
  if (canonical.empty() || found == names.end()) return std::nullopt;
  return static_cast<TAction>(found - names.begin());
}

// The inverse of FindAction's cast; Action must have an entry in the list.
std::string_view ActionName(TAction Action) { return SkinActionNames()[static_cast<size_t>(Action)]; }

// True means that the name is known, not that anything happened: the action may still do nothing,
// as FileProperties does without a selected entry.
bool TQXActions::Execute(std::string_view Name) {
  const std::optional<TAction> action = FindAction(Name);
  if (action) Execute(*action);
  return action.has_value();
}

void TQXActions::Execute(TAction Action) {
  // The || chain stops at the first group that returns true. A group returns true for its own
  // actions even when a condition kept them from acting, and false just from its default case; an
  // action no group knows is ignored.
  RunWindowAction(Action) || RunPlaybackAction(Action) || RunVideoAction(Action) || RunPlaylistAction(Action);
}

bool TQXActions::MediaOpen() { return FHost.Player().GetState() != StateClosed; }

bool TQXActions::RunWindowAction(TAction Action) {
  switch (Action) {
    case TAction::Exit: FHost.CloseMainWindow(); break;
    case TAction::About: case TAction::Preferences: case TAction::SkinBrowser: case TAction::DigitalZoom:
    case TAction::ColorControls: case TAction::JumpTo: case TAction::JumpToFile: case TAction::OpenURL:
    case TAction::RadioManager: case TAction::EQPresets:
      FHost.ShowDialog(DialogOf(Action));
      break;
    case TAction::FileProperties:
      if (InList(FHost.Playlist(), FHost.Playlist().SelectedIndex())) FHost.ShowDialog(TDialog::FileProperties);
      break;
    case TAction::Minimize:
      FHost.MinimizeApplication();
      FHost.UpdateShowIn(false);
      break;
    case TAction::MaximizeMain:
      // With a separate video window, or with the main window hidden, this does nothing but still
      // counts as handled.
      if (FHost.WindowVisible(TPlayerWindow::Main) && !FHost.HasSeparateVideoWindow())
        FHost.ToggleMaximized(TPlayerWindow::Main);
      break;
    case TAction::MaximizePlaylist:
      if (FHost.WindowVisible(TPlayerWindow::Playlist)) FHost.ToggleMaximized(TPlayerWindow::Playlist);
      break;
    case TAction::ToggleMain: {
      ToggleWindow(TPlayerWindow::Main);
      // Visibility is read again after the toggle. If the window is now hidden, ShowIn 0 passes
      // true and ShowIn with the ShowInTray bit passes false; if it is visible, false is passed in
      // both cases.
      const bool hidden = !FHost.WindowVisible(TPlayerWindow::Main);
      FHost.UpdateShowIn(hidden && !(FHost.Settings().PlayOptions.ShowIn & ShowInTray));
      break;
    }
    case TAction::TogglePlaylist: case TAction::ClosePlaylist: ToggleWindow(TPlayerWindow::Playlist); break;
    case TAction::ToggleEqualizer: case TAction::CloseEqualizer: ToggleWindow(TPlayerWindow::Equalizer); break;
    case TAction::ToggleVideo:
      if (FHost.HasSeparateVideoWindow()) ToggleWindow(TPlayerWindow::Video);
      break;
    default: return false;
  }
  return true;
}

void TQXActions::ToggleWindow(TPlayerWindow Window) {
  FHost.SetWindowVisible(Window, !FHost.WindowVisible(Window));
}

bool TQXActions::RunPlaybackAction(TAction Action) {
  TQXMediaPlayer& player = FHost.Player();
  TRuntimeSettings& settings = FHost.Settings();
  switch (Action) {
    case TAction::OpenFile: OpenFileDialog(false); break;
    case TAction::Close:
      // Subtitles are closed while the file is still open; the menus, title and position displays
      // are reset after the player has let go of it.
      FHost.CloseSubtitles();
      player.CloseFile();
      if (FHost.HasSeparateVideoWindow() && settings.PlayOptions.VideoAutoHide)
        FHost.SetWindowVisible(TPlayerWindow::Video, false);
      FHost.ResetVisualisation();
      FHost.RefreshDynamicSubmenu(SubmenuFilters, true);
      FHost.RefreshDynamicSubmenu(SubmenuAudioStreams, false);
      FHost.SetEnabled(TAction::Close, false);
      FHost.UpdatePlaybackState();
      FHost.ShowTitle();
      FHost.ResetPositionDisplays();
      break;
    case TAction::Play: Play(); break;
    case TAction::Pause: Pause(); break;
    case TAction::Stop: Stop(); break;
    case TAction::Next: if (FHost.Playlist().Count() > 0) PlayChosen(ChooseNext()); break;
    case TAction::Prev: if (FHost.Playlist().Count() > 0) PlayChosen(ChoosePrev()); break;
    case TAction::PlayFocusedFile:
      // The selection may be empty or out of range, in which case the current item stays as it is.
      if (InList(FHost.Playlist(), FHost.Playlist().SelectedIndex())) {
        FHost.Playlist().SetCurrentItem(FHost.Playlist().SelectedIndex());
        FHost.PlayCurrentItem(false);
      }
      break;
    case TAction::SeekFwd: case TAction::SeekBack:
      // A duration of 0 means nothing is open or the length is unknown, so there is nothing to
      // seek in.
      if (player.MediaInformation().Duration > 0)
        player.Seek(player.GetPosition() + (Action == TAction::SeekFwd ? SeekStep : -SeekStep));
      break;
    case TAction::Mute: case TAction::IMute: ToggleMute(Action); break;
    case TAction::VolumeUp: ChangeVolume(1); break;
    case TAction::VolumeDown: ChangeVolume(-1); break;
    case TAction::Shuffle: ToggleShuffle(); break;
    case TAction::Repeat:
      // Any value other than RepeatOff counts as on, so a stored 1 is switched off like RepeatOn,
      // which is 2.
      settings.PlayOptions.Repeat = settings.PlayOptions.Repeat == RepeatOff ? RepeatOn : RepeatOff;
      FHost.SetChecked(TAction::Repeat, settings.PlayOptions.Repeat != RepeatOff, false);
      break;
    case TAction::PlayRate50: case TAction::PlayRate75: case TAction::PlayRate100: case TAction::PlayRate125:
    case TAction::PlayRate150: case TAction::PlayRate175: case TAction::PlayRate200:
      // This relies on the seven rate enumerators being consecutive and in this order: PlayRate125
      // is three after PlayRate50, and 0.5 + 0.25 * 3 gives 1.25.
      player.SetRate(0.5 + 0.25 * (static_cast<int>(Action) - static_cast<int>(TAction::PlayRate50)));
      break;
    case TAction::EQ:
      settings.AudioSettings.EqualizerEnabled = !settings.AudioSettings.EqualizerEnabled;
      FHost.SetChecked(TAction::EQ, settings.AudioSettings.EqualizerEnabled, false);
      FHost.SendEqualizer();
      break;
    case TAction::OpenSubtitles: if (MediaOpen()) OpenFileDialog(true); break;
    case TAction::CloseSubtitles: FHost.CloseSubtitles(); break;
    default: return false;
  }
  return true;
}

// With nothing open, the playlist's current entry is opened, if there is one. With media open this
// is a toggle, so a second Play pauses.
void TQXActions::Play() {
  TQXMediaPlayer& player = FHost.Player();
  if (!MediaOpen()) {
    TQXPlaylist& list = FHost.Playlist();
    if (InList(list, list.CurrentItem())) FHost.OpenMedia(list.Items()[list.CurrentItem()].FileName, false, false);
    return;
  }
  player.PlayPause();
  FHost.UpdatePlaybackState();
  // The state is read after the call, so plugins hear what the player did rather than what was
  // asked.
  FHost.NotifyPlugins(player.GetState() == StatePlaying ? PluginEventPlay : PluginEventPause);
}

void TQXActions::Pause() {
  TQXMediaPlayer& player = FHost.Player();
  player.Pause();
  // The state after the call decides the event here as well: a player that is not paused now is
  // reported as playing.
  FHost.NotifyPlugins(player.GetState() == StatePaused ? PluginEventPause : PluginEventPlay);
  FHost.UpdatePlaybackState();
}

void TQXActions::Stop() {
  TQXMediaPlayer& player = FHost.Player();
  player.Stop();
  FHost.UpdatePlaybackState();
  // No stop event is sent when the player did not reach the stopped state, for example because
  // nothing was open.
  if (player.GetState() == StateStopped) FHost.NotifyPlugins(PluginEventStop);
}

// Without shuffle the list does not wrap, even with Repeat on: in a list of 5, current item 4
// gives 5, which is out of range, so -1. A current item of -1 gives entry 0.
int TQXActions::ChooseNext() {
  TQXPlaylist& list = FHost.Playlist();
  if (FHost.Settings().PlayOptions.Shuffle) return PickShuffled(list, FHost.ShuffleOrder().get(), true);
  const int next = list.CurrentItem() + 1;
  return InList(list, next) ? next : -1;
}

// Mirrors ChooseNext: from the first entry the answer is -1 and not the last entry.
int TQXActions::ChoosePrev() {
  TQXPlaylist& list = FHost.Playlist();
  if (FHost.Settings().PlayOptions.Shuffle) return PickShuffled(list, FHost.ShuffleOrder().get(), false);
  const int previous = list.CurrentItem() - 1;
  return InList(list, previous) ? previous : -1;
}

void TQXActions::PlayChosen(int Index) {
  // No choice leaves both the current item and the running playback alone.
  if (Index < 0) return;
  // The item must be made current first, as PlayCurrentItem takes no index.
  FHost.Playlist().SetCurrentItem(Index);
  FHost.PlayCurrentItem(false);
}

void TQXActions::ToggleMute(TAction Action) {
  TAudioSettings& audio = FHost.Settings().AudioSettings;
  // The old value is kept because the two actions show opposite states: muting from sound on
  // passes true for Mute and false for IMute.
  const bool wasMuted = audio.Mute;
  audio.Mute = !wasMuted;
  // IMUTE buttons show "sound on"; its menu items show "muted".
  if (Action == TAction::Mute)
    FHost.SetChecked(Action, audio.Mute, false);
  else
    FHost.SetChecked(Action, wasMuted, true);
  FHost.Player().ApplyVolume(audio);
}

void TQXActions::ChangeVolume(int Delta) {
  TAudioSettings& audio = FHost.Settings().AudioSettings;
  // The sum is an int and is clamped before it is narrowed; otherwise 0 - 1 would become 255. The
  // level set below runs in steps of 50: volume 100 gives 0, 50 gives -2500 and 0 gives -5000.
  audio.Volume = static_cast<uint8_t>(std::clamp(audio.Volume + Delta, 0, 100));
  // The mute flag is not consulted: a volume change is heard at once.
  FHost.Player().SetVolumeLevel(audio.Volume * 50 - 5000);
  FHost.SetVolumeDisplays(audio.Volume);
}

void TQXActions::ToggleShuffle() {
  TPlayOptions& options = FHost.Settings().PlayOptions;
  options.Shuffle = !options.Shuffle;
  // A reference to the host's own pointer, so creating or resetting it here is what ChooseNext and
  // ChoosePrev see. Switching shuffle off drops the order, and the next switch on starts a new one
  // from the current item.
  std::unique_ptr<TQXShuffle>& order = FHost.ShuffleOrder();
  if (options.Shuffle && !order)
    order = std::make_unique<TQXShuffle>(FHost.Playlist().CurrentItem());
  else if (!options.Shuffle)
    order.reset();
  FHost.SetChecked(TAction::Shuffle, options.Shuffle, false);
}

void TQXActions::OpenFileDialog(bool Subtitles) {
  // One flag covers both the media and the subtitle dialog: while either is open, a repeated
  // action, say from a hot key, must not open a second one.
  if (FOpenDialogShowing) return;
  FOpenDialogShowing = true;
  const std::vector<std::string> chosen =
      FHost.ChooseFiles(Subtitles ? "Open Subtitles" : "Open Media", AllFilesFilter, false);
  FOpenDialogShowing = false;
  // No file chosen leaves the open media and subtitles untouched.
  if (chosen.empty()) return;
  if (Subtitles)
    FHost.LoadSubtitleFile(chosen.front());
  else
    FHost.OpenMedia(chosen.front(), true, true);
}

bool TQXActions::RunVideoAction(TAction Action) {
  TQXMediaPlayer& player = FHost.Player();
  switch (Action) {
    case TAction::Fullscreen: FHost.ToggleFullscreen(); break;
    case TAction::Zoom50: FHost.ZoomVideo(50); break;
    case TAction::Zoom100: FHost.ZoomVideo(100); break;
    case TAction::Zoom200: FHost.ZoomVideo(200); break;
    case TAction::ToggleVideoBorder: {
      bool hasBorder = false;
      // The check mark changes just when the host reports success; otherwise hasBorder holds no
      // answer.
      if (FHost.ToggleVideoBorder(hasBorder)) FHost.SetChecked(TAction::ToggleVideoBorder, hasBorder, false);
      break;
    }
    case TAction::AspectOriginal: player.SetAspect(0, 0, 0); break;
    case TAction::AspectStretched: player.SetAspect(1, 0, 0); break;
    // The smaller number of the ratio goes first, 3 before 4 and 9 before 16; the two modes above
    // pass 0 for both.
    case TAction::Aspect43: player.SetAspect(2, 3, 4); break;
    case TAction::Aspect169: player.SetAspect(2, 9, 16); break;
    case TAction::Snapshot: case TAction::SnapshotCB:
      // A picture can be taken just from open media that has video; for sound files the action
      // does nothing.
      if (MediaOpen() && player.MediaInformation().HasVideo) FHost.Snapshot(Action == TAction::SnapshotCB);
      break;
    default: return false;
  }
  return true;
}

bool TQXActions::RunPlaylistAction(TAction Action) {
  // Actions that need no argument are looked up here first; the switch below handles those that
  // pass a value or go through the host.
  static constexpr TSimpleAction SimpleActions[] = {
      {TAction::RemoveDeadFiles, &TQXPlaylist::RemoveDeadFiles},
      {TAction::RemoveDuplicatedFiles, &TQXPlaylist::RemoveDuplicatedFiles},
      {TAction::SelectAllFiles, &TQXPlaylist::SelectAllFiles},
      {TAction::InvertSelectionFiles, &TQXPlaylist::InvertSelection},
      {TAction::SelectDuplicatedFiles, &TQXPlaylist::SelectDuplicatedFiles},
      {TAction::NewList, &TQXPlaylist::Clear}};
  TQXPlaylist& list = FHost.Playlist();
  for (const TSimpleAction& simple : SimpleActions)
    if (simple.Action == Action) {
      (list.*simple.Run)();
      return true;
    }
  switch (Action) {
    case TAction::AddFiles: AddFiles(list, FHost.ChooseFiles("Add Files", AllFilesFilter, true), false); break;
    case TAction::AddFolder:
      DebugLog("Action: AddFolder");
      FHost.ShowDialog(TDialog::AddFolder);
      DebugLog("Action: AddFolder... Success!");
      break;
    case TAction::AddURL: FHost.ShowDialog(TDialog::AddURL); break;
    case TAction::RemoveSelectedFiles: list.RemoveFiles(true); break;
    case TAction::RemoveUnselectedFiles: list.RemoveFiles(false); break;
    case TAction::DeselectAllFiles: list.DeselectAllFiles(true); break;
    case TAction::SortFilesByName: list.Sort(skName); break;
    case TAction::SortFilesByPath: list.Sort(skPath); break;
    case TAction::SortFilesBySize: list.Sort(skSize); break;
    case TAction::SortFilesByDate: list.Sort(skDate); break;
    case TAction::SortFilesByLength: list.Sort(skLength); break;
    case TAction::ReverseFiles: list.Sort(skReverse); break;
    case TAction::RandomizeFiles: list.Sort(skRandom); break;
    case TAction::LoadList: {
      const std::vector<std::string> chosen = FHost.ChooseFiles("Load Playlist", PlaylistFilter, false);
      // Without this test a dialog left with no choice would read the front of an empty vector.
      if (!chosen.empty()) LoadPlaylist(list, chosen.front(), true);
      break;
    }
    case TAction::SaveList: SaveList(); break;
    case TAction::ScrollUp: FHost.ScrollPlaylist(-1); break;
    case TAction::ScrollDown: FHost.ScrollPlaylist(1); break;
    default: return false;
  }
  return true;
}

void TQXActions::SaveList() {
  TQXPlaylist& list = FHost.Playlist();
  // An empty list is not worth a dialog, so nothing is asked or written.
  if (list.Count() == 0) return;
  const TTemplateList templates = ListTemplates();
  // Filter indexes count from 1, and 1 stands for the native format in ChooseSaveFormat.
  int filterIndex = 1;
  std::string path = FHost.ChooseSaveFile(templates.Filter, filterIndex);
  if (path.empty()) return;
  const int templateIndex = ChooseSaveFormat(path, filterIndex, templates);
  if (templateIndex >= 0) {
    SavePlaylistAsTemplate(list, path, templates.Paths[static_cast<size_t>(templateIndex)]);
    return;
  }
  // The extension is added on the native path alone and when none was typed; a template gets the
  // path as entered.
  if (ExtractFileExt(path).empty()) path += NativeListExtension;
  SavePlaylist(list, path);
}

// Returns an index into Templates.Paths, or -1 for the native format. A typed extension outranks
// the chosen filter: the native one is tested first, then the first template with that extension
// wins. NativeListExtension must be lower case, as the typed text is lowered before comparing.
int ChooseSaveFormat(const std::string& Path, int FilterIndex, const TTemplateList& Templates) {
  const std::string typed = LowerCase(ExtractFileExt(Path));
  if (typed == NativeListExtension) return -1;
  if (!typed.empty())
    for (size_t i = 0; i < Templates.Paths.size(); ++i)
      if (LowerCase(TQXPlaylistTemplate(Templates.Paths[i], true).Extension) == typed) return static_cast<int>(i);
  // Reached when no extension was typed or no template has it. Filter 1 gives -1 and so the native
  // format, filter 2 gives template 0; with three templates, filter 5 gives 3, which is out of
  // range and falls back to -1.
  const int chosen = FilterIndex - 2;
  return chosen >= 0 && chosen < static_cast<int>(Templates.Paths.size()) ? chosen : -1;
}

// Returns -1 when playback should end. ReplayCurrent is cleared first, so the caller may read it
// after every return.
int ChooseEntryAfterEnd(TQXPlaylist& List, const TPlayOptions& Options, TQXShuffle* Order, bool& ReplayCurrent) {
  ReplayCurrent = false;
  if (List.Count() == 0) return -1;
  // With shuffle on, Repeat is not consulted; the order itself says when it has run out.
  if (Options.Shuffle) return PickShuffled(List, Order, true);
  const int current = List.CurrentItem();
  if (InList(List, current + 1)) return current + 1;
  if (Options.Repeat == RepeatOff) return -1;
  // Past the last entry with Repeat on: in a list of 3, current item 2 goes back to 0. In a list
  // of one, current item 0 is returned again with ReplayCurrent set, which tells the caller that
  // the entry has not changed.
  if (current > 0) return 0;
  ReplayCurrent = true;
  return InList(List, current) ? current : -1;
}

}  // namespace qx
