// ludo-server: the reference game server of the Ludo client.
//
//     ludo-server --data-dir DIR [--port 9933] [--http-port 9980] [--bind 127.0.0.1] [--threads N] [--config FILE]
//                 [--store postgresql://…] [--node NAME --bus nats://127.0.0.1:4222]
//
// With a bus, the server is one node of a cluster sharing a PostgreSQL store (see README, "Several nodes").
//
// Prints "listening on HOST:PORT (http HOST:HTTPPORT)" once both ports accept connections, logs to standard
// error, stops cleanly on SIGINT or SIGTERM and reloads the published tables from the settings on SIGHUP.
//
// Exit status: 0 after a clean stop (and after --help or --version); 1 when the server cannot start (the
// database cannot be opened, a port cannot be bound); 2 for bad options or a bad settings file.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <asio/signal_set.hpp>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "common/ludo/Version.h"
#include "server/Settings.h"
#include "server/net/Log.h"
#include "server/zone/LudoServer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Where the local defaults live when no --config is given: the repository's config folder, looked for from
// the working folder and from the program's folder upwards (the program is built into build/), else the
// installed default beside the program (../share/ludo-server/ludo-server.toml).
std::optional<fs::path> FindDefaultConfig(const char* argv0) {
    const fs::path name = fs::path("config") / "ludo-server.toml";
    std::vector<fs::path> starts{fs::current_path()};
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        self = fs::absolute(argv0, ec);
    }
    if (!ec) {
        starts.push_back(self.parent_path());
    }
    for (fs::path dir : starts) {
        for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
            if (fs::exists(dir / name, ec)) {
                return dir / name;
            }
        }
    }
    if (!self.empty()) {
        const fs::path installed = self.parent_path().parent_path() / "share" / "ludo-server" / "ludo-server.toml";
        if (fs::exists(installed, ec)) {
            return installed;
        }
    }
    return std::nullopt;
}

void Watch(asio::signal_set& signals, server::zone::LudoServer& server, const std::string& configPath,
           const server::Settings& base) {
    // One wait delivers one signal, so the handler calls Watch again after a SIGHUP. The signal
    // set and the server are held by reference and must outlive the wait; the path is copied
    // because it is needed for each later reload.
    signals.async_wait([&signals, &server, configPath, base](asio::error_code ec, int signal) {
        if (ec) {
            return;
        }
        if (signal == SIGHUP) {
            if (configPath.empty()) {
                // Neither a missing path nor a failed load reaches Publish, so a mistake in the
                // edited file is logged and the server keeps running.
                server::net::LogWarn("SIGHUP: no settings file to reload");
            } else if (auto reloaded = server::LoadSettings(configPath); !reloaded) {
                server::net::LogError("SIGHUP: " + reloaded.Error());
            } else {
                server::net::LogInfo("SIGHUP: publishing the tables of " + configPath);
                server.Publish(*reloaded);
            }
            Watch(signals, server, configPath, base);
            return;
        }
        // The wait is not renewed here, since the server is on its way out.
        server.RequestStop();
    });
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Reference game server of the Ludo client", "ludo-server"};
    app.set_version_flag("--version", std::string("ludo-server ") + ludo::kVersion);
    std::string dataDir;
    std::string configPath;
    std::optional<uint16_t> port;
    std::optional<uint16_t> httpPort;
    std::optional<std::string> bind;
    std::optional<std::string> storeUrl;
    std::optional<std::string> node;
    std::optional<std::string> busUrl;
    std::optional<int> threads;
    std::string logLevel = "info";
    app.add_option("--data-dir", dataDir, "folder for the database and the OTP file")->required();
    app.add_option("--port", port, "game-server port (0: any free port)");
    app.add_option("--http-port", httpPort, "web port (0: any free port)");
    app.add_option("--bind", bind, "address to listen on");
    app.add_option("--store", storeUrl, "store: a postgresql:// URI (default: [store] url, else DIR/ludo.db)");
    app.add_option("--node", node, "this node's name in a cluster");
    app.add_option("--bus", busUrl, "the cluster's NATS bus, nats://HOST:PORT");
    app.add_option("--threads", threads, "threads that carry connections (0: one per core)")
        ->check(CLI::Range(0, 1024));
    app.add_option("--config", configPath, "settings file (default: config/ludo-server.toml)");
    app.add_option("--log-level", logLevel, "debug, info, warn, error or off")
        ->check(CLI::IsMember({"debug", "info", "warn", "error", "off"}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitOk : kExitUsage;
    }

    using server::net::LogLevel;
    server::net::SetLogLevel(logLevel == "debug"   ? LogLevel::Debug
                             : logLevel == "warn"  ? LogLevel::Warn
                             : logLevel == "error" ? LogLevel::Error
                             : logLevel == "off"   ? LogLevel::Off
                                                   : LogLevel::Info);

    if (configPath.empty()) {
        if (auto found = FindDefaultConfig(argv[0])) {
            configPath = found->string();
        }
    }
    server::Settings settings;
    if (!configPath.empty()) {
        auto loaded = server::LoadSettings(configPath);
        if (!loaded) {
            std::cerr << "ludo-server: " << loaded.Error() << "\n";
            return kExitUsage;
        }
        settings = std::move(*loaded);
        server::net::LogInfo("settings from " + configPath);
        for (const std::string& key : settings.unknownKeys) {
            server::net::LogWarn("settings: unknown key " + key + " in " + configPath + " (ignored)");
        }
    } else {
        auto defaults = server::ParseSettings("");
        settings = std::move(*defaults);
        server::net::LogWarn("no settings file found; built-in defaults (no login marker: login requests refused)");
    }
    settings.dataDir = dataDir;
    if (port) {
        settings.port = *port;
    }
    if (httpPort) {
        settings.httpPort = *httpPort;
    }
    if (bind) {
        settings.bind = *bind;
    }
    if (storeUrl) {
        settings.storeUrl = *storeUrl;
    }
    if (node) {
        settings.nodeName = *node;
    }
    if (busUrl) {
        settings.busUrl = *busUrl;
    }
    if (threads) {
        settings.threads = *threads;
    }

    auto created = server::zone::LudoServer::Create(settings);
    if (!created) {
        std::cerr << "ludo-server: " << created.Error() << "\n";
        return kExitFailure;
    }
    server::zone::LudoServer& ludo = **created;
    if (auto listening = ludo.Listen(); !listening) {
        std::cerr << "ludo-server: " << listening.Error() << "\n";
        return kExitFailure;
    }
    asio::signal_set signals(ludo.Io(), SIGINT, SIGTERM, SIGHUP);
    Watch(signals, ludo, configPath, settings);
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("listening on %s:%u (http %s:%u)\n", settings.bind.c_str(), ludo.Port(), settings.bind.c_str(),
                ludo.HttpPort());
    std::fflush(stdout);
    ludo.Run();
    if (ludo.Fenced()) {
        // Its registration ended: a supervisor starts it anew, and the new start registers afresh.
        server::net::LogError("stopped: the cluster claimed this node as dead; start it again to rejoin");
        return kExitFailure;
    }
    server::net::LogInfo("stopped");
    return kExitOk;
}
