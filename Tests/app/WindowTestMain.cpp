/*
 * Supplies the main() and the event pump that window tests link against, running the tests on a
 * display of their own.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include "AppTestSupport.h"
#include "UError.h"
#include "WindowTestSupport.h"

namespace qxtest {

bool Pump(const std::function<bool()>& Condition, int TimeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!Condition()) {
    if (clock.elapsed() > TimeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace qxtest

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Declared before the application object, so the display exists when Qt connects and goes away
  // last.
  const qxtest::TPrivateDisplay display;
  qx::TQXApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
