/*
 * Checks that a group keeps one of its tabs open at a time and uses a history to decide what to
 * reopen. Opening a tab moves it to the end of panelsHistory and closes the others; closing the
 * open tab drops it and opens the one now last, or the default when none is left. Tabs name their
 * group, so calls made on a tab also go through it. The fixture builds three tabs and lets the
 * group's start run before a test begins.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "ui/panels/Panel.h"
#include "ui/panels/PanelGroup.h"

namespace {

using engine::GameObject;

// A group of tabs built as a scene builds it: the group object with its default tab, and the
// tabs under it, each naming the group.
class PanelGroupTest : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60;
    PanelGroupTest() {
        engine.BeginBuild();
        GameObject* g = engine.CreateObject("tabs");
        group = g->AddComponent<PanelGroup>();
        home = Tab("homeTab");
        games = Tab("gamesTab");
        wallet = Tab("walletTab");
        group->defaultPanel = home;
        group->panels = {home, games, wallet};
        engine.EndBuild();
        // The group closes the other tabs a frame after its creation, so tests must not begin
        // before these steps.
        engine.Step(kFrame);
        engine.Step(kFrame);
    }
    Panel* Tab(const char* name) {
        GameObject* o = engine.CreateObject(name, group->gameObject());
        auto* p = o->AddComponent<Panel>();
        // Without this link Activate and Deactivate on the tab would bypass the group, as they do
        // once a panel is unregistered.
        p->group = group;
        return p;
    }
    // The panel's state and the object's own flag must both say open; activeSelf does not look at
    // the parent.
    static bool Open(Panel* p) { return p->isActive() && p->gameObject()->activeSelf(); }

    engine::Engine engine;
    PanelGroup* group;
    Panel* home;
    Panel* games;
    Panel* wallet;
};

TEST_F(PanelGroupTest, StartsOnTheDefaultTab) {
    EXPECT_TRUE(Open(home));
    EXPECT_FALSE(Open(games));
    EXPECT_FALSE(Open(wallet));
    EXPECT_EQ(group->panelsHistory, std::vector<Panel*>{home});
}

TEST_F(PanelGroupTest, OpeningATabClosesTheOthers) {
    group->ActivatePanel(games);
    EXPECT_TRUE(Open(games));
    EXPECT_FALSE(Open(home));
    wallet->Activate();
    EXPECT_TRUE(Open(wallet));
    EXPECT_FALSE(Open(games));
    EXPECT_EQ(group->panelsHistory, (std::vector<Panel*>{home, games, wallet}));
}

TEST_F(PanelGroupTest, ClosingTheOpenTabReopensThePreviousOne) {
    games->Activate();
    wallet->Activate();
    // The history goes from home, games, wallet to home, games, so games opens rather than the
    // default.
    wallet->Deactivate();
    EXPECT_FALSE(Open(wallet));
    EXPECT_TRUE(Open(games));
    EXPECT_FALSE(Open(home));
    games->Deactivate();
    EXPECT_TRUE(Open(home));
    EXPECT_EQ(group->panelsHistory, std::vector<Panel*>{home});
}

TEST_F(PanelGroupTest, ReopeningMovesATabToTheEndOfTheHistory) {
    games->Activate();
    wallet->Activate();
    // games moves instead of appearing twice, so closing it leads back to wallet.
    games->Activate();
    EXPECT_EQ(group->panelsHistory, (std::vector<Panel*>{home, wallet, games}));
    games->Deactivate();
    EXPECT_TRUE(Open(wallet));
}

TEST_F(PanelGroupTest, ClosingTheOnlyTabInTheHistoryOpensTheDefault) {
    group->panelsHistory.clear();  // e.g. the default was never opened through the group
    games->Activate();
    EXPECT_EQ(group->panelsHistory, std::vector<Panel*>{games});
    games->Deactivate();
    EXPECT_TRUE(Open(home));
}

TEST_F(PanelGroupTest, UnregisteredPanelsLeaveTheGroup) {
    group->UnregisterPanel(wallet);
    EXPECT_EQ(wallet->group, nullptr);
    wallet->Activate();
    EXPECT_TRUE(Open(home));  // not closed by the group any more
    EXPECT_TRUE(Open(wallet));
}

TEST(PanelGroupStart, ClosesEveryOtherPanelOneFrameAfterItIsCreated) {
    engine::Engine engine;
    engine.BeginBuild();
    GameObject* g = engine.CreateObject("tabs");
    auto* group = g->AddComponent<PanelGroup>();
    auto* a = engine.CreateObject("a", g)->AddComponent<Panel>();
    auto* b = engine.CreateObject("b", g)->AddComponent<Panel>();
    group->panels = {a, b};  // no default: the panels do not name the group
    engine.EndBuild();
    // Both are still shown until the first step, as the closing waits one frame.
    EXPECT_TRUE(a->gameObject()->activeSelf());
    engine.Step(1.0 / 60);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_FALSE(b->gameObject()->activeSelf());
}

}  // namespace
