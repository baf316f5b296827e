#include "app/App.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/Driver.h"
#include "app/Options.h"
#include "app/Scenes.h"
#include "common/ludo/Version.h"
#include "platform/device/DeviceIntegrity.h"
#include "platform/device/Display.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/render/Fonts.h"
#include "platform/engine/render/Window.h"
#include "services/Popup.h"
#include "services/audio/GameAudio.h"
#include "services/localization/Localization.h"
#include "util/SessionRecords.h"
#include "util/Settings.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr double kFrameSeconds = 1.0 / 60;
constexpr const char* kNoLinkApp = "No app on this device can open this link.";

std::atomic<bool> g_stopSignal{false};

// Only sets the flag, because little else may be done inside a signal handler; RunFrame does the
// quitting later, on the normal thread of control.
void OnStopSignal(int) { g_stopSignal = true; }

// SIGINT and SIGTERM end the app through its normal quit path. Without SA_RESTART a blocking
// read of the request stream returns, so the automation loop ends too.
void InstallStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// The settings: the given file (which must exist), else the default file when one is found,
// else the built-in defaults; then the --server override.
bool LoadSettings(const Options& options, Settings& settings, std::string* error) {
    std::string path = options.configPath;
    if (options.configGiven) {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            *error = "the settings file " + path + " does not exist";
            return false;
        }
    } else {
        path = FindDefaultConfig(DefaultConfigPlaces());
    }
    if (path.empty()) {
        engine::Log::Warning("no settings file (ludo.toml) found; using the built-in defaults");
    } else if (!LoadSettingsFile(path, settings, error)) {
        return false;
    } else {
        engine::Log::Info("settings from " + path);
    }
    if (!options.server.empty()) ParseHostPort(options.server, settings.serverHost, settings.serverPort, error);
    return true;
}

class App {
  public:
    explicit App(Options options) : options_(std::move(options)) {}

    int Run() {
        Settings settings;
        std::string error;
        if (!LoadSettings(options_, settings, &error)) {
            std::cerr << "ludo: " << error << "\n";
            return kExitUsage;
        }
        Settings::SetCurrent(settings);
        UseInstalledFonts();
        if (!PrepareDevice(settings, &error)) {
            std::cerr << "ludo: " << error << "\n";
            return kExitFailure;
        }
        InstallStopSignals();
        RegisterScenes(engine_);
        // A link nothing on the device can open is said on screen, not only in the log.
        engine::Application::linkFailed().AddListener(
            [](const std::string&, const std::string&) { Popup::ShowWarning(kNoLinkApp); });
        const std::string first = options_.scene.empty() ? std::string(kStartScene) : options_.scene;
        if (!engine_.HasScene(first)) {
            std::cerr << "ludo: there is no scene named " << first << "\n";
            return kExitUsage;
        }
        if (!options_.room.empty()) GameStats::roomToJoin = options_.room;
        // The string tables serve every scene, whichever one the app starts in.
        Localization::Create();
        engine_.LoadScene(first);
        if (options_.drive) {
            RunDriven();
        } else if (windowed_) {
            RunWindowed();
        } else {
            RunHeadless();
        }
        Shutdown();
        return kExitOk;
    }

  private:
    // The font files installed with the client (share/ludo/fonts) come before the system's.
    static void UseInstalledFonts() {
        std::vector<std::string> folders;
        for (const std::string& dir : engine::paths::InstalledDataDirs("ludo"))
            folders.push_back((fs::path(dir) / "fonts").string());
        engine::render::Fonts::SetFontFolders(std::move(folders));
    }

    bool PrepareDevice(const Settings& settings, std::string* error) {
        std::string dataDir = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
        if (dataDir.empty()) {
            *error = "no data folder: set HOME or XDG_DATA_HOME, or give --data-dir";
            return false;
        }
        std::error_code ec;
        fs::create_directories(dataDir, ec);
        if (!fs::is_directory(dataDir, ec)) {
            *error = "cannot create the data folder " + dataDir;
            return false;
        }
        dataDir = fs::absolute(dataDir, ec).lexically_normal().string();
        engine::Application::SetPersistentDataPath(dataDir);
        std::string deviceId = options_.deviceId;
        if (deviceId.empty()) deviceId = LoadOrCreateDeviceId(dataDir, error);
        if (deviceId.empty()) return false;
        engine::Application::SetDeviceUniqueIdentifier(deviceId);
        engine::Application::SetVersion(settings.version);
        windowed_ = !options_.headless && device::Display::Available();
        engine::Application::SetHasDisplay(windowed_);
        // A damaged store file is reported and the app starts with an empty store.
        engine::KeyValueStore::Instance().Open((fs::path(dataDir) / "prefs.json").string());
        // Headless runs make no sound; every switch and store write still happens.
        GameAudio::Initialise(windowed_ ? GameAudio::Output::Speakers : GameAudio::Output::Muted);
        device::DeviceIntegrity::SetForceFail(settings.integrityCheckFails);
        engine::Log::Info("ludo " + std::string(ludo::kVersion) + " (app version " + settings.version +
                          "): data folder " + dataDir + ", device " + deviceId + ", game server " +
                          settings.serverHost + ":" + std::to_string(settings.serverPort));
        return true;
    }

