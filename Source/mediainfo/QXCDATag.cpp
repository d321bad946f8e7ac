/*
 * Reads a track description into track number, times and disc serial, then uses the serial and
 * track number to look up titles in the CD player database. The titles stay empty when no database
 * knows the disc.
 */
#include "QXCDATag.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "QXFiles.h"
#include "QXIniText.h"
#include "QXTagUtils.h"
#include "UFunctions.h"

namespace qx {

namespace {

constexpr size_t kDescriptionSize = 44;
constexpr size_t kMaxDatabaseBytes = 16 << 20;

}  // namespace

TQXCDATag::TQXCDATag(std::string fileName) : FileName(std::move(fileName)) { Read(); }

void TQXCDATag::Reset() {
  Duration = 0;
  Track = 0;
  TrackText.clear();
  Position = 0;
  DiscSerial = 0;
  Title.clear(), Artist.clear(), DiscTitle.clear();
}

bool TQXCDATag::Read() {
  Reset();
  TQXFile file(FileName, false, fmReadDenyWrite);
  const std::string d = ReadAt(file, 0, kDescriptionSize);
  if (d.size() != kDescriptionSize || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 8, "CDDAfmt ") != 0) return false;
  const auto* p = Bytes(d);
  Track = ReadLE16(p + 22);
  TrackText = std::to_string(Track);
  DiscSerial = ReadLE32(p + 24);
  // Positions and lengths are counted in CD frames, 75 to the second: a length of 15000 is 200 s,
  // stored as 200000 ms. The cap keeps a huge length within int32_t.
  Position = ReadLE32(p + 28) / 75.0;
  Duration = int32_t(std::min<long long>(std::llround(ReadLE32(p + 32) / 75.0 * 1000), INT32_MAX));
  ReadDatabase();
  return true;
}

void TQXCDATag::ReadDatabase() {
  char section[16];
  // Sections are named by the serial in hex, padded to two digits only: 5 gives "05".
  std::snprintf(section, sizeof section, "%02X", DiscSerial);
  for (const std::string& path : {DataFolder() + "/cdplayer.ini", ProgramFolder() + "cdplayer.ini"}) {
    std::string bytes;
    if (!ReadFileBytes(path, kMaxDatabaseBytes, bytes)) continue;
    const TQXIniText database(TextFromUnknownEncoding(bytes));
    if (!database.HasSection(section)) continue;
    Title = database.ReadString(section, TrackText, "");
    Artist = database.ReadString(section, "artist", "");
    DiscTitle = database.ReadString(section, "title", "");
    // The first database that has the disc wins, even if it lacks this track.
    return;
  }
}

}  // namespace qx
