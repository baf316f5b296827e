#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/engine/Routine.h"

namespace engine {

// Runs timed routines: each is started at once (up to its first wait) and then resumed once
// per frame, in the order the routines were started, whenever its wait is over.
class Scheduler {
  public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // Starts `routine` for `owner` (may be null). Returns a null handle when it already ended.
    RoutineHandle Start(Routine routine, Component* owner);
    // Ends the routine; a routine may stop itself (it ends at its next suspension).
    void Stop(RoutineHandle handle);
    // Ends every routine of this owner.
    void StopOwner(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    std::size_t RunningCount() const;
    std::size_t RunningCount(const Component* owner) const;

    // Resumes every routine whose wait is over. Called once per frame.
    void Tick();
    // Ends every routine (engine shutdown).
    void Clear();

  private:
    struct Entry {
        Routine routine;
        Component* owner = nullptr;
        std::uint64_t id = 0;
        bool stopped = false;
        int resuming = 0;
    };
    void Resume(Entry& entry, Routine::Handle leaf);
    void Compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t nextId_ = 1;
    int ticking_ = 0;
};

}  // namespace engine
