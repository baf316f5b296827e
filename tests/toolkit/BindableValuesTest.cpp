// Bindable values: assignment rules, what each kind drives, number texts, counting, links and the
// enumeration switchboard.

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "services/Download.h"
#include "ui/bind/UINumberText.h"
#include "ui/bind/uEnum.h"
#include "ui/bind/uKinds.h"
#include "ui/panels/Panel.h"
#include "ui/switches/UISwitch.h"

namespace {

// Assigns values to bindable holders and reads the outcome from real components of a small engine
// scene. Each test creates labels, images, panels or switches, puts them into a holder's lists,
// assigns a value and looks at the components straight afterwards, so an update has to be finished
// when the assignment returns. Only the counting test has to advance the engine's clock, because
// its label changes over time. gtest builds a new fixture, and so a new engine, for each test,
// which keeps the scenes apart.
class BindableValuesTest : public ::testing::Test {
  protected:
    engine::Text* Label(const std::string& name) { return engine.CreateObject(name)->AddComponent<engine::Text>(); }
    engine::Engine engine;
};

// A scene handler that records what it was handed.
class Recorder : public engine::Component, public IuVarHandler<double> {
    LUDO_COMPONENT(Recorder)
  public:
    // Keeps repeats and order, so a value delivered twice can be told from one delivered once.
    std::vector<double> seen;
    void Handle(const double& value) override { seen.push_back(value); }
};

TEST_F(BindableValuesTest, TheFirstAssignmentAppliesEvenTheDefaultAndRepeatsDoNothing) {
    uBool flag;
    engine::GameObject* shown = engine.CreateObject("shown");
    engine::GameObject* hidden = engine.CreateObject("hidden");
    flag.onTrueObjects = {shown};
    flag.onFalseObjects = {hidden};
    int changed = 0;
    std::vector<bool> values;
    flag.ValueChanged.AddListener([&] { ++changed; });
    flag.ValueChangedTo.AddListener([&](bool v) { values.push_back(v); });
    // The first assignment has to notify even though false is the default; otherwise the two
    // objects would keep whatever state the scene gave them.
    flag.SetValue(false);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_TRUE(hidden->activeSelf());
    flag.SetValue(false);
    EXPECT_EQ(changed, 1);
    flag.SetValue(true);
    EXPECT_EQ(changed, 2);
    // Three assignments give two entries, because the repeated false was dropped before it reached
    // the listeners.
    EXPECT_EQ(values, (std::vector<bool>{false, true}));
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_FALSE(hidden->activeSelf());
}

TEST_F(BindableValuesTest, SceneHandlersGetEveryChangeAndCodeHandlersOnlyTheValueWhenAdded) {
    uNumber number;
    auto* scene = engine.CreateObject("scene")->AddComponent<Recorder>();
    auto* code = engine.CreateObject("code")->AddComponent<Recorder>();
    // The null entry stands for an empty slot in the scene's list and has to be skipped.
    number.components = {scene, nullptr};
    number.SetValue(3);
    // Adding a handler from code hands it the current value, 3, at once. The second call delivers
    // 3 again but does not register the handler twice, hence two entries in seen and one runtime
    // component.
    number.AddComponent(code);
    number.AddComponent(code);
    // The 4 reaches the scene handler only; a handler added from code is not told of later
    // changes.
    number.SetValue(4);
    EXPECT_EQ(scene->seen, (std::vector<double>{3, 4}));
    EXPECT_EQ(code->seen, (std::vector<double>{3, 3}));
    EXPECT_EQ(number.runtimeComponents.size(), 1u);
}

TEST_F(BindableValuesTest, LinkedHoldersMirrorEachOtherAndStopAfterOnePass) {
    uString a, b;
    engine::Text* la = Label("a");
    engine::Text* lb = Label("b");
    a.textComps = {la};
    b.textProComps = {lb};
    int aChanges = 0, bChanges = 0;
    a.ValueChanged.AddListener([&] { ++aChanges; });
    b.ValueChanged.AddListener([&] { ++bChanges; });
    a.SetValue("Hi");
    a.Link(&b);
    // The links form a ring. Neither call may overwrite "Hi" with b's initial text, and b has to
    // show "Hi" without an assignment of its own.
    b.Link(&a);
    EXPECT_EQ(lb->text, "Hi");
    // The change runs from b to a and back to b, where the text is already equal and the pass
    // ends. Each holder therefore counts two changes, "Hi" and "Bye"; without that stop the ring
    // would never come to rest.
    b.SetValue("Bye");
    EXPECT_EQ(la->text, "Bye");
    EXPECT_EQ(lb->text, "Bye");
    EXPECT_EQ(aChanges, 2);
    EXPECT_EQ(bChanges, 2);
    a.Unlink(&b);
    // After the unlinking, a change of a no longer reaches b, whose label keeps "Bye". The
    // opposite direction is not checked here.
    a.SetValue("Alone");
    EXPECT_EQ(lb->text, "Bye");
}

TEST_F(BindableValuesTest, AFalseFlagClosesItsPanelsAtOnceAndSetsItsSwitches) {
    engine::GameObject* panelObject = engine.CreateObject("panel");
    auto* panel = panelObject->AddComponent<Panel>();
    auto* sw = engine.CreateObject("switch")->AddComponent<UISwitch>();
    uBool flag;
    flag.panels = {panel};
    flag.switches = {sw};
    // The flag goes to true first so that the panel and the switch are really on before false has
    // to turn them off.
    flag.SetValue(true);
    EXPECT_TRUE(panel->isActive());
    EXPECT_TRUE(sw->isOn());
    flag.SetValue(false);
    EXPECT_FALSE(panel->isActive());
    // The panel's object must be inactive too, and without any engine step in between, so a
    // closing that takes time would fail here.
    EXPECT_FALSE(panelObject->activeSelf());
    EXPECT_FALSE(sw->isOn());
}

TEST_F(BindableValuesTest, ColoursReachTheirGraphics) {
    auto* image = engine.CreateObject("img")->AddComponent<engine::Image>();
    uColor colour;
    colour.graphics = {image, nullptr};
    colour.SetValue(engine::Color::Hex(0x2FB24C));
    EXPECT_EQ(image->color, engine::Color::Hex(0x2FB24C));
}

// One row of the number table: a value, the settings to apply and the expected text. The name is
// printed when a row fails.
struct NumberCase {
    const char* name;
    double value;
    bool commas, k, emptyZero, emptyNegative;
    std::string prefix, suffix, format, expected;
};

TEST_F(BindableValuesTest, NumbersAreWrittenByTheirSettings) {
    // Commas group 1234567 by thousands, and the K setting divides 1500 by 1000 to give 1.5K. Zero
    // is normally written as 0 and vanishes only on request, but a format overrides that request:
    // 0 with "0.00" still gives 0.00.
    const std::vector<NumberCase> cases = {
        {"plain", 1234.5, false, false, false, false, "", "", "", "1234.5"},
        {"commas", 1234567, true, false, false, false, "", "", "", "1,234,567"},
        {"thousands", 1500, false, true, false, false, "", "", "", "1.5K"},
        {"prefix and suffix", 25, false, false, false, false, "\u20B9", " off", "", "\u20B925 off"},
        {"empty zero", 0, false, false, true, false, "", "", "", ""},
        {"zero shown", 0, false, false, false, false, "", "", "", "0"},
        {"empty negative", -3, false, false, false, true, "", "", "", ""},
        {"format wins over empty zero", 0, false, false, true, false, "", "", "0.00", "0.00"},
        {"format pads", 7, false, false, false, false, "", "", "00", "07"},
    };
    for (const NumberCase& c : cases) {
        // A new holder for each row keeps one row's settings out of the next.
        uNumber n;
        n.formatWithCommas = c.commas;
        n.formatWithK = c.k;
        n.displayEmptyIfZero = c.emptyZero;
        n.displayEmptyIfNegative = c.emptyNegative;
        n.prefix = c.prefix;
        n.suffix = c.suffix;
        n.format = c.format;
        EXPECT_EQ(n.NumToStr(c.value), c.expected) << c.name;
    }
}

TEST_F(BindableValuesTest, NumbersDriveLabelsAndNumberLabels) {
    uNumber n;
    engine::Text* label = Label("amount");
    engine::GameObject* short_ = engine.CreateObject("short");
    engine::Text* shortText = short_->AddComponent<engine::Text>();
    auto* numberText = short_->AddComponent<UINumberText>();
    // A limit of four digits forces 2500000, which has seven, into a shorter form.
    numberText->maxDigits = 4;
    n.textComps = {label};
    n.numTextComps = {numberText};
    n.SetValue(2500000);
    EXPECT_EQ(label->text, "2500000");
    EXPECT_DOUBLE_EQ(numberText->number(), 2500000);
    EXPECT_EQ(shortText->text, numberText->TextFor(2500000));
    // Guards the comparison above: if TextFor returned the plain digits, both sides would agree
    // and no shortening would have been tested.
    EXPECT_NE(shortText->text, "2500000");
    EXPECT_EQ(n.ValueAsInt(), 2500000);
    uNumber other;
    other.SetValue(1.5);
    // 2500000 and 1.5 add up to 2500001.5; the null entry adds nothing.
    EXPECT_DOUBLE_EQ(uNumberExt::GetSum({&n, &other, nullptr}), 2500001.5);
    EXPECT_DOUBLE_EQ(uNumberExt::GetSum({}), 0);
}

TEST_F(BindableValuesTest, ACountRunsOnRealTimeToTheNewValueWithoutNotifying) {
    uNumber n;
    engine::Text* label = Label("coins");
    n.textComps = {label};
    n.SetValue(0);
    int changes = 0;
    n.ValueChanged.AddListener([&] { ++changes; });
    // Counts from 0 to 100 in one second. The value is 100 immediately and only the label runs
    // behind it, so code that reads Value() during the count gets the final number.
    n.InterpolateValue(100, 0, 1);
    EXPECT_DOUBLE_EQ(n.Value(), 100);
    engine.Advance(0.5);
    const double halfway = std::stod(label->text);
    // The bounds are wide around 50, so the test does not depend on the exact curve or frame step.
    EXPECT_GT(halfway, 30);
    EXPECT_LT(halfway, 70);
    // The total is now 1.1 seconds, just past the end of the count, where the label must show
    // exactly the target.
    engine.Advance(0.6);
    EXPECT_EQ(label->text, "100");
    EXPECT_EQ(changes, 0);
    // A new count stops the running one.
    n.InterpolateValue(10, 50, 1);
    // Had the count from 50 to 10 gone on, it would be about halfway after 0.5 seconds and would
    // overwrite the finished 20.
    n.InterpolateValue(20, 0, 0.1);
    engine.Advance(0.5);
    EXPECT_EQ(label->text, "20");
}

TEST_F(BindableValuesTest, AnEmptyPictureAddressShowsTheFallbackAndDownloadsNothing) {
    auto* image = engine.CreateObject("avatar")->AddComponent<engine::Image>();
    uImage picture;
    picture.imgComps = {image};
    picture.fallbackSprite = "avatar_0";
    // Shows another sprite first, so that the fallback must really replace something.
    picture.SetValue("dice_6");
    picture.SetUrl("");
    EXPECT_EQ(image->sprite, "avatar_0");
    EXPECT_EQ(picture.url(), "");
    // Without a fallback, an empty picture is drawn with the transparent sprite and the old dice
    // does not stay visible.
    picture.fallbackSprite.clear();
    picture.SetValue("dice_6");
    picture.SetValue("");
    EXPECT_EQ(image->sprite, Download::Image::TransparentSprite());
}

// The order matters: the names given to uEnum follow it, and the last entry is what unmatched text
// turns into.
enum class Mode { Classic, Quick_Play, Turbo, Ninja };

TEST_F(BindableValuesTest, EnumerationNamesMatchExactlyThenIgnoringCaseThenPartlyElseTheLast) {
    uEnum<Mode> mode({"Classic", "Quick_Play", "Turbo", "Ninja"});
    // "quick play" and "quickplay" both find Quick_Play despite its underscore. A partial match
    // works both ways: "Class" is part of a name, while "NINJA mode" contains one. "xyz" matches
    // nothing and gives Ninja, the last.
    const std::vector<std::pair<std::string, Mode>> cases = {
        {"Turbo", Mode::Turbo},      {"turbo", Mode::Turbo},          {"quick play", Mode::Quick_Play},
        {"NINJA mode", Mode::Ninja}, {"Class", Mode::Classic},        {"xyz", Mode::Ninja},
        {"", Mode::Ninja},           {"quickplay", Mode::Quick_Play},
    };
    for (const auto& [text, expected] : cases) {
        // Starts each case from the same value, so a result cannot be left over from the case
        // before.
        mode.SetValue(Mode::Classic);
        mode.SetValue(std::string_view(text));
        EXPECT_EQ(mode.value(), expected) << text;
    }
}

TEST_F(BindableValuesTest, TheSwitchboardShowsTheObjectsOfTheHoldingConditions) {
    uEnum<Mode> mode({"Classic", "Quick_Play", "Turbo", "Ninja"});
    engine::GameObject* classicOnly = engine.CreateObject("classicOnly");
    engine::GameObject* shared = engine.CreateObject("shared");
    engine::GameObject* turboOnly = engine.CreateObject("turboOnly");
    auto* classicSwitch = engine.CreateObject("classicTab")->AddComponent<UISwitch>();
    // The shared object is listed under both conditions. With Turbo the Classic condition fails,
    // yet its objects may not all be hidden: one holding condition is enough to show an object,
    // whatever the order of the list.
    mode.conds = {{Mode::Classic, {classicOnly, shared}, {classicSwitch}}, {Mode::Turbo, {turboOnly, shared}, {}}};
    int updates = 0;
    mode.Updated.AddListener([&] { ++updates; });
    mode.SetValue(Mode::Turbo);
    EXPECT_FALSE(classicOnly->activeSelf());
    EXPECT_TRUE(shared->activeSelf());
    EXPECT_TRUE(turboOnly->activeSelf());
    EXPECT_FALSE(classicSwitch->isOn());
    mode.SetValue(Mode::Classic);
    EXPECT_TRUE(classicOnly->activeSelf());
    EXPECT_TRUE(shared->activeSelf());
    EXPECT_FALSE(turboOnly->activeSelf());
    EXPECT_TRUE(classicSwitch->isOn());
    // No condition names Ninja, so even the shared object goes off. The update is still announced,
    // which makes three for three assignments.
    mode.SetValue(Mode::Ninja);
    EXPECT_FALSE(shared->activeSelf());
    EXPECT_EQ(updates, 3);
}

}  // namespace
