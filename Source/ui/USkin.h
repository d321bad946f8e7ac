#pragma once
// The live skin: turns a skin description into the faces, shapes, controls
// and menus of the player's windows, and offers the update operations
// through which the player keeps them in step with its state.
//
// The windows exist independently of the skin; a load fills them and Clear
// empties them. The skin owns every control and menu it built.

#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QXForms.h"
#include "QXSkinFormat.h"
#include "QXSkinSource.h"

class QAction;
class QMenu;

namespace qx {

class TQXMenu;
class TQXPlaylistView;
class TQXVisuals;

// The player's state the controls show when they are built.
struct TSkinPlayerState {
  TPlayerFlags Flags;
  bool Running = false, Paused = false;
  int Volume = 100;  // percent
  int PreAmp = 100;  // 0..200, 100 neutral
  std::array<int, 10> Bands{};  // -100..100
  std::string Title = "Quavix3";
  int VideoWidth = 0, VideoHeight = 0;
  uint32_t DurationMs = 0;
  int AudioMode = 0;
};

enum class TSeekEvent : uint8_t { Press, Move, Release };

// What the skin's controls ask of the player; the shell's controller
// implements it. Commands are canonical skin action names (ActionHandler),
// so a button "Imute" and a menu item "IMUTE" are one command.
class IQXSkinOwner {
 public:
  virtual ~IQXSkinOwner() = default;
  virtual void RunCommand(const std::string& Command) = 0;
  virtual void VolumeChanged(int Percent) = 0;
  virtual void VolumeReleased() = 0;
  virtual void PreAmpChanged(int Value) = 0;
  virtual void BandChanged(int Band, int Value) = 0;
  // Position 0..1000: under the ghost thumb while dragging, the thumb's after.
  virtual void SeekEvent(TSeekEvent Event, int Position, uint8_t Shift) = 0;
  virtual TSkinPlayerState PlayerState() const = 0;
};

// The windows a skin fills. Main is the group leader.
struct TSkinWindows {
  TQXFormEx* Main = nullptr;
  TQXFormEx* Playlist = nullptr;
  TQXFormEx* Equalizer = nullptr;
  // The list of the playlist window; it outlives skins, which only give it
  // its look and place.
  TQXPlaylistView* PlaylistView = nullptr;
};

// The video area the main window's description gives: where it sits in a
// sizable main window (at the design size), its colour and its logo.
struct TSkinVideoArea {
  TPlacement Rect;
  int DesignW = 0, DesignH = 0;
  TColor32 Color = 0xFF000000;
  TQXBitmap32 Logo;
};

// Fills the dynamic submenu of an item (the skins, filters, colours...).
using TDynamicSubmenuFiller = std::function<void(int Kind, QAction* Item)>;

class TQXSkin {
 public:
  TQXSkin(TSkinWindows Windows, TQXFormGroup& Group, IQXSkinOwner* Owner = nullptr);
  ~TQXSkin();
  TQXSkin(const TQXSkin&) = delete;
  TQXSkin& operator=(const TQXSkin&) = delete;

  // Loads the skin Name from the skins folder (a folder, or a package when
  // the name has an extension), or the base skin when Builtin. Returns false
  // for an empty name, a wrong version, or an image that cannot be read
  // (Error() says which); a missing folder or skin.xml gives an empty skin.
  bool LoadSkin(const std::string& Name, const std::string& ColorTheme, bool Builtin);
  bool LoadSkin(const TSkinLocation& Location, const std::string& ColorTheme);
  // Destroys every control and menu of the last load and empties the windows.
  void Clear();

  const std::string& SkinName() const { return FSkinName; }
  bool Classic() const { return FClassic; }
  const std::string& Error() const { return FError; }
  const TColorPreset& Theme() const { return FTheme; }
  const TSkinVideoArea& VideoArea() const { return FVideoArea; }
  // The full-screen control bar, when the skin has one.
  TQXFormEx* FullscreenBar() const { return FFullscreen.get(); }
  TQXFormEx* Window(TSkinWindowId Id) const;

