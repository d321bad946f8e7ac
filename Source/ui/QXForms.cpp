/*
 * Turns Qt window events into calls on windowless controls, and keeps the composed face, its
 * enlarged copy and the window mask in step with size, scale and background. Changes gather in
 * FDirty until the next paintEvent composes those rectangles from the background and the visible
 * controls, then draws the face or its enlarged copy. Mouse positions are divided by the scale and
 * go to the capturing control, else to the topmost one under the pointer, else to the window's own
 * resizing or docking drag. The windows of a group share its scale, its animation clock and the
 * list that docking works on.
 */
#include "QXForms.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cmath>

#include "QXAccessibility.h"
#include "QXSkinFrame.h"
#include "QXX11.h"

namespace qx {

namespace {

// QRect::right() is the last pixel inside, while TRect's Right is one past it, so the edges come
// from the width and height: x 10 with width 5 gives Right 15, not 14.
TRect ToRect(const QRect& R) { return TRect{R.left(), R.top(), R.left() + R.width(), R.top() + R.height()}; }
QRect ToQRect(const TRect& R, int Scale = 1) {
  return QRect(R.Left * Scale, R.Top * Scale, R.Width() * Scale, R.Height() * Scale);
}
TRect Union(const TRect& A, const TRect& B) {
  return TRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
               std::max(A.Bottom, B.Bottom)};
}
bool Intersects(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}
bool Covers(const TRect& Outer, const TRect& Inner) {
  return Outer.Left <= Inner.Left && Outer.Top <= Inner.Top && Outer.Right >= Inner.Right &&
         Outer.Bottom >= Inner.Bottom;
}

// The clock starts at the first call, so only differences between two results mean anything;
// changes of the system time do not affect them.
int64_t MonotonicMs() {
  static QElapsedTimer Clock = [] {
    QElapsedTimer T;
    T.start();
    return T;
  }();
  return Clock.elapsed();
}

// A button that is neither right nor middle, such as a side button, counts as left.
TQXMouseButton ButtonOf(Qt::MouseButton B) {
  return B == Qt::RightButton ? TQXMouseButton::Right : B == Qt::MiddleButton ? TQXMouseButton::Middle
                                                                               : TQXMouseButton::Left;
}

Qt::CursorShape CursorOf(TResizeZone Z) {
  switch (Z) {
    case TResizeZone::TopLeft:
    case TResizeZone::BottomRight: return Qt::SizeFDiagCursor;
    case TResizeZone::BottomLeft:
    case TResizeZone::TopRight: return Qt::SizeBDiagCursor;
    case TResizeZone::Left:
    case TResizeZone::Right: return Qt::SizeHorCursor;
    case TResizeZone::Top:
    case TResizeZone::Bottom: return Qt::SizeVerCursor;
    case TResizeZone::None: break;
  }
  return Qt::ArrowCursor;
}

// Consecutive rows with the same runs merged into one band, scaled: the y-x
// banded rectangles a QRegion is made of.
QRegion ScaledRegion(const TRegion& Shape, int Scale) {
  // Expects the runs ordered by Top, then Left, with runs of equal Top also equal in height. Three
  // one-pixel rows with the run 0..10 at scale 2 become one rectangle covering x 0..19 and y 0..5.
  std::vector<QRect> Rects;
  size_t BandFirst = 0, BandCount = 0;  // the last band's rectangles in Rects
  int BandBottom = INT32_MIN;
  for (size_t I = 0; I < Shape.size();) {
    size_t End = I;
    while (End < Shape.size() && Shape[End].Top == Shape[I].Top) ++End;
    // A row extends the band only if it follows without a gap and has as many runs, at the same
    // left and right edges; otherwise it starts a new band.
    bool Repeats = BandCount == End - I && BandBottom == Shape[I].Top;
    for (size_t K = 0; Repeats && K < BandCount; ++K)
      Repeats = Rects[BandFirst + K].left() == Shape[I + K].Left * Scale &&
                Rects[BandFirst + K].right() == Shape[I + K].Right * Scale - 1;
    if (Repeats) {
      for (size_t K = 0; K < BandCount; ++K) Rects[BandFirst + K].setBottom(Shape[I].Bottom * Scale - 1);
    } else {
      BandFirst = Rects.size();
      BandCount = End - I;
      for (size_t K = I; K < End; ++K) Rects.push_back(ToQRect(Shape[K], Scale));
    }
    BandBottom = Shape[I].Bottom;
    I = End;
  }
  QRegion Region;
  // setRects takes the rectangles as they are and relies on them being sorted by y, then x, and
  // not overlapping.
  Region.setRects(Rects.data(), int(Rects.size()));
  return Region;
}

}  // namespace

