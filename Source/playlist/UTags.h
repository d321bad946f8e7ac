#pragma once
// Entry titles from the file's tags through the user's title pattern, and
// entry lengths from the file's own headers. Safe on any thread: every call
// opens its own file objects.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qx {

inline constexpr std::string_view DefaultTitlePattern = "%1 - %2";

// The tag values a title pattern can name; unset values stay empty.
struct TTitleValues {
  std::string Artist;          // %1
  std::string Title;           // %2
  std::string Album;           // %3
  std::string Year;            // %4
  std::string Comment;         // %5
  std::string Genre;           // %6
  std::string Track;           // %a
  std::string Composer;        // %b
  std::string OriginalArtist;  // %c
  std::string Copyright;       // %d
  std::string Encoder;         // %e
};

// Pattern with %1..%6 and %a..%e (either case) replaced by Values and %7 (the
// URL itself, else the file name without extension), %8 (the folder with its
// delimiter) and %9 (the extension without its dot) by Path. One pass over the
// pattern: text coming from a tag is inserted as it is, never expanded again.
std::string FormatTitle(std::string_view Pattern, const TTitleValues& Values, std::string_view Path);

// The tag values of Path: ID3v2 (else ID3v1) of MPEG audio, Vorbis comments,
// AVI INFO (the director as the artist); all empty without a tag.
TTitleValues ReadTitleValues(const std::string& Path);

// The entry title of Path: its tags through Pattern, else DefaultEntryTitle.
std::string GetMediaTitle(const std::string& Path, std::string_view Pattern);

// Asks the media framework for a file's length in ms; 0 when it cannot.
using TDurationProbe = std::function<int32_t(const std::string& Path)>;

// The length from the AVI main header (0 when it is not an AVI or says nothing).
uint32_t AVIHeaderDuration(const std::string& Path);

// The length of Path in ms from its own headers, else from Probe (when given);
// 0 for streams, missing files and whatever nothing can measure.
uint32_t GetMediaDuration(const std::string& Path, const TDurationProbe& Probe);

}  // namespace qx
