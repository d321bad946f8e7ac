// The line-based playlist readers: M3U (extended and plain), MLS and LAP.

#include <algorithm>
#include <charconv>
#include <optional>

#include "QXPlaylistUtils.h"
#include "UPlaylistReaders.h"

namespace qx {

namespace {

struct TExtInf {
  uint32_t Length = 0;
  std::string Caption;
};

// "#EXTINF:" duration [attributes] "," title. The duration may carry a
// fraction; -1 (a stream) and anything unreadable give no length. The title
// follows the first comma outside quoted attribute values.
TExtInf ParseExtInf(std::string_view line) {
  std::string_view rest = TrimView(line.substr(8));
  TExtInf info;
  double seconds = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), seconds);
  if (error == std::errc()) info.Length = SecondsToMs(seconds);
  bool quoted = false;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '"') quoted = !quoted;
    if (rest[i] == ',' && !quoted) {
      info.Caption = TrimView(rest.substr(i + 1));
      break;
    }
  }
  return info;
}

void RequestAllMetadata(TQXPlaylist& list, bool readTitle) {
  if (list.MetadataMethod() == 0) list.RequestMetadata(-1, readTitle, true);
}

// Tags that only HTTP Live Streaming lists carry: the list is one stream,
// played whole by the streaming demuxer, not a list of its segments.
bool IsStreamListTag(std::string_view line) {
  static constexpr std::string_view kTags[] = {
      "#EXT-X-TARGETDURATION", "#EXT-X-MEDIA-SEQUENCE", "#EXT-X-STREAM-INF", "#EXT-X-I-FRAME-STREAM-INF",
      "#EXT-X-PLAYLIST-TYPE",  "#EXT-X-ENDLIST",        "#EXT-X-KEY",        "#EXT-X-DISCONTINUITY-SEQUENCE"};
  return std::any_of(std::begin(kTags), std::end(kTags),
                     [line](std::string_view tag) { return StartsWithNoCase(line, tag); });
}

bool IsStreamList(const std::vector<std::string_view>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](std::string_view line) { return IsStreamListTag(TrimView(line)); });
}

// An HTTP Live Streaming list: one entry for the list itself, whose length the
// title jobs find.
int ReadStreamList(TQXPlaylist& list, const TPlaylistSource& source, bool clear) {
  if (source.Location.empty()) return -1;
  TLoadBatch batch(list, source);
  batch.Start(clear);
  const int index = batch.Add(source.Location, "", 0);
  if (list.MetadataMethod() == 0) list.RequestMetadata(index, true, true);
  return index;
}

}  // namespace

// Path lines with or without a preceding "#EXTINF:" line; other lines starting
// with '#' are directives and comments. Paths read without "#EXTINF:" get
// their titles and lengths from the title jobs.
int ReadM3U(TQXPlaylist& list, const TPlaylistSource& source, bool clear) {
  const std::vector<std::string_view> lines = SplitLines(source.Text);
  if (IsStreamList(lines)) return ReadStreamList(list, source, clear);
  TLoadBatch batch(list, source);
  batch.Start(clear);
  std::optional<TExtInf> info;
  bool plainPaths = false;
  for (std::string_view line : lines) {
    line = TrimView(line);
    if (line.empty()) continue;
    if (StartsWithNoCase(line, "#extinf:")) {
      info = ParseExtInf(line);
    } else if (line.front() != '#') {
      plainPaths = plainPaths || !info;
      batch.Add(line, info ? info->Caption : "", info ? info->Length : 0);
      info.reset();
    }
  }
  if (plainPaths) RequestAllMetadata(list, true);
  return batch.First();
}

int ReadMLS(TQXPlaylist& list, const TPlaylistSource& source, bool clear) {
  TLoadBatch batch(list, source);
  batch.Start(clear);
  for (std::string_view line : SplitLines(source.Text)) {
    line = TrimView(line);
    if (IsQuotedDrivePathLine(line)) batch.Add(line.substr(1, line.size() - 2), "", 0);
  }
  RequestAllMetadata(list, true);
  return batch.First();
}

// Path lines, each optionally followed by a ">N" title line. A path line
// right after a path is an entry of its own, so bare path lists lose nothing.
int ReadLAP(TQXPlaylist& list, const TPlaylistSource& source, bool clear) {
  TLoadBatch batch(list, source);
  batch.Start(clear);
  const std::vector<std::string_view> lines = SplitLines(source.Text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = TrimView(lines[i]);
    if (!IsDrivePathLine(line)) continue;
    const int entry = batch.Add(line, "", 0);
    if (i + 1 == lines.size()) break;
    const std::string_view next = TrimView(lines[i + 1]);
    if (IsDrivePathLine(next)) continue;
    ++i;
    if (StartsWithNoCase(next, ">n")) list.Items()[entry].Caption = next.substr(std::min<size_t>(3, next.size()));
  }
  RequestAllMetadata(list, false);
  return batch.First();
}

bool IsDrivePathLine(std::string_view line) { return line.size() >= 3 && line[1] == ':' && line[2] == '\\'; }

bool IsQuotedDrivePathLine(std::string_view line) {
  return line.size() >= 4 && line[0] == '"' && line[2] == ':' && line[3] == '\\';
}

}  // namespace qx
