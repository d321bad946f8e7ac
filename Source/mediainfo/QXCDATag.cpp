#include "QXCDATag.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

#include "QXFiles.h"
#include "QXTagUtils.h"
#include "UFunctions.h"

namespace qx {

namespace {

constexpr size_t kDescriptionSize = 44;
constexpr size_t kMaxIniLines = 1 << 20;

using TIniSection = std::map<std::string, std::string>;  // lower-case key -> value

// One section of an INI file, names compared without regard to case.
bool ReadIniSection(const std::string& path, const std::string& section, TIniSection& values) {
  if (access(path.c_str(), R_OK) != 0) return false;  // a text file object would create it
  TQXTextFile file(path, false, fmReadShareAll);
  if (!file.Opened()) return false;
  const std::string wanted = LowerCase(section);
  bool inSection = false, found = false;
  std::string line;
  for (size_t n = 0; n < kMaxIniLines && file.ReadLine(line); ++n) {
    const std::string_view text = TrimText(line);
    if (text.empty() || text[0] == ';') continue;
    if (text[0] == '[') {
      const size_t close = text.find(']');
      inSection = close != std::string_view::npos && LowerCase(TrimText(text.substr(1, close - 1))) == wanted;
      found = found || inSection;
      continue;
    }
    const size_t equals = text.find('=');
    if (inSection && equals != std::string_view::npos)
      values.emplace(LowerCase(TrimText(text.substr(0, equals))),
                     TextFromUnknownEncoding(TrimText(text.substr(equals + 1))));
  }
  return found;
}

std::string Lookup(const TIniSection& values, const std::string& key) {
  const auto it = values.find(key);
  return it == values.end() ? std::string() : it->second;
}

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
  Position = ReadLE32(p + 28) / 75.0;
  Duration = int32_t(std::min<long long>(std::llround(ReadLE32(p + 32) / 75.0 * 1000), INT32_MAX));
  ReadDatabase();
  return true;
}

void TQXCDATag::ReadDatabase() {
  char section[16];
  std::snprintf(section, sizeof section, "%02X", DiscSerial);
  for (const std::string& path : {DataFolder() + "/cdplayer.ini", ProgramFolder() + "cdplayer.ini"}) {
    TIniSection values;
    if (!ReadIniSection(path, section, values)) continue;
    Title = Lookup(values, TrackText);
    Artist = Lookup(values, "artist");
    DiscTitle = Lookup(values, "title");
    return;
  }
}

}  // namespace qx
