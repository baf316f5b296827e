#include "server/bus/Relay.h"

#include <asio/connect.hpp>
#include <asio/write.hpp>
#include <nlohmann/json.hpp>

#include "platform/gameserver/Ops.h"
#include "server/net/Log.h"

namespace server::bus {

namespace {

using gs::ClientOp;
using gs::ServerOp;
using Json = nlohmann::json;

constexpr const char* kOpen = "ludo.relay.open.";
constexpr const char* kUp = "ludo.relay.up.";
constexpr const char* kClose = "ludo.relay.close.";
constexpr const char* kDown = "ludo.relay.down.";
constexpr const char* kClosed = "ludo.relay.closed.";
constexpr size_t kMaxPending = 256;  // frames a bridge holds while the home logs the player in
constexpr auto kAnswerTimeout = std::chrono::seconds(10);  // for a zone command sent up a bridge

std::vector<uint8_t> Encode(uint32_t op, const gs::Params& params) {
    auto bytes = gs::EncodeFrame(op, params);
    return bytes ? std::move(*bytes) : std::vector<uint8_t>();
}

// "HEADER\nBYTES": the header names the bridge, the bytes are one encoded frame.
std::string Message(const std::string& header, const std::vector<uint8_t>& frame) {
    std::string out = header;
    out += '\n';
    out.append(reinterpret_cast<const char*>(frame.data()), frame.size());
    return out;
}

bool Split(const std::string& payload, std::string& header, std::span<const uint8_t>& frame) {
    const size_t newline = payload.find('\n');
    if (newline == std::string::npos) return false;
    header = payload.substr(0, newline);
    frame = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(payload.data()) + newline + 1,
                                     payload.size() - newline - 1);
    return true;
}

uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

struct Relay::Inbound {
    explicit Inbound(asio::io_context& io) : socket(io) {}
    std::string key;  // "EDGE BRIDGE"
    std::string edge;
    uint64_t bridge = 0;
    std::string user;
    std::string token;
    int32_t userId = 0;
    asio::ip::tcp::socket socket;
    gs::FrameReader reader;
    std::array<uint8_t, 4096> buffer{};
    std::deque<std::vector<uint8_t>> writes;
    bool writing = false;
    bool closed = false;
    std::string localAddress;

