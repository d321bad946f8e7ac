// The INI playlist readers: the older native list (QPL) and PLS.

#include <algorithm>
#include <limits>
#include <map>

#include "QXConfig.h"
#include "QXIniText.h"
#include "QXPlaylistUtils.h"
#include "UPlaylistReaders.h"

namespace qx {

namespace {

// The values of keys Prefix + N for N = 1 .. Last, by N. Walking the keys
// present instead of every N keeps a huge declared count from costing time.
std::map<int, std::string_view> NumberedValues(const TQXIniText& ini, std::string_view section,
                                               std::string_view prefix, int last) {
  std::map<int, std::string_view> values;
  for (const auto& [key, value] : ini.Pairs(section)) {
    if (!StartsWithNoCase(key, prefix)) continue;
    const std::string_view digits = std::string_view(key).substr(prefix.size());
    int n = 0;
    if (!TryStrToInt(digits, n) || n < 1 || n > last || std::to_string(n) != digits) continue;
    values.emplace(n, value);
  }
  return values;
}

}  // namespace

int ReadQPL(TQXPlaylist& list, const TPlaylistSource& source, bool clear) {
  const TQXIniText ini(source.Text);
  int result = -1;
  const int count = ini.ReadInteger("Files", "Count", 0);
  if (count > 0) {
    TLoadBatch batch(list, source);
    batch.Start(clear);
    for (const auto& [n, path] : NumberedValues(ini, "Files", "", count))
      if (!path.empty()) batch.Add(path, "", 0);
    batch.ApplyCurrent(ini.ReadInteger("Files", "LastPlayed", -1));
    result = batch.First();
  }
  if (list.MetadataMethod() == 0) list.RequestMetadata(-1, true, true);
  return result;
}

// Real stations' files often lack "Version" and miscount or misspell
// "NumberOfEntries": every numbered File key counts. Only a version other than
// 2, said outright, is refused.
int ReadPLS(TQXPlaylist& list, const TPlaylistSource& source, bool clear) {
  const TQXIniText ini(source.Text);
  if (ini.ReadInteger("playlist", "Version", 2) != 2) return -1;
  const auto files = NumberedValues(ini, "playlist", "File", std::numeric_limits<int>::max());
  if (std::none_of(files.begin(), files.end(), [](const auto& file) { return !file.second.empty(); })) return -1;
  TLoadBatch batch(list, source);
  batch.Start(clear);
  for (const auto& [n, path] : files) {
    if (path.empty()) continue;
    const std::string number = std::to_string(n);
    const int seconds = ini.ReadInteger("playlist", "Length" + number, 0);
    batch.Add(path, ini.ReadString("playlist", "Title" + number, ""), SecondsToMs(seconds));
  }
  return batch.First();
}

}  // namespace qx
