#pragma once

// The whole reference server in one object: settings, store (SQLite on its worker thread), the network core
// with its zones and the Ludo zone extension, and the web side. `ludo-server` is a thin main() around it;
// tests start it in-process on free ports.
//
//     auto server = LudoServer::Create(settings);   // settings.port = 0: any free port
//     (*server)->Listen();
//     (*server)->Start();                            // network thread of its own
//     ... connect to (*server)->Port() ...
//     (*server)->Stop();                             // disconnect "shutdown" to everyone, then stop

#include <asio/io_context.hpp>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gameserver/Expected.h"
#include "server/Settings.h"
#include "server/bus/ClusterNode.h"
#include "server/bus/LobbyFigures.h"
#include "server/bus/Relay.h"
#include "server/game/GameService.h"
#include "server/http/HttpServer.h"
#include "server/http/PaymentSandbox.h"
#include "server/http/TaxPages.h"
#include "server/net/Server.h"
#include "server/store/StoreWorker.h"
#include "server/zone/LudoZone.h"
#include "server/zone/OtpSender.h"
#include "server/zone/Settlement.h"

namespace server::zone {

// The threads a server of these settings runs: [server] threads (0: one per core), or the environment's
// LUDO_SERVER_THREADS when set.
int ThreadCount(const Settings& settings);

struct LaunchOptions {
    UnixClock clock;                       // empty: the system clock
    std::unique_ptr<OtpSender> otpSender;  // empty: append to DATA_DIR/otp.txt
};

class LudoServer {
  public:
    // Creates the data folder when missing and opens the store; nothing listens yet.
    static gs::Expected<std::unique_ptr<LudoServer>, std::string> Create(Settings settings, LaunchOptions options = {});
    ~LudoServer();
    LudoServer(const LudoServer&) = delete;
    LudoServer& operator=(const LudoServer&) = delete;

    // Binds the game port and the web port (0 takes a free port).
    gs::Expected<void, std::string> Listen();
    uint16_t Port() const { return port_; }
    uint16_t HttpPort() const { return httpPort_; }

    // Runs the network thread on the caller (and the connection threads beside it) until the server has
    // stopped.
    void Run();
    // Runs the network thread on a thread of its own.
    void Start();
    // Thread-safe: begins the graceful stop (every client gets disconnect "shutdown", open writes finish).
    void RequestStop();
    // RequestStop, then waits for the thread that Start() made.
    void Stop();

    // Thread-safe: publishes new table lists, links, limits and content ("atd" pushed when they changed).
    void Publish(const Settings& settings);

    const Settings& GetSettings() const { return settings_; }
    asio::io_context& Io() { return *io_; }
    store::StoreWorker& Store() { return *worker_; }
    net::Server& Net() { return *net_; }
    // The sandbox payment gateway (null when deposits are off); used on the network thread only.
    http::PaymentSandbox* Payments() { return payments_.get(); }
    // The settlement of deposit orders (null when deposits are off); used on the network thread only.
    DepositSettlement* Settlement() { return settlement_.get(); }
    // This server as a node of a cluster (null without a bus).
    bus::ClusterNode* Cluster() { return cluster_.get(); }
    // True once this node learned that the cluster claimed it as dead: it ended its rooms, sent its players
    // on and stopped (`ludo-server` then exits with a failure, to be started anew by its supervisor).
    bool Fenced() const { return fenced_; }

    // Runs fn(Store&) on the store's thread and waits for its result (for tests and tools).
    template <class Fn>
    auto WithStore(Fn fn) -> std::invoke_result_t<Fn&, store::Store&> {
        using Result = std::invoke_result_t<Fn&, store::Store&>;
        auto promise = std::make_shared<std::promise<Result>>();
        auto future = promise->get_future();
        worker_->Post([fn = std::move(fn), promise](store::Store& s) mutable { promise->set_value(fn(s)); });
        return future.get();
    }
    // Runs fn() on the network thread and waits (the server must be running).
    template <class Fn>
    auto OnNetwork(Fn fn) -> std::invoke_result_t<Fn&> {
        using Result = std::invoke_result_t<Fn&>;
        auto promise = std::make_shared<std::promise<Result>>();
        auto future = promise->get_future();
        asio::post(*io_, [fn = std::move(fn), promise]() mutable {
            if constexpr (std::is_void_v<Result>) {
                fn();
                promise->set_value();
            } else {
                promise->set_value(fn());
            }
        });
        return future.get();
    }

  private:
    LudoServer() = default;
    // The cluster claimed this node: every game room here ends with a word to its players, and the server
    // stops (its players' clients reconnect to another node).
    void StopServingFenced();
    static game::ClusterLink ClusterLinkOf(LudoServer& server, net::Zone& zone);

    // Destruction runs bottom-up: the web side and the network core go first, then the store's thread
    // (which may still post completions to the io_context), then the io_context, then the connection
    // threads' io_contexts, then the OTP sender.
    Settings settings_;
    std::unique_ptr<OtpSender> otp_;
    std::unique_ptr<net::ConnectionThreads> threads_;  // outlives io_: their handlers may hold connections
    std::unique_ptr<asio::io_context> io_;
    std::unique_ptr<store::StoreWorker> worker_;
    std::unique_ptr<http::PaymentSandbox> payments_;  // the sandbox gateway, when the settings ask for it
    std::unique_ptr<DepositSettlement> settlement_;   // with the gateway
    std::unique_ptr<http::TaxPages> taxPages_ = std::make_unique<http::TaxPages>();  // printable tax statements
    std::unique_ptr<net::Server> net_;
    std::unique_ptr<http::HttpServer> http_;
    std::unique_ptr<bus::ClusterNode> cluster_;  // with a bus: this server as a node of a cluster
    std::unique_ptr<bus::Relay> relay_;          // and the room traffic it relays
    std::unique_ptr<bus::LobbyFigures> figures_;  // and the lobby's figures of every node
    std::vector<LudoZone*> ludoZones_;
    std::vector<std::string> knownNodes_;  // the other nodes the store listed as alive at the start
    std::thread thread_;
    uint16_t port_ = 0;
    uint16_t httpPort_ = 0;
    std::string notifySecret_;
    bool stopRequested_ = false;
    bool fenced_ = false;
};

}  // namespace server::zone