uint8_t ShiftState(Qt::KeyboardModifiers M) {
  return uint8_t((M & Qt::ShiftModifier ? ssShift : 0) | (M & Qt::ControlModifier ? ssCtrl : 0) |
                 (M & Qt::AltModifier ? ssAlt : 0));
}

// --- TQXAnimationClock

TQXAnimationClock::TQXAnimationClock() {
  // Controls count ticks rather than time, so the length of a fade depends on the timer keeping
  // its interval; Qt's default coarse timer may be off by 5 percent.
  FTimer.setTimerType(Qt::PreciseTimer);
  FTimer.setInterval(IntervalMs);
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
}

void TQXAnimationClock::Add(TQXGraphicControl* Control) {
  FControls.insert(Control);
  // A running timer is left alone, since a restart would delay the next tick of the controls
  // already registered.
  if (!FTimer.isActive()) FTimer.start();
}

void TQXAnimationClock::Remove(TQXGraphicControl* Control) {
  FControls.erase(Control);
  if (FControls.empty()) FTimer.stop();
}

void TQXAnimationClock::Tick() {
  const int64_t Now = MonotonicMs();
  // A control may leave (or another join) while it animates.
  const std::vector<TQXGraphicControl*> Current(FControls.begin(), FControls.end());
  // Looping over the copy stays valid while FControls changes. The lookup skips a control that an
  // earlier Animate removed, whose pointer may be dead by now; one that joined waits for the next
  // tick.
  for (TQXGraphicControl* C : Current)
    if (FControls.count(C)) C->Animate(Now);
}

// --- TQXFormGroup

void TQXFormGroup::Remove(TQXForm* Form) { std::erase(FForms, Form); }

void TQXFormGroup::SetScale(int Value) {
  FScale = std::clamp(Value, 1, 4);
  for (TQXForm* F : FForms) F->ApplyScale();
}

int TQXFormGroup::DefaultScale() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  // A ratio of 1.25 gives 1 and 1.5 gives 2, as the scale is a whole number. Without a screen it
  // is 1.
  return Screen ? std::clamp(int(std::lround(Screen->devicePixelRatio())), 1, 4) : 1;
}

// --- TQXForm

TQXForm::TQXForm(TQXFormGroup& Group) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), FGroup(Group) {
  setAttribute(Qt::WA_TranslucentBackground, CompositorRunning());
  setAttribute(Qt::WA_NoSystemBackground);
  // Promises Qt that paintEvent fills every pixel it is asked for, so nothing is erased
  // beforehand.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves must arrive without a button held, or hover and the resize cursors would not follow the
  // mouse.
  setMouseTracking(true);
  FGroup.Add(this);
}

// The group holds plain pointers to its forms, so the form has to leave before it is gone.
TQXForm::~TQXForm() { FGroup.Remove(this); }

void TQXForm::SetHasBorder(bool Value) {
  FHasBorder = Value;
  // Qt hides a window when its flags change; a visible one has to be shown again afterwards.
  setWindowFlag(Qt::FramelessWindowHint, !Value);
}

void TQXForm::SetClientSize(int W, int H) {
  FWidth = std::max(W, 0);
  FHeight = std::max(H, 0);
  ApplyScale();
}

void TQXForm::ResizeScaled(int S) {
  // A window of no size cannot be shown; it keeps one pixel until it has a face.
  resize(std::max(FWidth * S, 1), std::max(FHeight * S, 1));
}

