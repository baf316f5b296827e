#pragma once

// A scripted game-server peer for tests: a small TCP server on a free loopback port that speaks the wire
// protocol. It answers handshakes, logins and pings on its own (each configurable), records every frame
// each client sends, and lets the test push any frame to a client or cut its socket.
//
//     gs::test::TestPeer peer;                        // listening on 127.0.0.1:peer.Port()
//     gs::Client client;
//     client.Connect("127.0.0.1", peer.Port());
//     gs::test::PumpUntil(client, [&] { return client.IsConnected(); });
//     client.SendExtensionRequest("lb", gs::Params());
//     auto request = peer.WaitForOp(gs::ClientOp::Extension);    // what the client sent
//     peer.Push(request->client, gs::ServerOp::ExtensionResponse, answer);
//
// The peer runs its own thread; every member function may be called from the test's thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gameserver/Client.h"
#include "platform/gameserver/Ops.h"
#include "platform/gameserver/Params.h"

namespace gs::test {

// Generous, so that a loaded machine does not fail a test; a passing test never waits this long.
inline constexpr std::chrono::milliseconds kWaitTimeout{10000};

struct ReceivedFrame {
    size_t index = 0;  // position among all frames the peer received, from 0
    int client = 0;    // connection number, from 0 in order of acceptance
    uint32_t op = 0;
    Params params;
};

class TestPeer {
  public:
    enum class Handshake {
        Answer,  // handshake_ok
        Ignore,  // never answer (for handshake time-outs)
        Refuse,  // error {"op": 1, "e": "unsupported protocol version"}, then close
    };
    enum class Logins {
        Accept,  // login_ok {"zn", "un", "uid": UserIdOf(client), "p": {}}
        Refuse,  // login_error {"e": loginError, "ec": loginErrorCode}
        Ignore,  // no answer: the test pushes its own
    };
    struct Options {
        Handshake handshake = Handshake::Answer;
        Logins logins = Logins::Accept;
        std::string loginError = "Invalid credentials";
        int32_t loginErrorCode = 2;
        bool answerPings = true;  // pong with the ping's "t"
        std::string serverName = "test-peer 1";
        int32_t maxFrameLength = 1048576;  // "max" of handshake_ok
    };

    explicit TestPeer(Options options);
    TestPeer();
    // Closes every connection and joins the peer's thread.
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    uint16_t Port() const;
    // The user id an accepted login of that client gets.
    static int32_t UserIdOf(int client) { return 1001 + client; }

    // Every frame received so far, in arrival order (handshakes and pings included).
    std::vector<ReceivedFrame> Frames() const;
    // Waits until a received frame satisfies the predicate and returns the first that does, or nothing
    // after the time-out. The predicate also sees frames that arrived before the call.
    std::optional<ReceivedFrame> WaitFor(const std::function<bool(const ReceivedFrame&)>& predicate,
                                         std::chrono::milliseconds timeout = kWaitTimeout) const;
    // The first frame with that op from that client (any client for -1).
    std::optional<ReceivedFrame> WaitForOp(ClientOp op, int client = -1,
                                           std::chrono::milliseconds timeout = kWaitTimeout) const;
    // Waits until `count` frames satisfy the predicate; returns them (fewer after the time-out).
    std::vector<ReceivedFrame> WaitForCount(const std::function<bool(const ReceivedFrame&)>& predicate, size_t count,
                                            std::chrono::milliseconds timeout = kWaitTimeout) const;

    // Connections accepted so far, and a wait for them.
    size_t ClientCount() const;
    bool WaitForClients(size_t count, std::chrono::milliseconds timeout = kWaitTimeout) const;

    // Sends a frame to the client (after whatever was queued before).
    void Push(int client, ServerOp op, const Params& params);
    void Push(int client, uint32_t op, const Params& params);
    // Sends bytes as they are, e.g. a malformed frame.
    void PushRaw(int client, std::vector<uint8_t> bytes);
    // Closes the client's socket at once, without a disconnect frame.
    void CloseClient(int client);

    // Called on the peer's thread for each received frame, after it is recorded and after the built-in
    // answers; it may call Push. Replaces the previous responder.
    void SetResponder(std::function<void(TestPeer&, const ReceivedFrame&)> responder);

    // The peer's internals (defined in its source file).
    struct State;

  private:
    std::shared_ptr<State> state_;
};

// Wire objects for pushes: a room as room_join, group_subscribed and room_added carry it, and a user as
// room_join and user_enter_room carry it.
Params MakeRoom(int32_t id, const std::string& name, const std::string& group = "default", Params vars = {},
                int32_t userCount = 0, int32_t maxUsers = 4);
Params MakeUser(int32_t id, const std::string& name, bool player = true, Params vars = {});

// Pumps the client, waiting for its network events in between, until the condition holds (true) or the
// time-out passes (false).
bool PumpUntil(Client& client, const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kWaitTimeout);

}  // namespace gs::test
