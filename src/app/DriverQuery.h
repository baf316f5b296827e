#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Component;
class Engine;
class GameObject;
}  // namespace engine

// The queries of the automation interface over the engine's object tree: targets, the objects
// as the answers show them, the conditions of "wait", and what a tap reaches. Kept apart from
// the request loop so that they can be tested on an engine built in memory.
namespace app::driver {

// What a request names: an object by name ("okButton"), by path from a root
// ("/Canvas/Panel/okButton"), by path suffix ("Panel/okButton"), a button by its label text
// ({"label": "Ok"}) or the objects carrying a component type ({"component": "Button"}).
struct Target {
    enum class Kind { Name, Path, PathSuffix, Label, Component };
    Kind kind = Kind::Name;
    std::string value;
};

// False with a reason when `json` is neither a non-empty string nor an object with a string
// "label" or "component".
bool ParseTarget(const nlohmann::ordered_json& json, Target& out, std::string* error);

// Every object of the active scene and of the persistent objects, depth first, in drawing order
// (the last one is drawn on top). Objects marked for destruction are left out.
std::vector<engine::GameObject*> ObjectsInDrawingOrder(const engine::Engine& engine);

bool Matches(const engine::GameObject& object, const Target& target);

// The objects that match, top-most (drawn last) first; inactive ones included.
std::vector<engine::GameObject*> FindTargets(const engine::Engine& engine, const Target& target);

// The text an object shows: an input field's text, else a label's text without rich-text tags;
// nothing for other objects.
std::optional<std::string> ObjectText(const engine::GameObject& object);

// The object as answers show it: path, name, components, active, visible, rect, and the fields of its
// controls and graphics (text, interactable, on, index, options, fill, color, sprite, position,
// scale, alpha); fields that do not apply are left out.
nlohmann::ordered_json DescribeObject(const engine::GameObject& object);

// Adds fields to the description of objects (for components the engine does not know, such as
// switches that show an "on" state). Hooks run after the built-in fields, in the order added.
using ObjectFieldHook = std::function<void(const engine::GameObject&, nlohmann::ordered_json&)>;
void AddObjectFieldHook(ObjectFieldHook hook);

// The object and control a tap on a target reaches: the first visible match, and the nearest
// component on it or above it that takes clicks. `error` is "not found", "not visible" or "not
// interactable" (a control switched off, or under a fade group that blocks input) when the tap
// cannot happen.
struct TapTarget {
    engine::GameObject* object = nullptr;
    engine::Component* handler = nullptr;
    std::string error;
};
TapTarget ResolveTap(const engine::Engine& engine, const Target& target);

// The first visible match of `T` or the error "not found" / "not visible".
engine::GameObject* FirstVisibleMatch(const engine::Engine& engine, const Target& target, std::string* error);

// Whether the fade groups on the object and above it let input through (interactable and
// blocking raycasts).
bool GroupsAllowInput(const engine::GameObject& object);

// A condition of "wait": a scene is active; a target has a visible match (or, with "visible":
// false, none); a visible match shows exactly ("text") or contains ("contains") a text.
struct Condition {
    enum class Kind { Scene, Visible, NotVisible, TextIs, TextContains };
    Kind kind = Kind::Scene;
    std::string scene;
    Target target;
    std::string text;
};

// Reads the condition from the fields of a "wait" request. False with a reason when it names
// neither a scene nor a target, or a field has the wrong type.
bool ParseCondition(const nlohmann::ordered_json& request, Condition& out, std::string* error);
bool ConditionHolds(const engine::Engine& engine, const Condition& condition);

}  // namespace app::driver
