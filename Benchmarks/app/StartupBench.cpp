// Start-up of the player against Audacious and qmmp: the time from starting
// the process to its first viewable top-level window on the X server, and its
// memory (resident and proportional set) a second later. Every player starts
// with a home folder of its own, made once per benchmark and kept across its
// iterations after one untimed start (so no first-run work is timed), with no
// file to open and its splash off where it has one.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <signal.h>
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

using TClock = std::chrono::steady_clock;

constexpr int WindowTimeoutMs = 20000;

std::string Which(const std::string& Program) {
  if (Program.find('/') != std::string::npos) return Program;
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin";
  for (size_t start = 0; start <= folders.size();) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + Program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// A fresh home with the XDG folders inside; the player's settings turn the splash off.
std::string MakeHome(const std::string& Name) {
  const std::string home = std::filesystem::temp_directory_path() / ("qxbench-" + Name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home + "/.local/share/Morvane/Quavix3");
  std::filesystem::create_directories(home + "/runtime");
  std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
  std::ofstream(home + "/.local/share/Morvane/Quavix3/Settings.xml")
      << "<Quavix3.Configuration><general><splashscreen>0</splashscreen></general></Quavix3.Configuration>";
  return home;
}

pid_t Start(const std::string& Executable, const std::string& Home) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setenv("HOME", Home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (Home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (Home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (Home + "/.cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (Home + "/runtime").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  freopen("/dev/null", "w", stdout);
  freopen("/dev/null", "w", stderr);
  execl(Executable.c_str(), Executable.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

long WindowPid(Display* X, Window W) {
  static const Atom PidAtom = XInternAtom(X, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(X, W, PidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && count == 1)
    pid = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return pid;
}

// A viewable top-level window (or a viewable child of one, for reparenting
// toolkits) that belongs to Pid.
bool HasViewableWindow(Display* X, pid_t Pid) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(X, DefaultRootWindow(X), &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(X, children[i], &attributes) && attributes.map_state == IsViewable &&
        attributes.width > 1 && WindowPid(X, children[i]) == Pid)
      found = true;
  }
  if (children) XFree(children);
  return found;
}

long MemoryKb(pid_t Pid, const std::string& File, const std::string& Field) {
  std::ifstream in("/proc/" + std::to_string(Pid) + "/" + File);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(Field, 0) == 0) return std::atol(line.c_str() + Field.size());
  return 0;
}

void Stop(pid_t Pid) {
  kill(Pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(Pid, nullptr, WNOHANG) == Pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(Pid, SIGKILL);
  waitpid(Pid, nullptr, 0);
}

// One start: seconds to the first viewable window (negative on time-out).
double TimedStart(Display* X, const std::string& Executable, const std::string& Home, long& RssKb, long& PssKb) {
  const auto started = TClock::now();
  const pid_t pid = Start(Executable, Home);
  double seconds = -1;
  while (TClock::now() - started < std::chrono::milliseconds(WindowTimeoutMs)) {
    if (HasViewableWindow(X, pid)) {
      seconds = std::chrono::duration<double>(TClock::now() - started).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  RssKb = MemoryKb(pid, "status", "VmRSS:");
  PssKb = MemoryKb(pid, "smaps_rollup", "Pss:");
  Stop(pid);
  return seconds;
}

void BM_ColdStart(benchmark::State& State, const std::string& Program, const std::string& Name) {
  const std::string executable = Which(Program);
  Display* X = XOpenDisplay(nullptr);
  if (executable.empty() || !X) {
    State.SkipWithError(executable.empty() ? (Program + " is not installed").c_str() : "no X server");
    if (X) XCloseDisplay(X);
    return;
  }
  const std::string home = MakeHome(Name);
  long rss = 0, pss = 0;
  TimedStart(X, executable, home, rss, pss);  // first-run work stays out of the figures
  long rssSum = 0, pssSum = 0;
  for (auto _ : State) {
    const double seconds = TimedStart(X, executable, home, rss, pss);
    if (seconds < 0) {
      State.SkipWithError("no window appeared");
      break;
    }
    State.SetIterationTime(seconds);
    rssSum += rss;
    pssSum += pss;
  }
  const double n = static_cast<double>(std::max<int64_t>(State.iterations(), 1));
  State.counters["rss_MiB"] = rssSum / 1024.0 / n;
  State.counters["pss_MiB"] = pssSum / 1024.0 / n;
  XCloseDisplay(X);
  std::filesystem::remove_all(home);
}

BENCHMARK_CAPTURE(BM_ColdStart, quavix3, QX_PLAYER, "quavix3")
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdStart, audacious, "audacious", "audacious")
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdStart, qmmp, "qmmp", "qmmp")
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
