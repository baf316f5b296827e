#pragma once

#include <string>

namespace app {

// The command-line options of `ludo`, after defaults were filled in by ResolveOptions.
struct Options {
    bool headless = false;
    bool drive = false;
    std::string dataDir;     // empty until resolved: DefaultDataDir()
    std::string deviceId;    // empty: the id stored in the data folder (created on first start)
    std::string configPath;  // empty until resolved: FindDefaultConfig(); may stay empty (built-in defaults)
    bool configGiven = false;
    std::string server;  // "HOST:PORT" overriding the settings; empty: none
    std::string scene;   // the first scene; empty: the start scene
    std::string room;    // the game room a game scene joins (GameStats::roomToJoin); empty: none
};

// Exit statuses of the app.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the app could not start (data folder, window, ...)
inline constexpr int kExitUsage = 2;    // bad options or settings

// Parses the command line. Returns false when the app must stop at once: `exitCode` is then 0
// after --help and kExitUsage after an error (the message was already printed).
bool ParseOptions(int argc, const char* const* argv, Options& out, int* exitCode);

// "$XDG_DATA_HOME/ludo" when XDG_DATA_HOME is set, else "run-data/client" under the working folder.
std::string DefaultDataDir();

// The default settings file: config/ludo.toml in the source tree of the executable (searched
// upwards from the executable's folder), else in the working folder; empty when neither exists.
std::string FindDefaultConfig(const std::string& executablePath, const std::string& workingDir);

// The path of the running executable ("" when unknown).
std::string ExecutablePath();

// Splits "host:port". False with a reason when the text is not of that form or the port is not
// in 1..65535.
bool ParseHostPort(const std::string& text, std::string& host, int& port, std::string* error);

// The device id kept in `dataDir`/device-id, generated (32 hex digits) and written on first use.
// Empty with a reason when the file can neither be read nor written.
std::string LoadOrCreateDeviceId(const std::string& dataDir, std::string* error);

}  // namespace app
