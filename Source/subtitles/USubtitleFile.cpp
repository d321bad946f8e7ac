/*
 * Holds a subtitle file's lines and the timed entries read from them, in two vectors that tolerate
 * bad indexes. Loading decodes the bytes, cuts the text at character 26 and splits it at LF; each
 * piece then passes through Add into Insert, where trimming happens and blank lines are dropped.
 * Both lists keep FCapacity as their own count of slots beside the vector's real capacity, so Grow
 * has to run before an insertion and whatever resizes the storage has to set FCapacity too.
 */
#include "USubtitleFile.h"

#include <algorithm>

#include "UFunctions.h"

namespace qx {

namespace {

bool IsControlOrSpace(char c) { return static_cast<unsigned char>(c) <= 32; }


}  // namespace

// From empty, the capacity goes 4, 8, 12, 28, 44, 60, 76, 95; the quarter is cut to a whole
// number, so 76 adds 19.
int32_t GrowthStep(int32_t capacity) {
  if (capacity > 64) return capacity / 4;
  if (capacity < 9) return 4;
  return 16;
}

std::string_view TrimControls(std::string_view text) {
  while (!text.empty() && IsControlOrSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsControlOrSpace(text.back())) text.remove_suffix(1);
  return text;
}

// --- TSubtitleFile ---

void TSubtitleFile::LoadFromFile(const std::string& fileName, bool trim, std::string_view encoding) {
  std::string bytes;
  if (!ReadFileBytes(fileName, kMaxSubtitleFileSize, bytes)) bytes.clear();
  LoadFromBytes(bytes, trim, encoding);
}

void TSubtitleFile::LoadFromBytes(std::string_view bytes, bool trim, std::string_view encoding) {
  Clear();
  const std::string text = DecodeSubtitleText(bytes, encoding);
  std::string_view rest(text);
  // Searching the decoded text rather than the raw bytes keeps a 26 that is half of a UTF-16 unit
  // from ending the file.
  if (const size_t eof = rest.find('\x1A'); eof != std::string_view::npos) rest = rest.substr(0, eof);
  while (!rest.empty()) {
    const size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Add(line, trim);
    // When the text ends in LF, rest runs empty and the loop stops by itself, so "a\n" gives one
    // line and no blank second one.
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
}

void TSubtitleFile::Grow() {
  if (Count() >= FCapacity) {
    FCapacity += GrowthStep(FCapacity);
    FLines.reserve(static_cast<size_t>(FCapacity));
  }
}

int32_t TSubtitleFile::Add(std::string_view text, bool trim) {
  const int32_t before = Count();
  Insert(before, text, trim);
  return before;
}

void TSubtitleFile::Insert(int32_t index, std::string_view text, bool trim) {
  if (trim) {
    text = TrimControls(text);
    // Leaving before Grow keeps both the list and its capacity as they were; Add still returns the
    // old Count in that case.
    if (text.empty()) return;
  }
  index = std::clamp(index, 0, Count());
  Grow();
  FLines.insert(FLines.begin() + index, std::string(text));
}

void TSubtitleFile::Delete(int32_t index) {
  if (index >= 0 && index < Count()) FLines.erase(FLines.begin() + index);
}

void TSubtitleFile::Clear() {
  FLines.clear();
  FLines.shrink_to_fit();
  FCapacity = 0;
}

const std::string& TSubtitleFile::Line(int32_t index) const {
  // One shared empty string lets an index outside the list still yield a reference that outlives
  // the call.
  static const std::string kEmpty;
  return index >= 0 && index < Count() ? FLines[static_cast<size_t>(index)] : kEmpty;
}

void TSubtitleFile::SetLine(int32_t index, std::string text) {
  if (index >= 0 && index < Count()) FLines[static_cast<size_t>(index)] = std::move(text);
}

std::string TSubtitleFile::Text() const {
  size_t size = 0;
  for (const std::string& line : FLines) size += line.size() + 2;
  std::string out;
  out.reserve(size);
  for (const std::string& line : FLines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

void TSubtitleFile::SetText(std::string_view text) {
  Clear();
  text = text.substr(0, text.find('\0'));
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      Add(text.substr(start), true);
      break;
    }
    Add(text.substr(start, end - start), true);
    // CR LF is stepped over as one break. After a final break start equals the size, and one last
    // pass adds an empty piece that trimming drops.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
}

// --- TSubtitles ---

bool TSubtitles::Acceptable(int32_t initialTime, int32_t finalTime, const std::string& text) const {
  return !TrimControls(text).empty() && finalTime >= initialTime;
}

void TSubtitles::Grow() {
  if (Count() >= FCapacity) {
    FCapacity += GrowthStep(FCapacity);
    FItems.reserve(static_cast<size_t>(FCapacity));
  }
}

int32_t TSubtitles::Add(int32_t initialTime, int32_t finalTime, bool check, std::string text) {
  if (check && !Acceptable(initialTime, finalTime, text)) return -1;
  Grow();
  FItems.push_back({std::move(text), initialTime, finalTime});
  return Count() - 1;
}

void TSubtitles::Insert(int32_t index, int32_t initialTime, int32_t finalTime, bool check, std::string text) {
  // Add accepts a start of -1 as long as the end is not earlier; here -1 counts as "no time" and
  // is refused.
  if (check && (!Acceptable(initialTime, finalTime, text) || initialTime == -1)) return;
  index = std::clamp(index, 0, Count());
  Grow();
  FItems.insert(FItems.begin() + index, {std::move(text), initialTime, finalTime});
}

void TSubtitles::SetCapacity(int32_t newCapacity) {
  newCapacity = std::max(newCapacity, 0);
  // Entries beyond the new capacity are lost: 5 on a track of 8 keeps the first 5.
  if (newCapacity < Count()) FItems.resize(static_cast<size_t>(newCapacity));
  if (newCapacity <= static_cast<int32_t>(FItems.capacity()) && newCapacity < FCapacity)
    FItems.shrink_to_fit();
  else
    FItems.reserve(static_cast<size_t>(newCapacity));
  // The next Grow steps from this value, so a track of 100 entries fitted to 100 goes to 125 on
  // the next Add.
  FCapacity = newCapacity;
}

void TSubtitles::SortByStart() {
  auto earlier = [](const TSubtitleItem& a, const TSubtitleItem& b) { return a.InitialTime < b.InitialTime; };
  // A track already in order skips the sort and the temporary memory a stable sort may take.
  if (std::is_sorted(FItems.begin(), FItems.end(), earlier)) return;
  std::stable_sort(FItems.begin(), FItems.end(), earlier);
}

TSubtitleItem TSubtitles::Items(int32_t index) const {
  return index >= 0 && index < Count() ? FItems[static_cast<size_t>(index)] : TSubtitleItem{};
}

}  // namespace qx
