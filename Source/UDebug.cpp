/*
 * Writes the debug log and gathers the facts for its header: system, screen, processor and media
 * framework version. Each entry goes from DebugLog to AppendEntry, which asks DebugLogFileName for
 * the path anew, so a changed override applies from the next entry. SetMediaFrameworkVersion has
 * to run before DebugLogHeader, or the header shows "?". The two mutexes guard the settings and
 * the writing, and are never held together.
 */
#include "UDebug.h"

#include <cpuid.h>
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>

#include "QXTimeUtils.h"
#include "UFunctions.h"

namespace qx {

namespace {

std::mutex gLogMutex;    // protects gLogOverride and gFrameworkVersion
std::mutex gWriteMutex;  // serialises writers
std::string gLogOverride;
std::string gFrameworkVersion;

// On other processors than x86 every flag stays false.
TCPUCaps ProbeCPUCaps() {
  TCPUCaps caps;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    caps.MMX = d & (1u << 23);
    caps.MMX2 = d & (1u << 22);
    caps.SSE = d & (1u << 25);
    caps.SSE2 = d & (1u << 26);
    caps.SSE3 = c & (1u << 0);
  }
  const unsigned maxExtended = __get_cpuid_max(0x80000000u, nullptr);
  // The extended leaf may be queried only if the processor reports a highest extended leaf beyond
  // 0x80000000.
  if (maxExtended > 0x80000000u && __get_cpuid(0x80000001u, &a, &b, &c, &d)) {
    caps.MMX2 = caps.MMX2 || (d & (1u << 22));
    caps.Now3D = d & (1u << 31);
    caps.Now3DExt = d & (1u << 30);
    caps.X64 = d & (1u << 29);
  }
  __builtin_cpu_init();
  // Unlike the bare CPUID bit, this also takes into account whether the system saves the wide
  // registers.
  caps.AVX2 = __builtin_cpu_supports("avx2");
#endif
  return caps;
}

bool FolderWritable(const std::string& folder) { return access(folder.c_str(), W_OK) == 0; }

std::string OSText() {
  std::string name, version;
  std::ifstream release("/etc/os-release");
  std::string line;
  auto value = [](const std::string& l, size_t at) {
    std::string v = l.substr(at);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
  };
  while (std::getline(release, line)) {
    // The prefix must stand at the start of the line, so PRETTY_NAME= is not taken for NAME=; 5
    // and 11 are the lengths of the prefixes.
    if (line.rfind("NAME=", 0) == 0) name = value(line, 5);
    if (line.rfind("VERSION_ID=", 0) == 0) version = value(line, 11);
  }
  utsname uts{};
  if (uname(&uts) == 0) version += (version.empty() ? "" : " ") + std::string(uts.sysname) + " " + uts.release;
  // Without a name the whole text is "?", even if uname supplied a version.
  if (name.empty()) return "?";
  return name + " " + version;
}

std::string ScreenText(const TScreenInfo* screen) {
  if (!screen) return "Screen Resolution: ?\nMonitor Count: 0";
  // Four ints of at most 11 characters and 25 fixed ones make 69, so 96 bytes hold any values.
  char text[96];
  std::snprintf(text, sizeof text, "Screen Resolution: %dx%dx%d, %dHz", screen->Width, screen->Height,
                screen->BitsPerPixel, screen->RefreshRate);
  return std::string(text) + "\nMonitor Count: " + std::to_string(screen->MonitorCount);
}

void AppendEntry(const std::string& entry) {
  // Fetched before gWriteMutex is taken, because the lookup locks gLogMutex.
  const std::string file = DebugLogFileName();
  std::lock_guard lock(gWriteMutex);
  // O_APPEND puts each write at the current end of the file, even when another process has written
  // meanwhile.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const char* data = entry.data();
  size_t left = entry.size();
  // write may take only part of the entry, so the loop goes on with the rest; on an error the
  // remainder is dropped.
  while (left > 0) {
    const ssize_t n = write(fd, data, left);
    if (n <= 0) break;
    data += n;
    left -= static_cast<size_t>(n);
  }
  close(fd);
}

}  // namespace

const TCPUCaps& CPUCaps() {
  // Initialisation of a local static runs once, even when several threads arrive together.
  static const TCPUCaps caps = ProbeCPUCaps();
  return caps;
}

std::string CPUCapsText(const TCPUCaps& caps) {
  std::string text;
  const std::pair<bool, const char*> names[] = {
      {caps.MMX, " MMX"},   {caps.MMX2, " MMX2"},   {caps.SSE, " SSE"},          {caps.SSE2, " SSE2"},
      {caps.SSE3, " SSE3"}, {caps.Now3D, " 3DNOW"}, {caps.Now3DExt, " 3DNOWEXT"}, {caps.X64, " 64"}};
  for (const auto& [present, name] : names)
    if (present) text += name;
  return text;
}

std::string DebugLogFileName() {
  {
    std::lock_guard lock(gLogMutex);
    if (!gLogOverride.empty()) return gLogOverride;
  }
  const std::string program = ProgramFolder();
  // ProgramFolder's result is joined without a slash, so it must end in one; DataFolder's gets its
  // own.
  if (FolderWritable(program)) return program + "debug.log";
  return DataFolder() + "/debug.log";
}

void SetDebugLogFileName(const std::string& fileName) {
  std::lock_guard lock(gLogMutex);
  gLogOverride = fileName;
}

void SetMediaFrameworkVersion(const std::string& version) {
  std::lock_guard lock(gLogMutex);
  gFrameworkVersion = version;
}

void DebugLog(std::string_view text) {
  try {
    std::string entry(text);
    // Entries are passed without a final newline, which is added here so that text and newline go
    // out together.
    entry += '\n';
    AppendEntry(entry);
  } catch (...) {
    // Logging never throws; an entry that cannot be built is dropped.
  }
}

std::string DebugLogHeaderText(const TScreenInfo* screen, std::string_view frameworkVersion) {
  const std::string title = std::string(ApplicationTitle) + " (" + std::string(ReleaseName) + ") - Debug File";
  // Built from the title's length, so the dashes fit whatever name and release it holds.
  const std::string rule(title.size(), '-');
  std::string text = rule + "\n" + title + "\n" + rule + "\n";
  text += "Starting: " + NowText("hh:mm:ss, dd/mm/yyyy") + "\n";
  text += "OS: " + OSText() + "\n";
  text += "GStreamer: " + (frameworkVersion.empty() ? std::string("?") : std::string(frameworkVersion)) + "\n";
  text += ScreenText(screen) + "\n";
  // No blank after the colon, since each name brings its own.
  text += "CPU Caps:" + CPUCapsText(CPUCaps());
  return text;
}

void DebugLogHeader(const TScreenInfo* screen) {
  std::string version;
  {
    // Copied in a block of its own: DebugLog locks gLogMutex again through DebugLogFileName, and
    // holding it here would deadlock.
    std::lock_guard lock(gLogMutex);
    version = gFrameworkVersion;
  }
  DebugLog(DebugLogHeaderText(screen, version));
}

void DebugLogExit() { DebugLog("Exit: " + NowText("hh:mm:ss, dd/mm/yyyy")); }

}  // namespace qx
