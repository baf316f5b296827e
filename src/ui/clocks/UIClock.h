#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "util/DateTimeExt.h"

namespace engine {
class Text;
}

// A label that shows the time elapsed since, or left until, a reference time as "hh:mm:ss"
// (the parts that are shown), or the time of day when there is no reference time. It refreshes
// every `updateInterval` seconds while its object is shown. The wall clock is GameClock::now.
class UIClock : public engine::Component {
    LUDO_COMPONENT(UIClock)
  public:
    engine::Text* text = nullptr;
    bool countdown = false;
    bool showHours = true;
    bool showMinutes = true;
    bool showSeconds = true;
    float updateInterval = 0.25f;
    // The zero date (year 1) means "none".
    DateTimeExt::DateTime refTime = DateTimeExt::defDateTime;
    std::string testRefTime;

    // The time of day, counting up.
    void StartClock();
    void StartClock(DateTimeExt::DateTime ref);
    void StartClock(DateTimeExt::DateTime ref, bool countDown, bool hours, bool minutes, bool seconds);
    // Keeps the flags, takes now as the reference and stops refreshing.
    void StopClock();
    // StartClock with `testRefTime` read as a date and time.
    void Test();

    static bool IsNone(DateTimeExt::DateTime time);
    // The text for a span (`refNone`: there is no reference time).
    std::string ClockText(DateTimeExt::TimeSpan span, bool refNone) const;
    void VisitRefs(const engine::RefVisitor& v) override { v(text); }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    // The text for this moment, written into the labels.
    virtual void Refresh(bool refNone);
    void Restart();

  private:
    static engine::Routine Run(UIClock* self);
    engine::RoutineHandle routine_;
};

// As UIClock, for tickers: the span is kept in `diff`, seconds are always 0-59, a span past its
// target shows "--" in every part, each part is written with `format`, and a second label
// `textPro` gets the same text. The reference time is kept as text too, so a copy restores it.
class UITimeTicker : public UIClock {
    LUDO_COMPONENT(UITimeTicker)
  public:
    engine::Text* textPro = nullptr;
    std::string format = "00";
    DateTimeExt::TimeSpan diff{0};
    std::string refTimeString;

    void StartClock(DateTimeExt::DateTime ref);
    using UIClock::StartClock;
    void Test() { StartClock(DateTimeExt::Parse(testRefTime)); }
    std::string TickerText(DateTimeExt::TimeSpan span, bool refNone) const;
    void VisitRefs(const engine::RefVisitor& v) override {
        UIClock::VisitRefs(v);
        v(textPro);
    }

  protected:
    void Awake() override;
    void Refresh(bool refNone) override;
};