void TQXForm::StartWindowDrag(QPoint GlobalPos) {
  if (!RunningOnX11()) {
    // Without global positions there is no docking; the window system moves it.
    if (windowHandle()) windowHandle()->startSystemMove();
    return;
  }
  const auto& Forms = FGroup.Forms();
  FDock.Windows.clear();
  for (TQXForm* F : Forms)
    FDock.Windows.push_back({ToRect(F->geometry()), F->isVisible(), !F->HasBorder(), F->Tag});
  FDock.WorkAreas.clear();
  for (const QScreen* Screen : QGuiApplication::screens()) FDock.WorkAreas.push_back(ToRect(Screen->availableGeometry()));
  FDock.SnapBuffer = FGroup.SnapBuffer;
  FDragIndex = int(std::find(Forms.begin(), Forms.end(), this) - Forms.begin());
  FDock.BeginMove(size_t(FDragIndex));
  for (size_t I = 0; I < Forms.size(); ++I)
    if (FDock.Windows[I].Tag == DockCarried) Forms[I]->raise();
  // Raised after the carried windows, so that the dragged one ends up on top of them.
  raise();
  FPressGlobal = GlobalPos;
  FStartPos = pos();
}

bool TQXForm::DragTo(QPoint GlobalPos) {
  if (FDragIndex < 0) return false;
  // Measured from the press and not from the last move, so snapping never adds up to an offset.
  // Pressed at (100, 100) with the window at (40, 20), a mouse at (130, 90) asks for (70, 10).
  const QPoint To = FStartPos + (GlobalPos - FPressGlobal);
  const bool Shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
  const TRect R = FDock.Move(size_t(FDragIndex), TRect{To.x(), To.y(), To.x() + width(), To.y() + height()}, Shift);
  move(R.Left, R.Top);
  const auto& Forms = FGroup.Forms();
  // This window already stands at the docked position, so only the carried ones follow. The second
  // bound covers a group that has grown since the snapshot.
  for (size_t I = 0; I < Forms.size() && I < FDock.Windows.size(); ++I)
    if (FDock.Windows[I].Tag == DockCarried && Forms[I] != this)
      Forms[I]->move(FDock.Windows[I].Bounds.Left, FDock.Windows[I].Bounds.Top);
  return true;
}

// Returns whether a drag was running, so a release handler knows if the release is used up.
bool TQXForm::EndDrag() {
  if (FDragIndex < 0) return false;
  FDock.EndMove(size_t(FDragIndex));
  FDragIndex = -1;
  return true;
}

void TQXForm::BackgroundPress(QMouseEvent* Event) {
  // A window with a system border, a minimized or maximized one, or one whose cursor is not the
  // arrow does not start a drag.
  const bool Normal = !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
  if (!FHasBorder && Normal && cursor().shape() == Qt::ArrowCursor)
    StartWindowDrag(Event->globalPosition().toPoint());
}

void TQXForm::OpenPopupMenu(QPoint GlobalPos) {
  if (!ContextMenu.empty() && OnPopupMenu) OnPopupMenu(ContextMenu, GlobalPos);
}

void TQXForm::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) BackgroundPress(Event);
}

void TQXForm::mouseMoveEvent(QMouseEvent* Event) { DragTo(Event->globalPosition().toPoint()); }

void TQXForm::mouseReleaseEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) EndDrag();
  else if (Event->button() == Qt::RightButton) OpenPopupMenu(Event->globalPosition().toPoint());
}

// --- TQXWindow

TSkinFramePieces TQXWindow::DefaultPieces() {
  const TSpriteRect Five{0, 0, 5, 5};
  return {Five, Five, Five, Five, Five, Five, Five, Five, TSpriteRect{}};
}

void TQXWindow::SetPieces(const TSkinFramePieces& Pieces) {
  FPieces = Pieces;
  if (FPieces.TM.W <= 0) FPieces.TM.W = 5;
  if (FPieces.BM.W <= 0) FPieces.BM.W = 5;
  if (FPieces.LM.H <= 0) FPieces.LM.H = 5;
}

