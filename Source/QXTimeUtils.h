#pragma once
// Time values: whole milliseconds in the player, 100-nanosecond units at the
// media framework, and the display formats shared by every time text.

#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

// Formats Ms with a format such as "hh:mm:ss", "h:mm:ss", "m:ss", "mm:ss.zz"
// or "s": a missing larger unit is folded into the next smaller one.
std::string FormatTime(int64_t Ms, std::string_view Format);

// Reads "h:m", "h:m:s", "h:m:s.z" (or minutes first "m:s", "m:s.z") with the
// separators ',', '.' and ':'. Any malformed text gives 0.
int64_t ParseTime(std::string_view Text, bool MinutesFirst);

inline int64_t ReferenceToMs(int64_t T) { return T / 10000; }
inline int64_t MsToReference(int64_t Ms) { return Ms * 10000; }

// A frame count from a time in ms and a frame rate.
int64_t ScaledRate(int64_t Ms, double Factor);
// A time in ms from frame number B at frame rate A; 0 when A is not positive.
int64_t PerThousand(double A, double B);

// The local date and time in a date-time format: yyyy, yy, mm, m (minutes right
// after an hour token, else the month), dd, d, hh, h, nn, n, ss, s, zzz; any
// other character is copied.
std::string NowText(std::string_view Format);

}  // namespace qx
