// Feeds arbitrary bytes to the subtitle readers. The first byte picks the
// format (its low seven bits; values above 57 mean "detect", as the player
// loads) and, with its high bit, a second load appended behind the first; the
// second byte picks the frame rate. So every reader sees hostile input, not
// only the ones that detection happens to choose. The bytes go through the
// same decoding and line splitting as a file, without the file: the run's time
// belongs to the parsers.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "USubtitles.h"

namespace {

// The time lookup walks the entries from the start, so asking for every entry
// would make a long track quadratic; the first entries and the last one cover
// its paths.
constexpr size_t kLookedUpEntries = 16;

void LookUp(const qx::TSubtitles& track, const qx::TSubtitleItem& item) {
  (void)qx::GetSubtitleText(&track, item.InitialTime);
  (void)qx::GetSubtitleText(&track, item.FinalTime < INT32_MAX ? item.FinalTime + 1 : INT32_MIN);
}

bool Load(std::unique_ptr<qx::TSubtitles>& track, std::string_view bytes, uint8_t format, bool append,
          float frameRate) {
  qx::TSubtitleFile lines;
  lines.LoadFromBytes(bytes, true);
  return qx::LoadSubtitlesFromLines(track, lines, format, append, !append, frameRate);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t format = (data[0] & 0x7F) <= 57 ? data[0] & 0x7F : 0;
  const bool appendAgain = (data[0] & 0x80) != 0;
  const float frameRate = static_cast<float>(data[1]) / 4.0f;  // 0 (none) to 63.75
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  std::unique_ptr<qx::TSubtitles> track;
  if (!Load(track, bytes, format, false, frameRate)) return 0;
  const std::vector<qx::TSubtitleItem>& items = track->All();
  for (size_t i = 0; i < items.size() && i < kLookedUpEntries; ++i) LookUp(*track, items[i]);
  if (!items.empty()) LookUp(*track, items.back());
  if (appendAgain) Load(track, bytes, format, true, frameRate);
  return 0;
}