void TQXWindow::Paint(TQXBitmap32& Surface, int W, int H) const { PaintFrame(Surface, Image, FPieces, W, H, Color); }

TRegion TQXWindow::Shape(int W, int H) const {
  // Without an image the whole rectangle is the shape; an empty region would make the window
  // invisible.
  return Image.Empty() ? TRegion{TRect{0, 0, W, H}} : FrameShape(Image, FPieces, W, H);
}

// --- TQXFormEx

TQXFormEx::TQXFormEx(TQXFormGroup& Group) : TQXForm(Group) { setFocusPolicy(Qt::StrongFocus); }

// Controls are not owned and may outlive the window, so they leave the clock and lose their host
// here, while the group can still be reached through the base.
TQXFormEx::~TQXFormEx() { RemoveControls(); }

// Window size, enlarged copy, mask and mouse mapping must all use this value instead of the
// group's, or they disagree when a large face is shown smaller. The 64-bit product cannot wrap
// before the comparison.
int TQXFormEx::Scale() const {
  int S = Group().Scale();
  // A scaled face beyond what a surface may hold is shown at a smaller scale.
  while (S > 1 && int64_t(FWidth) * S * int64_t(FHeight) * S > TQXBitmap32::MaxPixels) --S;
  return S;
}

void TQXFormEx::ResizeScaledFace() {
  const int S = Scale();
  // At scale 1 the face is shown directly, so no second surface is kept.
  if (S > 1) FScaled.SetSize(FWidth * S, FHeight * S);
  else FScaled.Delete();
}

void TQXFormEx::BackgroundChanged() {
  // Without a frame the background decides the size. With one the size came first and the
  // background was painted to fit it.
  if (!FFrame) {
    FWidth = FBackground.Width();
    FHeight = FBackground.Height();
  }
  FFace.SetSize(FWidth, FHeight);
  ResizeScaledFace();
  InvalidateAll();
}

void TQXFormEx::SizeToBackground() {
  // The base version only stores the size and resizes; this class's own would also apply the
  // limits and repaint a frame.
  TQXForm::SetClientSize(FBackground.Width(), FBackground.Height());
  BackgroundChanged();
}

void TQXFormEx::SetShape(const TRegion& Shape) {
  FShape = Shape;
  // Tells an empty shape from none: after ClearShape the whole rectangle shows, after SetShape
  // with an empty region nothing does.
  FHasShape = true;
  ApplyMask();
}

void TQXFormEx::ClearShape() {
  FShape.clear();
  FHasShape = false;
  ApplyMask();
}

void TQXFormEx::ApplyMask() {
  if (!FHasShape) {
    clearMask();
    return;
  }
  const int S = Scale();
  // An empty QRegion would mean "no mask"; a shape with no pixel is a pixel
  // outside the window instead.
  setMask(FShape.empty() ? QRegion(FWidth * S + 1, 0, 1, 1) : ScaledRegion(FShape, S));
}

void TQXFormEx::SetFrame(std::unique_ptr<TQXWindow> Frame) { FFrame = std::move(Frame); }

// Needs a frame, and FWidth and FHeight already at the new size. The owner's hook paints over the
// frame, and the face is invalidated last, once the background is finished.
void TQXFormEx::RepaintBackground() {
  FFrame->Paint(FBackground, FWidth, FHeight);
  if (OnPaintBackground) OnPaintBackground(FBackground, FWidth, FHeight);
  SetShape(FFrame->Shape(FWidth, FHeight));
  BackgroundChanged();
}

