/*
 * Builds the leaderboard overlay and hands its parts to a Leaderboard component on the same
 * object: three scrolling lists with their empty notices, three row templates and three podium
 * places. Four tabs drive it: a click first switches the visible list and the tab colours, then
 * calls the Leaderboard method tied to that tab. Opening the panel and the arrival of data both
 * return to the first tab. The lists must be made before the tab table, which copies their
 * pointers.
 */
#include <functional>
#include <string>
#include <vector>

#include "community/Leaderboard.h"
#include "community/LeaderboardItem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "scenes/lobby/CommunityKit.h"
#include "scenes/lobby/CommunityPanels.h"
#include "ui/panels/Panel.h"

namespace scenes::community {

namespace {

using engine::Color;
using engine::FontStyle;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;
namespace colors = kit::colors;

// A podium place: a raised block with the rank, the avatar, the name and the amount.
GameObject* PodiumPlace(GameObject* card, const std::string& name, int rank, Vec2 position, float height, Color medal) {
    // Everything is placed from `height`, so a taller place lifts its avatar and texts together.
    // With height 240 the block is 160 high and centred at -40, so it spans -120 to 40, and the
    // medal ring centred at 60 overlaps its top edge. The label pointers go into LeaderboardItem,
    // through which the entry is filled in later.
    GameObject* place = kit::Place(engine::NewObject(name, card), position, {200, height});
    auto* item = place->AddComponent<LeaderboardItem>();
    Shape(place, "block", kRow, {0, -40}, {190, height - 80}, 24);
    Shape(place, "medalRing", medal, {0, height / 2 - 60}, {112, 112}, 56);
    item->avatarImage = Picture(place, "avatarImage", "avatar_0", {0, height / 2 - 60}, {100, 100});
    // The crown's centre lies 64 above the avatar's, so it rests on the rim of the ring. The other
    // two ranks have none.
    if (rank == 1) Picture(place, "crown", "crown", {0, height / 2 + 4}, {70, 52});
    GameObject* badge = Shape(place, "rankBadge", medal, {58, height / 2 - 100}, {42, 42}, 21)->gameObject();
    item->rankText = Label(badge, "rankText", std::to_string(rank), 24, {0, 0}, {40, 36}, FontStyle::Bold,
                           TextAnchor::MiddleCenter, Color::Hex(0x1B1B1B));
    item->nicknameText = Label(place, "nicknameText", "", 24, {0, height / 2 - 142}, {184, 34}, FontStyle::Bold);
    item->usernameText = Label(place, "usernameText", "", 16, {0, height / 2 - 170}, {184, 22}, FontStyle::Normal,
                               TextAnchor::MiddleCenter, colors::kTextDim);
    // The label is made and stored but starts hidden, so the item has it at hand without it taking
    // part in the layout.
    item->usernameText->gameObject()->SetActive(false);
    // The rupee sign is a label of its own, which lets amountText hold the number alone. It is
    // right-aligned and the number left-aligned, so the two meet near x -40 whatever the length of
    // the amount.
    Label(place, "rupee", "\u20B9", 24, {-52, height / 2 - 178}, {24, 34}, FontStyle::Bold, TextAnchor::MiddleRight,
          kLive);
    item->amountText = Label(place, "amountText", "0.00", 24, {16, height / 2 - 178}, {120, 34}, FontStyle::Bold,
                             TextAnchor::MiddleLeft, kLive);
    // Hidden until there is an entry for this rank, so no blank place shows.
    place->SetActive(false);
    return place;
}

// A row of a list (rank 4 on), hidden: the template.
GameObject* RowTemplate(GameObject* card, const std::string& name) {
    // The template hangs on the card and not in a list, so it does not count among a list's
    // children. Its rank text starts empty, unlike the podium's, because each row has a different
    // rank.
    GameObject* row = Shape(card, name, kRow, {0, 0}, {600, 70}, 18)->gameObject();
    auto* item = row->AddComponent<LeaderboardItem>();
    item->rankText =
        Label(row, "rankText", "", 26, {-262, 0}, {56, 40}, FontStyle::Bold, TextAnchor::MiddleCenter, kGold);
    item->avatarImage = Picture(row, "avatarImage", "avatar_0", {-196, 0}, {56, 56});
    item->nicknameText =
        Label(row, "nicknameText", "", 26, {-40, 0}, {230, 40}, FontStyle::Bold, TextAnchor::MiddleLeft);
    item->usernameText = Label(row, "usernameText", "", 16, {-40, -22}, {230, 22}, FontStyle::Normal,
                               TextAnchor::MiddleLeft, colors::kTextDim);
    item->usernameText->gameObject()->SetActive(false);
    Label(row, "rupee", "\u20B9", 26, {150, 0}, {26, 40}, FontStyle::Bold, TextAnchor::MiddleRight, kLive);
    item->amountText =
        Label(row, "amountText", "0.00", 26, {224, 0}, {130, 40}, FontStyle::Bold, TextAnchor::MiddleLeft, kLive);
    row->SetActive(false);
    return row;
}

// A list under the podium; its child 0 is the notice shown when the ranking is empty.
GameObject* List(GameObject* card, const std::string& name, const std::string& noRecordName,
                 const std::string& noRecordText, GameObject** noRecord) {
    // Any number of rows: they scroll inside the space under the podium.
    GameObject* list = kit::ScrollList(card, name, {0, -250}, {620, 560});
    *noRecord = Label(list, noRecordName, noRecordText, 26, {0, 0}, {600, 60}, FontStyle::Normal,
                      TextAnchor::MiddleCenter, colors::kTextDim)
                    ->gameObject();
    (*noRecord)->SetActive(false);
    // All three lists occupy the same space, so they start hidden and the tab selection shows one
    // at a time.
    list->SetActive(false);
    return list;
}

}  // namespace

Panel* BuildLeaderboardPanel(GameObject* canvas) {
    GameObject* card = nullptr;
    Panel* panel = Overlay(canvas, "leaderboardPanel", {690, 1180}, &card);
    // The tab handlers below keep this pointer; component and buttons belong to the same panel.
    auto* board = panel->gameObject()->AddComponent<Leaderboard>();
    Picture(card, "trophy", "trophy", {-200, 530}, {64, 64});
    Label(card, "titleText", "Leaderboard", 42, {0, 530}, {360, 64}, FontStyle::Bold, TextAnchor::MiddleCenter,
          colors::kTitle);
    CloseButton(card, panel, {290, 530});

    board->currentMonthParent = List(card, "currentMonthParent", "currentMonthNoRecord", "No winners yet this month",
                                     &board->currentMonthNoRecord);
    board->lastMonthParent =
        List(card, "lastMonthParent", "lastMonthNoRecord", "No winners last month", &board->lastMonthNoRecord);
    board->referralMonthParent = List(card, "referralMonthParent", "referralMonthNoRecord", "No referral earnings yet",
                                      &board->referralMonthNoRecord);
    board->currentMonthTemplate = RowTemplate(card, "currentMonthTemplate");
    board->lastMonthTemplate = RowTemplate(card, "lastMonthTemplate");
    board->referralMonthTemplate = RowTemplate(card, "referralMonthTemplate");

    // The floor's top edge is at 94 + 8 = 102, and each place is positioned so that its bottom
    // meets it: 222 - 120, 244 - 142 and 212 - 110 all give 102. When a height changes, its y must
    // change by half as much.
    Shape(card, "podiumFloor", kChip, {0, 94}, {640, 16}, 8);
    board->secondObject = PodiumPlace(card, "secondObject", 2, {-212, 222}, 240, kSilver);
    board->firstObject = PodiumPlace(card, "firstObject", 1, {0, 244}, 284, kGold);
    board->thirdObject = PodiumPlace(card, "thirdObject", 3, {212, 212}, 220, kBronze);

    // The tabs: each shows its list (the referral rankings share one) and puts its top three up.
    struct Tab {
        const char* name;
        const char* text;
        // The Leaderboard method run on a click, after the tab's list has been made visible.
        void (Leaderboard::*show)();
        // Copied when the table is built, so a list created later would leave a null here.
        GameObject* list;
    };
    const std::vector<Tab> tabs = {
        {"referralTab", "Referrals", &Leaderboard::OnReferralClick, board->referralMonthParent},
        {"currentMonthTab", "This Month", &Leaderboard::PopulateCurrentMonthTop, board->currentMonthParent},
        {"lastMonthTab", "Last Month", &Leaderboard::PopulateLastMonthTop, board->lastMonthParent},
        {"referralLastMonthTab", "Past Referrals", &Leaderboard::OnReferralLastMonth, board->referralMonthParent}};
    std::vector<engine::Button*> buttons;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        // Centres fall at -243, -81, 81 and 243; at a width of 156 that leaves gaps of 6 and keeps
        // the outer edges at 321, inside the card's 345.
        buttons.push_back(Button(card, tabs[i].name, tabs[i].text, {-243.f + 162.f * static_cast<float>(i), 452},
                                 {156, 64}, kit::kBlueButton));
        buttons.back()->Label()->fontSize = 22;
    }
    std::vector<GameObject*> lists = {board->currentMonthParent, board->lastMonthParent, board->referralMonthParent};
    // Captures copies, since the handlers run long after this function has returned.
    auto select = [buttons, lists, tabs](std::size_t chosen) {
        // All lists go off before one comes on. The first and last tabs share a list, so hiding
        // the other tabs' lists one by one afterwards would hide the chosen one too.
        for (GameObject* list : lists) list->SetActive(false);
        tabs[chosen].list->SetActive(true);
        // The tab on view is lit orange, the others stay blue.
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            auto* image = buttons[i]->gameObject()->GetComponent<engine::Image>();
            if (image) kit::Skin(image, i == chosen ? kit::kOrangeButton : kit::kBlueButton, kit::colors::kBlue, 30);
        }
    };
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        // The method pointer and the index are copied per tab, so each button keeps its own pair
        // after the loop ends.
        buttons[i]->onClick.AddListener([board, select, show = tabs[i].show, i] {
            select(i);
            (board->*show)();
        });
    }
    // Every answer shows this month's referral ranking, so the screen opens on that tab and lights it
    // again when the answer arrives.
    panel->Activated.AddListener([select] { select(0); });
    // This and the listener above change the visible list and the tab colours alone; neither calls
    // a tab's Leaderboard method.
    board->OnLeaderboardLoaded.AddListener([select] { select(0); });
    return panel;
}

}  // namespace scenes::community
