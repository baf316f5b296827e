#pragma once

#include <chrono>
#include <string>

#include "platform/engine/Component.h"
#include "services/CommonHost.h"

// Saves a screenshot one second after it is enabled: the screen is captured into the persistent
// data folder, then moved into the public pictures folder (`saveLocation`) once the file is
// there, and handed to the device's media scanner.
class Screenshot : public engine::Component {
    LUDO_COMPONENT(Screenshot)
  public:
    static inline std::string fileNamePrefix = "Glimwarden_";
    static constexpr const char* kFolderName = "Glimwarden";

    // One capture: the file name (starting with "/") and the routine that moves it.
    struct Process {
        std::string fileName;
        HostRoutine cr;
    };

    // Captures the screen now. The moving runs on CommonHost, so it outlives this component.
    static Process Take();

    // The persistent data folder, where captures are made.
    static std::string captureLocation();
    // The public folder the pictures end in; from the persistent data folder unless set.
    static std::string saveLocation();
    // Sets the public folder (tests, tools); empty: from the persistent data folder again.
    static void SetSaveLocation(std::string folder);
    // The public folder for a data folder: the parts of `dataPath` before the first one that
    // contains "Android" or "android", each followed by "/", then "Glimwarden" (with no such part,
    // the first part + "/Glimwarden").
    static std::string SaveFolderFor(const std::string& dataPath);
    // "/" + prefix + local time as yyyyMMddHHmmss + milliseconds (at least 2 digits) + ".png".
    static std::string FileNameAt(std::chrono::system_clock::time_point when);

  protected:
    void OnEnable() override;

  private:
    static engine::Routine TakeLater();
    static engine::Routine MoveWhenThere(std::string fileName);
};
