/*
 * Moves frames from the core's thread to the threads that own the sockets, and lists of sessions
 * with reads the other way. What the core gathers during a turn waits in gathering_ without a
 * lock; CoreTurn::End then has each such lane hand it over, and the lane's thread fans it out and
 * flushes. Lists cross threads under mutex_, each with a flag that prevents a second post while
 * one is pending. The handlers capture a bare `this`, so the Lane or CoreTurn must still exist
 * when they run.
 */
#include "server/net/Lanes.h"

#include <asio/post.hpp>

#include "server/net/Log.h"
#include "server/net/Session.h"

namespace server::net {

void DeliveryBatch::Clear() {
    frames.clear();
    recipients.clear();
    sessions.clear();
}

// Frames refer to recipients by index, so the incoming ones shift by the number already here: with
// 5 recipients present, a frame with first 0 and count 3 becomes first 5 and covers 5 to 7.
void DeliveryBatch::Append(DeliveryBatch& other) {
    const auto offset = static_cast<uint32_t>(recipients.size());
    for (Frame& frame : other.frames) {
        frames.push_back(Frame{frame.kind, std::move(frame.bytes), frame.first + offset, frame.count});
    }
    recipients.insert(recipients.end(), other.recipients.begin(), other.recipients.end());
    for (auto& session : other.sessions) {
        sessions.push_back(std::move(session));
    }
    other.Clear();
}

void CoreTurn::AtEnd(Lane& lane) {
    lanes_.push_back(&lane);
    if (!std::exchange(posted_, true)) {
        // Posted from the core's thread, this runs after every handler already queued there: the turn.
        asio::post(core_, [this] { End(); });
    }
}

void CoreTurn::End() {
    // Reset and swapped before the loop, so that a lane calling AtEnd during a hand-over lands in
    // the new lanes_ with its own post, not in the vector being walked.
    posted_ = false;
    ending_.swap(lanes_);
    for (Lane* lane : ending_) {
        lane->HandOver();
    }
    ending_.clear();
}

Lane::Lane(asio::io_context& io, std::chrono::microseconds flushInterval, CoreTurn& coreTurn, asio::io_context& core)
    : io_(io),
      interval_(flushInterval),
      coreTurn_(coreTurn),
      coreLane_(&io == &core),
      core_(core),
      timer_(io) {}

void Lane::Gather(Session& session, const SharedBytes& bytes) {
    AddGathered(DeliveryBatch::Kind::Bytes, session, bytes);
}

void Lane::GatherClose(Session& session) { AddGathered(DeliveryBatch::Kind::Close, session, SharedBytes()); }

void Lane::GatherResume(Session& session) { AddGathered(DeliveryBatch::Kind::Resume, session, SharedBytes()); }

void Lane::AddGathered(DeliveryBatch::Kind kind, Session& session, const SharedBytes& bytes) {
    if (gathering_.Empty()) {
        coreTurn_.AtEnd(*this);
    }
    auto& frames = gathering_.frames;
    const auto index = static_cast<uint32_t>(gathering_.recipients.size());
    // The readers of one broadcast on this lane share one entry (and one reference to the bytes).
    if (frames.empty() || frames.back().kind != kind || frames.back().bytes.data() != bytes.data()) {
        // Only the last entry is compared, and by address, so frames keep their order: X, Y, X
        // makes three entries. A buffer for recipients 4, 5 and 6 in a row becomes first 4, count
        // 3; the count starts at 0 because it is raised below in both cases.
        frames.push_back(DeliveryBatch::Frame{kind, bytes, index, 0});
    }
    ++frames.back().count;
    gathering_.recipients.push_back(&session);
    if (session.gatheredIn_ != batchNumber_) {
        session.gatheredIn_ = batchNumber_;
        gathering_.sessions.push_back(session.shared_from_this());
    }
}

void Lane::HandOver() {
    if (gathering_.Empty()) {
        return;
    }
    // Without a new number, a session stamped in this batch would be left out of the next batch's
    // `sessions`, and nothing there would keep it alive.
    ++batchNumber_;
    if (coreLane_) {
        Fan(gathering_);
        gathering_.Clear();
        FlushDueSoon();
        return;
    }
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        if (inbox_.Empty()) {
            std::swap(inbox_, gathering_);  // gathering_ takes the emptied buffers of an earlier batch
        } else {
            inbox_.Append(gathering_);  // the lane's thread has not taken the last one yet
        }
        post = !std::exchange(posted_, true);
    }
    if (post) {
        asio::post(io_, [this] { Turn(); });
    }
}

void Lane::Schedule(std::shared_ptr<Session> session) {
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        due_.push_back(std::move(session));
        post = !std::exchange(posted_, true);
    }
    if (post) {
        asio::post(io_, [this] { Turn(); });
    }
}

