/*
 * Runs the owner's side of a game-server connection. Requests are packed into Params, encoded and
 * passed to the network thread; what that thread queues in the inbox is taken out by Pump(), which
 * updates the link state, lets ClientCore apply server messages and raises the events. The link
 * state changes only in Connect() and Pump(), so the effect of Disconnect() shows only once its
 * item has been pumped. A generation number, raised by each Connect(), ties requests and queued
 * items to one connection.
 */
#include "platform/gameserver/Client.h"

#include <algorithm>
#include <deque>

#include "platform/gameserver/ClientCore.h"
#include "platform/gameserver/Codec.h"
#include "platform/gameserver/NetworkThread.h"

namespace gs {

namespace {

enum class Link { Disconnected, Connecting, Connected };

// The value types a user variable may have. Null is among them because it deletes the variable;
// arrays, nested Params and the rest fall to the default and are refused.
bool IsUserVariableType(const Value& value) {
    switch (TypeOf(value)) {
        case ValueType::Null:
        case ValueType::Bool:
        case ValueType::Int:
        case ValueType::Double:
        case ValueType::UtfString:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Everything behind the public class. The order of the members matters: settings comes first
// because core and network are built from it, and inbox comes before network, which is given a
// reference to it.
struct Client::Impl {
    Impl(ClientEvents& events, ClientSettings clientSettings)
        : settings(std::move(clientSettings)),
          core(events, settings.log),
          network(inbox, detail::NetworkSettings{settings.clientName, settings.handshakeTimeout, settings.clock}) {}

    void Log(std::string_view text) const {
        if (settings.log) {
            settings.log(text);
        }
    }

    // The common path of all requests. The frame is encoded on the owner's thread against the
    // limit the server announced, so a bad key or an oversized body is reported to the caller at
    // once and never reaches the network thread.
    SendStatus Send(ClientOp op, const Params& params) {
        if (link != Link::Connected) {
            return SendStatus::NotConnected;
        }
        auto frame = EncodeFrame(ToWire(op), params, serverMaxFrameLength);
        if (!frame) {
            Log("gs: request op " + std::to_string(ToWire(op)) + " not sent: " + frame.Error().reason);
            return SendStatus::InvalidArguments;
        }
        network.Send(generation, std::move(*frame));
        return SendStatus::Sent;
    }

    // Clearing lagRunning also makes Pump() drop pongs that are already queued. The samples go
    // even when no monitor runs, so calling this twice does no harm.
    void StopLag() {
        if (lagRunning) {
            lagRunning = false;
            network.StopPings(generation);
        }
        lagSamples.clear();
    }

    ClientSettings settings;
    detail::Inbox inbox;
    detail::ClientCore core;
    Link link = Link::Disconnected;
    // Number of the latest Connect(). Pump() skips items that carry another number.
    uint64_t generation = 0;
    std::string serverName;
    // Largest frame body Send() may encode. Each successful handshake sets it anew, and it never
    // exceeds kMaxFrameLength.
    uint32_t serverMaxFrameLength = kMaxFrameLength;
    bool lagRunning = false;
    // At least 1 while the monitor runs, because StartLagMonitor() refuses less; the mean in
    // Pump() relies on it to have a sample to divide by.
    size_t lagWindow = 0;
    std::deque<int64_t> lagSamples;
    bool pumping = false;
    // Cleared by the destructor, so that a Pump() whose handler destroyed the client stops at once.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // Last member: destroyed first, which joins the network thread before anything it uses goes away.
    detail::NetworkThread network;
};

Client::Client(ClientSettings settings) : impl_(std::make_unique<Impl>(events, std::move(settings))) {}

// Writes through the shared flag, of which a running Pump() holds its own reference, so the value
// can still be read after Impl is gone.
Client::~Client() { *impl_->alive = false; }

// Only starts the attempt. The link stays Connecting until Pump() meets the Connected or
// ConnectFailed item, and a further call is refused during that time.
Expected<void, std::string> Client::Connect(const std::string& host, uint16_t port) {
    if (impl_->link != Link::Disconnected) {
        return MakeUnexpected(std::string(impl_->link == Link::Connected ? "already connected" : "already connecting"));
    }
    impl_->link = Link::Connecting;
    ++impl_->generation;
    impl_->network.Connect(impl_->generation, host, port);
    return {};
}

// Leaves the link state alone: until Pump() handles the resulting item, IsConnected() keeps its
// value and a new Connect() is refused.
void Client::Disconnect() {
    if (impl_->link != Link::Disconnected) {
        impl_->network.Disconnect(impl_->generation);
    }
}

bool Client::IsConnected() const { return impl_->link == Link::Connected; }
bool Client::IsConnecting() const { return impl_->link == Link::Connecting; }
const std::string& Client::ServerName() const { return impl_->serverName; }
uint32_t Client::ServerMaxFrameLength() const { return impl_->serverMaxFrameLength; }

bool Client::WaitForEvents(std::chrono::milliseconds timeout) { return impl_->inbox.Wait(timeout); }

// Works through the batch taken at the start; what arrives while handlers run waits for the next
// call. Skipped items of an older generation are not counted in the result.
size_t Client::Pump() {
    Impl& impl = *impl_;
    if (impl.pumping) {
        return 0;  // a handler pumping again would reorder events
    }
    std::deque<detail::NetItem> items;
    impl.inbox.TakeAll(items);
    // Clears the flag however Pump ends (a throwing handler included), unless a handler destroyed the client.
    struct PumpingFlag {
        Impl& impl;
        std::shared_ptr<bool> alive;
        ~PumpingFlag() {
            if (*alive) {
                impl.pumping = false;
            }
        }
    };
    impl.pumping = true;
    const PumpingFlag flag{impl, impl.alive};
    // Refers to the copy held by the local flag, not to impl.alive, which disappears with Impl
    // when a handler destroys the client.
    const std::shared_ptr<bool>& alive = flag.alive;
    size_t handled = 0;
    for (detail::NetItem& item : items) {
        // Items of an earlier connection attempt (after Disconnect and a new Connect) mean nothing now.
        if (item.generation != impl.generation) {
            continue;
        }
        ++handled;
        switch (item.kind) {
            case detail::NetItem::Kind::Connected: {
                // Link, name and limit are set before the event, so a handler can already send its
                // login from inside it.
                impl.link = Link::Connected;
                impl.serverName = item.frame.params.GetUtfString("srv").ValueOr("");
                const int32_t max = item.frame.params.GetInt("max").ValueOr(0);
                // A missing, zero or negative "max" gives kMaxFrameLength; a positive one is kept
                // up to that cap. Testing the sign first keeps a negative number from turning into
                // a huge unsigned one.
                impl.serverMaxFrameLength =
                    max > 0 ? std::min<uint32_t>(static_cast<uint32_t>(max), kMaxFrameLength) : kMaxFrameLength;
                events.connection.Raise(ConnectionEvent{true, {}});
                break;
            }
            case detail::NetItem::Kind::ConnectFailed:
                impl.link = Link::Disconnected;
                events.connection.Raise(ConnectionEvent{false, item.text});
                break;
            case detail::NetItem::Kind::Received:
                impl.core.Handle(item.frame);
                break;
            case detail::NetItem::Kind::Lost:
                // The state is emptied before the event is raised, so handlers see no zone, users
                // or rooms and may call Connect() at once.
                impl.link = Link::Disconnected;
                impl.StopLag();
                impl.core.Reset();
                events.connectionLost.Raise(ConnectionLostEvent{item.text, item.detail});
                break;
            case detail::NetItem::Kind::Pong: {
                // A pong that was queued before the monitor stopped.
                if (!impl.lagRunning) {
                    break;
                }
                // The clock can be the caller's own function and may step back; a negative round
                // trip would pull the mean down.
                const int64_t roundTrip = std::max<int64_t>(0, item.roundTrip);
                impl.lagSamples.push_back(roundTrip);
                while (impl.lagSamples.size() > impl.lagWindow) {
                    impl.lagSamples.pop_front();
                }
                int64_t sum = 0;
                for (int64_t sample : impl.lagSamples) {
                    sum += sample;
                }
                const auto count = static_cast<int64_t>(impl.lagSamples.size());
                // Adding half the count rounds to the nearest whole number: samples 20 and 21 give
                // (41 + 1) / 2 = 21, where plain division gives 20.
                const auto mean = static_cast<int32_t>((sum + count / 2) / count);  // rounded to whole ms
                events.pingPong.Raise(PingPongEvent{mean, static_cast<int32_t>(roundTrip)});
                break;
            }
        }
        // From here on neither impl nor events may be touched; handled and items are locals and
        // stay valid.
        if (!*alive) {
            return handled;  // a handler destroyed the client
        }
    }
    return handled;
}

SendStatus Client::Login(const std::string& zone, const std::string& userName, const std::string& password,
                         const Params& extra) {
    Params p;
    // The caller's extra values travel nested under "p", so their keys cannot clash with "zn",
    // "un" or "pw".
    p.SetUtfString("zn", zone).SetUtfString("un", userName).SetUtfString("pw", password).SetParams("p", extra);
    return impl_->Send(ClientOp::Login, p);
}

SendStatus Client::Logout() { return impl_->Send(ClientOp::Logout, Params()); }

SendStatus Client::JoinRoom(const std::string& name, const std::string& password, int32_t roomIdToLeave, JoinAs as) {
    Params p;
    p.SetUtfString("n", name)
        .SetUtfString("pw", password)
        .SetInt("leave", roomIdToLeave)
        .SetBool("sp", as == JoinAs::Spectator);
    return impl_->Send(ClientOp::JoinRoom, p);
}

SendStatus Client::LeaveRoom(int32_t roomId) {
    Params p;
    p.SetInt("r", roomId);
    return impl_->Send(ClientOp::LeaveRoom, p);
}

// All values are checked before anything is built, so one bad type refuses the whole set. This
// check comes before the one for a connection, so bad types give InvalidArguments even while
// disconnected.
SendStatus Client::SetUserVariables(const Params& variables) {
    for (const Entry& e : variables) {
        if (!IsUserVariableType(e.value)) {
            impl_->Log("gs: user variable \"" + e.key + "\" not sent: type " + std::string(TypeName(TypeOf(e.value))) +
                       " is not bool, int, double or utf_string");
            return SendStatus::InvalidArguments;
        }
    }
    Params p;
    p.SetParams("vars", variables);
    return impl_->Send(ClientOp::SetUserVars, p);
}

SendStatus Client::SendPublicMessage(int32_t roomId, const std::string& message, const Params& data) {
    Params p;
    p.SetInt("r", roomId).SetUtfString("m", message).SetParams("p", data);
    return impl_->Send(ClientOp::PublicMessage, p);
}

SendStatus Client::SendExtensionRequest(const std::string& cmd, const Params& params, int32_t roomId) {
    Params p;
    p.SetUtfString("c", cmd).SetInt("r", roomId).SetParams("p", params);
    return impl_->Send(ClientOp::Extension, p);
}

SendStatus Client::SubscribeRoomGroup(const std::string& groupId) {
    Params p;
    p.SetUtfString("g", groupId);
    return impl_->Send(ClientOp::SubscribeGroup, p);
}

SendStatus Client::UnsubscribeRoomGroup(const std::string& groupId) {
    Params p;
    p.SetUtfString("g", groupId);
    return impl_->Send(ClientOp::UnsubscribeGroup, p);
}

SendStatus Client::SpectatorToPlayer(int32_t roomId) {
    Params p;
    p.SetInt("r", roomId);
    SendStatus status = impl_->Send(ClientOp::SpectatorToPlayer, p);
    // Noted only for a request that went out, so that a later role error can name the switch that
    // failed. The answer cannot overtake the note, since Pump() runs on this same thread.
    if (status == SendStatus::Sent) {
        impl_->core.NoteRoleRequest(roomId, RoleRequest::SpectatorToPlayer);
    }
    return status;
}

SendStatus Client::PlayerToSpectator(int32_t roomId) {
    Params p;
    p.SetInt("r", roomId);
    SendStatus status = impl_->Send(ClientOp::PlayerToSpectator, p);
    if (status == SendStatus::Sent) {
        impl_->core.NoteRoleRequest(roomId, RoleRequest::PlayerToSpectator);
    }
    return status;
}

// A refusal leaves a monitor that is already running as it was.
Expected<void, std::string> Client::StartLagMonitor(std::chrono::milliseconds interval, int window) {
    const char* refusal = nullptr;
    if (impl_->link != Link::Connected) {
        refusal = "lag monitor not started: not connected";
    } else if (interval.count() <= 0 || window <= 0) {
        refusal = "lag monitor not started: interval and window must be positive";
    }
    if (refusal != nullptr) {
        impl_->Log(std::string("gs: ") + refusal);
        return MakeUnexpected(std::string(refusal));
    }
    impl_->lagRunning = true;
    impl_->lagWindow = static_cast<size_t>(window);
    impl_->lagSamples.clear();
    impl_->network.StartPings(impl_->generation, interval);
    return {};
}

void Client::StopLagMonitor() { impl_->StopLag(); }
bool Client::IsLagMonitorRunning() const { return impl_->lagRunning; }

const std::string& Client::CurrentZone() const { return impl_->core.Zone(); }
UserPtr Client::MySelf() const { return impl_->core.MySelf(); }
// This and the other list accessors return references to the live lists. Copy the list before
// looping over it if the loop may pump.
const std::vector<UserPtr>& Client::UserList() const { return impl_->core.Users(); }
UserPtr Client::GetUserById(int32_t id) const { return impl_->core.FindUser(id); }
UserPtr Client::GetUserByName(std::string_view name) const { return impl_->core.FindUser(name); }
const std::vector<RoomPtr>& Client::JoinedRooms() const { return impl_->core.Joined(); }
RoomPtr Client::LastJoinedRoom() const {
    const auto& joined = impl_->core.Joined();
    return joined.empty() ? nullptr : joined.back();
}
const std::vector<RoomPtr>& Client::RoomList() const { return impl_->core.Rooms(); }
// Builds a new list, which later pumps do not change, though the rooms in it are the shared
// objects and do.
std::vector<RoomPtr> Client::GetRoomListFromGroup(std::string_view groupId) const {
    std::vector<RoomPtr> out;
    for (const RoomPtr& room : impl_->core.Rooms()) {
        if (room->GroupId() == groupId) {
            out.push_back(room);
        }
    }
    return out;
}
RoomPtr Client::GetRoomById(int32_t id) const { return impl_->core.FindRoom(id); }
RoomPtr Client::GetRoomByName(std::string_view name) const { return impl_->core.FindRoom(name); }
const std::vector<std::string>& Client::SubscribedGroups() const { return impl_->core.Groups(); }

}  // namespace gs
