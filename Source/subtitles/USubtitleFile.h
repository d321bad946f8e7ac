#pragma once
// The two containers every subtitle format shares: the line list a subtitle
// file is read into, and the track of timed texts a reader fills.
//
// Times are signed 32-bit milliseconds from the start of the media; -1 means
// "no time". Texts are UTF-8; display lines are separated by CR LF.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SubtitleEncoding.h"

namespace qx {

// Files larger than this are not subtitle files; they read as empty so that a
// mistaken pick (a video chosen as subtitles) cannot exhaust memory.
inline constexpr int64_t kMaxSubtitleFileSize = 64 * 1024 * 1024;

// A growable list of lines. Index errors are soft: reading outside the list
// gives "", writing or deleting outside it does nothing.
class TSubtitleFile {
 public:
  // Reads FileName (decoded to UTF-8 from Encoding, see SubtitleEncoding.h)
  // line by line. A line ends at LF or CR LF; a lone CR stays in the line;
  // character 26 ends the file. A file that cannot be read leaves the list
  // empty.
  void LoadFromFile(const std::string& FileName, bool Trim, std::string_view Encoding = AutoSubtitleEncoding);
  // The same from bytes already in memory.
  void LoadFromBytes(std::string_view Bytes, bool Trim, std::string_view Encoding = AutoSubtitleEncoding);

  // Inserts at Count; returns Count as it was, whether or not the line was kept.
  int32_t Add(std::string_view Text, bool Trim);
  // With Trim, the text is stored trimmed (codes 0 to 32 at both ends) and not
  // at all when that leaves it empty.
  void Insert(int32_t Index, std::string_view Text, bool Trim);
  void Delete(int32_t Index);
  // Deletes every line Doomed(line) holds for, in one pass.
  template <class F>
  void DeleteWhere(F Doomed) {
    std::erase_if(FLines, [&](const std::string& line) { return Doomed(std::string_view(line)); });
  }
  void Clear();

  int32_t Count() const { return static_cast<int32_t>(FLines.size()); }
  int32_t Capacity() const { return FCapacity; }
  // The line at Index, or "" outside the list. The reference stays valid until
  // the list changes.
  const std::string& Line(int32_t Index) const;
  void SetLine(int32_t Index, std::string Text);

  // Every line followed by CR LF.
  std::string Text() const;
  // Clear, then split at CR, LF and CR LF up to the first NUL; every piece is
  // added trimmed, so blank pieces vanish.
  void SetText(std::string_view Text);

 private:
  void Grow();
  std::vector<std::string> FLines;
  int32_t FCapacity = 0;
};

struct TSubtitleItem {
  std::string Text;
  int32_t InitialTime = 0;  // first millisecond the text shows
  int32_t FinalTime = 0;    // last millisecond the text shows
};

inline constexpr uint8_t kNoSubtitleFormat = 255;

// The track: entries in the order the reader added them until SortByStart.
class TSubtitles {
 public:
  TSubtitles() = default;
  ~TSubtitles() { FFormatIndex = kNoSubtitleFormat; }
  TSubtitles(const TSubtitles&) = delete;
  TSubtitles& operator=(const TSubtitles&) = delete;

  // With Check, nothing is stored (and -1 returned) when Text is blank or
  // FinalTime < InitialTime. Text is stored as given; returns the new index.
  int32_t Add(int32_t InitialTime, int32_t FinalTime, bool Check, std::string Text);
  // With Check, nothing is stored when Text is blank, FinalTime < InitialTime
  // or InitialTime is -1. Index is clamped to 0..Count.
  void Insert(int32_t Index, int32_t InitialTime, int32_t FinalTime, bool Check, std::string Text);

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  int32_t Capacity() const { return FCapacity; }
  void SetCapacity(int32_t NewCapacity);
  // A copy of the item, or an empty item (no text, both times 0) outside the list.
  TSubtitleItem Items(int32_t Index) const;
  // Read-only view for the time lookup.
  const std::vector<TSubtitleItem>& All() const { return FItems; }

  // Orders the entries by InitialTime, keeping their order among equal starts.
  void SortByStart();

  uint8_t FormatIndex() const { return FFormatIndex; }
  void SetFormatIndex(uint8_t Index) { FFormatIndex = Index; }

 private:
  bool Acceptable(int32_t InitialTime, int32_t FinalTime, const std::string& Text) const;
  void Grow();
  std::vector<TSubtitleItem> FItems;
  int32_t FCapacity = 0;
  uint8_t FFormatIndex = kNoSubtitleFormat;
};

// The growth step shared by both lists: a quarter above 64 slots, 4 below 9,
// else 16.
int32_t GrowthStep(int32_t Capacity);

// Text without leading and trailing characters of codes 0 to 32.
std::string_view TrimControls(std::string_view Text);

}  // namespace qx
