#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Component;

// What a suspended routine waits for; checked once per frame by the scheduler.
struct RoutineWait {
    enum class Kind { None, NextFrame, GameTime, RealTime, Until, Child };
    Kind kind = Kind::None;
    double deadline = 0;          // GameTime / RealTime: resume when the clock reaches it
    std::uint64_t frame = 0;      // NextFrame: resume in a frame after this one
    std::function<bool()> until;  // Until: resume when it returns true
};

// A timed routine: a C++20 coroutine resumed by the engine's scheduler once per frame.
// A Routine object owns its coroutine frame; destroying it ends the routine at its current
// suspension point. Routines start running synchronously when they are started (up to their
// first wait), and a routine may co_await another Routine to run it to completion.
class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        std::coroutine_handle<promise_type> parent;
        std::coroutine_handle<promise_type> child;
        std::exception_ptr error;
        bool done = false;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                p.done = true;
                if (p.parent) {
                    p.parent.promise().child = {};
                    return p.parent;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.promise().done; }
    Handle handle() const { return handle_; }

    // Awaiting a routine runs it at once and resumes the awaiting routine when it ends.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() { return !child || child.promise().done; }
        std::coroutine_handle<> await_suspend(Handle parent) {
            child.promise().parent = parent;
            parent.promise().child = child;
            parent.promise().wait = RoutineWait{RoutineWait::Kind::Child, 0, 0, {}};
            return child;
        }
        void await_resume() {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    ChildAwaiter operator co_await() & { return {handle_}; }
    ChildAwaiter operator co_await() && { return {handle_}; }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Awaiters. Each stores its condition in the routine's promise and suspends.
namespace detail {
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const {}
};
double GameTimeNow();
double RealTimeNow();
std::uint64_t FrameNow();
}  // namespace detail

// Resumes in the next frame.
inline detail::WaitAwaiter NextFrame() { return {{RoutineWait::Kind::NextFrame, 0, detail::FrameNow(), {}}}; }
// Resumes in the first frame at which this many seconds of game time (scaled) have passed.
inline detail::WaitAwaiter WaitForSeconds(double seconds) {
    return {{RoutineWait::Kind::GameTime, detail::GameTimeNow() + seconds, detail::FrameNow(), {}}};
}
// Resumes after this many seconds of real time, whatever the time scale.
inline detail::WaitAwaiter WaitForRealSeconds(double seconds) {
    return {{RoutineWait::Kind::RealTime, detail::RealTimeNow() + seconds, detail::FrameNow(), {}}};
}
// Resumes in the first later frame in which the predicate holds.
// GCC 12 may destroy a lambda temporary inside a co_await expression twice: a predicate that
// captures owning objects (shared_ptr, strings) must be bound to a named awaiter first:
//     auto wait = WaitUntil([keep] { ... });
//     co_await wait;
inline detail::WaitAwaiter WaitUntil(std::function<bool()> pred) {
    return {{RoutineWait::Kind::Until, 0, detail::FrameNow(), std::move(pred)}};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> pred) {
    return WaitUntil([p = std::move(pred)] { return !p(); });
}

// Identifies one started routine; 0 is "none".
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
