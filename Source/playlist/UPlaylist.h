#pragma once
// Playlist files: loading the eight formats the player reads, recognised by
// their content, and saving its own XML list (".q3l").
//
// Loading never throws and never changes the list for a file it rejects: a
// list is cleared (when asked) only once the file has been found valid. Paths
// in a file are taken relative to the file's folder unless they are absolute,
// URLs, or Windows drive or network paths (kept as they are); "file:" URLs
// become local paths. Text is decoded to UTF-8: UTF-8 and UTF-16 files with a
// mark as such; in other files, each line that is not UTF-8 as Windows-1252.

#include <string>
#include <string_view>

#include "QXPlaylist.h"

namespace qx {

enum class TPlaylistFormat { Unknown, Q3L, QPL, B4S, M3U, PLS, MLS, NPL, LAP };

// "Q3L", "QPL", ...; "" for Unknown.
std::string_view PlaylistFormatTag(TPlaylistFormat Format);

// A playlist file's content and what the readers need to know about it.
struct TPlaylistSource {
  std::string Bytes;      // as stored
  std::string Text;       // Bytes decoded to UTF-8
  std::string Location;   // the list's own path or URL (a stream list becomes one entry for it)
  std::string Folder;     // relative paths start here; "" keeps them relative
  std::string Extension;  // lower case with its dot: a hint for marker-less lists
};

// Larger files are refused rather than read into memory.
inline constexpr size_t MaxPlaylistFileSize = 64u << 20;

// Reads Path; false when it is not an existing file or is too large.
bool ReadPlaylistSource(const std::string& Path, TPlaylistSource& Source);
// A source from memory (a downloaded list, the fuzzer); Location names the
// list ("" for none) and gives the folder and the extension.
TPlaylistSource MakePlaylistSource(std::string Bytes, std::string Location);

TPlaylistFormat DetectPlaylistFormat(const TPlaylistSource& Source);

// Detects the format and reads the file into List. Returns the index of the
// first entry added (for the native list: the entry made current), or -1 when
// nothing was added or the format is unknown. Format, when given, receives the
// detected format.
int LoadPlaylist(TQXPlaylist& List, const std::string& Path, bool Clear, TPlaylistFormat* Format = nullptr);
int LoadPlaylistSource(TQXPlaylist& List, const TPlaylistSource& Source, bool Clear,
                       TPlaylistFormat* Format = nullptr);

// Writes the native list to Path with its extension replaced by ".q3l",
// through a temporary file renamed over the old one when complete. Nothing is
// written for an empty list; false when nothing was written.
bool SavePlaylist(const TQXPlaylist& List, const std::string& Path);
std::string NativePlaylistText(const TQXPlaylist& List);
// Every character outside a small safe ASCII set as "&#" + code point + ";".
std::string EscapeEntities(std::string_view Text);

// The default list: read at start-up with the native reader (no detection, no
// title jobs); written at shutdown, or deleted when the list is empty.
int LoadDefaultPlaylist(TQXPlaylist& List);
bool SaveDefaultPlaylist(const TQXPlaylist& List);

}  // namespace qx
