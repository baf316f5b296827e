#pragma once

// The client's network side: one thread running asio that connects, performs the handshake, reads and
// decodes frames and writes queued frames. It shares nothing with the owner but the inbox, where it puts
// what happened; the owner's thread takes it out in Client::Pump(). Internal to the library.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gameserver/Codec.h"

namespace gs::detail {

// One thing that happened on the network thread, for one connection attempt (its generation).
struct NetItem {
    enum class Kind {
        Connected,      // handshake_ok arrived; frame holds it
        ConnectFailed,  // text: the message for the connection event
        Received,       // frame: a server frame after the handshake
        Lost,           // text: the reason; detail: what happened
        Pong,           // roundTrip: milliseconds
    };
    Kind kind = Kind::Received;
    uint64_t generation = 0;
    Frame frame;
    std::string text;
    std::string detail;
    int64_t roundTrip = 0;
};

class Inbox {
  public:
    void Push(NetItem item);
    // Moves every queued item to `out` (which it clears first).
    void TakeAll(std::deque<NetItem>& out);
    // Waits until an item is queued or the time-out passes; returns whether one is queued.
    bool Wait(std::chrono::milliseconds timeout);

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<NetItem> items_;
};

struct NetworkSettings {
    std::string clientName;
    std::chrono::milliseconds handshakeTimeout{10000};
    std::function<int64_t()> clock;  // milliseconds, called on the network thread
};

class Connection;

class NetworkThread {
  public:
    NetworkThread(Inbox& inbox, NetworkSettings settings);
    // Closes the connection without reporting it and joins the thread.
    ~NetworkThread();
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    // Each call returns at once; the work happens on the network thread. Calls for a generation other than
    // the current connection's are ignored, so a late call cannot touch a newer connection.
    void Connect(uint64_t generation, std::string host, uint16_t port);
    // Closes the connection; reports Lost "manual", or ConnectFailed while the handshake is not done.
    void Disconnect(uint64_t generation);
    // Queues an encoded frame for writing.
    void Send(uint64_t generation, std::vector<uint8_t> frame);
    // Sends a ping at once and then every interval, until StopPings or the end of the connection.
    void StartPings(uint64_t generation, std::chrono::milliseconds interval);
    void StopPings(uint64_t generation);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace gs::detail
