/*
 * Keeps the app's identity, data folder, recorded links, clipboard and quit flag in one
 * process-wide state. Links and clipboard go through the installed platform when there is one;
 * otherwise links go to xdg-open if a display is attached, and the clipboard stays in memory.
 */
#include "platform/engine/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

// Passed to the spawned process so that it inherits this one's environment.
extern char** environ;

namespace engine {
namespace {

struct AppState {
    std::string dataPath = "data";
    std::string deviceId = "desktop-device";
    std::string version = "1.0.0";
    bool display = false;
    std::vector<std::string> links;
    std::string clipboard;
    bool quit = false;
    Platform* platform = nullptr;
    Event<std::string, std::string> linkFailed;
};

AppState& State() {
    static AppState s;
    return s;
}

}  // namespace

const std::string& Application::persistentDataPath() {
    std::error_code ec;
    // Runs on every call, so a path set later gets its folder too. The error code keeps a failure
    // from throwing; the path is returned either way.
    std::filesystem::create_directories(State().dataPath, ec);
    return State().dataPath;
}
void Application::SetPersistentDataPath(const std::string& path) { State().dataPath = path; }
const std::string& Application::deviceUniqueIdentifier() { return State().deviceId; }
void Application::SetDeviceUniqueIdentifier(const std::string& id) { State().deviceId = id; }
const std::string& Application::version() { return State().version; }
void Application::SetVersion(const std::string& version) { State().version = version; }
bool Application::hasDisplay() { return State().display; }
void Application::SetHasDisplay(bool on) { State().display = on; }

Event<std::string, std::string>& Application::linkFailed() { return State().linkFailed; }
void Application::SetPlatform(Platform* platform) { State().platform = platform; }
Platform* Application::platform() { return State().platform; }

void Application::OpenURL(const std::string& url) {
    // Recorded before any attempt, so links that fail to open are listed as well.
    State().links.push_back(url);
    Log::Debug("open link " + url);
    if (Platform* p = State().platform) {
        std::string why;
        if (!p->OpenURL(url, &why)) {
            Log::Warning("cannot open the link " + url + ": " + why);
            State().linkFailed.Invoke(url, why);
        }
        // An installed platform has the final say: xdg-open is not tried after it, even on
        // failure.
        return;
    }
    if (!State().display) return;
    // The link goes to xdg-open as one argument; no shell ever sees it.
    pid_t pid = 0;
    // The null entry ends the list, as posix_spawnp requires; the cast only fits its older
    // signature.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0) {
        // Reap it without waiting for it.
        ::waitpid(pid, nullptr, WNOHANG);
    }
}

void Application::RecordIntent(const std::string& intent) {
    // Shares the list with OpenURL, which keeps links and intents in the order they happened.
    State().links.push_back(intent);
    Log::Debug("intent " + intent);
}

const std::vector<std::string>& Application::openedLinks() { return State().links; }
void Application::SetClipboard(const std::string& text) {
    State().clipboard = text;
    if (Platform* p = State().platform) p->SetClipboardText(text);
}

std::string Application::Clipboard() {
    std::string text;
    if (Platform* p = State().platform; p && p->ClipboardText(&text)) return text;
    // Reached without a platform or when its clipboard holds no text; gives the last text set
    // through SetClipboard.
    return State().clipboard;
}

void Application::Quit() {
    // Set even without an engine, so quitRequested still reports the request.
    State().quit = true;
    if (Engine::Current()) Engine::Current()->Quit();
}

bool Application::quitRequested() { return State().quit; }

// Clears only what a run accumulates; paths, identity, display flag, platform and linkFailed
// listeners stay.
void Application::ResetForTests() {
    State().links.clear();
    State().clipboard.clear();
    State().quit = false;
}

}  // namespace engine
