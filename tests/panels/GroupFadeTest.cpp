/*
 * Checks fades of a CanvasGroup's alpha by starting them on a GroupFade and advancing the engine's
 * own clock, with no real waiting.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "ui/panels/GroupFade.h"

namespace {

class GroupFadeTest : public ::testing::Test {
  protected:
    GroupFadeTest() {
        object = engine.CreateObject("banner");
        group = object->AddComponent<engine::CanvasGroup>();
        fade = object->AddComponent<GroupFade>();
    }
    engine::Engine engine;
    engine::GameObject* object;
    engine::CanvasGroup* group;
    GroupFade* fade;
};

TEST_F(GroupFadeTest, GivenDurationWinsOverTheField) {
    fade->duration = 3;
    fade->FadeIn(0.5f);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    // Half of the given 0.5 s gives an alpha near 0.5; with the field's 3 s it would still be near
    // 0.08.
    engine.Advance(0.25);
    EXPECT_NEAR(group->alpha, 0.5f, 0.04f);
    engine.Advance(0.26);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FALSE(fade->running());
}

TEST_F(GroupFadeTest, MinusOneMeansTheField) {
    fade->duration = 1;
    fade->FadeOut();
    engine.Advance(0.5);
    EXPECT_NEAR(group->alpha, 0.5f, 0.03f);
    engine.Advance(0.51);
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

TEST_F(GroupFadeTest, FadesWhenEnabledAsTold) {
    object->SetActive(false);
    fade->whenEnabled = GroupFade::WhenEnabled::FadeIn;
    fade->duration = 0.2f;
    // whenEnabled is set while the object is hidden because it is acted on at this activation.
    object->SetActive(true);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    engine.Advance(0.25);
    EXPECT_FLOAT_EQ(group->alpha, 1);
}

TEST_F(GroupFadeTest, NothingWhileHidden) {
    group->alpha = 0.7f;
    object->SetActive(false);
    // A hidden object starts no fade, and alpha keeps 0.7 instead of jumping to 0.
    fade->FadeIn(0.5f);
    EXPECT_FLOAT_EQ(group->alpha, 0.7f);
    EXPECT_FALSE(fade->running());
}

}  // namespace
