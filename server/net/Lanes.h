#pragma once

// The threads that carry connections. The network core's own io_context (the one that owns zones, rooms,
// users and timers) is one lane; ConnectionThreads adds one io_context per further thread, each another
// lane. Every connection lives on one lane: its socket, its reads and its writes run on that lane's thread
// only, while what the connection asks for is handled on the network core's thread.
//
// A lane gathers the connections that have frames to send and writes each of them once per turn of its
// thread (or once per flush interval when one is set), however many frames were queued for it meanwhile:
// one send per connection per turn instead of one per frame. When the thread falls behind, more frames
// gather per connection and each send carries more of them, so the cost per frame falls as the load rises.

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/net/Entities.h"

namespace server::net {

class Session;

class Lane {
  public:
    Lane(asio::io_context& io, std::chrono::microseconds flushInterval);
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

    asio::io_context& Io() { return io_; }
    bool OnThisThread() const { return io_.get_executor().running_in_this_thread(); }
    // Any thread: the session has frames to write. Its Flush() runs on this lane's thread in the lane's next
    // turn (or once the flush interval since the last one is over).
    void Schedule(std::shared_ptr<Session> session);

  private:
    void Drain();
    void DrainNow();

    asio::io_context& io_;
    const std::chrono::microseconds interval_;
    asio::steady_timer timer_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Session>> due_;  // guarded by mutex_
    bool posted_ = false;                        // guarded by mutex_: a Drain is on its way
    // The lane's thread only.
    std::vector<std::shared_ptr<Session>> draining_;
    Clock::time_point lastDrain_{};
};

// The connection threads besides the network core's own: one io_context and one thread each. Outlives the
// network core that uses them (their io_contexts may still hold connections' handlers when it goes).
class ConnectionThreads {
  public:
    explicit ConnectionThreads(int count);
    ~ConnectionThreads();
    ConnectionThreads(const ConnectionThreads&) = delete;
    ConnectionThreads& operator=(const ConnectionThreads&) = delete;

    std::vector<asio::io_context*> Contexts() const;
    // Starts the threads (they run until Stop).
    void Start();
    // Stops the threads and waits for them; handlers still queued stay queued.
    void Stop();

  private:
    using Guard = asio::executor_work_guard<asio::io_context::executor_type>;
    std::vector<std::unique_ptr<asio::io_context>> contexts_;
    std::vector<std::optional<Guard>> guards_;
    std::vector<std::thread> threads_;
};

// The number of connection threads a setting of `threads` means: 0 is every core of the machine.
int ThreadsFor(int setting);

}  // namespace server::net
