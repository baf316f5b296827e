/*
 * Turns the duration of repeated probes into the choice of one child image. OnEnable shows a start
 * level and launches Measure, which passes each result to IndicateSpeedLevel, while LevelIndex
 * does the arithmetic.
 */
#include "core/NetworkStrengthIndicator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/Reachability.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

int NetworkStrengthIndicator::LevelIndex(float pingTime, float maxSeconds, int count) {
    if (count <= 0) return 0;
    const float step = maxSeconds / static_cast<float>(count);
    // The negated test also catches a step that is NaN; such input selects the last image.
    if (!(step > 0) || std::isnan(pingTime)) return count - 1;
    // With 2 seconds and 4 children a step is 0.5: a time of 0.7 gives floor(1.4) = 1, and 10
    // gives 20, which is clamped to 3.
    const float level = std::floor(pingTime / step);
    if (level <= 0) return 0;
    // The clamp works on the float, since converting a value beyond the int range is undefined.
    if (level >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int>(level);
}

void NetworkStrengthIndicator::IndicateSpeedLevel(float pingTime) {
    if (!indicatorsParent) return;
    const int count = static_cast<int>(indicatorsParent->childCount());
    if (count == 0) return;
    shownIndex = LevelIndex(pingTime, m, count);
    for (int i = 0; i < count; ++i) indicatorsParent->GetChild(static_cast<std::size_t>(i))->SetActive(i == shownIndex);
}

void NetworkStrengthIndicator::test() { IndicateSpeedLevel(testSpeed); }

void NetworkStrengthIndicator::OnEnable() {
    if (!indicatorsParent) {
        engine::Log::Warning("Assign Indicator's parent");
        return;
    }
    if (indicatorsParent->childCount() < 2) {
        engine::Log::Warning("Indicator's parent has to have at least 2 children/indicators");
        return;
    }
    IndicateSpeedLevel(kStartSeconds);
    StartCoroutine(Measure());
}

engine::Routine NetworkStrengthIndicator::Measure() {
    for (;;) {
        auto probe = std::make_shared<Reachability::Result>();
        co_await Reachability::Probe(probe, probeUrl);
        if (probe->reachable) {
            IndicateSpeedLevel(static_cast<float>(probe->seconds));
            char text[32];
            std::snprintf(text, sizeof text, "%.3f", probe->seconds);
            lastPingTime = text;
        } else {
            IndicateSpeedLevel(kErrorSeconds);
            lastPingTime = "Error";
        }
        // Real seconds keep the interval independent of the game's time scale.
        co_await engine::WaitForRealSeconds(kMeasureInterval);
    }
}
