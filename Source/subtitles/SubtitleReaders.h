#pragma once
// Shared shapes of the readers (internal to the subtitle library). The
// format descriptors themselves live in the Read*.cpp files, grouped by how
// their files are laid out, and are listed in order in USubtitlesRead.cpp.

#include <cstdint>
#include <string>

#include "SubtitleText.h"
#include "USubtitlesRead.h"

namespace qx::subs {

// The 1-based stored line I of a detection probe, I+1 and I+2 ("" past the end).
struct TProbeLines {
  TProbeLines(const TSubtitleFile& Lines, int32_t I) : L(Lines.Line(I)), N(Lines.Line(I + 1)), N2(Lines.Line(I + 2)) {}
  const std::string& L;
  const std::string& N;
  const std::string& N2;
};

template <class F>
void ForEachLine(TReadContext& c, F f) {
  for (int32_t i = 0; i < c.Count(); ++i) f(c.Line(i), i);
}

// Stores the entry when both times are times.
inline void StoreTimed(TReadContext& c, int64_t start, int64_t end, std::string text) {
  if (start >= 0 && end >= 0) c.Store(start, end, std::move(text));
}

// Two "hh:mm:ss:zz" times at columns A and B (11 characters each).
inline bool TwoFrameTimes(sv s, int64_t a, int64_t b) {
  return Matches(Col(s, a, a + 10), "hh:mm:ss:zz") && Matches(Col(s, b, b + 10), "hh:mm:ss:zz");
}

// Frame-counted clock "hh:mm:ss" at column A plus "ff" frames at A+9 when
// those are digits; -1 when the clock is not a time.
int64_t ClockPlusFrames(sv s, int64_t a, double frameRate);

}  // namespace qx::subs
