#pragma once
// Pieces the application tests share: a private environment (data, config
// and runtime folders) whose settings send audio to the null output, and the
// player's executable started as a real process.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace qxtest {

// Points $XDG_DATA_HOME, $XDG_CONFIG_HOME, $XDG_RUNTIME_DIR and $XDG_CACHE_HOME into a fresh
// folder for as long as it lives, and writes a settings file there.
class TPlayerEnvironment {
 public:
  explicit TPlayerEnvironment(const std::string& SettingsBody = {});
  ~TPlayerEnvironment();
  std::string SettingsFile() const;
  std::string DefaultPlaylist() const;
  std::string File(const std::string& Name) const { return FDir.File(Name); }

 private:
  TTempDir FDir;
};

// A settings file body: null outputs, the empty filter list, and Extra inside
// the root element.
std::string SettingsXml(const std::string& Extra = {});

// The player as a real process, ended (SIGTERM, then SIGKILL) on destruction.
class TPlayerProcess {
 public:
  explicit TPlayerProcess(const std::vector<std::string>& Arguments = {});
  ~TPlayerProcess();
  // Waits up to TimeoutMs for the process to end; its exit status, or -1.
  int Wait(int TimeoutMs);
  bool Running();
  // SIGTERM and the exit status.
  int Terminate();
  pid_t Pid() const { return FPid; }

 private:
  pid_t FPid = -1;
  int FStatus = -1;
};

// An X server of the test's own (Xvfb), so that the mouse and keys other
// tests send to their windows never reach these; DISPLAY points to it while
// it lives. Without Xvfb the display given stays.
class TPrivateDisplay {
 public:
  TPrivateDisplay();
  ~TPrivateDisplay();

 private:
  pid_t FPid = -1;
  std::string FOldDisplay;
};

// A session bus of the test's own (dbus-daemon); DBUS_SESSION_BUS_ADDRESS
// points to it while it lives.
class TPrivateSessionBus {
 public:
  TPrivateSessionBus();
  ~TPrivateSessionBus();

 private:
  pid_t FPid = -1;
};

// Sends a remote command through quavix3-tool; the result, or INT32_MIN when
// no player answered.
int Remote(const std::string& Arguments);
// Waits until a player answers remote commands.
bool WaitForPlayer(int TimeoutMs);
// Polls Condition every 50 ms up to TimeoutMs.
bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs);

}  // namespace qxtest
