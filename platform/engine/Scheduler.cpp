/*
 * Drives coroutines from the frame clock. Start runs a routine to its first wait, and Tick later
 * resumes the innermost routine of each chain once its wait is over. Stopping only marks an entry;
 * Compact destroys ended entries once no resume is on the stack. `ticking_` counts the nested
 * ticks and resumes that hold this clean-up back.
 */
#include "platform/engine/Scheduler.h"

#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace engine {
namespace detail {
double GameTimeNow() { return Time().time; }
double RealTimeNow() { return Time().unscaledTime; }
std::uint64_t FrameNow() { return Time().frameCount; }
}  // namespace detail

namespace {

bool Ready(const RoutineWait& w) {
    const auto& t = Time();
    // A wait is never over in the frame that created it, so even WaitForSeconds(0) costs one
    // frame.
    if (w.kind != RoutineWait::Kind::None && t.frameCount <= w.frame) return false;
    switch (w.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame:
            return true;
        case RoutineWait::Kind::GameTime:
            // The small tolerance keeps rounding in the summed frame times from delaying the
            // resume by a frame.
            return t.time + 1e-9 >= w.deadline;
        case RoutineWait::Kind::RealTime:
            return t.unscaledTime + 1e-9 >= w.deadline;
        case RoutineWait::Kind::Until:
            return !w.until || w.until();
        case RoutineWait::Kind::Child:
            // The scheduler never resumes a waiting parent: the child's final suspension transfers
            // control straight to it.
            return false;
    }
    return true;
}

// In a chain of awaited routines only the innermost has a wait that can end, so that one is
// checked and resumed.
Routine::Handle Leaf(Routine::Handle h) {
    while (h && h.promise().child) h = h.promise().child;
    return h;
}

}  // namespace

Scheduler::~Scheduler() { Clear(); }

RoutineHandle Scheduler::Start(Routine routine, Component* owner) {
    if (!routine.Valid() || routine.Done()) return {};
    auto entry = std::make_unique<Entry>();
    entry->routine = std::move(routine);
    entry->owner = owner;
    entry->id = nextId_++;
    // Stays valid if the routine starts others and the vector grows, because entries live behind
    // unique_ptr.
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    Resume(e, e.routine.handle());
    const RoutineHandle handle{e.id};
    if (ticking_ == 0) Compact();
    return IsRunning(handle) ? handle : RoutineHandle{};
}

void Scheduler::Resume(Entry& entry, Routine::Handle leaf) {
    // While this is above zero Compact keeps the entry, since destroying a coroutine frame that is
    // executing is undefined behaviour.
    ++entry.resuming;
    ++ticking_;
    leaf.resume();
    --ticking_;
    --entry.resuming;
    auto& root = entry.routine.handle().promise();
    // Only the root's error is reported here; a child's error is rethrown in its parent, which may
    // catch it.
    if (root.done && root.error) {
        try {
            std::rethrow_exception(root.error);
        } catch (const std::exception& ex) {
            Log::Error(std::string("routine ended by an exception: ") + ex.what());
        } catch (...) {
            Log::Error("routine ended by an exception");
        }
        root.error = nullptr;
    }
}

void Scheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto& e : entries_) {
        if (e->id == handle.id) e->stopped = true;
    }
    if (ticking_ == 0) Compact();
}

void Scheduler::StopOwner(const Component* owner) {
    if (!owner) return;
    for (auto& e : entries_) {
        if (e->owner == owner) e->stopped = true;
    }
    if (ticking_ == 0) Compact();
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
    for (auto& e : entries_) {
        if (e->id == handle.id) return !e->stopped && !e->routine.Done();
    }
    return false;
}

std::size_t Scheduler::RunningCount() const {
    std::size_t n = 0;
    for (auto& e : entries_) n += (!e->stopped && !e->routine.Done()) ? 1 : 0;
    return n;
}

std::size_t Scheduler::RunningCount(const Component* owner) const {
    std::size_t n = 0;
    for (auto& e : entries_) n += (e->owner == owner && !e->stopped && !e->routine.Done()) ? 1 : 0;
    return n;
}

void Scheduler::Tick() {
    ++ticking_;
    // Routines started during this pass are appended past `count` and have already run to their
    // first wait. Nothing is erased while `ticking_` is raised, so the indices hold.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *entries_[i];
        if (e.stopped || e.routine.Done() || e.resuming > 0) continue;
        Routine::Handle leaf = Leaf(e.routine.handle());
        if (!Ready(leaf.promise().wait)) continue;
        // Cleared before resuming, because the routine stores its next wait in the same place.
        leaf.promise().wait = {};
        Resume(e, leaf);
    }
    --ticking_;
    Compact();
}

void Scheduler::Compact() {
    // Ended frames are destroyed after the list is settled: their destructors may start or
    // stop other routines.
    std::vector<std::unique_ptr<Entry>> dead;
    std::erase_if(entries_, [&dead](std::unique_ptr<Entry>& e) {
        if (e->resuming != 0 || !(e->stopped || e->routine.Done())) return false;
        dead.push_back(std::move(e));
        return true;
    });
    // Makes a Start or Stop called from a destructor leave its clean-up to a later Compact instead
    // of re-entering this one.
    ++ticking_;
    dead.clear();
    --ticking_;
}

void Scheduler::Clear() {
    // Destroying a frame can run destructors that stop other routines; take the list first.
    auto old = std::move(entries_);
    entries_.clear();
    old.clear();
}

}  // namespace engine
