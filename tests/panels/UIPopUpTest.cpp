/*
 * Checks three menu parts: a pop-up that opens by scale, a sheet that slides between two
 * positions, and a menu that shows one page at a time below its header. The first two act on a
 * separate elements object under the component's own, show it at the start of opening and hide it
 * only when an animated close is over. Without animation the end state holds at once. The menu's
 * state is read as a string of shown and hidden children.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "ui/panels/UIPopUp.h"
#include "ui/panels/UISlideOut.h"
#include "ui/panels/UI_Panel.h"

namespace {

using engine::GameObject;
using engine::Vec3;

class UIPopUpTest : public ::testing::Test {
  protected:
    UIPopUpTest() {
        host = engine.CreateObject("settingsPopUp");
        content = engine.CreateObject("content", host);
        popUp = host->AddComponent<UIPopUp>();
        // The pop-up scales and hides this child and not its host, which stays active.
        popUp->elements = content;
        popUp->OnOpen.AddListener([this] { ++opened; });
        popUp->OnClose.AddListener([this] { ++closed; });
    }
    engine::Engine engine;
    GameObject* host;
    GameObject* content;
    UIPopUp* popUp;
    int opened = 0;
    int closed = 0;
};

TEST_F(UIPopUpTest, CloseWithoutAnimationActsInTheSameFrame) {
    popUp->Close(false);
    EXPECT_FALSE(popUp->open);
    EXPECT_EQ(content->localScale(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(content->activeSelf());
    EXPECT_EQ(closed, 1);
}

TEST_F(UIPopUpTest, OpensAndClosesWithTheScale) {
    popUp->Close(false);
    popUp->Open(true);
    EXPECT_TRUE(popUp->open);
    EXPECT_TRUE(content->activeSelf());
    EXPECT_EQ(opened, 1);
    engine.Advance(0.15);  // half way with the default curve
    EXPECT_NEAR(content->localScale().x, 0.5f, 0.03f);
    engine.Advance(0.2);
    EXPECT_EQ(content->localScale(), (Vec3{1, 1, 1}));

    popUp->Close(true);
    // 0.2 s of the 0.3 s close have passed, so the content is still shown; the next 0.15 s go past
    // the end.
    engine.Advance(0.2);
    EXPECT_TRUE(content->activeSelf());  // hidden only after the animation time
    engine.Advance(0.15);
    EXPECT_FALSE(content->activeSelf());
    EXPECT_EQ(content->localScale(), (Vec3{0, 0, 0}));
}

TEST_F(UIPopUpTest, OpeningCancelsTheHideOfAnEarlierClose) {
    popUp->Close(true);
    engine.Advance(0.1);
    popUp->Open(true);
    // The hide of the close was due at 0.3 s, and this runs to 0.6 s, so a hide left pending would
    // be caught.
    engine.Advance(0.5);
    EXPECT_TRUE(content->activeSelf());
    EXPECT_EQ(content->localScale(), (Vec3{1, 1, 1}));
}

TEST_F(UIPopUpTest, ToggleAndWhenEnabled) {
    popUp->Toggle(false);
    EXPECT_TRUE(popUp->open);
    popUp->Toggle(false);
    EXPECT_FALSE(popUp->open);

    host->SetActive(false);
    // Acted on when the host is enabled, so it is set while the host is hidden.
    popUp->whenEnabled = PopUpWhenEnabled::OpenWithAnimation;
    host->SetActive(true);
    EXPECT_TRUE(popUp->open);
    EXPECT_EQ(content->localScale(), (Vec3{0, 0, 0}));  // starts closed, then grows
    engine.Advance(0.35);
    EXPECT_EQ(content->localScale(), (Vec3{1, 1, 1}));

    host->SetActive(false);
    popUp->whenEnabled = PopUpWhenEnabled::Close;
    host->SetActive(true);
    EXPECT_FALSE(content->activeSelf());
}

TEST(UISlideOut, SlidesBetweenItsPositionsTakenFromReferences) {
    engine::Engine engine;
    GameObject* host = engine.CreateObject("menu");
    GameObject* sheet = engine.CreateObject("sheet", host);
    GameObject* openRef = engine.CreateObject("openRef", host);
    openRef->SetLocalPosition({-200, 0, 0});
    auto* slide = host->AddComponent<UISlideOut>();
    slide->elements = sheet;
    slide->openPosRef = openRef;
    slide->closePos = {-800, 0, 0};
    slide->Close(false);
    EXPECT_EQ(sheet->localPosition(), (Vec3{-800, 0, 0}));
    EXPECT_FALSE(sheet->activeSelf());
    slide->Open(true);
    EXPECT_TRUE(sheet->activeSelf());
    engine.Advance(0.35);
    EXPECT_EQ(sheet->localPosition(), (Vec3{-200, 0, 0}));
    openRef->SetLocalPosition({-100, 0, 0});
    slide->Open(false);  // the reference is read again
    EXPECT_EQ(sheet->localPosition(), (Vec3{-100, 0, 0}));
    slide->Toggle(true);
    EXPECT_FALSE(slide->open);
    engine.Advance(0.35);
    EXPECT_FALSE(sheet->activeSelf());
}

class UIPanelTest : public ::testing::Test {
  protected:
    UIPanelTest() {
        engine::Log::SetEchoToStderr(false);
        // The log is shared, so lines from earlier tests are dropped before Logged searches it.
        engine::Log::Clear();
        engine.BeginBuild();
        menu = engine.CreateObject("menu");
        // Child order gives the page numbers: the header is child 0 and page1 is child 1.
        for (const char* name : {"header", "page1", "page2", "page3"}) engine.CreateObject(name, menu);
        ui = menu->AddComponent<UI_Panel>();
        engine.EndBuild();
    }
    ~UIPanelTest() override { engine::Log::SetEchoToStderr(true); }
    // One digit for each child in order, so 1001 means that the header and page3 are shown.
    // activeSelf ignores the parent, which lets the pages be read after the menu is hidden.
    std::string Shown() const {
        std::string s;
        for (std::size_t i = 0; i < menu->childCount(); ++i) s += menu->GetChild(i)->activeSelf() ? '1' : '0';
        return s;
    }
    static bool Logged(const std::string& text) {
        std::size_t next = 0;
        for (const auto& line : engine::Log::Lines(0, &next))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    engine::Engine engine;
    GameObject* menu;
    UI_Panel* ui;
};

TEST_F(UIPanelTest, PagesSwitchBelowTheHeader) {
    EXPECT_EQ(Shown(), "1100");
    ui->ActivateMenuItem(3);
    EXPECT_EQ(Shown(), "1001");
    ui->ActivateMenuItem(2);
    EXPECT_EQ(Shown(), "1010");
    // Child 9 does not exist, so the shown page stays and a log line is written.
    ui->ActivateMenuItem(9);
    EXPECT_EQ(Shown(), "1010");
    EXPECT_TRUE(Logged("Transform Child Out Of Bounds"));
}

TEST_F(UIPanelTest, BackButtonReturnsToTheFirstPageAndHidesTheMenu) {
    ui->ActivateMenuItem(2);
    // With false the menu stays shown; with true it goes back to page1 and is hidden as well.
    ui->WhenBackButtonCall(false);
    EXPECT_TRUE(menu->activeSelf());
    ui->WhenBackButtonCall(true);
    EXPECT_EQ(Shown(), "1100");
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_TRUE(Logged("Disabling Main Object"));
    EXPECT_TRUE(Logged(" Child Name Condition 3 : 3"));
}

}  // namespace
