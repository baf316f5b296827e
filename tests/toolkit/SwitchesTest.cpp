// Switches: own state, radio groups with and without a default, taps, extensions and companions.

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "ui/bind/uKinds.h"
#include "ui/panels/Panel.h"
#include "ui/switches/SwitchCompanions.h"
#include "ui/switches/UISwitch.h"
#include "ui/switches/UISwitchExtensions.h"

namespace {

// The engine is a fixture member, so a test starts with a new one, while the key-value store is
// reached through a static Instance() and keeps its contents from one test to the next. It is
// wiped on both sides of a test, so a key left by one cannot decide the starting state of a switch
// in another.
class SwitchesTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::KeyValueStore::Instance().DeleteAll(); }
    void TearDown() override { engine::KeyValueStore::Instance().DeleteAll(); }

    // A group of `count` switches "tab0" …, built as a scene would (fields first, then wake-up).
    std::vector<UISwitch*> Group(int count, int defaultIndex) {
        // The switches must exist before one of them can be the default, yet the group has to know
        // its default when it wakes. Holding the wake-up back until EndBuild allows both.
        engine.BeginBuild();
        group = engine.CreateObject("tabs")->AddComponent<UISwitchGroup>();
        std::vector<UISwitch*> made;
        for (int i = 0; i < count; ++i) {
            // The tabs are children of the group object, so a caller needs to keep and destroy
            // just that one object.
            auto* sw = engine.CreateObject("tab" + std::to_string(i), group->gameObject())->AddComponent<UISwitch>();
            sw->group = group;
            made.push_back(sw);
        }
        // A negative index leaves defaultSwitch unset, which is how a caller asks for a group
        // without a default. Any other index must be below count, because it is used on the vector
        // unchecked.
        if (defaultIndex >= 0) group->defaultSwitch = made[static_cast<std::size_t>(defaultIndex)];
        engine.EndBuild();
        return made;
    }
    // The result follows creation order, so entry i is the state of "tab" + i and can be compared
    // with a plain list of bools.
    static std::vector<bool> States(const std::vector<UISwitch*>& switches) {
        std::vector<bool> on;
        for (auto* s : switches) on.push_back(s->isOn());
        return on;
    }

    engine::Engine engine;
    // Points to the group of the latest Group() call. It dangles once that group is destroyed,
    // until Group() is called again.
    UISwitchGroup* group = nullptr;
};

TEST_F(SwitchesTest, AChangeRaisesItsCallbacksAndActivelyOnlyWhileShown) {
    engine::GameObject* o = engine.CreateObject("soundSwitch");
    auto* sw = o->AddComponent<UISwitch>();
    // The five listeners write into one list, so the comparison checks the order across the
    // different events as well as how often each one fires.
    std::vector<std::string> seen;
    sw->SwitchedOn.AddListener([&] { seen.push_back("on"); });
    sw->SwitchedOff.AddListener([&] { seen.push_back("off"); });
    sw->Switched.AddListener([&](bool v) { seen.push_back(v ? "switched on" : "switched off"); });
    sw->ThisSwitched.AddListener([&](UISwitch* s, bool) { seen.push_back(s == sw ? "this" : "other"); });
    sw->SwitchedActively.AddListener([&](bool) { seen.push_back("actively"); });
    sw->Set(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"on", "switched on", "this", "actively"}));
    // Without this the second comparison would still see the four entries of the first Set.
    seen.clear();
    o->SetActive(false);
    sw->Set(true);  // the same state runs everything again, but the object is hidden
    EXPECT_EQ(seen, (std::vector<std::string>{"on", "switched on", "this"}));
}

// One row of the table below. With no steps, the row checks the state right after wake-up.
struct GroupCase {
    const char* name;
    int defaultIndex;
    std::vector<std::pair<int, bool>> steps;  // switch index, on
    std::vector<bool> expected;
};

