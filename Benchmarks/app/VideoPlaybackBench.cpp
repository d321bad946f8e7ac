// Playing a 1080p H.264 file for 20 seconds in the video window against mpv
// and gst-play-1.0 on the same file and the same X server: the processor
// time (user + system, every thread) each player used. The file (20 s of a
// moving test picture, x264) is made once per run with GStreamer's encoder.
// Run under one X server, e.g.
//   xvfb-run -s "-screen 0 1920x1080x24" video_playback_bench

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int PlaySeconds = 20;

// The folder of the run, removed when the program ends.
struct TRunFolder {
  std::filesystem::path Path;
  ~TRunFolder() {
    std::error_code error;
    std::filesystem::remove_all(Path, error);
  }
};

const std::filesystem::path& Folder() {
  static const TRunFolder folder{[] {
    const auto path = std::filesystem::temp_directory_path() / ("qxvideobench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path / "runtime");
    std::filesystem::permissions(path / "runtime", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(path / "data/Morvane/Quavix3");
    std::ofstream(path / "data/Morvane/Quavix3/Settings.xml")
        << "<Quavix3.Configuration><general splashscreen='0'/></Quavix3.Configuration>";
    return path;
  }()};
  return folder.Path;
}

const std::string& Clip() {
  static const std::string clip = [] {
    const std::string path = (Folder() / "1080p.mkv").string();
    const std::string command =
        "gst-launch-1.0 -q videotestsrc horizontal-speed=4 num-buffers=" + std::to_string(PlaySeconds * 25 + 25) +
        " ! video/x-raw,width=1920,height=1080,framerate=25/1 ! x264enc speed-preset=ultrafast bitrate=6000"
        " ! h264parse ! matroskamux ! filesink location=" + path;
    return std::system(command.c_str()) == 0 ? path : std::string();
  }();
  return clip;
}

// Runs Arguments for PlaySeconds, ends it, and returns its processor seconds
// (negative when it could not run or ended early).
double CpuSeconds(const std::vector<std::string>& Arguments) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Our player gets folders of its own (no splash, no saved list); the
    // peers keep the user's environment.
    if (Arguments.front() == QX_PLAYER) {
      const std::string folder = Folder().string();
      setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (const std::string& argument : Arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::seconds(PlaySeconds));
  const bool running = waitpid(pid, nullptr, WNOHANG) == 0;
  kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!running) return -1;
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_Play(benchmark::State& State, std::vector<std::string> Arguments) {
  if (!std::getenv("DISPLAY") || Clip().empty()) {
    State.SkipWithError(Clip().empty() ? "the clip could not be made" : "no X server");
    return;
  }
  Arguments.push_back(Clip());
  for (auto _ : State) {
    const double cpu = CpuSeconds(Arguments);
    if (cpu < 0) {
      State.SkipWithError((Arguments.front() + " did not play").c_str());
      break;
    }
    State.SetIterationTime(cpu);
    State.counters["cpu_percent"] = 100 * cpu / PlaySeconds;
  }
}

BENCHMARK_CAPTURE(BM_Play, quavix3, std::vector<std::string>{QX_PLAYER})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Play, mpv, std::vector<std::string>{"mpv", "--no-config", "--no-audio"})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Play, mpv_x11, std::vector<std::string>{"mpv", "--no-config", "--no-audio", "--vo=x11"})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Play, gst_play, std::vector<std::string>{"gst-play-1.0", "--no-interactive"})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
