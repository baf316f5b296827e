/*
 * Builds the whole server from its settings, brings it up and takes it down again. Create does the
 * work that needs the store directly (key, node registration, refunds) before the store moves to
 * its worker, then wires the network, payments, zones and, with a bus, the cluster parts. Listen
 * opens the ports and starts what depends on them, and Run or Start turns the io_context. Stop
 * requests and newly published settings are posted to that io_context, so they take effect on the
 * network thread without locks. A stop ends with the io_context stopping, after which Run drains
 * the store.
 */
#include "server/zone/LudoServer.h"

#include <algorithm>
#include <asio/post.hpp>
#include <cstdlib>
#include <filesystem>

#include "server/game/GameSettings.h"
#include "server/game/GameZone.h"
#include "server/game/Money.h"
#include "server/http/WebContent.h"
#include "server/net/Log.h"
#include "server/store/AtRest.h"
#include "server/store/Crypto.h"
#include "server/store/Nodes.h"
#include "server/store/TableDirectory.h"
#include "server/zone/Texts.h"

namespace server::zone {

namespace {

// The notice a player gets when a game of theirs was stopped by a node's fault and its fees refunded.
constexpr const char* kNodeFaultNotice =
    "A server fault stopped your game. Your entry fee has been refunded to your wallet.";

// What the players at a table of a node that the cluster claimed as dead are told as the table ends; a
// survivor has refunded their fees (with kNodeFaultNotice) already.
constexpr const char* kTableServerRestarted = "The table's server was restarted. Your entry fee was refunded.";

net::NetConfig NetConfigOf(const Settings& s) {
    net::NetConfig c;
    c.serverName = s.serverName + " 0.1";
    c.maxFrame = s.maxFrame;
    c.idleTimeoutSeconds = s.idleTimeoutSeconds;
    c.handshakeTimeoutSeconds = s.handshakeTimeoutSeconds;
    c.maxOutboundBytes = s.maxOutboundBytes;
    c.messagesPerSecond = s.messagesPerSecond;
    c.burst = s.burst;
    c.kickAfterRefused = s.kickAfterRefused;
    c.maxUserVariables = s.maxUserVariables;
    c.maxMessageLength = s.maxMessageLength;
    c.maxVariableBytes = s.maxVariableBytes;
    c.maxVariablesBytes = s.maxVariablesBytes;
    c.maxMessageParamBytes = s.maxMessageParamBytes;
    c.maxMessageParamsBytes = s.maxMessageParamsBytes;
    c.publishBytesPerSecond = s.publishBytesPerSecond;
    c.publishBurstBytes = s.publishBurstBytes;
    c.publishMessagesPerSecond = s.publishMessagesPerSecond;
    c.publishMessageBurst = s.publishMessageBurst;
    // The limit before login can only tighten the general one: with maxFrame at 65536, a setting
    // of 100000 is cut to 65536.
    c.maxFrameBeforeLogin = std::min(s.maxFrameBeforeLogin, s.maxFrame);
    c.frameTimeoutSeconds = s.frameTimeoutSeconds;
    c.maxConnectionsPerAddress = s.maxConnectionsPerAddress;
    c.roomTickMilliseconds = s.roomTickMilliseconds;
    c.flushMicroseconds = s.flushMicroseconds;
    return c;
}

}  // namespace

// Private-table codes and contests that the store places on another node are reached over the relay.
game::ClusterLink LudoServer::ClusterLinkOf(LudoServer& server, net::Zone& zone) {
    // Both functions capture raw pointers, so cluster_ and relay_ must exist before this is
    // called, and the link must not be used once they are gone.
    game::ClusterLink link;
    link.alive = [cluster = server.cluster_.get()](const std::string& node) {
        // binary_search relies on LiveNodes() returning the names in ascending order; unsorted, it
        // could report a live node as dead.
        const std::vector<std::string> live = cluster->LiveNodes();
        return std::binary_search(live.begin(), live.end(), node);
    };
    link.forward = [relay = server.relay_.get(), &zone](const net::User& user, const std::string& home,
                                                        const std::string& cmd, const gs::Params& params) {
        // A user without a session has no connection to relay, so the result is false, just as
        // when the relay declines.
        net::Session* session = zone.SessionOf(user);
        return session != nullptr && relay->Forward(*session, home, cmd, params);
    };
    return link;
}

int ThreadCount(const Settings& settings) {
    // LUDO_SERVER_THREADS overrides the setting, so that a whole test suite can run at a given count.
    if (const char* forced = std::getenv("LUDO_SERVER_THREADS"); forced != nullptr && *forced != '\0') {
        // atoi yields 0 for text that is no number, so "abc", "0" and "2000" all fall back to the
        // setting, while "4" is taken as 4.
        const int n = std::atoi(forced);
        if (n >= 1 && n <= 1024) {
            return n;
        }
    }
    return net::ThreadsFor(settings.threads);
}

gs::Expected<std::unique_ptr<LudoServer>, std::string> LudoServer::Create(Settings settings, LaunchOptions options) {
    if (settings.dataDir.empty()) {
        return gs::MakeUnexpected(std::string("no data folder given"));
    }
    // The folder and the database hold accounts and money: owner-only, whatever the umask says. SQLite
    // gives its journal files the database file's permissions.
    if (auto folder = store::MakePrivateFolder(settings.dataDir); !folder) {
        return gs::MakeUnexpected(folder.Error());
    }
    if (!settings.busUrl.empty() && !store::IsValidNodeName(settings.nodeName)) {
        return gs::MakeUnexpected(std::string(
            "a node of a cluster needs a name (--node): 1 to 32 letters, digits or '_', starting with a letter"));
    }
    // Without a bus the name is optional, but one that is given must still be well formed, since
    // the node is registered in the store under it.
    if (!settings.nodeName.empty() && !store::IsValidNodeName(settings.nodeName)) {
        return gs::MakeUnexpected("invalid node name \"" + settings.nodeName + "\"");
    }
    if (settings.storeUrl.empty()) {
        const std::string dbPath = (std::filesystem::path(settings.dataDir) / "ludo.db").string();
        for (const std::string& file : {dbPath, dbPath + "-wal", dbPath + "-shm"}) {
            // Journal files are skipped when absent, whereas the database file goes to
            // MakePrivateFile even then, so that its permissions are settled before the store
            // opens it.
            if (file != dbPath && !std::filesystem::exists(file)) continue;
            if (auto made = store::MakePrivateFile(file); !made) {
                return gs::MakeUnexpected(made.Error());
            }
        }
    }
    auto store = store::Store::Open(settings.StoreLocation());
    if (!store) {
        return gs::MakeUnexpected("cannot open the store: " + store.Error().message);
    }
    // The key that seals identity and payout numbers lives outside the database.
    const std::string keyPath =
        settings.keyFile.empty() ? (std::filesystem::path(settings.dataDir) / "ludo.key").string() : settings.keyFile;
    auto key = store::LoadOrCreateKey(keyPath);
    if (!key) {
        return gs::MakeUnexpected(key.Error());
    }
    // The result counts the stored numbers that this call had to seal; 0 means there were none,
    // and nothing is logged.
    auto sealed = (*store)->UseKey(*key);
    if (!sealed) {
        return gs::MakeUnexpected("cannot seal the stored numbers: " + sealed.Error().message);
    }
    if (*sealed > 0) {
        net::LogInfo("sealed " + std::to_string(*sealed) + " identity and payout numbers stored in plain text");
    }
    UnixClock clock = options.clock ? options.clock : UnixClock(SystemUnixNow);
    std::vector<std::string> knownNodes;
    int64_t nodeNumber = 0;
    // Without a node name nodeNumber stays 0, which later leaves the network's id base untouched.
    if (!settings.nodeName.empty()) {
        // Whatever this node left running when it last stopped without paying out is refunded now.
        auto registered = store::RegisterNode(**store, settings.nodeName, kNodeFaultNotice, clock());
        if (!registered) {
            return gs::MakeUnexpected("cannot register node " + settings.nodeName + ": " + registered.Error().message);
        }
        if (!registered->refunds.empty()) {
            net::LogWarn("refunded " + std::to_string(registered->refunds.size()) + " game(s) this node left running");
        }
        nodeNumber = registered->number;
        auto live = store::LiveNodes(**store);
        if (!live) {
            return gs::MakeUnexpected("cannot read the cluster's nodes: " + live.Error().message);
        }
        knownNodes = std::move(*live);
    }
    // make_unique cannot reach the private constructor. After the move below, s is the one to read
    // and no longer settings. A failing return from here on destroys the half-built server, whose
    // destructor then finds no thread to stop.
    std::unique_ptr<LudoServer> server(new LudoServer());
    server->settings_ = std::move(settings);
    const Settings& s = server->settings_;
    // No table runs yet: money still in a pot belongs to a game that a crash interrupted. A node of a
    // cluster must not touch the pots of the other nodes' running games: it refunded its own above.
    if (s.nodeName.empty() && game::RefundInterruptedGames(**store, clock()) < 0) {
        return gs::MakeUnexpected(std::string("cannot refund the fees of interrupted games"));
    }
    // Nor does any private table or contest: the codes and contest starts this server recorded are stale.
    if (auto forgotten = store::ForgetTablesOf(**store, s.nodeName); !forgotten) {
        return gs::MakeUnexpected("cannot clear this server's private codes and contests: " +
                                  forgotten.Error().message);
    }
    std::unique_ptr<http::PaymentSandbox> payments;
    // Any other value leaves payments_ and settlement_ null, which is how the rest of the server
    // recognises that deposits are off.
    if (s.paymentGateway == "sandbox") {
        payments = std::make_unique<http::PaymentSandbox>(clock);
        // The sandbox's own book: read now, while the store is still this thread's.
        if (!payments->LoadFrom(**store)) {
            return gs::MakeUnexpected(std::string("cannot read the sandbox gateway's orders"));
        }
    }
    server->otp_ = options.otpSender ? std::move(options.otpSender)
                                     : std::make_unique<FileOtpSender>(std::filesystem::path(s.dataDir) / "otp.txt");
    // The core's thread is one of the threads; the others only carry connections.
    server->threads_ = std::make_unique<net::ConnectionThreads>(ThreadCount(s) - 1);
    server->io_ = std::make_unique<asio::io_context>(1);
    // From here on the store belongs to the worker, so direct use of it has to stay above this
    // line. The network below is handed the contexts of threads_, which therefore had to be made
    // first.
    server->worker_ = std::make_unique<store::StoreWorker>(std::move(*store));
    server->net_ = std::make_unique<net::Server>(*server->io_, NetConfigOf(s), server->threads_->Contexts());
    // Node number 3, for example, gets the base 3 << 24 = 50331648. The remainder is at most 126,
    // and 126 << 24 = 2113929216 still fits a positive int32_t.
    if (nodeNumber > 0) {
        // Each node gives out user and room ids of a range of its own, so that a player relayed to
        // another node's room keeps one id everywhere.
        server->net_->SetIdBase(static_cast<int32_t>((nodeNumber % 127) << 24));
    }
    server->http_ = std::make_unique<http::HttpServer>(*server->io_);
    if (payments) {
        server->payments_ = std::move(payments);
        server->payments_->KeepIn(server->worker_.get());
        DepositSettlement::Config config;
        // Widened before multiplying, so the product is computed in 64 bits: 30 minutes become
        // 1800 seconds.
        config.expirySeconds = int64_t{s.orderExpiryMinutes} * 60;
        config.reconcileSeconds = s.reconcileSeconds;
        // Without a configured secret the sandbox and the web side, both in this process, share a random one.
        config.secret = s.notifySecret.empty() ? store::RandomToken(32) : s.notifySecret;
        // Kept because Listen() must give the sandbox the same secret for its notifications as the
        // settlement gets here.
        server->notifySecret_ = config.secret;
        server->settlement_ =
            std::make_unique<DepositSettlement>(*server->io_, *server->worker_, *server->payments_, clock, config);
    }
    std::vector<std::pair<net::Zone*, game::GameService*>> gameServices;  // of the zones with commands
    // Bots' names are theirs alone: no player may take one as a nickname.
    std::vector<std::string> botNames = game::GameSettings{}.botNames;
    if (!s.sourceFile.empty()) {
        // A source file that cannot be loaded leaves the built-in names in place rather than
        // ending the launch.
        if (auto game = game::LoadGameSettings(s.sourceFile)) botNames = game->botNames;
    }
    for (const ZoneSetting& z : s.zones) {
        net::Zone& zone = server->net_->AddZone(z.name, z.groups);
        auto extension = std::make_unique<LudoZone>(zone, s, *server->worker_, *server->otp_, clock,
                                                    z.commands ? LudoZone::Commands::Answer : LudoZone::Commands::None);
        if (z.commands) {
            extension->SetPaymentGateway(server->payments_.get(), server->settlement_.get());
            extension->SetReservedNicknames(botNames);
            // A plain pointer without ownership: the extension itself moves on into the game
            // rooms' wrapper, which the zone then holds. Publish and Listen reach the zones
            // through this list.
            server->ludoZones_.push_back(extension.get());
        }
        auto withGames = game::WithGameRooms(zone, s, *server->worker_, std::move(extension));
        // The service's address is noted before the wrapper passes to the zone. It is needed at
        // the end, once the cluster parts exist.
        if (z.commands) gameServices.emplace_back(&zone, &withGames->Service());
        zone.SetExtension(std::move(withGames));
    }
    if (!s.busUrl.empty()) {
        auto bus = bus::Bus::Connect(s.busUrl, s.nodeName, server->io_->get_executor());
        if (!bus) {
            return gs::MakeUnexpected(bus.Error());
        }
        bus::ClusterOptions cluster;
        cluster.node = s.nodeName;
        cluster.heartbeat = std::chrono::milliseconds(s.heartbeatMilliseconds);
        cluster.dead = std::chrono::milliseconds(s.nodeDeadMilliseconds);
        cluster.unixNow = clock;
        cluster.refundNotice = kNodeFaultNotice;
        server->cluster_ = std::make_unique<bus::ClusterNode>(*server->io_, *server->net_, *server->worker_,
                                                              std::move(*bus), std::move(cluster));
        // The callback lives in cluster_, a member of the server, and the server object keeps its
        // address when its unique_ptr is returned, so a raw pointer suffices.
        server->cluster_->onFenced = [raw = server.get()](const std::string&) { raw->StopServingFenced(); };
        server->knownNodes_ = std::move(knownNodes);
        const std::string ludoZone = s.zones.empty() ? std::string() : s.zones.front().name;
        std::string zoneName;
        for (const ZoneSetting& z : s.zones) {
            // Picks the first zone that answers commands. With zones A (no commands), B and C
            // (both with), the name is B; if none answers, the relay and the figures use the first
            // zone of the settings, or an empty name when there are no zones.
            if (z.commands && zoneName.empty()) zoneName = z.name;
        }
        bus::RelayOptions relay;
        relay.keepAlive = std::chrono::milliseconds(s.bridgeKeepAliveMilliseconds);
        relay.bridgeTimeout = std::chrono::milliseconds(s.bridgeTimeoutMilliseconds);
        relay.tableRefusal = text::kTryAgain;
        server->relay_ = std::make_unique<bus::Relay>(*server->io_, *server->net_, server->cluster_->GetBus(),
                                                      *server->cluster_, zoneName.empty() ? ludoZone : zoneName, relay);
        const std::string figuresZone = zoneName.empty() ? ludoZone : zoneName;
        std::vector<std::string> groups;
        for (const ZoneSetting& z : s.zones) {
            if (z.name == figuresZone) groups = z.groups;
        }
        server->figures_ = std::make_unique<bus::LobbyFigures>(*server->io_, *server->net_, server->cluster_->GetBus(),
                                                               *server->cluster_, figuresZone, std::move(groups),
                                                               std::chrono::milliseconds(s.heartbeatMilliseconds));
        // This comes last because each link copies the pointers of cluster_ and relay_ as they
        // stand now; earlier they would be null.
        for (auto [zone, service] : gameServices) service->SetCluster(ClusterLinkOf(*server, *zone));
    }
    return server;
}

LudoServer::~LudoServer() {
    // Destroying a joinable std::thread terminates the process, so a server begun with Start() is
    // stopped here. One that runs on its caller has no thread_, and its Run() must have returned
    // before the destruction.
    if (thread_.joinable()) {
        Stop();
    }
}

gs::Expected<void, std::string> LudoServer::Listen() {
    // The steps run in order and the first failure returns at once; what was bound or started
    // before it is not undone here.
    auto port = net_->Listen(settings_.bind, settings_.port);
    if (!port) {
        return gs::MakeUnexpected(port.Error());
    }
    port_ = *port;
    auto httpPort = http_->Listen(settings_.bind, settings_.httpPort);
    if (!httpPort) {
        return gs::MakeUnexpected(httpPort.Error());
    }
    httpPort_ = *httpPort;
    // The web side works with a copy that carries the port really bound: with httpPort set to 0,
    // the copy holds the number the system chose while settings_ still says 0.
    Settings web = settings_;
    web.httpPort = httpPort_;
    http::AddWebContent(*http_, web);
    // Create makes the gateway and the settlement together, so the second pointer needs no test of
    // its own.
    if (payments_) {
        payments_->Mount(*http_);
        settlement_->Mount(*http_);
        if (settings_.paymentNotifications) {
            // A wildcard address can be bound but is no proper destination, so the sandbox calls
            // back into this same process over the loopback address.
            const std::string host =
                settings_.bind == "0.0.0.0" || settings_.bind == "::" ? "127.0.0.1" : settings_.bind;
            http::PaymentSandbox::Notifications notifications;
            notifications.url = settings_.notifyUrl.empty()
                                    ? "http://" + host + ":" + std::to_string(httpPort_) + "/pg/notify"
                                    : settings_.notifyUrl;
            notifications.secret = notifySecret_;
            payments_->Notify(std::move(notifications));
        }
        settlement_->Start();
    }
    if (cluster_) {
        // The cluster node starts before the relay and the figures, which were both built on it;
        // RequestStop takes the three down in reverse order.
        if (auto started = cluster_->Start(knownNodes_); !started) {
            return gs::MakeUnexpected(started.Error());
        }
        if (auto relaying = relay_->Start(); !relaying) {
            return gs::MakeUnexpected(relaying.Error());
        }
        if (auto counting = figures_->Start(); !counting) {
            return gs::MakeUnexpected(counting.Error());
        }
        net::LogInfo("node " + settings_.nodeName + " on the bus " + settings_.busUrl);
    }
    taxPages_->Mount(*http_);
    for (LudoZone* zone : ludoZones_) zone->SetTaxPages(taxPages_.get(), web.HttpBase());
    return {};
}

void LudoServer::Run() {
    // The connection threads are up before the core begins and stop only after it has returned.
    // io_->run() comes back once the shutdown's callback stops the context.
    threads_->Start();
    io_->run();
    threads_->Stop();
    // The network is down: let the store finish what was handed to it.
    worker_->Drain();
}

void LudoServer::Start() {
    thread_ = std::thread([this] { Run(); });
}

void LudoServer::RequestStop() {
    // stopRequested_ is used only inside this posted handler, so it needs no lock, and a second
    // request does nothing. Posted before Run(), the handler waits until the context runs.
    asio::post(*io_, [this] {
        if (stopRequested_) {
            return;
        }
        stopRequested_ = true;
        net::LogInfo("stopping");
        if (settlement_) {
            settlement_->Stop();
        }
        http_->Close();
        if (figures_) {
            figures_->Stop();
        }
        if (relay_) {
            relay_->Stop();
        }
        if (cluster_) {
            cluster_->Stop();
        }
        // The context is stopped from the callback and not right after the call; stopping it at
        // once would leave the pending disconnects unsent.
        net_->Shutdown([this] { io_->stop(); });
    });
}

void LudoServer::StopServingFenced() {
    // A repeated report must not send the players the same message twice.
    if (fenced_) {
        return;
    }
    fenced_ = true;
    int rooms = 0;
    for (const ZoneSetting& z : settings_.zones) {
        net::Zone* zone = net_->FindZone(z.name);
        if (zone == nullptr) {
            continue;
        }
        for (const std::string& group : z.groups) {
            for (net::Room* room : zone->RoomsOfGroup(group)) {
                // Other rooms of the group are passed over: only game rooms get the message and
                // are counted for the log.
                if (!room->IsGame()) {
                    continue;
                }
                gs::Params ended;
                ended.SetUtfString("message", kTableServerRestarted);
                for (const net::Member& member : room->Members()) {
                    zone->SendExtensionResponse(*member.user, "BootPlayer", ended, room->Id());
                }
                ++rooms;
            }
        }
    }
    net::LogError("this node was claimed by the cluster: " + std::to_string(rooms) +
                  " game room(s) ended, every player is disconnected to reconnect to another node; stopping");
    // RequestStop merely posts its work, so the messages above are handed to the zones before the
    // shutdown begins.
    RequestStop();
}

void LudoServer::Stop() {
    // Must not be called on the thread that Start() made, since a thread cannot join itself.
    // Without such a thread this returns right after posting the request and does not wait for the
    // end.
    RequestStop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void LudoServer::Publish(const Settings& settings) {
    // The settings are copied into the handler because the caller's object may be gone by the time
    // it runs. settings_ stays as it is, so GetSettings() keeps returning the values given at
    // creation.
    asio::post(*io_, [this, settings] {
        for (LudoZone* zone : ludoZones_) {
            zone->Publish(settings);
        }
    });
}

}  // namespace server::zone
