#pragma once

#include <string>
#include <vector>

namespace engine {

// Services of the device the app runs on: identity, folders, links and the clipboard.
class Application {
  public:
    // The persistent data folder (created on first use).
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(const std::string& path);
    static const std::string& deviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(const std::string& id);
    static const std::string& version();
    static void SetVersion(const std::string& version);
    // Whether a display is attached (links are handed to xdg-open only then).
    static bool hasDisplay();
    static void SetHasDisplay(bool on);

    // Hands a link to the platform; every link is recorded in order.
    static void OpenURL(const std::string& url);
    // Records an intent (share, chat) the platform would handle, e.g. "share:text".
    static void RecordIntent(const std::string& intent);
    static const std::vector<std::string>& openedLinks();

    static void SetClipboard(const std::string& text);
    static std::string Clipboard();

    // Asks the app to quit at the end of the frame (the engine's quit callbacks run).
    static void Quit();
    static bool quitRequested();
    static void ResetForTests();
};

}  // namespace engine
