#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Routine.h"
#include "platform/engine/ui/Text.h"
#include "util/CommonHost.h"

// A countdown written into a text label once per frame, run on CommonHost. Set the add* and
// reminingSeconds fields, then Run:
//
//     DateTimer timer;
//     timer.addSeconds = totalSeconds;
//     timer.reminingSeconds = totalSeconds - secondsLeft;
//     timer.Run(label, "Ends in ", nullptr);
//
// The countdown ends when the hours, minutes and seconds of its clock reach zero (days are not
// counted); the last text written is normally "00:00:00". Destroying the timer stops it.
class DateTimer {
  public:
    DateTimer() = default;
    DateTimer(const DateTimer&) = delete;
    DateTimer& operator=(const DateTimer&) = delete;
    ~DateTimer();

    std::string name;  // not used by the countdown
    int addDays = 0;
    int addHours = 0;
    double addMinute = 0;
    int addSeconds = 0;
    int reminingSeconds = 0;  // taken off the time left
    std::string format = "HH:mm:ss";
    std::string value;        // not used by the countdown
    std::string appendText_;  // put before the time
    HostRoutine cr;
    std::function<void()> successCallback;  // kept for the caller; the countdown never calls it

    // Remembers the label, the prefix and the callback, stops the previous countdown and starts
    // a new one from the fields. A label destroyed meanwhile is no longer written.
    void Run(engine::Text* text, std::string appendText, std::function<void()> success);
    void Stop();
    engine::Text* text() const { return text_.get(); }

    // The time left at the start of a run, in seconds (never negative).
    double StartSeconds() const;
    // Formats a clock value (seconds since midnight of day zero) with a date-time pattern:
    // HH/H hours 0-23, hh/h hours 1-12, mm/m minutes, ss/s seconds, f.. fractions of a second,
    // tt AM/PM; text in quotes and characters after a backslash are copied; anything else is
    // copied as it stands.
    static std::string FormatClock(double seconds, std::string_view format);

  private:
    static engine::Routine Countdown(double left, std::string format, std::string prefix,
                                     ComponentRef<engine::Text> text);
    ComponentRef<engine::Text> text_;
};
