// Subtitle loading and lookup costs the player pays: a large SubRip file
// read at media open, a typical 100 KB file of each format (detection plus
// reading), and the lookup at every 40 ms media-timer tick.
//
// Targets: 10 MB SubRip under 0.5 s, in UTF-8 or a legacy code page; 100 KB of any format under 20 ms;
// lookup far below a tick.

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "SubtitleSamples.h"
#include "USubtitles.h"
#include "USubtitlesRead.h"

namespace {

std::string TempPath(const std::string& name) {
  const char* dir = getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/qx-subtitle-bench-" + std::to_string(getpid()) + "-" + name;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string Clock(int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", static_cast<long long>(ms / 3600000),
                static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return text;
}

// A SubRip file of at least Bytes bytes, two lines of text per entry.
std::string SubRipText(size_t bytes, int* entries) {
  std::string text;
  int n = 0;
  while (text.size() < bytes) {
    ++n;
    const int64_t start = int64_t{n} * 3000;
    text += std::to_string(n) + "\r\n" + Clock(start) + " --> " + Clock(start + 2500) +
            "\r\n<i>Line number " + std::to_string(n) + " of a rather long film</i>\r\nand its second line\r\n\r\n";
  }
  if (entries) *entries = n;
  return text;
}

void BM_LoadSubRip10MB(benchmark::State& state) {
  const std::string path = TempPath("big.srt");
  int entries = 0;
  WriteText(path, SubRipText(10u << 20, &entries));
  for (auto _ : state) {
    std::unique_ptr<qx::TSubtitles> track;
    if (!qx::LoadSubtitles(track, path, 0, false, true, 0) || track->Count() != entries)
      state.SkipWithError("the file did not load completely");
    benchmark::DoNotOptimize(track);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (10 << 20));
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadSubRip10MB)->Unit(benchmark::kMillisecond);

// The same size in a code page that is not UTF-8 (Cyrillic in Windows-1251):
// the charset detector and the conversion come on top of reading.
std::string ToWindows1251(const std::string& utf8) {
  const iconv_t cd = iconv_open("WINDOWS-1251", "UTF-8");
  std::string out(utf8.size(), '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size(), outLeft = out.size();
  char* to = out.data();
  iconv(cd, &in, &inLeft, &to, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

void BM_LoadSubRip10MBWindows1251(benchmark::State& state) {
  const std::string path = TempPath("big1251.srt");
  std::string text;
  int entries = 0;
  for (const char* line = "\r\nЯ не знаю, где он сейчас находится.\r\n\r\n"; text.size() < (10u << 20);) {
    ++entries;
    text += std::to_string(entries) + "\r\n" + Clock(entries * 3000) + " --> " + Clock(entries * 3000 + 2500) + line;
  }
  WriteText(path, ToWindows1251(text));
  for (auto _ : state) {
    std::unique_ptr<qx::TSubtitles> track;
    if (!qx::LoadSubtitles(track, path, 0, false, true, 0) || track->Count() != entries ||
        track->Items(0).Text != "Я не знаю, где он сейчас находится.")
      state.SkipWithError("the file did not load completely");
    benchmark::DoNotOptimize(track);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (10 << 20));
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadSubRip10MBWindows1251)->Unit(benchmark::kMillisecond);

// Each format's sample repeated to about 100 KB.
void BM_DetectAndRead100KB(benchmark::State& state, const qxtest::TSubtitleSample* sample) {
  std::string text;
  while (text.size() < 100 * 1024) text += sample->Text;
  const std::string path = TempPath("format" + std::to_string(sample->Format));
  WriteText(path, text);
  for (auto _ : state) {
    std::unique_ptr<qx::TSubtitles> track;
    if (!qx::LoadSubtitles(track, path, 0, false, true, sample->FrameRate) || track->FormatIndex() != sample->Format)
      state.SkipWithError("not read as its own format");
    benchmark::DoNotOptimize(track);
  }
  std::remove(path.c_str());
}

// The media timer asks at every tick; the walk stops at the first entry that
// has not ended, so late positions in a long track cost the most.
void BM_TextAtEveryTick(benchmark::State& state) {
  const std::string path = TempPath("tick.srt");
  std::string text;
  for (int n = 1; n <= 5000; ++n)
    text += std::to_string(n) + "\n" + Clock(n * 1000) + " --> " + Clock(n * 1000 + 800) + "\nLine\n\n";
  WriteText(path, text);
  std::unique_ptr<qx::TSubtitles> track;
  qx::LoadSubtitles(track, path, 0, false, true, 0);
  std::remove(path.c_str());
  if (!track || track->Count() != 5000) state.SkipWithError("track did not load");
  int32_t time = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(qx::GetSubtitleText(track.get(), time));
    time += 40;
    if (time > 5001000) time = static_cast<int32_t>(state.range(0));
  }
}
BENCHMARK(BM_TextAtEveryTick)->Arg(0)->Arg(4900000)->Unit(benchmark::kMicrosecond);

const bool kRegistered = [] {
  for (const qxtest::TSubtitleSample& sample : qxtest::SubtitleSamples()) {
    const std::string name = "BM_DetectAndRead100KB/" + std::to_string(sample.Format) + ":" +
                             std::string(qx::SubtitleFormatName(sample.Format));
    benchmark::RegisterBenchmark(name.c_str(), BM_DetectAndRead100KB, &sample)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
