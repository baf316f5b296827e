#include "server/zone/LudoServer.h"

#include <asio/post.hpp>
#include <cstdlib>
#include <filesystem>

#include "server/game/GameZone.h"
#include "server/http/WebContent.h"
#include "server/net/Log.h"

namespace server::zone {

namespace {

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
    c.roomTickMilliseconds = s.roomTickMilliseconds;
    c.flushMicroseconds = s.flushMicroseconds;
    return c;
}

}  // namespace

int ThreadCount(const Settings& settings) {
    // LUDO_SERVER_THREADS overrides the setting, so that a whole test suite can run at a given count.
    if (const char* forced = std::getenv("LUDO_SERVER_THREADS"); forced != nullptr && *forced != '\0') {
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
    std::error_code ec;
    std::filesystem::create_directories(settings.dataDir, ec);
    if (ec) {
        return gs::MakeUnexpected("cannot create " + settings.dataDir + ": " + ec.message());
    }
    auto store = store::Store::Open((std::filesystem::path(settings.dataDir) / "ludo.db").string());
    if (!store) {
        return gs::MakeUnexpected("cannot open the store: " + store.Error().message);
    }
    std::unique_ptr<LudoServer> server(new LudoServer());
    server->settings_ = std::move(settings);
    const Settings& s = server->settings_;
    server->otp_ = options.otpSender ? std::move(options.otpSender)
                                     : std::make_unique<FileOtpSender>(std::filesystem::path(s.dataDir) / "otp.txt");
    // The core's thread is one of the threads; the others only carry connections.
    server->threads_ = std::make_unique<net::ConnectionThreads>(ThreadCount(s) - 1);
    server->io_ = std::make_unique<asio::io_context>(1);
    server->worker_ = std::make_unique<store::StoreWorker>(std::move(*store));
    server->net_ = std::make_unique<net::Server>(*server->io_, NetConfigOf(s), server->threads_->Contexts());
    server->http_ = std::make_unique<http::HttpServer>(*server->io_);
    if (s.paymentGateway == "sandbox") {
        server->payments_ = std::make_unique<http::PaymentSandbox>();
    }
    UnixClock clock = options.clock ? options.clock : UnixClock(SystemUnixNow);
    for (const ZoneSetting& z : s.zones) {
        net::Zone& zone = server->net_->AddZone(z.name, z.groups);
        auto extension = std::make_unique<LudoZone>(zone, s, *server->worker_, *server->otp_, clock,
                                                    z.commands ? LudoZone::Commands::Answer : LudoZone::Commands::None);
        if (z.commands) {
            extension->SetPaymentGateway(server->payments_.get());
            server->ludoZones_.push_back(extension.get());
        }
        zone.SetExtension(game::WithGameRooms(zone, s, *server->worker_, std::move(extension)));
    }
    return server;
}

LudoServer::~LudoServer() {
    if (thread_.joinable()) {
        Stop();
    }
}

gs::Expected<void, std::string> LudoServer::Listen() {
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
    Settings web = settings_;
    web.httpPort = httpPort_;
    http::AddWebContent(*http_, web);
    if (payments_) {
        payments_->Mount(*http_);
    }
    return {};
}

void LudoServer::Run() {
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
    asio::post(*io_, [this] {
        if (stopRequested_) {
            return;
        }
        stopRequested_ = true;
        net::LogInfo("stopping");
        http_->Close();
        net_->Shutdown([this] { io_->stop(); });
    });
}

void LudoServer::Stop() {
    RequestStop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void LudoServer::Publish(const Settings& settings) {
    asio::post(*io_, [this, settings] {
        for (LudoZone* zone : ludoZones_) {
            zone->Publish(settings);
        }
    });
}

}  // namespace server::zone
