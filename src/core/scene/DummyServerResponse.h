#pragma once

#include <string>
#include <vector>

#include "core/scene/ParamEntries.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/gameserver/Entities.h"

// Raises a made-up extension response locally, to try screens out without a server: subscribers
// of ServerLink::ExtensionResponseReceived see it exactly as a server answer (it is logged and
// counted for bursts), except that the logged-in flag is left alone.
class DummyServerResponse : public engine::Component, public ParamEntryLists {
    LUDO_COMPONENT(DummyServerResponse)
  public:
    // The command name to report.
    std::string key;
    std::vector<ParamEntry<std::vector<bool>>> boolArrays;
    // The room to report; null: from the zone.
    gs::RoomPtr room;
    float repeatInterval = 0;  // seconds of game time after each fire
    float repeatCount = 0;     // fires while fewer than this have been made

    gs::Params obj() const { return Build(&boolArrays); }
    void Fire();
    // Starts the repeated fires on this component; an exception thrown by a subscriber ends only
    // that fire.
    engine::RoutineHandle RepeatFire();

  private:
    engine::Routine RepeatFireRoutine();
};
