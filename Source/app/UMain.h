#pragma once
// The main window controller: it owns the player, the playlist, the settings
// records, the action dispatcher, the key tables and the media timer; opens
// media, follows the end of each stream through the playlist, answers the
// instance socket (hand-over and remote commands), and runs the start-up
// reads and the exit save in their order.
//
// The skinned windows attach to it: they show Displays() (refreshed through
// OnDisplaysChanged) and call the slider and action entry points.

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "QXMediaPlayer.h"
#include "QXPlaylist.h"
#include "QXPlaylistThread.h"
#include "QXPluginFramework.h"
#include "QXRemote.h"
#include "QXSettings.h"
#include "QXShuffle.h"
#include "QXTimers.h"
#include "UActions.h"
#include "UKeys.h"
#include "USkin.h"
#include "USubtitleFile.h"

class QSystemTrayIcon;
class QAction;
class QDialog;
class QMenu;

namespace qx {

class TQXInstanceServer;
class TfrmFileProperties;
class TQXPlayerWindows;
class TQXX11HotKeys;
class TfrmPreferences;
class TQXSubtitles;
class TfrmVideo;
class TfrmRadio;

inline constexpr int MediaTimerInterval = 40;
inline constexpr int SeekSliderMax = 1000;
inline constexpr int ResizeBorderWidth = 6;
inline constexpr char IdleTitle[] = "Morvane Quavix3 Night of the Reels";

// Remote command numbers.
inline constexpr int RemoteOpenFile = 15;
inline constexpr int RemotePlay = 16;
inline constexpr int RemoteStop = 18;
inline constexpr int RemotePrev = 19;
inline constexpr int RemoteNext = 20;
inline constexpr int RemoteCount = 50;
inline constexpr int RemoteCurrent = 51;
inline constexpr int PluginAddPage = 105;
inline constexpr int PluginSelectPage = 107;

// What the skin's displays show.
struct TDisplays {
  std::string Title;
  std::string Info;
  int SeekPosition = 0;  // 0..SeekSliderMax
  int64_t ElapsedMs = 0;
  int64_t RemainingMs = 0;
  int64_t DurationMs = 0;
  int Volume = 0;
  int PlaybackState = StateClosed;
  std::map<TAction, bool> Checked;
  std::map<TAction, bool> Enabled;
};

// The sizing zone of a point of the main window (when it shows video): 0 none,
// 1 left, 2 right, 3 top, 4 top-left, 5 top-right, 6 bottom, 7 bottom-left,
// 8 bottom-right.
int MainWindowHitZone(int X, int Y, int Width, int Height, int Border = ResizeBorderWidth);

// The subtitle file beside a media file (same name, any subtitle extension),
// in the order the folder lists them; "" when there is none.
std::string FindSubtitles(const std::string& MediaPath);

// Where a subtitle picture of BitmapWidth x BitmapHeight goes over a video of
// VideoWidth x VideoHeight, as fractions of the video: centred, near the
// bottom, never wider than the video.
struct TOverlayPlace {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
};
TOverlayPlace SubtitleOverlayPlace(int BitmapWidth, int BitmapHeight, int VideoWidth, int VideoHeight);

class TfrmMain : public QObject, public IQXActionHost, public IQXSkinOwner, public IQXPluginRequests {
 public:
  // The creation sequence: log header, actions, player, run-time defaults,
  // key bindings, settings, file types, default playlist.
  TfrmMain();
  ~TfrmMain() override;

  TQXPlayerWindows& Windows() { return *FForms; }

  // Shows the windows, applies the show-in choices and acts on the command line.
  void Start(const QStringList& Arguments);
  // Listens on the instance socket (the caller holds the instance lock).
  bool ListenForInstances();
  // The exit sequence: default playlist, CLOSE, the settings save, teardown.
  void Shutdown();
  bool ShutDown() const { return FShutDown; }

  int32_t HandleRemote(const TRemoteRequest& Request);
  void HandleMediaEvent();
  void MediaTimerTick();
  void RunCommandLine(const QStringList& Arguments);
  // A window key press; true when a binding ran.
  bool KeyDown(uint16_t VirtualKey, uint8_t Modifiers);

