// The scroll view: drags with inertia and a bounce, the wheel, clipping of what lies outside the
// view when drawn and when tapped, and pointer presses that stay taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Render.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectMask.h"
#include "platform/engine/ui/ScrollRect.h"

namespace {

using engine::GameObject;
using engine::Vec2;

constexpr double kFrame = 1.0 / 60;
constexpr float kRowHeight = 80;
constexpr int kRows = 10;

// A view of 400 x 300 in the middle of the screen (x 160..560, y 490..790) holding ten rows of
// 80, stacked from its top: 800 units of content, 500 of them beyond the view.
class ScrollRectTest : public ::testing::Test {
  protected:
    ScrollRectTest() {
        GameObject* canvas = engine.CreateObject("Canvas");
        canvas->Stretch();
        view = engine.CreateObject("view", canvas);
        view->SetSize({400, 300});
        view->AddComponent<engine::Image>()->color = engine::Color::Clear();
        view->AddComponent<engine::RectMask>();
        scroll = view->AddComponent<engine::ScrollRect>();
        GameObject* content = engine.CreateObject("content", view);
        content->SetAnchors({0, 1}, {1, 1});
        content->rect().pivot = {0.5f, 1};
        content->rect().sizeDelta = {0, kRowHeight * kRows};
        scroll->content = content;
        for (int i = 0; i < kRows; ++i) {
            GameObject* row = engine.CreateObject("row" + std::to_string(i), content);
            row->SetAnchors({0, 1}, {1, 1});
            row->rect().pivot = {0.5f, 1};
            row->rect().sizeDelta = {0, kRowHeight - 4};
            row->rect().anchoredPosition = {0, -kRowHeight * static_cast<float>(i)};
            row->AddComponent<engine::Image>()->color = engine::Color(1, 0, 0, 1);
            row->AddComponent<engine::Button>()->onClick.AddListener([this, i] { clicked.push_back(i); });
        }
        engine.Step(kFrame);
    }

    // The screen point of the middle of row i as it lies now.
    Vec2 RowCentre(int i) { return engine.FindObject("row" + std::to_string(i))->WorldRect().Center(); }
    void Run(double seconds) { engine.Advance(seconds, kFrame); }
    // A finger drag: down, moved in `steps` frames by `by` in all, then lifted.
    void Drag(Vec2 from, Vec2 by, int steps) {
        engine.input().QueuePointerDown(from);
        engine.Step(kFrame);
        for (int s = 1; s <= steps; ++s) {
            engine.input().QueuePointerMove(from + by * (static_cast<float>(s) / static_cast<float>(steps)));
            engine.Step(kFrame);
        }
        engine.input().QueuePointerUp(from + by);
        engine.Step(kFrame);
    }

