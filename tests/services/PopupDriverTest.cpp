// The dialogs as the automation interface sees them: the dialog test scene driven through the
// driver's requests in this process, on the manual clock.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/Driver.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "scenes/DialogTestScene.h"
#include "services/BackButton.h"
#include "services/Popup.h"

namespace {

using Json = nlohmann::ordered_json;

// The driver receives a callback that steps this engine, so waits and steps in requests advance
// the manual clock instead of sleeping. The driver keeps using the engine, which is therefore
// declared before it and destroyed after it.
class PopupDriverTest : public ::testing::Test {
  protected:
    PopupDriverTest()
        : driver(
              engine, [this](double s) { engine.Step(s); }, "") {
        engine::Log::SetEchoToStderr(false);
        // The back-button list is static, so entries left by an earlier scene are dropped before
        // this one registers its own.
        BackButtonHandler::registeredActions.clear();
        engine.RegisterScene(scenes::kDialogTestScene, scenes::BuildDialogTestScene);
        engine.LoadScene(scenes::kDialogTestScene);
        engine.Step(1.0 / 60);
    }
    ~PopupDriverTest() override {
        BackButtonHandler::registeredActions.clear();
        engine::Log::SetEchoToStderr(true);
    }

    // A refused request marks the test as failed but doesn't stop it, and the answer is still
    // returned. An answer without "ok" counts as refused. The message holds both request and
    // answer, since the failure is reported here and not at the caller.
    Json Send(const Json& request) {
        Json answer = driver.Handle(request);
        EXPECT_TRUE(answer.value("ok", false)) << request.dump() << " -> " << answer.dump();
        return answer;
    }
    // The text of the first visible match of a target.
    std::string VisibleText(const Json& target) {
        // Hidden matches are skipped and the first visible one wins, so the result depends on the
        // driver listing the top-most object first. The two bracketed texts tell a match without
        // text from no visible match.
        const Json answer = Send({{"cmd", "find"}, {"target", target}});
        for (const auto& o : answer["objects"])
            if (o.value("visible", false)) return o.value("text", std::string("<no text>"));
        return "<not visible>";
    }

    engine::Engine engine;
    app::Driver driver;
};

TEST_F(PopupDriverTest, PopupIsReadAndAnsweredByItsLabel) {
    EXPECT_EQ(VisibleText("titleText"), "Dialogs");  // the screen's own title, before the popup
    Send({{"cmd", "wait"}, {"target", "Popup"}, {"visible", false}, {"timeout", 1}});

    Send({{"cmd", "tap"}, {"target", "showPopupButton"}});
    Send({{"cmd", "wait"}, {"target", "Popup"}, {"timeout", 1}});
    // The bare name "titleText" fits both the screen's title and the popup's, so the path through
    // the parent picks the popup's.
    EXPECT_EQ(VisibleText("Popup/titleText"), "Warning");
    EXPECT_EQ(VisibleText("msgText"), "This is a test message.");
    // The popup is drawn over the screen, so its title is the top-most match.
    EXPECT_EQ(VisibleText("titleText"), "Warning");

    Send({{"cmd", "tap"}, {"target", {{"label", "Ok"}}}});
    Send({{"cmd", "wait"}, {"target", "Popup"}, {"visible", false}, {"timeout", 1}});
    EXPECT_EQ(VisibleText("resultText"), "Ok");
}

TEST_F(PopupDriverTest, TwoButtonPopupAnswersTheSecondLabel) {
    Send({{"cmd", "tap"}, {"target", "showChoiceButton"}});
    // In the first frame of its fade the popup is not seen yet; a person waits for it.
    EXPECT_EQ(VisibleText("msgText"), "<not visible>");
    Send({{"cmd", "wait"}, {"target", "Popup"}, {"timeout", 1}});
    EXPECT_EQ(VisibleText("msgText"), "Leave the table?");
    Send({{"cmd", "tap"}, {"target", {{"label", "No"}}}});
    EXPECT_EQ(VisibleText("resultText"), "No");
    EXPECT_FALSE(Popup::IsShowing());
}

TEST_F(PopupDriverTest, LoadingIndicatorIsVisibleExactlyWhileBusy) {
    Send({{"cmd", "tap"}, {"target", "busyButton"}});
    Send({{"cmd", "wait"}, {"target", "LoadingIndicator"}, {"timeout", 1}});
    // The 1.6 s step lets the simulated work finish before the wait checks that the indicator is
    // gone.
    Send({{"cmd", "step"}, {"seconds", 1.6}});
    Send({{"cmd", "wait"}, {"target", "LoadingIndicator"}, {"visible", false}, {"timeout", 1}});
}

// The shown toast is a numbered copy. After 2.5 s the find request still succeeds but lists no
// objects, so the copy has been removed and not merely hidden.
TEST_F(PopupDriverTest, ToastCopiesAreNamedAndReadable) {
    Send({{"cmd", "tap"}, {"target", "showToastButton"}});
    EXPECT_EQ(VisibleText("Toast (1)"), "Copied to clipboard");
    Send({{"cmd", "step"}, {"seconds", 2.5}});
    const Json answer = Send({{"cmd", "find"}, {"target", "Toast (1)"}});
    EXPECT_TRUE(answer["objects"].empty());
}

TEST_F(PopupDriverTest, BackKeyPressesTheScreensBackButton) {
    Send({{"cmd", "key"}, {"key", "back"}});
    // The key request alone doesn't run the button's handler for certain, so some frames pass
    // before the result is read.
    Send({{"cmd", "step"}, {"seconds", 0.05}});
    EXPECT_EQ(VisibleText("resultText"), "Back");
}

}  // namespace
