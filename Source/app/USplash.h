#pragma once
// The splash window: the built-in picture on a borderless window in the middle
// of the screen, shown while start-up goes on and kept up at least a second.

#include <QElapsedTimer>
#include <memory>

class QSplashScreen;

namespace qx {

inline constexpr int SplashMinimumMs = 1000;

class TfrmSplash {
 public:
  TfrmSplash();
  ~TfrmSplash();
  // Closes the splash once it has been up SplashMinimumMs, without blocking.
  void Finish();

 private:
  std::unique_ptr<QSplashScreen> FScreen;
  QElapsedTimer FShown;
};

}  // namespace qx
