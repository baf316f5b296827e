#include "platform/device/DeviceIntegrity.h"

#include "platform/engine/Log.h"

namespace device {
namespace {
bool g_forceFail = false;
}

bool DeviceIntegrity::Check() {
    // A desktop has no notion of a rooted device: running as the administrator is ordinary
    // there (containers, CI), so only the setting fails the check.
    if (g_forceFail) {
        engine::Log::Warning("device integrity check failed");
        return false;
    }
    return true;
}

void DeviceIntegrity::SetForceFail(bool fail) { g_forceFail = fail; }
bool DeviceIntegrity::forceFail() { return g_forceFail; }

}  // namespace device
