/*
 * Reads, shifts, rounds and prints times held in ticks of 100 ns. Server text passes through
 * Parse, which tidies it and hands it to a strict reader that builds the time from calendar
 * fields. The current time and the parsing to local time share two process-wide spans, the system
 * offset and the local offset; the local one is filled on first use. Rounding goes through Ticks
 * and FromTicks, so it counts from year 1 and not from 1970.
 */
#include "util/DateTimeExt.h"

#include <cstdio>
#include <ctime>

#include "platform/engine/Log.h"

namespace DateTimeExt {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Ticks between 0001-01-01 and 1970-01-01.
constexpr std::int64_t kEpochTicks = 621'355'968'000'000'000;

// Takes at most maxDigits digits and leaves i on the first character it did not use, also when it
// fails. `out` is written only on success.
bool ReadInt(std::string_view s, std::size_t& i, int minDigits, int maxDigits, int* out) {
    int value = 0, n = 0;
    while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
        value = value * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    if (n < minDigits) return false;
    *out = value;
    return true;
}

void SkipSpaces(std::string_view s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
}

// "yyyy-MM-dd" or "yyyy/MM/dd", then optionally "HH:mm", ":ss" and ".fffffff".
bool ReadDateTime(std::string_view s, DateTime* out) {
    std::size_t i = 0;
    SkipSpaces(s, i);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (!ReadInt(s, i, 4, 4, &y)) return false;
    if (i >= s.size() || (s[i] != '-' && s[i] != '/')) return false;
    // The second separator must equal the first, so "2023-05/01" is refused.
    const char sep = s[i++];
    if (!ReadInt(s, i, 1, 2, &mo) || i >= s.size() || s[i++] != sep || !ReadInt(s, i, 1, 2, &d)) return false;
    std::int64_t fractionTicks = 0;
    SkipSpaces(s, i);
    // A date alone is complete; once anything follows it, both hours and minutes are required.
    if (i < s.size()) {
        if (!ReadInt(s, i, 1, 2, &h) || i >= s.size() || s[i++] != ':' || !ReadInt(s, i, 1, 2, &mi)) return false;
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (!ReadInt(s, i, 1, 2, &sec)) return false;
            if (i < s.size() && s[i] == '.') {
                ++i;
                // The first decimal is worth 1,000,000 ticks, so ".5" adds 5,000,000, half a
                // second. After seven decimals the scale has dropped to 0, and further digits are
                // read past without counting.
                std::int64_t scale = 1'000'000;
                bool any = false;
                for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, any = true) {
                    if (scale > 0) fractionTicks += (s[i] - '0') * scale;
                    scale /= 10;
                }
                if (!any) return false;
            }
        }
        SkipSpaces(s, i);
        // Text left over, such as "+02:00", fails the whole reading.
        if (i != s.size()) return false;
    }
    const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(mo)),
                                           std::chrono::day(static_cast<unsigned>(d))};
    // ok() rejects days the calendar lacks, such as 2023-02-30, before they are turned into a day
    // count.
    if (!date.ok() || h > 23 || mi > 59 || sec > 59) return false;
    *out = DateTime(std::chrono::duration_cast<TimeSpan>(sys_days(date).time_since_epoch())) + std::chrono::hours(h) +
           std::chrono::minutes(mi) + std::chrono::seconds(sec) + TimeSpan(fractionTicks);
    return true;
}

DateTime DeviceUtcNow() { return std::chrono::time_point_cast<TimeSpan>(std::chrono::system_clock::now()); }

}  // namespace

const DateTime defDateTime = FromTicks(0);

const std::array<std::string_view, 13> monthsShort = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The first answer is kept, so a later change of the device's offset is not picked up while the
// stored span differs from kUnsetOffset. The marker is 99 days because zero is a real offset and
// could not mean "not computed".
TimeSpan LocalTimeOffset() {
    if (localTimeOffsetSpan == kUnsetOffset) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        localTimeOffsetSpan = std::chrono::duration_cast<TimeSpan>(std::chrono::seconds(local.tm_gmtoff));
    }
    return localTimeOffsetSpan;
}

const std::string& TimezoneOffsetString() {
    if (timezoneOffsetString.empty()) {
        const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(LocalTimeOffset()).count();
        // to_string brings its own minus, so only a positive count needs a sign: 19,800 seconds
        // are 330 minutes, shown as "+330".
        timezoneOffsetString = (minutes > 0 ? "+" : "") + std::to_string(minutes);
    }
    return timezoneOffsetString;
}

DateTime UtcNow() { return DeviceUtcNow() - systemOffsetSpan; }

DateTime Now() { return DeviceUtcNow() + LocalTimeOffset() - systemOffsetSpan; }

DateTime Parse(std::string_view textFromServer) {
    std::string text;
    text.reserve(textFromServer.size());
    for (char c : textFromServer) {
        // Dropping "Z" means no zone is applied here: the digits are taken as they are.
        if (c == 'Z') continue;
        text += c == 'T' ? ' ' : c;
    }
    DateTime out;
    if (ReadDateTime(text, &out)) return out;
    engine::Log::Debug("Time: " + std::string(textFromServer) + " could not be parsed.");
    return defDateTime;
}

DateTime ParseGMTToLocal(std::string_view text) { return Parse(text) + LocalTimeOffset() + systemOffsetSpan; }

// Adding s - 1 before the division lifts a partial multiple to the next one and leaves exact ones
// alone: with s = 15, 31 ticks give 45 / 15 * 15 = 45, and 30 give 44 / 15 * 15 = 30.
DateTime RoundUp(DateTime time, TimeSpan span) {
    const std::int64_t s = span.count();
    if (s == 0) return time;
    return FromTicks((Ticks(time) + s - 1) / s * s);
}

DateTime RoundDown(DateTime time, TimeSpan span) {
    const std::int64_t s = span.count();
    if (s == 0) return time;
    const std::int64_t t = Ticks(time);
    return FromTicks(t - t % s);
}

DateTime RoundToNearest(DateTime time, TimeSpan span) {
    const std::int64_t s = span.count();
    if (s == 0) return time;
    const std::int64_t t = Ticks(time);
    const std::int64_t remainder = t % s;
    // Exactly half goes down: with s = 10, a remainder of 5 is dropped and one of 6 adds a whole
    // span.
    return FromTicks(t - remainder + (remainder > s / 2 ? s : 0));
}

// The clock counts from 1970, so the shift moves the origin to year 1; FromTicks undoes it.
std::int64_t Ticks(DateTime time) { return time.time_since_epoch().count() + kEpochTicks; }

DateTime FromTicks(std::int64_t ticks) { return DateTime(TimeSpan(ticks - kEpochTicks)); }

DateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second) {
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    return DateTime(std::chrono::duration_cast<TimeSpan>(sys_days(date).time_since_epoch())) +
           std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second);
}

std::string Format(DateTime time) {
    // floor goes toward the past, so times before 1970 also split into a day and a non-negative
    // time of day: one second before 1970 is 1969-12-31 and 23:59:59.
    const auto day = std::chrono::floor<days>(time);
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss hms{std::chrono::floor<std::chrono::seconds>(time - day)};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buffer;
}

// Part of a millisecond is cut off: 12,345,678 ticks after 1970 give 1234.
std::int64_t ToUnixTimeMilliseconds(DateTime time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

}  // namespace DateTimeExt
