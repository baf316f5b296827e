#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/anim/uAnimator.h"

// Changes the value an animator passes to one of its components, e.g. to stagger several.
class ComponentAnimatorValueModifier {
  public:
    virtual ~ComponentAnimatorValueModifier() = default;
    virtual float GetModifiedValue(int componentIndex, int totalComponents, float value) const = 0;
};
using ValueModifiers = std::vector<std::shared_ptr<const ComponentAnimatorValueModifier>>;

// A key of a state animation: the point on the 0–1 axis where the state is reached.
struct ComponentAnimatorState {
    float value = 0;
    ValueModifiers valueModifiers;
};

template <class TState>
struct ComponentAnimatorProperties {
    std::vector<TState> states;
    ValueModifiers valueModifiers;

    // What the editor gives a properties object with fewer than two states: states at 0 and 1.
    void EnsureTwoStates() {
        while (states.size() < 2) {
            TState s{};
            s.value = states.empty() ? 0.f : 1.f;
            states.push_back(s);
        }
    }
};

// Blends each of its components between the two states around the value. The kind supplies
// AnimateComponent(component, s1, s2, f).
template <class TComponent, class TState, class TProperties = ComponentAnimatorProperties<TState>>
class ComponentAnimator : public uAnimator {
  public:
    TProperties properties;
    std::vector<TComponent*> components;
    bool statesSorted = false;

    void VisitRefs(const engine::RefVisitor& v) override {
        for (auto*& c : components) v(c);
    }

  protected:
    virtual void AnimateComponent(TComponent* component, const TState& s1, const TState& s2, float f) = 0;

    // Nothing without states or components. The states are sorted by value the first time.
    void Animate(float value) override {
        auto& states = properties.states;
        if (states.empty() || components.empty()) return;
        if (!statesSorted) {
            std::stable_sort(states.begin(), states.end(),
                             [](const TState& a, const TState& b) { return a.value < b.value; });
            statesSorted = true;
        }
        const int n = static_cast<int>(components.size());
        for (int i = 0; i < n; ++i) {
            float v = value;
            for (const auto& m : properties.valueModifiers)
                if (m) v = m->GetModifiedValue(i, n, v);
            std::size_t a = 0, b = states.size() - 1;
            if (states.size() > 2) {
                std::size_t k = 0;
                while (k < states.size() && states[k].value < v) ++k;
                if (k < states.size()) {
                    a = k == 0 ? 0 : k - 1;
                    b = k == 0 ? 0 : k;
                }
                const float span = states[b].value - states[a].value;
                v = span == 0 ? 0.f : (v - states[a].value) / span;
            }
            for (const auto& m : states[b].valueModifiers)
                if (m) v = m->GetModifiedValue(i, n, v);
            if (components[i]) AnimateComponent(components[i], states[a], states[b], v);
        }
    }
};
