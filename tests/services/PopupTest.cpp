/*
 * These tests check the message popup, which is driven through static calls: Show stores a
 * request, fills in the texts and button row, raises the dialog layer and starts the opening
 * animation. Pressing a button runs the callback of the latest request, and the popup closes only
 * when something calls Dismiss. Taps go through the engine's input and take one frame, so they
 * also test what lies on top at that point. The last two tests build their own engine to cover a
 * scene with no popup and a popup with no views.
 */
#include <gtest/gtest.h>

#include "PopupSceneFixture.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "services/Popup.h"

namespace {

using engine::GameObject;

class PopupTest : public PopupSceneFixture {
  protected:
    engine::Text* Title() const { return dialogs.popup->titleText; }
    engine::Text* Message() const { return dialogs.popup->msgText; }
    // The rows are told apart by position alone: child 0 holds the single button and child 1 the
    // pair. Reordering them in the scene breaks these helpers.
    GameObject* OneRow() const { return dialogs.popup->buttonsParent->GetChild(0); }
    GameObject* TwoRow() const { return dialogs.popup->buttonsParent->GetChild(1); }
};

// The driver finds objects by name, so these names are part of its interface, and renaming one
// breaks requests that target it.
TEST_F(PopupTest, StartsHiddenUnderTheNamesTheDriverUses) {
    ASSERT_NE(Popup::instance(), nullptr);
    EXPECT_EQ(Popup::instance(), dialogs.popup);
    ASSERT_NE(Popup::elements(), nullptr);
    EXPECT_EQ(Popup::elements()->name(), "Popup");
    EXPECT_FALSE(Popup::IsShowing());
    EXPECT_EQ(Title()->gameObject()->name(), "titleText");
    EXPECT_EQ(Message()->gameObject()->name(), "msgText");
}

// The popup closes here because the callback calls Dismiss, not because a button was pressed.
TEST_F(PopupTest, OneButtonPopupShowsItsTextsAndDismissesFromItsCallback) {
    int pressed = 0;
    Popup::Show("Warning", "No internet connection", "Ok", [&] {
        ++pressed;
        Popup::Dismiss();
    });
    EXPECT_TRUE(Popup::IsShowing());
    EXPECT_EQ(Title()->text, "Warning");
    EXPECT_EQ(Message()->text, "No internet connection");
    EXPECT_TRUE(OneRow()->activeSelf());
    EXPECT_FALSE(TwoRow()->activeSelf());
    ASSERT_NE(PopupButton("Ok"), nullptr);
    TapOn(PopupButton("Ok"));
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(Popup::IsShowing());
}

// There is one popup and no queue, so the second Show discards the first request, although it was
// never answered. "Ok" is no longer found because the same row now reads "Retry".
TEST_F(PopupTest, SecondPopupReplacesTheFirstsTextsAndCallbacks) {
    int first = 0, second = 0;
    Popup::Show("First", "one", "Ok", [&] { ++first; });
    engine.Step(kFrame);
    Popup::Show("Second", "two", "Retry", [&] { ++second; });
    EXPECT_EQ(Title()->text, "Second");
    EXPECT_EQ(Message()->text, "two");
    EXPECT_EQ(PopupButton("Ok"), nullptr);
    TapOn(PopupButton("Retry"));
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    // Pressing button 0 directly, without a tap, also reaches the new callback, so second goes
    // from 1 to 2 and the old one stays at 0.
    dialogs.popup->BtnPressed(0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
}

// A null callback is allowed, and pressing its button does nothing. Callers that want the popup to
// close must pass a callback that dismisses it.
TEST_F(PopupTest, ButtonWithoutCallbackLeavesThePopupOpen) {
    Popup::Show("Info", "Read me", "Ok", nullptr);
    TapOn(PopupButton("Ok"));
    EXPECT_TRUE(Popup::IsShowing());
    EXPECT_EQ(Title()->text, "Info");
    // A callback that does not dismiss leaves it open too.
    int pressed = 0;
    Popup::Show("Info", "Again", "Ok", [&] { ++pressed; });
    TapOn(PopupButton("Ok"));
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(Popup::IsShowing());
}

TEST_F(PopupTest, TwoButtonPopupAnswersEachButton) {
    std::string answer;
    Popup::Show(
        "Exit", "Leave the table?", "Yes", [&] { answer = "yes"; }, "No", [&] { answer = "no"; });
    EXPECT_FALSE(OneRow()->activeSelf());
    EXPECT_TRUE(TwoRow()->activeSelf());
    TapOn(PopupButton("No"));
    EXPECT_EQ(answer, "no");
    // The first answer didn't dismiss the popup, so the other button can still be tapped without
    // showing it again.
    TapOn(PopupButton("Yes"));
    EXPECT_EQ(answer, "yes");
    // Back to one button: the two-button row goes.
    Popup::Show("Warning", "x", "Ok", nullptr);
    EXPECT_TRUE(OneRow()->activeSelf());
    EXPECT_FALSE(TwoRow()->activeSelf());
    EXPECT_EQ(PopupButton("Yes"), nullptr);
}

TEST_F(PopupTest, OpensWithAScaleAndFadeThatDoesNotBlockTaps) {
    int pressed = 0;
    Popup::Show("Warning", "msg", "Ok", [&] { ++pressed; });
    GameObject* shown = Popup::elements();
    auto* group = shown->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    // Show sets the starting scale and zero alpha at once, before any frame runs.
    EXPECT_FLOAT_EQ(shown->localScale().x, Popup::kOpenScaleFrom);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    // Tapped in the first frame of the animation, the button answers.
    TapOn(PopupButton("Ok"));
    EXPECT_EQ(pressed, 1);
    // The tap ran one frame, so the scale lies strictly between its start and 1. Another 0.2 s is
    // enough to finish both scale and fade.
    EXPECT_GT(shown->localScale().x, Popup::kOpenScaleFrom);
    EXPECT_LT(shown->localScale().x, 1);
    engine.Advance(0.2);
    EXPECT_FLOAT_EQ(shown->localScale().x, 1);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    // A second popup restarts the animation.
    Popup::Show("Again", "msg", "Ok", nullptr);
    EXPECT_FLOAT_EQ(shown->localScale().x, Popup::kOpenScaleFrom);
}

// This shortcut supplies the title, the "Ok" label and a callback that dismisses, so the caller
// gives only the message.
TEST_F(PopupTest, WarningIsTheUsualFailurePopup) {
    Popup::ShowWarning("Server refused");
    EXPECT_EQ(Title()->text, "Warning");
    EXPECT_EQ(Message()->text, "Server refused");
    TapOn(PopupButton("Ok"));
    EXPECT_FALSE(Popup::IsShowing());
}

TEST_F(PopupTest, ShowsOverTheScreensAddedLater) {
    // A panel added after the dialogs starts above them, as the assertion below confirms. Show
    // must move the layer to the front, or the tap would land on the panel instead of the button.
    GameObject* late = scenes::kit::MakePanel(canvas, "lateScreen", {700, 1200});
    ASSERT_GT(late->GetSiblingIndex(), dialogs.layer->GetSiblingIndex());
    int pressed = 0;
    Popup::Show("Warning", "msg", "Ok", [&] { ++pressed; });
    EXPECT_GT(dialogs.layer->GetSiblingIndex(), late->GetSiblingIndex());
    TapOn(PopupButton("Ok"));
    EXPECT_EQ(pressed, 1);
}

// The same button is tapped at the same point before and after Show, so the unchanged count shows
// that the popup's backdrop took the second tap.
TEST_F(PopupTest, BackdropTakesTapsMeantForTheScreen) {
    int screenTaps = 0;
    auto* b = scenes::kit::MakeButton(screen, "screenButton", "Play");
    b->onClick.AddListener([&] { ++screenTaps; });
    TapOn(b->gameObject());
    EXPECT_EQ(screenTaps, 1);
    Popup::Show("Warning", "msg", "Ok", nullptr);
    TapOn(b->gameObject());
    EXPECT_EQ(screenTaps, 1);
}

TEST(PopupWithoutScene, ShowWithoutAPopupDoesNothing) {
    engine::Log::SetEchoToStderr(false);
    engine::Engine engine;
    engine.CreateObject("Canvas");
    int pressed = 0;
    Popup::Show("Warning", "nobody sees this", "Ok", [&] { ++pressed; });
    EXPECT_EQ(Popup::instance(), nullptr);
    EXPECT_FALSE(Popup::IsShowing());
    Popup::Dismiss();
    // The request is stored even though nothing can display it. It is static and outlasts this
    // engine, which is why the shared fixture resets it.
    EXPECT_EQ(Popup::current.title, "Warning");
    EXPECT_EQ(pressed, 0);
    engine::Log::SetEchoToStderr(true);
}

// The popup has only a child named "Popup", with no texts, buttons or canvas group. Show and
// Dismiss must skip what is absent and still switch that child on and off.
TEST(PopupWithoutViews, MissingViewsAreSkipped) {
    engine::Engine engine;
    engine.BeginBuild();
    GameObject* holder = engine.CreateObject("PopupLayer");
    auto* popup = holder->AddComponent<Popup>();
    engine.CreateObject("Popup", holder);
    engine.EndBuild();
    Popup::Show("Title", "Message", "Ok", nullptr);
    EXPECT_TRUE(Popup::IsShowing());
    EXPECT_EQ(Popup::instance(), popup);
    Popup::Dismiss();
    EXPECT_FALSE(Popup::IsShowing());
}

}  // namespace
