#pragma once
// Path and file probes shared by the playlist model, its file readers and the
// title jobs. Probes never throw and never block on dialogs: a path that cannot
// be probed counts as missing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UFunctions.h"

namespace qx {

// What a probe asks the file system for: only what the answer needs.
enum class TFileFact { Exists, Size, Date };

struct TFileFacts {
  bool Exists = false;
  bool IsFile = false;  // anything but a folder
  int64_t Size = -1;    // with TFileFact::Size: bytes, -1 when missing or a folder
  double Date = 0;      // with TFileFact::Date: as FileDateOf
};

// One probe (symbolic links followed).
TFileFacts ProbeFile(const char* Path, TFileFact Fact);
// The facts of every path: each distinct path probed once, in parallel
// across the cores, so that entries naming the same file agree.
std::vector<TFileFacts> ProbeFiles(const std::vector<std::string_view>& Paths, TFileFact Fact);

// An existing file that is not a folder (symbolic links followed).
bool FileExistsNoDialog(const std::string& Path);
// The size in bytes; -1 when nothing is there or it is a folder.
int64_t FileSizeOf(const std::string& Path);
// The last modification as local days since 1899-12-30 (the fraction is the
// time of day); 0 when the file is missing.
double FileDateOf(const std::string& Path);
// "scheme://..." with a scheme of at least two letters (so "C://" is not one).
bool IsURL(std::string_view Path);
// An existing folder.
bool IsFolderPath(const std::string& Path);
// The URL itself, else the file name without its extension.
std::string DefaultEntryTitle(std::string_view Path);

// The last path component ("/" and "\" both end a folder name).
std::string_view ExtractName(std::string_view Path);
// The last component without its extension.
std::string_view ExtractNameOnly(std::string_view Path);
// The folder part with its trailing delimiter ("" when there is none).
std::string_view ExtractFolder(std::string_view Path);
// Path with the extension of its last component replaced by Ext (appended when
// it has none).
std::string ChangeFileExt(std::string_view Path, std::string_view Ext);

// "%41" as "A"; a "%" not followed by two hex digits stays as it is.
std::string PercentDecoded(std::string_view Text);
// The local path a "file:" URL names ("file:///a%20b" is "/a b", the host
// "localhost" allowed, "file:///C:/x" is "C:/x"); none for other URLs, other
// hosts, or escapes that decode to NUL or to bytes that are not UTF-8.
std::optional<std::string> LocalPathOfFileURL(std::string_view Url);

// A path read from a playlist file in Folder: "file:" URLs become local paths;
// other URLs, absolute paths ("/..."),
// Windows drive and network paths are kept as they are; anything else is
// relative to Folder (a folder path, or the URL of a downloaded list), with
// "\" taken as a folder delimiter, and normalised.
std::string ResolvePlaylistPath(std::string_view Path, const std::string& Folder);

// ASCII case-insensitive comparison, bytewise otherwise; a prefix sorts first.
int CompareTextNoCase(std::string_view A, std::string_view B);
bool StartsWithNoCase(std::string_view Text, std::string_view Prefix);
bool EqualsNoCase(std::string_view A, std::string_view B);
// Replaces every occurrence of Name (ASCII case ignored) by Value.
std::string ReplaceNoCase(std::string_view Text, std::string_view Name, std::string_view Value);

}  // namespace qx
