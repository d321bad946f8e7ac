/*
 * Turns user actions on the playlist window into operations on the model: adding files and
 * folders, handling drops, playing and searching. Additions go through AppendEntry inside an
 * update bracket, so a batch causes one repaint however many entries it brings. Titles and lengths
 * are requested separately through the model's hook, depending on the metadata setting or on the
 * caller. The folder search builds a plain list of paths and does not touch the model, which lets
 * it run apart from it.
 */
#include "QXPlaylistCommands.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "QXPlaylistUtils.h"
#include "UFunctions.h"
#include "UPlaylist.h"

namespace qx {

namespace {

namespace fs = std::filesystem;

// The extension is expected with its leading dot. Each option switches on its own group, so with
// all of them off nothing matches.
bool WantedByExtension(const std::string& ext, const TAddFolderOptions& options) {
  return (options.Video && IsVideoExtension(ext)) || (options.Audio && IsAudioExtension(ext)) ||
         (options.Playlists && IsPlaylistFileExtension(ext));
}

// Sets the entry's length and its rendered text but leaves the running total alone; a caller with
// a known length must add it.
void AppendEntry(TQXPlaylist& list, const std::string& path, uint32_t length) {
  TQXPlaylistItem& item = list.Items().Add();
  item.Caption = ExtractName(path);
  item.FileName = path;
  list.SetItemLength(list.Count() - 1, length);
}

// The entries of Folder sorted by name, split into folders (not followed
// through links) and files.
void FolderEntries(const std::string& folder, std::vector<std::string>& folders, std::vector<std::string>& files) {
  std::error_code error;
  // Errors go to the error code instead of being thrown. A folder that cannot be opened yields
  // nothing, and one that fails midway keeps the entries read so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code statError;
    // is_directory follows links, so both tests together pick out links to folders. A link to a
    // file passes on and is treated as a file.
    if (it->is_symlink(statError) && it->is_directory(statError)) continue;
    if (it->is_directory(statError))
      folders.push_back(it->path().string());
    else
      files.push_back(it->path().string());
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
}

void FindFolderEntries(const std::string& folder, const TAddFolderOptions& options, TFolderSearch* search,
                       std::vector<std::string>& found) {
  // Cancel is read on entry to each folder. Folders already begun still add their own files while
  // the recursion unwinds.
  if (search && search->Cancel) return;
  std::vector<std::string> folders, files;
  FolderEntries(folder, folders, files);
  if (options.Recurse)
    for (const auto& sub : folders) FindFolderEntries(sub, options, search, found);
  for (auto& file : files)
    if (WantedByExtension(ExtractFileExt(file), options)) found.push_back(std::move(file));
  // The result vector is shared by the whole recursion, so this is the running total so far and
  // not the count of one folder.
  if (search) search->Found = static_cast<int>(found.size());
}

}  // namespace

bool IsPlaylistFileExtension(std::string_view ext) { return IsPlaylistExtension(ext) || UpperCase(ext) == ".M3U8"; }

void AddFile(TQXPlaylist& list, const std::string& path, uint32_t length, bool clearFirst, bool makeCurrent,
             bool readMetadata) {
  {
    TQXUpdateBracket bracket(list.Items());
    if (clearFirst) {
      list.Clear();
      // Clearing subtracts the length of each entry; this drops any remainder, so the total
      // restarts from exactly 0.
      list.SetTotalLength(0);
    }
    AppendEntry(list, path, length);
    if (makeCurrent) list.SetCurrentItem(list.Count() - 1);
    list.AddTotalLength(length);
  }
  // Asked after the bracket has closed, so the change hook has normally run and the view knows the
  // entry before its metadata is requested.
  if (readMetadata) list.RequestMetadata(list.Count() - 1, true, true);
}

void AddFiles(TQXPlaylist& list, const std::vector<std::string>& paths, bool clearFirst) {
  {
    TQXUpdateBracket bracket(list.Items());
    if (clearFirst) {
      list.Clear();
      list.SetTotalLength(0);
    }
    // Lengths start at 0, so the running total needs no update here.
    for (const auto& path : paths) AppendEntry(list, path, 0);
  }
  if (list.MetadataMethod() == 0) list.RequestMetadata(-1, true, true);
}

std::vector<std::string> FindFolderFiles(const std::string& folder, const TAddFolderOptions& options,
                                         TFolderSearch* search) {
  std::vector<std::string> found;
  FindFolderEntries(folder, options, search, found);
  return found;
}

void AddFolder(TQXPlaylist& list, const std::string& folder, const TAddFolderOptions& options) {
  TQXUpdateBracket bracket(list.Items());
  for (const auto& file : FindFolderFiles(folder, options)) AppendEntry(list, file, 0);
}

void AddFolderFromDialog(TQXPlaylist& list, const std::string& folder, bool subfolders, bool video, bool audio) {
  AddFolder(list, folder, {subfolders, video, audio, false});
  if (list.MetadataMethod() == 0) list.RequestMetadata(-1, true, true);
}

void AddDroppedPaths(TQXPlaylist& list, const std::vector<std::string>& paths) {
  bool folderAdded = false;
  {
    TQXUpdateBracket bracket(list.Items());
    for (const auto& dropped : paths) {
      const std::string path(TrimView(dropped));
      const std::string ext = ExtractFileExt(path);
      if (IsPlaylistFileExtension(ext) && FileExistsNoDialog(path)) {
        LoadPlaylist(list, path, true);
      } else if (IsFolderPath(path)) {
        AddFolder(list, path, {true, true, true, true});
        folderAdded = true;
      } else if (IsVideoExtension(ext) || IsAudioExtension(ext)) {
        AddFile(list, path, 0, false, false, true);
      }
    }
  }
  // A dropped folder's files would otherwise keep their file names and no
  // length for good.
  if (folderAdded && list.MetadataMethod() == 0) list.RequestMetadata(-1, true, true);
}

// Each retry moves the current entry forward by one, so the loop ends at the last entry at the
// latest. With 5 entries and current 3, two failures leave entry 4 current and return false.
bool PlayCurrentItem(TQXPlaylist& list, bool skipFailures, const std::function<bool(const std::string&)>& openMedia) {
  while (list.CurrentItem() >= 0 && list.CurrentItem() < list.Count()) {
    const int current = list.CurrentItem();
    const bool opened = openMedia(list.Items()[current].FileName);
    // In the on-play setting metadata is requested even when the open failed, so skipped entries
    // are covered too.
    if (list.MetadataMethod() == 1) list.RequestMetadata(current, true, true);
    if (opened || !skipFailures || current >= list.Count() - 1) return opened;
    list.SetCurrentItem(current + 1);
  }
  // Reached when there is no valid current entry to open.
  return false;
}

// The returned positions match the list only until it is next reordered or changed in size.
std::vector<int> FindEntries(const TQXPlaylist& list, std::string_view text) {
  const std::string wanted = LowerCase(text);
  std::vector<int> found;
  for (int i = 0; i < list.Count(); ++i)
    if (LowerCase(list.Items()[i].Caption).find(wanted) != std::string::npos) found.push_back(i);
  return found;
}

}  // namespace qx
