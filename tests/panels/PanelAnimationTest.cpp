/*
 * Runs PanelAnim and the preset-driven PanelAnimation through a Panel and samples their values as
 * time passes. The fixture supplies a closed sheet, and each test adds the animation it needs.
 * Activate and Deactivate start the runs, engine.Advance moves them on, and the tests then read
 * alpha, scale or position from the sheet.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "ui/panels/Panel.h"
#include "ui/panels/PanelAnim.h"
#include "ui/panels/PanelAnimation.h"

namespace {

using engine::GameObject;

class PanelAnimationTest : public ::testing::Test {
  protected:
    PanelAnimationTest() {
        canvas = engine.CreateObject("Canvas");
        canvas->Stretch();
        // The sheet is switched off before the panel is added, so the panel starts closed and
        // Activate in a test is a real opening.
        engine.BeginBuild();
        sheet = engine.CreateObject("sheet", canvas);
        sheet->SetActive(false);
        panel = sheet->AddComponent<Panel>();
        engine.EndBuild();
    }
    // Reads through the group unchecked, so the sheet must have a CanvasGroup by the time of the
    // call.
    float Alpha() const { return sheet->GetComponent<engine::CanvasGroup>()->alpha; }

    engine::Engine engine;
    GameObject* canvas;
    GameObject* sheet;
    Panel* panel;
};

TEST_F(PanelAnimationTest, PanelAnimFadesAndScalesIn) {
    sheet->AddComponent<engine::CanvasGroup>();
    auto* anim = sheet->AddComponent<PanelAnim>();
    panel->openAnim = anim;
    int ends = 0;
    anim->AddCallbackOnEnd([&] { ++ends; });
    panel->Activate();
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_FLOAT_EQ(sheet->localScale().x, 0.5f);
    engine.Advance(0.1);  // half way with the ease-in-out curve
    EXPECT_NEAR(Alpha(), 0.5f, 0.02f);
    EXPECT_NEAR(sheet->localScale().x, 0.75f, 0.01f);
    // 0.1 + 0.15 = 0.25 s passes the 0.2 s duration, so the end values are exact and the end
    // callback has come once.
    engine.Advance(0.15);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    EXPECT_FLOAT_EQ(sheet->localScale().x, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(anim->Duration(), 0.2f);
}

// Without a CanvasGroup no run begins, and the scale stays at 1 instead of dropping to the
// opening's 0.5.
TEST_F(PanelAnimationTest, PanelAnimNeedsAFadeGroup) {
    auto* anim = sheet->AddComponent<PanelAnim>();
    panel->openAnim = anim;
    panel->Activate();
    EXPECT_FALSE(anim->running());
    EXPECT_FLOAT_EQ(sheet->localScale().x, 1);
}

TEST_F(PanelAnimationTest, PanelAnimResetStopsAndShowsFully) {
    sheet->AddComponent<engine::CanvasGroup>();
    auto* anim = sheet->AddComponent<PanelAnim>();
    panel->openAnim = anim;
    panel->Activate();
    engine.Advance(0.05);
    anim->ResetAnim();
    EXPECT_FALSE(anim->running());
    EXPECT_FLOAT_EQ(Alpha(), 1);
}

TEST_F(PanelAnimationTest, PresetSlidesInAndOut) {
    PanelAnimation* anim = PanelAnimation::Attach(panel, PanelAnimationPreset::SlideFromBottom(1000));
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(panel->openAnim, anim);
    EXPECT_EQ(panel->closeAnim, anim);
    EXPECT_FLOAT_EQ(anim->Duration(), 0.3f);  // closed: the opening duration
    panel->Activate();
    EXPECT_FLOAT_EQ(sheet->rect().anchoredPosition.y, -1000);
    EXPECT_FLOAT_EQ(anim->Duration(), 0.25f);  // open: the closing duration
    // The run keeps the 0.3 s it began with, although Duration() now answers 0.25: 0.15 s is half
    // of 0.3, hence -500.
    engine.Advance(0.15);                      // half way
    EXPECT_NEAR(sheet->rect().anchoredPosition.y, -500, 20);
    engine.Advance(0.2);
    EXPECT_FLOAT_EQ(sheet->rect().anchoredPosition.y, 0);
    EXPECT_FLOAT_EQ(sheet->localScale().x, 1);  // scale is not animated: open and close agree

    panel->Deactivate();
    // The object has to stay active while it slides out; it is hidden once the 0.25 s close has
    // run.
    EXPECT_TRUE(sheet->activeSelf());
    engine.Advance(0.3);
    EXPECT_FLOAT_EQ(sheet->rect().anchoredPosition.y, -1000);
    EXPECT_FALSE(sheet->activeSelf());
}

TEST_F(PanelAnimationTest, PopPresetFadesAndGrows) {
    PanelAnimation::Attach(panel, PanelAnimationPreset::Pop());
    panel->Activate();
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_FLOAT_EQ(sheet->localScale().x, 0.8f);
    engine.Advance(0.25);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    EXPECT_FLOAT_EQ(sheet->localScale().x, 1);
}

TEST_F(PanelAnimationTest, NothingWithoutAPanelOrATarget) {
    auto* anim = sheet->AddComponent<PanelAnimation>();
    anim->preset = PanelAnimationPreset::Pop();
    // With the object active, only the missing panel or target can keep the animation from
    // starting.
    sheet->SetActive(true);
    anim->StartAnim();
    EXPECT_FALSE(anim->running());
    anim->panel = panel;
    anim->StartAnim();
    EXPECT_FALSE(anim->running());
    anim->targetTransform = sheet;
    anim->StartAnim();
    EXPECT_TRUE(anim->running());
}

// Unlike PanelAnim, whose reset jumps to the fully shown state, this reset returns the sheet to
// where the opening began, 600 to the right.
TEST_F(PanelAnimationTest, ResetAppliesTheStartOfTheRun) {
    PanelAnimation* anim = PanelAnimation::Attach(panel, PanelAnimationPreset::SlideFromRight(600));
    panel->Activate();
    engine.Advance(0.1);
    anim->ResetAnim();
    EXPECT_FALSE(anim->running());
    EXPECT_FLOAT_EQ(sheet->rect().anchoredPosition.x, 600);
}

}  // namespace
