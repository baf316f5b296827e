/*
 * Runs stored actions at wall-clock times from a coroutine on a hidden object. Adding or removing
 * an event changes the full list and then rebuilds a short list of positions in it, those due
 * soon. The coroutine walks only the short list, runs what is due in the current second and
 * removes it. Both lists are static, so they outlive a clock component. A position is valid only
 * until the full list changes, which is why adding and removing both end in a rebuild.
 */
#include "ui/clocks/GameClock.h"

#include <chrono>
#include <exception>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

std::vector<ClockEvent> GameClock::allEvents;
std::vector<int> GameClock::hourlyEventIndexes;
int GameClock::lastUpdatedHour = -1;
bool GameClock::instantiated = false;
std::function<DateTimeExt::DateTime()> GameClock::now = [] { return DateTimeExt::Now(); };

namespace {

using DateTimeExt::DateTime;
using DateTimeExt::TimeSpan;

engine::GameObject* g_hostObject = nullptr;
std::uint64_t g_hostId = 0;

struct ClockParts {
    int hour, minute, second, millisecond;
};

// Splits the time of day by whole division: 13:05:07.250 is 47,107,250 ms after midnight and gives
// 13, 5, 7 and 250. Flooring to the day keeps the remainder from going negative for dates before
// the epoch.
ClockParts PartsOf(DateTime time) {
    const auto sinceMidnight = time - std::chrono::floor<std::chrono::days>(time);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceMidnight).count();
    return {static_cast<int>(ms / 3'600'000), static_cast<int>(ms / 60'000 % 60), static_cast<int>(ms / 1000 % 60),
            static_cast<int>(ms % 1000)};
}

}  // namespace

GameClock* GameClock::Host() {
    // The id is compared as well as the pointer, because a new object may occupy the address of a
    // destroyed host.
    if (g_hostObject && engine::GameObject::IsAlive(g_hostObject) && g_hostObject->id() == g_hostId &&
        !g_hostObject->destroyed())
        if (auto* clock = g_hostObject->GetComponent<GameClock>()) return clock;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    engine::GameObject* object = engine->CreateObject("GameClock");
    engine->DontDestroyOnLoad(object);
    g_hostObject = object;
    g_hostId = object->id();
    return object->AddComponent<GameClock>();
}

void GameClock::OnEnable() {
    engine::Engine::Current()->DontDestroyOnLoad(gameObject());
    gameObject()->SetName("GameClock");
    instantiated = true;
    routine_ = {};
    Restart();
}

void GameClock::OnDestroy() {
    // Only the recorded host clears the pointer; the end of another clock object leaves it in
    // place.
    if (g_hostObject == gameObject()) g_hostObject = nullptr;
}

void GameClock::OnApplicationPause(bool paused) {
    if (!paused) Restart();
}

void GameClock::OnApplicationFocus(bool focused) {
    if (focused) Restart();
}

void GameClock::Restart() {
    // Regained focus and the end of a pause can both lead here, so the old loop is stopped first;
    // two loops would walk the same lists.
    if (routine_) StopCoroutine(routine_);
    routine_ = StartCoroutine(Run());
}

void GameClock::AddEvent(ClockEvent evt) {
    // Makes sure a clock exists to run the event. Without an engine there is no host, yet the
    // event is still stored.
    Host();
    allEvents.push_back(std::move(evt));
    RebuildHourlyList();
}

void GameClock::RemoveEvent(int i) {
    Host();
    // Erasing shifts the later events down: with 0 and 2 in the hourly list, removing event 0
    // makes the old 2 a 1. The rebuild below renews those positions.
    if (i >= 0 && i < static_cast<int>(allEvents.size())) allEvents.erase(allEvents.begin() + i);
    RebuildHourlyList();
}

DateTimeExt::DateTime GameClock::GetFutureTime(double seconds) {
    return now() + std::chrono::duration_cast<TimeSpan>(std::chrono::duration<double>(seconds));
}

void GameClock::RebuildHourlyList() {
    hourlyEventIndexes.clear();
    // From the start of the current second, so that an event due in this second that was not
    // reached yet (a second one at the same time) stays in the list.
    const DateTime current = std::chrono::floor<std::chrono::seconds>(now());
    for (std::size_t i = 0; i < allEvents.size(); ++i) {
        const TimeSpan ahead = allEvents[i].invokeTime - current;
        // The window is longer than the hour between two regular rebuilds, so the lists overlap:
        // one built at 10:00 reaches to just before 11:05.
        if (ahead >= TimeSpan::zero() && ahead < std::chrono::minutes(kHourlyWindowMinutes))
            hourlyEventIndexes.push_back(static_cast<int>(i));
    }
}

engine::Routine GameClock::Run() {
    while (true) {
        DateTime current = now();
        const ClockParts parts = PartsOf(current);
        // The initial -1 matches no hour, so the first pass builds the list.
        if (parts.hour != lastUpdatedHour) {
            lastUpdatedHour = parts.hour;
            RebuildHourlyList();
        }
        for (std::size_t p = 0; p < hourlyEventIndexes.size();) {
            const int index = hourlyEventIndexes[p];
            if (index < 0 || index >= static_cast<int>(allEvents.size())) {
                ++p;
                continue;
            }
            const DateTime due = allEvents[static_cast<std::size_t>(index)].invokeTime;
            const ClockParts at = PartsOf(due);
            // The minute and second match, and the event is due within this minute: an event an
            // hour and more away shares minute and second with the present without being due.
            if (at.minute != parts.minute || at.second != parts.second || due - current >= std::chrono::minutes(1)) {
                ++p;
                continue;
            }
            // A copy is called, since the action may itself add events and so move the vector's
            // storage while it runs.
            auto action = allEvents[static_cast<std::size_t>(index)].action;
            try {
                if (action) action();
            } catch (const std::exception& e) {
                engine::Log::Warning(std::string("GameClock: an action failed: ") + e.what());
            } catch (...) {
                engine::Log::Warning("GameClock: an action failed");
            }
            // The rebuilt list no longer holds the event: the walk goes on at the same position.
            RemoveEvent(index);
        }
        // (1000 - ms) / 1000 in whole numbers: the next frame, or a second at an exact second.
        if ((1000 - parts.millisecond) / 1000 == 0) {
            co_await engine::NextFrame();
        } else {
            co_await engine::WaitForSeconds(1);
        }
    }
}

void GameClock::ResetForTests() {
    allEvents.clear();
    hourlyEventIndexes.clear();
    lastUpdatedHour = -1;
    instantiated = false;
    now = [] { return DateTimeExt::Now(); };
    g_hostObject = nullptr;
    g_hostId = 0;
}
