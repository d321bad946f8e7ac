#pragma once
// The action dispatcher: every command of the user interface by name. Skin
// buttons, menu items, key bindings and remote commands run actions; the
// dispatcher changes the player, the playlist and the settings records, and
// asks its host (the main window controller) for everything that concerns
// windows, dialogs and the displays of the skin.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UTypes.h"

namespace qx {

class TQXMediaPlayer;
class TQXPlaylist;
class TQXShuffle;
struct TTemplateList;

// Every action, in the order of the skin's action names (SkinActionNames).
enum class TAction {
  Exit, About, Preferences, SkinBrowser, DigitalZoom, ColorControls, JumpTo, JumpToFile, Minimize,
  MaximizeMain, OpenFile, OpenURL, RadioManager, Close, Play, Pause, Stop, Next, Prev, ToggleMain,
  TogglePlaylist, ToggleEqualizer, ToggleVideo, Mute, IMute, VolumeUp, VolumeDown, SeekFwd, SeekBack,
  Shuffle, Repeat, Fullscreen, Zoom50, Zoom100, Zoom200, ToggleVideoBorder, AspectOriginal, AspectStretched,
  Aspect43, Aspect169, PlayRate50, PlayRate75, PlayRate100, PlayRate125, PlayRate150, PlayRate175,
  PlayRate200, Snapshot, SnapshotCB, ClosePlaylist, MaximizePlaylist, PlayFocusedFile, AddFolder, AddFiles,
  RemoveSelectedFiles, RemoveUnselectedFiles, RemoveDeadFiles, RemoveDuplicatedFiles, SelectAllFiles,
  DeselectAllFiles, InvertSelectionFiles, SelectDuplicatedFiles, ReverseFiles, RandomizeFiles,
  SortFilesByName, SortFilesByPath, SortFilesBySize, SortFilesByDate, SortFilesByLength, NewList, LoadList,
  SaveList, ScrollUp, ScrollDown, FileProperties, CloseEqualizer, EQ, EQPresets, OpenSubtitles,
  CloseSubtitles, AddURL,
  Count
};

// The action of a name (any case); none for a name outside the table.
std::optional<TAction> FindAction(std::string_view Name);
// The canonical name of an action ("Play").
std::string_view ActionName(TAction Action);

// Dialogs that actions open; those that later work builds show a notice.
enum class TDialog { About, Preferences, SkinBrowser, DigitalZoom, ColorControls, JumpTo, JumpToFile,
                     OpenURL, RadioManager, EQPresets, FileProperties, AddFolder, AddURL };

enum class TPlayerWindow { Main, Playlist, Equalizer, Video };

// Dynamic submenu kinds (DynamicSubmenuKind of the skin format gives a menu item's).
inline constexpr int SubmenuSkins = 10;
inline constexpr int SubmenuFilters = 11;
inline constexpr int SubmenuVideoFilters = 12;
inline constexpr int SubmenuColors = 13;
inline constexpr int SubmenuAudioStreams = 14;
inline constexpr int SubmenuScreenModes = 16;

// Plug-in events the actions announce.
inline constexpr int PluginEventPlay = 108;
inline constexpr int PluginEventStop = 109;
inline constexpr int PluginEventPause = 110;

inline constexpr int64_t SeekStep = 50'000'000;  // 5 seconds in 100-nanosecond units

// What the dispatcher needs from the main window controller.
class IQXActionHost {
 public:
  virtual ~IQXActionHost() = default;

  virtual TQXMediaPlayer& Player() = 0;
  virtual TQXPlaylist& Playlist() = 0;
  virtual TRuntimeSettings& Settings() = 0;
  virtual std::unique_ptr<TQXShuffle>& ShuffleOrder() = 0;

