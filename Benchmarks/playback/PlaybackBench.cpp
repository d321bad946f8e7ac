// CPU time (user + system, every thread) of playing a 20-second MP3 in real
// time to a null audio output: quavix3-tool's own graph with the equaliser and
// pre-amplifier on, against gst-launch-1.0 playbin with a fake audio sink, on
// the same file in the same run. Both run as child processes, start-up
// included, so that neither side is charged for the other's set-up.
//
// Two files: one as encoders write them to disk (with a Xing header that
// gives the length), one as a stream encoder leaves it (no header: the player
// then probes the length with a second, short pre-roll at open).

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
  std::string Mp3[2];  // with and without a Xing header
  std::string Settings;
};

void MakeMp3(const std::string& file, const char* muxer) {
  const std::string make = "gst-launch-1.0 -q audiotestsrc num-buffers=862 samplesperbuffer=1024 wave=sine freq=440 "
                           "! audio/x-raw,rate=44100,channels=2 ! audioconvert ! lamemp3enc ! " +
                           std::string(muxer) + "filesink location='" + file + "'";
  if (std::system(make.c_str()) != 0) std::fprintf(stderr, "cannot make %s\n", file.c_str());
}

const TFiles& Files() {
  static const TFiles files = [] {
    TFiles f;
    f.Folder = (std::filesystem::temp_directory_path() / ("qx-playback-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(f.Folder);
    f.Mp3[0] = f.Folder + "/twenty-xing.mp3";
    f.Mp3[1] = f.Folder + "/twenty-bare.mp3";
    f.Settings = f.Folder + "/settings.xml";
    MakeMp3(f.Mp3[0], "xingmux ! ");
    MakeMp3(f.Mp3[1], "");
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

double gPeerSeconds[2] = {};

void Report(benchmark::State& state, double seconds) {
  state.SetIterationTime(seconds);
  state.counters["cpu_ms"] = seconds * 1000;
}

void BM_PlaybinFakeSink(benchmark::State& state) {
  const TFiles& f = Files();
  const int file = static_cast<int>(state.range(0));
  for (auto _ : state) {
    gPeerSeconds[file] = ChildCpuSeconds("gst-launch-1.0 -q playbin uri='file://" + f.Mp3[file] +
                                         "' audio-sink='fakesink sync=true' video-sink=fakesink");
    Report(state, gPeerSeconds[file]);
  }
}

void BM_Quavix3OwnGraphEqualiserOn(benchmark::State& state) {
  const TFiles& f = Files();
  const int file = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const double seconds = ChildCpuSeconds(std::string(QX_TOOL_PATH) + " play '" + f.Mp3[file] +
                                           "' --audio-out null --settings '" + f.Settings +
                                           "' --bands 60,40,20,0,-20,-20,0,20,40,60 --preamp 90");
    Report(state, seconds);
    if (gPeerSeconds[file] > 0) state.counters["ratio_vs_playbin"] = seconds / gPeerSeconds[file];
  }
}

// Argument 0: the file with a Xing header; 1: the bare one. Each peer run
// comes right before the player's run on the same file.
BENCHMARK(BM_PlaybinFakeSink)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quavix3OwnGraphEqualiserOn)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaybinFakeSink)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quavix3OwnGraphEqualiserOn)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
