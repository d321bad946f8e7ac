/*
 * Maps format numbers to their descriptors and runs the chosen reader. ReadSubtitles looks the
 * descriptor up, wraps track, lines, offset and frame rate in a TReadContext and hands that to the
 * format's Read. Entries given to the context's Store are shifted by the offset, cut at zero,
 * checked against the 32-bit range and charged to a budget before they reach the track. The text
 * helpers at the end serve the readers.
 */
#include "USubtitlesRead.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "SubtitleReaders.h"

namespace qx {

// The descriptors, defined beside their readers in the Read*.cpp files.
extern const TSubtitleFormat kAdobeEncoreDvd, kAdvancedSubStationAlpha, kAqTitle, kCaptions32,
    kCaptionsDat, kCaptionsDatText, kCaptionsInc, kCheetah, kCpc600, kDksSubtitleFormat,
    kDvdJunior, kDvdSubtitleSystem, kDvdSubtitle, kFabSubtitler, kIAuthorScript, kInscriberCg,
    kJacoSub, kKaraokeLrc, kKaraokeVkt, kMacDvdStudioPro, kMacSub, kMicroDvd, kMPlayer,
    kMPlayer2, kMpSub, kOvrScript, kPanimator, kPhilipsSvcd, kPhoenixJapanimation,
    kPinnacleImpression, kPowerDivX, kPowerPixel, kQuickTimeText, kRealTime, kSami,
    kSasamiScript, kSbt, kScantitle, kSofni, kSoftitlerRtf, kSonicDvdCreator, kSonicScenarist,
    kSpruceDvdMaestro, kSpruceSubtitleFile, kStreamSubTextPlayer, kStreamSubTextScript,
    kSubCreator, kSubRip, kSubSonic, kSubStationAlpha, kSubViewer1, kSubViewer2, kTmPlayer,
    kTurboTitler, kUleadDvdWorkshop, kQuavixSubtitleFile, kZeroG;

namespace {

// Index order is the format number minus one. Detection tries the formats in
// this order on each line, so where two formats could claim the same line
// the earlier one wins; the probes of later formats rely on that.
const TSubtitleFormat* const kFormats[kSubtitleFormatCount] = {
    &kAdobeEncoreDvd, &kAdvancedSubStationAlpha, &kAqTitle, &kCaptions32, &kCaptionsDat,
    &kCaptionsDatText, &kCaptionsInc, &kCheetah, &kCpc600, &kDksSubtitleFormat,
    &kDvdJunior, &kDvdSubtitleSystem, &kDvdSubtitle, &kFabSubtitler, &kIAuthorScript,
    &kInscriberCg, &kJacoSub, &kKaraokeLrc, &kKaraokeVkt, &kMacDvdStudioPro,
    &kMacSub, &kMicroDvd, &kMPlayer, &kMPlayer2, &kMpSub,
    &kOvrScript, &kPanimator, &kPhilipsSvcd, &kPhoenixJapanimation, &kPinnacleImpression,
    &kPowerDivX, &kPowerPixel, &kQuickTimeText, &kRealTime, &kSami,
    &kSasamiScript, &kSbt, &kScantitle, &kSofni, &kSoftitlerRtf,
    &kSonicDvdCreator, &kSonicScenarist, &kSpruceDvdMaestro, &kSpruceSubtitleFile, &kStreamSubTextPlayer,
    &kStreamSubTextScript, &kSubCreator, &kSubRip, &kSubSonic, &kSubStationAlpha,
    &kSubViewer1, &kSubViewer2, &kTmPlayer, &kTurboTitler, &kUleadDvdWorkshop,
    &kQuavixSubtitleFile, &kZeroG,
};

// The 2 added per line stands for its line break, so blank lines count as well.
size_t TotalSize(const TSubtitleFile& lines) {
  size_t size = 0;
  for (int32_t i = 0; i < lines.Count(); ++i) size += lines.Line(i).size() + 2;
  return size;
}

}  // namespace

// FrameRate is chosen through RateGiven, so RateGiven has to be initialised first; members are
// initialised in the order the class declares them. The text budget is four times the input plus 1
// MiB: 100 lines of 30 bytes make 3200, hence 12800 + 1048576 = 1061376. It is measured here,
// before a reader can rewrite the lines.
TReadContext::TReadContext(TSubtitles& track, TSubtitleFile& lines, int32_t offset, double frameRate)
    : Lines(lines),
      RateGiven(std::isfinite(frameRate) && frameRate > 0),
      FrameRate(RateGiven ? frameRate : kDefaultSubtitleFrameRate),
      FTrack(track), FOffset(offset),
      FBudget(4 * TotalSize(lines) + (1u << 20)) {}

// Times come in as 64 bits so that adding the offset to a time near the 32-bit limit cannot wrap.
void TReadContext::Store(int64_t start, int64_t end, std::string text) {
  if (Spent()) return;
  start += FOffset;
  end += FOffset;
  // Files shifted earlier than the media's start (by a resynchronising
  // editor) hold entries that begin before zero: the part after zero shows.
  if (end < 0) return;
  // An entry from -500 to 1500 is kept as 0 to 1500.
  start = std::max<int64_t>(start, 0);
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  // A time too large for the track drops the entry; clamping it would show the text at a wrong
  // moment.
  if (start < kMin || start > kMax || end < kMin || end > kMax) return;
  // The size is taken before the text is moved away on the next line. A text that Add then refuses
  // as blank or as ending before it starts has been charged all the same.
  Charge(text.size());
  FTrack.Add(static_cast<int32_t>(start), static_cast<int32_t>(end), true, std::move(text));
}

const TSubtitleFormat* SubtitleFormat(int index) {
  // Numbers start at 1 and the table at 0. Number 0, the answer of CheckSubtitleFormat when
  // nothing matched, gives null.
  return index >= 1 && index <= kSubtitleFormatCount ? kFormats[index - 1] : nullptr;
}

std::string_view SubtitleFormatName(int index) {
  const TSubtitleFormat* format = SubtitleFormat(index);
  return format ? format->Name : "";
}

bool ReadSubtitles(int formatIndex, TSubtitles& track, TSubtitleFile& lines, int32_t offset, double frameRate) {
  const TSubtitleFormat* format = SubtitleFormat(formatIndex);
  // Detection that found nothing ends here, before the track is touched.
  if (!format) return false;
  TReadContext context(track, lines, offset, frameRate);
  format->Read(context);
  return track.Count() > 0;
}

// Nothing takes the place of what is removed, so "a\r\nb" becomes "ab"; TABs go too.
std::string RemoveLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    if (c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

namespace subs {

// Column a is where the clock starts: eight characters of clock, one separator that is skipped
// unchecked, then two of frames. With a = 1 and 25 frames a second "00:00:02:12" gives 2000 + 480
// = 2480. If the frame columns are not digits the clock alone counts. The sum stays in 64 bits,
// leaving the range check to Store.
int64_t ClockPlusFrames(sv s, int64_t a, double frameRate) {
  const int32_t clock = T(Col(s, a, a + 7));
  if (clock < 0) return -1;
  const sv frames = Col(s, a + 9, a + 10);
  return Digits(frames) ? int64_t{clock} + FramesToTime(frameRate, IntOr(frames, 0)) : clock;
}

}  // namespace subs

}  // namespace qx