// With default 0, the steps {2, true}, {2, false} go from tab0 to tab2 and back to tab0, as the
// default fills the gap. Without a default the same kind of steps leaves the group empty.
TEST_F(SwitchesTest, GroupsKeepOneOnWithADefaultAndAllowNoneWithout) {
    const std::vector<GroupCase> cases = {
        {"enabling selects the default", 0, {}, {true, false, false}},
        {"one on turns the others off", 0, {{2, true}}, {false, false, true}},
        {"the selected off selects the default", 0, {{2, true}, {2, false}}, {true, false, false}},
        {"the default off turns it on again", 0, {{0, false}}, {true, false, false}},
        {"an off switch off changes nothing", 1, {{2, false}}, {false, true, false}},
        {"no default: nothing on at first", -1, {}, {false, false, false}},
        {"no default: the selected off leaves none", -1, {{1, true}, {1, false}}, {false, false, false}},
        {"no default: radio", -1, {{0, true}, {1, true}}, {false, true, false}},
    };
    for (const GroupCase& c : cases) {
        // A new group for each row, so the selection reached in one row cannot leak into the next.
        std::vector<UISwitch*> tabs = Group(3, c.defaultIndex);
        for (const auto& [index, on] : c.steps) tabs[static_cast<std::size_t>(index)]->Set(on);
        EXPECT_EQ(States(tabs), c.expected) << c.name;
        // The expected selection is derived from the expected states: {false, false, true} gives
        // index 2, hence tabs[2]. Null is expected just for a group without a default and with
        // nothing on. A row with a default must therefore contain a true, or the index would be 3,
        // past the end of tabs.
        EXPECT_EQ(group->GetSelectedSwitch(),
                  c.defaultIndex < 0 && std::find(c.expected.begin(), c.expected.end(), true) == c.expected.end()
                      ? nullptr
                      : tabs[static_cast<std::size_t>(std::find(c.expected.begin(), c.expected.end(), true) -
                                                      c.expected.begin())])
            << c.name;
        engine.Destroy(group->gameObject());
    }
}

TEST_F(SwitchesTest, TapsApplyTheClickAction) {
    // Each tuple is the action, the state before the tap and the state after it.
    const std::vector<std::tuple<OnClickAction, bool, bool>> cases = {
        {OnClickAction::Toggle, false, true},   {OnClickAction::Toggle, true, false},
        {OnClickAction::SetOn, true, true},     {OnClickAction::SetOff, true, false},
        {OnClickAction::DoNothing, true, true}, {OnClickAction::DoNothing, false, false},
    };
    for (const auto& [action, before, after] : cases) {
        engine::GameObject* o = engine.CreateObject("check");
        auto* button = o->AddComponent<engine::Button>();
        auto* sw = o->AddComponent<UISwitch>();
        sw->onClick = action;
        // The starting state is put in place before the tap, so the comparison below shows what
        // the click action alone did.
        sw->SetInternal(before);
        // Raising the button's own click event stands in for a tap. The switch is never told about
        // the button here; both merely sit on the same object.
        button->onClick.Invoke();
        EXPECT_EQ(sw->isOn(), after) << static_cast<int>(action) << " from " << before;
        engine.Destroy(o);
    }
}

TEST_F(SwitchesTest, ExtensionsShowTheState) {
    // The extensions get their fields before anything wakes, because the checks right after
    // EndBuild expect the off state to be showing already, before any call to Set.
    engine.BeginBuild();
    engine::GameObject* o = engine.CreateObject("musicSwitch");
    engine::GameObject* onIcon = engine.CreateObject("onIcon");
    engine::GameObject* offIcon = engine.CreateObject("offIcon");
    auto* tint = engine.CreateObject("tint")->AddComponent<engine::Image>();
    auto* objectExt = o->AddComponent<UISwExtObject>();
    objectExt->OnObject = onIcon;
    objectExt->OffObject = offIcon;
    auto* colour = o->AddComponent<UISwExtColor>();
    // The null entry is deliberate: an empty slot in the list must not stop the tint from being
    // coloured.
    colour->coloredElements = {tint, nullptr};
    colour->onColor = engine::Color::Hex(0x2FB24C);
    colour->offColor = engine::Color::Hex(0xE0413A);
    auto* toggle = o->AddComponent<engine::Toggle>();
    // No reference to the Toggle is passed in; the extension has to work with the one on its own
    // object.
    o->AddComponent<UISwExtToggle>();
    auto* events = o->AddComponent<UISwExtEvents>();
    auto* sw = o->AddComponent<UISwitch>();
    engine.EndBuild();
    int onEvents = 0, offEvents = 0;
    // Listening starts after the wake-up, so an event raised while the initial state is applied is
    // not counted, and the counts below come from the two Set calls.
    events->onEvent.AddListener([&] { ++onEvents; });
    events->offEvent.AddListener([&] { ++offEvents; });
    EXPECT_FALSE(onIcon->activeSelf());
    EXPECT_TRUE(offIcon->activeSelf());
    EXPECT_EQ(tint->color, engine::Color::Hex(0xE0413A));
    sw->Set(true);
    EXPECT_TRUE(onIcon->activeSelf());
    EXPECT_FALSE(offIcon->activeSelf());
    EXPECT_EQ(tint->color, engine::Color::Hex(0x2FB24C));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(onEvents, 1);
    sw->Set(false);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(offEvents, 1);
    // Object, colour, toggle and events make four. The engine Toggle is driven by an extension but
    // is not one itself.
    EXPECT_EQ(sw->extensions.size(), 4u);
}

