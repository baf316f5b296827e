#pragma once

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/Event.h"

// Bindable values: plain field holders that push every change to the screen elements bound to
// them. A screen keeps its data in such holders and assigns them; the display follows.
//
//     uString title;  title.textComps = {titleLabel};
//     title.SetValue("Daily Bonus");        // the label shows it
//     uBool busy;     busy.onTrueObjects = {spinner};
//     busy.SetValue(false);                 // hidden, even though false is the default
//
// Holders live inside components; the owner forwards its VisitRefs to theirs.

// A scene component that reacts to a holder's value.
template <class T>
class IuVarHandler {
  public:
    virtual ~IuVarHandler() = default;
    virtual void Handle(const T& value) = 0;
};

template <class T>
class uVar {
  public:
    T m_value{};
    // Set by the first assignment; until then even an equal value is applied.
    bool init = false;
    // Scene-set handlers: components that implement IuVarHandler<T>; others are skipped.
    std::vector<engine::Component*> components;
    // Handlers added in code; they are handed the value when added only.
    std::vector<IuVarHandler<T>*> runtimeComponents;
    // Holders that mirror this one.
    std::vector<uVar*> linkedVars;
    engine::Event<> ValueChanged;
    engine::Event<T> ValueChangedTo;
    bool foldOutUI = false;

    uVar() = default;
    uVar(const uVar&) = default;
    uVar& operator=(const uVar&) = default;
    virtual ~uVar() = default;

    const T& Value() const { return m_value; }
    // Applies `v` unless the holder was assigned before and already holds it: handlers, mirrors,
    // the kind's own display, then ValueChanged and ValueChangedTo.
    void SetValue(const T& v) {
        if (init && m_value == v) return;
        m_value = v;
        init = true;
        for (engine::Component* c : components)
            if (auto* handler = dynamic_cast<IuVarHandler<T>*>(c)) handler->Handle(m_value);
        for (uVar* linked : linkedVars)
            if (linked && linked != this) linked->SetValue(m_value);
        OnValueChanged();
        ValueChanged.Invoke();
        ValueChangedTo.Invoke(m_value);
    }
    // Adds a code handler once and hands it the current value.
    void AddComponent(IuVarHandler<T>* handler) {
        if (!handler) return;
        if (std::find(runtimeComponents.begin(), runtimeComponents.end(), handler) == runtimeComponents.end())
            runtimeComponents.push_back(handler);
        handler->Handle(m_value);
    }
    void RemoveComponent(IuVarHandler<T>* handler) { std::erase(runtimeComponents, handler); }
    // Makes `other` mirror this holder and hands it the current value.
    void Link(uVar* other) {
        if (!other || other == this) return;
        if (std::find(linkedVars.begin(), linkedVars.end(), other) == linkedVars.end()) linkedVars.push_back(other);
        other->SetValue(m_value);
    }
    void Unlink(uVar* other) { std::erase(linkedVars, other); }
    // The value's text; kinds whose values have no stream form override it.
    virtual std::string ToString() const {
        if constexpr (requires(std::ostream & o, const T& t) { o << t; }) {
            std::ostringstream out;
            out << m_value;
            return out.str();
        } else {
            return {};
        }
    }
    virtual void VisitRefs(const engine::RefVisitor& v) {
        for (auto*& c : components) v(c);
    }

  protected:
    // The kind's own display step.
    virtual void OnValueChanged() {}
};

// Empty component kinds that scenes use as handler bases.
class uBoolComponent : public engine::Component, public IuVarHandler<bool> {};
class uColorComponent : public engine::Component, public IuVarHandler<engine::Color> {};
class uStringComponent : public engine::Component, public IuVarHandler<std::string> {};
class uNumberComponent : public engine::Component, public IuVarHandler<double> {};