    void Write(std::vector<uint8_t> bytes) {
        if (closed || bytes.empty()) return;
        writes.push_back(std::move(bytes));
        if (!writing) Next();
    }
    void Next() {
        if (writes.empty() || closed) {
            writing = false;
            return;
        }
        writing = true;
        asio::async_write(socket, asio::buffer(writes.front()), [this, self = Self()](std::error_code ec, size_t) {
            if (ec) {
                writing = false;
                return;
            }
            writes.pop_front();
            Next();
        });
    }
    std::shared_ptr<Inbound> Self() { return self.lock(); }
    std::weak_ptr<Inbound> self;
};

Relay::Relay(asio::io_context& io, net::Server& net, Bus& bus, ClusterNode& cluster, std::string zone)
    : io_(io), net_(net), bus_(bus), cluster_(cluster), zone_(std::move(zone)) {}

Relay::~Relay() { *alive_ = false; }

gs::Expected<void, std::string> Relay::Start(uint16_t gamePort) {
    gamePort_ = gamePort;
    const std::string& me = cluster_.Name();
    struct Sub {
        std::string subject;
        void (Relay::*handler)(const std::string&);
    };
    const Sub subs[] = {{kOpen + me, &Relay::OnOpen},   {kUp + me, &Relay::OnUp},
                        {kClose + me, &Relay::OnClose}, {kDown + me, &Relay::OnDown},
                        {kClosed + me, &Relay::OnClosed}};
    for (const Sub& sub : subs) {
        auto handler = sub.handler;
        if (auto subscribed = bus_.Subscribe(sub.subject, [this, handler, alive = alive_](const std::string&,
                                                                                          const std::string& p) {
                if (*alive) (this->*handler)(p);
            });
            !subscribed) {
            return subscribed;
        }
    }
    net_.relayFrame = [this](net::Session& session, const gs::Frame& frame) { return OnClientFrame(session, frame); };
    net_.onSessionClosing = [this](net::Session& session) {
        tokens_.erase(session.Id());
        if (outbound_.count(session.Id()) != 0) CloseOutbound(session.Id(), true);
    };
    cluster_.onLogin = [this](const std::string&, net::Session& session, const std::string& password) {
        if (bridgeAddresses_.count(session.RemoteAddress()) != 0) return true;  // a bridge's own login
        tokens_[session.Id()] = password;
        return false;
    };
    cluster_.onNodeDead = [this](const std::string& node) { OnNodeDead(node); };
    return {};
}

void Relay::Stop() {
    *alive_ = false;
    net_.relayFrame = nullptr;
    net_.onSessionClosing = nullptr;
    cluster_.onLogin = nullptr;
    cluster_.onNodeDead = nullptr;
    for (auto& [key, in] : inbound_) {
        in->closed = true;
        std::error_code ec;
        in->socket.close(ec);
    }
    inbound_.clear();
    outbound_.clear();
}

std::string Relay::HomeOf(const gs::Params& p) const {
    std::string key = std::to_string(p.GetDouble("entryFee").ValueOr(0)) + "|" +
                      std::to_string(p.GetInt("totalPlayer").ValueOr(0)) + "|" +
                      std::to_string(p.GetInt("totalWinnerPlayer").ValueOr(0)) + "|" +
                      std::to_string(p.GetDouble("commission").ValueOr(0));
    for (const char* mode : {"isPrivate", "isTournament", "isQuickMode", "isTurboMode", "isNinjaMode"}) {
        key += p.GetBool(mode).ValueOr(false) ? "1" : "0";
    }
    const std::vector<std::string> live = cluster_.LiveNodes();
    return live[Fnv1a(key) % live.size()];
}

// ---- Edge side ----

bool Relay::OnClientFrame(net::Session& session, const gs::Frame& frame) {
    const uint32_t op = frame.op;
    const int32_t room = frame.params.GetInt("r").ValueOr(gs::kZoneRoomId);
    auto found = outbound_.find(session.Id());
    if (op == gs::ToWire(ClientOp::Extension) && room == gs::kZoneRoomId &&
        frame.params.GetUtfString("c").ValueOr("") == "ltc") {
        const gs::Params request = frame.params.GetParams("p").ValueOr(gs::Params());
        // Private tables and contests stay on the node the player reached.
        if (request.GetBool("isPrivate").ValueOr(false)) return false;
        const std::string home = HomeOf(request);
        if (home == cluster_.Name()) {
            if (found != outbound_.end()) CloseOutbound(session.Id(), true);
            return false;
        }
        if (found != outbound_.end() && found->second.home != home) {
            CloseOutbound(session.Id(), true);
            found = outbound_.end();
        }
        if (found == outbound_.end()) {
            if (tokens_.count(session.Id()) == 0 || session.GetUser() == nullptr) return false;
            OpenBridge(session, home);
            found = outbound_.find(session.Id());
        }
        AwaitAnswer(session.Id(), found->second, "ltc");
        SendUp(session.Id(), found->second, frame);
        return true;
    }
    if (found == outbound_.end()) return false;
    Outbound& out = found->second;
    bool up = false;
    if (op == gs::ToWire(ClientOp::JoinRoom)) {
        up = out.roomNames.count(frame.params.GetUtfString("n").ValueOr("")) != 0;
    } else if (op == gs::ToWire(ClientOp::LeaveRoom) || op == gs::ToWire(ClientOp::PublicMessage) ||
               op == gs::ToWire(ClientOp::Extension)) {
        up = out.roomIds.count(room) != 0;
    } else if (op == gs::ToWire(ClientOp::SetUserVars)) {
        // The table reads the player's variables (dice, token, turn hand-over) in the room it hosts.
        up = !out.roomIds.empty();
    }
    if (up) SendUp(session.Id(), out, frame);
    return up;
}

void Relay::OpenBridge(net::Session& session, const std::string& home) {
    Outbound out;
    out.home = home;
    out.session = session.shared_from_this();
    outbound_[session.Id()] = std::move(out);
    Json open{{"edge", cluster_.Name()},
              {"bridge", session.Id()},
              {"user", session.GetUser()->Name()},
              {"uid", session.GetUser()->Id()},
              {"token", tokens_[session.Id()]}};
    bus_.Publish(kOpen + home, open.dump());
    net::LogInfo("relay: " + session.GetUser()->Name() + "'s table lives on node " + home + "; bridged");
}

void Relay::SendUp(uint64_t bridge, Outbound& out, const gs::Frame& frame) {
    std::vector<uint8_t> bytes = Encode(frame.op, frame.params);
    if (!out.ready) {
        if (out.pending.size() < kMaxPending) out.pending.push_back(std::move(bytes));
        return;
    }
    bus_.Publish(kUp + out.home, Message(cluster_.Name() + " " + std::to_string(bridge), bytes));
}

void Relay::CloseOutbound(uint64_t bridge, bool tellHome) {
    auto found = outbound_.find(bridge);
    if (found == outbound_.end()) return;
    if (tellHome) bus_.Publish(kClose + found->second.home, cluster_.Name() + " " + std::to_string(bridge));
    outbound_.erase(found);
}

void Relay::OnDown(const std::string& payload) {
    std::string header;
    std::span<const uint8_t> bytes;
    if (!Split(payload, header, bytes)) return;
    const uint64_t bridge = std::strtoull(header.c_str(), nullptr, 10);
    auto found = outbound_.find(bridge);
    if (found == outbound_.end()) return;
    Outbound& out = found->second;
    auto session = out.session.lock();
    if (!session || !session->IsOpen()) {
        CloseOutbound(bridge, true);
        return;
    }
    auto frame = gs::DecodeFrame(bytes);
    if (!frame) return;
    const uint32_t op = frame->op;
    if (op == gs::ToWire(ServerOp::LoginOk)) {
        out.ready = true;
        while (!out.pending.empty()) {
            bus_.Publish(kUp + out.home, Message(cluster_.Name() + " " + std::to_string(bridge), out.pending.front()));
            out.pending.pop_front();
        }
        return;
    }
    if (op == gs::ToWire(ServerOp::LoginError) || op == gs::ToWire(ServerOp::Disconnect)) {
        net::LogWarn("relay: the bridge of session " + std::to_string(bridge) + " to node " + out.home + " ended");
        RefuseUnanswered(*session, out);
        CloseOutbound(bridge, true);
        return;
    }
    if (op == gs::ToWire(ServerOp::HandshakeOk) || op == gs::ToWire(ServerOp::LogoutOk)) return;
    if (op == gs::ToWire(ServerOp::ExtensionResponse) &&
        frame->params.GetInt("r").ValueOr(gs::kZoneRoomId) == gs::kZoneRoomId && !PassesDown(frame->params, out)) {
        return;
    }
    if (op == gs::ToWire(ServerOp::RoomJoin)) {
        if (auto id = frame->params.GetParams("room").ValueOr(gs::Params()).GetInt("id")) out.roomIds.insert(*id);
    }
    session->SendEncoded(net::SharedBytes::Copy(std::span<const uint8_t>(bytes.data(), bytes.size())));
}

bool Relay::PassesDown(const gs::Params& response, Outbound& out) {
    // Of the home's zone only the table answers are the player's; its lobby pushes are the edge's job.
    const std::string cmd = response.GetUtfString("c").ValueOr("");
    const gs::Params answer = response.GetParams("p").ValueOr(gs::Params());
    if (cmd == "ltc" || cmd == "JoinPrivateTable" || cmd == "jco") {
        if (auto name = answer.GetUtfString(cmd == "jco" ? "gamename" : "n")) out.roomNames.insert(*name);
        out.unanswered.erase(cmd);
        return true;
    }
    return cmd == "cjoi";
}

void Relay::RefuseUnanswered(net::Session& session, Outbound& out) {
    for (const auto& [cmd, ask] : out.unanswered) {
        gs::Params answer;
        // "s" is the tables' flag, "status" the contests'.
        answer.SetBool("s", false)
            .SetBool("status", false)
            .SetUtfString("m", "Something went wrong. Please try again.");
        gs::Params response;
        response.SetUtfString("c", cmd).SetInt("r", gs::kZoneRoomId).SetParams("p", answer);
        session.Send(ServerOp::ExtensionResponse, response);
    }
    out.unanswered.clear();
}

void Relay::AwaitAnswer(uint64_t bridge, Outbound& out, const std::string& cmd) {
    if (out.serial == 0) out.serial = ++asks_;
    const uint64_t ask = ++asks_;
    out.unanswered[cmd] = ask;
    auto timer = std::make_shared<asio::steady_timer>(io_, kAnswerTimeout);
    timer->async_wait([this, timer, bridge, serial = out.serial, cmd, ask, alive = alive_](std::error_code ec) {
        if (ec || !*alive) return;
        auto found = outbound_.find(bridge);
        if (found == outbound_.end() || found->second.serial != serial) return;
        auto waiting = found->second.unanswered.find(cmd);
        if (waiting == found->second.unanswered.end() || waiting->second != ask) return;
        net::LogWarn("relay: node " + found->second.home + " did not answer \"" + cmd + "\" in time; bridge closed");
        if (auto session = found->second.session.lock(); session && session->IsOpen()) {
            RefuseUnanswered(*session, found->second);
        }
        CloseOutbound(bridge, true);
    });
}

bool Relay::Forward(net::Session& session, const std::string& home, const std::string& cmd, const gs::Params& params) {
    if (!*alive_ || home == cluster_.Name() || tokens_.count(session.Id()) == 0 || session.GetUser() == nullptr) {
        return false;
    }
    auto found = outbound_.find(session.Id());
    if (found != outbound_.end() && found->second.home != home) {
        CloseOutbound(session.Id(), true);
        found = outbound_.end();
    }
    if (found == outbound_.end()) {
        OpenBridge(session, home);
        found = outbound_.find(session.Id());
    }
    gs::Frame frame;
    frame.op = gs::ToWire(ClientOp::Extension);
    frame.params.SetUtfString("c", cmd).SetInt("r", gs::kZoneRoomId).SetParams("p", params);
    AwaitAnswer(session.Id(), found->second, cmd);
    SendUp(session.Id(), found->second, frame);
    return true;
}

void Relay::OnClosed(const std::string& payload) {
    const uint64_t bridge = std::strtoull(payload.c_str(), nullptr, 10);
    CloseOutbound(bridge, false);
}

// ---- Home side ----

void Relay::OnOpen(const std::string& payload) {
    Json open = Json::parse(payload, nullptr, false);
    if (!open.is_object() || !open["edge"].is_string() || !open["bridge"].is_number_unsigned() ||
        !open["user"].is_string() || !open["token"].is_string() || !open["uid"].is_number_integer()) {
        return;
    }
    auto in = std::make_shared<Inbound>(io_);
    in->self = in;
    in->edge = open["edge"];
    in->bridge = open["bridge"];
    in->user = open["user"];
    in->token = open["token"];
    in->userId = open["uid"];
    in->key = in->edge + " " + std::to_string(in->bridge);
    if (inbound_.count(in->key) != 0) CloseInbound(in->key);
    inbound_[in->key] = in;
    std::error_code ec;
    in->socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), gamePort_), ec);
    if (ec) {
        net::LogError("relay: cannot open a bridge to the own game port: " + ec.message());
        CloseInbound(in->key);
        return;
    }
    const auto local = in->socket.local_endpoint(ec);
    in->localAddress = local.address().to_string() + ":" + std::to_string(local.port());
    bridgeAddresses_.insert(in->localAddress);
    net_.PresetUserId(in->localAddress, in->userId);
    gs::Params handshake;
    handshake.SetUtfString("v", gs::kProtocolVersion).SetUtfString("cl", "relay " + in->edge);
    in->Write(Encode(gs::ToWire(ClientOp::Handshake), handshake));
    ReadInbound(in);
}

