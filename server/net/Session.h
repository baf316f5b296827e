#pragma once

// One client connection: a reader coroutine that cuts the byte stream into frames and hands them to the
// server in order, and one writer that drains an outbound queue. The writer is a chain of write completions
// started by the first frame queued while it is idle, so that a quiet connection costs no timer and a burst
// of broadcasts goes out in gathered writes of up to 64 frames. Everything runs on the network thread.
//
// Closing is graceful unless the peer misbehaves: Disconnect(reason) queues the disconnect frame, the writer
// flushes what is queued and shuts the sending side, and the socket is cut when the peer closes or the grace
// time is over. Abort() cuts at once.

#include <array>
#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gameserver/Codec.h"
#include "platform/gameserver/Ops.h"
#include "platform/gameserver/Params.h"
#include "server/net/Config.h"
#include "server/net/Entities.h"

namespace server::net {

class Server;

// An encoded frame, shared by every recipient of a broadcast.
using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;
SharedBytes EncodeShared(uint32_t op, const gs::Params& params);

class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(asio::ip::tcp::socket socket, Server& server, uint64_t id);
    ~Session();

    // Starts the reader and the writer.
    void Start();

    uint64_t Id() const { return id_; }
    const std::string& RemoteAddress() const { return remote_; }
    // The peer's address without the port: what the connection cap per address counts.
    const std::string& PeerAddress() const { return address_; }
    bool Handshaken() const { return handshaken_; }
    // False once closing or closed: nothing more is read or handled.
    bool IsOpen() const { return !closing_ && !aborted_; }
    Clock::time_point LastReceived() const { return lastReceived_; }
    Clock::time_point Opened() const { return opened_; }
    Clock::time_point ClosingSince() const { return closingSince_; }
    bool IsClosing() const { return closing_ && !aborted_; }

    User* GetUser() const { return user_; }
    // Also sets the largest frame the session may send: small until it is signed in to an account.
    void SetUser(User* user);
    // True when part of a frame has been waiting longer than `limit` for the rest.
    bool FrameOverdue(Clock::time_point now, Clock::duration limit) const;

    void Send(uint32_t op, const gs::Params& params);
    void Send(gs::ServerOp op, const gs::Params& params);
    void SendEncoded(SharedBytes bytes);
    // error {"op": op, "e": text}.
    void SendError(uint32_t op, const std::string& text);
    void Disconnect(const std::string& reason);
    void Abort();

  private:
    asio::awaitable<void> ReadLoop();
    // Writes the next frames of the queue, or finishes a graceful close when the queue is empty.
    void StartWrite();
    void OnWritten(const asio::error_code& error);
    // Returns false when the frame closed the connection.
    bool Admit(uint32_t op);
    bool HandleHandshake(const gs::Frame& frame);

    asio::ip::tcp::socket socket_;
    Server& server_;
    const NetConfig& config_;
    uint64_t id_;
    std::string remote_;
    std::string address_;
    gs::FrameReader reader_;
    // When the first byte of the frame still unfinished arrived (none: nothing unfinished).
    std::optional<Clock::time_point> frameStarted_;
    std::array<uint8_t, 4096> readBuffer_{};
    std::deque<SharedBytes> queue_;
    size_t queuedBytes_ = 0;
    std::vector<asio::const_buffer> writing_;  // the buffers of the write in flight (empty: writer idle)
    size_t framesInFlight_ = 0;
    bool handshaken_ = false;
    bool closing_ = false;
    bool aborted_ = false;
    User* user_ = nullptr;
    Clock::time_point opened_;
    Clock::time_point lastReceived_;
    Clock::time_point closingSince_;
    // Rate limit: a token bucket refilled at messagesPerSecond up to burst.
    double tokens_;
    Clock::time_point refilled_;
    int refusedThisSecond_ = 0;
    Clock::time_point refusalWindow_;
};

}  // namespace server::net
