#pragma once

#include "platform/engine/Routine.h"
#include "util/CommonHost.h"

// A second hidden host (object "StaticRoutineHelper") for routines of static code, such as the
// animation players, kept apart from CommonHost so that replacing one host leaves the other's
// routines alone.
class StaticRoutine : public PersistentHost {
    LUDO_COMPONENT(StaticRoutine)
  public:
    StaticRoutine() = default;
    StaticRoutine(const StaticRoutine& other) = default;
    ~StaticRoutine() override;

    // The live host, made on first use and again when the old one's object was deactivated or
    // destroyed. Null only when no engine runs.
    static StaticRoutine* instance();
    // Runs `routine` on the host. Null handle when it ended at once or no engine runs.
    static HostRoutine Start(engine::Routine routine);
    static void Stop(HostRoutine routine) { StopRoutine(routine); }
    static bool IsRunning(HostRoutine routine) { return IsRoutineRunning(routine); }
};
