/*
 * Feeds the component's key, parameters and room straight into ServerLink's response path, once or
 * on a timer.
 */
#include "core/scene/DummyServerResponse.h"

#include <exception>

#include "core/ServerLink.h"
#include "platform/engine/Log.h"

void DummyServerResponse::Fire() { ServerLink::RaiseExtensionResponse(key, obj(), room); }

engine::RoutineHandle DummyServerResponse::RepeatFire() { return StartCoroutine(RepeatFireRoutine()); }

engine::Routine DummyServerResponse::RepeatFireRoutine() {
    // The count is compared as a float, so 2.5 gives three fires and zero or less gives none. The
    // wait also follows the last fire.
    for (int fired = 0; static_cast<float>(fired) < repeatCount; ++fired) {
        try {
            Fire();
        } catch (const std::exception& error) {
            engine::Log::Warning(std::string("DummyServerResponse: a subscriber threw: ") + error.what());
        } catch (...) {
            engine::Log::Warning("DummyServerResponse: a subscriber threw");
        }
        co_await engine::WaitForSeconds(repeatInterval);
    }
}
