#pragma once

#include <string>

#include "platform/device/Analytics.h"
#include "platform/engine/Component.h"

// Starts the analytics client when the app starts and ends its period of use when the app
// quits; survives scene loads. Other screens send their design events through DesignEvent.
class AnalyticsManager : public engine::Component {
    LUDO_COMPONENT(AnalyticsManager)
  public:
    // The enabled manager of the loaded scenes, found on first use; null when there is none.
    static AnalyticsManager* instance();

    // Sends one design event with the custom fields "name" (the signed-in user's name) and "room"
    // (the room being joined) and any `extra` fields (which win over those two on a clash).
    static void DesignEvent(const std::string& eventName, double value, const device::Analytics::Fields& extra = {});

  protected:
    void Start() override;
    void OnApplicationQuit() override;
};
