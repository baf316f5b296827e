/*
 * Turns the target and condition fields of a request into searches of the engine's object tree,
 * and found objects back into JSON. Parsing comes first and touches no engine state; the parsed
 * target then drives a fresh walk of the tree, taken in reverse drawing order. Taps and conditions
 * both go through that search, so they agree on which match is on top. The results are plain
 * pointers into the tree, which keeps ownership, so they must not outlive the objects. The one
 * thing kept between calls is the process-wide list of description hooks.
 */
#include "app/DriverQuery.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

namespace app::driver {
namespace {

using json = nlohmann::ordered_json;

// A function-local static is built on first use, so a hook can be registered even while other
// static objects are still being initialised. The list has no lock.
std::vector<ObjectFieldHook>& Hooks() {
    static std::vector<ObjectFieldHook> hooks;
    return hooks;
}

// Numbers in answers are rounded to four decimals so that 0.1f reads as 0.1.
double Round(float v) { return std::round(static_cast<double>(v) * 1e4) / 1e4; }

// The parent goes in before its children, which gives the drawing order. Returning early on a
// destroyed object leaves out its whole subtree, not just the object itself.
void Collect(engine::GameObject* o, std::vector<engine::GameObject*>& out) {
    if (o->destroyed()) return;
    out.push_back(o);
    for (auto& ch : o->children()) Collect(ch.get(), out);
}

bool Live(const engine::Component& c) { return !c.destroyed(); }

// The check of the kind tag is what makes the static cast valid. The first live, enabled group on
// the object decides; a disabled one counts as no group.
const engine::CanvasGroup* GroupOn(const engine::GameObject& o) {
    for (auto& c : o.components())
        if (c->kind() == engine::Component::Kind::Group && Live(*c) && c->enabled())
            return static_cast<const engine::CanvasGroup*>(c.get());
    return nullptr;
}

// The product of the fade groups' alphas on the object and above it; nothing when there is none.
std::optional<float> GroupAlpha(const engine::GameObject& object) {
    // The value stays empty until a group is found, so "no group" differs from an alpha of 1.
    // Groups of 0.5 on the object and 0.5 on its parent give 0.25.
    std::optional<float> alpha;
    for (const engine::GameObject* o = &object; o; o = o->parent())
        if (const auto* g = GroupOn(*o)) alpha = alpha.value_or(1.f) * g->alpha;
    return alpha;
}

// Gives an empty string both for an object without a button and for a button without a label.
std::string LabelText(const engine::GameObject& o) {
    const auto* button = o.GetComponent<engine::Button>();
    if (!button) return {};
    const engine::Text* label = button->Label();
    return label ? label->PlainText() : std::string();
}

}  // namespace

// Writes `out` on success alone, so a caller's earlier target survives a failed parse. `error` may
// be null.
bool ParseTarget(const json& j, Target& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s.empty()) return fail("empty target");
        // The leading slash has to be tested first, because a full path also contains a slash and
        // would otherwise be taken for a suffix.
        if (s.front() == '/') {
            out = {Target::Kind::Path, s};
        } else if (s.find('/') != std::string::npos) {
            out = {Target::Kind::PathSuffix, s};
        } else {
            out = {Target::Kind::Name, s};
        }
        return true;
    }
    if (j.is_object()) {
        // When both keys are present "label" wins and "component" is not looked at. Unlike a plain
        // string target, an empty label or component value is accepted here.
        if (j.contains("label")) {
            if (!j["label"].is_string()) return fail("\"label\" must be a string");
            out = {Target::Kind::Label, j["label"].get<std::string>()};
            return true;
        }
        if (j.contains("component")) {
            if (!j["component"].is_string()) return fail("\"component\" must be a string");
            out = {Target::Kind::Component, j["component"].get<std::string>()};
            return true;
        }
        return fail("a target object needs \"label\" or \"component\"");
    }
    if (j.is_null()) return fail("missing target");
    return fail("a target is a name, a path, or an object with \"label\" or \"component\"");
}

std::vector<engine::GameObject*> ObjectsInDrawingOrder(const engine::Engine& engine) {
    std::vector<engine::GameObject*> out;
    for (auto* root : engine.Roots()) Collect(root, out);
    return out;
}

