// Tags plus stream information of 1 000 MP3 files: our readers against TagLib
// reading the same files, in the same run. The files are made by GStreamer
// once (three kinds: ID3v2.3 with an ID3v1 trailer and a Xing header, ID3v2.4,
// no tag) and copied; the page cache is warm for both sides.

#include <benchmark/benchmark.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "QXMPEGAudioTag.h"

namespace {

// Both benchmarks walk one shared set of files, built when either first asks for its paths and
// deleted at program exit. They fetch the paths before entering the timed loop, so encoding and
// copying cost nothing in the figures. One iteration opens every file once: the reported time is
// for a whole pass, and the item count turns it into files per second.
constexpr int kFiles = 1000;

struct TBenchFiles {
  std::filesystem::path Folder;
  std::vector<std::string> Paths;

  TBenchFiles() {
    Folder = std::filesystem::temp_directory_path() / ("quavix3-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
    const std::string sine =
        "gst-launch-1.0 -q audiotestsrc num-buffers=430 ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! ";
    const std::vector<std::string> kinds = {
        "lamemp3enc ! xingmux ! taginject tags=title=Bench,artist=Quavix3,album=Tones ! "
        "id3mux v2-version=3 write-v1=true",
        "lamemp3enc target=bitrate bitrate=192 cbr=true ! taginject tags=title=Bench,artist=Quavix3 ! id3v2mux",
        "lamemp3enc target=bitrate bitrate=128 cbr=true"};
    for (size_t k = 0; k < kinds.size(); ++k) {
      const std::string source = (Folder / ("source" + std::to_string(k) + ".mp3")).string();
      if (std::system((sine + kinds[k] + " ! filesink location=" + source).c_str()) != 0) std::abort();
    }
    for (int i = 0; i < kFiles; ++i) {
      const std::filesystem::path path = Folder / ("file" + std::to_string(i) + ".mp3");
      // The kinds take turns: file0 and file3 copy source0, file1 copies source1. Of 1000 files,
      // 334 are of the first kind and 333 of each other.
      std::filesystem::copy_file(Folder / ("source" + std::to_string(i % kinds.size()) + ".mp3"), path);
      Paths.push_back(path.string());
    }
  }
  ~TBenchFiles() { std::filesystem::remove_all(Folder); }
};

const TBenchFiles& Files() {
  // Built on the first call only; the reference stays valid until exit, when the destructor
  // removes the folder.
  static const TBenchFiles files;
  return files;
}

void BM_Quavix3(benchmark::State& state) {
  const auto& paths = Files().Paths;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      const qx::TQXMPEGAudioTag tag(path);
      // Using the results keeps the compiler from dropping the reads as dead code.
      benchmark::DoNotOptimize(tag.Duration);
      benchmark::DoNotOptimize(tag.ID3v2.Title.size() + tag.ID3v1.Title.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(paths.size()));
}

void BM_TagLib(benchmark::State& state) {
  const auto& paths = Files().Paths;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      // The true asks for the stream properties; without it audioProperties() would return null
      // below.
      TagLib::MPEG::File file(path.c_str(), true, TagLib::AudioProperties::Average);
      benchmark::DoNotOptimize(file.audioProperties()->lengthInMilliseconds());
      benchmark::DoNotOptimize(file.tag()->title().size());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(paths.size()));
}

}  // namespace

BENCHMARK(BM_Quavix3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagLib)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
