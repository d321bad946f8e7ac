/*
 * Turns a skin description into live windows, menus and controls, and later passes player changes
 * on to them. LoadSkin() clears what the last skin built, reads the description, then builds
 * menus, colour theme and windows in that order; BuildWindow() hands the controls to
 * BuildControl(), which files each in one of four lists or in FVisual. The Set and Update methods
 * search a list by type, often narrowed by tag or name, and reach controls only while FLoaded is
 * set. User actions travel the other way, from control callbacks to the owner, with FUpdating
 * muting changes made by code.
 */
#include "USkin.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "QXControls.h"
#include "QXMenu.h"
#include "QXPictureControls.h"
#include "QXPlaylistView.h"
#include "QXSkinReader.h"
#include "QXSkinResources.h"
#include "QXTextControls.h"
#include "QXVisuals.h"
#include "UDebug.h"
#include "UFunctions.h"

namespace qx {

namespace {

using K = TSkinControlKind;

// Playlist-length arithmetic never goes below 0.
uint32_t ApplyLengthChange(uint32_t Shown, uint32_t Ms, int Mode) {
  // Mode 0 replaces the shown length, 1 adds to it and other values subtract. Taking 8000 ms from
  // 5000 gives 0, because the unsigned difference would otherwise wrap to a huge number.
  if (Mode == 0) return Ms;
  if (Mode == 1) return Shown + Ms;
  if (Shown == 0) return 0;
  return Shown > Ms ? Shown - Ms : 0;
}

TQXFont FontOf(const TSkinFont& F, TColor32 Colour) {
  TQXFont Font;
  // An empty face or a size of 0 or less keeps the default that TQXFont starts with.
  if (!F.Face.empty()) Font.Face = F.Face;
  if (F.Size > 0) Font.Size = F.Size;
  Font.Bold = F.Bold;
  Font.Italic = F.Italic;
  Font.Underline = F.Underline;
  Font.Color = Colour;
  return Font;
}

TRect ToTRect(const TSpriteRect& R) { return R.Bounds(); }

}  // namespace

// What one load carries from window to window.
struct TQXSkin::TBuild {
  TSkinLocation Location;
  // Taken once per load, so all controls start from the same player state.
  TSkinPlayerState State;
  uint32_t PlaylistLength = 0;
  // Loads an image shifted for its colour group; false with FError set when
  // a named image cannot be read. An empty name loads nothing.
  bool Image(TQXSkin& Skin, const std::string& File, int Group, TQXBitmap32& Out) {
    // Counts as success but leaves Out untouched, so callers must cope with an empty picture.
    if (File.empty()) return true;
    std::string Error;
    if (!LoadSkinImage(Location, File, Out, Error)) {
      Skin.FError = Error;
      return false;
    }
    const TColorShift S = Skin.FTheme.ShiftOf(Group);
    Out.ApplyColorShift(S.Red, S.Green, S.Blue);
    return true;
  }
  // An image the skin may leave out (bitmap fonts, the visual's pictures).
  bool OptionalImage(TQXSkin& Skin, const std::string& File, int Group, TQXBitmap32& Out) {
    // Image() overwrites FError when it fails; putting the old text back keeps a missing optional
    // picture from counting as a load error. An empty name returns false here, unlike in Image(),
    // so the result tells the caller whether there is a picture to use.
    const std::string Kept = Skin.FError;
    const bool Loaded = !File.empty() && Image(Skin, File, Group, Out);
    Skin.FError = Kept;
    return Loaded;
  }
  TColor32 Colour(const TQXSkin& Skin, TRGB C, int Group) const {
    return ShiftColor(C, Skin.FTheme.ShiftOf(Group)).ToColor32();
  }
};

TQXSkin::TQXSkin(TSkinWindows Windows, TQXFormGroup& Group, IQXSkinOwner* Owner)
    : FWindows(Windows), FGroup(Group), FOwner(Owner), FMenuLook(std::make_unique<TQXMenu>()) {
  if (FWindows.Main) FWindows.Main->Tag = DockLeader;
}

// Goes through Clear() so that the caller's windows let go of the controls before the lists that
// own them are destroyed.
TQXSkin::~TQXSkin() { Clear(); }

// Can return null: the caller may leave windows out, and the full-screen bar exists only once a
// skin that describes one is being built.
TQXFormEx* TQXSkin::Window(TSkinWindowId Id) const {
  switch (Id) {
    case TSkinWindowId::Main: return FWindows.Main;
    case TSkinWindowId::Playlist: return FWindows.Playlist;
    case TSkinWindowId::Equalizer: return FWindows.Equalizer;
    case TSkinWindowId::Fullscreen: return FFullscreen.get();
  }
  return nullptr;
}

TSkinPlayerState TQXSkin::State() const { return FOwner ? FOwner->PlayerState() : TSkinPlayerState{}; }

void TQXSkin::Command(const std::string& Name) {
  if (FOwner && !Name.empty()) FOwner->RunCommand(Name);
}

void TQXSkin::Clear() {
  for (TQXFormEx* Form : {FWindows.Main, FWindows.Playlist, FWindows.Equalizer, FFullscreen.get()}) {
    if (!Form) continue;
    // Windows refer to controls that the lists below own, so they are detached here, before those
    // lists are emptied. The playlist view belongs to neither and survives this.
    Form->RemoveControls();
    Form->SetFrame(nullptr);
    Form->Background().Delete();
    Form->OnPaintBackground = nullptr;
    Form->ClearShape();
    Form->MinWidth = Form->MinHeight = Form->MaxWidth = Form->MaxHeight = 0;
    Form->ContextMenu.clear();
    Form->unsetCursor();
    Form->BackgroundChanged();
  }
  // The menu look drops its menus before they are deleted, so it is not left holding dead
  // pointers.
  FMenuLook->ClearMenus();
  for (QMenu* Menu : FMenuList) delete Menu;
  FMenuList.clear();
  FMenuIds.clear();
  FVisual.reset();
  FButtons.clear();
  FSliders.clear();
  FTimeDisplays.clear();
  FOthers.clear();
  // Freed after the loop above has taken its controls off, and after those controls are gone.
  FFullscreen.reset();
  FVideoArea = {};
  // From here ForEach() visits nothing, so player updates that arrive between two skins have no
  // effect on controls.
  FLoaded = false;
  RemoveUnpackFolder();
}

bool TQXSkin::LoadSkin(const std::string& Name, const std::string& ColorTheme, bool Builtin) {
  if (!Builtin && Name.empty()) {
    DebugLog("Function: LoadSkin (" + Name + ")");
    Clear();
    DebugLog("* WARNING * File Not Found!");
    return false;
  }
  return LoadSkin(LocateSkin(Name, Builtin), ColorTheme);
}

bool TQXSkin::LoadSkin(const TSkinLocation& Location, const std::string& ColorTheme) {
  DebugLog("Function: LoadSkin (" + Location.Name + ")");
  // The windows are rebuilt hidden and come back as they were.
  struct TRemembered {
    TQXFormEx* Form;
    bool Visible;
    int W, H;
  };
  std::vector<TRemembered> Before;
  for (TQXFormEx* F : {FWindows.Main, FWindows.Playlist, FWindows.Equalizer})
    if (F) Before.push_back({F, F->isVisible(), F->ClientWidth(), F->ClientHeight()});
  TBuild Build;
  // Must run before Clear(), which empties the list and resets FLoaded. The first length that is
  // not 0 is kept and given to the new skin's displays, since the player state passed to a load is
  // not used for it.
  ForEach<TQXPlaylistLength>(FTimeDisplays, [&](TQXPlaylistLength& L) {
    if (Build.PlaylistLength == 0) Build.PlaylistLength = L.Time();
  });
  Clear();
  FError.clear();
  FSkinName = Location.Builtin ? "Base" : Location.Name;

  // Noted before the windows are hidden, because hiding the active one moves the activation
  // elsewhere.
  QWidget* Active = QApplication::activeWindow();
  for (const TRemembered& R : Before) R.Form->hide();

  Build.Location = Location;
  Build.State = State();
  // Opened only after Clear(), whose last step removes the unpack folder.
  const TSkinSource Source = OpenSkin(Location);
  const TSkinDescription Skin = ReadSkinDescription(Source.Xml);
  // Only a description whose root was found but is not usable is refused here; one without a root
  // goes on to the steps below.
  if (Skin.RootFound && !Skin.Usable) {
    DebugLog("x Skin version NOT supported (" + Skin.Version + ")");
    FError = Skin.Error;
    return false;
  }
  BuildMenus(Skin);
  // Must be loaded before any window is built, because TBuild's Image() and Colour() take their
  // shifts from FTheme.
  FTheme = LoadColorPreset(Source.Xml, ColorTheme);
  // Holds unless the skin describes a main window, which then sets its own value in BuildWindow().
  FClassic = true;
  for (const auto& W : Skin.Windows)
    if (W && !BuildWindow(*W, Build)) return false;
  for (auto* List : {&FButtons, &FSliders, &FTimeDisplays, &FOthers}) List->shrink_to_fit();
  // Has to be set before the SetChecked() calls below, or ForEach() would skip the new buttons and
  // only the menu items would change. A load that fails earlier leaves it false.
  FLoaded = true;

  // Sizes are put back while the windows are still hidden, and before EnsureOnScreen() measures
  // them.
  for (const TRemembered& R : Before)
    if (R.Form == FWindows.Main || R.Form == FWindows.Playlist)
      RestoreSize(R.Form == FWindows.Main ? TSkinWindowId::Main : TSkinWindowId::Playlist, R.W, R.H);
  for (const TRemembered& R : Before) {
    // The window itself is the authority on its visibility, so the toggles are set from what was
    // remembered, whatever state the new buttons were built with.
    if (R.Form == FWindows.Playlist) SetChecked("TogglePlaylist", R.Visible, false);
    if (R.Form == FWindows.Equalizer) SetChecked("ToggleEqualizer", R.Visible, false);
  }
  for (const TRemembered& R : Before)
    if (R.Visible) {
      EnsureOnScreen(*R.Form);
      R.Form->show();
    }
  if (Active) Active->activateWindow();
  DebugLog("Function: LoadSkin... Success!");
  return true;
}

void TQXSkin::RestoreSize(TSkinWindowId Id, int W, int H) {
  TQXFormEx* Form = Window(Id);
  // Only sizable windows have a frame; a fixed one takes its size from its background picture.
  if (!Form || !Form->Frame()) return;
  // If either side is too small, both are replaced by the present client size, which right after a
  // load is the design size. With a MinWidth of 275, a remembered 200 by 400 is dropped as a
  // whole, not widened to 275 by 400.
  if (W <= 0 || H <= 0 || W < Form->MinWidth || H < Form->MinHeight) {
    W = Form->ClientWidth();
    H = Form->ClientHeight();
  }
  Form->SetClientSize(W, H);
}

void TQXSkin::EnsureOnScreen(TQXForm& Form) {
  const QRect Frame = Form.frameGeometry();
  const auto Screens = QGuiApplication::screens();
  // Any overlap with one screen's usable area is enough, so a window that is partly off screen
  // stays where it is. Otherwise it goes to the top left of the first screen, and with no screens
  // it is not moved.
  for (const QScreen* S : Screens)
    if (S->availableGeometry().intersects(Frame)) return;
  if (!Screens.isEmpty()) Form.move(Screens.first()->availableGeometry().topLeft());
}

void TQXSkin::WireForm(TQXFormEx& Form, const TSkinWindow& Window) {
  Form.ContextMenu = Window.Menu;
  Form.OnPopupMenu = [this](const std::string& Id, QPoint At) { PopupMenuAt(Id, At); };
}

bool TQXSkin::BuildWindow(const TSkinWindow& Window, TBuild& Build) {
  // Created before the lookup on the next line, which would otherwise return null and skip the
  // window.
  if (Window.Id == TSkinWindowId::Fullscreen) FFullscreen = std::make_unique<TQXFormEx>(FGroup);
  TQXFormEx* Form = this->Window(Window.Id);
  // A window the caller did not supply is skipped and still counts as success, so the rest of the
  // skin loads.
  if (!Form) return true;
  if (Window.Id == TSkinWindowId::Main) {
    FClassic = Window.Classic;
    FVideoArea = {Window.VideoRect, Window.W, Window.H, Build.Colour(*this, Window.VideoColor, Window.Group), {}};
    // The picture is optional; deleting it on failure makes sure an unusable logo is held as
    // empty.
    if (!Build.OptionalImage(*this, Window.Logo, Window.Group, FVideoArea.Logo)) FVideoArea.Logo.Delete();
  }
  WireForm(*Form, Window);
  TQXBitmap32 Image;
  if (!Build.Image(*this, Window.File, Window.Group, Image)) return false;
  if (Window.Sizable) {
    auto Frame = std::make_unique<TQXWindow>();
    Frame->Image = std::move(Image);
    Frame->SetPieces(Window.Frame);
    Form->MinWidth = Window.MinW;
    Form->MinHeight = Window.MinH;
    Form->MaxWidth = Window.MaxW;
    Form->MaxHeight = Window.MaxH;
    TQXBitmap32 Logo;
    if (Window.Id == TSkinWindowId::Main && !Window.Classic) Logo = FVideoArea.Logo;
    const TColor32 ListBack = Window.List.BackColor ? Build.Colour(*this, *Window.List.BackColor, Window.Group) : 0;
    const TColor32 VideoBack = Build.Colour(*this, Window.VideoColor, Window.Group);
    // The list and video areas are what the frame shows until their own views paint.
    Form->OnPaintBackground = [Window, ListBack, VideoBack, Logo](TQXBitmap32& B, int W, int H) {
      const TAnchors All = akLeft | akTop | akRight | akBottom;
      if (Window.Id == TSkinWindowId::Playlist && Window.List.BackColor) {
        // Anchored on all four sides, the area keeps its distance from each window edge. A list 20
        // pixels narrower than the design width stays 20 narrower than the actual width W.
        const TPlacement R = AnchoredPlacement(Window.List.Rect, All, Window.W, Window.H, W, H);
        B.FillRect(R.X, R.Y, R.X + R.W, R.Y + R.H, ListBack);
      }
      if (Window.Id == TSkinWindowId::Main && !Window.Classic) {
        const TPlacement R = AnchoredPlacement(Window.VideoRect, All, Window.W, Window.H, W, H);
        B.FillRect(R.X, R.Y, R.X + R.W, R.Y + R.H, VideoBack);
        // Centres the logo in the area: at X 10 with width 400, a logo 100 wide starts at 10 + 150
        // = 160. A logo larger than the area gets a negative offset and begins outside it.
        if (!Logo.Empty()) Logo.DrawTo(B, R.X + (R.W - Logo.Width()) / 2, R.Y + (R.H - Logo.Height()) / 2);
      }
    };
    Form->SetDesignSize(Window.W, Window.H);
    Form->SetFrame(std::move(Frame));
    Form->SetClientSize(Window.W, Window.H);
  } else {
    // The steps depend on each other: the picture is stored first, the window takes its size from
    // it, the shape comes from its alpha channel, and the design size is read from the resulting
    // client size.
    Form->Background() = std::move(Image);
    Form->SizeToBackground();
    Form->SetShape(RegionFromAlpha(Form->Background()));
    Form->SetDesignSize(Form->ClientWidth(), Form->ClientHeight());
  }
  if (Window.Id == TSkinWindowId::Playlist) BuildPlaylistView(*Form, Window, Build);
  for (const TSkinControl& C : Window.Controls)
    if (!BuildControl(*Form, C, Build)) return false;
  return true;
}

// Colours the skin leaves out keep what the view had. A skin without a menu
// of its own for the list gives it the window's.
void TQXSkin::BuildPlaylistView(TQXFormEx& Form, const TSkinWindow& Window, TBuild& Build) {
  TQXPlaylistView* View = FWindows.PlaylistView;
  if (!View) return;
  const TSkinPlaylistView& L = Window.List;
  auto Colour = [&](const std::optional<TRGB>& Given, TColor32& Out) {
    // A colour that is not given leaves Out alone, and the view outlives the skin, so its value
    // from before the load stays.
    if (Given) Out = Build.Colour(*this, *Given, Window.Group);
  };
  Colour(L.Color, View->TextColor);
  Colour(L.BackColor, View->BackColor);
  Colour(L.CurrentColor, View->TextCurrentColor);
  Colour(L.SelectedColor, View->TextSelectedColor);
  Colour(L.SelectionColor, View->SelectionColor);
  if (!L.Font.empty()) View->Font.Face = L.Font;
  View->List().SetTimeFormat(L.TimeFormat);
  View->PopupMenu = L.MenuItems.empty() ? Window.Menu : L.MenuItems;
  View->AutoHideScrollBar = L.AutoHideScrollBar;
  View->ScrollBarWidth = L.ScrollBarWidth;
  View->ScrollBarTopMargin = L.ScrollBarTopMargin;
  View->ScrollBarBottomMargin = L.ScrollBarBottomMargin;
  TQXScrollBar& Bar = View->ScrollBar;
  Bar.NormalX = int16_t(L.NormalX);
  Bar.NormalY = int16_t(L.NormalY);
  Bar.PressedX = int16_t(L.PressedX);
  Bar.PressedY = int16_t(L.PressedY);
  Bar.HighlightedX = int16_t(L.HighlightedX);
  Bar.HighlightedY = int16_t(L.HighlightedY);
  Bar.SliderW = int16_t(L.ButtonW);
  Bar.SliderH = int16_t(L.ButtonH);
  Bar.Tile = ToTRect(L.Tile);
  Bar.Border = L.BorderSize;
  // The view is reused from skin to skin, so without Delete() it would go on showing the previous
  // skin's picture.
  if (!Build.OptionalImage(*this, L.ScrollBar, Window.Group, Bar.Image)) Bar.Image.Delete();
  if (!Build.OptionalImage(*this, L.DragDrop, Window.Group, View->DropImage)) View->DropImage.Delete();
  Form.AddControl(View, L.Rect, akLeft | akTop | akRight | akBottom);
  // Comes last, once all the fields above hold their new values.
  View->LookChanged();
}

bool TQXSkin::BuildControl(TQXFormEx& Form, const TSkinControl& C, TBuild& Build) {
  std::unique_ptr<TQXGraphicControl> Made;
  // The list chosen here decides which updates can reach the control, since each Set or Update
  // method searches just one. The set-up helpers and the button case below change it; the rest
  // stay in FOthers.
  std::vector<std::unique_ptr<TQXGraphicControl>>* List = &FOthers;
  const TSkinPlayerState& S = Build.State;
  auto Sprites = [&C](auto& T) {
    T.NormalX = C.NormalX;
    T.NormalY = C.NormalY;
    T.PressedX = C.PressedX;
    T.PressedY = C.PressedY;
    T.HighlightedX = C.HighlightedX;
    T.HighlightedY = C.HighlightedY;
  };
  auto SliderSetUp = [&](TQXSlider& T, int Min, int Max) {
    Sprites(T);
    T.SliderW = int16_t(C.ButtonW);
    T.SliderH = int16_t(C.ButtonH);
    T.Kind = C.Horizontal ? skHorizontal : skVertical;
    T.Style = TQXSliderStyle(C.Style);
    T.SetMin(Min);
    T.SetMax(Max);
    List = &FSliders;
  };
  auto TextSetUp = [&](TQXCustomFontControl& T) {
    T.Font = FontOf(C.Font, Build.Colour(*this, C.Color, C.Group));
    T.BackColor = Build.Colour(*this, C.BackColor, C.Group);
    TQXBitmap32 Font;
    // Only a picture that really loaded switches the control to bitmap text; otherwise it draws
    // with the font set above.
    if (Build.OptionalImage(*this, C.File, C.Group, Font)) {
      T.Image = std::move(Font);
      T.SetBitmapFont(true);
    }
  };
  auto TimeSetUp = [&](TQXCustomTimeControl& T) {
    TextSetUp(T);
    T.SetTimeFormat(C.Format);
    // Clamped before the cast, so a skin's out-of-range number cannot become an invalid TQXAlign.
    T.Align = TQXAlign(std::clamp(C.TimeAlign, 0, 2));
    List = &FTimeDisplays;
  };
  const bool NeedsImage = C.Kind == K::Button || C.Kind == K::VolumeSlider || C.Kind == K::SeekSlider ||
                          C.Kind == K::EqualizerSlider || C.Kind == K::TiledSeekSlider || C.Kind == K::PlaybackState ||
                          C.Kind == K::VolumeState || C.Kind == K::AudioModeState;
  TQXBitmap32 Image;
  // A named picture that cannot be read fails the whole load for these kinds. Text controls, the
  // visual and the other kinds treat theirs as optional or have none.
  if (NeedsImage && !Build.Image(*this, C.File, C.Group, Image)) return false;

  switch (C.Kind) {
    case K::Button: {
      std::unique_ptr<TQXButton> B;
      if (C.CheckBox) {
        auto Checked = std::make_unique<TQXCheckedButton>();
        Checked->CheckedX = C.CheckedX;
        Checked->CheckedY = C.CheckedY;
        Checked->SetChecked(InitialChecked(C.Action, S.Flags));
        B = std::move(Checked);
      } else {
        B = std::make_unique<TQXButton>();
      }
      Sprites(*B);
      B->SetFade(C.Fade);
      // A command takes precedence over a menu: the tag is set only for a button that has a menu
      // and no command.
      if (!C.Command.empty()) B->OnClick = [this, Cmd = C.Command] { Command(Cmd); };
      else if (!C.Menu.empty()) B->Tag = 1;
      Made = std::move(B);
      List = &FButtons;
      break;
    }
    case K::VolumeSlider: {
      auto T = std::make_unique<TQXSlider>();
      SliderSetUp(*T, 0, 1000);
      // Set before OnChange is attached, so the starting value is not reported to the owner as a
      // change.
      T->SetPercentage(S.Volume);
      // A plain pointer is enough, as the handler is stored in the slider it points to and goes
      // away with it. Moving the unique_ptr does not move the slider.
      TQXSlider* P = T.get();
      T->OnChange = [this, P] {
        if (FOwner && !FUpdating) FOwner->VolumeChanged(P->Percentage());
      };
      T->OnMouseUp = [this](TQXMouseButton, uint8_t, int, int) {
        if (FOwner) FOwner->VolumeReleased();
      };
      Made = std::move(T);
      break;
    }
    case K::SeekSlider:
    case K::TiledSeekSlider: {
      std::unique_ptr<TQXSliderBlend> T;
      if (C.Kind == K::TiledSeekSlider) {
        auto Tiled = std::make_unique<TQXSliderBlendEx>();
        Tiled->TileA = ToTRect(C.TileA);
        Tiled->TileB = ToTRect(C.TileB);
        Tiled->Border = C.BorderSize;
        T = std::move(Tiled);
      } else {
        T = std::make_unique<TQXSliderBlend>();
      }
      SliderSetUp(*T, 0, 1000);
      TQXSliderBlend* P = T.get();
      auto Report = [this, P](TSeekEvent E, uint8_t Shift) {
        // A release reports Position(), while a press or a drag reports PositionEx().
        if (FOwner) FOwner->SeekEvent(E, E == TSeekEvent::Release ? P->Position() : P->PositionEx(), Shift);
      };
      T->OnMouseDown = [Report](TQXMouseButton, uint8_t Shift, int, int) { Report(TSeekEvent::Press, Shift); };
      T->OnMouseMove = [Report, P](uint8_t Shift, int, int) {
        // Mouse moves arrive without a drag too; only those made while dragging are seek events.
        if (P->Dragging()) Report(TSeekEvent::Move, Shift);
      };
      T->OnMouseUp = [Report](TQXMouseButton, uint8_t Shift, int, int) { Report(TSeekEvent::Release, Shift); };
      Made = std::move(T);
      break;
    }
    case K::EqualizerSlider: {
      auto T = std::make_unique<TQXSlider>();
      T->CenterMiddle = true;
      TQXSlider* P = T.get();
      if (C.PreAmp) {
        SliderSetUp(*T, 0, 200);
        T->SetPosition(S.PreAmp);
        T->OnChange = [this, P] {
          if (FOwner && !FUpdating) FOwner->PreAmpChanged(P->Position());
        };
      } else {
        const int Band = std::clamp(C.Band, 0, 9);
        // Tags 1 to 10 mark the bands, so SetEqualizerBands() can tell them from sliders it must
        // not touch. Band 3 gets tag 4 and is later set from Bands[3].
        T->Tag = Band + 1;
        SliderSetUp(*T, -100, 100);
        T->SetPosition(S.Bands[size_t(Band)]);
        T->OnChange = [this, P, Band] {
          if (FOwner && !FUpdating) FOwner->BandChanged(Band, P->Position());
        };
      }
      Made = std::move(T);
      break;
    }
    case K::PlaybackState:
    case K::VolumeState:
    case K::AudioModeState: {
      auto T = std::make_unique<TQXBitmapChanger>();
      // Moved in before the picture count is set; the general assignment after the switch then
      // finds an image already there and leaves it.
      T->Image = std::move(Image);
      // The three indicators share one class and one list, and this tag is all that tells them
      // apart in UpdatePlaybackState() (0), SetVolumeState() (1) and SetAudioMode() (2).
      T->Tag = C.Kind == K::PlaybackState ? 0 : C.Kind == K::VolumeState ? 1 : 2;
      T->SetTotal(C.Pictures);
      if (C.Kind == K::PlaybackState) T->SetNumber(S.Running ? 1 : S.Paused ? 2 : 0);
      else if (C.Kind == K::VolumeState) T->SetNumber(S.Volume * 3 / 100);
      else T->SetNumber(S.AudioMode);
      Made = std::move(T);
      break;
    }
    case K::EqualizerDisplay: {
      auto T = std::make_unique<TQXGraphicEqualizer>();
      T->PreAMPColor = Build.Colour(*this, C.LineColor, C.Group);
      T->BandsColor = Build.Colour(*this, C.BandsColor, C.Group);
      Made = std::move(T);
      break;
    }
    case K::Visual: {
      // A second visual replaces the first.
      if (auto* Old = FVisual ? dynamic_cast<TQXFormEx*>(FVisual->Host()) : nullptr) Old->RemoveControl(FVisual.get());
      FVisual = std::make_unique<TQXVisuals>();
      FVisual->LineColor = Build.Colour(*this, C.LineColor, C.Group);
      FVisual->PeakColor = Build.Colour(*this, C.PeaksColor, C.Group);
      TQXBitmap32 Bars, Animation;
      if (Build.OptionalImage(*this, C.File, C.Group, Bars)) FVisual->SetBarImage(std::move(Bars));
      if (Build.OptionalImage(*this, C.Custom, C.Group, Animation)) FVisual->SetAnimationImage(std::move(Animation));
      FVisual->Name = C.Action.empty() ? C.Element : C.Action;
      FVisual->PopupMenu = C.Menu;
      Form.AddControl(FVisual.get(), TPlacement{C.X, C.Y, C.W, C.H}, C.Anchors);
      FVisual->Reset(false);
      // Returns early because FVisual owns the visual; it must not also go into a list.
      return true;
    }
    case K::TitleLabel: {
      auto T = std::make_unique<TQXText>();
      TextSetUp(*T);
      T->SetText(S.Title);
      Made = std::move(T);
      break;
    }
    case K::InfoLabel: {
      auto T = std::make_unique<TQXLabelEx>();
      TextSetUp(*T);
      T->SetEnabled(false);
      T->SetText(std::to_string(S.VideoWidth) + "x" + std::to_string(S.VideoHeight));
      Made = std::move(T);
      break;
    }
    case K::StaticLabel: {
      auto T = std::make_unique<TQXLabel>();
      T->Font = FontOf(C.Font, Build.Colour(*this, C.Color, C.Group));
      T->SetText(C.Text);
      Made = std::move(T);
      break;
    }
    case K::TimeDisplay: {
      auto T = std::make_unique<TQXTime>();
      TimeSetUp(*T);
      Made = std::move(T);
      break;
    }
    case K::DurationDisplay: {
      auto T = std::make_unique<TQXDuration>();
      TimeSetUp(*T);
      T->SetTime(S.DurationMs);
      Made = std::move(T);
      break;
    }
    case K::PlaylistLengthDisplay: {
      auto T = std::make_unique<TQXPlaylistLength>();
      TimeSetUp(*T);
      T->SetTime(Build.PlaylistLength);
      Made = std::move(T);
      break;
    }
  }
  if (NeedsImage && Made->Image.Empty()) Made->Image = std::move(Image);
  Made->Name = C.Action.empty() ? C.Element : C.Action;
  Made->PopupMenu = C.Menu;
  Form.AddControl(Made.get(), TPlacement{C.X, C.Y, C.W, C.H}, C.Anchors);
  if (auto* Display = dynamic_cast<TQXGraphicEqualizer*>(Made.get())) {
    Display->PreAmp = uint8_t(std::clamp(S.PreAmp, 0, 200));
    // Turns a band upside down into the display's range: 100 becomes 0, 0 becomes 100 and -100
    // becomes 200. UpdateEqualizerDisplay() repeats this, so change both together.
    for (size_t I = 0; I < 10; ++I) Display->Bands[I] = uint8_t(std::clamp(100 - S.Bands[I], 0, 200));
    Display->Recompute();
  }
  // The list takes ownership here, while the window was only handed a plain pointer.
  List->push_back(std::move(Made));
  return true;
}

// --- Menus

void TQXSkin::BuildMenus(const TSkinDescription& Skin) {
  for (const TSkinMenu& M : Skin.Menus) {
    QMenu* Menu = BuildSkinMenu(M, FWindows.Main, [this](const std::string& Cmd, QAction*) { Command(Cmd); });
    // FMenuList and FMenuIds run in parallel: FindMenu() uses an index from one in the other, so
    // they must grow and be cleared together.
    FMenuList.push_back(Menu);
    FMenuIds.push_back(M.Id);
    FMenuLook->AddMenu(Menu);
  }
  TQXBitmap32 Icons;
  if (LoadPNGFromResource(Icons, "MENUICONS")) FMenuLook->SetIcons(Icons);
  // Calls DynamicSubmenuFiller for each kind, so the filler has to be assigned before the load;
  // without one the submenus are left as built.
  for (int Kind : {10, 12, 11, 13, 14, 16}) RefreshDynamicSubmenu(Kind, false);
  // Works before FLoaded is set, because SetEnabled() walks the menus directly and not through
  // ForEach().
  SetEnabled("Close", false);
  FMenuLook->ApplyLook(Skin.MenuLook);
}

QMenu* TQXSkin::FindMenu(const std::string& Id) const {
  const std::string Wanted = LowerCase(Id);
  for (size_t I = 0; I < FMenuIds.size(); ++I)
    if (LowerCase(FMenuIds[I]) == Wanted) return FMenuList[I];
  return nullptr;
}

void TQXSkin::PopupMenuAt(const std::string& Id, QPoint GlobalPos) {
  if (QMenu* Menu = FindMenu(Id)) Menu->popup(GlobalPos);
}

// --- Updates

template <class T, class F>
void TQXSkin::ForEach(const std::vector<std::unique_ptr<TQXGraphicControl>>& List, F&& Visit) const {
  if (!FLoaded) return;
  for (const auto& C : List)
    if (auto* Typed = dynamic_cast<T*>(C.get())) Visit(*Typed);
}

void TQXSkin::SetSeekPosition(int Position) {
  ForEach<TQXSliderBlend>(FSliders, [&](TQXSliderBlend& S) { S.SetPosition(Position); });
}

void TQXSkin::UpdatePlaybackState(bool Running, bool Paused) {
  ForEach<TQXBitmapChanger>(FOthers, [&](TQXBitmapChanger& P) {
    // Running wins over paused when both are set, as in the starting state chosen by
    // BuildControl().
    if (P.Tag == 0) P.SetNumber(Running ? 1 : Paused ? 2 : 0);
  });
}

void TQXSkin::UpdatePlayButtons(bool Running) {
  ForEach<TQXCheckedButton>(FButtons, [&](TQXCheckedButton& B) {
    if (ActionHandler(B.Name) == "Play") B.SetChecked(Running);
  });
}

void TQXSkin::SetTitle(const std::string& Text) {
  ForEach<TQXText>(FOthers, [&](TQXText& T) { T.SetText(Text); });
}

void TQXSkin::SetInfo(const std::string& Text) {
  ForEach<TQXLabelEx>(FOthers, [&](TQXLabelEx& T) { T.SetText(Text); });
}

void TQXSkin::SetTime(uint32_t ElapsedMs, uint32_t RemainingMs) {
  ForEach<TQXTime>(FTimeDisplays, [&](TQXTime& T) { T.SetTimes(ElapsedMs, RemainingMs); });
}

void TQXSkin::SetDuration(uint32_t Ms) {
  ForEach<TQXDuration>(FTimeDisplays, [&](TQXDuration& T) { T.SetTime(Ms); });
}

void TQXSkin::UpdateEqualizerDisplay(int PreAmp, const std::array<int, 10>& Bands) {
  ForEach<TQXGraphicEqualizer>(FOthers, [&](TQXGraphicEqualizer& E) {
    E.PreAmp = uint8_t(std::clamp(PreAmp, 0, 200));
    for (size_t I = 0; I < 10; ++I) E.Bands[I] = uint8_t(std::clamp(100 - Bands[I], 0, 200));
    E.Recompute();
  });
}

void TQXSkin::SetEqualizerBands(const std::array<int, 10>& Bands) {
  // Keeps OnChange from sending these values back to the owner as if the user had moved the
  // sliders. The earlier value is restored, not plain false, so a nested call does not end the
  // outer one's muting.
  const bool Outer = std::exchange(FUpdating, true);
  ForEach<TQXSlider>(FSliders, [&](TQXSlider& S) {
    // A slider the user is dragging is left alone, so it does not jump away from the pointer.
    if (S.Tag >= 1 && S.Tag <= 10 && !S.Dragging()) S.SetPosition(Bands[size_t(S.Tag - 1)]);
  });
  FUpdating = Outer;
}

void TQXSkin::SetVolume(int Percent) {
  const bool Outer = std::exchange(FUpdating, true);
  ForEach<TQXSlider>(FSliders, [&](TQXSlider& S) {
    // Found by name, which BuildControl() takes from the action or, without one, from the element.
    if (LowerCase(S.Name) == "volume" && !S.Dragging()) S.SetPercentage(Percent);
  });
  FUpdating = Outer;
}

void TQXSkin::SetPlaylistLength(uint32_t Ms, int Mode) {
  ForEach<TQXPlaylistLength>(FTimeDisplays,
                             [&](TQXPlaylistLength& L) { L.SetTime(ApplyLengthChange(L.Time(), Ms, Mode)); });
}

void TQXSkin::SetVolumeState(int Volume) {
  ForEach<TQXBitmapChanger>(FOthers, [&](TQXBitmapChanger& P) {
    if (P.Tag == 1) P.SetNumber(Volume * 3 / 100);
  });
}

void TQXSkin::SetAudioMode(int Mode) {
  ForEach<TQXBitmapChanger>(FOthers, [&](TQXBitmapChanger& P) {
    if (P.Tag == 2) P.SetNumber(Mode);
  });
}

void TQXSkin::SetChecked(const std::string& Command, bool Value, bool InvertForMenus) {
  const std::string_view Wanted = ActionHandler(Command);
  // A name without a known action gives an empty result; going on would match every button whose
  // own name is unknown as well.
  if (Wanted.empty()) return;
  ForEach<TQXCheckedButton>(FButtons, [&](TQXCheckedButton& B) {
    if (ActionHandler(B.Name) == Wanted) B.SetChecked(Value);
  });
  for (QMenu* Menu : FMenuList)
    ForEachMenuItem(Menu, [&](QAction* Item) {
      // InvertForMenus flips the mark for menu items only; the buttons above get Value as it is.
      if (MenuItemCommand(Item) == Wanted) SetMenuItemChecked(Item, InvertForMenus ? !Value : Value);
    });
}

void TQXSkin::SetEnabled(const std::string& Command, bool Value) {
  const std::string_view Wanted = ActionHandler(Command);
  for (QMenu* Menu : FMenuList)
    ForEachMenuItem(Menu, [&](QAction* Item) {
      // Changes menu items only, not buttons. The empty check keeps an unknown command from
      // matching items that have no command.
      if (!Wanted.empty() && MenuItemCommand(Item) == Wanted) Item->setEnabled(Value);
    });
}

void TQXSkin::RefreshDynamicSubmenu(int Kind, bool Clear) {
  if (Kind < 10) return;
  for (QMenu* Menu : FMenuList)
    ForEachMenuItem(Menu, [&](QAction* Item) {
      if (MenuItemDynamicKind(Item) != Kind) return;
      if (Clear) {
        // Only empties the submenu; the item stays in place, so a later call with Clear false can
        // fill it again.
        if (Item->menu()) Item->menu()->clear();
      } else if (DynamicSubmenuFiller) {
        DynamicSubmenuFiller(Kind, Item);
      }
    });
  // Runs once after all menus have been changed, not once per item.
  FMenuLook->Refresh();
}

}  // namespace qx
