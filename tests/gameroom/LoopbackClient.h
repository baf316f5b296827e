#pragma once

// A small blocking client of the wire protocol over loopback for the game-room tests: connect with the
// handshake, send ops, and read frames with a time-out (frames a wait skips are kept for later).

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/gameserver/Codec.h"
#include "platform/gameserver/Ops.h"
#include "platform/gameserver/Params.h"

namespace server::game::test {

// Long enough for a loaded machine, also for the whole suite running at once under the sanitizers; a
// passing test never waits this long.
inline constexpr std::chrono::milliseconds kPatience{30000};

class LoopbackClient {
  public:
    explicit LoopbackClient(uint16_t port);
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool IsConnected() const { return fd_ >= 0 && !closed_; }
    // Closes the socket without a word, as a lost connection does.
    void Drop();

    void Send(gs::ClientOp op, const gs::Params& params);
    void Extension(const std::string& cmd, const gs::Params& params, int32_t roomId = gs::kZoneRoomId);
    void SetVariables(const gs::Params& vars);

    // The next frame (kept ones first), or nothing when none arrives in time.
    std::optional<gs::Frame> Next(std::chrono::milliseconds timeout);
    // The first frame matching; the frames before it are kept.
    std::optional<gs::Frame> WaitFor(const std::function<bool(const gs::Frame&)>& matches,
                                     std::chrono::milliseconds timeout = kPatience);
    // The "p" of the next extension_response with that command.
    std::optional<gs::Params> WaitExtension(const std::string& cmd, std::chrono::milliseconds timeout = kPatience);

  private:
    bool ReadMore(std::chrono::milliseconds timeout);

    int fd_ = -1;
    bool closed_ = false;
    gs::FrameReader reader_;
    std::deque<gs::Frame> kept_;
};

// True for an extension_response frame with that command.
bool IsExtension(const gs::Frame& frame, const std::string& cmd);

}  // namespace server::game::test
