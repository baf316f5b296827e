/*
 * Accepts connections, keeps the table of live sessions and routes their frames to zones. Listen
 * starts three coroutines on the core's io_context: one accepts sockets and hands them to lanes,
 * one enforces timeouts, one ticks the zones. Logins and zone requests run as coroutines through
 * HandleAsync because extensions may suspend; other frames finish synchronously in Handle. A
 * logged-in user is known in three places, its zone, its session and loggedIn_, and LogOut clears
 * them together. The tables have no locks, so these methods belong on the core's thread.
 */
#include "server/net/Server.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <exception>

#include "platform/gameserver/Ops.h"
#include "server/net/Await.h"
#include "server/net/Log.h"

namespace server::net {

namespace {

using gs::ClientOp;
using gs::ServerOp;

constexpr int32_t kBadLogin = gs::login_error::kBadRequest;
constexpr int32_t kAlreadyLoggedIn = gs::login_error::kAlreadyLoggedIn;
constexpr int32_t kServerError = gs::login_error::kServerError;
constexpr int32_t kBadName = gs::login_error::kBadName;

// Builds the body of a LoginError reply: "e" is the readable text, "ec" the numeric code.
gs::Params LoginError(const std::string& text, int32_t code) {
    gs::Params error;
    error.SetUtfString("e", text).SetInt("ec", code);
    return error;
}

// User names are what other clients see and what logs print: printable, 1 to 64 bytes.
bool ValidUserName(const std::string& name) {
    // The limit counts bytes, not characters: 33 two-byte UTF-8 letters make 66 bytes and are
    // refused.
    if (name.empty() || name.size() > 64) {
        return false;
    }
    // The bytes are read as unsigned because plain char may be signed. A UTF-8 byte such as 0xC3
    // would then be -61, fall below 0x20 and get every accented name refused.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

// Completion handler for the coroutines given to co_spawn. asio passes a null pointer when the
// coroutine ended normally, so only real failures are logged.
void LogFailure(const char* where, std::exception_ptr error) {
    if (!error) {
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        LogError(std::string(where) + ": " + e.what());
    }
}

}  // namespace

Server::Server(asio::io_context& io, NetConfig config, std::vector<asio::io_context*> connectionContexts)
    : io_(io), config_(std::move(config)), acceptor_(io), coreTurn_(io), sweepTimer_(io), tickTimer_(io) {
    const auto interval = std::chrono::microseconds(config_.flushMicroseconds);
    // Lane 0 has to be the core's own, since NextLane singles it out by index. coreTurn_ is
    // declared before lanes_, so it is built before the lanes that receive it and destroyed after
    // them.
    lanes_.push_back(std::make_unique<Lane>(io_, interval, coreTurn_, io_));
    for (asio::io_context* context : connectionContexts) {
        lanes_.push_back(std::make_unique<Lane>(*context, interval, coreTurn_, io_));
    }
}

Server::~Server() {
    // Every thread has stopped by now: the sockets are closed from here.
    for (auto& [id, session] : sessions_) {
        // zones_ is declared after sessions_ and is therefore destroyed first. Clearing the
        // pointer here keeps a session from referring to a user whose zone is already gone.
        session->SetUser(nullptr);
        session->CloseStopped();
    }
}

Lane& Server::NextLane() {
    // The core's thread also runs every zone and room, so it carries a smaller share of the connections:
    // with up to four threads half the share of another thread, with more none.
    const size_t others = lanes_.size() - 1;
    if (others == 0) {
        return *lanes_[0];
    }
    const size_t coreShare = others <= 3 ? 1 : 0;
    // One round has coreShare + 2 * others turns. With one other thread that is 3 turns: 0 goes to
    // lane 0, 1 and 2 to lane 1. With three others it is 7: turn 0 goes to lane 0, then lanes 1,
    // 1, 2, 2, 3, 3. With four others it is 8 turns and lane 0 gets none.
    const size_t turn = nextLane_++ % (coreShare + 2 * others);
    return turn < coreShare ? *lanes_[0] : *lanes_[1 + (turn - coreShare) / 2];
}

Zone& Server::AddZone(const std::string& name, std::vector<std::string> groups) {
    auto& zone = zones_[name];
    // Adding a name a second time destroys the earlier zone, so references and pointers to it
    // become invalid. HandleLogin compares zone pointers after its wait for this reason.
    zone = std::make_unique<Zone>(*this, name, std::move(groups));
    return *zone;
}

Zone* Server::FindZone(const std::string& name) const {
    auto it = zones_.find(name);
    return it == zones_.end() ? nullptr : it->second.get();
}

// Searches by name across all zones, which is what limits a name to one login on the whole server
// rather than one per zone.
User* Server::FindLoggedIn(const std::string& name) const {
    auto it = loggedIn_.find(name);
    return it == loggedIn_.end() ? nullptr : it->second;
}

// Returns failures as text instead of throwing. The accept, sweep and tick loops start only once
// the socket is listening, so until this succeeds no timeout is enforced and no zone is ticked.
gs::Expected<uint16_t, std::string> Server::Listen(const std::string& bind, uint16_t port) {
    asio::error_code ec;
    auto address = asio::ip::make_address(bind, ec);
    if (ec) {
        return gs::MakeUnexpected("bad bind address " + bind + ": " + ec.message());
    }
    asio::ip::tcp::endpoint endpoint(address, port);
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec) {
        // Lets a restarted server bind its port again while connections of the previous run still
        // linger in the system.
        acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
        acceptor_.bind(endpoint, ec);
    }
    if (!ec) {
        acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        return gs::MakeUnexpected("cannot listen on " + bind + ":" + std::to_string(port) + ": " + ec.message());
    }
    // Read back from the socket because with port 0 the system picks the number.
    port_ = acceptor_.local_endpoint().port();
    asio::co_spawn(io_, AcceptLoop(), [](std::exception_ptr e) { LogFailure("acceptor", e); });
    asio::co_spawn(io_, SweepLoop(), [](std::exception_ptr e) { LogFailure("sweep", e); });
    asio::co_spawn(io_, TickLoop(), [](std::exception_ptr e) { LogFailure("tick", e); });
    return port_;
}

asio::awaitable<void> Server::AcceptLoop() {
    while (!stopping_) {
        // The lane is picked before accepting because the new socket is created on that lane's
        // io_context. A failed accept or a refused connection therefore uses up a turn as well.
        Lane& lane = NextLane();
        auto [ec, socket] = co_await acceptor_.async_accept(lane.Io(), kAsTuple);
        if (ec) {
            // Shutdown closes the acceptor, which completes the pending accept with
            // operation_aborted; that ends the loop instead of counting as a failure.
            if (stopping_ || ec == asio::error::operation_aborted) {
                break;
            }
            // Out of descriptors or similar: keep serving the connections we have and try again shortly.
            LogWarn("accept failed: " + ec.message());
            // Without the pause, a lasting shortage would make accept fail again at once and the
            // loop would keep the core's thread busy.
            asio::steady_timer pause(io_, std::chrono::milliseconds(50));
            co_await pause.async_wait(kAsTuple);
            continue;
        }
        asio::error_code peerError;
        const auto peer = socket.remote_endpoint(peerError);
        // The lookup fails if the peer has already disconnected. Such connections are all counted
        // together under "?".
        const std::string address = peerError ? std::string("?") : peer.address().to_string();
        if (!perAddress_.Admit(address, config_.maxConnectionsPerAddress)) {
            // Closed before the handshake: a flood from one address costs one accept, not a session.
            if (const Clock::time_point now = Clock::now(); now - capLogged_ >= std::chrono::seconds(1)) {
                // Refusals within the next second are closed without a log line, so a flood cannot
                // fill the log.
                capLogged_ = now;
                LogWarn("connection from " + address + " refused: it holds " +
                        std::to_string(config_.maxConnectionsPerAddress) + " already");
            }
            socket.close(peerError);
            continue;
        }
        const uint64_t id = nextSessionId_++;
        auto session = std::make_shared<Session>(std::move(socket), *this, id, lane);
        // OnSessionEnded releases the count under session->PeerAddress(). If the count stayed
        // under another name, that name would never be released.
        if (session->PeerAddress() != address) {
            // The peer went away between accept and now; count it under the name the session uses.
            perAddress_.Release(address);
            perAddress_.Admit(session->PeerAddress(), 0);
        }
        // Registered before Start, because OnSessionEnded finds the session by its id and must be
        // able to erase it however soon it ends.
        sessions_[id] = session;
        session->Start();
    }
}

asio::awaitable<void> Server::SweepLoop() {
    while (!stopping_) {
        // Timeouts are checked twice a second, so each takes effect up to about half a second
        // late: a grace time of 2000 ms ends between 2.0 and roughly 2.5 seconds.
        sweepTimer_.expires_after(std::chrono::milliseconds(500));
        // The wait's result is ignored. When Shutdown cancels the timer, one last sweep runs and
        // then the loop condition ends the coroutine.
        co_await sweepTimer_.async_wait(kAsTuple);
        Sweep();
    }
}

// Sorts each session into at most one list, then acts. Sessions in `cut` are aborted without a
// reason being sent, while slow and idle ones go through Disconnect with a reason and get the
// grace time to close.
void Server::Sweep() {
    const Clock::time_point now = Clock::now();
    const auto idle = std::chrono::seconds(config_.idleTimeoutSeconds);
    const auto handshake = std::chrono::seconds(config_.handshakeTimeoutSeconds);
    const auto grace = std::chrono::milliseconds(config_.closeGraceMilliseconds);
    const auto frameTime = std::chrono::seconds(config_.frameTimeoutSeconds);
    // Decided first and acted on after the walk: acting may end sessions.
    std::vector<std::shared_ptr<Session>> cut, idled, slow;
    for (const auto& [id, session] : sessions_) {
        // Closing comes first so that a session already on its way out is measured by the grace
        // time only and is not disconnected a second time for being idle or slow.
        if (session->IsClosing()) {
            if (now - session->ClosingSince() > grace) {
                cut.push_back(session);
            }
        } else if (!session->IsOpen()) {
            continue;
        } else if (!session->Handshaken() && now - session->Opened() > handshake) {
            cut.push_back(session);
        } else if (session->FrameOverdue(now, frameTime)) {
            // Checked before the idle time and without asking for a handshake, so a first frame
            // that arrives too slowly is caught here too.
            slow.push_back(session);
        } else if (session->Handshaken() && now - session->LastReceived() > idle) {
            idled.push_back(session);
        }
    }
    for (auto& session : cut) {
        session->Abort();
    }
    for (auto& session : slow) {
        LogInfo("session " + std::to_string(session->Id()) + " (" + session->RemoteAddress() +
                ") did not finish its frame in time; closed");
        session->Disconnect("protocol");
    }
    for (auto& session : idled) {
        LogInfo("session " + std::to_string(session->Id()) + " idle; closed");
        session->Disconnect("idle");
    }
}

asio::awaitable<void> Server::TickLoop() {
    // One room tick is divided into kTickPhases steps. The milliseconds become microseconds before
    // the division so that little is lost to rounding.
    const auto interval = std::chrono::microseconds(int64_t{config_.roomTickMilliseconds} * 1000 / Zone::kTickPhases);
    Clock::time_point next = Clock::now() + interval;
    int phase = 0;
    while (!stopping_) {
        // Waiting for an absolute time keeps the work of a step from adding up as drift. With 10
        // ms steps, a step due at 100 that runs at 103 is followed by one at 110. If it only runs
        // at 125, then 110 has passed and the next is due at 135.
        tickTimer_.expires_at(next);
        co_await tickTimer_.async_wait(kAsTuple);
        next += interval;
        const Clock::time_point now = Clock::now();
        if (next < now) {
            next = now + interval;  // fell behind: skip, never burst
        }
        // Zone::Tick must not lead to AddZone: an insertion can rehash zones_ and invalidate this
        // loop's iterator.
        for (auto& [name, zone] : zones_) {
            zone->Tick(now, phase);
        }
        // The phase moves by one per step actually run, not by elapsed time, so falling behind
        // delays rooms but leaves no phase out.
        phase = (phase + 1) % Zone::kTickPhases;
    }
}

void Server::Shutdown(std::function<void()> done) {
    // Only the first call counts; a later one returns at once and its `done` is not called.
    if (stopping_) {
        return;
    }
    stopping_ = true;
    asio::error_code ec;
    acceptor_.close(ec);
    sweepTimer_.cancel();
    tickTimer_.cancel();
    for (auto& [id, session] : sessions_) {
        session->Disconnect("shutdown");
    }
    // Wait for the connections to flush their last frames and close, at most the grace time.
    auto deadline = Clock::now() + std::chrono::milliseconds(config_.closeGraceMilliseconds);
    // The lambda is passed without being called, so asio keeps it and its captures alive as long
    // as the coroutine runs. Calling it here would leave the coroutine with captures of a
    // destroyed temporary.
    asio::co_spawn(
        io_,
        [this, deadline, done = std::move(done)]() -> asio::awaitable<void> {
            asio::steady_timer wait(io_);
            // OnSessionEnded empties sessions_ as connections finish, so looking every 10 ms is
            // enough. With no sessions, `done` runs without any wait.
            while (!sessions_.empty() && Clock::now() < deadline) {
                wait.expires_after(std::chrono::milliseconds(10));
                co_await wait.async_wait(kAsTuple);
            }
            // Whatever outlived the deadline is aborted, and `done` is called without waiting for
            // those sessions to end.
            for (auto& [id, session] : sessions_) {
                session->Abort();
            }
            done();
        },
        [](std::exception_ptr e) { LogFailure("shutdown", e); });
}

// Clears all three records of a user. The session is looked up first, while the zone still knows
// the user, and RemoveUser comes last because the user may be destroyed by it; callers should not
// touch the reference afterwards. The connection stays open.
void Server::LogOut(User& user) {
    Session* session = user.GetZone().SessionOf(user);
    loggedIn_.erase(user.Name());
    if (session != nullptr) {
        // With no user set, a later OnSessionClosing or OnSessionEnded does not log the same user
        // out twice.
        session->SetUser(nullptr);
    }
    user.GetZone().RemoveUser(user);
}

int32_t Server::UserIdFor(const Session& session) {
    if (auto preset = presetUserIds_.find(session.RemoteAddress()); preset != presetUserIds_.end()) {
        const int32_t id = preset->second;
        // A preset id serves one login; the next one from the same remote address takes a fresh
        // number.
        presetUserIds_.erase(preset);
        return id;
    }
    return NextUserId();
}

std::shared_ptr<Session> Server::OpenSession(std::shared_ptr<SessionTransport> transport, std::string remote) {
    // Shutdown has already told its sessions to disconnect, so one added now would miss that
    // message.
    if (stopping_) {
        return nullptr;
    }
    const uint64_t id = nextSessionId_++;
    // Shares ids and lanes with accepted sockets, but is not admitted to perAddress_;
    // OnSessionEnded checks HasSocket to match. Unlike AcceptLoop, this does not call Start.
    auto session = std::make_shared<Session>(std::move(transport), std::move(remote), *this, id, NextLane());
    sessions_[id] = session;
    return session;
}

void Server::OnSessionClosing(Session& session) {
    // The hook runs before the logout so that it can still read the session's user. After a
    // takeover or DisconnectUser there is none left, since those log out first.
    if (onSessionClosing) {
        onSessionClosing(session);
    }
    if (User* user = session.GetUser()) {
        LogOut(*user);
    }
}

void Server::OnSessionEnded(Session& session) {
    // Covers a session that still has a user when it ends; normally OnSessionClosing has already
    // cleared it.
    if (User* user = session.GetUser()) {
        LogOut(*user);
    }
    // The session object lives on in its coroutines until they finish.
    if (sessions_.erase(session.Id()) > 0 && session.HasSocket()) {
        perAddress_.Release(session.PeerAddress());
    }
}

// ---- Dispatch ----

bool Server::IsAsync(const Session& /*session*/, const gs::Frame& frame) const {
    // Chooses between HandleAsync and Handle. An extension request without "r", or with the zone's
    // id there, is for the zone and may suspend; one with a room's id is handled synchronously.
    if (frame.op == gs::ToWire(ClientOp::Login)) {
        return true;
    }
    if (frame.op == gs::ToWire(ClientOp::Extension)) {
        return frame.params.GetInt("r").ValueOr(gs::kZoneRoomId) == gs::kZoneRoomId;
    }
    return false;
}

// The session and the frame are taken by value so that they live in the coroutine across its
// suspensions. An exception ends this one request, not the connection.
asio::awaitable<void> Server::HandleAsync(std::shared_ptr<Session> session, gs::Frame frame) {
    try {
        if (frame.op == gs::ToWire(ClientOp::Login)) {
            co_await HandleLogin(session, std::move(frame));
        } else {
            co_await HandleZoneRequest(session, std::move(frame));
        }
    } catch (const std::exception& e) {
        LogError("op " + std::to_string(frame.op) + " failed: " + e.what());
        if (session->IsOpen()) {
            session->SendError(frame.op, "Internal error");
        }
    }
}

asio::awaitable<void> Server::HandleLogin(std::shared_ptr<Session> session, gs::Frame frame) {
    if (session->GetUser() != nullptr) {
        session->Send(ServerOp::LoginError, LoginError("Already logged in", kAlreadyLoggedIn));
        co_return;
    }
    auto zoneName = frame.params.GetUtfString("zn");
    auto userName = frame.params.GetUtfString("un");
    if (!zoneName || !userName) {
        session->Send(ServerOp::LoginError, LoginError("Login needs \"zn\" and \"un\"", kBadLogin));
        co_return;
    }
    Zone* zone = FindZone(*zoneName);
    if (zone == nullptr) {
        session->Send(ServerOp::LoginError, LoginError("Zone " + *zoneName + " does not exist", kBadLogin));
        co_return;
    }
    if (!ValidUserName(*userName)) {
        session->Send(ServerOp::LoginError, LoginError("Invalid user name", kBadName));
        co_return;
    }
    const std::string password = frame.params.GetUtfString("pw").ValueOr("");
    // The password is copied, not moved, because onLoggedIn needs it after the request has been
    // given away.
    LoginRequest request{*zoneName, *userName, password,
                         frame.params.GetParams("p").ValueOr(gs::Params())};
    LoginDecision decision;
    if (ZoneExtension* extension = zone->Extension()) {
        decision = co_await extension->OnLogin(std::move(request));
    } else {
        // A zone without an extension accepts any valid name as it was sent.
        decision.accepted = true;
        decision.userName = request.userName;
    }
    // The client may have disconnected during OnLogin. Adding a user now would leave it in the
    // zone with no closing event to remove it.
    if (!session->IsOpen()) {
        co_return;
    }
    if (!decision.accepted) {
        session->Send(ServerOp::LoginError, LoginError(decision.error, decision.errorCode));
        co_return;
    }
    // Repeats the earlier checks because other work ran while this coroutine was suspended: the
    // session may have gained a user, or the zone may have been replaced under the same name.
    if (session->GetUser() != nullptr || FindZone(*zoneName) != zone) {
        session->Send(ServerOp::LoginError, LoginError("Already logged in", kServerError));
        co_return;
    }
    // Looks up the name the extension decided on, which may differ from the one the client sent.
    if (User* old = FindLoggedIn(decision.userName)) {
        // One live session per name: the newer login wins and the older connection is told why it ends.
        Session* oldSession = old->GetZone().SessionOf(*old);
        LogInfo("user " + decision.userName + " logged in again; the older session is closed");
        // The old user goes before the new one is added; the other way round, LogOut would erase
        // the new entry in loggedIn_, which has the same name. Its session is fetched beforehand
        // because the zone forgets the user here.
        LogOut(*old);
        if (oldSession != nullptr) {
            oldSession->Disconnect("duplicate_login");
        }
    }
    auto user = zone->AddUser(*session, decision);
    session->SetUser(user.get());
    // The session and loggedIn_ hold plain pointers, so every way out for a user has to pass
    // through LogOut, which clears both.
    loggedIn_[user->Name()] = user.get();
    if (onLoggedIn) {
        onLoggedIn(user->Name(), *session, password);
    }
    gs::Params ok;
    ok.SetUtfString("zn", zone->Name())
        .SetUtfString("un", user->Name())
        .SetInt("uid", user->Id())
        .SetParams("p", decision.extra);
    session->Send(ServerOp::LoginOk, ok);
}

bool Server::DisconnectUser(const std::string& name, const std::string& reason) {
    User* user = FindLoggedIn(name);
    if (user == nullptr) {
        return false;
    }
    // The session is fetched before LogOut, which removes the user it is looked up by. Others see
    // the user leave before the connection has closed.
    Session* session = user->GetZone().SessionOf(*user);
    LogOut(*user);
    if (session != nullptr) {
        session->Disconnect(reason);
    }
    return true;
}

asio::awaitable<void> Server::HandleZoneRequest(std::shared_ptr<Session> session, gs::Frame frame) {
    constexpr uint32_t op = gs::ToWire(ClientOp::Extension);
    User* user = session->GetUser();
    if (user == nullptr) {
        session->SendError(op, "Log in first");
        co_return;
    }
    // The hook comes before the checks on "c" and "p", so a relayed frame is passed on without
    // being validated here.
    if (relayFrame && relayFrame(*session, frame)) {
        co_return;
    }
    auto cmd = frame.params.GetUtfString("c");
    if (!cmd || cmd->empty()) {
        session->SendError(op, "Missing command \"c\"");
        co_return;
    }
    // A missing "p" is allowed and becomes empty parameters; only a "p" of another type is
    // refused.
    if (frame.params.Contains("p") && !frame.params.GetParams("p")) {
        session->SendError(op, "\"p\" must be an object");
        co_return;
    }
    ZoneExtension* extension = user->GetZone().Extension();
    if (extension == nullptr) {
        session->SendError(op, "Zone " + user->GetZone().Name() + " has no extension");
        co_return;
    }
    // Named arguments, moved in: no temporaries in the co_await expression (see StoreWorker::Run).
    std::shared_ptr<User> owner = user->GetZone().SharedUser(*user);
    std::string command = *cmd;
    gs::Params params = frame.params.GetParams("p").ValueOr(gs::Params());
    co_await extension->OnRequest(std::move(owner), std::move(command), std::move(params));
}

void Server::Handle(Session& session, gs::Frame& frame) {
    const uint32_t op = frame.op;
    const gs::Params& p = frame.params;
    // Answered before the login check, so a client can ping without a user. "t" is returned
    // unchanged, whatever its type.
    if (op == gs::ToWire(ClientOp::Ping)) {
        gs::Params pong;
        if (const gs::Value* t = p.Find("t")) {
            pong.Set("t", *t);
        }
        session.Send(ServerOp::Pong, pong);
        return;
    }
    if (op == gs::ToWire(ClientOp::Handshake)) {
        session.SendError(op, "Already handshaken");
        return;
    }
    // Relies on Handshake being the lowest client op and Ping the highest. An op numbered outside
    // that range would be refused here before reaching the switch.
    if (op < gs::ToWire(ClientOp::Handshake) || op > gs::ToWire(ClientOp::Ping)) {
        session.SendError(op, "Unknown op");
        return;
    }
    User* user = session.GetUser();
    if (user == nullptr) {
        session.SendError(op, "Log in first");
        return;
    }
    // Comes before the logout branch, so a hook that takes the frame also takes over logouts.
    if (relayFrame && relayFrame(session, frame)) {
        return;
    }
    Zone& zone = user->GetZone();
    if (op == gs::ToWire(ClientOp::Logout)) {
        std::string zoneName = zone.Name();
        // Only the user goes; the session stays open, receives the reply and can log in again.
        LogOut(*user);
        gs::Params ok;
        ok.SetUtfString("zn", zoneName);
        session.Send(ServerOp::LogoutOk, ok);
        return;
    }
    // Ping and logout were handled above, and zone requests run through HandleZoneRequest, which
    // has no guest check. A guest can therefore still reach the zone's extension to sign in.
    if (user->IsGuest() && op != gs::ToWire(ClientOp::LeaveRoom)) {
        // Anonymous sessions exist to sign in; rooms, groups, variables and messages need an account.
        session.SendError(op, "Sign in first");
        return;
    }
    // A missing "r" becomes the zone's id and a missing "g" an empty string; the zone methods
    // receive these defaults.
    auto roomId = [&] { return p.GetInt("r").ValueOr(gs::kZoneRoomId); };
    auto group = [&] { return p.GetUtfString("g").ValueOr(""); };
    switch (static_cast<ClientOp>(op)) {
        case ClientOp::JoinRoom:
            return zone.Join(*user, p);
        case ClientOp::LeaveRoom:
            return zone.Leave(*user, roomId());
        case ClientOp::SetUserVars:
            return zone.SetUserVariablesFromClient(*user, p);
        case ClientOp::PublicMessage:
            return zone.PublicMessage(*user, p);
        // IsAsync has already sent zone requests elsewhere, so what arrives here names a room.
        case ClientOp::Extension: {
            auto cmd = p.GetUtfString("c");
            if (!cmd || cmd->empty()) {
                return session.SendError(op, "Missing command \"c\"");
            }
            return zone.RoomRequest(*user, roomId(), *cmd, p.GetParams("p").ValueOr(gs::Params()));
        }
        case ClientOp::SubscribeGroup:
            return zone.Subscribe(*user, group());
        case ClientOp::UnsubscribeGroup:
            return zone.Unsubscribe(*user, group());
        case ClientOp::SpectatorToPlayer:
            return zone.ChangeRole(*user, roomId(), true);
        case ClientOp::PlayerToSpectator:
            return zone.ChangeRole(*user, roomId(), false);
        // Catches ops inside the accepted range that have no case of their own.
        default:
            return session.SendError(op, "Unknown op");
    }
}

}  // namespace server::net