TEST_F(SwitchesTest, APrefSavedSwitchStartsFromTheStoreAndWritesItsChanges) {
    struct Case {
        const char* name;
        bool stored;
        int value;
        bool startsOn;
    };
    // Just a stored 1 means on: a missing key, 0 and 2 all start off. The value of the "not
    // stored" row is never written.
    for (const Case& c : {Case{"not stored", false, 0, false}, Case{"stored 1", true, 1, true},
                          Case{"stored 0", true, 0, false}, Case{"stored 2", true, 2, false}}) {
        // Toggle writes the key at the end of each round, so without this a row that expects no
        // stored key would depend on its place in the table.
        engine::KeyValueStore::Instance().DeleteAll();
        if (c.stored) engine::KeyValueStore::Instance().SetInt("Vibrr", c.value);
        engine.BeginBuild();
        engine::GameObject* o = engine.CreateObject("vibrationSwitch");
        // The key is set inside the build, so it is known by the time the saved state is read.
        o->AddComponent<UISwitchPrefSaved>()->key = "Vibrr";
        auto* sw = o->AddComponent<UISwitch>();
        engine.EndBuild();
        EXPECT_EQ(sw->isOn(), c.startsOn) << c.name;
        // Starting up must only read: the key exists here if the test stored it, and not
        // otherwise.
        EXPECT_EQ(engine::KeyValueStore::Instance().HasKey("Vibrr"), c.stored) << c.name;
        sw->Toggle();
        // The fallback of -1 tells a missing key from a stored 0. A switch that started on is now
        // off and saves 0; the "stored 2" switch started off, so its 2 is replaced by 1.
        EXPECT_EQ(engine::KeyValueStore::Instance().GetInt("Vibrr", -1), c.startsOn ? 0 : 1) << c.name;
        engine.Destroy(o);
    }
}

TEST_F(SwitchesTest, ASliderJumpsUntilItHasBeenShownForASecondThenSlides) {
    engine::GameObject* o = engine.CreateObject("knob");
    auto* slider = o->AddComponent<engine::Slider>();
    auto* ext = o->AddComponent<UISwExtSlider>();
    auto* sw = o->AddComponent<UISwitch>();
    // A single frame is far less than the second that sliding requires, so the Set below must move
    // the value to 1 at once.
    engine.Step(1.0 / 60);
    sw->Set(true);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_FALSE(ext->sliding());
    // Takes the time shown past one second, so the next change slides.
    engine.Advance(1.2);
    sw->Set(false);
    EXPECT_TRUE(ext->sliding());
    // Set merely starts the slide; the value moves as engine time advances. It is partway after
    // 0.05 seconds and has arrived by 0.15.
    EXPECT_FLOAT_EQ(slider->value(), 1);
    engine.Advance(0.05);
    EXPECT_GT(slider->value(), 0);
    EXPECT_LT(slider->value(), 1);
    engine.Advance(0.1);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    EXPECT_FALSE(ext->sliding());
    sw->Set(false);  // already there
    EXPECT_FALSE(ext->sliding());
}

