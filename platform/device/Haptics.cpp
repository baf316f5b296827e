/*
 * Stands in for a vibration motor with a process-wide counter and a debug log line per request.
 */
#include "platform/device/Haptics.h"

#include "platform/engine/Log.h"

namespace device {
namespace {
std::size_t g_count = 0;
}

void Haptics::Vibrate() {
    ++g_count;
    engine::Log::Debug("vibrate (default pattern)");
}

std::size_t Haptics::vibrationCount() { return g_count; }
void Haptics::ResetForTests() { g_count = 0; }

}  // namespace device
