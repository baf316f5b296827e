#pragma once

// A small value-or-error result, so that the library reports failures as values (the toolchain has no
// std::expected yet). Expected<const T&, E> refers to a value owned elsewhere, for getters that must not copy.

#include <cassert>
#include <utility>
#include <variant>

namespace gs {

// Wraps an error so that Expected<T, E> can be built from it even when T and E are the same type.
template <class E>
struct Unexpected {
    E error;
};

template <class E>
Unexpected<std::decay_t<E>> MakeUnexpected(E&& error) {
    return {std::forward<E>(error)};
}

template <class T, class E>
class Expected {
  public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <class G>
    Expected(Unexpected<G> error) : state_(std::in_place_index<1>, std::move(error.error)) {}

    bool HasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return HasValue(); }

    // Precondition for Value and the operators: HasValue(). For Error: !HasValue().
    T& Value() & {
        assert(HasValue());
        return *std::get_if<0>(&state_);
    }
    const T& Value() const& {
        assert(HasValue());
        return *std::get_if<0>(&state_);
    }
    T&& Value() && {
        assert(HasValue());
        return std::move(*std::get_if<0>(&state_));
    }
    const E& Error() const {
        assert(!HasValue());
        return *std::get_if<1>(&state_);
    }
    T ValueOr(T fallback) const { return HasValue() ? Value() : fallback; }

    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }

  private:
    std::variant<T, E> state_;
};

template <class T, class E>
class Expected<const T&, E> {
  public:
    Expected(const T& value) : state_(std::in_place_index<0>, &value) {}
    template <class G>
    Expected(Unexpected<G> error) : state_(std::in_place_index<1>, std::move(error.error)) {}

    bool HasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return HasValue(); }

    const T& Value() const {
        assert(HasValue());
        return **std::get_if<0>(&state_);
    }
    const E& Error() const {
        assert(!HasValue());
        return *std::get_if<1>(&state_);
    }
    // A copy of the value, or the fallback on error.
    T ValueOr(T fallback) const { return HasValue() ? Value() : std::move(fallback); }
    // Returns a pointer to the value, or null on error, for callers that prefer a null check.
    const T* Get() const { return HasValue() ? &Value() : nullptr; }

    const T& operator*() const { return Value(); }
    const T* operator->() const { return &Value(); }

  private:
    std::variant<const T*, E> state_;
};

template <class E>
class Expected<void, E> {
  public:
    Expected() = default;
    template <class G>
    Expected(Unexpected<G> error) : error_(std::move(error.error)), failed_(true) {}

    bool HasValue() const { return !failed_; }
    explicit operator bool() const { return HasValue(); }
    const E& Error() const {
        assert(failed_);
        return error_;
    }

  private:
    E error_{};
    bool failed_ = false;
};

}  // namespace gs
