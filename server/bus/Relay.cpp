/*
 * Lets a player connected to one node, the edge, play at a table hosted on another, the home, by
 * carrying encoded frames over the bus. A table request is hashed to its home, where the edge's
 * open message starts a second session that logs in with the player's own name and token. From
 * then on frames for the bridged rooms go up and the home's frames come down, a few of them
 * filtered or read on the way. The edge's keep-alives hold a bridge open, and either end can close
 * it. Start must run before any of this, and Stop tells both ends.
 */
#include "server/bus/Relay.h"

#include <asio/post.hpp>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/gameserver/Ops.h"
#include "server/net/Log.h"

namespace server::bus {

namespace {

using gs::ClientOp;
using gs::ServerOp;
using Json = nlohmann::json;

// Each subject is completed with the name of the node that listens to it. Open, up, close and
// alive messages go to a home; down and closed messages go to an edge.
constexpr const char* kOpen = "ludo.relay.open.";
constexpr const char* kUp = "ludo.relay.up.";
constexpr const char* kClose = "ludo.relay.close.";
constexpr const char* kDown = "ludo.relay.down.";
constexpr const char* kClosed = "ludo.relay.closed.";
constexpr const char* kAlive = "ludo.relay.alive.";
constexpr size_t kMaxPending = 256;                        // frames a bridge holds while the home logs the player in
constexpr size_t kMaxMessage = 256 * 1024;                 // bytes of frames in one bus message (NATS takes up to 1 MB)
constexpr size_t kIdsPerKeepAlive = 4096;                  // bridges named in one keep-alive message
constexpr auto kAnswerTimeout = std::chrono::seconds(10);  // for a zone command sent up a bridge

// A frame that cannot be encoded becomes an empty vector, so the message built from it carries a
// header and no frame.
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

// Cuts the next whole frame (length prefix included) off `rest` and reads its op without decoding its
// object. False at the end, or when what is left is not a frame.
bool NextFrame(std::span<const uint8_t>& rest, std::span<const uint8_t>& frame, uint32_t& op) {
    // On each false return `rest` keeps the bytes it had, and OnUp relies on that to tell a clean
    // end from a broken frame.
    if (rest.size() < gs::kFrameHeaderSize) return false;
    // The length is big-endian and does not count the prefix itself: bytes 00 00 01 02 mean 258
    // bytes to follow.
    const uint32_t length = (uint32_t{rest[0]} << 24) | (uint32_t{rest[1]} << 16) | (uint32_t{rest[2]} << 8) | rest[3];
    if (length == 0 || length > gs::kMaxFrameLength || rest.size() - gs::kFrameHeaderSize < length) return false;
    op = 0;
    size_t at = gs::kFrameHeaderSize;
    // The op is a variable-length number, seven bits a byte with the low bits first, and a set top
    // bit means another byte follows. For AC 02: 0x2C is 44, plus 2 << 7, gives 300. It may take
    // five bytes at most and may not run past the frame's own length.
    for (int shift = 0;; shift += 7) {
        if (at >= gs::kFrameHeaderSize + length || shift > 28) return false;
        const uint8_t byte = rest[at++];
        op |= uint32_t{byte & 0x7fu} << shift;
        if ((byte & 0x80u) == 0) break;
    }
    frame = rest.first(gs::kFrameHeaderSize + length);
    rest = rest.subspan(gs::kFrameHeaderSize + length);
    return true;
}

// Only the first newline separates, since the frame bytes may hold newlines of their own. `frame`
// is a view into `payload` and must not be used after it is gone.
bool Split(const std::string& payload, std::string& header, std::span<const uint8_t>& frame) {
    const size_t newline = payload.find('\n');
    if (newline == std::string::npos) return false;
    header = payload.substr(0, newline);
    frame = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(payload.data()) + newline + 1,
                                     payload.size() - newline - 1);
    return true;
}

// Mixes in one byte at a time and wraps at 64 bits. The result depends on the text alone, so every
// node computes the same number for the same key.
uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

// The bridges' shared way to the bus. Bridges hold it by shared pointer and can outlive the Relay,
// so the Relay clears `bus` under the mutex when it stops; later writes are then dropped instead
// of reaching a bus that may be gone.
struct Relay::BusLink {
    std::mutex mutex;
    Bus* bus = nullptr;
    void Publish(std::string_view subject, std::string_view payload) {
        std::lock_guard lock(mutex);
        if (bus != nullptr) bus->Publish(subject, payload);
    }
};

// The far end of a home's bridge session: its frames go down to the edge as they were encoded for it (a
// broadcast's bytes as every reader in the room gets them), as many in one bus message as fit.
class Relay::Bridge final : public net::SessionTransport {
  public:
    Bridge(std::shared_ptr<BusLink> link, std::string subject, std::string header,
           std::function<void(const Bridge*)> ended)
        : link_(std::move(link)), subject_(std::move(subject)), header_(std::move(header)), ended_(std::move(ended)) {}

