#pragma once

#include <utility>

#include "platform/engine/ui/Event.h"

// A listener on a long-lived (static) event that a component holds while it is enabled. It is
// removed by Reset and, at the latest, when the holder is destroyed: an engine that shuts down
// destroys its objects without disabling them, and a static event must not keep calling them.
// A copy starts empty (a copied component subscribes on its own). Not for events that may die
// before the holder (a button's click list): those are removed in OnDisable.
template <class... Args>
class Subscription {
  public:
    using Event = engine::Event<Args...>;

    Subscription() = default;
    Subscription(const Subscription&) {}
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Set(Event& event, typename Event::Listener listener) {
        Reset();
        event_ = &event;
        id_ = event.AddListener(std::move(listener));
    }
    void Reset() {
        if (event_) event_->RemoveListener(id_);
        event_ = nullptr;
        id_ = 0;
    }
    bool active() const { return event_ != nullptr; }

  private:
    Event* event_ = nullptr;
    int id_ = 0;
};