  // Slider entry points of the skin.
  void SeekSliderDown(int Position, int Maximum);
  void SeekSliderMove(int Position, int Maximum, bool Shift);
  void SeekSliderUp(int Position, int Maximum, bool Shift);
  void VolumeSliderChanged(int Percent);
  void VolumeSliderReleased() { ShowTitle(); }

  std::string TitleText() const;
  const TDisplays& Displays() const { return FDisplays; }
  const TMediaInformation& Media() const { return FMedia; }
  const TSubtitles* SubtitleTrack() const { return FSubtitles.get(); }
  TQXActions& Actions() { return FActions; }
  TKeys& Keys() { return *FKeys; }
  TQXGeneralPurpose& Plugins() { return *FPlugins; }
  TQXThreadTimer& MediaTimer() { return FMediaTimer; }
  TfrmVideo& VideoWindow() { return *FVideo; }
  const TVideoEffects& VideoEffects() const { return FVideoEffects; }
  const TQXSubtitles* SubtitleRenderer() const { return FSubtitleRenderer.get(); }
  // The open colour-controls or digital-zoom dialog, or null.
  QDialog* VideoDialog(TDialog Dialog) const;
  std::function<void()> OnDisplaysChanged;
  // Brings the main window to the front (a second start, MPRIS, the tray).
  void Raise();
  std::function<void()> OnExit;
  // Every entry of FileName (exact) gets Title; so does the open media when it
  // is that file, and the title labels show it.
  void RetitleFile(const std::string& FileName, const std::string& Title);
  TfrmFileProperties* FileProperties() const;

  // IQXActionHost
  TQXMediaPlayer& Player() override { return FPlayer; }
  TQXPlaylist& Playlist() override { return FPlaylist; }
  TRuntimeSettings& Settings() override { return FSettings; }
  std::unique_ptr<TQXShuffle>& ShuffleOrder() override { return FShuffle; }
  bool OpenMedia(const std::string& Path, bool AddToPlaylist, bool ClearPlaylist) override;
  bool PlayCurrentItem(bool SkipFailures) override;
  bool LoadSubtitleFile(const std::string& Path) override;
  void CloseSubtitles() override;
  void SendEqualizer() override;
  void NotifyPlugins(int Event) override;
  void StartTitleJobs();
  // Requests of the plug-ins.
  intptr_t RemoteCommand(int32_t Command) override;
  intptr_t AddPreferencesPage(const TQXPluginPageRequest& Request) override;
  intptr_t SelectPreferencesPage(const TQXPluginPageRequest& Request) override;
  void SetChecked(TAction Action, bool Checked, bool InvertForMenus) override;
  void SetEnabled(TAction Action, bool Enabled) override;
  void SetVolumeDisplays(int Volume) override;
  void UpdatePlaybackState() override;
  void ShowTitle() override;
  void ResetPositionDisplays() override;
  void ResetVisualisation() override;
  void RefreshDynamicSubmenu(int Kind, bool Clear) override;
  void CloseMainWindow() override;
  void MinimizeApplication() override;
  bool WindowVisible(TPlayerWindow Window) const override;
  void SetWindowVisible(TPlayerWindow Window, bool Visible) override;
  void ToggleMaximized(TPlayerWindow Window) override;
  bool HasSeparateVideoWindow() const override;
  void UpdateShowIn(bool ForceTray) override;
  void ToggleFullscreen() override;
  bool ToggleVideoBorder(bool& HasBorder) override;
  void ZoomVideo(int Percent) override;
  void ScrollPlaylist(int Step) override;
  void Snapshot(bool ToClipboard) override;
  void ShowDialog(TDialog Dialog) override;
  std::vector<std::string> ChooseFiles(const std::string& Caption, const std::string& Filter,
                                       bool Multiple) override;
  std::string ChooseSaveFile(const std::string& Filter, int& FilterIndex) override;

  // Moves the equaliser's bands to these slider positions (a preset loaded).
  void SetEqualizerBands(const std::array<int, EqualizerBandCount>& Positions);
  // The tray icon, while one is shown.
  QSystemTrayIcon* TrayIcon() const { return FTray.get(); }

