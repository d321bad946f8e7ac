// Every list operation, and loading and saving the native list and M3U, on a
// list of 100 000 entries. Each list operation must stay under 100 ms and
// each load or save under 300 ms.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "QXPlaylist.h"
#include "UDebug.h"
#include "UPlaylist.h"

namespace {

constexpr int kEntries = 100000;
constexpr int kRealFiles = 500;

// A folder of real files that a share of the entries point at, so that the
// size, date and dead-file probes meet both existing and missing files.
const std::string& FileFolder() {
  static const std::string folder = [] {
    std::string path = (std::filesystem::temp_directory_path() / ("qx-playlist-bench-" + std::to_string(getpid())))
                           .string();
    std::filesystem::create_directories(path);
    for (int i = 0; i < kRealFiles; ++i) {
      FILE* f = std::fopen((path + "/" + std::to_string(i) + ".mp3").c_str(), "wb");
      std::fwrite(path.data(), 1, static_cast<size_t>(i % 97), f);
      std::fclose(f);
    }
    qx::SetDebugLogFileName("/dev/null");
    return path;
  }();
  return folder;
}

std::string EntryPath(int i, std::mt19937& random) {
  if (i % 4 == 0) return FileFolder() + "/" + std::to_string(random() % kRealFiles) + ".mp3";
  const unsigned n = random() % (kEntries * 3 / 4);  // some names repeat
  return "/home/user/Music/Artist " + std::to_string(n % 900) + "/Album Ü" + std::to_string(n % 37) + "/" +
         std::to_string(n) + " - Track title.mp3";
}

void Fill(qx::TQXPlaylist& list) {
  std::mt19937 random(42);
  list.Hooks() = {};
  list.Clear();
  for (int i = 0; i < kEntries; ++i) {
    qx::TQXPlaylistItem& item = list.Items().Add();
    item.FileName = EntryPath(i, random);
    item.Caption = "Track " + std::to_string(random() % kEntries) + " – Título";
    item.Length = random() % 600000;
    item.Selected = random() % 2;
  }
  list.SetCurrentItem(kEntries / 2);
}

// Runs Operation on a freshly filled list per iteration.
template <typename TOperation>
void ListOperation(benchmark::State& state, TOperation operation) {
  qx::TQXPlaylist list;
  for (auto _ : state) {
    state.PauseTiming();
    Fill(list);
    state.ResumeTiming();
    operation(list);
    benchmark::DoNotOptimize(list.Count());
  }
}

#define LIST_BENCHMARK(Name, Call) \
  void Name(benchmark::State& state) { ListOperation(state, [](qx::TQXPlaylist& list) { Call; }); } \
  BENCHMARK(Name)->Unit(benchmark::kMillisecond)

// The operations that probe the file system do so on every core: their CPU
// time is that of the whole process, not only of the calling thread.
#define PROBE_BENCHMARK(Name, Call) LIST_BENCHMARK(Name, Call)->MeasureProcessCPUTime()

LIST_BENCHMARK(RemoveSelected, list.RemoveFiles(true));
LIST_BENCHMARK(RemoveUnselected, list.RemoveFiles(false));
PROBE_BENCHMARK(RemoveDead, list.RemoveDeadFiles());
LIST_BENCHMARK(RemoveDuplicated, list.RemoveDuplicatedFiles());
LIST_BENCHMARK(SelectAll, list.SelectAllFiles());
LIST_BENCHMARK(DeselectAll, list.DeselectAllFiles(true));
LIST_BENCHMARK(InvertSelection, list.InvertSelection());
LIST_BENCHMARK(SelectDuplicated, list.SelectDuplicatedFiles());
LIST_BENCHMARK(SortByName, list.Sort(qx::skName));
LIST_BENCHMARK(SortByPath, list.Sort(qx::skPath));
PROBE_BENCHMARK(SortBySize, list.Sort(qx::skSize));
PROBE_BENCHMARK(SortByDate, list.Sort(qx::skDate));
LIST_BENCHMARK(SortByLength, list.Sort(qx::skLength));
LIST_BENCHMARK(Reverse, list.Sort(qx::skReverse));
LIST_BENCHMARK(Randomize, list.Sort(qx::skRandom));
LIST_BENCHMARK(MoveSelected, list.MoveSelected(kEntries / 3));
LIST_BENCHMARK(Clear, list.Clear());

std::string SavedFile(const char* name) { return FileFolder() + "/" + name; }

void SaveNative(benchmark::State& state) {
  qx::TQXPlaylist list;
  Fill(list);
  for (auto _ : state) benchmark::DoNotOptimize(qx::SavePlaylist(list, SavedFile("list.q3l")));
}
BENCHMARK(SaveNative)->Unit(benchmark::kMillisecond);

void LoadNative(benchmark::State& state) {
  qx::TQXPlaylist list;
  Fill(list);
  qx::SavePlaylist(list, SavedFile("list.q3l"));
  for (auto _ : state) {
    qx::TQXPlaylist loaded;
    qx::LoadPlaylist(loaded, SavedFile("list.q3l"), true);
    if (loaded.Count() != kEntries) state.SkipWithError("entries lost");
  }
}
BENCHMARK(LoadNative)->Unit(benchmark::kMillisecond);

void LoadM3U(benchmark::State& state) {
  qx::TQXPlaylist list;
  Fill(list);
  std::string text = "#EXTM3U\r\n";
  for (int i = 0; i < list.Count(); ++i) {
    const qx::TQXPlaylistItem& item = list.Items()[i];
    text += "#EXTINF:" + std::to_string(item.Length / 1000) + "," + item.Caption + "\r\n" + item.FileName + "\r\n";
  }
  FILE* f = std::fopen(SavedFile("list.m3u").c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  for (auto _ : state) {
    qx::TQXPlaylist loaded;
    qx::LoadPlaylist(loaded, SavedFile("list.m3u"), true);
    if (loaded.Count() != kEntries) state.SkipWithError("entries lost");
  }
}
BENCHMARK(LoadM3U)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code error;
  std::filesystem::remove_all(FileFolder(), error);
  return 0;
}
