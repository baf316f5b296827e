/*
 * Builds the transaction history overlay and the wallet page card that opens it. The card's button
 * and the panel's Refresh button both send the same server request, and neither waits for the
 * answer. A TransactionHistory component receives the filter, list, row template and page controls
 * by pointer, and the lobby manager is given the same list and template. The widgets therefore
 * have to exist before the first page is shown and before the lobby gets its pointers.
 */
#include <string>

#include "core/ServerLink.h"
#include "lobby/LobbyManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/gameserver/Params.h"
#include "scenes/lobby/PanelKit.h"
#include "scenes/lobby/WalletPanels.h"
#include "ui/panels/Panel.h"
#include "util/SessionRecords.h"
#include "wallet/TransactionHistory.h"
#include "wallet/TransactionItemList.h"

namespace scenes::lobby {

namespace {

using engine::Color;
using engine::FontStyle;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;
using namespace kit2;
namespace colors = kit::colors;

// The dropdown, its background image and its tap area are one object; the caption and the arrow
// are children laid over it.
engine::Dropdown* Filter(GameObject* parent) {
    GameObject* o = kit::Place(engine::NewObject("transactionDropdown", parent), {-80, 356}, {420, 72});
    auto* background = o->AddComponent<engine::Image>();
    background->shape = engine::Shape::RoundedRect;
    background->cornerRadius = 22;
    background->color = colors::kInput;
    auto* dropdown = o->AddComponent<engine::Dropdown>();
    dropdown->targetGraphic = background;
    // The caption below starts as "All" to agree with the first option, so the closed control
    // reads correctly before anything is chosen.
    dropdown->options = {"All", "Deposit", "Withdraw", "Games", "Referral"};
    engine::Text* caption = kit::MakeText(o, "label", "All", 28, FontStyle::Bold, TextAnchor::MiddleLeft);
    // The margin of 70 keeps the caption clear of the arrow, which takes up the last 60: it is 40
    // wide and stands 20 in from the edge.
    kit::Stretch(caption->gameObject(), 24, 6, 70, 6);
    dropdown->captionText = caption;
    engine::Text* arrow = kit::MakeText(o, "arrow", "\u25BC", 24, FontStyle::Bold);
    arrow->color = colors::kTitle;
    kit::Anchor(arrow->gameObject(), {1, 0.5f}, {-20, 0}, {40, 40});
    return dropdown;
}

// The row template: type and date on the left, amount and status on the right, the id below the type.
TransactionItemList* RowTemplate(GameObject* parent) {
    // The template hangs on the card rather than in the scroll list, so it never counts as one of
    // the rows.
    GameObject* row = Shape(parent, "transactionItem", kChip, {0, 0}, {620, 88}, 18)->gameObject();
    auto* item = row->AddComponent<TransactionItemList>();
    engine::Image* hit = row->GetComponent<engine::Image>();
    // A button needs a graphic that receives taps, so the row's own background is made one and the
    // button is added to the same object. The whole row then responds.
    hit->raycastTarget = true;
    item->resultButton = row->AddComponent<engine::Button>();
    item->resultButton->targetGraphic = hit;
    // A radius of 20 on a 40 by 40 square gives a disc. The plus sign is its child, so hiding the
    // icon hides both.
    GameObject* icon = Shape(row, "debitedIcon", colors::kGreen, {-278, 0}, {40, 40}, 20)->gameObject();
    Label(icon, "plus", "+", 30, {0, 2}, {40, 40}, FontStyle::Bold);
    item->debitedIcon = icon;
    item->typeText = Label(row, "typeText", "", 26, {-104, 20}, {300, 36}, FontStyle::Bold, TextAnchor::MiddleLeft);
    item->transactionIdText = Label(row, "transactionIdText", "", 17, {-104, -6}, {300, 24}, FontStyle::Normal,
                                    TextAnchor::MiddleLeft, colors::kTextDim);
    item->dateText = Label(row, "dateText", "", 17, {-104, -28}, {300, 24}, FontStyle::Normal, TextAnchor::MiddleLeft,
                           colors::kTextDim);
    // The rupee sign is a label of its own that ends where the amount begins, at about x = 150.
    // Text set on amountText should therefore hold the number alone.
    Label(row, "rupee", "\u20B9", 26, {136, 16}, {30, 36}, FontStyle::Bold, TextAnchor::MiddleRight, colors::kTitle);
    item->amountText =
        Label(row, "amountText", "", 26, {220, 16}, {140, 36}, FontStyle::Bold, TextAnchor::MiddleLeft, colors::kTitle);
    item->statusText = Label(row, "statusText", "", 20, {200, -20}, {180, 28}, FontStyle::Normal,
                             TextAnchor::MiddleCenter, Color::Hex(0x4CE07A));
    // Game rows open their replay.
    engine::Image* badge = Shape(row, "replayBadge", colors::kBlue, {66, -20}, {110, 30}, 15);
    Label(badge->gameObject(), "label", "Replay", 18, {0, 0}, {110, 30}, FontStyle::Bold);
    item->replayBadge = badge->gameObject();
    // Hidden in the template, so a copy shows the badge only when it is switched on for that row.
    item->replayBadge->SetActive(false);
    row->SetActive(false);
    return item;
}

// Takes the user name from the loaded user record when there is one and its name is not empty,
// else from the name stored on the device. A record with an empty username thus still falls back
// to the stored one.
void RequestHistory() {
    gs::Params params;
    const std::string name = UserStats::userDetail && !UserStats::userDetail->username.empty()
                                 ? UserStats::userDetail->username
                                 : engine::KeyValueStore::Instance().GetString(StoreKeys::kUsername);
    params.SetUtfString("u", name);
    ServerLink::SendExtensionRequest("getUserTransaction", params);
}

}  // namespace

// Needs a valid lobby, which is written to without a check near the end.
Panel* BuildTransactionPanel(GameObject* canvas, GameObject* walletPage, LobbyManager* lobby) {
    GameObject* card = nullptr;
    Panel* panel = Overlay(canvas, "transactionPanel", {680, 1040}, &card);
    // Placed on the canvas and not on the card, so closing the panel does not switch the component
    // off along with it.
    auto* history = engine::NewObject("TransactionHistory", canvas)->AddComponent<TransactionHistory>();
    Label(card, "titleText", "Transactions", 42, {0, 450}, {480, 64}, FontStyle::Bold, TextAnchor::MiddleCenter,
          colors::kTitle);
    CloseButton(card, panel, {282, 450});
    history->transactionDropdown = Filter(card);
    engine::Button* refresh = Button(card, "refreshButton", "Refresh", {220, 356}, {180, 72}, kit::kBlueButton);
    refresh->onClick.AddListener([] { RequestHistory(); });

    // The header label shares its parent with the transaction rows, so code that empties this list
    // has to spare the first child.
    GameObject* list = kit::ScrollList(card, "transactionParent", {0, -40}, {640, 720}, 10);
    Label(list, "transactionHeader", "Deposits, withdrawals, games and referrals", 22, {0, 0}, {600, 36},
          FontStyle::Normal, TextAnchor::MiddleCenter, colors::kTextDim);
    history->transactionParent = list;
    history->transactionTemplate = RowTemplate(card);
    history->noTransactionObject = Label(card, "noTransactionObject", "No transactions yet", 30, {0, 100}, {560, 60},
                                         FontStyle::Normal, TextAnchor::MiddleCenter, colors::kTextDim)
                                       ->gameObject();
    history->noTransactionObject->SetActive(false);

    history->previousPageButton =
        Button(card, "previousPageButton", "\u2190", {-200, -450}, {120, 72}, kit::kBlueButton);
    history->pageText = Label(card, "pageText", "1 / 1", 26, {0, -450}, {200, 40}, FontStyle::Bold);
    history->nextPageButton = Button(card, "nextPageButton", "\u2192", {200, -450}, {120, 72}, kit::kBlueButton);
    // Comes after the list, template, empty notice, page text and arrows are assigned, since
    // showing a page may touch them.
    history->ShowPage(0);

    // The lobby and the history component now point at the same list and the same template, so
    // what either one puts there shows in this panel.
    lobby->transactionParent = list;
    lobby->transactionTemplate = history->transactionTemplate->gameObject();

    // The wallet page's way in: a card with a button that opens the history with fresh lists.
    // The page's lower part is stacked from its bottom edge (this card, then the responsible-play and
    // tax buttons, then the withdrawal button), so that nothing overlaps on the shortest page.
    GameObject* entry = kit::MakePanel(walletPage, "transactionsCard", {660, 250});
    // The card takes up 20 to 270 above the page's bottom edge. The buttons above it start at 290
    // and the withdrawal button at 380, so a taller card means moving those too.
    kit::Anchor(entry, {0.5f, 0}, {0, 20});
    Label(entry, "titleText", "Transactions", 32, {0, 78}, {600, 50}, FontStyle::Bold);
    Label(entry, "captionText", "Your deposits, withdrawals, games and referral earnings", 22, {0, 28}, {600, 40},
          FontStyle::Normal, TextAnchor::MiddleCenter, colors::kTextDim);
    engine::Button* open = Button(entry, "historyButton", "View History", {0, -56}, {320, 88}, kit::kBlueButton);
    // The panel opens at once with whatever the list holds; the answer to the request arrives
    // later.
    open->onClick.AddListener([panel] {
        RequestHistory();
        panel->Activate();
    });
    return panel;
}

}  // namespace scenes::lobby
