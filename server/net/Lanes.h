#pragma once

// The threads that carry connections. The network core's own io_context (the one that owns zones, rooms,
// users and timers) is one lane; ConnectionThreads adds one io_context per further thread, each another
// lane. Every connection lives on one lane: its socket, its reads and its writes run on that lane's thread
// only, while what the connection asks for is handled on the network core's thread.
//
// Hand-over per turn, both ways. What a lane's connections read while the network core's thread is busy
// reaches it as one list of sessions with frames (one post, at most one wake-up); the core handles each
// session's frames and gathers its "read on" with what it sends. What the network core's thread sends
// during one of its turns is not queued to each
// connection there. It is gathered per lane into one batch (an encoded frame and the list of its readers on
// that lane, no lock, no copy of the bytes); at the end of the turn each lane with something gathered gets
// its batch in one hand-over (one lock, at most one wake-up of its thread). The lane's thread fans every
// frame out to its readers' queues and then writes each connection once, however many frames it got: one
// send per connection per turn instead of one per frame (or once per flush interval when one is set). When
// the threads fall behind, more frames gather per batch and per send, so the cost per frame falls as the
// load rises.

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/net/Entities.h"
#include "server/net/SharedBytes.h"

namespace server::net {

class Lane;
class Session;

// The frames for the connections of one lane, gathered on the network core's thread.
struct DeliveryBatch {
    enum class Kind : uint8_t {
        Bytes,  // `bytes` is queued to each recipient
        Close,  // each recipient shuts its sending side once what is queued before is out
        Resume  // each recipient's frames have been handled: its reader reads on
    };
    // Goes to recipients[first, first + count) in that order.
    struct Frame {
        Kind kind = Kind::Bytes;
        SharedBytes bytes;
        uint32_t first = 0;
        uint32_t count = 0;
    };
    std::vector<Frame> frames;
    std::vector<Session*> recipients;
    // Every session named in `recipients`, at least once: keeps it alive until its lane has queued its frames.
    std::vector<std::shared_ptr<Session>> sessions;

    bool Empty() const { return frames.empty(); }
    // Empties the batch and keeps its capacity (no allocation in the next turns).
    void Clear();
    // Moves the frames of `other` behind these ones; `other` is left empty.
    void Append(DeliveryBatch& other);
};

// The end of a turn of the network core's thread: the lanes that gathered frames during it hand them over.
class CoreTurn {
  public:
    asio::io_context& Core() { return core_; }
    explicit CoreTurn(asio::io_context& core) : core_(core) {}
    CoreTurn(const CoreTurn&) = delete;
    CoreTurn& operator=(const CoreTurn&) = delete;

    // The core's thread: `lane` has a batch; it is handed over once the handlers already queued have run.
    void AtEnd(Lane& lane);

  private:
    void End();

    asio::io_context& core_;
    std::vector<Lane*> lanes_;
    std::vector<Lane*> ending_;
    bool posted_ = false;
};

class Lane {
  public:
    Lane(asio::io_context& io, std::chrono::microseconds flushInterval, CoreTurn& coreTurn, asio::io_context& core);
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

    asio::io_context& Io() { return io_; }
    bool OnThisThread() const { return io_.get_executor().running_in_this_thread(); }

    // ---- The network core's thread ----
    // Adds `bytes` for `session` (one of this lane's) to the batch of this turn: a pointer pushed, no lock.
    void Gather(Session& session, const SharedBytes& bytes);
    // The session closes once what was gathered for it before is out.
    void GatherClose(Session& session);
    // The session's read has been handled: its reader goes on once the lane has this turn's batch.
    void GatherResume(Session& session);
    // The end of the core's turn: hands the batch to the lane's thread (or, for the core's own lane, fans
    // it out right here).
    void HandOver();

    // ---- The lane's thread ----
    // The session has frames for the core's thread (and its reader waits for GatherResume): they go with the
    // other reads of this lane that the core's thread has not taken yet.
    void GatherRead(Session& session);

    // ---- Any thread ----
    // The session has frames queued from outside the core's thread: its Flush() runs on this lane's thread
    // in the lane's next turn (or once the flush interval since the last one is over).
    void Schedule(std::shared_ptr<Session> session);

  private:
    void AddGathered(DeliveryBatch::Kind kind, Session& session, const SharedBytes& bytes);
    // The core's thread.
    void HandleReads();
    // The lane's thread.
    void Turn();
    void Fan(DeliveryBatch& batch);
    void MarkDue(std::shared_ptr<Session> session);
    void FlushDueSoon();
    void FlushDue();

    asio::io_context& io_;
    const std::chrono::microseconds interval_;
    CoreTurn& coreTurn_;
    const bool coreLane_;
    // The network core's thread: the batch of its current turn and a count of the batches handed over.
    DeliveryBatch gathering_;
    uint64_t batchNumber_ = 1;
    // Shared with the lane's thread.
    std::mutex mutex_;
    DeliveryBatch inbox_;                        // guarded by mutex_
    std::vector<std::shared_ptr<Session>> due_;  // guarded by mutex_: sessions scheduled from other threads
    bool posted_ = false;                        // guarded by mutex_: a Turn is on its way
    std::vector<std::shared_ptr<Session>> readsInbox_;  // guarded by mutex_: read, for the core's thread
    bool readsPosted_ = false;                          // guarded by mutex_: a HandleReads is on its way
    asio::io_context& core_;
    std::vector<std::shared_ptr<Session>> handling_;  // the core's thread
    // The lane's thread only.
    DeliveryBatch fanning_;
    std::vector<std::shared_ptr<Session>> taken_;
    std::vector<std::shared_ptr<Session>> dueNow_;  // sessions to flush, each once (Session::dueOnLane_)
    std::vector<std::shared_ptr<Session>> flushing_;
    asio::steady_timer timer_;
    bool timerArmed_ = false;
    Clock::time_point lastFlush_{};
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
