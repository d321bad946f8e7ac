#pragma once
// The debug log: an append-only text file of the player's coarse steps.
//
// Every entry opens the file, appends one whole entry with a single write and
// closes it, so entries from several threads never interleave and another
// program may read the file at any time. Logging never throws.

#include <string>
#include <string_view>

namespace qx {

// Processor features named in the log header ("CPU Caps:").
struct TCPUCaps {
  bool MMX = false;
  bool MMX2 = false;
  bool SSE = false;
  bool SSE2 = false;
  bool SSE3 = false;
  bool Now3D = false;
  bool Now3DExt = false;
  bool X64 = false;
  // Not named in the header; used to choose SIMD kernels.
  bool AVX2 = false;
};

// Probed once, on first use.
const TCPUCaps& CPUCaps();
// " MMX MMX2 SSE ..." in table order, each name with its leading blank.
std::string CPUCapsText(const TCPUCaps& Caps);

// What the user interface knows of the display; absent in headless runs.
struct TScreenInfo {
  int Width = 0;
  int Height = 0;
  int BitsPerPixel = 0;
  int RefreshRate = 0;
  int MonitorCount = 0;
};

// "debug.log" beside the executable, or in the data folder when the program
// folder is not writable.
std::string DebugLogFileName();
// Sends the log elsewhere (tests, the command-line tool); empty restores the default.
void SetDebugLogFileName(const std::string& FileName);

void DebugLog(std::string_view Text);
// The start-of-run header; Screen is null when there is no display.
void DebugLogHeader(const TScreenInfo* Screen = nullptr);
// "Exit: hh:mm:ss, dd/mm/yyyy".
void DebugLogExit();

// The header's lines, without writing them (the OS line from /etc/os-release and
// uname, the media framework's version in place of DirectX).
std::string DebugLogHeaderText(const TScreenInfo* Screen, std::string_view MediaFrameworkVersion);
// Set by the media layer so that the header can name its version.
void SetMediaFrameworkVersion(const std::string& Version);

}  // namespace qx
