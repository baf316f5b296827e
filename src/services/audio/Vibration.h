#pragma once

// The vibration switch, kept in the device store under "Vibrr" (on while the key is absent).
class Vibration {
  public:
    // Read from the store on first use.
    static bool enabled();
    // Stores the value (also when it is unchanged).
    static void SetEnabled(bool on);
    static void Toggle() { SetEnabled(!enabled()); }
    static void Set(bool on) { SetEnabled(on); }
    // Vibrates with the system's default pattern when vibration is on.
    static void Vibrate();
    // The next read loads the switch from the store again (after the store was cleared).
    static void ForgetSwitch();
};
