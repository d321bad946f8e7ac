#include "USplash.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "QXSkinResources.h"
#include "QXX11.h"

namespace qx {

TfrmSplash::TfrmSplash(TQXFormGroup& Group) : TQXFormEx(Group) {
  setWindowFlag(Qt::SplashScreen);
  TQXBitmap32 Picture;
  LoadPNGFromResource(Picture, "SPLASH");
  const int X = (Width - Picture.Width()) / 2, Y = (Height - Picture.Height()) / 2;
  const TRect All{0, 0, Picture.Width(), Picture.Height()};
  TQXBitmap32 Placed(Width, Height);
  Picture.CopyTo(Placed, X, Y, All);
  Background().SetSize(Width, Height);
  if (CompositorRunning()) {
    // The compositor blends the picture's own alpha with the desktop.
    Background() = Placed;
  } else {
    // Without one the opaque pixels are the window's shape, on black.
    Background().Clear(0xFF000000);
    Picture.DrawTo(Background(), X, Y);
  }
  SizeToBackground();
  if (!CompositorRunning() && !Picture.Empty()) SetShape(RegionFromAlpha(Placed));
}

void TfrmSplash::ShowFor(int Ms) {
  if (const QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  show();
  repaint();
  QTimer::singleShot(Ms, this, [this] { hide(); });
}

}  // namespace qx
