#include "QXPlaylistUtils.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "QXFiles.h"

namespace qx {

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsDelimiter(char c) { return c == '/' || c == '\\'; }

bool Stat(const std::string& path, struct stat& st) { return !path.empty() && stat(path.c_str(), &st) == 0; }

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

bool FileExistsNoDialog(const std::string& path) {
  struct stat st {};
  return Stat(path, st) && !S_ISDIR(st.st_mode);
}

int64_t FileSizeOf(const std::string& path) {
  struct stat st {};
  if (!Stat(path, st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

double FileDateOf(const std::string& path) {
  struct stat st {};
  if (!Stat(path, st)) return 0;
  struct tm local {};
  const time_t seconds = st.st_mtim.tv_sec;
  if (!localtime_r(&seconds, &local)) return 0;
  // Days from 1899-12-30 to the local calendar date, plus the time of day.
  const time_t asUtc = timegm(&local);
  constexpr int64_t kEpochOffsetDays = 25569;  // 1899-12-30 .. 1970-01-01
  return static_cast<double>(asUtc) / 86400.0 + kEpochOffsetDays;
}

bool IsURL(std::string_view path) {
  const size_t colon = path.find("://");
  if (colon == std::string_view::npos || colon < 2) return false;
  if (!IsAsciiLetter(path[0])) return false;
  return std::all_of(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  });
}

bool IsFolderPath(const std::string& path) {
  struct stat st {};
  return Stat(path, st) && S_ISDIR(st.st_mode);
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

std::string ResolvePlaylistPath(std::string_view path, const std::string& folder) {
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