TEST_F(SwitchesTest, ParentAndDrawingOrderExtensions) {
    engine.BeginBuild();
    engine::GameObject* row = engine.CreateObject("row");
    engine::GameObject* a = engine.CreateObject("a", row);
    engine::GameObject* b = engine.CreateObject("b", row);
    // Never checked itself. As a third sibling it makes second to last (1) and last (2) differ
    // from the first place.
    engine::GameObject* c = engine.CreateObject("c", row);
    engine::GameObject* onParent = engine.CreateObject("onParent");
    engine::GameObject* offParent = engine.CreateObject("offParent");
    engine::GameObject* marker = engine.CreateObject("marker", offParent);
    auto* parentExt = a->AddComponent<UISwExtParent>();
    parentExt->childRect = marker;
    parentExt->onParentRect = onParent;
    parentExt->offParentRectt = offParent;
    parentExt->refit = true;
    a->AddComponent<UISwExtHirarchy>();
    auto* sw = a->AddComponent<UISwitch>();
    engine.EndBuild();
    EXPECT_EQ(marker->parent(), offParent);
    // The row goes from a, b, c to b, a, c at wake-up, and to b, c, a once the switch is on, which
    // is why b ends at index 0.
    EXPECT_EQ(a->GetSiblingIndex(), 1);  // off: second to last
    sw->Set(true);
    EXPECT_EQ(marker->parent(), onParent);
    EXPECT_EQ(marker->rect().anchorMax.x, 1);
    EXPECT_EQ(a->GetSiblingIndex(), 2);
    EXPECT_EQ(b->GetSiblingIndex(), 0);
    (void)c;
}

TEST_F(SwitchesTest, CompanionsFollowActivityAndPanels) {
    engine::GameObject* holder = engine.CreateObject("holder");
    auto* sw = engine.CreateObject("sw")->AddComponent<UISwitch>();
    // The holder is already active when sw is assigned, so it is hidden and shown again below to
    // get an activation with the field filled in. The switch lives on a separate object and is not
    // hidden along with it.
    holder->AddComponent<UISwExtToggleOnActive>()->sw = sw;
    holder->SetActive(false);
    holder->SetActive(true);
    EXPECT_TRUE(sw->isOn());
    holder->SetActive(false);
    EXPECT_FALSE(sw->isOn());

    engine::GameObject* panelObject = engine.CreateObject("bonusPanel");
    auto* panel = panelObject->AddComponent<Panel>();
    // The panel is closed before the mirror wakes, so the mirror has to start off.
    panel->Deactivate(false);
    engine.BeginBuild();
    engine::GameObject* tab = engine.CreateObject("bonusTab");
    tab->AddComponent<engine::Button>();
    auto* mirror = tab->AddComponent<PanelSwitch>();
    mirror->panel = panel;
    mirror->action = PanelSwitch::Action::Toggle;
    engine.EndBuild();
    EXPECT_FALSE(mirror->isOn());
    tab->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(panel->isActive());
    EXPECT_TRUE(mirror->isOn());
    // Closing the panel directly, without the tab, must turn the mirror off too: it follows the
    // panel and not just its own taps.
    panel->Deactivate(false);
    EXPECT_FALSE(mirror->isOn());
}

TEST_F(SwitchesTest, AChildTogglerShowsExactlyOneChild) {
    engine::GameObject* o = engine.CreateObject("faces");
    for (int i = 0; i < 3; ++i) engine.CreateObject("face" + std::to_string(i), o);
    auto* toggler = o->AddComponent<ChildToggler>();
    auto shown = [&] {
        std::vector<bool> on;
        for (std::size_t i = 0; i < 3; ++i) on.push_back(o->GetChild(i)->activeSelf());
        return on;
    };
    // Valid indices are 0 to 2. The two ends differ: -4 shows the first child, while 3 and 9 hide
    // them all.
    const std::vector<std::pair<int, std::vector<bool>>> cases = {
        {1, {false, true, false}}, {-4, {true, false, false}}, {3, {false, false, false}}, {9, {false, false, false}}};
    for (const auto& [index, expected] : cases) {
        toggler->ToggleAtIndex(index);
        EXPECT_EQ(shown(), expected) << index;
    }
    toggler->ToggleChild(o->GetChild(2));
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    // An object that is not a child changes nothing, so the third face stays shown.
    toggler->ToggleChild(engine.CreateObject("stranger"));
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    toggler->ToggleRandom();
    const auto after = shown();
    // The choice is random and may be the child already shown, so only the number of shown
    // children can be checked.
    EXPECT_EQ(std::count(after.begin(), after.end(), true), 1);
}

