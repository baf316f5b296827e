#pragma once

#include <string>
#include <vector>

#include "platform/engine/ui/Event.h"

namespace engine {

// What a desktop or device platform provides to the app: the system's link opener and clipboard.
// The window installs one while it is open; without one, links are only recorded and the
// clipboard lives in memory.
class Platform {
  public:
    virtual ~Platform() = default;
    // Hands the link to the system; false with a reason when nothing can open it.
    virtual bool OpenURL(const std::string& url, std::string* error) = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    // The system clipboard's text; false when it holds none.
    virtual bool ClipboardText(std::string* out) = 0;
};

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

    // Hands a link to the platform; every link is recorded in order. A link the platform cannot
    // open is logged and raises linkFailed.
    static void OpenURL(const std::string& url);
    // Raised with the link and the reason when a link could not be opened (the app tells the
    // person).
    static Event<std::string, std::string>& linkFailed();
    // The platform in use (null: none). The caller keeps it alive while it is installed.
    static void SetPlatform(Platform* platform);
    static Platform* platform();
    // Records an intent (share, chat) the platform would handle, e.g. "share:text".
    static void RecordIntent(const std::string& intent);
    static const std::vector<std::string>& openedLinks();

    // The system clipboard when a platform is installed (a copy is kept in memory as well).
    static void SetClipboard(const std::string& text);
    static std::string Clipboard();

    // Asks the app to quit at the end of the frame (the engine's quit callbacks run).
    static void Quit();
    static bool quitRequested();
    static void ResetForTests();
};

}  // namespace engine