    void Frame(double realSeconds) { RunFrame(engine_, realSeconds); }

    bool Quitting() const { return engine_.quitRequested() || engine::Application::quitRequested(); }

    // Frames in real time, about 60 per second, until the app quits or `keepGoing` says no.
    template <class Fn>
    void RealTimeLoop(Fn keepGoing) {
        auto last = Clock::now();
        double delta = kFrameSeconds;
        while (!Quitting()) {
            if (!keepGoing(true)) break;
            Frame(delta);
            if (!keepGoing(false)) break;
            // Read every frame: a scene may ask for another rate (GraphicsSettings).
            const auto frameLength = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(FrameSecondsFor(device::Display::targetFrameRate())));
            std::this_thread::sleep_until(last + frameLength);
            const auto now = Clock::now();
            delta = std::chrono::duration<double>(now - last).count();
            last = now;
        }
    }

    void RunWindowed() {
        engine::Window window;
        std::string error;
        if (!window.Open("Ludo", {450, 800}, &error)) {
            engine::Log::Warning("cannot open the window (" + error + "); running without one");
            // The display flag was set on the strength of the environment alone, so it is
            // withdrawn before frames run without a window.
            engine::Application::SetHasDisplay(false);
            RunHeadless();
            return;
        }
        // Before a frame: the window's events; after it: the picture. A closed window ends the app.
        RealTimeLoop([&](bool before) {
            if (before) return window.PumpEvents(engine_);
            window.Present(engine_);
            return true;
        });
    }

    void RunHeadless() {
        RealTimeLoop([](bool) { return true; });
    }

    void RunDriven() {
        // Answers go to a private copy of standard output; anything else that writes to standard
        // output (a library, a stray print) lands on standard error instead.
        std::fflush(stdout);
        // The copy must be taken before descriptor 1 is redirected; in the other order the answers
        // would go to standard error as well.
        const int answerFd = ::dup(STDOUT_FILENO);
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        std::FILE* answers = answerFd >= 0 ? ::fdopen(answerFd, "w") : nullptr;
        if (!answers) {
            engine::Log::Error("cannot open the answer stream");
            return;
        }
        ::signal(SIGPIPE, SIG_IGN);
        const std::string analytics =
            (fs::path(engine::Application::persistentDataPath()) / "analytics.jsonl").string();
        // The driver runs frames through this callback, so its requests get the same store saving
        // and stop-signal handling as the real-time loops.
        Driver driver(
            engine_, [this](double dt) { Frame(dt); }, analytics);
        driver.Run(std::cin, answers);
        std::fclose(answers);
    }

    // The quit callbacks run (once) and the store reaches the disk.
    void Shutdown() {
        // A loop can end without a quit request, for example when the window is closed or the
        // request stream runs out; the quit is then raised here. The save comes after it, so
        // changes made by quit callbacks are written too.
        if (!engine_.quitRequested()) engine::Application::Quit();
        engine::KeyValueStore::Instance().Save();
        GameAudio::Shutdown();
        engine::Log::Debug("ludo: bye");
    }

    Options options_;
    engine::Engine engine_;
    bool windowed_ = false;
};

}  // namespace

double FrameSecondsFor(int targetFrameRate) {
    // Between 1 and 240 frames a second; anything else is the default.
    if (targetFrameRate < 1 || targetFrameRate > 240) return kFrameSeconds;
    return 1.0 / targetFrameRate;
}

void RunFrame(engine::Engine& engine, double realSeconds) {
    engine.Step(realSeconds);
    auto& store = engine::KeyValueStore::Instance();
    if (store.dirty()) store.Save();
    // exchange reads and clears the flag in one step, so a signal arriving in between is not lost.
    // The store has already been saved at this point.
    if (g_stopSignal.exchange(false)) {
        engine::Log::Debug("stop signal: quitting");
        engine::Application::Quit();
    }
}

int RunApp(int argc, const char* const* argv) {
    Options options;
    int exitCode = kExitOk;
    if (!ParseOptions(argc, argv, options, &exitCode)) return exitCode;
    engine::Log::SetEchoLevel(engine::ParseLogLevel(options.logLevel).value_or(engine::LogLevel::Info));
    App app(std::move(options));
    return app.Run();
}

}  // namespace app