    void Write(std::span<const net::SharedBytes> frames) override {
        std::string message;
        for (const net::SharedBytes& frame : frames) {
            // Each message, also the second and later ones of one call, needs the header, because
            // the edge finds the bridge by it.
            if (message.empty()) {
                message.reserve(header_.size() + 1 + frame.size());
                message = header_;
                message += '\n';
            }
            message.append(reinterpret_cast<const char*>(frame.data()), frame.size());
            // The size is tested after the frame is added, so a frame is never split between
            // messages, but a message can pass kMaxMessage by up to the last frame's size.
            if (message.size() >= kMaxMessage) {
                link_->Publish(subject_, message);
                message.clear();
            }
        }
        if (!message.empty()) link_->Publish(subject_, message);
    }
    void Closed() override { ended_(this); }

  private:
    std::shared_ptr<BusLink> link_;
    const std::string subject_;  // the edge's down subject
    const std::string header_;   // the bridge's id
    std::function<void(const Bridge*)> ended_;
};

// What the home keeps for one bridge, in a map keyed by "EDGE BRIDGE", which is also the header of
// the messages coming up.
struct Relay::Inbound {
    std::string edge;
    std::string bridge;  // its name on the bus
    std::shared_ptr<net::Session> session;
    std::shared_ptr<Bridge> transport;
    std::chrono::steady_clock::time_point lastSeen;  // the last word of its edge (frames or a keep-alive)
};

Relay::Relay(asio::io_context& io, net::Server& net, Bus& bus, ClusterNode& cluster, std::string zone,
             RelayOptions options)
    : io_(io),
      net_(net),
      bus_(bus),
      cluster_(cluster),
      zone_(std::move(zone)),
      options_(options),
      timer_(io),
      link_(std::make_shared<BusLink>()) {
    link_->bus = &bus_;
}

// Callbacks still queued share `alive_` and do nothing once it is false. Taking the link's mutex
// waits for a publish in progress, so no bridge is using the bus after this returns.
Relay::~Relay() {
    *alive_ = false;
    std::lock_guard lock(link_->mutex);
    link_->bus = nullptr;
}

// Subscribes this node to all six subjects, as it can be edge for some players and home for
// others, then installs the hooks and starts the timer. The first subscription that fails ends it
// with that error, before any hook is set.
gs::Expected<void, std::string> Relay::Start() {
    const std::string& me = cluster_.Name();
    struct Sub {
        std::string subject;
        void (Relay::*handler)(const std::string&);
    };
    const Sub subs[] = {{kOpen + me, &Relay::OnOpen}, {kUp + me, &Relay::OnUp},         {kClose + me, &Relay::OnClose},
                        {kDown + me, &Relay::OnDown}, {kClosed + me, &Relay::OnClosed}, {kAlive + me, &Relay::OnAlive}};
    for (const Sub& sub : subs) {
        // Copied out because `sub` lives only as long as the loop, while the callback stays with
        // the bus.
        auto handler = sub.handler;
        if (auto subscribed = bus_.Subscribe(sub.subject,
                                             [this, handler, alive = alive_](const std::string&, const std::string& p) {
                                                 if (*alive) (this->*handler)(p);
                                             });
            !subscribed) {
            return subscribed;
        }
    }
    // The result tells the server whether the frame was taken over: true when it went to another
    // node, false when it is to be handled here.
    net_.relayFrame = [this](net::Session& session, const gs::Frame& frame) { return OnClientFrame(session, frame); };
    net_.onSessionClosing = [this](net::Session& session) {
        tokens_.erase(session.Id());
        if (outbound_.count(session.Id()) != 0) CloseOutbound(session.Id(), true);
    };
    // The password of an ordinary login is kept as the token with which a bridge can later log the
    // same player in at a home. A bridge's own login is not stored, so the session at the home
    // cannot itself be bridged onward.
    cluster_.onLogin = [this](const std::string&, net::Session& session, const std::string& password) {
        if (bridgeSessions_.count(session.Id()) != 0) return true;  // a bridge's own login
        tokens_[session.Id()] = password;
        return false;
    };
    cluster_.onNodeDead = [this](const std::string& node) { OnNodeDead(node); };
    Tick();
    return {};
}

// Does one round of upkeep and arms the timer for the next. Start makes the first call; cancelling
// the timer or clearing `alive_` ends the chain.
void Relay::Tick() {
    SendKeepAlives();
    ExpireInbound();
    timer_.expires_after(options_.keepAlive);
    timer_.async_wait([this, alive = alive_](std::error_code ec) {
        if (!ec && *alive) Tick();
    });
}

void Relay::Stop() {
    *alive_ = false;
    // The hooks capture `this`, so they are taken out before the bridges are torn down.
    net_.relayFrame = nullptr;
    net_.onSessionClosing = nullptr;
    cluster_.onLogin = nullptr;
    cluster_.onNodeDead = nullptr;
    timer_.cancel();
    // Both ends are told now rather than when this node's silence is noticed.
    for (auto& [key, in] : inbound_) {
        // Aborting a session cannot change `inbound_` during this loop: the end of a bridge is
        // posted to the io context, and by then `alive_` is false.
        bus_.Publish(kClosed + in.edge, in.bridge);
        in.session->Abort();
    }
    for (const auto& [bridge, out] : outbound_) {
        bus_.Publish(kClose + out.home, cluster_.Name() + " " + NameOf(bridge, out));
    }
    inbound_.clear();
    bridgeSessions_.clear();
    outbound_.clear();
    // Detached last, after the closing messages above have gone out.
    std::lock_guard lock(link_->mutex);
    link_->bus = nullptr;
}

// Picks the node for a kind of table, so that equal requests meet on one node. A fee of 10, 2
// players, 1 winner, commission 0.5 and quick mode give the key "10.000000|2|1|0.50000000100";
// absent fields count as 0 or false. Nodes with equal live lists agree on the home. The list must
// not be empty, as its size is the divisor.
std::string Relay::HomeOf(const gs::Params& p) const {
    std::string key = std::to_string(p.GetDouble("entryFee").ValueOr(0)) + "|" +
                      std::to_string(p.GetInt("totalPlayer").ValueOr(0)) + "|" +
                      std::to_string(p.GetInt("totalWinnerPlayer").ValueOr(0)) + "|" +
                      std::to_string(p.GetDouble("commission").ValueOr(0));
    for (const char* mode : {"isPrivate", "isTournament", "isQuickMode", "isTurboMode", "isNinjaMode"}) {
        key += p.GetBool(mode).ValueOr(false) ? "1" : "0";
    }
    const std::vector<std::string> live = cluster_.LiveNodes();
    // The home can move when the number of live nodes changes: a hash of 10 picks index 1 of three
    // nodes but index 0 of two.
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
            // The player will get a table on this node, so a bridge to an earlier table elsewhere
            // is no longer wanted.
            if (found != outbound_.end()) CloseOutbound(session.Id(), true);
            return false;
        }
        // A session has one bridge at a time. Closing erases the entry, so the iterator is reset
        // before the test below opens a new one.
        if (found != outbound_.end() && found->second.home != home) {
            CloseOutbound(session.Id(), true);
            found = outbound_.end();
        }
        if (found == outbound_.end()) {
            // OpenBridge needs both the user and the stored token; without them the request is
            // served on this node.
            if (tokens_.count(session.Id()) == 0 || session.GetUser() == nullptr) return false;
            OpenBridge(session, home);
            found = outbound_.find(session.Id());
        }
        // The wait is registered before sending, so that the request is refused after the timeout
        // even if it is still held in the queue.
        AwaitAnswer(session.Id(), found->second, "ltc");
        SendUp(session.Id(), found->second, frame);
        return true;
    }
    if (found == outbound_.end()) return false;
    Outbound& out = found->second;
    bool up = false;
    // Joins name the room, and the names come from the table answers seen in PassesDown; the other
    // ops carry the id learned from the home's RoomJoin.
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

