// The skinned windows off screen: building the base skin's windows from its
// description (goal under 30 ms), and composing and painting a whole main
// window frame, at scale 1 and 2.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "QXPlayerWindows.h"

namespace {

QApplication& App() {
  static int Argc = 1;
  static char Name[] = "ui_windows_bench";
  static char* Argv[] = {Name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication Instance(Argc, Argv);
  return Instance;
}

void BM_LoadBaseSkin(benchmark::State& State) {
  App();
  qx::TQXPlayerWindows Windows;
  for (auto _ : State) benchmark::DoNotOptimize(Windows.Skin.LoadSkin("Base", "None", true));
}
BENCHMARK(BM_LoadBaseSkin)->Unit(benchmark::kMillisecond);

// Every pixel of the main window composed again and painted into a window-sized image.
void BM_ComposeAndPaintMainFrame(benchmark::State& State) {
  App();
  qx::TQXPlayerWindows Windows;
  Windows.Group.SetScale(int(State.range(0)));
  Windows.Skin.LoadSkin("Base", "None", true);
  QImage Target(Windows.Main.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : State) {
    Windows.Main.Invalidate(qx::TRect{0, 0, Windows.Main.ClientWidth(), Windows.Main.ClientHeight()});
    Windows.Main.render(&Target);
    benchmark::DoNotOptimize(Target.constBits());
  }
}
BENCHMARK(BM_ComposeAndPaintMainFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
