#pragma once
// Text and time routines shared by format detection and the readers.
// Every function is total: malformed input gives -1, 0, false or the text
// unchanged, never an exception.

#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

// The rate frame-counted files are read at when neither the caller nor the
// file gives one: the NTSC film rate most subtitle files are timed against.
inline constexpr double kDefaultSubtitleFrameRate = 23.976;

// Frames / FrameRate seconds in milliseconds, rounded to nearest (ties to
// even). A rate that is not a positive finite number reads as the default
// rate; results beyond the 32-bit range are clamped to it.
int32_t FramesToTime(double FrameRate, int64_t Frames);

// Milliseconds from a time text made of digits and the separators , . : ;
// Fields are hours, minutes, seconds and a fraction (minutes, seconds and a
// fraction with MinutesFirst); see the .cpp for the field rules. -1 when the
// text is not a time or the time does not fit 32 bits.
int32_t StringToTime(std::string_view Text, bool MinutesFirst);

// True when Text is a time with the same length as Template and the same
// number and first positions of ':', '.' and ','. Template letters only fix
// the length ("hh:mm:ss,zzz").
bool MatchTimeTemplate(std::string_view Text, std::string_view Template);

// An "hh:mm:ss:ff" field: the clock part plus ff frames at FrameRate; -1 when
// the text is not a time.
int32_t FrameTimeToTime(std::string_view Text, double FrameRate);

// True when Text is not empty and every character is a decimal digit or one
// of Extra.
bool IsDigits(std::string_view Text, std::string_view Extra = {});

// Non-overlapping occurrences of Sub in Text from the left (ASCII case
// folding when not CaseSensitive); 0 when either is empty.
int32_t CountOccurrences(std::string_view Sub, std::string_view Text, bool CaseSensitive);

// Replaces the first (or every) non-overlapping occurrence of Old by New.
std::string ReplaceText(std::string_view Text, std::string_view Old, std::string_view New,
                        bool IgnoreCase, bool ReplaceAll);

// Strips rich-text markup: brace groups, \'hh escapes (decoded as
// Windows-1252) and control words ending at a space.
std::string RemoveRTF(std::string_view Text);

// Every run of TABs becomes one TAB.
std::string CollapseTabs(std::string_view Text);

}  // namespace qx
