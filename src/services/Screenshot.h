#pragma once

#include <chrono>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"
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

    // Raised with the picture's full path once it is in the public folder, or with the reason when the
    // capture or its move failed.
    static inline engine::Event<const std::string&> OnSaved;
    static inline engine::Event<const std::string&> OnFailed;

    // The persistent data folder, where captures are made.
    static std::string captureLocation();
    // The public folder the pictures end in, unless one is set: on a phone, from the persistent data
    // folder (SaveFolderFor); on a desktop, whose data folder has no "Android" part, the user's pictures
    // folder ($XDG_PICTURES_DIR, else ~/Pictures) followed by "/Glimwarden".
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
