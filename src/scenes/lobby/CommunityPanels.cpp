/*
 * Builds the lobby's bonus, referral and notice panels and the entries that open the community
 * panels. Each builder takes a card from Overlay, adds the panel's component to the panel's own
 * object, then creates the widgets and stores in the component's fields those it has to reach
 * later. Repeated rows are prepared as switched-off templates for the components to use.
 * BuildCommunity ties the parts together; it receives the bonus panel ready-made, so
 * BuildBonusPanel has to run before it.
 */
#include "scenes/lobby/CommunityPanels.h"

#include <string>

#include "community/DailyLoginBonusManager.h"
#include "community/DailyLoginItem.h"
#include "community/NoticeManager.h"
#include "community/PersonalMailItem.h"
#include "community/Sharing.h"
#include "lobby/StackLayout.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "scenes/lobby/CommunityKit.h"
#include "ui/panels/Panel.h"

namespace scenes::community {

namespace {

using engine::Color;
using engine::FontStyle;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;
namespace colors = kit::colors;

// The day template: the whole row is the button; the collect pill, the collected mark and the
// not-yet-due notice sit on its right.
DailyLoginItem* DayTemplate(GameObject* card) {
    GameObject* row = Shape(card, "dayItem", kRow, {0, 0}, {600, 84}, 20)->gameObject();
    // The row's background is the button's target graphic and has to take raycasts, so that a tap
    // anywhere on the row counts, not just one on a child.
    row->GetComponent<engine::Image>()->raycastTarget = true;
    auto* item = row->AddComponent<DailyLoginItem>();
    auto* button = row->AddComponent<engine::Button>();
    button->targetGraphic = row->GetComponent<engine::Image>();
    item->button = button;
    Label(row, "dayCaption", "Day", 20, {-250, 14}, {70, 28}, FontStyle::Normal, TextAnchor::MiddleCenter,
          colors::kTextDim);
    item->dayText =
        Label(row, "dayText", "", 32, {-250, -14}, {70, 40}, FontStyle::Bold, TextAnchor::MiddleCenter, colors::kTitle);
    Picture(row, "coin", "coin", {-170, 0}, {54, 54});
    item->bonusText = Label(row, "bonusText", "", 28, {-36, 0}, {220, 44}, FontStyle::Bold, TextAnchor::MiddleLeft);

    // The pill, the collected mark and the timer text share the spot at x = 200 and start hidden.
    // They would cover one another, so at most one should be shown at a time. The pill has no
    // Button of its own: collecting goes through the row's button.
    GameObject* collect = Shape(row, "collectObject", colors::kGreen, {200, 0}, {170, 58}, 29)->gameObject();
    Label(collect, "label", "Collect", 26, {0, 0}, {160, 40}, FontStyle::Bold);
    collect->SetActive(false);
    item->collectObject = collect;

    // An empty object groups the disc, the check and the label, so one SetActive shows or hides
    // the whole mark.
    GameObject* collected = kit::Place(engine::NewObject("collectedObject", row), {200, 0}, {190, 58});
    Shape(collected, "tick", kLive, {-66, 0}, {44, 44}, 22);
    Picture(collected, "icon", "icon_check", {-66, 0}, {30, 30});
    Label(collected, "label", "Collected", 24, {24, 0}, {130, 40}, FontStyle::Bold, TextAnchor::MiddleLeft, kLive);
    collected->SetActive(false);
    item->collectedObject = collected;

    item->timerText =
        Label(row, "timerText", "", 22, {200, 0}, {190, 40}, FontStyle::Bold, TextAnchor::MiddleCenter, kGold);
    // The field holds the Text component, so hiding it means switching off the object it sits on.
    item->timerText->gameObject()->SetActive(false);
    // The template stays hidden, and being a child of the card rather than of the day list, it
    // takes no place in that list's stack.
    row->SetActive(false);
    return item;
}

// A notice row: the date above a line of the text; the whole row is the button.
PersonalMailItem* MailTemplate(GameObject* card, const std::string& name) {
    // Called once for personal and once for admin notices; the two templates differ in name alone,
    // so a layout change here reaches both lists.
    GameObject* row = Shape(card, name, kRow, {0, 0}, {600, 88}, 18)->gameObject();
    row->GetComponent<engine::Image>()->raycastTarget = true;
    auto* item = row->AddComponent<PersonalMailItem>();
    item->button = row->AddComponent<engine::Button>();
    item->button->targetGraphic = row->GetComponent<engine::Image>();
    Picture(row, "icon", "icon_chat", {-262, 0}, {44, 44});
    item->dateText = Label(row, "dateText", "", 18, {20, 28}, {520, 24}, FontStyle::Normal, TextAnchor::MiddleLeft,
                           colors::kTextDim);
    item->messageText =
        Label(row, "messageText", "", 21, {20, -12}, {520, 56}, FontStyle::Bold, TextAnchor::MiddleLeft);
    // Hidden like the day template, since it is a pattern and not a notice.
    row->SetActive(false);
    return item;
}

// The header is the first child of the stack, so rows added afterwards come below it. Emptying a
// list must spare this child, or the caption goes with the rows.
GameObject* MailList(GameObject* card, const std::string& name, const std::string& header, float y) {
    GameObject* list = kit::Place(engine::NewObject(name, card), {0, y}, {620, 440});
    list->AddComponent<StackLayout>()->spacing = 8;
    Label(list, "header", header, 26, {0, 0}, {600, 40}, FontStyle::Bold, TextAnchor::MiddleLeft, colors::kTitle);
    return list;
}

}  // namespace

Panel* BuildBonusPanel(GameObject* canvas) {
    GameObject* card = nullptr;
    Panel* panel = Overlay(canvas, "bonusPanel", {660, 1000}, &card);
    // The manager sits on the panel's own object and so is switched on and off together with the
    // panel.
    auto* manager = panel->gameObject()->AddComponent<DailyLoginBonusManager>();
    Picture(card, "coin", "coin", {0, 410}, {110, 110});
    Label(card, "titleText", "Daily Bonus", 42, {0, 320}, {480, 60}, FontStyle::Bold, TextAnchor::MiddleCenter,
          colors::kTitle);
    Label(card, "subtitleText", "Log in every day and collect a bigger bonus", 22, {0, 274}, {560, 34},
          FontStyle::Normal, TextAnchor::MiddleCenter, colors::kTextDim);
    CloseButton(card, panel, {280, 440});
    // The height comes to 620. Seven day rows fit: the 4-unit spacer, seven rows of 84 and seven
    // gaps of 2 add up to 606.
    GameObject* days = kit::Place(engine::NewObject("parent", card), {0, -160}, {620, 820 - 200});
    days->AddComponent<StackLayout>()->spacing = 2;
    // A thin, empty first child that keeps the first day row a little below the top edge of the
    // stack.
    kit::Place(engine::NewObject("top", days), {0, 0}, {600, 4});
    manager->parent = days;
    // The manager takes the template as a GameObject, not as a DailyLoginItem, so the component
    // has to be looked up again on whatever object is used.
    manager->dayItemTemplate = DayTemplate(card)->gameObject();
    return panel;
}

// Creates Sharing first, because the button listeners capture it. The component lives on the panel
// that also holds the buttons, so the pointer and its users share one object tree.
Panel* BuildSharingPanel(GameObject* canvas) {
    GameObject* card = nullptr;
    Panel* panel = Overlay(canvas, "sharingPanel", {640, 900}, &card);
    auto* sharing = panel->gameObject()->AddComponent<Sharing>();
    Picture(card, "star", "star", {0, 340}, {120, 120});
    Label(card, "titleText", "Refer & Earn", 42, {0, 248}, {480, 60}, FontStyle::Bold, TextAnchor::MiddleCenter,
          colors::kTitle);
    Label(card, "infoText", "Invite your friends with your code. You earn a bonus for every friend who signs up.", 24,
          {0, 180}, {540, 72}, FontStyle::Normal, TextAnchor::MiddleCenter, colors::kTextDim);
    CloseButton(card, panel, {262, 390});

    GameObject* codeBox = Shape(card, "codeBox", kChip, {0, 80}, {540, 100}, 24)->gameObject();
    Label(codeBox, "caption", "Your referral code", 18, {-90, 28}, {320, 26}, FontStyle::Normal, TextAnchor::MiddleLeft,
          colors::kTextDim);
    // Sharing keeps a list of code texts rather than one, so this label is appended and further
    // places showing the code can be added the same way.
    sharing->referCodeText.push_back(Label(codeBox, "referCodeText", "", 38, {-90, -12}, {320, 50}, FontStyle::Bold,
                                           TextAnchor::MiddleLeft, colors::kTitle));
    engine::Button* copy = Button(codeBox, "copyButton", "Copy", {184, 0}, {140, 70}, kit::kOrangeButton);
    copy->onClick.AddListener([sharing] { sharing->CopyText(); });
    Label(card, "signUpCaption", "Member since", 20, {-120, 8}, {200, 30}, FontStyle::Normal, TextAnchor::MiddleRight,
          colors::kTextDim);
    sharing->signUpTimeText =
        Label(card, "signUpTimeText", "", 20, {112, 8}, {240, 30}, FontStyle::Bold, TextAnchor::MiddleLeft);

    // This button is stored in Sharing, while the other buttons of the panel stay local and get
    // their listeners here.
    sharing->shareButton = Button(card, "shareButton", "Share", {-136, -90}, {256, 88});
    engine::Button* invite = Button(card, "whatsappReferButton", "WhatsApp", {136, -90}, {256, 88});
    // The two WhatsApp calls are easy to swap: the invitation uses ShareOnWhatsappRefer, and
    // Support Chat below uses ShareOnWhatsapp.
    invite->onClick.AddListener([sharing] { sharing->ShareOnWhatsappRefer(); });
    engine::Button* support =
        Button(card, "supportChatButton", "Support Chat", {-136, -196}, {256, 88}, kit::kBlueButton);
    support->onClick.AddListener([sharing] { sharing->ShareOnWhatsapp(); });
    engine::Button* rate = Button(card, "ratingButton", "Rate Us", {136, -196}, {256, 88}, kit::kBlueButton);
    rate->onClick.AddListener([sharing] { sharing->OnRating(); });
    return panel;
}

// Builds two things for one NoticeManager: the panel with both lists, and a nested detail panel
// for a single message. The manager's dateText and contentText belong to the detail panel; the
// rows carry their own texts in PersonalMailItem.
Panel* BuildNoticePanel(GameObject* canvas) {
    GameObject* card = nullptr;
    Panel* panel = Overlay(canvas, "noticePanel", {680, 1160}, &card);
    auto* notices = panel->gameObject()->AddComponent<NoticeManager>();
    // Narrow enough that the unread-count badge beside it stays clear of its box.
    Label(card, "titleText", "Notices", 42, {-40, 520}, {240, 64}, FontStyle::Bold, TextAnchor::MiddleCenter,
          colors::kTitle);
    // The title box is 240 wide around x = -40 and ends at 80; the badge is 56 wide around 120 and
    // starts at 92, so 12 units stay free between them.
    GameObject* badge = Shape(card, "countBadge", colors::kRed, {120, 524}, {56, 44}, 22)->gameObject();
    notices->countText = Label(badge, "countText", "0", 24, {0, 0}, {52, 36}, FontStyle::Bold);
    CloseButton(card, panel, {284, 520});

    // With a height of 440 each, the upper list spans y = 430 to -10 and the lower one -40 to
    // -480, leaving a gap of 30. Changing the height in MailList means moving these centres too.
    notices->personalMessageParent = MailList(card, "personalMessageParent", "For you", 210);
    notices->adminMessageParent = MailList(card, "adminMessageParent", "From the team", -260);
    notices->personalMessageTemplate = MailTemplate(card, "personalMessageTemplate")->gameObject();
    notices->adminMessageTemplate = MailTemplate(card, "adminMessageTemplate")->gameObject();
    notices->noItem = Label(card, "noItem", "No notices yet", 28, {0, 0}, {560, 60}, FontStyle::Normal,
                            TextAnchor::MiddleCenter, colors::kTextDim)
                          ->gameObject();
    // Starts hidden because it sits in the middle of the card, where it would lie across the
    // lists.
    notices->noItem->SetActive(false);

    GameObject* detailCard = nullptr;
    // The parent is the notice panel, not the canvas, so the detail view lies over the lists and
    // disappears with them when the notice panel is switched off.
    Panel* detail = Overlay(panel->gameObject(), "detailPanel", {600, 640}, &detailCard);
    Picture(detailCard, "icon", "icon_chat", {0, 230}, {80, 80});
    notices->dateText = Label(detailCard, "dateText", "", 22, {0, 160}, {520, 34}, FontStyle::Normal,
                              TextAnchor::MiddleCenter, colors::kTextDim);
    notices->contentText =
        Label(detailCard, "contentText", "", 26, {0, 0}, {520, 260}, FontStyle::Normal, TextAnchor::MiddleCenter);
    engine::Button* ok = Button(detailCard, "okButton", "Ok", {0, -230}, {220, 84});
    // Closes the detail panel alone, so the player is back at the lists.
    ok->onClick.AddListener([detail] { detail->Deactivate(); });
    notices->detailPanel = detail;
    return panel;
}

// The bonus panel must be a valid pointer: it is not checked, and its button calls Activate on it
// when tapped.
void BuildCommunity(GameObject* canvas, GameObject* homePage, GameObject* morePage, Panel* bonusPanel) {
    Panel* leaderboard = BuildLeaderboardPanel(canvas);
    Panel* sharing = BuildSharingPanel(canvas);
    Panel* notices = BuildNoticePanel(canvas);

    struct Entry {
        const char* name;
        const char* text;
        const char* icon;
        const char* sprite;
        Panel* panel;
    };
    const Entry entries[] = {{"bonusButton", "Bonus", "coin", kit::kOrangeButton, bonusPanel},
                             {"leaderboardButton", "Leaders", "trophy", kit::kBlueButton, leaderboard},
                             {"referButton", "Refer", "star", kit::kGreenButton, sharing},
                             {"noticeButton", "Notices", "icon_chat", kit::kRedButton, notices}};
    GameObject* strip = kit::Anchor(engine::NewObject("communityStrip", homePage), {0.5f, 1}, {0, -8}, {700, 76});
    // The bound matches the four entries and has to change with them. The buttons stand 172 apart
    // at x = -258, -86, 86 and 258; at 164 wide they leave gaps of 8.
    for (int i = 0; i < 4; ++i) {
        engine::Button* button = Button(strip, entries[i].name, entries[i].text,
                                        {-258.f + 172.f * static_cast<float>(i), 0}, {164, 70}, entries[i].sprite);
        engine::Text* label = button->Label();
        label->fontSize = 22;
        // The label is narrowed and moved right to make room for the icon on the left.
        kit::Place(label->gameObject(), {22, 0}, {110, 40});
        Picture(button->gameObject(), "icon", entries[i].icon, {-50, 0}, {40, 40});
        // The capture copies the panel pointer out of the entry. The array is local to this
        // function, so a reference to it would be dangling by the first tap.
        button->onClick.AddListener([panel = entries[i].panel] { panel->Activate(); });
    }

    // The More page's leaderboard banner opens the leaderboard.
    if (GameObject* banner = morePage->Find("leaderboardBanner")) {
        // The banner is a plain picture until now: it needs an Image, which is made to take
        // raycasts and becomes the new button's target graphic.
        auto* image = banner->GetComponent<engine::Image>();
        image->raycastTarget = true;
        auto* button = banner->AddComponent<engine::Button>();
        button->targetGraphic = image;
        button->onClick.AddListener([leaderboard] { leaderboard->Activate(); });
    }
    // Last siblings are drawn on top, so these panels cover what else is on the canvas at this
    // moment, in the order leaderboard, sharing, notices. Objects added to the canvas later would
    // lie over them again, and the bonus panel keeps its place.
    for (Panel* panel : {leaderboard, sharing, notices}) panel->gameObject()->SetAsLastSibling();
}

}  // namespace scenes::community