void TQXFormEx::SetClientSize(int W, int H) {
  if (FFrame) {
    W = std::max(W, MinWidth);
    H = std::max(H, MinHeight);
    // The maximum is applied after the minimum and wins over it: with a minimum of 200 and a
    // maximum of 150, a request for 180 gives 150. A maximum of 0 means no limit, but MaxSide
    // still holds.
    if (MaxWidth > 0) W = std::min(W, MaxWidth);
    if (MaxHeight > 0) H = std::min(H, MaxHeight);
    W = std::clamp(W, 1, MaxSide);
    H = std::clamp(H, 1, MaxSide);
  }
  TQXForm::SetClientSize(W, H);
  if (FFrame) {
    RepaintBackground();
    // Anchors are worked out from FWidth and FHeight, so the controls are placed after the new
    // size is stored.
    PlaceControls();
  } else {
    BackgroundChanged();
  }
}

void TQXForm::ApplyScale() { ResizeScaled(FGroup.Scale()); }

void TQXFormEx::ApplyScale() {
  ResizeScaled(Scale());
  ResizeScaledFace();
  ApplyMask();
  // The enlarged copy was just resized and its pixels come only from composing, so the whole face
  // is composed again although it has not changed itself.
  InvalidateAll();
}

void TQXFormEx::Place(const TPlaced& P) {
  // Starts from the design rectangle and design size each time, never from the current bounds, so
  // repeated resizing adds up no rounding.
  const TPlacement A = AnchoredPlacement(P.Design, P.Anchors, FDesignW, FDesignH, FWidth, FHeight);
  // Skin sizes may be anything; no control is bigger than a window can be,
  // so no control's own surfaces can outgrow what a surface may hold.
  P.Control->SetBounds(TRect{A.X, A.Y, A.X + std::clamp(A.W, 0, MaxSide), A.Y + std::clamp(A.H, 0, MaxSide)});
}

void TQXFormEx::PlaceControls() {
  for (const TPlaced& P : FPlaced) Place(P);
}

// The order of the calls matters: later controls are painted on top, are found first by ControlAt
// and come later in the Tab order. The pointer is only borrowed, so the control must be removed
// before it is destroyed.
void TQXFormEx::AddControl(TQXGraphicControl* Control, const TPlacement& Design, TAnchors Anchors) {
  Control->SetHost(this);
  FControls.push_back(Control);
  FPlaced.push_back({Control, Design, Anchors});
  Place(FPlaced.back());
  Invalidate(Control->BoundsRect());
}

void TQXFormEx::RemoveControl(TQXGraphicControl* Control) {
  if (std::find(FControls.begin(), FControls.end(), Control) == FControls.end()) return;
  Invalidate(Control->BoundsRect());
  Group().Clock.Remove(Control);
  Control->SetHost(nullptr);
  std::erase(FControls, Control);
  std::erase_if(FPlaced, [Control](const TPlaced& P) { return P.Control == Control; });
  // Drops the last pointers to the control silently: it gets no MouseLeave and no
  // SetFocused(false). A control that is not on this window was turned away at the top.
  for (TQXGraphicControl** Held : {&FCapture, &FHover, &FFocused})
    if (*Held == Control) *Held = nullptr;
}

void TQXFormEx::RemoveControls() {
  for (TQXGraphicControl* C : FControls) {
    Group().Clock.Remove(C);
    C->SetHost(nullptr);
  }
  FControls.clear();
  FPlaced.clear();
  FCapture = FHover = FFocused = nullptr;
  InvalidateAll();
}

// Only collects the area and asks Qt for a later paint, so many calls can share one. FDirty is in
// skin pixels, update() in window pixels: at scale 2 the rectangle 10, 10, 20, 15 updates 20 × 10
// pixels at (20, 20).
void TQXFormEx::Invalidate(const TRect& Rect) {
  const QRect R = ToQRect(Rect).intersected(QRect(0, 0, FWidth, FHeight));
  if (R.isEmpty()) return;
  FDirty += R;
  update(ToQRect(ToRect(R), Scale()));
}

