/*
 * Checks which action the Escape key runs when several are registered. Buttons, events and plain
 * callbacks share one static stack: showing a back button puts its entry on top, hiding it takes
 * the entry out, and a key press runs the top entry without removing it. Tests build buttons under
 * the fixture's screen or canvas, press the key and compare click counters.
 */
#include <gtest/gtest.h>

#include "PopupSceneFixture.h"
#include "services/BackButton.h"

namespace {

using engine::GameObject;

class BackButtonTest : public PopupSceneFixture {
  protected:
    // A screen's back button that counts its clicks.
    GameObject* BackButtonOn(GameObject* parent, const std::string& name, int* clicks) {
        auto* button = scenes::kit::MakeButton(parent, name, "Back");
        button->onClick.AddListener([clicks] { ++*clicks; });
        // Added after the click listener. On an active object this registers the button at once,
        // with no frame needed.
        button->gameObject()->AddComponent<BackButton>();
        return button->gameObject();
    }
    // The key is only queued here; the single step delivers it and lets the handler react.
    void PressBack() {
        engine.input().QueueKey(engine::KeyCode::Escape);
        engine.Step(kFrame);
    }
};

TEST_F(BackButtonTest, EmptyStackDoesNothing) {
    ASSERT_TRUE(BackButtonHandler::registeredActions.empty());
    PressBack();
    // Calling the handler directly must cope with an empty stack as well, not just the key path.
    BackButtonHandler::InvokeTop();
    EXPECT_TRUE(BackButtonHandler::registeredActions.empty());
}

TEST_F(BackButtonTest, PressesTheLastShownThenTheEarlierOne) {
    int lobby = 0, deposit = 0;
    GameObject* lobbyBack = BackButtonOn(screen, "lobbyBack", &lobby);
    GameObject* depositPanel = engine.CreateObject("depositPanel", canvas);
    BackButtonOn(depositPanel, "depositBack", &deposit);
    ASSERT_EQ(BackButtonHandler::registeredActions.size(), 2u);

    PressBack();
    EXPECT_EQ(deposit, 1);
    EXPECT_EQ(lobby, 0);

    depositPanel->SetActive(false);
    PressBack();
    EXPECT_EQ(deposit, 1);
    EXPECT_EQ(lobby, 1);

    // Shown again, it is on top again.
    depositPanel->SetActive(true);
    PressBack();
    EXPECT_EQ(deposit, 2);
    // Hiding and showing the lobby button moves it from the bottom to the top: the order goes from
    // lobby, deposit to deposit, lobby. The next press therefore counts for the lobby although the
    // deposit panel is still visible.
    lobbyBack->SetActive(false);
    lobbyBack->SetActive(true);
    PressBack();
    EXPECT_EQ(lobby, 2);
}

TEST_F(BackButtonTest, OnlyTheKeyFrameRunsTheAction) {
    int clicks = 0;
    BackButtonOn(screen, "back", &clicks);
    engine.Advance(0.5);
    EXPECT_EQ(clicks, 0);
    PressBack();
    engine.Advance(0.5);
    EXPECT_EQ(clicks, 1);
}

TEST_F(BackButtonTest, EventsAndCallbacksShareTheStack) {
    int button = 0, event = 0, call = 0;
    BackButtonOn(screen, "back", &button);
    engine::Event<> closeChat;
    closeChat.AddListener([&] { ++event; });
    BackButtonHandler::Register(&closeChat);
    const auto id = BackButtonHandler::Register([&] { ++call; });

    PressBack();
    EXPECT_EQ(call, 1);
    // The press left the callback registered, so it has to be removed before the event below it
    // can be reached.
    BackButtonHandler::Remove(id);
    PressBack();
    EXPECT_EQ(event, 1);
    BackButtonHandler::Remove(&closeChat);
    PressBack();
    EXPECT_EQ(button, 1);
    EXPECT_EQ(call, 1);
    EXPECT_EQ(event, 1);
}

TEST_F(BackButtonTest, RemoveTakesTheFirstEntryOfThatButton) {
    int clicks = 0;
    auto* b = scenes::kit::MakeButton(screen, "b", "Back");
    b->onClick.AddListener([&] { ++clicks; });
    int other = 0;
    BackButtonHandler::Register(b);
    const auto id = BackButtonHandler::Register([&] { ++other; });
    BackButtonHandler::Register(b);
    // The stack is b, callback, b. Removing b takes out index 0 and leaves callback, b, so the
    // callback moves to index 0 and the next press still clicks b.
    BackButtonHandler::Remove(b);
    ASSERT_EQ(BackButtonHandler::registeredActions.size(), 2u);
    EXPECT_EQ(BackButtonHandler::registeredActions[0].functionId, id.id);
    PressBack();
    EXPECT_EQ(clicks, 1);
}

TEST_F(BackButtonTest, DestroyedButtonsGiveWayToTheEntryBelow) {
    int below = 0, gone = 0;
    BackButtonHandler::Register([&] { ++below; });
    auto* b = scenes::kit::MakeButton(screen, "b", "Back");
    b->onClick.AddListener([&] { ++gone; });
    BackButtonHandler::Register(b);
    engine.Destroy(b->gameObject());
    PressBack();
    EXPECT_EQ(gone, 0);
    EXPECT_EQ(below, 1);
    // The dead button's entry was dropped on the way down, while the callback that ran stays
    // registered.
    EXPECT_EQ(BackButtonHandler::registeredActions.size(), 1u);
}

TEST_F(BackButtonTest, FindsItsButtonOnFirstUse) {
    int clicks = 0;
    GameObject* back = BackButtonOn(screen, "back", &clicks);
    auto* bb = back->GetComponent<BackButton>();
    EXPECT_EQ(bb->button(), back->GetComponent<engine::Button>());
}

}  // namespace
