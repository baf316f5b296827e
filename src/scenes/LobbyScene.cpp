/*
 * Builds the lobby on one canvas: a header, three pages, a menu bar and the panels that open over
 * them. The manager components are created first and handed around in Views; the builders store
 * their labels in the managers' fields and attach listeners that call back into the managers.
 * Panels that buttons open are built before those buttons, because the listeners keep the
 * pointers. After the pages come the steps that depend on finished content: lookups by name, the
 * drawing order of the panels, and the passes over the whole canvas for labels and click sounds.
 */
#include "scenes/LobbyScene.h"

#include <string>
#include <vector>

#include "lobby/GameSelectionItem.h"
#include "lobby/GameSelectionManager.h"
#include "lobby/LobbyManager.h"
#include "lobby/LudoBootSelection.h"
#include "lobby/LudoTableCreation.h"
#include "lobby/MenuManager.h"
#include "lobby/PlayerCountTabs.h"
#include "lobby/PlayerSelectionItemList.h"
#include "lobby/StackLayout.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "scenes/common/SceneKit.h"
#include "scenes/lobby/CommunityPanels.h"
#include "scenes/lobby/ContestPanels.h"
#include "scenes/lobby/LanguagePanel.h"
#include "scenes/lobby/LocalGamePanel.h"
#include "scenes/lobby/ProfilePanel.h"
#include "scenes/lobby/WalletPanels.h"
#include "scenes/lobby/WithdrawPanel.h"
#include "services/audio/GameAudio.h"
#include "services/audio/UIClickSound.h"
#include "services/localization/LocalizedText.h"
#include "ui/panels/Panel.h"

