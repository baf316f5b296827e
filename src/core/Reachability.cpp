/*
 * Times one web GET and reports whether it ended without an error. The routine polls the request
 * once a frame, so the measured time is rounded up to the frame that sees the end. A guard object
 * ties the request's life to the routine's.
 */
#include "core/Reachability.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/web/WebRequest.h"
#include "util/Settings.h"

namespace Reachability {
namespace {

// Aborts the request when the routine ends early (stopped, or its owner gone); harmless after
// the request ended.
struct DisposeOnExit {
    std::shared_ptr<engine::WebRequest> request;
    explicit DisposeOnExit(std::shared_ptr<engine::WebRequest> r) : request(std::move(r)) {}
    DisposeOnExit(const DisposeOnExit&) = delete;
    DisposeOnExit& operator=(const DisposeOnExit&) = delete;
    ~DisposeOnExit() {
        if (request) request->Dispose();
    }
};

}  // namespace

std::string ProbeUrl() { return app::Settings::Current().probeUrl; }

engine::Routine Probe(std::shared_ptr<Result> result, std::string url) {
    if (url.empty()) url = ProbeUrl();
    *result = Result{};
    // Unscaled time keeps the measurement independent of game speed and pauses.
    const double started = engine::Time().unscaledTime;
    // The guard exists before Send, so stopping the routine during the wait below destroys it and
    // disposes of the request.
    DisposeOnExit guard{engine::WebRequest::Get(url)};
    std::shared_ptr<engine::WebRequest> request = guard.request;
    request->Send();
    while (!request->isDone()) co_await engine::NextFrame();
    result->seconds = engine::Time().unscaledTime - started;
    result->error = request->error();
    result->reachable = result->error.empty();
    result->done = true;
    if (!result->reachable) engine::Log::Debug("reachability probe failed: " + result->error);
}

}  // namespace Reachability
