#pragma once

// The network core of the game server: the acceptor, the live sessions, the zones, and the dispatch of
// every client op (wire.md) to the zone of the session's user. One io_context run by one thread (the core's
// thread) owns the zones, rooms, users and timers, so no state of theirs is locked; work that may block (the
// store) runs elsewhere and comes back as completions on this thread.
//
// The connections themselves (their sockets, the cutting of frames, the sends) spread over lanes: the core's
// own io_context and the io_contexts of the connection threads given at construction (Lanes.h). What the
// connections of a lane read in one turn of its thread reaches the core's thread as one list; what the core
// sends in one of its turns reaches each lane as one batch, which the lane fans out and writes.
//
//     asio::io_context io;
//     net::ConnectionThreads threads(3);
//     net::Server server(io, config, threads.Contexts());
//     server.AddZone("vizuzerad", {"default"}).SetExtension(std::make_unique<MyZone>(...));
//     server.Listen("127.0.0.1", 9933);
//     threads.Start();
//     io.run();

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gameserver/Codec.h"
#include "platform/gameserver/Expected.h"
#include "server/net/Config.h"
#include "server/net/Lanes.h"
#include "server/net/Limits.h"
#include "server/net/Session.h"
#include "server/net/Zone.h"

namespace server::net {

class Server {
  public:
    // `connectionContexts`: io_contexts of further threads that carry connections (none: the core's own
    // thread carries them all). They must outlive the server.
    Server(asio::io_context& io, NetConfig config, std::vector<asio::io_context*> connectionContexts = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const NetConfig& Config() const { return config_; }
    asio::io_context& Io() { return io_; }
    // True on the thread that runs the core's io_context.
    bool OnCoreThread() const { return io_.get_executor().running_in_this_thread(); }

    Zone& AddZone(const std::string& name, std::vector<std::string> groups);
    Zone* FindZone(const std::string& name) const;

    // Binds and starts accepting; returns the bound port (useful with port 0).
    gs::Expected<uint16_t, std::string> Listen(const std::string& bind, uint16_t port);
    uint16_t Port() const { return port_; }

    // Stops accepting, sends disconnect "shutdown" to every client and calls `done` once all connections
    // are closed (or the grace time is over).
    void Shutdown(std::function<void()> done);

    size_t SessionCount() const { return sessions_.size(); }
    size_t LaneCount() const { return lanes_.size(); }
    // Live connections from that address (without port). The count is kept on the core's thread only (the
    // acceptor and the end of sessions both run there).
    int ConnectionsFrom(const std::string& address) const { return perAddress_.Count(address); }
    // The logged-in user of that name in any zone, or null.
    User* FindLoggedIn(const std::string& name) const;
    int32_t NextUserId() { return nextUserId_++; }

    // ---- Cluster hooks (the bus of a multi-node server uses these; a single node leaves them empty) ----
    // Called for every login this server accepts, after an older local session of the name was closed,
    // with the password it carried (a session token; kept in memory only, never logged).
    std::function<void(const std::string& userName, Session& session, const std::string& password)> onLoggedIn;
    // Offered every frame of a logged-in session before it is handled here; true: the hook took it (it
    // is relayed to the node where the player's room lives).
    std::function<bool(Session& session, const gs::Frame& frame)> relayFrame;
    // Called when a session starts closing.
    std::function<void(Session& session)> onSessionClosing;
    // The next login on the connection from `remoteAddress` gets this user id (a relayed player keeps the
    // id its own node gave it, so that its client recognizes itself in the room).
    void PresetUserId(const std::string& remoteAddress, int32_t id) { presetUserIds_[remoteAddress] = id; }
    // The first user and room ids this server gives out (the nodes of a cluster use ranges of their own).
    void SetIdBase(int32_t base) {
        nextUserId_ = base + 1;
        nextRoomId_ = base + 1;
    }
    // The id for a login on this session: its preset id, else the next one.
    int32_t UserIdFor(const Session& session);
    // Logs out the user of that name, if logged in here, and disconnects its session with `reason`.
    // Returns whether there was one.
    bool DisconnectUser(const std::string& name, const std::string& reason);
    int32_t NextRoomId() { return nextRoomId_++; }
    // A session without a socket (SessionTransport.h) on one of the lanes, counted with the others but not
    // under any address; `remote` names its far end (for logs and PresetUserId). Null once shutting down.
    std::shared_ptr<Session> OpenSession(std::shared_ptr<SessionTransport> transport, std::string remote);

    // ---- Called by sessions ----
    bool IsAsync(const Session& session, const gs::Frame& frame) const;
    void Handle(Session& session, gs::Frame& frame);
    asio::awaitable<void> HandleAsync(std::shared_ptr<Session> session, gs::Frame frame);
    // The session started closing: its user leaves the zone now, so that others see it go at once.
    void OnSessionClosing(Session& session);
    void OnSessionEnded(Session& session);

  private:
    asio::awaitable<void> AcceptLoop();
    asio::awaitable<void> SweepLoop();
    asio::awaitable<void> TickLoop();
    asio::awaitable<void> HandleLogin(std::shared_ptr<Session> session, gs::Frame frame);
    asio::awaitable<void> HandleZoneRequest(std::shared_ptr<Session> session, gs::Frame frame);
    void LogOut(User& user);
    void Sweep();
    // The lane of the next connection: round robin over the threads, the core's own thread taking a smaller
    // share (it runs the zones and rooms too).
    Lane& NextLane();

    asio::io_context& io_;
    NetConfig config_;
    asio::ip::tcp::acceptor acceptor_;
    uint16_t port_ = 0;
    CoreTurn coreTurn_;
    std::vector<std::unique_ptr<Lane>> lanes_;  // [0]: the core's own io_context
    size_t nextLane_ = 0;
    std::unordered_map<uint64_t, std::shared_ptr<Session>> sessions_;
    ConnectionCap perAddress_;
    Clock::time_point capLogged_;  // the last log line about a refused connection (one a second at most)
    std::unordered_map<std::string, std::unique_ptr<Zone>> zones_;
    std::unordered_map<std::string, User*> loggedIn_;
    std::unordered_map<std::string, int32_t> presetUserIds_;  // remote address -> user id
    uint64_t nextSessionId_ = 1;
    int32_t nextUserId_ = 1;
    int32_t nextRoomId_ = 1;
    bool stopping_ = false;
    asio::steady_timer sweepTimer_;
    asio::steady_timer tickTimer_;
};

}  // namespace server::net
