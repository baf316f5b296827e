/*
 * These tests check a busy indicator that stays visible while at least one keyed process is
 * pending. Adding a process appends to two parallel lists, one of keys and one of messages, and
 * removing it takes one entry from both, so the lists must keep the same length and order. The
 * fixture supplies a scene with the dialogs already built, while the last test runs without an
 * indicator in the scene.
 */
#include <gtest/gtest.h>

#include "PopupSceneFixture.h"
#include "services/LoadingIndicator.h"

namespace {

using engine::GameObject;

class LoadingIndicatorTest : public PopupSceneFixture {
  protected:
    LoadingIndicator* loading() const { return LoadingIndicator::StaticInstance(); }
    // This asks for visibility through the whole parent chain, so an inactive parent also counts
    // as hidden.
    bool Visible() const { return dialogs.loading->indicator->activeInHierarchy(); }
};

TEST_F(LoadingIndicatorTest, FoundInTheSceneAndHiddenAtFirst) {
    EXPECT_EQ(loading(), dialogs.loading);
    EXPECT_EQ(dialogs.loading->indicator->name(), "LoadingIndicator");
    EXPECT_FALSE(Visible());
}

// Equal keys aren't merged. Two adds of "p" need two removes, and after the first remove the
// indicator must still show.
TEST_F(LoadingIndicatorTest, CountsEachKeyItWasGiven) {
    loading()->AddProccess("p", "HIDDEN");
    loading()->AddProccess("p", "HIDDEN");
    EXPECT_TRUE(Visible());
    loading()->RemoveProccess("p");
    EXPECT_TRUE(Visible());
    loading()->RemoveProccess("p");
    EXPECT_FALSE(Visible());
}

TEST_F(LoadingIndicatorTest, EmptyKeyIsIgnored) {
    loading()->AddProccess("", "HIDDEN");
    EXPECT_FALSE(Visible());
    EXPECT_TRUE(loading()->pendingsKey.empty());
    EXPECT_TRUE(loading()->pendingsMsg.empty());
}

// One call drops all four entries, including both copies of "ud", without needing their keys.
TEST_F(LoadingIndicatorTest, AutoRemoveLoaderClearsEverything) {
    for (const char* key : {"Login", "ud", "ud", "c"}) loading()->AddProccess(key, "HIDDEN");
    loading()->AutoRemoveLoader();
    EXPECT_FALSE(Visible());
    EXPECT_TRUE(loading()->pendingsKey.empty());
    EXPECT_TRUE(loading()->pendingsMsg.empty());
}

// Unknown and empty keys must leave the lists alone, both when nothing is pending and when "w" is,
// or one caller could hide another's work.
TEST_F(LoadingIndicatorTest, RemovingAKeyThatIsNotPending) {
    loading()->RemoveProccess("never");
    EXPECT_FALSE(Visible());
    loading()->AddProccess("w", "HIDDEN");
    loading()->RemoveProccess("never");
    loading()->RemoveProccess("");
    EXPECT_TRUE(Visible());
    EXPECT_EQ(loading()->pendingsKey, std::vector<std::string>{"w"});
}

TEST_F(LoadingIndicatorTest, MessagesStayBesideTheirKeys) {
    loading()->AddProccess("Login", "");
    loading()->AddProccess("ud", "HIDDEN");
    loading()->AddProccess("Login", "again");
    // An empty message is replaced by its key, so the first entry reads "Login". Removing "Login"
    // then takes index 0 from both lists, and "again" stays paired with the second "Login".
    EXPECT_EQ(loading()->pendingsMsg, (std::vector<std::string>{"Login", "HIDDEN", "again"}));
    loading()->RemoveProccess("Login");  // the first one
    EXPECT_EQ(loading()->pendingsKey, (std::vector<std::string>{"ud", "Login"}));
    EXPECT_EQ(loading()->pendingsMsg, (std::vector<std::string>{"HIDDEN", "again"}));
    EXPECT_TRUE(loading()->IsPending("ud"));
}

TEST_F(LoadingIndicatorTest, SpinnerTurnsWhileShown) {
    GameObject* spinner = dialogs.loading->spinner;
    ASSERT_NE(spinner, nullptr);
    const float before = spinner->localEulerAngles().z;
    // The same half second is run hidden and then shown, so the change of angle can come only from
    // being shown.
    engine.Advance(0.5);
    EXPECT_FLOAT_EQ(spinner->localEulerAngles().z, before);
    loading()->AddProccess("c", "HIDDEN");
    engine.Advance(0.5);
    EXPECT_NE(spinner->localEulerAngles().z, before);
}

// The late panel is added after the dialogs and would otherwise be drawn above them. Adding a
// process has to raise the dialog layer, while the indicator keeps its place below the popup.
TEST_F(LoadingIndicatorTest, ShowsOverLaterScreensButUnderThePopup) {
    GameObject* late = scenes::kit::MakePanel(canvas, "lateScreen", {700, 1200});
    loading()->AddProccess("c", "HIDDEN");
    EXPECT_GT(dialogs.layer->GetSiblingIndex(), late->GetSiblingIndex());
    EXPECT_LT(dialogs.loading->gameObject()->GetSiblingIndex(), dialogs.popup->gameObject()->GetSiblingIndex());
}

// Callers get a usable object even when the scene has no indicator. It has no game object to show,
// so the test reads busy() to see that keys are still counted.
TEST(LoadingIndicatorWithoutScene, StandsInWithoutAnIndicator) {
    engine::Log::SetEchoToStderr(false);
    engine::Engine engine;
    engine.CreateObject("Canvas");
    LoadingIndicator* detached = LoadingIndicator::StaticInstance();
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached->gameObject(), nullptr);
    detached->AutoRemoveLoader();
    detached->AddProccess("p", "HIDDEN");
    EXPECT_TRUE(detached->busy());
    detached->RemoveProccess("p");
    EXPECT_FALSE(detached->busy());
    engine::Log::SetEchoToStderr(true);
}

}  // namespace
