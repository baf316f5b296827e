#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace engine {
class GameObject;
}

// Signal bars from the time the reachability probe takes. The children of `indicatorsParent` are
// the signal images, the best signal first and the worst last; exactly one of them is shown.
// While its object is active the component probes every 5 seconds and shows the level for the
// measured real time; a failed probe shows the worst image.
class NetworkStrengthIndicator : public engine::Component {
    LUDO_COMPONENT(NetworkStrengthIndicator)
  public:
    engine::GameObject* indicatorsParent = nullptr;
    float m = 2;               // seconds: the request time that maps to the worst image
    float testSpeed = 0;       // seconds: the time test() shows
    std::string lastPingTime;  // the last measured time in seconds as text, or "Error"
    int shownIndex = 0;        // the child shown
    std::string probeUrl;      // empty: the settings' probe address

    // Seconds between the end of one measurement and the start of the next.
    static constexpr double kMeasureInterval = 5;
    // The time shown while the first measurement runs, and for a failed probe.
    static constexpr float kStartSeconds = 10;
    static constexpr float kErrorSeconds = 999;

    // Shows the child for a request time in seconds: index = whole part of t / (m / n), clamped
    // to the children; every other child is hidden.
    void IndicateSpeedLevel(float pingTime);
    // Shows the level for `testSpeed`.
    void test();
    // The child index IndicateSpeedLevel picks with `count` children.
    static int LevelIndex(float pingTime, float m, int count);

    void VisitRefs(const engine::RefVisitor& v) override { v(indicatorsParent); }

  protected:
    void OnEnable() override;

  private:
    engine::Routine Measure();
};
