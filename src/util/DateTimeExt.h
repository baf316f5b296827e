#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// Time for the game: "now" on the device clock less a process-wide offset, the local-time offset,
// tolerant parsing of the server's time texts and rounding to a span.
//
// Times are points on the system clock in ticks of 100 ns; tick counts (Ticks) run from
// 0001-01-01 00:00:00, so rounding to a span works on whole multiples from that date.
namespace DateTimeExt {

using TimeSpan = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
using DateTime = std::chrono::time_point<std::chrono::system_clock, TimeSpan>;

// Subtracted from the device clock to give "now". Zero unless something sets it.
inline TimeSpan systemOffsetSpan{0};

// The marker of a local-time offset that was not computed yet.
inline constexpr TimeSpan kUnsetOffset = std::chrono::duration_cast<TimeSpan>(std::chrono::days(99));
// Local now minus UTC now; kUnsetOffset until LocalTimeOffset() first reads it.
inline TimeSpan localTimeOffsetSpan = kUnsetOffset;
// The offset in minutes as text ("+330" in India, "0", "-300"); empty until first asked.
inline std::string timezoneOffsetString;

// The value parsing gives back when it fails: the zero date, 0001-01-01 00:00:00.
extern const DateTime defDateTime;
// Index 0 is empty, then "Jan" … "Dec".
extern const std::array<std::string_view, 13> monthsShort;

// The local-time offset, computed on the first read (while it holds kUnsetOffset) and kept.
TimeSpan LocalTimeOffset();
// The offset in minutes as text, computed once.
const std::string& TimezoneOffsetString();

// Device UTC now minus systemOffsetSpan. Dice requests and turn deadlines are stamped with it.
DateTime UtcNow();
// Device UTC now plus the local offset minus systemOffsetSpan.
DateTime Now();

// A time text from the server ("2023-05-01T10:20:30Z", "2023-05-01 10:20:30.5", "2023/05/01"):
// "T" becomes a space and "Z" is dropped before reading it. On failure it logs
// "Time: <text> could not be parsed." and returns defDateTime.
DateTime Parse(std::string_view textFromServer);
// Parse, then the local offset and systemOffsetSpan added.
DateTime ParseGMTToLocal(std::string_view text);

// The tick count rounded to a multiple of `span` (a zero span leaves the time as it is).
DateTime RoundUp(DateTime time, TimeSpan span);
DateTime RoundDown(DateTime time, TimeSpan span);
// Rounds up when the remainder is more than half the span, else down.
DateTime RoundToNearest(DateTime time, TimeSpan span);

// Ticks of 100 ns since 0001-01-01 00:00:00, and back.
std::int64_t Ticks(DateTime time);
DateTime FromTicks(std::int64_t ticks);
// A calendar time (no checks: use valid values).
DateTime MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// "2023-05-01 10:20:30".
std::string Format(DateTime time);
// Milliseconds since 1970-01-01 00:00:00.
std::int64_t ToUnixTimeMilliseconds(DateTime time);

}  // namespace DateTimeExt
