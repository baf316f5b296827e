#pragma once

#include <string>
#include <vector>

namespace app {

// The command-line options of `ludo`, after defaults were filled in by ResolveOptions.
struct Options {
    bool headless = false;
    bool drive = false;
    std::string dataDir;     // empty until resolved: DefaultDataDir()
    std::string deviceId;    // empty: the id stored in the data folder (created on first start)
    std::string configPath;  // empty until resolved: FindDefaultConfig(); may stay empty (built-in defaults)
    bool configGiven = false;
    std::string server;             // "HOST:PORT" overriding the settings; empty: none
    std::string scene;              // the first scene; empty: the start scene
    std::string room;               // the game room a game scene joins (GameStats::roomToJoin); empty: none
    std::string logLevel = "info";  // the lowest level written to standard error: debug, info, warning, error
};

// Exit statuses of the app.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the app could not start (data folder, window, ...)
inline constexpr int kExitUsage = 2;    // bad options or settings

// Parses the command line. Returns false when the app must stop at once: `exitCode` is then 0
// after --help and kExitUsage after an error (the message was already printed).
bool ParseOptions(int argc, const char* const* argv, Options& out, int* exitCode);

// The user's data folder for the client: $XDG_DATA_HOME/ludo, else ~/.local/share/ludo (on other
// platforms the system's preferences folder); empty when none can be named.
std::string DefaultDataDir();

// Where the default settings file is looked for, best first (see FindDefaultConfig).
struct ConfigPlaces {
    std::string programDir;                  // the folder of the running program
    std::string userConfigDir;               // $XDG_CONFIG_HOME/ludo or ~/.config/ludo
    std::vector<std::string> installedDirs;  // the installed data folders (share/ludo, ...)
};
ConfigPlaces DefaultConfigPlaces();

// The default settings file: config/ludo.toml of the source tree the program was built in (looked
// for upwards from the program's folder, so that a build-tree client finds its tree's settings),
// else ludo.toml in the user's settings folder, else the installed ludo.toml; empty when none exists.
std::string FindDefaultConfig(const ConfigPlaces& places);

// The device id kept in `dataDir`/device-id, generated (32 hex digits) and written on first use.
// Empty with a reason when the file can neither be read nor written.
std::string LoadOrCreateDeviceId(const std::string& dataDir, std::string* error);

}  // namespace app
