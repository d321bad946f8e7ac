/*
 * Puts up the splash picture and starts a clock; Finish then hands the window to a timer that
 * closes it.
 */
#include "USplash.h"

#include <QApplication>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>

#include "QXSkinResources.h"

namespace qx {

TfrmSplash::TfrmSplash() {
  const std::string_view png = FindResource("SPLASH");
  QPixmap picture;
  picture.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<uint>(png.size()), "PNG");
  FScreen = std::make_unique<QSplashScreen>(picture);
  FScreen->show();
  // Lets the window paint before start-up work continues.
  QApplication::processEvents();
  FShown.start();
}

TfrmSplash::~TfrmSplash() = default;

void TfrmSplash::Finish() {
  QSplashScreen* screen = FScreen.release();
  // After 300 ms this waits 700 more; after 1000, none.
  QTimer::singleShot(std::max<qint64>(SplashMinimumMs - FShown.elapsed(), 0), screen, [screen] {
    screen->close();
    screen->deleteLater();
  });
}

}  // namespace qx