bool Matches(const engine::GameObject& object, const Target& target) {
    switch (target.kind) {
        case Target::Kind::Name:
            return object.name() == target.value;
        case Target::Kind::Path:
            return object.Path() == target.value;
        case Target::Kind::PathSuffix:
            // The added slash makes the suffix start at a whole name: "Panel/ok" matches
            // "/Canvas/Panel/ok" but not "/Canvas/SidePanel/ok".
            return object.Path().ends_with("/" + target.value);
        // The match is the object that carries the button, not the one that carries its text.
        case Target::Kind::Label: {
            const auto* button = object.GetComponent<engine::Button>();
            const engine::Text* label = button ? button->Label() : nullptr;
            return label && label->PlainText() == target.value;
        }
        case Target::Kind::Component:
            return std::any_of(object.components().begin(), object.components().end(),
                               [&](auto& c) { return Live(*c) && c->TypeName() == target.value; });
    }
    return false;
}

// Walking the list backwards puts later siblings before earlier ones and children before their
// parent, so the first entry is the one drawn last.
std::vector<engine::GameObject*> FindTargets(const engine::Engine& engine, const Target& target) {
    std::vector<engine::GameObject*> out;
    const auto all = ObjectsInDrawingOrder(engine);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (Matches(**it, target)) out.push_back(*it);
    return out;
}

// The input field is asked first, so an object with both components reports the field's text. An
// empty field yields an empty string, which still counts as having text.
std::optional<std::string> ObjectText(const engine::GameObject& object) {
    if (const auto* field = object.GetComponent<engine::InputField>()) return field->text();
    if (const auto* text = object.GetComponent<engine::Text>()) return text->PlainText();
    return std::nullopt;
}

json DescribeObject(const engine::GameObject& o) {
    json j = json::object();
    j["path"] = o.Path();
    j["name"] = o.name();
    json components = json::array();
    for (auto& c : o.components())
        if (Live(*c)) components.push_back(std::string(c->TypeName()));
    j["components"] = std::move(components);
    // "active" is the object's own switch, while "visible" also depends on its ancestors: an
    // active object under an inactive parent shows true and false.
    j["active"] = o.activeSelf();
    j["visible"] = o.activeInHierarchy();
    // The laid-out rectangle on the screen (the bounding box when turned), from the top left: the
    // layout's world space grows upwards from the bottom left.
    const engine::Rect r = o.WorldRect();
    const engine::Engine* engine = engine::Engine::Current();
    const float screenHeight = engine ? engine->screenSize().y : 0;
    // Flips the y axis by measuring from the rectangle's top edge: on a screen 1080 high, y 100
    // and height 50 give 1080 - 150 = 930. Without a current engine the height counts as 0, so the
    // same rectangle gives -150.
    j["rect"] = {Round(r.x), Round(screenHeight - (r.y + r.h)), Round(r.w), Round(r.h)};
    if (auto text = ObjectText(o)) j["text"] = *text;
    if (const auto* s = o.GetComponent<engine::Selectable>()) j["interactable"] = s->IsInteractable();
    if (const auto* t = o.GetComponent<engine::Toggle>()) j["on"] = t->isOn();
    if (const auto* d = o.GetComponent<engine::Dropdown>()) {
        j["index"] = d->value();
        j["options"] = d->options;
    }
    if (const auto* img = o.GetComponent<engine::Image>()) {
        j["fill"] = Round(img->fillAmount);
        j["color"] = {Round(img->color.r), Round(img->color.g), Round(img->color.b), Round(img->color.a)};
        if (!img->sprite.empty()) j["sprite"] = img->sprite;
    }
    const engine::Vec3 p = o.position();
    j["position"] = {Round(p.x), Round(p.y)};
    const engine::Vec3 s = o.lossyScale();
    j["scale"] = {Round(s.x), Round(s.y)};
    if (auto alpha = GroupAlpha(o)) j["alpha"] = Round(*alpha);
    // Hooks come last and get the finished object by reference, so they can replace built-in
    // fields as well as add new ones. A hook must not register another hook, since growing the
    // list would invalidate this loop.
    for (auto& hook : Hooks()) hook(o, j);
    return j;
}

void AddObjectFieldHook(ObjectFieldHook hook) { Hooks().push_back(std::move(hook)); }

// One blocking group anywhere on the way to the root is enough to refuse input; with no group at
// all, input is allowed.
bool GroupsAllowInput(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        const auto* g = GroupOn(*o);
        if (g && (!g->interactable || !g->blocksRaycasts)) return false;
    }
    return true;
}