// The bridge's name on the bus: session 42 with generation 7 gives "42.7".
std::string Relay::NameOf(uint64_t bridge, const Outbound& out) {
    return std::to_string(bridge) + "." + std::to_string(out.generation);
}

// Parses the name back: "42.7" sets `bridge` to 42 and matches only an entry of generation 7.
// Without a dot after the first number, nothing is found.
std::unordered_map<uint64_t, Relay::Outbound>::iterator Relay::FindOutbound(const std::string& name, uint64_t& bridge) {
    // "SESSION.GENERATION": frames or word of an earlier bridge of the same session find nothing.
    char* end = nullptr;
    bridge = std::strtoull(name.c_str(), &end, 10);
    if (end == nullptr || *end != '.') return outbound_.end();
    const uint64_t generation = std::strtoull(end + 1, nullptr, 10);
    auto found = outbound_.find(bridge);
    return found != outbound_.end() && found->second.generation == generation ? found : outbound_.end();
}

// Records the bridge and asks the home to open its end. The caller must have checked that the
// session has a user and a token. The entry starts not ready, so frames sent meanwhile are queued
// until the home's LoginOk.
void Relay::OpenBridge(net::Session& session, const std::string& home) {
    Outbound out;
    out.home = home;
    // A fresh number for each bridge, so late messages for a session's earlier bridge do not match
    // this one.
    out.generation = ++generations_;
    out.session = session.shared_from_this();
    outbound_[session.Id()] = std::move(out);
    Json open{{"edge", cluster_.Name()},
              {"bridge", NameOf(session.Id(), outbound_[session.Id()])},
              {"user", session.GetUser()->Name()},
              {"uid", session.GetUser()->Id()},
              {"token", tokens_[session.Id()]}};
    bus_.Publish(kOpen + home, open.dump());
    net::LogInfo("relay: " + session.GetUser()->Name() + "'s table lives on node " + home + "; bridged");
}

