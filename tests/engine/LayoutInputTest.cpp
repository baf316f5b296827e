/*
 * Builds small object trees under a root that fills the screen and checks their rectangles, tap
 * routing, fading, text entry, toggle groups and how long a key press lasts. Input is queued first
 * and handled by the next Step, so the input checks come after one. The last test needs no engine:
 * it takes a KeyValueStore through saving, reopening, clearing and a damaged file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Render.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Vec2;

// The canvas covers 720 x 1280 with y growing upwards, so its centre, where objects with default
// anchors sit, is (360, 640). The tap positions in the tests are worked out from that point.
class LayoutInputTest : public ::testing::Test {
  protected:
    LayoutInputTest() {
        canvas = engine.CreateObject("Canvas");
        canvas->Stretch();
    }
    // pos is the offset from the parent's centre: {50, 0} with width 200 on the canvas spans x 310
    // to 510. The listener keeps the clicks pointer, so the counter must outlive the taps.
    GameObject* MakeButton(const char* name, GameObject* parent, Vec2 pos, Vec2 size, int* clicks) {
        GameObject* o = engine.CreateObject(name, parent);
        o->SetSize(size);
        o->rect().anchoredPosition = pos;
        o->AddComponent<engine::Image>();
        o->AddComponent<engine::Button>()->onClick.AddListener([clicks] { ++*clicks; });
        return o;
    }
    Engine engine;
    GameObject* canvas;
};

TEST_F(LayoutInputTest, AnchorsPivotAndStretchPlaceRectangles) {
    EXPECT_EQ(canvas->WorldRect(), (engine::Rect{0, 0, 720, 1280}));
    GameObject* bar = engine.CreateObject("bar", canvas);
    bar->SetAnchors({0, 1}, {1, 1});  // top edge, full width
    bar->rect().pivot = {0.5f, 1};
    bar->rect().sizeDelta = {-20, 100};
    // Across the stretched axis sizeDelta is added to the parent's width: 720 - 20 = 700, centred
    // by the pivot at x = 10. Vertically both anchors lie at 1280 and the pivot is the top edge,
    // so a height of 100 starts at 1180.
    EXPECT_EQ(bar->WorldRect(), (engine::Rect{10, 1180, 700, 100}));
    GameObject* child = engine.CreateObject("child", bar);
    child->Stretch(10, 10, 10, 10);
    // Margins of 10 on each side of the bar: 10 + 10 = 20, 1180 + 10 = 1190, 700 - 20 = 680 and
    // 100 - 20 = 80.
    EXPECT_EQ(child->WorldRect(), (engine::Rect{20, 1190, 680, 80}));
    bar->SetLocalScale({0.5f, 0.5f, 1});
    const engine::Rect scaled = child->WorldRect();
    // The parent's scale carries over to the child: 680 x 0.5 = 340 and 80 x 0.5 = 40.
    EXPECT_NEAR(scaled.w, 340, 1e-3);
    EXPECT_NEAR(scaled.h, 40, 1e-3);
}

TEST_F(LayoutInputTest, TapReachesTheTopMostRaycastTarget) {
    int below = 0, above = 0;
    MakeButton("below", canvas, {0, 0}, {200, 200}, &below);
    GameObject* top = MakeButton("above", canvas, {50, 0}, {200, 200}, &above);
    engine.input().QueueTap({480, 640});  // only inside "above" (310..510)
    engine.input().QueueTap({400, 640});  // inside both: the later sibling is on top
    engine.input().QueueTap({280, 640});  // only inside "below" (260..460)
    engine.Step(0.016);
    // All three taps are handled in a single Step, and each one counts for one button only.
    EXPECT_EQ(above, 2);
    EXPECT_EQ(below, 1);
    top->GetComponent<engine::Button>()->interactable = false;
    // This point lies outside "below", so the check covers only that a button that is not
    // interactable ignores its tap.
    engine.input().QueueTap({480, 640});
    engine.Step(0.016);
    EXPECT_EQ(above, 2);
}

TEST_F(LayoutInputTest, FadeGroupDimsAndBlocks) {
    int clicks = 0;
    GameObject* group = engine.CreateObject("group", canvas);
    group->Stretch();
    auto* cg = group->AddComponent<engine::CanvasGroup>();
    GameObject* b = MakeButton("b", group, {0, 0}, {100, 100}, &clicks);
    cg->alpha = 0.5f;
    engine::DrawList list;
    engine.BuildDrawList(list);
    // Only the button's image draws something; the canvas and the group add no command of their
    // own.
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_FLOAT_EQ(list.commands[0].color.a, 0.5f);
    cg->interactable = false;
    EXPECT_FALSE(b->GetComponent<engine::Button>()->IsInteractable());
    // Switched back on so that blocksRaycasts alone accounts for the missing click.
    cg->interactable = true;
    cg->blocksRaycasts = false;
    engine.input().QueueTap({360, 640});
    engine.Step(0.016);
    EXPECT_EQ(clicks, 0);
}

TEST_F(LayoutInputTest, InputFieldTakesTextAndEndsEditOnReturn) {
    GameObject* o = engine.CreateObject("field", canvas);
    o->SetSize({300, 60});
    o->AddComponent<engine::Image>();
    auto* field = o->AddComponent<engine::InputField>();
    field->contentType = engine::InputField::ContentType::IntegerNumber;
    field->characterLimit = 4;
    std::string ended;
    int changes = 0;
    field->onValueChanged.AddListener([&](const std::string&) { ++changes; });
    field->onEndEdit.AddListener([&](const std::string& t) { ended = t; });
    // The tap gives the field the focus, which has to happen before text is queued.
    engine.input().QueueTap({360, 640});
    engine.Step(0.016);
    EXPECT_TRUE(field->isFocused());
    engine.input().QueueText("12a345");
    engine.Step(0.016);
    // The letter is dropped by the integer content type and the 5 by the limit of four characters.
    EXPECT_EQ(field->text(), "1234");
    engine.input().QueueKey(engine::KeyCode::Backspace);
    engine.Step(0.016);
    EXPECT_EQ(field->text(), "123");
    engine.input().QueueKey(engine::KeyCode::Return);
    engine.Step(0.016);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, "123");
    // The text queued in one go counts as one change and the backspace as the second; Return ends
    // the edit without changing the text.
    EXPECT_EQ(changes, 2);
}

TEST_F(LayoutInputTest, ToggleGroupKeepsOneOn) {
    auto* groupObj = engine.CreateObject("group", canvas);
    auto* group = groupObj->AddComponent<engine::ToggleGroup>();
    auto* a = engine.CreateObject("a", groupObj)->AddComponent<engine::Toggle>();
    auto* b = engine.CreateObject("b", groupObj)->AddComponent<engine::Toggle>();
    a->group = b->group = group;
    a->SetIsOn(true);
    // Turning b on turns a off through the shared group, which is why the group is assigned before
    // either is switched.
    b->SetIsOn(true);
    EXPECT_FALSE(a->isOn());
    EXPECT_TRUE(b->isOn());
    b->SetIsOn(false);  // the last one on stays on
    EXPECT_TRUE(b->isOn());
}

TEST_F(LayoutInputTest, BackKeyIsDownForOneFrame) {
    engine.input().QueueKey(engine::KeyCode::Escape);
    engine.Step(0.016);
    EXPECT_TRUE(engine.input().GetKeyDown(engine::KeyCode::Escape));
    engine.Step(0.016);
    EXPECT_FALSE(engine.input().GetKeyDown(engine::KeyCode::Escape));
}

TEST(KeyValueStoreTest, PersistsTypedEntriesAtomicallyAndOwnerOnly) {
    // The process id keeps test runs that overlap from sharing a folder.
    const auto dir = std::filesystem::temp_directory_path() / ("kvs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "prefs.json").string();
    {
        engine::KeyValueStore store;
        ASSERT_TRUE(store.Open(path));
        store.SetInt("n", 7);
        store.SetFloat("f", 0.5f);
        store.SetString("s", "hello \"world\"");
        store.SetString("gone", "x");
        store.DeleteKey("gone");
        ASSERT_TRUE(store.Save());
        // A finished Save must leave no temporary file beside the real one.
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
    const auto perms = std::filesystem::status(path).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    engine::KeyValueStore again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_EQ(again.GetInt("n"), 7);
    EXPECT_FLOAT_EQ(again.GetFloat("f"), 0.5f);
    EXPECT_EQ(again.GetString("s"), "hello \"world\"");
    EXPECT_FALSE(again.HasKey("gone"));
    EXPECT_EQ(again.GetInt("s", -1), -1);  // another type: the fallback
    again.DeleteAll();
    // Clearing reaches the file only with this Save; the next store must then open it successfully
    // and find no entries.
    ASSERT_TRUE(again.Save());
    engine::KeyValueStore empty;
    ASSERT_TRUE(empty.Open(path));
    EXPECT_TRUE(empty.entries().empty());

    std::ofstream(path) << "{ not json";
    engine::KeyValueStore damaged;
    // Text that cannot be parsed must make Open return false and leave the store empty, not partly
    // filled.
    EXPECT_FALSE(damaged.Open(path));
    EXPECT_TRUE(damaged.entries().empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
