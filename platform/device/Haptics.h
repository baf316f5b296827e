#pragma once

#include <cstddef>

namespace device {

// The vibration motor. A desktop has none: each request is counted and written to the debug log.
class Haptics {
  public:
    // Vibrates with the system's default pattern.
    static void Vibrate();
    // Requests made since the start (or the last reset).
    static std::size_t vibrationCount();
    static void ResetForTests();
};

}  // namespace device
