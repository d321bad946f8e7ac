#include "AppTestSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace qxtest {

namespace {

void SetEnv(const char* Name, const std::string& Value) { setenv(Name, Value.c_str(), 1); }

}  // namespace

std::string SettingsXml(const std::string& Extra) {
  return "<Quavix3.Configuration><general splashscreen='0'/><playback><audio output='null'/>"
         "<video output='null'/><filters><blacklist/></filters></playback>" +
         Extra + "</Quavix3.Configuration>";
}

TPlayerEnvironment::TPlayerEnvironment(const std::string& SettingsBody) {
  std::filesystem::create_directories(FDir.File("runtime"));
  std::filesystem::permissions(FDir.File("runtime"), std::filesystem::perms::owner_all);
  SetEnv("XDG_DATA_HOME", FDir.File("data"));
  SetEnv("XDG_CONFIG_HOME", FDir.File("config"));
  SetEnv("XDG_RUNTIME_DIR", FDir.File("runtime"));
  std::filesystem::create_directories(FDir.File("data/Morvane/Quavix3/Playlists"));
  if (!SettingsBody.empty()) WriteFile(SettingsFile(), SettingsBody);
}

TPlayerEnvironment::~TPlayerEnvironment() {
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_RUNTIME_DIR");
}

std::string TPlayerEnvironment::SettingsFile() const { return FDir.File("data/Morvane/Quavix3/Settings.xml"); }

std::string TPlayerEnvironment::DefaultPlaylist() const {
  return FDir.File("data/Morvane/Quavix3/Playlists/Default.q3l");
}

TPlayerProcess::TPlayerProcess(const std::vector<std::string>& Arguments) {
  FPid = fork();
  if (FPid != 0) return;
  std::vector<char*> argv{const_cast<char*>(QX_PLAYER)};
  for (const std::string& argument : Arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(QX_PLAYER, argv.data());
  _exit(127);
}

TPlayerProcess::~TPlayerProcess() {
  if (Running()) {
    Terminate();
    if (Running()) kill(FPid, SIGKILL);
    Wait(2000);
  }
}

int TPlayerProcess::Wait(int TimeoutMs) {
  WaitUntil([this] { return !Running(); }, TimeoutMs);
  return Running() ? -1 : FStatus;
}

bool TPlayerProcess::Running() {
  if (FPid <= 0 || FStatus >= 0) return false;
  int status = 0;
  if (waitpid(FPid, &status, WNOHANG) != FPid) return true;
  FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

int TPlayerProcess::Terminate() {
  if (Running()) kill(FPid, SIGTERM);
  return Wait(10000);
}

TPrivateDisplay::TPrivateDisplay() {
  if (const char* display = std::getenv("DISPLAY")) FOldDisplay = display;
  for (int n = 200 + getpid() % 300; n < 1000; ++n) {
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    if (std::filesystem::exists(lock) || std::filesystem::exists(socket)) continue;
    FPid = fork();
    if (FPid == 0) {
      const std::string name = ":" + std::to_string(n);
      freopen("/dev/null", "w", stderr);
      execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    if (WaitUntil([&] { return std::filesystem::exists(socket); }, 5000)) {
      setenv("DISPLAY", (":" + std::to_string(n)).c_str(), 1);
      return;
    }
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    FPid = -1;
    return;
  }
}

TPrivateDisplay::~TPrivateDisplay() {
  if (FPid <= 0) return;
  kill(FPid, SIGTERM);
  waitpid(FPid, nullptr, 0);
  if (FOldDisplay.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", FOldDisplay.c_str(), 1);
}

int Remote(const std::string& Arguments) {
  const TCommandResult result = RunTool("remote " + Arguments);
  if (result.ExitStatus != 0) return INT_MIN;
  const size_t colon = result.Stdout.find(':');
  return colon == std::string::npos ? INT_MIN : std::atoi(result.Stdout.c_str() + colon + 1);
}

bool WaitForPlayer(int TimeoutMs) {
  return WaitUntil([] { return Remote("count") != INT_MIN; }, TimeoutMs);
}

bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!Condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace qxtest