void Lane::GatherRead(Session& session) {
    // Handed over at once when the core's thread has no list of this lane's reads on its way; otherwise it
    // joins that list, which grows for as long as the core's thread is busy (one lock per read, taken by the
    // core's thread once per list).
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        readsInbox_.push_back(session.shared_from_this());
        post = !std::exchange(readsPosted_, true);
    }
    if (post) {
        asio::post(core_, [this] { HandleReads(); });
    }
}

void Lane::HandleReads() {
    {
        std::lock_guard lock(mutex_);
        // Swapped and cleared under one lock: a read added later finds readsPosted_ false and
        // posts again, so none is left waiting.
        handling_.swap(readsInbox_);
        readsPosted_ = false;
    }
    for (const auto& session : handling_) {
        session->HandleReadOnCore();
    }
    handling_.clear();
}

void Lane::Turn() {
    {
        std::lock_guard lock(mutex_);
        std::swap(fanning_, inbox_);
        taken_.swap(due_);
        posted_ = false;
    }
    Fan(fanning_);
    fanning_.Clear();
    for (auto& session : taken_) {
        MarkDue(std::move(session));
    }
    taken_.clear();
    FlushDueSoon();
}

// Frames run in the order gathered, so a Close comes after the bytes queued before it. The session
// references are moved out at the end, which leaves the batch fit only for Clear.
void Lane::Fan(DeliveryBatch& batch) {
    for (const DeliveryBatch::Frame& frame : batch.frames) {
        for (uint32_t i = frame.first; i < frame.first + frame.count; ++i) {
            Session* session = batch.recipients[i];
            switch (frame.kind) {
                case DeliveryBatch::Kind::Bytes:
                    session->QueueOnLane(frame.bytes);
                    break;
                case DeliveryBatch::Kind::Close:
                    session->CloseOnLane();
                    break;
                case DeliveryBatch::Kind::Resume:
                    session->ResumeOnLane();
                    break;
            }
        }
    }
    for (auto& session : batch.sessions) {
        MarkDue(std::move(session));
    }
}

void Lane::MarkDue(std::shared_ptr<Session> session) {
    if (!std::exchange(session->dueOnLane_, true)) {
        dueNow_.push_back(std::move(session));
    }
}

void Lane::FlushDueSoon() {
    if (dueNow_.empty()) {
        return;
    }
    // With an interval of 500 microseconds and a flush at 1000, a turn at 1200 arms the timer for
    // 1500, and one at 1400 only leaves its sessions in dueNow_ for it.
    if (interval_.count() > 0) {
        const Clock::time_point next = lastFlush_ + interval_;
        if (Clock::now() < next) {
            if (!std::exchange(timerArmed_, true)) {
                timer_.expires_at(next);
                timer_.async_wait([this](const asio::error_code&) {
                    timerArmed_ = false;
                    FlushDue();
                });
            }
            return;
        }
    }
    FlushDue();
}

void Lane::FlushDue() {
    lastFlush_ = Clock::now();
    flushing_.swap(dueNow_);
    for (const auto& session : flushing_) {
        session->dueOnLane_ = false;
        session->Flush();
    }
    flushing_.clear();  // keeps its capacity: no allocation in the next turns
}

ConnectionThreads::ConnectionThreads(int count) {
    for (int i = 0; i < count; ++i) {
        contexts_.push_back(std::make_unique<asio::io_context>(1));
    }
}

ConnectionThreads::~ConnectionThreads() { Stop(); }

std::vector<asio::io_context*> ConnectionThreads::Contexts() const {
    std::vector<asio::io_context*> contexts;
    for (const auto& context : contexts_) {
        contexts.push_back(context.get());
    }
    return contexts;
}

void ConnectionThreads::Start() {
    if (!threads_.empty()) {
        return;
    }
    guards_.clear();
    for (auto& context : contexts_) {
        // A stopped context returns from run() at once until it is restarted, and the guard keeps
        // run() from returning while nothing is queued.
        context->restart();
        guards_.emplace_back(asio::make_work_guard(*context));
        threads_.emplace_back([io = context.get()] {
            try {
                io->run();
            } catch (const std::exception& e) {
                LogError(std::string("connection thread: ") + e.what());
            }
        });
    }
}

void ConnectionThreads::Stop() {
    for (auto& guard : guards_) {
        guard.reset();
    }
    // Every context is told to stop before the first join, so the threads wind down together. Not
    // to be called from one of these threads, which would then join itself.
    for (auto& context : contexts_) {
        context->stop();
    }
    for (auto& thread : threads_) {
        thread.join();
    }
    threads_.clear();
    guards_.clear();
}

int ThreadsFor(int setting) {
    if (setting > 0) {
        return setting;
    }
    // hardware_concurrency() may return 0 when the count is unknown; one thread is used then.
    // Negative settings count as 0.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

}  // namespace server::net
