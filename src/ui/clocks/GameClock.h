#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "util/DateTimeExt.h"

// Something to do at a local date and time.
struct ClockEvent {
    DateTimeExt::DateTime invokeTime;
    std::function<void()> action;
};

// A process-wide scheduler of actions at wall-clock times. Its routine runs on a hidden host
// object "GameClock" that survives scene loads; it keeps the events due within the next 65
// minutes in an hourly list and checks those every frame.
//
//     GameClock::AddEvent({GameClock::GetFutureTime(90), [] { ShowBonusReady(); }});
class GameClock : public engine::Component {
    LUDO_COMPONENT(GameClock)
  public:
    // The hourly list covers this much time ahead.
    static constexpr int kHourlyWindowMinutes = 65;

    static std::vector<ClockEvent> allEvents;
    static std::vector<int> hourlyEventIndexes;
    static int lastUpdatedHour;
    static bool instantiated;
    // The local time the clocks read; the device clock unless replaced (tests drive it).
    static std::function<DateTimeExt::DateTime()> now;

    static void AddEvent(ClockEvent evt);
    // Removes the event at `i` when there is one; the hourly list is rebuilt either way.
    static void RemoveEvent(int i);
    static DateTimeExt::DateTime GetFutureTime(double seconds);
    // Keeps, in the order added, the events due in [0, 65) minutes from now.
    static void RebuildHourlyList();
    // The host, made when there is none.
    static GameClock* Host();
    static void ResetForTests();

  protected:
    void OnEnable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

  private:
    void Restart();
    static engine::Routine Run();
    engine::RoutineHandle routine_;
};