void Relay::SendUp(uint64_t bridge, Outbound& out, const gs::Frame& frame) {
    std::vector<uint8_t> bytes = Encode(frame.op, frame.params);
    if (!out.ready) {
        // Beyond kMaxPending the frame is dropped; those already queued keep their order.
        if (out.pending.size() < kMaxPending) out.pending.push_back(std::move(bytes));
        return;
    }
    bus_.Publish(kUp + out.home, Message(cluster_.Name() + " " + NameOf(bridge, out), bytes));
}

// Drops the edge's end, with any queued frames and unanswered commands, so refusals must be sent
// first. `tellHome` is false when the home reported the end itself or is dead. References to the
// entry are invalid afterwards.
void Relay::CloseOutbound(uint64_t bridge, bool tellHome) {
    auto found = outbound_.find(bridge);
    if (found == outbound_.end()) return;
    if (tellHome) {
        bus_.Publish(kClose + found->second.home, cluster_.Name() + " " + NameOf(bridge, found->second));
    }
    outbound_.erase(found);
}

// Handles a batch of frames from the home: those about the bridge's own login stay here, and the
// rest go to the player in the order they came.
void Relay::OnDown(const std::string& payload) {
    std::string header;
    std::span<const uint8_t> rest;
    if (!Split(payload, header, rest)) return;
    uint64_t bridge = 0;
    auto found = FindOutbound(header, bridge);
    if (found == outbound_.end()) return;
    Outbound& out = found->second;
    auto session = out.session.lock();
    // The player has gone, so nobody is left to read these frames and the home can let its session
    // end.
    if (!session || !session->IsOpen()) {
        CloseOutbound(bridge, true);
        return;
    }
    // The frames are passed on as they came; only those the bridge itself reads are decoded.
    std::span<const uint8_t> bytes;
    uint32_t op = 0;
    while (NextFrame(rest, bytes, op)) {
        if (op == gs::ToWire(ServerOp::LoginOk)) {
            // The queued frames go up now, oldest first. The LoginOk itself is not passed on, as
            // the player is already logged in at the edge.
            out.ready = true;
            while (!out.pending.empty()) {
                bus_.Publish(kUp + out.home, Message(cluster_.Name() + " " + NameOf(bridge, out), out.pending.front()));
                out.pending.pop_front();
            }
            continue;
        }
        if (op == gs::ToWire(ServerOp::LoginError) || op == gs::ToWire(ServerOp::Disconnect)) {
            net::LogWarn("relay: the bridge of session " + std::to_string(bridge) + " to node " + out.home + " ended");
            if (!out.ready) {
                // The table's node did not take the player in (a token revoked meanwhile): the table request
                // the player waits for is refused, as it would be here.
                gs::Params refusal;
                refusal.SetBool("s", false).SetUtfString("m", options_.tableRefusal);
                gs::Params answer;
                answer.SetUtfString("c", "ltc").SetInt("r", gs::kZoneRoomId).SetParams("p", refusal);
                session->Send(ServerOp::ExtensionResponse, answer);
                // Already answered just above with the configured text; left in the list, it would
                // be refused a second time below.
                out.unanswered.erase("ltc");
            }
            RefuseUnanswered(*session, out);
            TellRoomsGone(out);
            CloseOutbound(bridge, true);
            return;
        }
        // These answer the bridge's session, not the player's own.
        if (op == gs::ToWire(ServerOp::HandshakeOk) || op == gs::ToWire(ServerOp::LogoutOk)) continue;
        if (op == gs::ToWire(ServerOp::ExtensionResponse) || op == gs::ToWire(ServerOp::RoomJoin)) {
            // Decoded only to be looked at; the player still gets the original bytes. A frame that
            // does not decode is skipped.
            auto frame = gs::DecodeFrame(bytes);
            if (!frame) continue;
            // Only zone-level answers are filtered. Extension responses of a room pass through
            // unchanged.
            if (op == gs::ToWire(ServerOp::ExtensionResponse) &&
                frame->params.GetInt("r").ValueOr(gs::kZoneRoomId) == gs::kZoneRoomId &&
                !PassesDown(frame->params, out)) {
                continue;
            }
            if (op == gs::ToWire(ServerOp::RoomJoin)) {
                // From here on the player's frames for this room id are sent up by OnClientFrame.
                if (auto id = frame->params.GetParams("room").ValueOr(gs::Params()).GetInt("id")) {
                    out.roomIds.insert(*id);
                }
            }
        }
        // `bytes` points into the bus payload, so the session is given a copy of its own.
        session->SendEncoded(net::SharedBytes::Copy(bytes));
    }
}

