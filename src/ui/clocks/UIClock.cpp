/*
 * Turns the span between a reference time and now into label text, again and again from a
 * coroutine. Starting a clock stores the reference and the flags, then restarts the coroutine if
 * the label can be seen; otherwise enabling the component starts it. Each round calls the virtual
 * refresh, through which the ticker variant puts in its own text rules and second label. Whether
 * there is a reference at all is settled when the coroutine starts, so switching between the two
 * cases needs a restart.
 */
#include "ui/clocks/UIClock.h"

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Text.h"
#include "ui/bind/NumberPattern.h"
#include "ui/clocks/GameClock.h"

namespace {

using DateTimeExt::TimeSpan;

struct Parts {
    double hours, minutes, seconds;  // the "parts" (within a day, an hour, a minute), truncated
    double totalHours, totalMinutes, totalSeconds;
};

// A span of 1 day, 1 hour, 1 minute and 1 second gives parts 1, 1, 1 and totals of 25 hours, 1501
// minutes and 90,061 seconds. Below zero the two differ: the parts truncate towards zero while the
// totals round down, so half a second past the target has a seconds part of 0 but a total of -1.
Parts Split(TimeSpan span) {
    const auto ticks = span.count();
    constexpr std::int64_t kSecond = 10'000'000;
    Parts p{};
    p.hours = static_cast<double>(ticks / (3600 * kSecond) % 24);
    p.minutes = static_cast<double>(ticks / (60 * kSecond) % 60);
    p.seconds = static_cast<double>(ticks / kSecond % 60);
    p.totalHours = std::floor(static_cast<double>(ticks) / (3600.0 * kSecond));
    p.totalMinutes = std::floor(static_cast<double>(ticks) / (60.0 * kSecond));
    p.totalSeconds = std::floor(static_cast<double>(ticks) / static_cast<double>(kSecond));
    return p;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ":" : "") + parts[i];
    return out;
}

}  // namespace

// The limit is a day after the zero date, so a zero date that carries a time of day still counts
// as none.
bool UIClock::IsNone(DateTimeExt::DateTime time) { return time < DateTimeExt::MakeDateTime(2, 1, 1); }

std::string UIClock::ClockText(TimeSpan span, bool refNone) const {
    const Parts p = Split(span);
    std::vector<double> values;
    if (showHours) values.push_back(refNone ? p.hours : p.totalHours);
    // The largest unit shown takes the total, so that nothing is lost when a bigger one is hidden:
    // 25 hours and 1 minute reads as 25 and 1 with hours, but as 1501 minutes without them.
    if (showMinutes) values.push_back(refNone || showHours ? p.minutes : p.totalMinutes);
    if (showSeconds) values.push_back(refNone || showMinutes ? p.seconds : p.totalSeconds);
    bool negative = false;
    // One negative value blanks the whole text, so a countdown that has run out stays at zeros.
    for (double v : values) negative = negative || v < 0;
    std::vector<std::string> texts;
    for (double v : values) texts.push_back(negative ? "00" : FormatNumberPattern(std::floor(v), "00"));
    return Join(texts);
}

std::string UITimeTicker::TickerText(TimeSpan span, bool refNone) const {
    const Parts p = Split(span);
    std::vector<double> values;
    if (showHours) values.push_back(refNone ? p.hours : p.totalHours);
    if (showMinutes) values.push_back(refNone || showHours ? p.minutes : p.totalMinutes);
    // Unlike in ClockText, 90 seconds shown alone give 30 here, not 90.
    if (showSeconds) values.push_back(p.seconds);
    bool negative = false;
    for (double v : values) negative = negative || v < 0;
    std::vector<std::string> texts;
    for (double v : values) texts.push_back(negative ? "--" : FormatNumberPattern(std::floor(v), format));
    return Join(texts);
}

// Counting up from the zero date makes the hours within the day equal to the time of day.
void UIClock::StartClock() { StartClock(DateTimeExt::defDateTime, false, showHours, showMinutes, showSeconds); }

void UIClock::StartClock(DateTimeExt::DateTime ref) { StartClock(ref, countdown, showHours, showMinutes, showSeconds); }

void UIClock::StartClock(DateTimeExt::DateTime ref, bool countDown, bool hours, bool minutes, bool seconds) {
    refTime = ref;
    countdown = countDown;
    showHours = hours;
    showMinutes = minutes;
    showSeconds = seconds;
    // A hidden clock only stores the settings; OnEnable starts the routine with them later.
    if (text && text->gameObject()->activeInHierarchy() && isActiveAndEnabled()) Restart();
}

void UIClock::StopClock() {
    // The label keeps its last text. If the component is enabled again, it counts from this
    // moment.
    refTime = GameClock::now();
    if (routine_) StopCoroutine(routine_);
    routine_ = {};
}

void UIClock::Test() { StartClock(DateTimeExt::Parse(testRefTime)); }

void UIClock::OnEnable() {
    routine_ = {};  // a copy's handle belongs to the original
    Restart();
}

void UIClock::OnDisable() { routine_ = {}; }

void UIClock::Restart() {
    if (routine_) StopCoroutine(routine_);
    routine_ = StartCoroutine(Run(this));
}

void UIClock::Refresh(bool refNone) {
    const auto current = GameClock::now();
    const TimeSpan span = countdown ? refTime - current : current - refTime;
    if (text) text->SetText(ClockText(span, refNone));
}

engine::Routine UIClock::Run(UIClock* self) {
    // Decided once per start.
    const bool refNone = IsNone(self->refTime);
    while (true) {
        self->Refresh(refNone);
        // The interval is read anew each round, so a change applies from the next wait on.
        co_await engine::WaitForSeconds(self->updateInterval);
    }
}

void UITimeTicker::Awake() {
    if (!refTimeString.empty()) refTime = DateTimeExt::Parse(refTimeString);
}

void UITimeTicker::StartClock(DateTimeExt::DateTime ref) {
    // This overload hides the base one rather than overriding it, so the text is stored only when
    // the call is made on the ticker type.
    refTimeString = DateTimeExt::Format(ref);
    UIClock::StartClock(ref);
}

void UITimeTicker::Refresh(bool refNone) {
    const auto current = GameClock::now();
    diff = countdown ? refTime - current : current - refTime;
    const std::string shown = TickerText(diff, refNone);
    if (text) text->SetText(shown);
    if (textPro) textPro->SetText(shown);
}