// One pass is not enough, as growing over one control may touch another. With R 0..10 and the
// controls 18..30 and 5..20 in that order, the first pass skips the first control and grows to 20;
// the second reaches 30.
void TQXFormEx::ComposeRect(TRect R) {
  // Controls that reach into the rectangle are drawn whole, so the rectangle
  // grows until it covers every control it touches.
  for (bool Grew = true; Grew;) {
    Grew = false;
    for (const TQXGraphicControl* C : FControls)
      if (C->Visible() && Intersects(C->BoundsRect(), R) && !Covers(R, C->BoundsRect())) {
        R = Union(R, C->BoundsRect());
        Grew = true;
      }
  }
  // Cut only after growing, since controls may reach beyond the face while the copy must stay
  // inside it.
  R = TRect{std::max(R.Left, 0), std::max(R.Top, 0), std::min(R.Right, FWidth), std::min(R.Bottom, FHeight)};
  if (R.Empty()) return;
  // The background goes back first, because blending translucent pixels over the old face would
  // apply them twice.
  FBackground.CopyTo(FFace, R.Left, R.Top, R);
  for (TQXGraphicControl* C : FControls)
    if (C->Visible() && Intersects(C->BoundsRect(), R)) C->Paint(FFace, R);
  UpdateScaled(R);
}

void TQXFormEx::UpdateScaled(const TRect& R) {
  const int S = Scale();
  if (S == 1 || FScaled.Empty()) return;
  for (int Y = R.Top; Y < R.Bottom; ++Y) {
    const TColor32* Src = FFace.Scanline(Y) + R.Left;
    TColor32* Row = FScaled.Scanline(Y * S) + R.Left * S;
    // Builds one wide row, then copies it to the S - 1 rows below. At scale 3 the face pixel (2,
    // 1) fills columns 6 to 8 of rows 3 to 5.
    for (int X = 0; X < R.Width(); ++X) std::fill_n(Row + X * S, S, Src[X]);
    for (int K = 1; K < S; ++K)
      std::copy_n(Row, R.Width() * S, FScaled.Scanline(Y * S + K) + R.Left * S);
  }
}

const TQXBitmap32& TQXFormEx::ComposeFace() {
  const QRegion Dirty = FDirty;
  // Emptied before composing, so an Invalidate made while a control paints is kept for the next
  // paint instead of being wiped.
  FDirty = QRegion();
  for (const QRect& R : Dirty) ComposeRect(ToRect(R));
  return FFace;
}

void TQXFormEx::paintEvent(QPaintEvent* Event) {
  ++FPaintCount;
  ComposeFace();
  QPainter Painter(this);
  // Replaces the window's pixels, alpha included; blending would leave old content showing through
  // transparent parts of the face.
  Painter.setCompositionMode(QPainter::CompositionMode_Source);
  const TQXBitmap32& Shown = Scale() > 1 ? FScaled : FFace;
  if (Shown.Empty()) {
    Painter.fillRect(rect(), Qt::black);
    return;
  }
  // A view of the surface's pixels: Format_ARGB32 is TColor32's layout.
  const QImage View(reinterpret_cast<const uchar*>(Shown.Bits()), Shown.Width(), Shown.Height(),
                    Shown.Width() * 4, QImage::Format_ARGB32);
  // The surface is already in window pixels, so source and target are the same rectangle.
  for (const QRect& R : Event->region()) Painter.drawImage(R, View, R);
}

QPoint TQXFormEx::ToClient(QPointF Pos) const {
  const int S = Scale();
  // Rounds down, not toward zero: at scale 2 the window pixel -1 becomes -1, so a captured mouse
  // just outside the left edge is not taken for column 0.
  return QPoint(int(std::floor(Pos.x() / S)), int(std::floor(Pos.y() / S)));
}

// Searches from the last control to the first, so the topmost wins. Hidden and disabled controls
// are passed over, and one beneath them can get the event.
TQXGraphicControl* TQXFormEx::ControlAt(QPoint P) const {
  for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
    TQXGraphicControl* C = *It;
    const TRect& B = C->BoundsRect();
    if (C->Visible() && C->Enabled() && P.x() >= B.Left && P.x() < B.Right && P.y() >= B.Top && P.y() < B.Bottom)
      return C;
  }
  return nullptr;
}

void TQXFormEx::SetHover(TQXGraphicControl* Control) {
  if (Control == FHover) return;
  if (FHover) FHover->MouseLeave();
  FHover = Control;
  if (FHover) FHover->MouseEnter();
}