    engine::Engine engine;
    GameObject* view = nullptr;
    engine::ScrollRect* scroll = nullptr;
    std::vector<int> clicked;
};

TEST_F(ScrollRectTest, AShortTapClicksARowAndADragScrollsWithoutClicking) {
    EXPECT_EQ(scroll->maxOffset().y, 500);
    engine.input().QueueTap(RowCentre(1));
    engine.Step(kFrame);
    EXPECT_EQ(clicked, std::vector<int>{1});
    // A finger that wobbles a few units still taps.
    const Vec2 at = RowCentre(2);
    engine.input().QueuePointerDown(at);
    engine.input().QueuePointerMove(at + Vec2{3, 5});
    engine.input().QueuePointerUp(at + Vec2{3, 5});
    engine.Step(kFrame);
    EXPECT_EQ(clicked, (std::vector<int>{1, 2}));

    // A drag of 150 upwards moves the content by 150 and clicks nothing.
    Drag(RowCentre(2), {0, 150}, 10);
    EXPECT_EQ(clicked, (std::vector<int>{1, 2}));
    EXPECT_GE(scroll->offset().y, 150);
    // Let go while moving, it glides on, slows down and stops within the ends.
    const float released = scroll->offset().y;
    Run(0.2);
    EXPECT_GT(scroll->offset().y, released);
    Run(5);
    EXPECT_EQ(scroll->velocity().y, 0);
    EXPECT_LE(scroll->offset().y, 500);
    // The rows moved with the content: what is under the finger now is a later row.
    const float offset = scroll->offset().y;
    EXPECT_NEAR(RowCentre(0).y, 790 - 38 + offset, 0.01);
}

TEST_F(ScrollRectTest, DraggingPastAnEndResistsAndSpringsBack) {
    // Pulling the top down by 200 moves it less than that.
    Drag(RowCentre(0), {0, -200}, 10);
    EXPECT_LT(scroll->offset().y, -20);
    EXPECT_GT(scroll->offset().y, -200);
    Run(1);
    EXPECT_EQ(scroll->offset().y, 0);
    // The same at the bottom end.
    scroll->SetOffset({0, 500});
    Drag(RowCentre(8), {0, 200}, 10);
    EXPECT_GT(scroll->offset().y, 500);
    Run(1);
    EXPECT_EQ(scroll->offset().y, 500);
    EXPECT_TRUE(clicked.empty());
}

TEST_F(ScrollRectTest, TheWheelScrollsByItsStepsWithinTheEnds) {
    engine.input().QueueScroll(RowCentre(0), 60);
    engine.Step(kFrame);
    EXPECT_EQ(scroll->offset().y, 60);
    engine.input().QueueScroll(RowCentre(1), -100);
    engine.Step(kFrame);
    EXPECT_EQ(scroll->offset().y, 0);
    for (int i = 0; i < 20; ++i) engine.input().QueueScroll({360, 640}, 60);
    engine.Step(kFrame);
    EXPECT_EQ(scroll->offset().y, 500);
    // Outside the view the wheel moves nothing.
    engine.input().QueueScroll({360, 100}, -60);
    engine.Step(kFrame);
    EXPECT_EQ(scroll->offset().y, 500);
}

TEST_F(ScrollRectTest, RowsOutsideTheViewAreNotTappableUntilScrolledIn) {
    // Row 5 lies below the view (its centre at 790 - 438 = 352 < 490).
    const Vec2 below = RowCentre(5);
    ASSERT_LT(below.y, 490);
    engine.input().QueueTap(below);
    engine.Step(kFrame);
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(engine.HitTest(below), nullptr);
    scroll->SetOffset({0, 400});
    engine.Step(kFrame);
    engine.input().QueueTap(RowCentre(5));
    engine.Step(kFrame);
    EXPECT_EQ(clicked, std::vector<int>{5});
}

TEST_F(ScrollRectTest, RowsAreDrawnClippedToTheViewAndThoseOutsideAreLeftOut) {
    engine::DrawList list;
    engine.BuildDrawList(list);
    int rows = 0;
    for (const auto& cmd : list.commands) {
        if (cmd.color != engine::Color(1, 0, 0, 1)) continue;
        ++rows;
        EXPECT_TRUE(cmd.clipped);
        EXPECT_EQ(cmd.clip, (engine::Rect{160, 490, 400, 300}));
    }
    EXPECT_EQ(rows, 4);  // rows 0..3 reach into the view (row 3 partly), 4..9 lie below it
}

}  // namespace

namespace {

TEST(DropdownListTest, ALongListOpensAtTheChosenOptionAndScrollsToTheOthers) {
    engine::Engine engine;
    GameObject* canvas = engine.CreateObject("Canvas");
    canvas->Stretch();
    GameObject* o = engine.CreateObject("stateDropDown", canvas);
    o->SetSize({400, 60});
    o->AddComponent<engine::Image>();
    auto* dropdown = o->AddComponent<engine::Dropdown>();
    for (int i = 0; i < 40; ++i) dropdown->options.push_back("State " + std::to_string(i));
    dropdown->SetValueWithoutNotify(30);
    int changed = -1;
    dropdown->onValueChanged.AddListener([&changed](int v) { changed = v; });
    engine.input().QueueTap(o->WorldRect().Center());
    engine.Step(kFrame);
    // Every option is there; the chosen one is in view, the first is not.
    GameObject* chosen = engine.FindObject("Item 30");
    GameObject* first = engine.FindObject("Item 0");
    ASSERT_NE(chosen, nullptr);
    ASSERT_NE(first, nullptr);
    const Vec2 at = chosen->WorldRect().Center();
    EXPECT_EQ(engine.HitTest(at), chosen);
    EXPECT_NE(engine.HitTest(first->WorldRect().Center()), first);
    // The wheel brings the first options in; a tap picks one.
    engine.input().QueueScroll(at, -5000);
    engine.Step(kFrame);
    EXPECT_EQ(engine.FindObject("Content")->GetComponent<engine::ScrollRect>()->offset().y, 0);
    engine.input().QueueTap(first->WorldRect().Center());
    engine.Step(kFrame);
    EXPECT_EQ(changed, 0);
}

}  // namespace