namespace scenes {
namespace {

using engine::Color;
using engine::FontStyle;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;
namespace colors = kit::colors;

constexpr float kHeaderHeight = 150;
constexpr float kMenuBarHeight = 124;
constexpr Color kBar = Color::Hex(0x121A2E, 0.96f);
using kit::kChip;
constexpr Color kLive = Color::Hex(0x4CE07A);

using kit::Button;
using kit::IconButton;
using kit::Label;
using kit::Overlay;
using kit::Picture;
using kit::Shape;

// Non-owning pointers to the managers that the builders fill in. BuildLobbyScene sets the three
// before it calls a builder, and the builders use them without checking for null.
struct Views {
    LobbyManager* lobby = nullptr;
    LudoTableCreation* tables = nullptr;
    GameSelectionManager* selection = nullptr;
};

// The bar hangs from the top edge of the canvas. depositPanel must already exist, because the plus
// button's listener keeps the pointer.
void BuildHeader(GameObject* canvas, const Views& v, Panel* depositPanel) {
    GameObject* header = kit::Anchor(engine::NewObject("header", canvas), {0.5f, 1}, {0, 0}, {720, kHeaderHeight});
    auto* bar = header->AddComponent<engine::Image>();
    bar->color = kBar;
    Shape(header, "avatarRing", colors::kTitle, {-292, 0}, {112, 112}, 56);
    Picture(header, "avatar", "avatar_0", {-292, 0}, {104, 104});
    // These fields are lists because a value appears in more than one place: the More page adds
    // its own nickname, user name and contact labels, and the wallet page another total. The pages
    // are built before the header, so assigning here instead of appending would drop their labels.
    v.lobby->nicknameText.push_back(
        Label(header, "nicknameText", "", 32, {-70, 30}, {320, 44}, FontStyle::Bold, TextAnchor::MiddleLeft));
    v.lobby->usernameText.push_back(Label(header, "usernameText", "", 21, {-70, -8}, {320, 30}, FontStyle::Normal,
                                          TextAnchor::MiddleLeft, colors::kTextDim));
    v.lobby->contactNumberText.push_back(Label(header, "contactNumberText", "", 21, {-70, -38}, {320, 30},
                                               FontStyle::Normal, TextAnchor::MiddleLeft, colors::kTextDim));

    GameObject* chip = Shape(header, "balanceChip", kChip, {206, 14}, {268, 68}, 34)->gameObject();
    Picture(chip, "coin", "coin", {-104, 0}, {48, 48});
    Label(chip, "rupee", "\u20B9", 28, {-66, 0}, {24, 44}, FontStyle::Bold, TextAnchor::MiddleCenter, colors::kTitle);
    v.lobby->totalAmountText.push_back(Label(chip, "totalAmountText", "0.00", 28, {-4, 0}, {100, 44}, FontStyle::Bold,
                                             TextAnchor::MiddleLeft, colors::kTitle));
    // BuildLobbyScene finds this button by the path header/balanceChip/addCashButton, so renaming
    // it or an object above it breaks that lookup.
    engine::Button* add = Button(chip, "addCashButton", "+", {104, 0}, {52, 52});
    add->onClick.AddListener([depositPanel] { depositPanel->Activate(); });
    Label(header, "balanceCaption", "Total balance", 18, {206, -38}, {268, 26}, FontStyle::Normal,
          TextAnchor::MiddleCenter, colors::kTextDim);
}

// A page between the header and the menu bar.
GameObject* Page(GameObject* canvas, const std::string& name) {
    // Full width, inset by the menu bar's 124 units at the bottom and the header's 150 at the top,
    // so the page keeps clear of both when the canvas height changes.
    return kit::Stretch(engine::NewObject(name, canvas), 0, kMenuBarHeight, 0, kHeaderHeight);
}

// `count` is a pointer to member: it names the LudoTableCreation field that receives the card's
// counter label, which lets one loop fill six different fields.
struct ModeCard {
    const char* name;
    const char* title;
    const char* subtitle;
    GameType mode;
    TotalPlayer players;
    const char* sprite;
    const char* icon;
    engine::Text* LudoTableCreation::*count;
    const char* countName;
};

void BuildHomePage(GameObject* page, const Views& v) {
    // From the top: the community strip (its own builder), the banner when there is one, the mode
    // cards, then the rows of private tables and contests and of the game on one device.
    engine::Image* banner = Picture(page, "lobbyBanner", "", {0, 0}, {540, 180});
    kit::Anchor(banner->gameObject(), {0.5f, 1}, {0, -92});
    banner->gameObject()->SetActive(false);
    v.lobby->lobbyBanner = banner;
    Label(page, "chooseGameText", "Choose your game", 30, {0, 205}, {640, 44}, FontStyle::Bold,
          TextAnchor::MiddleCenter, colors::kTitle);

    const ModeCard cards[] = {
        {"classicTwoButton", "CLASSIC", "2 Players", GameType::CLASSIC, TotalPlayer::TWO, kit::kGreenButton,
         "token_blue", &LudoTableCreation::classicTwoPlayerCountText, "classicTwoPlayerCountText"},
        {"classicFourButton", "CLASSIC", "4 Players", GameType::CLASSIC, TotalPlayer::FOUR, kit::kBlueButton,
         "token_green", &LudoTableCreation::classicFourPlayerCountText, "classicFourPlayerCountText"},
        {"scoreButton", "SCORE", "Most points wins", GameType::SCORE, TotalPlayer::TWO, kit::kOrangeButton, "star",
         &LudoTableCreation::pointPlayerCountText, "pointPlayerCountText"},
        {"quickButton", "QUICK", "One token home", GameType::QUICK, TotalPlayer::TWO, kit::kRedButton, "dice_6",
         &LudoTableCreation::quickPlayerCountText, "quickPlayerCountText"},
        {"turboButton", "TURBO", "Limited moves", GameType::TURBO, TotalPlayer::TWO, kit::kBlueButton, "trophy",
         &LudoTableCreation::turboPlayerCountText, "turboPlayerCountText"},
        {"ninjaButton", "NINJA", "Dice dealt", GameType::NINJA, TotalPlayer::TWO, kit::kGreenButton, "crown",
         &LudoTableCreation::ninjaPlayerCountText, "ninjaPlayerCountText"},
    };
    // The bound repeats the number of entries in `cards`; a new mode needs both changed, and room
    // in the grid.
    for (int i = 0; i < 6; ++i) {
        const ModeCard& c = cards[i];
        // Two columns, with a row step of 182 for cards 172 high. Card 3 has 3 % 2 = 1 and 3 / 2 =
        // 1 in whole numbers, so it lands at (174, -97), on the right of the second row.
        const Vec2 position{i % 2 == 0 ? -174.f : 174.f, 85.f - 182.f * static_cast<float>(i / 2)};
        engine::Button* button = Button(page, c.name, c.title, position, {332, 172}, c.sprite);
        GameObject* card = button->gameObject();
        // The title that comes with the button is shifted right and up and aligned left, which
        // makes room for the icon disc beside it and the subtitle below.
        kit::Place(button->Label()->gameObject(), {50, 44}, {210, 48});
        button->Label()->alignment = TextAnchor::MiddleLeft;
        button->Label()->fontSize = 34;
        Shape(card, "iconDisc", Color::Hex(0xFFFFFF, 0.22f), {-108, 30}, {92, 92}, 46);
        Picture(card, "icon", c.icon, {-108, 30}, {76, 76});
        Label(card, "subtitleText", c.subtitle, 22, {50, 4}, {210, 32}, FontStyle::Normal, TextAnchor::MiddleLeft);
        GameObject* strip =
            Shape(card, "countStrip", Color::Hex(0x000000, 0.25f), {0, -62}, {300, 46}, 23)->gameObject();
        Shape(strip, "liveDot", kLive, {-124, 0}, {14, 14}, 7);
        // Stores the label in the field the card names. For the first card this assigns
        // v.tables->classicTwoPlayerCountText.
        v.tables->*(c.count) =
            Label(strip, c.countName, "0 players", 22, {10, 0}, {240, 36}, FontStyle::Bold, TextAnchor::MiddleLeft);

        // The mode first, then the player count: pressing the card builds its table list at once.
        auto* mode = card->AddComponent<GameSelectionItem>();
        mode->button = button;
        mode->gameType = c.mode;
        auto* players = card->AddComponent<PlayerSelectionItemList>();
        players->button = button;
        players->totalPlayer = c.players;
        players->totalWinnerPlayer = 1;
    }
}

void BuildWalletPage(GameObject* page, const Views& v, Panel* depositPanel) {
    GameObject* card = kit::MakePanel(page, "walletCard", {660, 470});
    kit::Anchor(card, {0.5f, 1}, {0, -24});
    Label(card, "titleText", "My Wallet", 38, {0, 180}, {600, 60}, FontStyle::Bold, TextAnchor::MiddleCenter,
          colors::kTitle);
    struct Row {
        const char* caption;
        const char* name;
        // Points to a list and not to a single label, since the total is also shown in the header.
        std::vector<engine::Text*> LobbyManager::*views;
        float y;
    };
    // The rows step down by 76 and then by 86. With strips 66 high that leaves 10 units between
    // the first two and 20 above the total, which sets it apart.
    const Row rows[] = {{"Deposit balance", "amountText", &LobbyManager::amountText, 96},
                        {"Winnings", "withdrawAmountText", &LobbyManager::withdrawAmountText, 20},
                        {"Total", "totalAmountText", &LobbyManager::totalAmountText, -66}};
    for (const Row& row : rows) {
        GameObject* strip = Shape(card, std::string(row.name) + "Row", kChip, {0, row.y}, {600, 66}, 20)->gameObject();
        Label(strip, "caption", row.caption, 26, {-130, 0}, {300, 40}, FontStyle::Normal, TextAnchor::MiddleLeft,
              colors::kTextDim);
        Label(strip, "rupee", "\u20B9", 30, {112, 0}, {28, 44}, FontStyle::Bold, TextAnchor::MiddleRight,
              colors::kTitle);
        (v.lobby->*(row.views))
            .push_back(
                Label(strip, row.name, "0.00", 30, {200, 0}, {144, 44}, FontStyle::Bold, TextAnchor::MiddleLeft));
    }
    // Found again as walletCard/depositButton when the real-money controls are collected, so the
    // name must stay.
    engine::Button* deposit = Button(card, "depositButton", "Add Cash", {0, -170}, {320, 88});
    deposit->onClick.AddListener([depositPanel] { depositPanel->Activate(); });
}

// Needs voteObject with its button already inside, because the listener for that button is
// attached at the end of this function.
void BuildMorePage(GameObject* page, const Views& v, GameObject* voteObject) {
    LobbyManager* lobby = v.lobby;
    GameObject* profile = kit::MakePanel(page, "profileCard", {660, 150});
    kit::Anchor(profile, {0.5f, 1}, {0, -20});
    Picture(profile, "avatar", "avatar_0", {-250, 0}, {104, 104});
    lobby->nicknameText.push_back(
        Label(profile, "nicknameText", "", 32, {10, 30}, {400, 44}, FontStyle::Bold, TextAnchor::MiddleLeft));
    lobby->usernameText.push_back(Label(profile, "usernameText", "", 22, {10, -8}, {400, 30}, FontStyle::Normal,
                                        TextAnchor::MiddleLeft, colors::kTextDim));
    lobby->contactNumberText.push_back(Label(profile, "contactNumberText", "", 22, {10, -40}, {400, 30},
                                             FontStyle::Normal, TextAnchor::MiddleLeft, colors::kTextDim));

    engine::Image* banner = Picture(page, "leaderboardBanner", "", {0, 0}, {540, 180});
    kit::Anchor(banner->gameObject(), {0.5f, 1}, {0, -186});
    banner->gameObject()->SetActive(false);
    lobby->leaderboardBanner = banner;

    struct Link {
        const char* name;
        const char* text;
        void (LobbyManager::*open)();
    };
    // A row pairs a button with the LobbyManager method it calls, so a new link means a new row
    // here and a higher bound in the loop below.
    const Link links[] = {{"gameRulesButton", "Game Rules", &LobbyManager::OpenGameRuleLink},
                          {"contactUsButton", "Contact Us", &LobbyManager::OpenContactUsLink},
                          {"privacyButton", "Privacy Policy", &LobbyManager::OpenPrivacyPolicyLink},
                          {"termsButton", "Terms", &LobbyManager::OpenTermsAndCondition},
                          {"whatsappButton", "WhatsApp", &LobbyManager::OpenWhatsappLink},
                          {"gmailButton", "Email Us", &LobbyManager::OpenGmailLink},
                          {"youtubeButton", "YouTube", &LobbyManager::OpenYoutube},
                          {"communityButton", "Community", &LobbyManager::OpenTelegram},
                          {"websiteButton", "Website", &LobbyManager::OpenWebsite}};
    for (int i = 0; i < 9; ++i) {
        // Nine links leave the last cell of a grid with five rows free. Link 8 goes to (-166,
        // -348), and the Rate Us button, placed by hand at 20 - 92 * 4 = -348, sits beside it. A
        // tenth link would land on top of that button.
        const Vec2 position{i % 2 == 0 ? -166.f : 166.f, 20.f - 92.f * static_cast<float>(i / 2)};
        engine::Button* button = Button(page, links[i].name, links[i].text, position, {320, 80}, kit::kBlueButton);
        // `open` is copied into the listener because `links` is gone once this function returns.
        button->onClick.AddListener([lobby, open = links[i].open] { (lobby->*open)(); });
    }
    engine::Button* rate =
        Button(page, "rateUsButton", "Rate Us", {166, 20.f - 92.f * 4}, {320, 80}, kit::kOrangeButton);
    rate->onClick.AddListener([lobby] { lobby->OnVoteClick(); });
    engine::Button* logout = Button(page, "logoutButton", "Logout", {0, 0}, {660, 84}, kit::kRedButton);
    // Anchored to the page's lower edge, 16 units up, so its place does not depend on the rows of
    // links.
    kit::Anchor(logout->gameObject(), {0.5f, 0}, {0, 16});
    logout->onClick.AddListener([lobby] { lobby->Logout(); });

    // Takes the first button found under voteObject, inactive objects included, so laterButton
    // must be built before this runs. A button placed ahead of it would get the listener instead.
    engine::Button* later = voteObject->GetComponentInChildren<engine::Button>(true);
    later->onClick.AddListener([voteObject] { voteObject->SetActive(false); });
}

// The menu bar: one button per page, the current one lit.
GameObject* BuildMenuBar(GameObject* canvas, MenuManager* menu) {
    GameObject* bar = kit::Anchor(engine::NewObject("menuBar", canvas), {0.5f, 0}, {0, 0}, {720, kMenuBarHeight});
    bar->AddComponent<engine::Image>()->color = kBar;
    struct Item {
        const char* name;
        const char* text;
        const char* icon;
        int page;
    };
    const Item items[] = {{"homeButton", "Home", "icon_home", 1},
                          {"walletButton", "Wallet", "icon_wallet", 2},
                          {"moreButton", "More", "icon_settings", 3}};
    std::vector<engine::Image*> icons;
    std::vector<engine::Text*> labels;
    std::vector<engine::Button*> buttons;
    for (int i = 0; i < 3; ++i) {
        // Three slots of 240 fill the 720-unit bar, with centres at -240, 0 and 240; a width of
        // 220 leaves 20 units between neighbours.
        GameObject* o = kit::Place(engine::NewObject(items[i].name, bar), {-240.f + 240.f * i, 0}, {220, 110});
        auto* hit = o->AddComponent<engine::Image>();
        // The clear image gives the whole slot a surface for taps, beyond the icon and the label.
        hit->color = Color::Clear();
        auto* button = o->AddComponent<engine::Button>();
        icons.push_back(Picture(o, "icon", items[i].icon, {0, 16}, {52, 52}));
        labels.push_back(Label(o, "label", items[i].text, 22, {0, -34}, {200, 32}, FontStyle::Bold));
        buttons.push_back(button);
    }
    // Captures both lists by value, since the listeners outlive this function. `lit` is a page
    // number counted from 1, so page 2 lights index 1, the wallet, and dims the other two.
    auto light = [icons, labels](int lit) {
        for (std::size_t i = 0; i < icons.size(); ++i) {
            const Color c = static_cast<int>(i) + 1 == lit ? colors::kTitle : colors::kTextDim;
            icons[i]->color = c;
            labels[i]->color = c;
        }
    };
    // Only colours the bar; it does not tell the menu manager which page to show.
    light(1);
    for (int i = 0; i < 3; ++i) {
        // The bar is recoloured only in this listener, so code that calls ActivateMenuManager from
        // elsewhere leaves the previous button lit.
        buttons[i]->onClick.AddListener([menu, light, page = items[i].page] {
            menu->ActivateMenuManager(page);
            light(page);
        });
    }
    return bar;
}

// A closed information card about one mode, with a button that closes it.
GameObject* ModeInfo(GameObject* parent, const std::string& name, const std::string& title, const std::string& text) {
    // Centred at -40 and 460 high, the card spans 190 to -270. The player tabs above the list end
    // at 258, so they and the panel's close button stay in reach while the rules are open.
    GameObject* card = kit::MakePanel(parent, name, {600, 460});
    // Below the list's header, so that it covers the rows only.
    kit::Place(card, {0, -40}, {600, 460});
    Label(card, "titleText", title, 36, {0, 170}, {540, 56}, FontStyle::Bold, TextAnchor::MiddleCenter, colors::kTitle);
    Label(card, "rulesText", text, 25, {0, 10}, {540, 240}, FontStyle::Normal, TextAnchor::MiddleCenter);
    engine::Button* ok = Button(card, "okButton", "Got it", {0, -170}, {240, 80});
    ok->onClick.AddListener([card] { card->SetActive(false); });
    card->SetActive(false);
    return card;
}

// The entry template of the table list: boot, prize, players and the play button.
LudoBootSelection* BootTemplate(GameObject* parent) {
    // The row is a pattern and not an entry to show, so it is left inactive at the end. The fields
    // of its component refer to children of this same row, which keeps the pattern self-contained.
    GameObject* row = Shape(parent, "bootItem", kChip, {0, 0}, {620, 116}, 22)->gameObject();
    auto* entry = row->AddComponent<LudoBootSelection>();
    Label(row, "entryCaption", "Entry", 18, {-232, 26}, {120, 26}, FontStyle::Normal, TextAnchor::MiddleLeft,
          colors::kTextDim);
    Label(row, "entryRupee", "\u20B9", 34, {-268, -12}, {30, 50}, FontStyle::Bold, TextAnchor::MiddleLeft,
          colors::kTitle);
    entry->bootText =
        Label(row, "bootText", "", 34, {-186, -12}, {130, 50}, FontStyle::Bold, TextAnchor::MiddleLeft, colors::kTitle);
    Picture(row, "trophy", "trophy", {-70, 0}, {52, 52});
    Label(row, "prizeCaption", "Prize", 18, {26, 26}, {120, 26}, FontStyle::Normal, TextAnchor::MiddleLeft,
          colors::kTextDim);
    Label(row, "prizeRupee", "\u20B9", 30, {-6, -12}, {26, 46}, FontStyle::Bold, TextAnchor::MiddleLeft, kLive);
    entry->winText =
        Label(row, "winText", "", 30, {68, -12}, {120, 46}, FontStyle::Bold, TextAnchor::MiddleLeft, kLive);
    entry->emptyObject = Shape(row, "liveDot", kLive, {-282, -44}, {12, 12}, 6)->gameObject();
    entry->userCountText = Label(row, "userCountText", "Players: 0", 18, {-194, -44}, {160, 24}, FontStyle::Normal,
                                 TextAnchor::MiddleLeft, colors::kTextDim);
    entry->button = Button(row, "playButton", "Play", {220, 0}, {150, 76});
    row->SetActive(false);
    return entry;
}

Panel* BuildTablePanel(GameObject* canvas, const Views& v) {
    GameObject* card = nullptr;
    // Overlay hands back the panel and, through the last argument, the card on it. Content goes on
    // the card, while opening and closing go through the panel.
    Panel* panel = Overlay(canvas, "tablePanel", {680, 1040}, &card);
    GameSelectionManager* selection = v.selection;
    selection->panel = panel;
    selection->gameTypeText = Label(card, "gameTypeText", "", 40, {0, 462}, {480, 60}, FontStyle::Bold,
                                    TextAnchor::MiddleCenter, colors::kTitle);
    engine::Button* info = IconButton(card, "infoButton", "icon_info", {-282, 462});
    info->onClick.AddListener([selection] { selection->OnOpenInfo(); });
    engine::Button* close = IconButton(card, "closeButton", "icon_close", {282, 462});
    // Closing takes two steps: the selection manager runs its own Close while the panel is still
    // active, and then the panel goes away.
    close->onClick.AddListener([selection, panel] {
        selection->Close();
        panel->Deactivate();
    });

    GameObject* facts = Shape(card, "factsRow", kChip, {0, 384}, {600, 64}, 32)->gameObject();
    Label(facts, "playersCaption", "Players", 24, {-190, 0}, {140, 40}, FontStyle::Normal, TextAnchor::MiddleRight,
          colors::kTextDim);
    selection->totalPlayerText =
        Label(facts, "totalPlayerText", "", 28, {-90, 0}, {50, 40}, FontStyle::Bold, TextAnchor::MiddleLeft);
    Label(facts, "winnersCaption", "Winners", 24, {100, 0}, {140, 40}, FontStyle::Normal, TextAnchor::MiddleRight,
          colors::kTextDim);
    selection->totalWinText =
        Label(facts, "totalWinText", "", 28, {200, 0}, {50, 40}, FontStyle::Bold, TextAnchor::MiddleLeft);

    const struct {
        const char* name;
        const char* text;
        TotalPlayer players;
        float x;
    } tabs[] = {{"twoPlayerButton", "2 Players", TotalPlayer::TWO, -152},
                {"fourPlayerButton", "4 Players", TotalPlayer::FOUR, 152}};
    // The tab component sits on the managers' object and not on the panel, so hiding the panel
    // does not deactivate it.
    auto* lit = selection->gameObject()->AddComponent<PlayerCountTabs>();
    for (const auto& tab : tabs) {
        engine::Button* button = Button(card, tab.name, tab.text, {tab.x, 296}, {280, 76}, kit::kBlueButton);
        // Unlike a card on the home page, a tab carries no GameSelectionItem, so it sets the
        // number of players and leaves the chosen mode alone.
        auto* item = button->gameObject()->AddComponent<PlayerSelectionItemList>();
        item->button = button;
        item->totalPlayer = tab.players;
        item->totalWinnerPlayer = 1;
        lit->tabs.push_back(item);
    }

    // The area spans 235 to -515: below the tabs, which end at 258, and just inside the card's
    // lower edge at -520. A 40-unit heading and five rows of 116 with gaps of 14 come to 690 of
    // its 750 units; a sixth row would need 820.
    GameObject* content = kit::Place(engine::NewObject("content", card), {0, -140}, {640, 750});
    content->AddComponent<StackLayout>()->spacing = 14;
    GameObject* header = kit::Place(engine::NewObject("listHeader", content), {0, 0}, {620, 40});
    Label(header, "text", "Pick an entry fee", 24, {0, 0}, {600, 40}, FontStyle::Normal, TextAnchor::MiddleCenter,
          colors::kTextDim);
    selection->content = content;
    // Placed on the card and not in `content`, so that the message takes no slot in the stack of
    // rows. The row pattern below stays outside for the same reason.
    selection->noObject = Label(card, "noObject", "No tables for this choice right now", 28, {0, 60}, {560, 60},
                                FontStyle::Normal, TextAnchor::MiddleCenter, colors::kTextDim)
                              ->gameObject();
    selection->noObject->SetActive(false);
    selection->bootSelectionTemplate = BootTemplate(card);

    // The rule cards are made after the list, so they are drawn over its rows. The five of them
    // share one position, so two open at once would cover each other.
    selection->classicObject =
        ModeInfo(card, "classicObject", "Classic", "Roll, move and capture. Bring all four tokens home first to win.");
    selection->scoreObject = ModeInfo(card, "scoreObject", "Score",
                                      "Tokens start open. Every square moved scores a point; the most points "
                                      "when the clock runs out wins.");
    selection->quickObject =
        ModeInfo(card, "quickObject", "Quick", "Tokens start open on their start squares. The first token home wins.");
    selection->turboObject = ModeInfo(card, "turboObject", "Turbo",
                                      "Points as in score mode, with a fixed number of moves for each player.");
    selection->ninjaObject =
        ModeInfo(card, "ninjaObject", "Ninja", "As turbo, but every player's dice are dealt at the start: plan ahead.");
    return panel;
}

}  // namespace

void BuildLobbyScene() {
    GameObject* canvas = kit::MakeCanvas("Canvas", "bg_lobby");
    Views v;
    v.lobby = engine::NewObject("LobbyManager", canvas)->AddComponent<LobbyManager>();
    GameObject* tableSelection = engine::NewObject("TableSelection", canvas);
    v.tables = tableSelection->AddComponent<LudoTableCreation>();
    v.selection = tableSelection->AddComponent<GameSelectionManager>();
    auto* menu = engine::NewObject("MenuManager", canvas)->AddComponent<MenuManager>();

    // The pages are created ahead of the header and the bar, which puts them lower in the drawing
    // order. They stay empty until the panels they refer to exist.
    GameObject* home = Page(canvas, "homePage");
    GameObject* wallet = Page(canvas, "walletPage");
    GameObject* more = Page(canvas, "morePage");

    Panel* tablePanel = BuildTablePanel(canvas, v);
    (void)tablePanel;
    // Built before the page contents because the wallet page and the header keep this pointer in
    // their listeners.
    Panel* depositPanel = lobby::BuildDepositPanel(canvas);
    Panel* bonusPanel = community::BuildBonusPanel(canvas);
    GameObject* voteCard = nullptr;
    Panel* vote = Overlay(canvas, "voteObject", {560, 360}, &voteCard);
    Label(voteCard, "titleText", "Enjoying Ludo?", 38, {0, 110}, {500, 60}, FontStyle::Bold, TextAnchor::MiddleCenter,
          colors::kTitle);
    Picture(voteCard, "stars", "star", {0, 20}, {96, 96});
    // The button gets its action in BuildMorePage, which looks it up through the vote object.
    Button(voteCard, "laterButton", "Later", {0, -110}, {220, 80}, kit::kBlueButton);

    BuildHomePage(home, v);
    BuildWalletPage(wallet, v, depositPanel);
    Panel* transactionPanel = lobby::BuildTransactionPanel(canvas, wallet, v.lobby);
    BuildMorePage(more, v, vote->gameObject());
    BuildHeader(canvas, v, depositPanel);
    GameObject* bar = BuildMenuBar(canvas, menu);
    // Looks for the card that BuildMorePage creates, so it cannot move above that call.
    BuildProfilePanel(canvas, more->Find("profileCard"));
    // A position in this list lines up with a page number of the menu bar: home is 1, wallet 2 and
    // more 3, with the bar itself at 0. Reordering it means changing the items in BuildMenuBar
    // too.
    menu->Child = {bar, home, wallet, more};
    // The header and the bar are drawn over the pages, the panels over everything.
    for (GameObject* top : {tablePanel->gameObject(), transactionPanel->gameObject(), depositPanel->gameObject(),
                            bonusPanel->gameObject(), vote->gameObject()})
        top->SetAsLastSibling();
    // SetAsLastSibling moves an object to the end, so the loop above leaves its panels in the
    // listed order with the vote dialog highest, and the language panel then goes above that.
    BuildLanguagePanel(more, canvas)->gameObject()->SetAsLastSibling();

    community::BuildCommunity(canvas, home, more, bonusPanel);

    // The same deposit panel serves the header, the wallet page, the lobby manager and, a few
    // lines down, the table list.
    v.lobby->shopPanel = depositPanel;
    v.lobby->bonusPanel = bonusPanel;
    v.lobby->voteObject = vote->gameObject();
    // Real-money controls, which test and admin accounts do without.
    v.lobby->liveUserObjects = {canvas->Find("header/balanceChip/addCashButton"),
                                wallet->Find("walletCard/depositButton")};
    v.tables->depositPanel = depositPanel;
    BuildContestEntries(canvas, home);
    BuildWithdrawScreens(canvas, wallet);

    BuildLocalGameEntry(home, canvas);
    // Works from the canvas, so it follows the builders whose labels it has to reach.
    LocalizeLabels(canvas);
    // Every control clicks; the app's one sound player (with its music) carries on from the last screen.
    AddClickSounds(canvas);
    GameAudio::EnsurePlayer();
    // Comes after the sibling reordering, so that none of the panels is moved above the dialogs.
    kit::AddDialogs(canvas);
}

}  // namespace scenes
