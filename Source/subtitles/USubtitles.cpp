#include "USubtitles.h"

#include "UCheckFormat.h"
#include "USubtitlesRead.h"

namespace qx {

bool LoadSubtitles(std::unique_ptr<TSubtitles>& track, const std::string& fileName, uint8_t formatIndex,
                   bool append, bool clearFirst, float frameRate, std::string_view encoding) {
  TSubtitleFile lines;
  lines.LoadFromFile(fileName, true, encoding);
  return LoadSubtitlesFromLines(track, lines, formatIndex, append, clearFirst, frameRate);
}

bool LoadSubtitlesFromLines(std::unique_ptr<TSubtitles>& track, TSubtitleFile& lines, uint8_t formatIndex,
                            bool append, bool clearFirst, float frameRate) {
  if (clearFirst) FreeSubtitles(track);
  if (!track) track = std::make_unique<TSubtitles>();
  // Indexes 128..255 read as negative bytes: "detect", like 0.
  if (formatIndex == 0 || formatIndex >= 128) formatIndex = CheckSubtitleFormat(lines);
  track->SetFormatIndex(formatIndex);

  const int32_t offset = append && track->Count() > 0 ? track->All().back().FinalTime : 0;
  const bool ok = ReadSubtitles(formatIndex, *track, lines, offset, frameRate);
  if (!ok) {
    FreeSubtitles(track);
    return false;
  }
  // Files list their entries out of time order often enough (an editor's
  // insertions, two speakers timed separately), and the time lookup needs
  // them in order.
  track->SortByStart();
  track->SetCapacity(track->Count());
  return true;
}

void FreeSubtitles(std::unique_ptr<TSubtitles>& track) { track.reset(); }

std::string GetSubtitleText(const TSubtitles* track, int32_t time) {
  if (!track) return {};
  for (const TSubtitleItem& item : track->All()) {
    if (item.InitialTime <= time && time <= item.FinalTime) return item.Text;
    if (time < item.FinalTime) break;
  }
  return {};
}

}  // namespace qx
