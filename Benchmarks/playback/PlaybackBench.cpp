// CPU time (user + system, every thread) of playing a 20-second MP3 in real
// time to a null audio output: quavix3-tool's own graph with the equaliser and
// pre-amplifier on, against gst-launch-1.0 playbin with a fake audio sink, on
// the same file in the same run. Both run as child processes, start-up
// included, so that neither side is charged for the other's set-up.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "QXConfig.h"

namespace {

struct TFiles {
  std::string Folder;
  std::string Mp3;
  std::string Settings;
};

const TFiles& Files() {
  static const TFiles files = [] {
    TFiles f;
    f.Folder = (std::filesystem::temp_directory_path() / ("qx-playback-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(f.Folder);
    f.Mp3 = f.Folder + "/twenty.mp3";
    f.Settings = f.Folder + "/settings.xml";
    const std::string make = "gst-launch-1.0 -q audiotestsrc num-buffers=862 samplesperbuffer=1024 wave=sine freq=440 "
                             "! audio/x-raw,rate=44100,channels=2 ! audioconvert ! lamemp3enc ! filesink location='" +
                             f.Mp3 + "'";
    if (std::system(make.c_str()) != 0) std::fprintf(stderr, "cannot make %s\n", f.Mp3.c_str());
    qx::WriteFileAtomically(f.Settings,
                            "<Quavix3.Configuration><playback><audio output='null'/><video output='null'/>"
                            "<filters><blacklist/></filters></playback></Quavix3.Configuration>");
    return f;
  }();
  return files;
}

// Runs Command through the shell and returns the CPU seconds of it and its children.
double ChildCpuSeconds(const std::string& command) {
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", (command + " >/dev/null 2>&1").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double gPeerSeconds = 0;

void Report(benchmark::State& state, double seconds) {
  state.SetIterationTime(seconds);
  state.counters["cpu_ms"] = seconds * 1000;
}

void BM_PlaybinFakeSink(benchmark::State& state) {
  const TFiles& f = Files();
  for (auto _ : state) {
    gPeerSeconds = ChildCpuSeconds("gst-launch-1.0 -q playbin uri='file://" + f.Mp3 +
                                   "' audio-sink='fakesink sync=true' video-sink=fakesink");
    Report(state, gPeerSeconds);
  }
}

void BM_Quavix3OwnGraphEqualiserOn(benchmark::State& state) {
  const TFiles& f = Files();
  for (auto _ : state) {
    const double seconds = ChildCpuSeconds(std::string(QX_TOOL_PATH) + " play '" + f.Mp3 + "' --audio-out null --settings '" +
                                           f.Settings + "' --bands 60,40,20,0,-20,-20,0,20,40,60 --preamp 90");
    Report(state, seconds);
    if (gPeerSeconds > 0) state.counters["ratio_vs_playbin"] = seconds / gPeerSeconds;
  }
}

BENCHMARK(BM_PlaybinFakeSink)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quavix3OwnGraphEqualiserOn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
