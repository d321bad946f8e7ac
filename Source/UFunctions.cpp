/*
 * Answers where the player's files live, which version it is and what kind of file an extension
 * names, and offers the small text and file helpers around that. The path functions build on one
 * another: ProgramFolder gives the override or the executable's folder, DataFolder reads the
 * environment, and BesideExecutableOr chooses between the two for the settings, playlist and
 * equaliser files. The override string is the one piece of mutable shared state and is guarded by
 * a mutex. The extension tests upper-case their argument and search constant tables.
 */
#include "UFunctions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "UDebug.h"

namespace qx {

namespace {

// The array size must match the number of entries: a size that is too large leaves empty views at
// the end, and those would match an empty extension. .DAT, .RT and .SMI are in kSubtitles too, so
// the video and subtitle tests both accept them.
constexpr std::array<std::string_view, 49> kVideo = {
    ".DRC", ".DSM", ".DSV", ".DSA", ".DSS",  ".VOB", ".IFO",  ".D2V", ".FLI", ".FLC",
    ".FLIC", ".IVF", ".MKV", ".MPG", ".MPEG", ".MPE", ".M1V",  ".M2V", ".MPV2", ".MP2V",
    ".DAT", ".TS",  ".TP",  ".TPR", ".PVA",  ".PSS", ".MP4",  ".OGM", ".DIVX", ".VP6",
    ".XVID", ".MOV", ".QT", ".RM",  ".RAM",  ".RMVB", ".RPM", ".RT",  ".RP",   ".SMI",
    ".SMIL", ".ROQ", ".SMK", ".BIK", ".AVI", ".WMV", ".WMP",  ".WM",  ".ASF"};
constexpr std::array<std::string_view, 22> kAudio = {
    ".AIF", ".AIFC", ".AIFF", ".AU",  ".SND", ".WAV", ".CDA", ".AC3", ".DTS", ".MKA", ".MID",
    ".MIDI", ".RMI", ".MP3",  ".MPA", ".MP2", ".M1A", ".M2A", ".AAC", ".OGG", ".RA",  ".WMA"};
constexpr std::array<std::string_view, 8> kPlaylist = {".B4S", ".LAP", ".M3U", ".MLS",
                                                       ".NPL", ".PLS", ".Q3L", ".QPL"};
constexpr std::array<std::string_view, 32> kSubtitles = {
    ".ASS", ".AQT", ".ASC", ".DKS", ".JSS",  ".MPL", ".OVR", ".PAN", ".PJS", ".PSB", ".RT",
    ".RTF", ".S2K", ".SBT", ".SUB", ".SMI",  ".SAMI", ".SCR", ".SRT", ".SSA", ".SON", ".SST",
    ".SSTS", ".STL", ".TTS", ".TXT", ".VSF", ".ZEG", ".LRC", ".VKT", ".DAT", ".890"};

template <size_t N>
bool InTable(const std::array<std::string_view, N>& table, std::string_view ext) {
  // The tables are upper case, so ".mkv" is found as ".MKV"; "mkv" without its dot is not found.
  const std::string upper = UpperCase(ext);
  return std::find(table.begin(), table.end(), upper) != table.end();
}

std::mutex gProgramFolderMutex;
std::string gProgramFolderOverride;

std::string ExecutableFolder() {
  std::error_code ec;
  // The link names the running binary whatever the current directory is; if it can't be read, the
  // current directory stands in.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  return exe.parent_path().string() + "/";
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The portable-mode rule: a file named Quavix3 + Ext beside the executable wins.
std::string BesideExecutableOr(std::string_view ext, const std::string& fallback) {
  // ProgramFolder ends in '/', so the parts join directly: "/opt/q/" and ".xml" give
  // "/opt/q/Quavix3.xml".
  const std::string beside = ProgramFolder() + std::string(ProductName) + std::string(ext);
  return FileExists(beside) ? beside : fallback;
}

}  // namespace

std::string ReleaseTag() {
  return BetaNumber > 0 ? "BETA " + std::to_string(BetaNumber) : "FINAL";
}

std::string VersionNumber() {
  char text[32];
  // With BetaNumber 3 this is 3000 / 1000.0, printed as "3.00". The decimal sign follows the C
  // locale, hence the comma replaced below.
  std::snprintf(text, sizeof text, "%.2f", (3003 - BetaNumber) / 1000.0);
  std::string result = text;
  std::replace(result.begin(), result.end(), ',', '.');
  return result;
}

std::string AboutText() {
  return std::string(ProductName) + " v" + VersionNumber() + " - " + std::string(ReleaseName) +
         "\n\n* " + ReleaseTag() + " *";
}

std::string ProgramFolder() {
  {
    std::lock_guard lock(gProgramFolderMutex);
    // The returned copy is made while the lock is held, so a concurrent SetProgramFolderOverride
    // can't change the string halfway through.
    if (!gProgramFolderOverride.empty()) return gProgramFolderOverride;
  }
  return ExecutableFolder();
}

void SetProgramFolderOverride(const std::string& folder) {
  std::lock_guard lock(gProgramFolderMutex);
  gProgramFolderOverride = folder;
  // Names are appended directly to the program folder, so "/opt/q" is stored as "/opt/q/". An
  // empty string must stay empty, as that means no override.
  if (!gProgramFolderOverride.empty() && gProgramFolderOverride.back() != '/')
    gProgramFolderOverride += '/';
}

std::string DataFolder() {
  std::string base;
  // A relative XDG_DATA_HOME is ignored and HOME is tried instead.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.local/share";
  }
  // Without HOME the folder is relative to the current directory, as a missing
  // shell folder made it on the original platform.
  return (base.empty() ? "" : base + "/") + std::string(MakerName) + "/" + std::string(ProductName);
}

std::string PlaylistsFolder() { return DataFolder() + "/Playlists"; }
std::string PluginsFolder() { return ProgramFolder() + "Plugins"; }
std::string UserPluginsFolder() { return DataFolder() + "/Plugins"; }
std::string TemplatesFolder() { return ProgramFolder() + "Templates/"; }

std::string SettingsFileName() {
  return BesideExecutableOr(".xml", DataFolder() + "/Settings.xml");
}

std::string DefaultPlaylistFileName() {
  return BesideExecutableOr(".q3l", PlaylistsFolder() + "/Default.q3l");
}

std::string EqualizerFileName() {
  return BesideExecutableOr(".eq", DataFolder() + "/" + std::string(ProductName) + ".eq");
}

bool IsVideoExtension(std::string_view ext) { return InTable(kVideo, ext); }
bool IsAudioExtension(std::string_view ext) { return InTable(kAudio, ext); }
bool IsPlaylistExtension(std::string_view ext) { return InTable(kPlaylist, ext); }
bool IsSubtitleExtension(std::string_view ext) { return InTable(kSubtitles, ext); }

const std::string_view* VideoExtensions(size_t& count) { count = kVideo.size(); return kVideo.data(); }
const std::string_view* AudioExtensions(size_t& count) { count = kAudio.size(); return kAudio.data(); }
const std::string_view* PlaylistExtensions(size_t& count) { count = kPlaylist.size(); return kPlaylist.data(); }
const std::string_view* SubtitleExtensions(size_t& count) { count = kSubtitles.size(); return kSubtitles.data(); }

bool ReadFileBytes(const std::string& path, size_t maxSize, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // The checks use the open descriptor, so they concern the very file read below even if the path
  // is replaced meanwhile. When they fail, bytes keeps its old content.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= maxSize;
  if (ok) {
    bytes.assign(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    // read may deliver less than asked, so the loop goes on from done; an interrupted call is
    // repeated, while end of file or another error ends it. Bytes appended after the fstat are not
    // read.
    while (done < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    bytes.resize(done);  // a file that shrank meanwhile gives what it still had
    // An incomplete read returns false although bytes then holds the part that was read.
    ok = done == bytes.size();
  }
  close(fd);
  return ok;
}

std::string ExtractFileExt(std::string_view path) {
  // Looking at the last component alone keeps a folder's dot out: "/a.b/c" gives "", "x.tar.gz"
  // gives ".gz", and ".rc" gives ".rc" whole.
  const size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The casts matter where char is signed: bytes from 0x80 up would be negative there, and UTF-8
// letters would be trimmed like blanks. The result points into text.
std::string_view TrimView(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

bool NextLine(std::string_view text, size_t& pos, std::string_view& line) {
  if (pos >= text.size()) return false;
  size_t end = pos;
  while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
  line = text.substr(pos, end - pos);
  const bool crlf = end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n';
  // For "a\r\nb" the first call moves pos from 0 to 3 and the second to 5, one past the size,
  // which the test at the top takes as the end. A final line end thus adds no empty line, whereas
  // blank lines between others are kept.
  pos = end + (crlf ? 2 : 1);
  return true;
}

// The views point into text, which must outlive the result.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  std::string_view line;
  while (NextLine(text, pos, line)) lines.push_back(line);
  return lines;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Compares character by character without building lowered copies; texts of different length are
// unequal.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&lower](char x, char y) { return lower(x) == lower(y); });
}

TRuntimeSettings InitialValues() {
  DebugLog("Procedure: InitialValues");
  std::error_code ec;
  // The error code is not looked at, so start-up goes on with the defaults even when a folder
  // can't be made.
  std::filesystem::create_directories(DataFolder(), ec);
  std::filesystem::create_directories(PlaylistsFolder(), ec);
  TRuntimeSettings settings = InitialRuntimeSettings();
  DebugLog("Procedure: InitialValues... Success!");
  return settings;
}

TMediaInformation DefaultValues() {
  DebugLog("Procedure: DefaultValues");
  TMediaInformation info = DefaultMediaInformation();
  DebugLog("Procedure: DefaultValues... Success!");
  return info;
}

}  // namespace qx
