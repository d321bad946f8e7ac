#pragma once
// What the playlist window does with the model when the user adds files,
// adds a folder, drops paths, plays an entry or searches the list. The window
// itself (dialogs, drag and drop events) calls these.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "QXPlaylist.h"

namespace qx {

// Appends one entry (caption: the file name with its extension). ReadMetadata
// asks for its title and length whatever the metadata setting.
void AddFile(TQXPlaylist& List, const std::string& Path, uint32_t Length, bool ClearFirst, bool MakeCurrent,
             bool ReadMetadata);
// Appends one entry per path; titles and lengths are asked for when they are
// read on load.
void AddFiles(TQXPlaylist& List, const std::vector<std::string>& Paths, bool ClearFirst);

struct TAddFolderOptions {
  bool Recurse = true;
  bool Video = true;
  bool Audio = true;
  bool Playlists = false;
};
// Appends the media files of Folder (subfolders first, depth first, when
// Recurse), in name order. Playlist files become ordinary entries. Symbolic
// links to folders are not followed, so a link cycle cannot recurse forever.
void AddFolder(TQXPlaylist& List, const std::string& Folder, const TAddFolderOptions& Options);

// A folder search that another thread watches and may stop.
struct TFolderSearch {
  std::atomic<int> Found{0};
  std::atomic<bool> Cancel{false};
};
// The files AddFolder would append, in its order, without touching a list;
// safe on any thread. A cancelled search returns what it found so far.
std::vector<std::string> FindFolderFiles(const std::string& Folder, const TAddFolderOptions& Options,
                                         TFolderSearch* Search = nullptr);
// The Add Folder dialog's OK: the folder, then titles and lengths when they
// are read on load.
void AddFolderFromDialog(TQXPlaylist& List, const std::string& Folder, bool Subfolders, bool Video, bool Audio);
// Paths dropped on the window: a playlist file replaces the list, a folder is
// added with everything in it, media files are added; other paths are ignored.
void AddDroppedPaths(TQXPlaylist& List, const std::vector<std::string>& Paths);
bool IsPlaylistFileExtension(std::string_view Ext);  // the playlist table and ".m3u8"

// Opens the current entry through OpenMedia (true on success). With
// SkipFailures, entries that fail are passed over up to the end of the list.
// Returns whether the last open succeeded.
bool PlayCurrentItem(TQXPlaylist& List, bool SkipFailures, const std::function<bool(const std::string&)>& OpenMedia);

// The indexes, in list order, of the entries whose caption contains Text
// (ASCII letters compared without regard to case); every entry for "".
std::vector<int> FindEntries(const TQXPlaylist& List, std::string_view Text);

}  // namespace qx