void TQXFormEx::BackgroundPress(QMouseEvent* Event) {
  const QPoint P = ToClient(Event->position());
  // Only a framed window resizes by its edges, and this goes before the docking drag. The start
  // rectangle is kept in screen pixels.
  if (FFrame) {
    FResizeZone = HitResizeZone(FWidth, FHeight, P.x(), P.y(), 6);
    if (FResizeZone != TResizeZone::None) {
      FResizing = true;
      FResizePress = Event->globalPosition().toPoint();
      FResizeStart = ToRect(geometry());
      return;
    }
  }
  TQXForm::BackgroundPress(Event);
}

bool TQXFormEx::ResizeTo(QPoint GlobalPos) {
  if (!FResizing) return false;
  const int S = Scale();
  const QPoint D = GlobalPos - FResizePress;
  // Keeps the screen position but counts the size in skin pixels: at scale 2 a window at 100 that
  // is 400 wide becomes 100..300.
  const TRect Start{FResizeStart.Left, FResizeStart.Top, FResizeStart.Left + FResizeStart.Width() / S,
                    FResizeStart.Top + FResizeStart.Height() / S};
  // Sizes change in whole pixels of the skin; the fixed edges stay on the screen where they were.
  const TRect R = ResizeRect(Start, FResizeZone, D.x() / S, D.y() / S, MinWidth, MinHeight, MaxWidth, MaxHeight);
  // A moved left edge is worked out from the fixed right one. In that example the right edge is at
  // 500; dragging the left edge by -40 within the limits gives a width of 220, and 500 - 440 puts
  // it at 60.
  const int Left = R.Left == Start.Left ? Start.Left : FResizeStart.Right - R.Width() * S;
  const int Top = R.Top == Start.Top ? Start.Top : FResizeStart.Bottom - R.Height() * S;
  move(Left, Top);
  SetClientSize(R.Width(), R.Height());
  return true;
}

void TQXFormEx::mousePressEvent(QMouseEvent* Event) {
  const QPoint P = ToClient(Event->position());
  TQXGraphicControl* C = FCapture ? FCapture : ControlAt(P);
  if (!C) {
    TQXForm::mousePressEvent(Event);
    return;
  }
  // Set before the call, so a control that releases the mouse inside MouseDown really ends the
  // capture. Further buttons pressed meanwhile go to the same control.
  FCapture = C;
  C->MouseDown(ButtonOf(Event->button()), ShiftState(Event->modifiers()), P.x(), P.y());
}

void TQXFormEx::mouseDoubleClickEvent(QMouseEvent* Event) {
  // The window's own double click starts nothing.
  const QPoint P = ToClient(Event->position());
  TQXGraphicControl* C = FCapture ? FCapture : ControlAt(P);
  if (!C) return;
  // Captures as a press does, so the release that follows reaches the same control.
  FCapture = C;
  C->MouseDoubleClick(ButtonOf(Event->button()), ShiftState(Event->modifiers()), P.x(), P.y());
}

void TQXFormEx::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint Global = Event->globalPosition().toPoint();
  if (ResizeTo(Global) || DragTo(Global)) return;
  const QPoint P = ToClient(Event->position());
  const uint8_t Shift = ShiftState(Event->modifiers());
  // Hover stays frozen during a capture and is worked out again at the first move after it.
  if (FCapture) {
    FCapture->MouseMove(Shift, P.x(), P.y());
    return;
  }
  TQXGraphicControl* C = ControlAt(P);
  SetHover(C);
  if (C) {
    C->MouseMove(Shift, P.x(), P.y());
  } else if (FFrame) {
    setCursor(CursorOf(HitResizeZone(FWidth, FHeight, P.x(), P.y(), 6)));
  }
}