TEST_F(SwitchesTest, TogglesShowElementsAndObjectTogglesActOnEnableAndDisable) {
    engine::GameObject* host = engine.CreateObject("settings");
    auto* toggle = engine.CreateObject("vibrationToggle")->AddComponent<engine::Toggle>();
    engine::GameObject* element = engine.CreateObject("vibrationHint");
    // Hidden while the list is filled in, so that the first activation already finds the toggle
    // and its element.
    host->SetActive(false);
    host->AddComponent<ToggleElements>()->toggleElements = {{toggle, element}};
    host->SetActive(true);
    EXPECT_FALSE(element->activeSelf());
    toggle->SetIsOn(true);
    EXPECT_TRUE(element->activeSelf());
    host->SetActive(false);
    toggle->SetIsOn(false);
    EXPECT_TRUE(element->activeSelf());  // no longer listening

    engine::GameObject* tab = engine.CreateObject("tab");
    auto* sw = tab->AddComponent<UISwitch>();
    tab->SetActive(false);
    auto* objectToggle = tab->AddComponent<UISwitchObjectToggle>();
    // Traced from off: showing toggles it on, hiding leaves it on, and showing again toggles it
    // off.
    objectToggle->enableAction = OnClickAction::Toggle;
    objectToggle->disableAction = OnClickAction::DoNothing;
    tab->SetActive(true);
    EXPECT_TRUE(sw->isOn());
    tab->SetActive(false);
    EXPECT_TRUE(sw->isOn());
    tab->SetActive(true);
    EXPECT_FALSE(sw->isOn());
}

TEST_F(SwitchesTest, TabHeadersKeepTheirDrawingOrderAndSpritesFollowTheState) {
    engine::GameObject* bar = engine.CreateObject("tabBar");
    std::vector<UISwitch*> tabs;
    std::vector<engine::GameObject*> holders;
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* holder = engine.CreateObject("holder" + std::to_string(i), bar);
        holders.push_back(holder);
        tabs.push_back(engine.CreateObject("tab" + std::to_string(i), holder)->AddComponent<UISwitch>());
    }
    bar->SetActive(false);
    auto* order = bar->AddComponent<UISwGrpExtHirarchy>();
    // The entries name the tabs' own objects, but the checks below look at their holders, since
    // each tab is alone in its holder and the holders are what overlap in the bar.
    for (int i = 0; i < 3; ++i)
        order->switches.push_back(
            {nullptr, tabs[static_cast<std::size_t>(i)], tabs[static_cast<std::size_t>(i)]->gameObject()});
    bar->SetActive(true);
    tabs[0]->Set(true);
    // The selected tab's holder goes last, and the others keep their order: 0, 1, 2 becomes 1, 2,
    // 0.
    EXPECT_EQ(holders[0]->GetSiblingIndex(), 2);
    EXPECT_EQ(holders[1]->GetSiblingIndex(), 0);
    EXPECT_EQ(holders[2]->GetSiblingIndex(), 1);

    uImage picture;
    auto* image = engine.CreateObject("checkImage")->AddComponent<engine::Image>();
    picture.imgComps = {image};
    engine.BeginBuild();
    engine::GameObject* check = engine.CreateObject("check");
    auto* sprite = check->AddComponent<UISwExtSprite>();
    // The extension is given the address of a local, so picture has to outlive the state changes
    // below.
    sprite->image = &picture;
    sprite->onSprite = "icon_check";
    sprite->offSprite = "icon_close";
    auto* checkSwitch = check->AddComponent<UISwitch>();
    engine.EndBuild();
    EXPECT_EQ(image->sprite, "icon_close");
    checkSwitch->Set(true);
    EXPECT_EQ(image->sprite, "icon_check");
}

}  // namespace
