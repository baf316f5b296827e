#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace engine {

// A plain callback list. Listeners may be added or removed while it is being raised; those
// added during a raise are called from the next raise on. Copies start without listeners
// (listeners belong to whoever subscribed at run time, not to copied objects).
template <class... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;
    Event() = default;
    Event(const Event&) : Event() {}
    Event& operator=(const Event&) { return *this; }

    // Returns an id for RemoveListener.
    int AddListener(Listener fn) {
        entries_->push_back({nextId_, std::move(fn)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        for (auto& e : *entries_)
            if (e.id == id) e.fn = nullptr;
    }
    void RemoveAllListeners() {
        for (auto& e : *entries_) e.fn = nullptr;
    }
    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (auto& e : *entries_) n += e.fn ? 1 : 0;
        return n;
    }
    void Invoke(Args... args) {
        auto keep = entries_;  // survives a listener that destroys the owner of this event
        const std::size_t count = keep->size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i >= keep->size()) break;
            auto fn = (*keep)[i].fn;
            if (fn) fn(args...);
        }
        std::erase_if(*keep, [](const Entry& e) { return !e.fn; });
    }

  private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
    int nextId_ = 1;
};

}  // namespace engine
