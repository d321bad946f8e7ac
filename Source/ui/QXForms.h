#pragma once
// The skinned window family. TQXForm is a borderless top-level window that is
// dragged by its background, snaps to the work areas and to the other windows
// and, as the leader, carries its docked group (the rules live in TQXDock).
// TQXFormEx owns a face: one surface composed from its background and the
// windowless controls on it, repainted by dirty rectangles and shown through
// a QImage that wraps the surface's pixels. TQXWindow is the nine-piece frame
// of a sizable window.
//
// Everything is drawn at scale 1 and shown at an integer scale: the window,
// its shape and the mouse positions handed to the controls are scaled, the
// composition is not.

#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "QXBitmap32.h"
#include "QXControls.h"
#include "QXDock.h"
#include "QXRegion.h"
#include "QXSkinFormat.h"

namespace qx {

class TQXForm;

// Qt's modifier keys as the controls take them (ssShift, ssCtrl, ssAlt).
uint8_t ShiftState(Qt::KeyboardModifiers Modifiers);

// Runs Animate on the registered controls every 20 ms, and only while any is
// registered: a stopped player uses no timer at all.
class TQXAnimationClock : public QObject {
 public:
  TQXAnimationClock();
  void Add(TQXGraphicControl* Control);
  void Remove(TQXGraphicControl* Control);
  bool Running() const { return FTimer.isActive(); }
  static constexpr int IntervalMs = 20;

 private:
  void Tick();
  QTimer FTimer;
  std::set<TQXGraphicControl*> FControls;
};

// The skinned windows of one player in creation order (the dock engine's
// order), their snap distance, their scale and the one animation clock.
class TQXFormGroup {
 public:
  const std::vector<TQXForm*>& Forms() const { return FForms; }
  int SnapBuffer = 10;
  int Scale() const { return FScale; }
  // 1..4; rescales every window of the group.
  void SetScale(int Value);
  // The scale the screen suggests: its device pixel ratio rounded, 1..4.
  static int DefaultScale();
  TQXAnimationClock Clock;

 private:
  friend class TQXForm;
  void Add(TQXForm* Form) { FForms.push_back(Form); }
  void Remove(TQXForm* Form);
  std::vector<TQXForm*> FForms;
  int FScale = 1;
};

class TQXForm : public QWidget {
 public:
  explicit TQXForm(TQXFormGroup& Group);
  ~TQXForm() override;

  TQXFormGroup& Group() const { return FGroup; }
  // DockLeader for the main window.
  int Tag = DockFree;
  // Windows with a border are moved by the window system and never snapped to.
  bool HasBorder() const { return FHasBorder; }
  void SetHasBorder(bool Value);
  // The skin menu the window's background opens on a right click.
  std::string ContextMenu;
  std::function<void(const std::string& MenuId, QPoint GlobalPos)> OnPopupMenu;

  // Size at scale 1.
  int ClientWidth() const { return FWidth; }
  int ClientHeight() const { return FHeight; }
  virtual void SetClientSize(int W, int H);
  virtual void ApplyScale();

  // The interactive move with snapping and the group, from a press at
  // GlobalPos; ends at the release.
  void StartWindowDrag(QPoint GlobalPos);
  bool Dragging() const { return FDragIndex >= 0; }

 protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  // Pointer moves while dragging; true when the drag used it.
  bool DragTo(QPoint GlobalPos);
  bool EndDrag();
  void ResizeScaled(int Scale);
  // A left press on the background: starts the drag (or, in TQXFormEx, a resize).
  virtual void BackgroundPress(QMouseEvent* Event);
  void OpenPopupMenu(QPoint GlobalPos);
  int FWidth = 0, FHeight = 0;

 private:
  TQXFormGroup& FGroup;
  bool FHasBorder = false;
  TQXDock FDock;
  int FDragIndex = -1;
  QPoint FPressGlobal, FStartPos;
};

// The frame of a sizable window: nine pieces of a frame sheet painted into
// the window's background at any size, and the shape its corners cut.
class TQXWindow {
 public:
  TQXBitmap32 Image;  // the frame sheet
  TColor32 Color = 0xFF000000;
  // A top or bottom middle piece of no width, or a side piece of no height,
  // would tile forever: such pieces get 5 pixels.
  void SetPieces(const TSkinFramePieces& Pieces);
  const TSkinFramePieces& Pieces() const { return FPieces; }
  void Paint(TQXBitmap32& Surface, int W, int H) const;
  TRegion Shape(int W, int H) const;