void Relay::ReadInbound(std::shared_ptr<Inbound> in) {
    in->socket.async_read_some(asio::buffer(in->buffer), [this, in, alive = alive_](std::error_code ec, size_t n) {
        if (!*alive || in->closed) return;
        if (ec) {
            bus_.Publish(kClosed + in->edge, std::to_string(in->bridge));
            CloseInbound(in->key);
            return;
        }
        in->reader.Append(std::span<const uint8_t>(in->buffer.data(), n));
        gs::Frame frame;
        for (;;) {
            auto status = in->reader.Next(frame);
            if (status != gs::FrameReader::Status::Frame) break;
            if (frame.op == gs::ToWire(ServerOp::HandshakeOk)) {
                gs::Params login;
                login.SetUtfString("zn", zone_).SetUtfString("un", in->user).SetUtfString("pw", in->token);
                in->Write(Encode(gs::ToWire(ClientOp::Login), login));
                continue;
            }
            bus_.Publish(kDown + in->edge, Message(std::to_string(in->bridge), Encode(frame.op, frame.params)));
        }
        ReadInbound(in);
    });
}

void Relay::OnUp(const std::string& payload) {
    std::string header;
    std::span<const uint8_t> bytes;
    if (!Split(payload, header, bytes)) return;
    auto found = inbound_.find(header);
    if (found == inbound_.end()) return;
    found->second->Write(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void Relay::OnClose(const std::string& payload) { CloseInbound(payload); }

void Relay::CloseInbound(const std::string& key) {
    auto found = inbound_.find(key);
    if (found == inbound_.end()) return;
    std::shared_ptr<Inbound> in = found->second;
    inbound_.erase(found);
    in->closed = true;
    bridgeAddresses_.erase(in->localAddress);
    std::error_code ec;
    in->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    in->socket.close(ec);
}

void Relay::OnNodeDead(const std::string& node) {
    std::vector<std::string> inboundOfDead;
    for (const auto& [key, in] : inbound_) {
        if (in->edge == node) inboundOfDead.push_back(key);
    }
    for (const std::string& key : inboundOfDead) CloseInbound(key);
    std::vector<uint64_t> outboundToDead;
    for (const auto& [bridge, out] : outbound_) {
        if (out.home == node) outboundToDead.push_back(bridge);
    }
    for (uint64_t bridge : outboundToDead) {
        // The player's room went with its node: the player is told it left the room, as when a room
        // closes, and stays connected here, in the lobby (the store refunds the fees).
        Outbound& out = outbound_[bridge];
        auto session = out.session.lock();
        if (session && session->IsOpen() && session->GetUser() != nullptr) {
            RefuseUnanswered(*session, out);
            for (int32_t room : out.roomIds) {
                gs::Params exit;
                exit.SetInt("r", room).SetInt("uid", session->GetUser()->Id()).SetUtfString("un",
                                                                                           session->GetUser()->Name());
                session->Send(ServerOp::UserExitRoom, exit);
            }
        }
        CloseOutbound(bridge, false);
    }
}

}  // namespace server::bus