// Says whether a zone-level response from the home may reach the player, and learns from it on the
// way.
bool Relay::PassesDown(const gs::Params& response, Outbound& out) {
    // Of the home's zone only the table answers are the player's; its lobby pushes are the edge's job.
    const std::string cmd = response.GetUtfString("c").ValueOr("");
    const gs::Params answer = response.GetParams("p").ValueOr(gs::Params());
    if (cmd == "ltc" || cmd == "JoinPrivateTable" || cmd == "jco") {
        // The room's name is kept so that the player's JoinRoom by that name goes to the home.
        // "jco" carries it as "gamename", the other two as "n".
        if (auto name = answer.GetUtfString(cmd == "jco" ? "gamename" : "n")) out.roomNames.insert(*name);
        // Ends the wait begun by AwaitAnswer; its timer still fires but finds nothing to refuse.
        out.unanswered.erase(cmd);
        return true;
    }
    // Passed on too, but it names no room here and ends no wait.
    return cmd == "cjoi";
}

// Gives each command still waiting one failure answer, so that the client is not left hanging.
// Clearing the list makes a second call send nothing.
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

// Notes that `cmd` awaits an answer and starts its timeout. Timers are not cancelled; each checks
// on firing whether its question is still open. With `asks_` at 0, the first call takes serial 1
// and ask 2. If the command is repeated as ask 3, the first timer sees 3 instead of 2 and does
// nothing.
void Relay::AwaitAnswer(uint64_t bridge, Outbound& out, const std::string& cmd) {
    if (out.serial == 0) out.serial = ++asks_;
    const uint64_t ask = ++asks_;
    out.unanswered[cmd] = ask;
    // The handler holds the timer by shared pointer, which keeps it alive until it fires.
    auto timer = std::make_shared<asio::steady_timer>(io_, kAnswerTimeout);
    timer->async_wait([this, timer, bridge, serial = out.serial, cmd, ask, alive = alive_](std::error_code ec) {
        if (ec || !*alive) return;
        auto found = outbound_.find(bridge);
        // A different serial means that the session has since opened another bridge, which this
        // timer must not close.
        if (found == outbound_.end() || found->second.serial != serial) return;
        auto waiting = found->second.unanswered.find(cmd);
        if (waiting == found->second.unanswered.end() || waiting->second != ask) return;
        net::LogWarn("relay: node " + found->second.home + " did not answer \"" + cmd + "\" in time; bridge closed");
        if (auto session = found->second.session.lock(); session && session->IsOpen()) {
            // One missing answer gives up the whole bridge, so the other commands waiting on it
            // are refused as well.
            RefuseUnanswered(*session, found->second);
        }
        CloseOutbound(bridge, true);
    });
}

