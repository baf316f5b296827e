#pragma once

// A list of callbacks for one kind of event. Handlers may add or remove handlers (themselves included)
// while the event is being raised: a handler removed during a raise is not called after its removal, and
// one added during a raise is called from the next raise on.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace gs {

using ListenerId = uint64_t;

template <class Event>
class Signal {
  public:
    using Handler = std::function<void(const Event&)>;

    // Returns an id for Remove; ids are never 0.
    ListenerId Add(Handler handler) {
        auto slot = std::make_shared<Slot>(Slot{++lastId_, std::move(handler), true});
        slots_.push_back(slot);
        return slot->id;
    }

    // Returns whether the id was registered.
    bool Remove(ListenerId id) {
        for (auto it = slots_.begin(); it != slots_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->active = false;
                slots_.erase(it);
                return true;
            }
        }
        return false;
    }

    void Clear() {
        for (auto& slot : slots_) {
            slot->active = false;
        }
        slots_.clear();
    }

    size_t Count() const { return slots_.size(); }

    // Calls the handlers in the order they were added.
    void Raise(const Event& event) const {
        const auto snapshot = slots_;
        for (const auto& slot : snapshot) {
            if (slot->active) {
                slot->handler(event);
            }
        }
    }

  private:
    struct Slot {
        ListenerId id;
        Handler handler;
        bool active;
    };

    std::vector<std::shared_ptr<Slot>> slots_;
    ListenerId lastId_ = 0;
};

}  // namespace gs
