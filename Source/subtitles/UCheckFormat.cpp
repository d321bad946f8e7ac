/*
 * Tries the formats on one line before moving to the next, so an earlier line beats a lower index.
 */
#include "UCheckFormat.h"

#include "USubtitlesRead.h"

namespace qx {

uint8_t CheckSubtitleFormat(const TSubtitleFile& lines) {
  for (int32_t i = 0; i < lines.Count(); ++i)
    for (int index = 1; index <= kSubtitleFormatCount; ++index)
      if (SubtitleFormat(index)->Probe(lines, i)) return static_cast<uint8_t>(index);
  return 0;
}

}  // namespace qx