// Sends a zone command to a home chosen by the caller, opening or replacing the bridge as needed.
// False means that nothing was sent: the home is this node, the relay has stopped, or the session
// has no user or token.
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

// The home says the bridge has ended. Word of an earlier generation finds nothing, so it cannot
// close a newer bridge.
void Relay::OnClosed(const std::string& payload) {
    uint64_t bridge = 0;
    auto found = FindOutbound(payload, bridge);
    if (found == outbound_.end()) return;
    if (auto session = found->second.session.lock(); session && session->IsOpen() && session->GetUser() != nullptr) {
        RefuseUnanswered(*session, found->second);
    }
    TellRoomsGone(found->second);
    // The home already knows, so no close message goes back.
    CloseOutbound(bridge, false);
}

void Relay::TellRoomsGone(Outbound& out) {
    // As when a room closes: the player is told it left, and stays connected here, in the lobby.
    auto session = out.session.lock();
    if (!session || !session->IsOpen() || session->GetUser() == nullptr) return;
    for (int32_t room : out.roomIds) {
        gs::Params exit;
        exit.SetInt("r", room).SetInt("uid", session->GetUser()->Id()).SetUtfString("un", session->GetUser()->Name());
        session->Send(ServerOp::UserExitRoom, exit);
    }
    out.roomIds.clear();
}

// Sends each home the names of the bridges this node still holds, as "EDGE 42.7 43.8". Homes drop
// a bridge that stays unnamed and silent for too long.
void Relay::SendKeepAlives() {
    // The bridges the homes have logged in (one they have not heard of yet could be answered "closed").
    std::map<std::string, std::vector<std::string>> byHome;
    for (const auto& [bridge, out] : outbound_) {
        if (out.ready) byHome[out.home].push_back(NameOf(bridge, out));
    }
    for (const auto& [home, bridges] : byHome) {
        // Split so that no message grows without bound: 5000 bridges go out as one message of 4096
        // names and one of 904.
        for (size_t from = 0; from < bridges.size(); from += kIdsPerKeepAlive) {
            std::string message = cluster_.Name();
            for (size_t i = from; i < std::min(bridges.size(), from + kIdsPerKeepAlive); ++i) {
                message += ' ';
                message += bridges[i];
            }
            bus_.Publish(kAlive + home, message);
        }
    }
}

