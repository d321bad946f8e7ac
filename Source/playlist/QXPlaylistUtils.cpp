#include "QXPlaylistUtils.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory_resource>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "QXFiles.h"
#include "QXTextEncoding.h"

namespace qx {

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsDelimiter(char c) { return c == '/' || c == '\\'; }

unsigned StatxMask(TFileFact fact) {
  switch (fact) {
    case TFileFact::Size: return STATX_TYPE | STATX_SIZE;
    case TFileFact::Date: return STATX_TYPE | STATX_MTIME;
    case TFileFact::Exists: break;
  }
  return STATX_TYPE;
}

// Local calendar days since 1899-12-30, the time of day as the fraction.
double DaysSince1899(time_t seconds) {
  struct tm local {};
  if (!localtime_r(&seconds, &local)) return 0;
  const time_t asUtc = timegm(&local);
  constexpr int64_t kEpochOffsetDays = 25569;  // 1899-12-30 .. 1970-01-01
  return static_cast<double>(asUtc) / 86400.0 + kEpochOffsetDays;
}

// The folder part of a path as the kernel walks it: "" for the root or the
// current folder, which are taken to exist.
std::string_view FolderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// Whether folders exist, each asked at most once and only while its parent
// exists: a path whose folder is missing, or is no folder, names nothing.
// The folders are views into paths that outlive the probe.
class TFolderProbe {
 public:
  explicit TFolderProbe(std::pmr::memory_resource& arena) : FKnown(&arena) {}

  bool Exists(std::string_view folder) {
    // Up to the nearest folder already known; walking down from there, each
    // folder is probed only when its parent exists.
    std::vector<std::string_view> unknown;
    bool exists = true;
    for (; !folder.empty(); folder = FolderOf(folder)) {
      if (const auto known = FKnown.find(folder); known != FKnown.end()) {
        exists = known->second;
        break;
      }
      unknown.push_back(folder);
    }
    for (auto it = unknown.rbegin(); it != unknown.rend(); ++it) {
      exists = exists && IsDirectory(*it);
      FKnown.emplace(*it, exists);
    }
    return exists;
  }

 private:
  bool IsDirectory(std::string_view folder) {
    FName.assign(folder);
    if (FName.find('\0') != std::string::npos) return false;
    const TFileFacts facts = ProbeFile(FName.c_str(), TFileFact::Exists);
    return facts.Exists && !facts.IsFile;
  }

