#pragma once
// The 57 subtitle formats: one descriptor each, in one table ordered by
// format index (alphabetical by name; 0 means unknown).
//
// Contract of a format descriptor:
//   Mandatory:
//     Name   the format's display name.
//     Probe  true when line I of the list (trimmed, no blank lines) is typical
//            of the format. Looks at lines I-1 to I+2 only; never throws.
//     Read   appends the file's entries to the track through Store(). May
//            rewrite the line list first. Never throws: a malformed number
//            drops that entry.
// Frame-counted formats read the context's FrameRate: the caller's rate, or
// the default rate with RateGiven false (a file that states its own rate may
// then use it).

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "USubtitleFile.h"

namespace qx {

inline constexpr int kSubtitleFormatCount = 57;

// What a reader works on. Store() applies the shared rules: both times move
// by Offset; blank texts, reversed ranges, entries that end before zero and
// times outside 32 bits are dropped; an entry that starts before zero starts
// at zero. The text budget keeps hostile files from making a track many
// times larger than the file (a text joined from every later line, for every
// line): once spent, Store() stores nothing and Collect() stops at once.
class TReadContext {
 public:
  // A FrameRate that is not positive and finite means "none given".
  TReadContext(TSubtitles& Track, TSubtitleFile& Lines, int32_t Offset, double FrameRate);

  TSubtitleFile& Lines;
  bool RateGiven;
  double FrameRate;  // always positive and finite

  int32_t Count() const { return Lines.Count(); }
  const std::string& Line(int32_t Index) const { return Lines.Line(Index); }

  void Store(int64_t Start, int64_t End, std::string Text);

  // Joins lines From, From+1, ... (CR LF between them) while the index is
  // below Limit and Stop(line) (or Stop(line, index)) is false. Returns the
  // text and sets StopIndex to the first line not taken.
  template <class TStop>
  std::string Collect(int32_t From, int32_t Limit, TStop Stop, int32_t& StopIndex) {
    auto stops = [&](int32_t i) {
      if constexpr (std::is_invocable_v<TStop, std::string_view, int32_t>)
        return Stop(Line(i), i);
      else
        return Stop(Line(i));
    };
    std::string text;
    int32_t i = From;
    for (; i < Limit && !stops(i); ++i) {
      if (i > From) text += "\r\n";
      text += Line(i);
      if (!Charge(Line(i).size() + 2)) {
        ++i;
        break;
      }
    }
    StopIndex = i;
    return text;
  }
  // As Collect, up to the end of the list.
  template <class TStop>
  std::string CollectToEnd(int32_t From, TStop Stop, int32_t& StopIndex) {
    return Collect(From, Count(), Stop, StopIndex);
  }

  bool Spent() const { return FUsed > FBudget; }

 private:
  bool Charge(size_t Bytes) {
    FUsed += Bytes;
    return FUsed <= FBudget;
  }

  TSubtitles& FTrack;
  int32_t FOffset;
  size_t FBudget;
  size_t FUsed = 0;
};

struct TSubtitleFormat {
  const char* Name;
  bool (*Probe)(const TSubtitleFile& Lines, int32_t I);
  void (*Read)(TReadContext& Context);
};

// The descriptor of format Index (1..57), or nullptr.
const TSubtitleFormat* SubtitleFormat(int Index);
// "" outside 1..57.
std::string_view SubtitleFormatName(int Index);

// Runs the reader of FormatIndex over Lines into Track; true when the track
// then holds at least one entry. An index outside 1..57 fails.
bool ReadSubtitles(int FormatIndex, TSubtitles& Track, TSubtitleFile& Lines, int32_t Offset, double FrameRate);

// Text without any TAB, CR or LF.
std::string RemoveLineBreaks(std::string_view Text);

}  // namespace qx
