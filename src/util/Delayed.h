#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/engine/Routine.h"
#include "util/CommonHost.h"

// Deferred calls: run a callback after a delay in game time, on CommonHost, so that the call
// survives scene loads and the object that asked for it.
//
//     auto call = Delayed::Function([] { ... }, 0.5f);
//     call->CancelAction();  // before it fired: it never fires
//
// With a delay of 0 (or less) the callback runs before Function returns. A callback that
// throws ends only its own call (the scheduler logs it).
namespace Delayed {

// The handle of one deferred call. It lives while someone holds it or its routine runs, so it
// is always owned by a shared_ptr (Function makes it so).
class ActionBase : public std::enable_shared_from_this<ActionBase> {
  public:
    ActionBase(const ActionBase&) = delete;
    ActionBase& operator=(const ActionBase&) = delete;
    virtual ~ActionBase() = default;

    float delay = 0;  // seconds of game time
    HostRoutine cr;   // the running routine, or none

    // Starts a run on CommonHost and keeps it in `cr`; each call starts a further, independent
    // run. Needs shared ownership of the action (logs and does nothing without it).
    void Invoke();
    // Stops the running routine, then clears `cr` and the callback: the call never fires.
    void CancelAction();

  protected:
    explicit ActionBase(float delaySeconds) : delay(delaySeconds) {}
    virtual bool HasFunction() const = 0;
    virtual void Call() = 0;
    virtual void ClearFunction() = 0;

  private:
    static engine::Routine Run(std::shared_ptr<ActionBase> self, std::uint64_t run);
    std::uint64_t runs_ = 0;
};

template <class... Ts>
class Action;

template <>
class Action<> : public ActionBase {
  public:
    Action(std::function<void()> fn, float delaySeconds) : ActionBase(delaySeconds), function(std::move(fn)) {}
    std::function<void()> function;

  protected:
    bool HasFunction() const override { return static_cast<bool>(function); }
    void Call() override { function(); }
    void ClearFunction() override { function = nullptr; }
};

template <class T1>
class Action<T1> : public ActionBase {
  public:
    Action(std::function<void(T1)> fn, T1 p, float delaySeconds)
        : ActionBase(delaySeconds), function(std::move(fn)), param(std::move(p)) {}
    std::function<void(T1)> function;
    T1 param;

  protected:
    bool HasFunction() const override { return static_cast<bool>(function); }
    void Call() override { function(param); }
    void ClearFunction() override { function = nullptr; }
};

template <class T1, class T2>
class Action<T1, T2> : public ActionBase {
  public:
    Action(std::function<void(T1, T2)> fn, T1 p1, T2 p2, float delaySeconds)
        : ActionBase(delaySeconds), function(std::move(fn)), param1(std::move(p1)), param2(std::move(p2)) {}
    std::function<void(T1, T2)> function;
    T1 param1;
    T2 param2;

  protected:
    bool HasFunction() const override { return static_cast<bool>(function); }
    void Call() override { function(param1, param2); }
    void ClearFunction() override { function = nullptr; }
};

template <class T1, class T2, class T3>
class Action<T1, T2, T3> : public ActionBase {
  public:
    Action(std::function<void(T1, T2, T3)> fn, T1 p1, T2 p2, T3 p3, float delaySeconds)
        : ActionBase(delaySeconds),
          function(std::move(fn)),
          param1(std::move(p1)),
          param2(std::move(p2)),
          param3(std::move(p3)) {}
    std::function<void(T1, T2, T3)> function;
    T1 param1;
    T2 param2;
    T3 param3;

  protected:
    bool HasFunction() const override { return static_cast<bool>(function); }
    void Call() override { function(param1, param2, param3); }
    void ClearFunction() override { function = nullptr; }
};

template <class T1, class T2, class T3, class T4>
class Action<T1, T2, T3, T4> : public ActionBase {
  public:
    Action(std::function<void(T1, T2, T3, T4)> fn, T1 p1, T2 p2, T3 p3, T4 p4, float delaySeconds)
        : ActionBase(delaySeconds),
          function(std::move(fn)),
          param1(std::move(p1)),
          param2(std::move(p2)),
          param3(std::move(p3)),
          param4(std::move(p4)) {}
    std::function<void(T1, T2, T3, T4)> function;
    T1 param1;
    T2 param2;
    T3 param3;
    T4 param4;

  protected:
    bool HasFunction() const override { return static_cast<bool>(function); }
    void Call() override { function(param1, param2, param3, param4); }
    void ClearFunction() override { function = nullptr; }
};

namespace detail {
template <class T>
using Arg = std::type_identity_t<T>;

template <class A, class... Args>
std::shared_ptr<A> MakeAndInvoke(Args&&... args) {
    auto action = std::make_shared<A>(std::forward<Args>(args)...);
    action->Invoke();
    return action;
}
}  // namespace detail

// Calls `function` after `delay` seconds of game time (at once when `delay` <= 0). The
// argument values are copied when the call is made and passed to the callback when it fires.
inline std::shared_ptr<Action<>> Function(std::function<void()> function, float delay) {
    return detail::MakeAndInvoke<Action<>>(std::move(function), delay);
}

template <class T1>
std::shared_ptr<Action<T1>> Function(std::function<void(detail::Arg<T1>)> function, T1 param, float delay) {
    return detail::MakeAndInvoke<Action<T1>>(std::move(function), std::move(param), delay);
}

template <class T1, class T2>
std::shared_ptr<Action<T1, T2>> Function(std::function<void(detail::Arg<T1>, detail::Arg<T2>)> function, T1 param1,
                                         T2 param2, float delay) {
    return detail::MakeAndInvoke<Action<T1, T2>>(std::move(function), std::move(param1), std::move(param2), delay);
}

template <class T1, class T2, class T3>
std::shared_ptr<Action<T1, T2, T3>> Function(
    std::function<void(detail::Arg<T1>, detail::Arg<T2>, detail::Arg<T3>)> function, T1 param1, T2 param2, T3 param3,
    float delay) {
    return detail::MakeAndInvoke<Action<T1, T2, T3>>(std::move(function), std::move(param1), std::move(param2),
                                                     std::move(param3), delay);
}

template <class T1, class T2, class T3, class T4>
std::shared_ptr<Action<T1, T2, T3, T4>> Function(
    std::function<void(detail::Arg<T1>, detail::Arg<T2>, detail::Arg<T3>, detail::Arg<T4>)> function, T1 param1,
    T2 param2, T3 param3, T4 param4, float delay) {
    return detail::MakeAndInvoke<Action<T1, T2, T3, T4>>(std::move(function), std::move(param1), std::move(param2),
                                                         std::move(param3), std::move(param4), delay);
}

}  // namespace Delayed
