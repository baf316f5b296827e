/*
 * Reads and checks the command line, and supplies values for options left out: a data folder, a
 * settings file and a device id. ParseOptions does not call the helpers that find these defaults;
 * it leaves the strings empty for its caller to fill. The path from ExecutablePath can serve as
 * the starting point of the search in FindDefaultConfig.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

namespace app {
namespace fs = std::filesystem;

bool ParseOptions(int argc, const char* const* argv, Options& out, int* exitCode) {
    CLI::App cli{"ludo: the Ludo game client", "ludo"};
    cli.add_flag("--headless", out.headless, "No window; frames still run and screenshots still work");
    cli.add_flag("--drive", out.drive,
                 "Automation interface: JSON requests on standard input, one JSON answer per line on "
                 "standard output");
    cli.add_option("--data-dir", out.dataDir,
                   "Persistent data folder (default: $XDG_DATA_HOME/ludo, or ./run-data/client)");
    cli.add_option("--device-id", out.deviceId, "Device id (default: one generated once and kept in the data folder)");
    auto* config = cli.add_option("--config", out.configPath, "Settings file (default: config/ludo.toml)");
    cli.add_option("--server", out.server, "Game server HOST:PORT, overriding the settings");
    cli.add_option("--scene", out.scene, "First scene to load instead of the start scene (tests and tools)");
    cli.add_option("--room", out.room, "Game room for a game scene started with --scene (tests and tools)");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help or error text and returns CLI11's own code. Anything but 0
        // becomes kExitUsage, so callers see only this app's statuses.
        const int code = cli.exit(e);
        if (exitCode) *exitCode = code == 0 ? kExitOk : kExitUsage;
        return false;
    }
    out.configGiven = config->count() > 0;
    // Checks the address early, so that a typing error stops the start. The parsed host and port
    // are dropped; out.server keeps the text.
    if (!out.server.empty()) {
        std::string host, why;
        int port = 0;
        if (!ParseHostPort(out.server, host, port, &why)) {
            std::cerr << "ludo: --server: " << why << "\n";
            if (exitCode) *exitCode = kExitUsage;
            return false;
        }
    }
    if (exitCode) *exitCode = kExitOk;
    return true;
}

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return (fs::path(xdg) / "ludo").string();
    return (fs::path("run-data") / "client").string();
}

std::string FindDefaultConfig(const std::string& executablePath, const std::string& workingDir) {
    const fs::path relative = fs::path("config") / "ludo.toml";
    std::error_code ec;
    if (!executablePath.empty()) {
        // The executable sits in a build folder of the source tree (build/ludo): look upwards.
        fs::path dir = fs::path(executablePath).parent_path();
        // Tries at most four folders. For /src/build/ludo they are /src/build, /src and /, where
        // the root, being its own parent, ends the loop. A relative path ends at its empty parent.
        for (int depth = 0; depth < 4 && !dir.empty(); ++depth) {
            if (fs::is_regular_file(dir / relative, ec)) return (dir / relative).string();
            if (dir == dir.parent_path()) break;
            dir = dir.parent_path();
        }
    }
    if (!workingDir.empty() && fs::is_regular_file(fs::path(workingDir) / relative, ec))
        return (fs::path(workingDir) / relative).string();
    return "";
}

std::string ExecutablePath() {
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

bool ParseHostPort(const std::string& text, std::string& host, int& port, std::string* error) {
    // The last colon splits, so "::1:9933" gives the host "::1".
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        if (error) *error = "'" + text + "' is not of the form HOST:PORT";
        return false;
    }
    const std::string portText = text.substr(colon + 1);
    long value = 0;
    // The size test comes before the next digit is added, so long input cannot overflow: "999999"
    // reaches 99999 and its sixth digit sets -1. "70000" passes the loop and fails the range test
    // below.
    for (char c : portText) {
        if (c < '0' || c > '9' || value > 65535) {
            value = -1;
            break;
        }
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) {
        if (error) *error = "'" + portText + "' is not a port number (1..65535)";
        return false;
    }
    host = text.substr(0, colon);
    port = static_cast<int>(value);
    return true;
}

std::string LoadOrCreateDeviceId(const std::string& dataDir, std::string* error) {
    const fs::path file = fs::path(dataDir) / "device-id";
    {
        // The inner scope closes the reader before the file is opened for writing. An empty first
        // line leads to a new id.
        std::ifstream in(file);
        std::string id;
        if (in && std::getline(in, id) && !id.empty()) return id;
    }
    std::random_device rd;
    static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string id;
    for (int i = 0; i < 32; ++i) id += kHex[rd() % 16];
    std::ofstream out(file, std::ios::trunc);
    out << id << "\n";
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in the test below.
    out.close();
    if (!out) {
        if (error) *error = "cannot write the device id to " + file.string();
        return "";
    }
    return id;
}

}  // namespace app
