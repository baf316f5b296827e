#pragma once

// A small synchronous client of the wire protocol for the server's tests: a blocking TCP socket, the shared
// codec, and waits with time-outs. Frames that a wait skips are kept, so a later wait can still find them.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gameserver/Codec.h"
#include "platform/gameserver/Ops.h"
#include "platform/gameserver/Params.h"

namespace server::test {

// Generous: a loaded machine must not fail a test; a passing test never waits this long.
inline constexpr std::chrono::milliseconds kWait{10000};

class TestClient {
  public:
    // Connects to 127.0.0.1:port; with `handshake`, also exchanges the handshake. A `receiveBufferBytes` above
    // 0 sets the socket's receive buffer before connecting (a small one makes a slow reader's backlog pile up
    // on the server's side at once).
    explicit TestClient(uint16_t port, bool handshake = true, int receiveBufferBytes = 0);
    ~TestClient();
    TestClient(TestClient&& other) noexcept;
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool IsConnected() const { return fd_ >= 0 && !closed_; }
    // Closes the socket now (the server sees the end of the stream).
    void Close();

    void Send(gs::ClientOp op, const gs::Params& params);
    void SendRaw(const std::vector<uint8_t>& bytes);

    // The next frame in arrival order (kept ones first), or nothing after the time-out or at the end.
    std::optional<gs::Frame> Next(std::chrono::milliseconds timeout = kWait);
    // The first frame of that op satisfying the predicate; others stay kept for later waits.
    std::optional<gs::Frame> WaitFor(gs::ServerOp op, const std::function<bool(const gs::Frame&)>& predicate = {},
                                     std::chrono::milliseconds timeout = kWait);
    // The "p" of the next extension_response with that command.
    std::optional<gs::Params> WaitExtension(const std::string& cmd, std::chrono::milliseconds timeout = kWait);
    // True when a frame of that op (matching the predicate) arrives or is already kept within the time.
    bool Received(gs::ServerOp op, std::chrono::milliseconds timeout);
    // A ping answered: the server handles a connection's frames in order and runs one thread, so whatever it
    // had sent this client before handling the ping is here once this returns true. Lets a test check that
    // something did not arrive without waiting for a time.
    bool Sync();
    // Waits for the server to close the connection; true when it did.
    bool WaitClosed(std::chrono::milliseconds timeout = kWait);
    // Every kept frame, then clears them.
    std::vector<gs::Frame> TakeKept();

    // Sends login and waits for login_ok or login_error; returns that frame.
    std::optional<gs::Frame> Login(const std::string& zone, const std::string& user, const std::string& password = "");
    void Extension(const std::string& cmd, const gs::Params& params, int32_t roomId = gs::kZoneRoomId);
    // Sends the command and waits for its answer.
    std::optional<gs::Params> Call(const std::string& cmd, const gs::Params& params);

  private:
    std::optional<gs::Frame> WaitMatch(const std::function<bool(const gs::Frame&)>& matches,
                                       std::chrono::milliseconds timeout);
    // Reads at most once; false on time-out or end.
    bool ReadMore(std::chrono::milliseconds timeout);

    int fd_ = -1;
    bool closed_ = false;
    gs::FrameReader reader_;
    std::deque<gs::Frame> kept_;
    int64_t nextSync_ = 1000000;
};

}  // namespace server::test
