/*
 * Prepares the surroundings of an application test: temporary XDG folders, a private display and
 * session bus, and the player as a child process. These are handed over through environment
 * variables of the test process, so they must be set up before the child that is to inherit them
 * starts. The player's exit is collected in Running(), which Wait, Terminate and the destructor
 * all go through. Remote commands run the tool as a separate command, and waiting is done by
 * polling.
 */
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

// Extra is inserted unescaped, so it must be well-formed XML.
std::string SettingsXml(const std::string& Extra) {
  return "<Quavix3.Configuration><general><splashscreen>0</splashscreen></general><playback><audio output='null'/>"
         "<video output='null'/><filters><blacklist/></filters></playback>" +
         Extra + "</Quavix3.Configuration>";
}

TPlayerEnvironment::TPlayerEnvironment(const std::string& SettingsBody) {
  std::filesystem::create_directories(FDir.File("runtime"));
  // The XDG specification wants this folder open to its owner only; the mode is replaced with
  // 0700, whatever the umask left.
  std::filesystem::permissions(FDir.File("runtime"), std::filesystem::perms::owner_all);
  SetEnv("XDG_DATA_HOME", FDir.File("data"));
  SetEnv("XDG_CONFIG_HOME", FDir.File("config"));
  SetEnv("XDG_RUNTIME_DIR", FDir.File("runtime"));
  SetEnv("XDG_CACHE_HOME", FDir.File("cache"));
  // Also creates the parent folder that Settings.xml is written into, so this comes before
  // WriteFile.
  std::filesystem::create_directories(FDir.File("data/Morvane/Quavix3/Playlists"));
  if (!SettingsBody.empty()) WriteFile(SettingsFile(), SettingsBody);
}

TPlayerEnvironment::~TPlayerEnvironment() {
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_RUNTIME_DIR");
  unsetenv("XDG_CACHE_HOME");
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
  // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from the
  // test process; Wait then reports 127.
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
  // -1 means still running at the timeout, or never started because fork failed.
  return Running() ? -1 : FStatus;
}

bool TPlayerProcess::Running() {
  // Once a status is stored the pid has been reaped and may be reused, so it is not asked about
  // again.
  if (FPid <= 0 || FStatus >= 0) return false;
  int status = 0;
  if (waitpid(FPid, &status, WNOHANG) != FPid) return true;
  // A death by signal is stored as 128 plus its number, so SIGKILL (9) gives 137, and -1 stays
  // free for "no status yet".
  FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

int TPlayerProcess::Terminate() {
  if (Running()) kill(FPid, SIGTERM);
  return Wait(10000);
}

namespace {

// Starts Program with Arguments, where "{fd}" stands for the write end of a
// pipe on which the program names what it made (a display, a bus address);
// returns the first line written, "" when it wrote none.
std::string StartAnnouncing(pid_t& Pid, const char* Program, std::vector<std::string> Arguments) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  // Done before fork, since the child inherits the same descriptor number: with write end 7,
  // "--print-address={fd}" becomes "--print-address=7".
  for (std::string& argument : Arguments)
    if (const size_t at = argument.find("{fd}"); at != std::string::npos)
      argument.replace(at, 4, std::to_string(pipeEnds[1]));
  Pid = fork();
  if (Pid == 0) {
    close(pipeEnds[0]);
    freopen("/dev/null", "w", stderr);
    std::vector<char*> argv{const_cast<char*>(Program)};
    for (std::string& argument : Arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp(Program, argv.data());
    _exit(127);
  }
  // While this copy stayed open, read would never see end of file if the child died without
  // writing.
  close(pipeEnds[1]);
  std::string line;
  char c = 0;
  while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') line += c;
  close(pipeEnds[0]);
  if (line.empty()) {
    waitpid(Pid, nullptr, 0);
    Pid = -1;
  }
  return line;
}

void Stop(pid_t Pid) {
  // kill with -1 would signal every process the user may signal.
  if (Pid <= 0) return;
  kill(Pid, SIGTERM);
  waitpid(Pid, nullptr, 0);
}

}  // namespace

TPrivateDisplay::TPrivateDisplay() {
  if (const char* display = std::getenv("DISPLAY")) FOldDisplay = display;
  // Xvfb chooses a free display itself and names it, so that two tests
  // starting together never share one.
  const std::string number = StartAnnouncing(
      FPid, "Xvfb", {"-displayfd", "{fd}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  if (!number.empty()) setenv("DISPLAY", (":" + number).c_str(), 1);
}

TPrivateSessionBus::TPrivateSessionBus() {
  const std::string address =
      StartAnnouncing(FPid, "dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address={fd}"});
  if (!address.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

TPrivateSessionBus::~TPrivateSessionBus() {
  Stop(FPid);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TPrivateDisplay::~TPrivateDisplay() {
  // With no server started, DISPLAY was never changed.
  if (FPid <= 0) return;
  Stop(FPid);
  if (FOldDisplay.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", FOldDisplay.c_str(), 1);
}

int Remote(const std::string& Arguments) {
  const TCommandResult result = RunTool("remote " + Arguments);
  if (result.ExitStatus != 0) return INT_MIN;
  const size_t colon = result.Stdout.find(':');
  // The number follows the first colon: "x: 3" gives 3.
  return colon == std::string::npos ? INT_MIN : std::atoi(result.Stdout.c_str() + colon + 1);
}

bool WaitForPlayer(int TimeoutMs) {
  return WaitUntil([] { return Remote("count") != INT_MIN; }, TimeoutMs);
}

// Condition is tested before the deadline, so it runs at least once, even with a timeout of 0; a
// slow Condition can overrun the limit.
bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!Condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

}  // namespace qxtest
