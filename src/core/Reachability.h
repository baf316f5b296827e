#pragma once

// The network reachability probe: one plain HTTP GET of a fixed address (the settings' probe
// address). It reports success when the request completed without a transport or HTTP error;
// nothing of the answer is read and the probe itself never shows anything. Reconnection routines
// and the signal bars await it:
//
//     auto probe = std::make_shared<Reachability::Result>();
//     co_await Reachability::Probe(probe);
//     if (!probe->reachable) { ... the screen's failure reaction ... }

#include <memory>
#include <string>

#include "platform/engine/Routine.h"

namespace Reachability {

struct Result {
    bool done = false;       // the request ended
    bool reachable = false;  // it ended without an error
    std::string error;       // the web layer's text when it failed; empty otherwise
    double seconds = 0;      // real time from the start to the end, as the frames saw it
};

// The address the probe asks: the probe URL of the deployment settings.
std::string ProbeUrl();

// Runs one probe of `url` (the settings' address when empty) and fills `result` when the request
// ends, in a frame after the one that started it. Stopping the routine (or ending its owner)
// aborts the request and leaves `result` not done.
engine::Routine Probe(std::shared_ptr<Result> result, std::string url = "");

}  // namespace Reachability