// ---- Home side ----

void Relay::OnOpen(const std::string& payload) {
    // Parsing without exceptions turns bad input into a value that is not an object. A missing
    // field reads as null and fails its type test, so both are ignored.
    Json open = Json::parse(payload, nullptr, false);
    if (!open.is_object() || !open["edge"].is_string() || !open["bridge"].is_string() || !open["user"].is_string() ||
        !open["token"].is_string() || !open["uid"].is_number_integer()) {
        return;
    }
    const std::string edge = open["edge"];
    const std::string bridge = open["bridge"];
    const std::string key = edge + " " + bridge;
    // The same key opened again replaces the older session. The edge is not told, because a closed
    // message would carry the very name it is now opening.
    if (inbound_.count(key) != 0) CloseInbound(key, false);
    // The transport tells this thread when the session ends; its pointer only tells this bridge from a
    // later one under the same key.
    auto transport = std::make_shared<Bridge>(link_, kDown + edge, bridge,
                                              [this, &io = io_, alive = alive_, key](const Bridge* ended) {
                                                  // Posted rather than called directly, because Closed
                                                  // can come from within an Abort while the maps are
                                                  // being worked on.
                                                  asio::post(io, [this, alive, key, ended] {
                                                      if (*alive) OnBridgeEnded(key, ended);
                                                  });
                                              });
    std::shared_ptr<net::Session> session = net_.OpenSession(transport, "relay " + key);
    if (!session) return;  // shutting down
    net_.PresetUserId(session->RemoteAddress(), open["uid"].get<int32_t>());
    // Must come before Receive: the login hook looks the session up here to tell a bridge's login
    // from a player's.
    bridgeSessions_.insert(session->Id());
    inbound_[key] = Inbound{edge, bridge, session, transport, std::chrono::steady_clock::now()};
    gs::Params handshake;
    handshake.SetUtfString("v", gs::kProtocolVersion).SetUtfString("cl", "relay " + edge);
    gs::Params login;
    login.SetUtfString("zn", zone_)
        .SetUtfString("un", open["user"].get<std::string>())
        .SetUtfString("pw", open["token"].get<std::string>());
    std::vector<gs::Frame> frames;
    frames.push_back(gs::Frame{gs::ToWire(ClientOp::Handshake), std::move(handshake)});
    frames.push_back(gs::Frame{gs::ToWire(ClientOp::Login), std::move(login)});
    // The session gets the two frames a client would send first. Its LoginOk travels down the
    // bridge and releases the frames queued at the edge.
    session->Receive(std::move(frames));
}

// Feeds the player's frames to the session at the home. The whole batch is decoded before any of
// it is delivered.
void Relay::OnUp(const std::string& payload) {
    std::string header;
    std::span<const uint8_t> rest;
    if (!Split(payload, header, rest)) return;
    auto found = inbound_.find(header);
    if (found == inbound_.end()) return;
    Inbound& in = found->second;
    std::vector<gs::Frame> frames;
    std::span<const uint8_t> bytes;
    uint32_t op = 0;
    while (NextFrame(rest, bytes, op)) {
        auto frame = gs::DecodeFrame(bytes);
        if (!frame) break;
        frames.push_back(std::move(*frame));
    }
    // Bytes are left when the next frame is cut short or has an impossible length. The batch is
    // then dropped and the bridge closed, as the frame borders can no longer be found.
    if (!rest.empty()) {
        net::LogWarn("relay: a malformed frame on the bridge " + header + "; closed");
        CloseInbound(header, true);
        return;
    }
    // Traffic counts as a sign of life just as a keep-alive does.
    in.lastSeen = std::chrono::steady_clock::now();
    in.session->Receive(std::move(frames));
}

