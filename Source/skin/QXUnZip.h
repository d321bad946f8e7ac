#pragma once
// Skin packages: zip archives unpacked into a private folder.
//
// Extraction is hardened against hostile archives: an entry whose name is
// absolute, carries a drive letter or climbs out with "..", and an entry that
// is a symbolic link, is skipped; the entry count and the total unpacked size
// are bounded, so a zip bomb stops the extraction with LimitExceeded and its
// partial file removed. Files are created without following links.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

struct TUnzipLimits {
  uint64_t MaxTotalBytes = uint64_t(128) << 20;
  uint32_t MaxEntries = 4096;
};

enum class TUnzipStatus {
  Ok,             // every entry extracted or skipped as unsafe
  OpenFailed,     // not a readable zip archive
  EntryFailed,    // an entry could not be read or written; the ones before it are there
  LimitExceeded,  // too many entries or too many bytes
};

struct TUnzipResult {
  TUnzipStatus Status = TUnzipStatus::Ok;
  std::vector<std::string> Extracted;  // relative paths, in archive order
  std::vector<std::string> Skipped;    // unsafe entry names, as stored
  std::string Error;
};

// Extracts every entry of ZipPath, in archive order, below Folder (created
// when missing). "\" in names counts as "/"; folders are kept; existing
// files are overwritten; modification times come from the entries (local time).
TUnzipResult ExtractZip(const std::string& ZipPath, const std::string& Folder, const TUnzipLimits& Limits = {});

// The entry name as a safe relative path ("a/b.png"), or false when it must
// be skipped. A name ending in "/" is a folder and gives IsFolder.
bool SafeEntryPath(std::string_view Name, std::string& Relative, bool& IsFolder);

// The unpack folder of this process and user, with a trailing "/":
// $XDG_RUNTIME_DIR (else $TMPDIR, else /tmp) + "/_qx3sktmp-<uid>-<pid>/".
std::string UnpackFolder();
// Creates it (owner-only) when missing; false when that fails or the path is
// taken by something that is not this user's own folder.
bool PrepareUnpackFolder();
// Removes the unpack folder and everything in it (links are removed, not followed).
void RemoveUnpackFolder();

}  // namespace qx