// Hidden matches are skipped, not treated as failure, so a visible object further down the list is
// still found. `error` is left untouched on success.
engine::GameObject* FirstVisibleMatch(const engine::Engine& engine, const Target& target, std::string* error) {
    const auto matches = FindTargets(engine, target);
    if (matches.empty()) {
        if (error) *error = "not found";
        return nullptr;
    }
    for (auto* m : matches)
        if (m->activeInHierarchy()) return m;
    if (error) *error = "not visible";
    return nullptr;
}

TapTarget ResolveTap(const engine::Engine& engine, const Target& target) {
    TapTarget tap;
    tap.object = FirstVisibleMatch(engine, target, &tap.error);
    if (!tap.object) return tap;
    // Like a real tap, the click goes to the nearest object (itself or above) that takes clicks.
    for (engine::GameObject* o = tap.object; o && !tap.handler; o = o->parent()) {
        for (auto& c : o->components()) {
            // Inactive or disabled components are passed over, so the click can move on to an
            // ancestor. A control that is enabled but not interactable does end the search, and
            // the tap is then refused below.
            if (!c->isActiveAndEnabled() || !dynamic_cast<engine::PointerClickHandler*>(c.get())) continue;
            tap.handler = c.get();
            break;
        }
    }
    // The cast yields null for a click handler that is not a Selectable, and also when no handler
    // was found. Such a handler has to pass the group check alone.
    const auto* selectable = dynamic_cast<const engine::Selectable*>(tap.handler);
    const bool allowed =
        tap.handler && GroupsAllowInput(*tap.handler->gameObject()) && (!selectable || selectable->IsInteractable());
    if (!allowed) {
        // The handler is cleared but `object` stays set, so the handler and the error, not the
        // object, tell whether the tap can happen.
        tap.handler = nullptr;
        tap.error = "not interactable";
    }
    return tap;
}

bool ParseCondition(const json& request, Condition& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (request.contains("scene")) {
        if (!request["scene"].is_string()) return fail("\"scene\" must be a string");
        // Resetting the whole condition clears any target or text left from an earlier use. A
        // scene takes precedence, and the other fields of the request are then ignored.
        out = {};
        out.kind = Condition::Kind::Scene;
        out.scene = request["scene"].get<std::string>();
        return true;
    }
    if (!request.contains("target")) return fail("a condition needs \"scene\" or \"target\"");
    // Filled in a local so that `out` stays unchanged when a later field is refused.
    Condition c;
    if (!ParseTarget(request["target"], c.target, error)) return false;
    c.kind = Condition::Kind::Visible;
    if (request.contains("visible")) {
        if (!request["visible"].is_boolean()) return fail("\"visible\" must be true or false");
        if (!request["visible"].get<bool>()) c.kind = Condition::Kind::NotVisible;
    }
    // "text" is tried first and the loop ends at the first key present, so "contains" is ignored,
    // even unchecked, when both are given.
    for (const char* key : {"text", "contains"}) {
        if (!request.contains(key)) continue;
        if (!request[key].is_string()) return fail(std::string("\"") + key + "\" must be a string");
        if (c.kind == Condition::Kind::NotVisible) return fail(std::string("\"") + key + "\" needs a visible target");
        c.kind = std::string_view(key) == "text" ? Condition::Kind::TextIs : Condition::Kind::TextContains;
        c.text = request[key].get<std::string>();
        break;
    }
    out = std::move(c);
    return true;
}

bool ConditionHolds(const engine::Engine& engine, const Condition& c) {
    if (c.kind == Condition::Kind::Scene) return engine.activeSceneName() == c.scene;
    bool anyVisible = false;
    for (auto* m : FindTargets(engine, c.target)) {
        if (!m->activeInHierarchy()) continue;
        anyVisible = true;
        // One visible match settles the two visibility kinds. The text kinds go on, because a
        // lower match may show the wanted text when the top one does not.
        if (c.kind != Condition::Kind::TextIs && c.kind != Condition::Kind::TextContains) break;
        // A button shows the text of its label.
        const std::string shown = ObjectText(*m).value_or(LabelText(*m));
        // An object with no text compares as an empty string, so an empty "contains" holds for any
        // visible match.
        if (c.kind == Condition::Kind::TextIs ? shown == c.text : shown.find(c.text) != std::string::npos) return true;
    }
    switch (c.kind) {
        case Condition::Kind::Visible:
            return anyVisible;
        case Condition::Kind::NotVisible:
            return !anyVisible;
        // The text kinds end here when no visible match had the text; a hit has already returned
        // from the loop.
        default:
            return false;
    }
}

}  // namespace app::driver