// The payload is "EDGE BRIDGE", the map's key. The edge asked for this, so it is not told.
void Relay::OnClose(const std::string& payload) { CloseInbound(payload, false); }

void Relay::OnAlive(const std::string& payload) {
    // "EDGE BRIDGE BRIDGE ..."
    const size_t first = payload.find(' ');
    if (first == std::string::npos) return;
    const std::string edge = payload.substr(0, first);
    const auto now = std::chrono::steady_clock::now();
    std::string unknown;
    for (size_t at = first + 1; at < payload.size();) {
        size_t end = payload.find(' ', at);
        if (end == std::string::npos) end = payload.size();
        const std::string id = payload.substr(at, end - at);
        at = end + 1;
        auto found = inbound_.find(edge + " " + id);
        if (found == inbound_.end()) {
            // Repairs a closed message that was lost: the edge drops its entry on hearing this.
            bus_.Publish(kClosed + edge, id);  // ended here; the edge forgets it too
            continue;
        }
        found->second.lastSeen = now;
        found->second.session->KeepAlive();
    }
}

void Relay::ExpireInbound() {
    const auto now = std::chrono::steady_clock::now();
    // Collected first, since CloseInbound erases from the map being walked.
    std::vector<std::string> silent;
    for (const auto& [key, in] : inbound_) {
        if (now - in.lastSeen > options_.bridgeTimeout) silent.push_back(key);
    }
    for (const std::string& key : silent) {
        net::LogWarn("relay: the bridge " + key + " was not kept alive by its node; closed");
        CloseInbound(key, true);
    }
}

// Takes the entry out of both tables, tells the edge if asked, and ends the session. An unknown
// key does nothing, so closing twice is harmless.
void Relay::CloseInbound(const std::string& key, bool tellEdge) {
    auto found = inbound_.find(key);
    if (found == inbound_.end()) return;
    // Moved out so that the session stays alive for the abort after its entry is erased.
    Inbound in = std::move(found->second);
    inbound_.erase(found);
    bridgeSessions_.erase(in.session->Id());
    if (tellEdge) bus_.Publish(kClosed + in.edge, in.bridge);
    // Its end comes back through OnBridgeEnded, which then finds nothing to do.
    in.session->Abort();
}

// Runs after the transport reported its end. If the entry is gone, or belongs to a later bridge
// with another transport, there is nothing left to do.
void Relay::OnBridgeEnded(const std::string& key, const Bridge* bridge) {
    auto found = inbound_.find(key);
    if (found == inbound_.end() || found->second.transport.get() != bridge) return;
    // Ended here (the player was kicked, logged in elsewhere, or this node is stopping): the edge is told.
    bus_.Publish(kClosed + found->second.edge, found->second.bridge);
    bridgeSessions_.erase(found->second.session->Id());
    inbound_.erase(found);
}

// Cleans up both roles. Sessions held for players of the dead edge end, and players whose tables
// were on the dead home are sent back to the lobby. No message goes to the dead node.
void Relay::OnNodeDead(const std::string& node) {
    std::vector<std::string> inboundOfDead;
    for (const auto& [key, in] : inbound_) {
        if (in.edge == node) inboundOfDead.push_back(key);
    }
    for (const std::string& key : inboundOfDead) CloseInbound(key, false);
    // Ids are gathered first because CloseOutbound erases from `outbound_`.
    std::vector<uint64_t> outboundToDead;
    for (const auto& [bridge, out] : outbound_) {
        if (out.home == node) outboundToDead.push_back(bridge);
    }
    for (uint64_t bridge : outboundToDead) {
        // The player's room went with its node (the store refunds the fees); what it waited for is refused.
        Outbound& out = outbound_[bridge];
        if (auto session = out.session.lock(); session && session->IsOpen() && session->GetUser() != nullptr) {
            RefuseUnanswered(*session, out);
        }
        TellRoomsGone(out);
        CloseOutbound(bridge, false);
    }
}

}  // namespace server::bus
