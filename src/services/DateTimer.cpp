/*
 * Counts a duration down in a routine on the shared host and writes the remaining time to a label
 * each frame. Run adds up the configured parts, stops any earlier countdown and starts a new one;
 * Stop and the destructor cancel it. The routine works on its own copies of the start value,
 * format and prefix. Split and FormatClock turn seconds into clock text.
 */
#include "services/DateTimer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"

namespace {

constexpr double kDay = 86400;

struct ClockParts {
    long long hours;  // 0-23
    long long minutes;
    long long seconds;
    double fraction;  // of the current second
};

ClockParts Split(double clock) {
    const double inDay = std::fmod(std::max(clock, 0.0), kDay);
    const double whole = std::floor(inDay);
    const auto total = static_cast<long long>(whole);
    return {total / 3600, (total / 60) % 60, total % 60, inDay - whole};
}

std::string TwoDigits(long long v) { return (v < 10 ? "0" : "") + std::to_string(v); }

}  // namespace

DateTimer::~DateTimer() { Stop(); }

// Zero or negative parts are ignored, and reminingSeconds is subtracted from the sum. One hour and
// 30 minutes with reminingSeconds at 600 give 3600 + 1800 - 600 = 4800, shown as 01:20:00 by
// "HH:mm:ss". A negative result becomes 0.
double DateTimer::StartSeconds() const {
    double clock = 0;
    if (addDays > 0) clock += addDays * kDay;
    if (addMinute > 0) clock += addMinute * 60;
    if (addHours > 0) clock += addHours * 3600.0;
    if (addSeconds > 0) clock += addSeconds;
    if (reminingSeconds > 0) clock -= reminingSeconds;
    return std::max(clock, 0.0);
}

void DateTimer::Run(engine::Text* text, std::string appendText, std::function<void()> success) {
    text_ = ComponentRef<engine::Text>(text);
    appendText_ = std::move(appendText);
    successCallback = std::move(success);
    // Without this, the earlier countdown would go on and both would write to the label.
    Stop();
    cr = CommonHost::Start(Countdown(StartSeconds(), format, appendText_, text_));
}

void DateTimer::Stop() {
    if (cr) CommonHost::Stop(cr);
    cr = {};
}

engine::Routine DateTimer::Countdown(double left, std::string format, std::string prefix,
                                     ComponentRef<engine::Text> text) {
    for (;;) {
        const ClockParts parts = Split(left);
        // Ends once no whole hour, minute or second is left, so the fraction is not waited for. A
        // start of 0.4 returns before the label is ever written.
        if (parts.hours + parts.minutes + parts.seconds <= 0) co_return;
        co_await engine::NextFrame();
        left = std::max(0.0, left - engine::Time().deltaTime);
        // The label is looked up each frame because it may be destroyed meanwhile; the countdown
        // then goes on without output.
        if (engine::Text* label = text.get()) label->SetText(prefix + FormatClock(left, format));
    }
}

// Reads the format as runs of one repeated character, where the run's length selects the padding:
// 3725 seconds give "01:02:05" for "HH:mm:ss" and "1:2:5" for "H:m:s".
std::string DateTimer::FormatClock(double seconds, std::string_view format) {
    const ClockParts parts = Split(seconds);
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        std::size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        switch (c) {
            case 'H':
                out += run >= 2 ? TwoDigits(parts.hours) : std::to_string(parts.hours);
                break;
            case 'h': {
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                const long long h12 = parts.hours % 12 == 0 ? 12 : parts.hours % 12;
                out += run >= 2 ? TwoDigits(h12) : std::to_string(h12);
                break;
            }
            case 'm':
                out += run >= 2 ? TwoDigits(parts.minutes) : std::to_string(parts.minutes);
                break;
            case 's':
                out += run >= 2 ? TwoDigits(parts.seconds) : std::to_string(parts.seconds);
                break;
            case 'f': {
                const std::size_t digits = std::min<std::size_t>(run, 7);
                // Rounding down keeps the value within its digits: 0.99 with "f" gives 9, not 10.
                // Leading zeros are then restored, so 0.0625 with "fff" gives 62 and prints "062".
                const auto scaled = static_cast<long long>(std::floor(parts.fraction * std::pow(10.0, digits)));
                std::string text = std::to_string(scaled);
                out += std::string(digits - std::min(digits, text.size()), '0') + text;
                break;
            }
            case 't':
                out += parts.hours < 12 ? (run >= 2 ? "AM" : "A") : (run >= 2 ? "PM" : "P");
                break;
            case '\'':
            case '"': {
                // Quoted text is copied literally, so "HH'h'mm" gives "01h02" for 3725. An
                // unclosed quote takes the rest of the format. The index is moved here, so
                // continue skips the advance by run.
                const std::size_t close = format.find(c, i + 1);
                const std::size_t end = close == std::string_view::npos ? format.size() : close;
                out += format.substr(i + 1, end - i - 1);
                i = close == std::string_view::npos ? format.size() : close + 1;
                continue;
            }
            case '\\':
                // The next character is copied literally; a backslash at the very end adds
                // nothing, and stepping by 2 still ends the loop.
                if (i + 1 < format.size()) out += format[i + 1];
                i += 2;
                continue;
            default:
                out.append(run, c);
                break;
        }
        i += run;
    }
    return out;
}
