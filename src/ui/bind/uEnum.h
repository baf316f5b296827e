#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Event.h"
#include "ui/switches/UISwitch.h"

// One condition of an enumeration switchboard: the objects and switches that belong to a value.
template <class E>
struct uEnumCond {
    E cond{};
    std::vector<engine::GameObject*> objects;
    std::vector<UISwitch*> switches;
};

// An enumeration value that switches groups of objects: the objects of the conditions that hold
// are shown, all others hidden; the switches of a holding condition are on, the others off.
// `names` are the enumeration's value names in declaration order (value i has name i).
template <class E>
class uEnum {
  public:
    E m_value{};
    engine::Event<> Updated;
    std::vector<uEnumCond<E>> conds;
    std::vector<std::string> names;

    uEnum() = default;
    explicit uEnum(std::vector<std::string> valueNames) : names(std::move(valueNames)) {}

    E value() const { return m_value; }
    void SetValue(E v) {
        m_value = v;
        if (!conds.empty()) {
            std::vector<engine::GameObject*> holding;
            for (const auto& c : conds)
                if (c.cond == v) holding.insert(holding.end(), c.objects.begin(), c.objects.end());
            for (const auto& c : conds) {
                const bool holds = c.cond == v;
                for (engine::GameObject* o : c.objects)
                    if (o) o->SetActive(holds || std::find(holding.begin(), holding.end(), o) != holding.end());
                for (UISwitch* s : c.switches)
                    if (s && s->isOn() != holds) s->Set(holds);
            }
        }
        Updated.Invoke();
    }
    // Selects the value named by `text`: an exact name, else one equal ignoring case, else the
    // best partial match, else (also for an empty text) the last value.
    void SetValue(std::string_view text) { SetValue(Parse(text)); }

    E Parse(std::string_view text) const {
        if (names.empty()) return E{};
        const auto last = static_cast<E>(names.size() - 1);
        if (text.empty()) return last;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == text) return static_cast<E>(i);
        const std::string lowered = Lower(text);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (Lower(names[i]) == lowered) return static_cast<E>(i);
        for (int pass = 0; pass < 3; ++pass) {
            const std::string t = Prepare(text, pass);
            int best = -1;
            std::size_t bestScore = 0;
            for (std::size_t i = 0; i < names.size(); ++i) {
                const std::string n = Prepare(names[i], pass);
                std::size_t score = 0;
                if (!n.empty() && t.find(n) != std::string::npos)
                    score = n.size();
                else if (!t.empty() && n.find(t) != std::string::npos)
                    score = t.size();
                if (score > bestScore) {
                    bestScore = score;
                    best = static_cast<int>(i);
                }
            }
            if (best >= 0) return static_cast<E>(best);
        }
        return last;
    }

    void VisitRefs(const engine::RefVisitor& v) {
        for (auto& c : conds) {
            for (auto*& o : c.objects) v(o);
            for (auto*& s : c.switches) v(s);
        }
    }

  private:
    static std::string Lower(std::string_view s) {
        std::string out(s);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    }
    // Pass 0: as written; 1: ignoring case; 2: ignoring case, "_" and spaces.
    static std::string Prepare(std::string_view s, int pass) {
        if (pass == 0) return std::string(s);
        std::string out = Lower(s);
        if (pass == 2) std::erase_if(out, [](char c) { return c == '_' || c == ' '; });
        return out;
    }
};