  // IQXSkinOwner
  void RunCommand(const std::string& Command) override { FActions.Execute(Command); }
  void VolumeChanged(int Percent) override { VolumeSliderChanged(Percent); }
  void VolumeReleased() override { VolumeSliderReleased(); }
  void PreAmpChanged(int Value) override;
  void BandChanged(int Band, int Value) override;
  void SeekEvent(TSeekEvent Event, int Position, uint8_t Shift) override;
  TSkinPlayerState PlayerState() const override;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void ReadConfiguration();
  void PlaceWindows();
  void AttachVisual();
  void AttachPlaylistView();
  void FillDynamicSubmenu(int Kind, QAction* Item);
  void FillFilterMenu(QMenu& Menu);
  void FillAudioStreamMenu(QAction& Item);
  TQXFormEx* Form(TPlayerWindow Window) const;
  void UpdateEqualizerDisplay();
  void SaveConfiguration();
  void SetTitleDisplay(const std::string& Text);
  void Changed();
  std::string ResolvePlaylistPath(const std::string& Path, bool ClearPlaylist);
  void ShowOpenError(HRESULT Result);
  void ShowMediaDetails();
  // The video window, the video area and the video dialogs (UMainVideo.cpp).
  void SetUpVideo();
  void AttachVideoArea();
  void SkinLoaded();
  void EmbedVideoArea();
  void PlaceEmbeddedVideo();
  void ShowVideoArea(bool MediaWithVideo);
  void SendVideoEffects();
  void ToggleVideoEffect(bool TVideoEffects::*Effect, QAction* Item);
  void FillVideoFilterMenu(QMenu& Menu);
  void FillScreenModeMenu(QMenu& Menu);
  void ShowVideoDialog(TDialog Dialog);
  void UpdateSubtitleOverlay();
  void UpdatePosition();
  void UpdateStreamTitle();
  void OpenURLDialog();
  void AddFolderFromDialog();
  void ShowRadioManager();
  void SeekToSlider(int Position, int Maximum);
  void ShowSeekTarget(int Position, int Maximum);
  void EndOfStream();
  void InstallPackage(const std::string& Path);
  void ShowPreferences();
  bool PreferencesOpen() const;
  void ShowSkinBrowser();
  void ShowEQPresets();
  void SetTrayMenu();
  void ShowFileProperties();
  void RunRemoteCommand(int Command);

  TRuntimeSettings FSettings;
  TMediaInformation FMedia;
  // The list outlives the windows, whose list view shows it.
  TQXPlaylist FPlaylist;
  std::unique_ptr<TQXPlayerWindows> FForms;
  std::unique_ptr<TfrmVideo> FVideo;
  std::unique_ptr<TQXPlaylistThread> FTitleJobs;
  std::unique_ptr<TQXShuffle> FShuffle;
  TQXMediaPlayer FPlayer;
  TQXActions FActions;
  std::unique_ptr<TQXGeneralPurpose> FPlugins;
  std::unique_ptr<TQXX11HotKeys> FHotKeys;
  std::unique_ptr<TKeys> FKeys;
  TQXThreadTimer FMediaTimer;
  std::unique_ptr<TQXInstanceServer> FInstanceServer;
  std::unique_ptr<TSubtitles> FSubtitles;
  std::string FSubtitleText;
  std::unique_ptr<TQXSubtitles> FSubtitleRenderer;
  TVideoEffects FVideoEffects;
  QPointer<QDialog> FColorControls, FDigitalZoom;
  std::string FStreamTitle;  // the last song title the playing stream sent
  QPointer<TfrmRadio> FRadio;
  bool FURLDialogOpen = false;
  std::array<TWindowBounds, 4> FWindows;  // as read at start; the forms hold the live state
  bool FFirstStart = false;
  TDisplays FDisplays;
  std::unique_ptr<QSystemTrayIcon> FTray;
  std::unique_ptr<QMenu> FTrayMenu;  // for skins without a main-window menu
  QPointer<QDialog> FSkinBrowser, FEQPresets;
  bool FShutDown = false;
  QPointer<TfrmPreferences> FPreferences;
  QPointer<TfrmFileProperties> FFileProperties;  // at most one, deleted on close
};

}  // namespace qx