void TQXFormEx::mouseReleaseEvent(QMouseEvent* Event) {
  if (FResizing) {
    FResizing = false;
    return;
  }
  if (EndDrag()) return;
  if (FCapture) {
    TQXGraphicControl* C = FCapture;
    // buttons() no longer holds the released one, so the capture ends with the last button. It is
    // cleared before MouseUp, and C is not used after that call, so the handler may remove the
    // control.
    if (Event->buttons() == Qt::NoButton) FCapture = nullptr;
    const QPoint P = ToClient(Event->position());
    C->MouseUp(ButtonOf(Event->button()), ShiftState(Event->modifiers()), P.x(), P.y());
    return;
  }
  TQXForm::mouseReleaseEvent(Event);
}

void TQXFormEx::wheelEvent(QWheelEvent* Event) {
  // The wheel goes to the control under the mouse, whichever has the capture or the focus. Qt
  // reports 120 for one notch, so 240 gives 2 steps.
  if (TQXGraphicControl* C = ControlAt(ToClient(Event->position())))
    C->MouseWheel(Event->angleDelta().y() / 120, ShiftState(Event->modifiers()));
}

void TQXFormEx::leaveEvent(QEvent*) {
  // A captured control dragged outside the window stays hovered and gets no MouseLeave.
  if (!FCapture) SetHover(nullptr);
}

void TQXFormEx::ReleaseMouse(TQXGraphicControl* Control) {
  // Only the holder can end the capture; a call for another control changes nothing.
  if (FCapture == Control) FCapture = nullptr;
}

void TQXFormEx::PopupMenu(const std::string& MenuId, int X, int Y) {
  const int S = Scale();
  if (OnPopupMenu) OnPopupMenu(MenuId, mapToGlobal(QPoint(X * S, Y * S)));
}

void TQXFormEx::SetCursor(TQXCursor Cursor) {
  // Indexed by TQXCursor's values, so the order must match the enum and a new cursor needs an
  // entry here.
  static constexpr Qt::CursorShape Shapes[] = {Qt::ArrowCursor, Qt::PointingHandCursor, Qt::SizeHorCursor,
                                               Qt::SizeVerCursor, Qt::SizeAllCursor};
  setCursor(Shapes[size_t(Cursor)]);
}

void TQXFormEx::SetFocusedControl(TQXGraphicControl* Control) {
  if (FFocused == Control) return;
  // The old control loses the focus before the new one gets it, so two are never marked focused at
  // once.
  if (FFocused) FFocused->SetFocused(false);
  FFocused = Control;
  if (FFocused) FFocused->SetFocused(true);
}

bool TQXFormEx::FocusNext(bool Backwards) {
  std::vector<TQXGraphicControl*> Ring;
  for (TQXGraphicControl* C : FControls)
    if (C->Focusable() && C->Visible() && C->Enabled()) Ring.push_back(C);
  if (Ring.empty()) return false;
  auto It = std::find(Ring.begin(), Ring.end(), FFocused);
  size_t Next;
  // With no focus, or with it on a control that is now hidden or disabled, the walk starts at the
  // first or last entry. Stepping back adds size - 1 so the unsigned index cannot drop below 0: in
  // a ring of 4, 0 goes to 3.
  if (It == Ring.end()) Next = Backwards ? Ring.size() - 1 : 0;
  else Next = (size_t(It - Ring.begin()) + (Backwards ? Ring.size() - 1 : 1)) % Ring.size();
  SetFocusedControl(Ring[Next]);
  // The index counts all the controls, not just those in Ring.
  NotifyAccessibleFocus(this, int(std::find(FControls.begin(), FControls.end(), FFocused) - FControls.begin()));
  return true;
}

bool TQXFormEx::focusNextPrevChild(bool Next) { return FocusNext(!Next); }

void TQXFormEx::keyPressEvent(QKeyEvent* Event) {
  // The focused control has the first say, then the owner's handler; Qt's own handling runs only
  // when there is no such handler.
  if (FFocused && FFocused->KeyPress(Event->key(), ShiftState(Event->modifiers()))) return;
  if (OnUnhandledKey) OnUnhandledKey(Event);
  else QWidget::keyPressEvent(Event);
}

}  // namespace qx