  // A window's size from the settings: a size of 0, or one outside what the
  // skin allows, gives the skin's own size.
  void RestoreSize(TSkinWindowId Id, int W, int H);
  // Moves a window that is on no screen onto the first screen's work area.
  static void EnsureOnScreen(TQXForm& Form);

  // Update operations; with no skin loaded they do nothing.
  void SetSeekPosition(int Position);
  void UpdatePlaybackState(bool Running, bool Paused);
  void UpdatePlayButtons(bool Running);
  void SetTitle(const std::string& Text);
  void SetInfo(const std::string& Text);
  void SetTime(uint32_t ElapsedMs, uint32_t RemainingMs);
  void SetDuration(uint32_t Ms);
  void UpdateEqualizerDisplay(int PreAmp, const std::array<int, 10>& Bands);
  // Moves the band sliders to the owner's values (-100..100).
  void SetEqualizerBands(const std::array<int, 10>& Bands);
  void SetVolume(int Percent);
  // Mode 0 sets, 1 adds, 2 subtracts (unless the display shows 0).
  void SetPlaylistLength(uint32_t Ms, int Mode);
  void SetVolumeState(int Volume);
  void SetAudioMode(int Mode);
  void SetChecked(const std::string& Command, bool Value, bool InvertForMenus);
  void SetEnabled(const std::string& Command, bool Value);
  void RefreshDynamicSubmenu(int Kind, bool Clear);
  TDynamicSubmenuFiller DynamicSubmenuFiller;

  // The controls, in creation order per list.
  const std::vector<std::unique_ptr<TQXGraphicControl>>& Buttons() const { return FButtons; }
  const std::vector<std::unique_ptr<TQXGraphicControl>>& Sliders() const { return FSliders; }
  const std::vector<std::unique_ptr<TQXGraphicControl>>& TimeDisplays() const { return FTimeDisplays; }
  const std::vector<std::unique_ptr<TQXGraphicControl>>& OtherControls() const { return FOthers; }
  TQXVisuals* Visual() const { return FVisual.get(); }
  const std::vector<QMenu*>& Menus() const { return FMenuList; }
  QMenu* FindMenu(const std::string& Id) const;

 private:
  struct TBuild;
  bool BuildWindow(const TSkinWindow& Window, TBuild& Build);
  bool BuildControl(TQXFormEx& Form, const TSkinControl& C, TBuild& Build);
  void BuildPlaylistView(TQXFormEx& Form, const TSkinWindow& Window, TBuild& Build);
  void BuildMenus(const TSkinDescription& Skin);
  void WireForm(TQXFormEx& Form, const TSkinWindow& Window);
  void PopupMenuAt(const std::string& Id, QPoint GlobalPos);
  TSkinPlayerState State() const;
  void Command(const std::string& Command);
  template <class T, class F>
  void ForEach(const std::vector<std::unique_ptr<TQXGraphicControl>>& List, F&& Visit) const;

  TSkinWindows FWindows;
  TQXFormGroup& FGroup;
  IQXSkinOwner* FOwner;
  std::unique_ptr<TQXFormEx> FFullscreen;
  std::string FSkinName, FError;
  bool FClassic = true;
  bool FLoaded = false;
  // Set while an update operation moves a slider: the move shows the
  // owner's value and must not come back to the owner as the user's change.
  bool FUpdating = false;
  TColorPreset FTheme;
  TSkinVideoArea FVideoArea;
  std::vector<std::unique_ptr<TQXGraphicControl>> FButtons, FSliders, FTimeDisplays, FOthers;
  std::unique_ptr<TQXVisuals> FVisual;
  std::vector<QMenu*> FMenuList;
  std::vector<std::string> FMenuIds;
  std::unique_ptr<TQXMenu> FMenuLook;
};

}  // namespace qx
