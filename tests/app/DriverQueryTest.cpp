/*
 * Builds a small screen in memory and checks the queries a driver makes on it. JSON is parsed into
 * a target or a condition; a target is then matched against the engine's objects, and a match is
 * described as JSON or resolved to the control that takes a tap. The fixture builds the screen
 * through a registered scene, so its tests start from the same tree. Results are compared by path,
 * because the name okButton and the label "Ok" both occur twice.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/DriverQuery.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

namespace app::driver {
namespace {

using Json = nlohmann::ordered_json;
using engine::GameObject;

// The text sits on a child named Label, not on the button's own object. That is why a button's
// description has no text field, while a search by label still has to lead from the child to the
// button. The 200 x 80 size is what the rectangle tests count on.
engine::Button* AddButton(GameObject* parent, const std::string& name, const std::string& label) {
    GameObject* o = engine::NewObject(name, parent);
    o->SetSize({200, 80});
    o->AddComponent<engine::Image>();
    auto* button = o->AddComponent<engine::Button>();
    GameObject* text = engine::NewObject("Label", o);
    text->AddComponent<engine::Text>()->text = label;
    return button;
}

// A small screen:
//   /Canvas/Panel (fade group 0.5)/okButton "Ok", nameField, soundToggle, stateDropdown, title
//   /Canvas/Locked (group not interactable)/lockedButton "Locked"
//   /Canvas/Off (inactive)/ghost "Ghost"
//   /Canvas/Popup/okButton "Ok", disabledButton "No"
//   /Host (persistent)
class DriverQueryTest : public ::testing::Test {
  protected:
    // LoadScene runs Build before it returns, so the tests can use the control pointers at once,
    // without stepping a frame.
    void SetUp() override {
        engine_.RegisterScene("Test", [this] { Build(); });
        engine_.LoadScene("Test");
    }

    void Build() {
        GameObject* canvas = engine::NewObject("Canvas");
        canvas->Stretch();
        GameObject* panel = engine::NewObject("Panel", canvas);
        // Only the group carries the fade; the objects below it must report 0.5 without a group of
        // their own.
        panel->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
        panelButton_ = AddButton(panel, "okButton", "Ok");
        GameObject* field = engine::NewObject("nameField", panel);
        field->AddComponent<engine::Image>();
        field_ = field->AddComponent<engine::InputField>();
        GameObject* toggle = engine::NewObject("soundToggle", panel);
        toggle->AddComponent<engine::Toggle>()->SetIsOnWithoutNotify(true);
        GameObject* dropdown = engine::NewObject("stateDropdown", panel);
        auto* d = dropdown->AddComponent<engine::Dropdown>();
        d->options = {"Goa", "Kerala"};
        d->SetValueWithoutNotify(1);
        GameObject* title = engine::NewObject("title", panel);
        auto* t = title->AddComponent<engine::Text>();
        t->richText = true;
        // The tags let a test tell the raw string from the words shown: the description must read
        // "Welcome back".
        t->text = "<b>Welcome</b> back";

        GameObject* locked = engine::NewObject("Locked", canvas);
        // The button inside keeps its own flag, so a refused tap on lockedButton proves that the
        // group above it is taken into account.
        locked->AddComponent<engine::CanvasGroup>()->interactable = false;
        AddButton(locked, "lockedButton", "Locked");

        GameObject* off = engine::NewObject("Off", canvas);
        AddButton(off, "ghost", "Ghost");
        // Switches off the parent alone. The ghost button stays active by its own flag but cannot
        // be seen, which separates "active" from "visible" in the tests.
        off->SetActive(false);

        // Created after Panel, so it is drawn later and lies above it. The order of these blocks
        // decides which okButton comes first in the matches.
        GameObject* popup = engine::NewObject("Popup", canvas);
        popupButton_ = AddButton(popup, "okButton", "Ok");
        AddButton(popup, "disabledButton", "No")->interactable = false;

        GameObject* host = engine::NewObject("Host");
        engine_.DontDestroyOnLoad(host);
    }

    // Returns the paths in the order FindTargets gives them, so a comparison checks the ranking as
    // well as the set of matches.
    std::vector<std::string> Paths(const Json& target) {
        Target t;
        std::string error;
        EXPECT_TRUE(ParseTarget(target, t, &error)) << error;
        std::vector<std::string> out;
        for (auto* o : FindTargets(engine_, t)) out.push_back(o->Path());
        return out;
    }

    // Searches the full drawing order, which includes inactive objects. An unknown path fails the
    // test and yields an empty object instead of following a null pointer. The loop does not stop
    // at a hit, so with equal paths the last one drawn would be described.
    Json Describe(const std::string& path) {
        GameObject* o = nullptr;
        for (auto* candidate : ObjectsInDrawingOrder(engine_))
            if (candidate->Path() == path) o = candidate;
        EXPECT_NE(o, nullptr) << path;
        return o ? DescribeObject(*o) : Json::object();
    }

    engine::Engine engine_;
    engine::Button* panelButton_ = nullptr;
    engine::Button* popupButton_ = nullptr;
    engine::InputField* field_ = nullptr;
};

// The slash decides the kind of a string: none means a name, one at the start a full path, one
// further in the end of a path. Labels and components need an object with that key.
TEST(ParseTargetTest, ReadsEveryForm) {
    struct Case {
        Json json;
        Target::Kind kind;
        std::string value;
    };
    const Case cases[] = {
        {"okButton", Target::Kind::Name, "okButton"},
        {"/Canvas/Popup/okButton", Target::Kind::Path, "/Canvas/Popup/okButton"},
        {"Popup/okButton", Target::Kind::PathSuffix, "Popup/okButton"},
        {{{"label", "Ok"}}, Target::Kind::Label, "Ok"},
        {{{"component", "Toggle"}}, Target::Kind::Component, "Toggle"},
    };
    for (const auto& c : cases) {
        Target t;
        std::string error;
        ASSERT_TRUE(ParseTarget(c.json, t, &error)) << c.json.dump();
        EXPECT_EQ(t.kind, c.kind) << c.json.dump();
        EXPECT_EQ(t.value, c.value);
    }
    // A wrong type, an empty string, an object without a known key, a label that is not a string,
    // null and an array are all refused, and each must leave an error text as well as return
    // false.
    for (const Json& bad : {Json(5), Json(""), Json::object(), Json{{"label", 5}}, Json(), Json::array()}) {
        Target t;
        std::string error;
        EXPECT_FALSE(ParseTarget(bad, t, &error)) << bad.dump();
        EXPECT_FALSE(error.empty());
    }
}

// A parent comes before its children, and a whole subtree before the next sibling: Canvas, Panel,
// okButton and then its Label. Host is kept across scene loads and therefore comes after the
// scene's objects.
TEST_F(DriverQueryTest, DrawingOrderIsDepthFirstWithPersistentObjectsLast) {
    const auto all = ObjectsInDrawingOrder(engine_);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front()->Path(), "/Canvas");
    EXPECT_EQ(all[1]->Path(), "/Canvas/Panel");
    EXPECT_EQ(all[2]->Path(), "/Canvas/Panel/okButton");
    EXPECT_EQ(all[3]->Path(), "/Canvas/Panel/okButton/Label");
    EXPECT_EQ(all.back()->Path(), "/Host");
}

TEST_F(DriverQueryTest, TargetsMatchTopMostFirst) {
    struct Case {
        Json target;
        std::vector<std::string> paths;
    };
    // Matches run against the drawing order: Popup is drawn after Panel, so its button is listed
    // first, and Locked comes before Panel for the same reason. A leading slash ties the path to
    // the root, which is why "/Panel/okButton" finds nothing. A label must match in full, so "O"
    // does not find "Ok", and the result is the button, not the child that holds the text.
    const Case cases[] = {
        {"okButton", {"/Canvas/Popup/okButton", "/Canvas/Panel/okButton"}},
        {"/Canvas/Panel/okButton", {"/Canvas/Panel/okButton"}},
        {"Popup/okButton", {"/Canvas/Popup/okButton"}},
        {"opup/okButton", {}},  // a suffix starts at a name
        {"/Panel/okButton", {}},
        {{{"label", "Ok"}}, {"/Canvas/Popup/okButton", "/Canvas/Panel/okButton"}},
        {{{"label", "O"}}, {}},
        {{{"component", "Toggle"}}, {"/Canvas/Panel/soundToggle"}},
        {{{"component", "CanvasGroup"}}, {"/Canvas/Locked", "/Canvas/Panel"}},
        {"ghost", {"/Canvas/Off/ghost"}},  // inactive objects match too
        {"Host", {"/Host"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Paths(c.target), c.paths) << c.target.dump();
}

TEST_F(DriverQueryTest, DescriptionsCarryTheFieldsThatApply) {
    const Json button = Describe("/Canvas/Panel/okButton");
    EXPECT_EQ(button["name"], "okButton");
    // The components are listed in the order AddButton adds them.
    EXPECT_EQ(button["components"], Json::array({"Image", "Button"}));
    EXPECT_EQ(button["interactable"], true);
    EXPECT_EQ(button["fill"], 1.0);
    EXPECT_EQ(button["color"], Json::array({1.0, 1.0, 1.0, 1.0}));
    // The value comes from the group on Panel. Under Popup no group applies, and there the field
    // is left out instead of being reported as 1.
    EXPECT_EQ(button["alpha"], 0.5);
    EXPECT_FALSE(button.contains("text"));
    EXPECT_FALSE(button.contains("sprite"));
    EXPECT_FALSE(button.contains("on"));

    EXPECT_EQ(Describe("/Canvas/Panel/okButton/Label")["text"], "Ok");
    EXPECT_EQ(Describe("/Canvas/Panel/title")["text"], "Welcome back");
    EXPECT_FALSE(Describe("/Canvas/Popup/okButton").contains("alpha"));
    EXPECT_EQ(Describe("/Canvas/Popup/disabledButton")["interactable"], false);
    EXPECT_EQ(Describe("/Canvas/Locked/lockedButton")["interactable"], false);
    EXPECT_EQ(Describe("/Canvas/Panel/soundToggle")["on"], true);
    const Json dropdown = Describe("/Canvas/Panel/stateDropdown");
    EXPECT_EQ(dropdown["index"], 1);
    EXPECT_EQ(dropdown["options"], Json::array({"Goa", "Kerala"}));
    // An input field reports its content as text although its object has no Text component.
    field_->SetText("asha");
    EXPECT_EQ(Describe("/Canvas/Panel/nameField")["text"], "asha");

    const Json ghost = Describe("/Canvas/Off/ghost");
    EXPECT_EQ(ghost["active"], true);
    EXPECT_EQ(ghost["visible"], false);
    EXPECT_EQ(Describe("/Canvas/Off")["active"], false);

    // The scale is multiplied down the tree: Canvas at 2 and Popup at 1 give 2. Only x and y are
    // reported.
    engine_.FindObject("Canvas")->SetLocalScale({2, 2, 1});
    EXPECT_EQ(Describe("/Canvas/Popup")["scale"], Json::array({2.0, 2.0}));
}

TEST_F(DriverQueryTest, DescriptionsCarryTheScreenRectangle) {
    // The rectangle is x, y, width and height. For the popup button the screen's middle is (360,
    // 640), so its left edge is 360 - 100 = 260 and its top edge 640 - 40 = 600.
    EXPECT_EQ(Describe("/Canvas")["rect"], Json::array({0.0, 0.0, 720.0, 1280.0}));
    // A 200 x 80 button in the middle of the screen, in pixels from the top left.
    EXPECT_EQ(Describe("/Canvas/Popup/okButton")["rect"], Json::array({260.0, 600.0, 200.0, 80.0}));
    // Local y points up while the reported y grows downwards: x becomes 260 + 100 = 360, and y
    // becomes 600 + 200 = 800.
    engine_.FindObject("Canvas")->Find("Popup/okButton")->SetLocalPosition({100, -200, 0});
    const Json moved = Describe("/Canvas/Popup/okButton")["rect"];
    EXPECT_EQ(moved, Json::array({360.0, 800.0, 200.0, 80.0}));  // right and down
}

TEST_F(DriverQueryTest, FieldHooksAddFields) {
    // A hook is handed the object being described and must pick its own objects; this one tests
    // the name, so Popup's description stays without the field.
    AddObjectFieldHook([](const GameObject& o, Json& j) {
        if (o.name() == "title") j["on"] = false;
    });
    EXPECT_EQ(Describe("/Canvas/Panel/title")["on"], false);
    EXPECT_FALSE(Describe("/Canvas/Popup").contains("on"));
}

TEST_F(DriverQueryTest, TapsReachTheNearestControlOfTheFirstVisibleMatch) {
    struct Case {
        Json target;
        std::string error;
        std::string handlerPath;  // where the click goes
    };
    // A tap on a label climbs to the button above it. The errors tell the cases apart: no match at
    // all, matches that cannot be seen, and a visible match with no control ready to take the tap.
    // The title falls in the last group because neither it nor its parents hold a control.
    const Case cases[] = {
        {"okButton", "", "/Canvas/Popup/okButton"},
        {"Popup/okButton/Label", "", "/Canvas/Popup/okButton"},
        {{{"label", "Ok"}}, "", "/Canvas/Popup/okButton"},
        {"nothing", "not found", ""},
        {"ghost", "not visible", ""},
        {"disabledButton", "not interactable", ""},
        {"lockedButton", "not interactable", ""},
        {"title", "not interactable", ""},
    };
    for (const auto& c : cases) {
        Target t;
        ASSERT_TRUE(ParseTarget(c.target, t, nullptr));
        const TapTarget tap = ResolveTap(engine_, t);
        EXPECT_EQ(tap.error, c.error) << c.target.dump();
        if (c.error.empty()) {
            ASSERT_NE(tap.handler, nullptr) << c.target.dump();
            EXPECT_EQ(tap.handler->gameObject()->Path(), c.handlerPath);
        } else {
            // With an error set, no handler may be left for a caller to click.
            EXPECT_EQ(tap.handler, nullptr);
        }
    }
    // A disabled control takes no tap.
    popupButton_->SetEnabled(false);
    Target t;
    ParseTarget("Popup/okButton", t, nullptr);
    // The path suffix matches the popup's button alone; the plain name would also match the one in
    // Panel.
    EXPECT_EQ(ResolveTap(engine_, t).error, "not interactable");
}

TEST_F(DriverQueryTest, ConditionsOnScenesAndTargets) {
    struct Case {
        Json request;
        bool holds;
    };
    field_->SetText("asha");
    // A target without "visible" asks for a visible match. With "visible" false the condition
    // holds when no match can be seen, so it is true for the inactive ghost and also for a name
    // that does not exist. "text" compares the whole string and "contains" a part: for "asha",
    // "ash" fails as text while "sh" passes as a part.
    const Case cases[] = {
        {{{"scene", "Test"}}, true},
        {{{"scene", "Lobby"}}, false},
        {{{"target", "okButton"}}, true},
        {{{"target", "ghost"}}, false},
        {{{"target", "ghost"}, {"visible", false}}, true},
        {{{"target", "okButton"}, {"visible", false}}, false},
        {{{"target", "nothing"}, {"visible", false}}, true},
        {{{"target", "nameField"}, {"text", "asha"}}, true},
        {{{"target", "nameField"}, {"text", "ash"}}, false},
        {{{"target", "nameField"}, {"contains", "sh"}}, true},
        {{{"target", "title"}, {"text", "Welcome back"}}, true},
        {{{"target", "Popup/okButton"}, {"text", "Ok"}}, true},  // a button shows its label
        {{{"target", "ghost"}, {"text", "Ghost"}}, false},       // only visible matches count
    };
    for (const auto& c : cases) {
        Condition condition;
        std::string error;
        ASSERT_TRUE(ParseCondition(c.request, condition, &error)) << c.request.dump() << ": " << error;
        EXPECT_EQ(ConditionHolds(engine_, condition), c.holds) << c.request.dump();
    }
}

// Parsing takes no engine, so "x" need not exist. The last case is refused because a target that
// must be out of sight has no shown text to compare.
TEST(ParseConditionTest, RefusesIncompleteOrMistypedConditions) {
    for (const Json& bad :
         {Json::object(), Json{{"scene", 3}}, Json{{"target", 3}}, Json{{"target", "x"}, {"visible", "no"}},
          Json{{"target", "x"}, {"text", 1}}, Json{{"target", "x"}, {"visible", false}, {"text", "a"}}}) {
        Condition c;
        std::string error;
        EXPECT_FALSE(ParseCondition(bad, c, &error)) << bad.dump();
        EXPECT_FALSE(error.empty()) << bad.dump();
    }
}

}  // namespace
}  // namespace app::driver
