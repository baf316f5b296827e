#pragma once

namespace device {

// The device-integrity check (a rooted or tampered device). An ordinary desktop passes; a
// setting can make the check fail, so that the app's reaction (it quits) can be tried out.
class DeviceIntegrity {
  public:
    // True when the device passes the check.
    static bool Check();
    // Makes every later check fail (true) or run normally (false).
    static void SetForceFail(bool fail);
    static bool forceFail();
};

}  // namespace device
