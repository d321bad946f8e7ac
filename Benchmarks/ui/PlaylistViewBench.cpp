// The playlist window off screen (Qt's offscreen platform), base skin:
// - one full frame of the list drawn anew and composed, with 100 and with
//   100 000 entries (the goal: the same cost within 20 %);
// - a page scrolled (Page Down) and composed at 100 000 entries;
// - a folder of 10 000 small WAV files added: until the list shows them
//   (search, append, one composed frame), and until every title and length
//   is in (the background jobs' results written on this thread).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QtCore/qnamespace.h>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "QXPlayerWindows.h"
#include "QXPlaylistCommands.h"
#include "QXPlaylistThread.h"

namespace {

QApplication& App() {
  static int Argc = 1;
  static char Name[] = "ui_playlist_bench";
  static char* Argv[] = {Name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication Instance(Argc, Argv);
  return Instance;
}

void Fill(qx::TQXPlaylist& List, int Count) {
  qx::TQXUpdateBracket Bracket(List.Items());
  List.Items().Reserve(Count);
  for (int I = 0; I < Count; ++I) {
    qx::TQXPlaylistItem& Item = List.Items().Add();
    Item.Caption = "Some Artist - A Rather Long Song Title Number " + std::to_string(I);
    Item.FileName = "/music/" + std::to_string(I) + ".mp3";
    List.SetItemLength(I, 180000 + I);
  }
}

// The playlist window with the base skin, its list holding Count entries.
struct TListWindow {
  explicit TListWindow(int Count) {
    Windows.Skin.LoadSkin("Base", "None", true);
    Windows.Playlist.SetClientSize(275, 400);
    Fill(Windows.PlaylistView.List(), Count);
    Windows.Playlist.ComposeFace();
  }
  void Frame() {
    Windows.Playlist.Invalidate(qx::TRect{0, 0, Windows.Playlist.ClientWidth(), Windows.Playlist.ClientHeight()});
    benchmark::DoNotOptimize(Windows.Playlist.ComposeFace().Bits());
  }
  QApplication& Application = App();  // before any window
  qx::TQXPlayerWindows Windows;
};

void BM_PaintListFrame(benchmark::State& State) {
  TListWindow W(int(State.range(0)));
  W.Windows.PlaylistView.List().SetTopIndex(int(State.range(0)) / 2);
  for (auto _ : State) {
    W.Windows.PlaylistView.ListChanged();
    W.Frame();
  }
}
BENCHMARK(BM_PaintListFrame)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ScrollPage(benchmark::State& State) {
  TListWindow W(int(State.range(0)));
  qx::TQXPlaylist& List = W.Windows.PlaylistView.List();
  for (auto _ : State) {
    if (List.SelectedIndex() >= List.Count() - 1) W.Windows.PlaylistView.KeyPress(Qt::Key_Home, 0);
    W.Windows.PlaylistView.KeyPress(Qt::Key_PageDown, 0);
    W.Frame();
  }
}
BENCHMARK(BM_ScrollPage)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// 10 000 WAV files of 0.1 s (8 kHz mono 16-bit) in one folder, made once.
std::string WavFolder() {
  static const std::string Folder = [] {
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() / "qx-bench-10000-wav";
    if (std::filesystem::exists(Dir / "09999.wav")) return Dir.string();
    std::filesystem::create_directories(Dir);
    const uint32_t DataBytes = 1600, Rate = 8000, ByteRate = 16000;
    auto U32 = [](std::ofstream& Out, uint32_t V) { Out.write(reinterpret_cast<const char*>(&V), 4); };
    auto U16 = [](std::ofstream& Out, uint16_t V) { Out.write(reinterpret_cast<const char*>(&V), 2); };
    const std::string Silence(DataBytes, '\0');
    for (int I = 0; I < 10000; ++I) {
      char Name[16];
      std::snprintf(Name, sizeof Name, "%05d.wav", I);
      std::ofstream Out(Dir / Name, std::ios::binary);
      Out.write("RIFF", 4);
      U32(Out, 36 + DataBytes);
      Out.write("WAVEfmt ", 8);
      U32(Out, 16);
      U16(Out, 1);
      U16(Out, 1);
      U32(Out, Rate);
      U32(Out, ByteRate);
      U16(Out, 2);
      U16(Out, 16);
      Out.write("data", 4);
      U32(Out, DataBytes);
      Out.write(Silence.data(), DataBytes);
    }
    return Dir.string();
  }();
  return Folder;
}

// Results of the title jobs, run on this thread as the window's event loop would.
class TTaskQueue {
 public:
  void Post(std::function<void()> Task) {
    std::lock_guard Lock(FMutex);
    FTasks.push_back(std::move(Task));
    FReady.notify_one();
  }
  void RunUntil(const std::function<bool()>& Done) {
    while (!Done()) {
      std::unique_lock Lock(FMutex);
      FReady.wait_for(Lock, std::chrono::milliseconds(20), [&] { return !FTasks.empty(); });
      std::deque<std::function<void()>> Tasks;
      Tasks.swap(FTasks);
      Lock.unlock();
      for (auto& Task : Tasks) Task();
    }
  }

 private:
  std::mutex FMutex;
  std::condition_variable FReady;
  std::deque<std::function<void()>> FTasks;
};

void BM_AddFolder(benchmark::State& State) {
  const bool UntilTitles = State.range(0) != 0;
  const std::string Folder = WavFolder();
  App();
  for (auto _ : State) {
    State.PauseTiming();
    auto W = std::make_unique<TListWindow>(0);
    qx::TQXPlaylist& List = W->Windows.PlaylistView.List();
    TTaskQueue Queue;
    qx::TQXMetadataOptions Options;
    Options.Post = [&Queue](std::function<void()> Task) { Queue.Post(std::move(Task)); };
    qx::TQXPlaylistThread Jobs(List, std::move(Options));
    List.Hooks().OnRequestMetadata = [&Jobs](int Index, bool Title, bool Length) { Jobs.Start(Index, Title, Length); };
    State.ResumeTiming();
    qx::AddFolderFromDialog(List, Folder, true, true, true);
    W->Frame();
    if (UntilTitles) Queue.RunUntil([&] { return Jobs.Pending() == 0; });
    State.PauseTiming();
    if (List.Count() != 10000 || (UntilTitles && List.Items()[9999].Length != 100)) State.SkipWithError("wrong list");
    W.reset();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_AddFolder)->ArgName("until_titles")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
