#pragma once
// Telling a subtitle file's format from its lines.

#include <cstdint>

#include "USubtitleFile.h"

namespace qx {

// The format index (1..57) of the first line that any format's probe accepts,
// trying the formats in index order on each line; 0 when no line is typical
// of any format. Lines are as TSubtitleFile::LoadFromFile(…, Trim) leaves them.
uint8_t CheckSubtitleFormat(const TSubtitleFile& Lines);

}  // namespace qx
