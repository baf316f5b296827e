// The lobby's page switch: child 0 always shown, one page at a time after it.

#include <gtest/gtest.h>

#include "lobby/MenuManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

// Builds a bare MenuManager with four page objects and an empty slot, without any scene or server,
// and checks which children are active after enabling and after each page change. The
// parameterized tests reuse this set-up and compare the whole visibility list, so a page left on
// by mistake fails as well.
class MenuManagerTest : public testing::Test {
  protected:
    void SetUp() override {
        engine.BeginBuild();
        // The component is added before its children, so its enable step must wait until EndBuild
        // to find the pages.
        menu = engine.CreateObject("MenuManager")->AddComponent<MenuManager>();
        for (int i = 0; i < 4; ++i) menu->Child.push_back(engine.CreateObject("page" + std::to_string(i)));
        menu->Child.push_back(nullptr);  // an empty slot is skipped
        engine.EndBuild();
    }

    // Null slots are left out, so the result has four entries in child order.
    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        for (auto* child : menu->Child)
            if (child) shown.push_back(child->activeSelf());
        return shown;
    }

    engine::Engine engine;
    MenuManager* menu = nullptr;
};

TEST_F(MenuManagerTest, EnablingShowsTheBarAndTheFirstPage) {
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false, false}));
    // Moving to page 3 first makes the test meaningful: enabling again must return to page 1
    // instead of keeping the last page.
    menu->ActivateMenuManager(3);
    menu->gameObject()->SetActive(false);
    menu->gameObject()->SetActive(true);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(menu->currentPage(), 1);
}

struct PageCase {
    int page;
    std::vector<bool> shown;
};

class MenuPageTest : public MenuManagerTest, public testing::WithParamInterface<PageCase> {};

TEST_P(MenuPageTest, OnePageAtATimeAndChildZeroStays) {
    menu->ActivateMenuManager(GetParam().page);
    EXPECT_EQ(Shown(), GetParam().shown);
}

// Pages 0 and 9 leave only child 0 shown: 0 is the bar itself, and 9 is past the end of the list
// and must be harmless.
INSTANTIATE_TEST_SUITE_P(Pages, MenuPageTest,
                         testing::Values(PageCase{1, {true, true, false, false}},
                                         PageCase{2, {true, false, true, false}},
                                         PageCase{3, {true, false, false, true}},
                                         PageCase{0, {true, false, false, false}},
                                         PageCase{9, {true, false, false, false}}));

TEST_F(MenuManagerTest, ChildZeroHiddenElsewhereComesBackOnlyWhenAskedFor) {
    // Switching to page 2 must not touch child 0; only an explicit request for page 0 shows it
    // again.
    menu->Child[0]->SetActive(false);
    menu->ActivateMenuManager(2);
    EXPECT_FALSE(menu->Child[0]->activeSelf());
    menu->ActivateMenuManager(0);
    EXPECT_TRUE(menu->Child[0]->activeSelf());
}

}  // namespace
