#include "util/Delayed.h"

#include "platform/engine/Log.h"

namespace Delayed {

void ActionBase::Invoke() {
    std::shared_ptr<ActionBase> self = weak_from_this().lock();
    if (!self) {
        engine::Log::Error("a deferred call must be owned by a shared_ptr to run");
        return;
    }
    const std::uint64_t run = ++runs_;
    // A call without delay runs inside Start, which then returns a null handle.
    const HostRoutine started = CommonHost::Start(Run(std::move(self), run));
    if (runs_ == run) cr = started;
}

void ActionBase::CancelAction() {
    if (cr) CommonHost::Stop(cr);
    cr = {};
    ClearFunction();
}

engine::Routine ActionBase::Run(std::shared_ptr<ActionBase> self, std::uint64_t run) {
    if (self->delay > 0) co_await engine::WaitForSeconds(self->delay);
    // Only the latest run owns `cr`; an earlier one ending leaves it alone.
    struct ClearOnExit {
        ActionBase& action;
        std::uint64_t run;
        ~ClearOnExit() {
            if (action.runs_ == run) action.cr = {};
        }
    } clear{*self, run};
    if (self->HasFunction()) self->Call();
}

}  // namespace Delayed
