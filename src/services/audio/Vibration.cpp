/*
 * Keeps one in-memory copy of an on/off switch that is read from the store lazily and written
 * through on each change.
 */
#include "services/audio/Vibration.h"

#include "platform/device/Haptics.h"
#include "platform/engine/KeyValueStore.h"

namespace {

constexpr const char* kVibrationKey = "Vibrr";

struct Switch {
    bool loaded = false;
    bool on = true;
};

Switch& State() {
    static Switch s;
    return s;
}

}  // namespace

bool Vibration::enabled() {
    Switch& s = State();
    if (!s.loaded) {
        const auto& store = engine::KeyValueStore::Instance();
        // With the key present, a stored value other than 1 counts as off.
        s.on = !store.HasKey(kVibrationKey) || store.GetInt(kVibrationKey) == 1;
        s.loaded = true;
    }
    return s.on;
}

void Vibration::SetEnabled(bool on) {
    State().on = on;
    // Marked as loaded so the next read does not go back to the store.
    State().loaded = true;
    engine::KeyValueStore::Instance().SetInt(kVibrationKey, on ? 1 : 0);
}

void Vibration::Vibrate() {
    if (enabled()) device::Haptics::Vibrate();
}

void Vibration::ForgetSwitch() { State().loaded = false; }