  std::pmr::unordered_map<std::string_view, bool> FKnown;
  std::string FName;
};

// Work(begin, end) over 0..Count in slices, on every core; the calling thread
// takes a share. Small counts stay on the calling thread.
void ParallelFor(size_t count, const std::function<void(size_t, size_t)>& work) {
  constexpr size_t kMinimumPerThread = 1024;
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t threads = std::clamp<size_t>(count / kMinimumPerThread, 1, cores);
  const size_t slice = (count + threads - 1) / threads;
  std::vector<std::jthread> helpers;
  for (size_t t = 1; t < threads; ++t) {
    const size_t begin = t * slice;
    const size_t end = std::min(count, begin + slice);
    try {
      helpers.emplace_back(work, begin, end);
    } catch (const std::system_error&) {
      work(begin, end);  // no thread to be had: the work still gets done
    }
  }
  work(0, std::min(count, slice));
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "C:\..." or "C:/..." (and "C:" alone): a drive path of a list written on Windows.
bool IsDrivePath(std::string_view path) {
  return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':' && (path.size() == 2 || IsDelimiter(path[2]));
}

// The dot that starts the extension of the last component, or npos.
size_t ExtensionDot(std::string_view path) {
  const std::string_view name = ExtractName(path);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? dot : path.size() - name.size() + dot;
}

}  // namespace

TFileFacts ProbeFile(const char* path, TFileFact fact) {
  TFileFacts facts;
  struct statx st {};
  // Never triggers an automount and never waits on a network file system to
  // refresh what it knows.
  constexpr int kFlags = AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;
  if (path[0] == '\0' || statx(AT_FDCWD, path, kFlags, StatxMask(fact), &st) != 0) return facts;
  facts.Exists = true;
  facts.IsFile = !S_ISDIR(st.stx_mode);
  if (fact == TFileFact::Size && facts.IsFile) facts.Size = static_cast<int64_t>(st.stx_size);
  if (fact == TFileFact::Date) facts.Date = DaysSince1899(st.stx_mtime.tv_sec);
  return facts;
}

std::vector<TFileFacts> ProbeFiles(const std::vector<std::string_view>& paths, TFileFact fact) {
  // Each distinct path once: its entries then agree even if the file changes
  // while the probes run. The maps' nodes come from one arena released at
  // once; a long list would otherwise spend more time in malloc and free
  // than in the kernel.
  std::pmr::monotonic_buffer_resource arena;
  std::pmr::unordered_map<std::string_view, size_t> slotOf(&arena);
  slotOf.reserve(paths.size());
  std::vector<size_t> slots(paths.size());
  std::vector<std::string_view> distinct;
  for (size_t i = 0; i < paths.size(); ++i) {
    const auto [it, added] = slotOf.try_emplace(paths[i], distinct.size());
    if (added) distinct.push_back(paths[i]);
    slots[i] = it->second;
  }
  // A file whose folder is missing is missing: a list whose music folder was
  // moved costs one probe per missing tree, not one per entry.
  TFolderProbe folders(arena);
  std::vector<bool> reachable(distinct.size());
  for (size_t i = 0; i < distinct.size(); ++i) reachable[i] = folders.Exists(FolderOf(distinct[i]));

  std::vector<TFileFacts> probed(distinct.size());
  ParallelFor(distinct.size(), [&](size_t begin, size_t end) {
    std::string path;
    for (size_t i = begin; i < end; ++i) {
      if (!reachable[i]) continue;
      path.assign(distinct[i]);
      // A NUL inside names no file.
      if (path.find('\0') == std::string::npos) probed[i] = ProbeFile(path.c_str(), fact);
    }
  });
  std::vector<TFileFacts> facts(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) facts[i] = probed[slots[i]];
  return facts;
}

bool FileExistsNoDialog(const std::string& path) {
  const TFileFacts facts = ProbeFile(path.c_str(), TFileFact::Exists);
  return facts.Exists && facts.IsFile;
}

int64_t FileSizeOf(const std::string& path) { return ProbeFile(path.c_str(), TFileFact::Size).Size; }

double FileDateOf(const std::string& path) { return ProbeFile(path.c_str(), TFileFact::Date).Date; }

bool IsFolderPath(const std::string& path) {
  const TFileFacts facts = ProbeFile(path.c_str(), TFileFact::Exists);
  return facts.Exists && !facts.IsFile;
}

bool IsURL(std::string_view path) {
  const size_t colon = path.find("://");
  if (colon == std::string_view::npos || colon < 2) return false;
  if (!IsAsciiLetter(path[0])) return false;
  return std::all_of(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
}

std::string DefaultEntryTitle(std::string_view path) {
  if (IsURL(path)) return std::string(path);
  return std::string(ExtractNameOnly(path));
}

std::string_view ExtractName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ExtractNameOnly(std::string_view path) {
  const std::string_view name = ExtractName(path);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string_view ExtractFolder(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const size_t dot = ExtensionDot(path);
  std::string result(path.substr(0, dot));
  result += ext;
  return result;
}

std::string PercentDecoded(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const int high = i + 2 < text.size() && text[i] == '%' ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low >= 0) {
      result += static_cast<char>(high << 4 | low);
      i += 2;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::optional<std::string> LocalPathOfFileURL(std::string_view url) {
  if (!StartsWithNoCase(url, "file://")) return std::nullopt;
  std::string_view rest = url.substr(7);
  if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
  if (!rest.starts_with('/')) return std::nullopt;  // a file on another host
  std::string path = PercentDecoded(rest.substr(0, rest.find_first_of("?#")));
  if (path.find('\0') != std::string::npos || !IsValidUTF8(path)) return std::nullopt;
  if (IsDrivePath(std::string_view(path).substr(1))) path.erase(0, 1);  // "/C:/..." of a Windows list
  return path;
}

std::string ResolvePlaylistPath(std::string_view path, const std::string& folder) {
  if (auto local = LocalPathOfFileURL(path)) return std::move(*local);
  if (path.empty() || path.front() == '/' || IsURL(path) || IsDrivePath(path) || path.starts_with("\\\\"))
    return std::string(path);
  std::string relative(path);
  std::replace(relative.begin(), relative.end(), '\\', '/');
  if (folder.empty()) return relative;
  if (IsURL(folder)) return folder + (folder.ends_with('/') ? "" : "/") + relative;
  return (std::filesystem::path(folder) / relative).lexically_normal().string();
}

int CompareTextNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(UpperAscii(a[i]));
    const auto y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && CompareTextNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return CompareTextNoCase(a, b) == 0; }

std::string ReplaceNoCase(std::string_view text, std::string_view name, std::string_view value) {
  if (name.empty()) return std::string(text);
  std::string result;
  size_t i = 0;
  while (i < text.size()) {
    if (StartsWithNoCase(text.substr(i), name)) {
      result += value;
      i += name.size();
    } else {
      result += text[i++];
    }
  }
  return result;
}

}  // namespace qx
