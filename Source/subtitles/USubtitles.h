#pragma once
// Loading, freeing and querying a subtitle track.

#include <cstdint>
#include <memory>
#include <string>

#include "USubtitleFile.h"

namespace qx {

// Reads FileName into Track. ClearFirst frees the old track first; Append
// (on a track that holds entries) moves the new entries behind its last end.
// FormatIndex 0 (or 128 and above) detects the format; 1..57 forces one.
// FrameRate is the video's rate for frame-counted formats; 0 lets the file
// state one, else 23.976 is assumed. Encoding is the user's subtitle encoding
// setting (see SubtitleEncoding.h). The entries read are put in order of
// their start times, file order kept among equal starts. On failure
// (unreadable file, unknown format, no entry read) Track is freed, even one
// that held entries before. Never throws.
bool LoadSubtitles(std::unique_ptr<TSubtitles>& Track, const std::string& FileName, uint8_t FormatIndex,
                   bool Append, bool ClearFirst, float FrameRate,
                   std::string_view Encoding = AutoSubtitleEncoding);

// The same on a line list already read (trimmed, blank lines removed); the
// list may be rewritten by the reader.
bool LoadSubtitlesFromLines(std::unique_ptr<TSubtitles>& Track, TSubtitleFile& Lines, uint8_t FormatIndex,
                            bool Append, bool ClearFirst, float FrameRate);

void FreeSubtitles(std::unique_ptr<TSubtitles>& Track);

// The text showing at Time, "" when none. Walks the entries in stored order
// and stops at the first one that has not started yet, which the ordering
// of LoadSubtitles makes right.
std::string GetSubtitleText(const TSubtitles* Track, int32_t Time);

}  // namespace qx