 private:
  TSkinFramePieces FPieces = DefaultPieces();
  static TSkinFramePieces DefaultPieces();
};

// A skinned window with a face. Controls are not owned: the skin that made
// them removes them before it destroys them.
class TQXFormEx : public TQXForm, public IQXControlHost {
 public:
  explicit TQXFormEx(TQXFormGroup& Group);
  ~TQXFormEx() override;

  // The window's picture without controls (sizable windows: painted from the
  // frame). After changing it call BackgroundChanged.
  TQXBitmap32& Background() { return FBackground; }
  void BackgroundChanged();
  // The window takes the background's size.
  void SizeToBackground();
  // The shape at scale 1 (empty region: the whole window). Applied as the
  // window mask at the current scale.
  void SetShape(const TRegion& Shape);
  void ClearShape();
  bool HasShape() const { return FHasShape; }
  const TRegion& Shape() const { return FShape; }

  // Sizable windows: the frame, and the size limits (0: none). The frame
  // paints at the next SetClientSize.
  void SetFrame(std::unique_ptr<TQXWindow> Frame);
  TQXWindow* Frame() const { return FFrame.get(); }
  int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
  // What the skin draws over the frame after every resize (list and video areas).
  std::function<void(TQXBitmap32& Background, int W, int H)> OnPaintBackground;
  // Sizable windows stay within MaxSide × MaxSide.
  static constexpr int MaxSide = 4096;
  void SetClientSize(int W, int H) override;
  void ApplyScale() override;
  // The group's scale, or less when this window would be too big for it.
  int Scale() const;

  // Controls in paint order; Design is the place at the skin's design size,
  // kept by Anchors when a sizable window is resized.
  void AddControl(TQXGraphicControl* Control, const TPlacement& Design, TAnchors Anchors);
  void RemoveControl(TQXGraphicControl* Control);
  void RemoveControls();
  const std::vector<TQXGraphicControl*>& Controls() const { return FControls; }
  void SetDesignSize(int W, int H) {
    FDesignW = W;
    FDesignH = H;
  }

  // The face as it will be shown: pending dirty rectangles composed now.
  const TQXBitmap32& ComposeFace();
  int PaintCount() const { return FPaintCount; }

  // Keyboard focus among the controls: Tab order is creation order.
  TQXGraphicControl* FocusedControl() const { return FFocused; }
  void SetFocusedControl(TQXGraphicControl* Control);
  bool FocusNext(bool Backwards);
  std::function<void(QKeyEvent*)> OnUnhandledKey;

  // IQXControlHost
  const TQXBitmap32& Background() const override { return FBackground; }
  void Invalidate(const TRect& Rect) override;
  void StartAnimation(TQXGraphicControl* Control) override { Group().Clock.Add(Control); }
  void StopAnimation(TQXGraphicControl* Control) override { Group().Clock.Remove(Control); }
  void CaptureMouse(TQXGraphicControl* Control) override { FCapture = Control; }
  void ReleaseMouse(TQXGraphicControl* Control) override;
  void PopupMenu(const std::string& MenuId, int X, int Y) override;
  void SetCursor(TQXCursor Cursor) override;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void leaveEvent(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool focusNextPrevChild(bool Next) override;
  void BackgroundPress(QMouseEvent* Event) override;

 private:
  struct TPlaced {
    TQXGraphicControl* Control;
    TPlacement Design;
    TAnchors Anchors;
  };
  QPoint ToClient(QPointF Pos) const;
  TQXGraphicControl* ControlAt(QPoint P) const;
  void RepaintBackground();
  void Place(const TPlaced& P);
  void PlaceControls();
  void ComposeRect(TRect R);
  void UpdateScaled(const TRect& R);
  void ResizeScaledFace();
  void ApplyMask();
  bool ResizeTo(QPoint GlobalPos);
  void SetHover(TQXGraphicControl* Control);
  void InvalidateAll() { Invalidate(TRect{0, 0, FWidth, FHeight}); }

  TQXBitmap32 FBackground, FFace, FScaled;
  bool FHasShape = false;
  QRegion FDirty;  // scale 1
  TRegion FShape;
  std::unique_ptr<TQXWindow> FFrame;
  std::vector<TQXGraphicControl*> FControls;
  std::vector<TPlaced> FPlaced;
  int FDesignW = 0, FDesignH = 0;
  TQXGraphicControl* FCapture = nullptr;
  TQXGraphicControl* FHover = nullptr;
  TQXGraphicControl* FFocused = nullptr;
  int FPaintCount = 0;
  TResizeZone FResizeZone = TResizeZone::None;
  bool FResizing = false;
  QPoint FResizePress;
  TRect FResizeStart;
};

}  // namespace qx