  virtual bool OpenMedia(const std::string& Path, bool AddToPlaylist, bool ClearPlaylist) = 0;
  // Opens the current entry (video auto-hide off meanwhile); SkipFailures
  // moves on past entries that fail to open.
  virtual bool PlayCurrentItem(bool SkipFailures) = 0;
  virtual bool LoadSubtitleFile(const std::string& Path) = 0;
  virtual void CloseSubtitles() = 0;
  virtual void SendEqualizer() = 0;
  virtual void NotifyPlugins(int Event) = 0;

  // The skin's displays and bound controls.
  virtual void SetChecked(TAction Action, bool Checked, bool InvertForMenus) = 0;
  virtual void SetEnabled(TAction Action, bool Enabled) = 0;
  virtual void SetVolumeDisplays(int Volume) = 0;
  virtual void UpdatePlaybackState() = 0;
  virtual void ShowTitle() = 0;
  virtual void ResetPositionDisplays() = 0;  // seek 0, time 0/0, duration 0
  virtual void ResetVisualisation() = 0;
  virtual void RefreshDynamicSubmenu(int Kind, bool Clear) = 0;

  // Windows.
  virtual void CloseMainWindow() = 0;
  virtual void MinimizeApplication() = 0;
  virtual bool WindowVisible(TPlayerWindow Window) const = 0;
  virtual void SetWindowVisible(TPlayerWindow Window, bool Visible) = 0;
  virtual void ToggleMaximized(TPlayerWindow Window) = 0;
  virtual bool HasSeparateVideoWindow() const = 0;
  virtual void UpdateShowIn(bool ForceTray) = 0;
  virtual void ToggleFullscreen() = 0;
  virtual bool ToggleVideoBorder(bool& HasBorder) = 0;  // false when the video window is maximised
  virtual void ZoomVideo(int Percent) = 0;
  virtual void ScrollPlaylist(int Step) = 0;
  virtual void Snapshot(bool ToClipboard) = 0;

  // Dialogs. A chooser returns the chosen paths (none when cancelled).
  virtual void ShowDialog(TDialog Dialog) = 0;
  virtual std::vector<std::string> ChooseFiles(const std::string& Caption, const std::string& Filter,
                                               bool Multiple) = 0;
  // The chosen path and the 1-based index of the chosen filter; "" when cancelled.
  virtual std::string ChooseSaveFile(const std::string& Filter, int& FilterIndex) = 0;
};

class TQXActions {
 public:
  explicit TQXActions(IQXActionHost& Host) : FHost(Host) {}

  void Execute(TAction Action);
  // Runs the action of Name; false when the name is not in the table.
  bool Execute(std::string_view Name);

  // Next and previous entries as NEXT and PREV choose them: -1 ends the action.
  int ChooseNext();
  int ChoosePrev();

 private:
  bool RunWindowAction(TAction Action);
  bool RunPlaybackAction(TAction Action);
  bool RunVideoAction(TAction Action);
  bool RunPlaylistAction(TAction Action);
  void Play();
  void Pause();
  void Stop();
  void PlayChosen(int Index);
  void ToggleMute(TAction Action);
  void ChangeVolume(int Delta);
  void ToggleShuffle();
  void ToggleWindow(TPlayerWindow Window);
  void OpenFileDialog(bool Subtitles);
  void SaveList();
  bool MediaOpen();

  IQXActionHost& FHost;
  bool FOpenDialogShowing = false;
};

inline constexpr char NativeListExtension[] = ".q3l";
// The format a list is saved in: the template (index into Templates.Paths)
// or -1 for the native list. An extension typed into the file name that names
// the native list or a template wins over the filter left selected in the
// dialog; otherwise the filter (1-based, 1 the native list) decides.
int ChooseSaveFormat(const std::string& Path, int FilterIndex, const TTemplateList& Templates);

// The entry that follows the end of the current one: shuffle order, else the
// next entry, wrapping to the first only with repeat on. Returns -1 to stop;
// ReplayCurrent is set when the single current entry should play again.
int ChooseEntryAfterEnd(TQXPlaylist& List, const TPlayOptions& Options, TQXShuffle* Order, bool& ReplayCurrent);

}  // namespace qx
