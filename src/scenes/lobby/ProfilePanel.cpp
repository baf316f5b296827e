/*
 * Builds the profile screen, its three edit dialogs (nickname, e-mail, avatar) and the button on
 * the profile card that opens it. The dialogs, hidden from the start, are switched on by OpenWith
 * and off by their own close buttons. Profile and AvatarSelection sit on a separate holder object
 * and receive pointers to the texts, fields and save buttons made here, so this code lays things
 * out and leaves loading and saving to them. The edit dialogs must be built before the details,
 * whose edit buttons capture them.
 */
#include "scenes/lobby/ProfilePanel.h"

#include <string>

#include "account/AvatarSelection.h"
#include "account/AvatarSelectionItemList.h"
#include "account/Profile.h"
#include "account/Setting.h"
#include "game/replay/ReplayOpener.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"
#include "scenes/common/SceneKit.h"

namespace scenes {
namespace {

using engine::Color;
using engine::FontStyle;
using engine::GameObject;
using engine::TextAnchor;
using engine::Vec2;
using kit::Place;
namespace colors = kit::colors;

constexpr Color kChip = Color::Hex(0x0B1222, 0.9f);

engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size, Vec2 at, Vec2 box,
                    FontStyle style = FontStyle::Normal, Color colour = colors::kText,
                    TextAnchor align = TextAnchor::MiddleCenter) {
    engine::Text* label = kit::MakeText(parent, name, text, size, style, align);
    Place(label->gameObject(), at, box);
    label->color = colour;
    return label;
}

using kit::Picture;

engine::Image* Chip(GameObject* parent, const std::string& name, Vec2 at, Vec2 size, Color colour = kChip) {
    engine::Image* image = kit::MakeImage(parent, name, "", colour);
    Place(image->gameObject(), at, size);
    image->shape = engine::Shape::RoundedRect;
    // The radius is half the height, up to 22: a chip 30 high gets 15 and has fully round ends,
    // while one 96 high gets 22.
    image->cornerRadius = size.y / 2 < 22 ? size.y / 2 : 22;
    // Chips are decoration and let taps through to whatever lies behind them, such as the setting
    // buttons.
    image->raycastTarget = false;
    return image;
}

engine::Button* Button(GameObject* parent, const std::string& name, const std::string& text, Vec2 at, Vec2 size,
                       const std::string& sprite = kit::kGreenButton) {
    engine::Button* button = kit::MakeButton(parent, name, text, sprite);
    Place(button->gameObject(), at, size);
    return button;
}

// A hidden dialog over the whole screen: a dim veil and a card of `size`, closed by its close button.
GameObject* Dialog(GameObject* canvas, const std::string& name, const std::string& title, Vec2 size,
                   GameObject** card) {
    // The children are drawn in the order they are made, so veil, backing and card must keep this
    // order. The result is the root, which is what gets shown and hidden; `card` is where the
    // caller adds its content.
    GameObject* root = kit::Stretch(engine::NewObject(name, canvas));
    kit::Stretch(kit::MakeImage(root, "veil", "", colors::kBackdrop)->gameObject());
    // Drawn behind the card and 20 smaller on each side, so that it does not show past the card's
    // edges.
    Chip(root, "backing", {0, 0}, {size.x - 40, size.y - 40}, colors::kCard);
    *card = kit::MakePanel(root, "card", size);
    Label(*card, "titleText", title, 38, {0, size.y / 2 - 62}, {size.x - 180, 56}, FontStyle::Bold, colors::kTitle);
    // Keeps 30 between the button and the card's top and right edges at any size: on a 600 by 440
    // card the centre is (238, 158) and the button reaches 270 and 190, against edges at 300 and
    // 220.
    GameObject* close = Place(engine::NewObject("closeButton", *card), {size.x / 2 - 62, size.y / 2 - 62}, {64, 64});
    auto* disc = close->AddComponent<engine::Image>();
    disc->shape = engine::Shape::Circle;
    disc->color = kChip;
    auto* button = close->AddComponent<engine::Button>();
    button->targetGraphic = disc;
    Picture(close, "icon", "icon_close", {0, 0}, {36, 36});
    // Hides the root and not just the card, so the veil goes too and stops covering the screen.
    button->onClick.AddListener([root] { root->SetActive(false); });
    root->SetActive(false);
    return root;
}

engine::InputField* Field(GameObject* card, const std::string& name, const std::string& placeholder,
                          engine::InputField::ContentType type, int limit) {
    engine::InputField* field = kit::MakeInputField(card, name, placeholder, type);
    Place(field->gameObject(), {0, 10}, {500, 88});
    field->characterLimit = limit;
    return field;
}

// Copies the dialog pointer at the moment of the call, so the dialog has to exist already; a
// member filled in later would not be picked up.
void OpenWith(engine::Button* button, GameObject* dialog) {
    button->onClick.AddListener([dialog] { dialog->SetActive(true); });
}

// `card` is reused: each Dialog call overwrites it, so the content of one dialog must be complete
// before the next is made.
void BuildTextDialogs(GameObject* canvas, Profile* profile) {
    GameObject* card = nullptr;
    profile->updateNickNamePanel = Dialog(canvas, "updateNickNamePanel", "Nickname", {600, 440}, &card);
    Label(card, "hintText", "3 to 20 letters, digits, spaces, . _ -", 22, {0, 92}, {520, 32}, FontStyle::Normal,
          colors::kTextDim);
    // The limit of 20 matches the upper end of the hint above, so the two have to change together.
    profile->nickNameField =
        Field(card, "nickNameField", "Your nickname", engine::InputField::ContentType::Standard, 20);
    profile->nameUpdateButton = Button(card, "nameUpdateButton", "Save", {0, -130}, {280, 88});

    profile->emailPanel = Dialog(canvas, "emailPanel", "E-mail", {600, 440}, &card);
    Label(card, "hintText", "We send receipts and offers here", 22, {0, 92}, {520, 32}, FontStyle::Normal,
          colors::kTextDim);
    profile->emailField =
        Field(card, "emailField", "name@example.com", engine::InputField::ContentType::EmailAddress, 254);
    profile->emailButton = Button(card, "emailButton", "Save", {0, -130}, {280, 88});
}

// Makes one cell for each avatar of the default catalogue, so a longer catalogue adds cells
// without a change here, as long as they fit the grid.
void BuildAvatarDialog(GameObject* canvas, Profile* profile) {
    GameObject* card = nullptr;
    profile->avatarPanel = Dialog(canvas, "avatarPanel", "Choose Avatar", {660, 640}, &card);
    GameObject* grid = Place(engine::NewObject("avatarParent", card), {0, 30}, {600, 360});
    // Every cell's toggle joins this group, which makes the picks exclude each other.
    auto* group = grid->AddComponent<engine::ToggleGroup>();
    const std::vector<LoadAvatar> catalogue = AvatarSelection::DefaultCatalogue();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const int n = static_cast<int>(i);
        // Six cells to a row: index 7 is column 1 of row 1 and lands at (-150, -90). Two rows fill
        // the 360 high grid, so index 12, a thirteenth avatar, would land at y -270, below it.
        const Vec2 at{-250.f + 100.f * static_cast<float>(n % 6), 90.f - 180.f * static_cast<float>(n / 6)};
        GameObject* cell = Place(engine::NewObject("avatar (" + std::to_string(n + 1) + ")", grid), at, {96, 150});
        // The ring is 96 across and the picture over it 86, which leaves a rim of 5 visible.
        engine::Image* ring = kit::MakeImage(cell, "ring", "", colors::kTitle);
        Place(ring->gameObject(), {0, 20}, {96, 96});
        ring->shape = engine::Shape::Circle;
        // The picture takes the finger: the ring behind it shows only on the chosen avatar.
        Picture(cell, "avatarImage", catalogue[i].avatar, {0, 20}, {86, 86})->raycastTarget = true;
        auto* toggle = cell->AddComponent<engine::Toggle>();
        // One ring serves as both the graphic that reacts to touch and the mark the toggle shows
        // while it is on.
        toggle->targetGraphic = ring;
        toggle->graphic = ring;
        toggle->group = group;
        // The avatar the user has now carries a tick.
        engine::Image* tick = Chip(cell, "selectIcon", {30, 58}, {34, 34}, colors::kGreen);
        Picture(tick->gameObject(), "icon", "icon_check", {0, 0}, {24, 24});
        // Holds the catalogue id next to the tick, so the cell can be matched to the user's stored
        // avatar. The ring follows the pick being made, the tick the avatar in use.
        auto* current = cell->AddComponent<AvatarSelectionItemList>();
        current->id = catalogue[i].id;
        current->selectIcon = tick->gameObject();
        tick->gameObject()->SetActive(false);
        // Profile gets the first cell's toggle alone; with an empty catalogue it gets none.
        if (i == 0) profile->avatarToggle = toggle;
    }
    // The cells are the direct children of this grid, in catalogue order.
    profile->avatarParent = grid;
    profile->avatarSaveButton = Button(card, "avatarSaveButton", "Save", {0, -236}, {280, 88});
}

// One statistic: a caption over its value.
engine::Text* Stat(GameObject* card, const std::string& name, const std::string& caption, Vec2 at, bool rupees) {
    // The chip takes the name with "Row" added, which leaves the plain name to the value label
    // that is returned.
    GameObject* chip = Chip(card, name + "Row", at, {190, 96})->gameObject();
    Label(chip, "caption", caption, 19, {0, 24}, {180, 28}, FontStyle::Normal, colors::kTextDim);
    if (rupees) Label(chip, "rupee", "\u20B9", 24, {-58, -12}, {24, 36}, FontStyle::Bold, colors::kTitle);
    // With a rupee sign on the left the value moves 10 to the right to make room. The sign is
    // separate, so the text set later is the number alone.
    return Label(chip, name, "0", 28, {rupees ? 10.f : 0.f, -12}, {130, 40}, FontStyle::Bold,
                 rupees ? colors::kTitle : colors::kText);
}

// The two member pointers let one function serve all three settings: for music, `mark` is
// Setting::musicOn, which receives the tick object, and `click` is Setting::OnMusicClick, which
// the button runs.
void SettingRow(GameObject* card, Setting* setting, const char* name, const char* text, const char* icon, float x,
                const char* markName, engine::GameObject* Setting::*mark, void (Setting::*click)()) {
    // The button's own text stays empty because the caption needs to sit right of the icon: the
    // icon spans -72 to -32 and the label starts at -32.
    engine::Button* button = Button(card, name, "", {x, -380}, {190, 76}, kit::kBlueButton);
    Picture(button->gameObject(), "icon", icon, {-52, 0}, {40, 40});
    Label(button->gameObject(), "text", text, 22, {18, 0}, {100, 36}, FontStyle::Bold);
    engine::Image* tick = Chip(button->gameObject(), markName, {80, 24}, {30, 30}, colors::kGreen);
    Picture(tick->gameObject(), "icon", "icon_check", {0, 0}, {22, 22});
    // Stores the tick in whichever field the caller named. It is not hidden here, unlike the ticks
    // in the avatar grid.
    setting->*mark = tick->gameObject();
    button->onClick.AddListener([setting, click] { (setting->*click)(); });
}

// Reads the three dialog pointers from `profile`, so BuildTextDialogs and BuildAvatarDialog must
// have run first.
GameObject* BuildDetails(GameObject* canvas, Profile* profile, AvatarSelection* avatars) {
    GameObject* card = nullptr;
    GameObject* details = Dialog(canvas, "profileDetailsPanel", "My Profile", {680, 1000}, &card);
    // Chip stops at a radius of 22, so the radius is raised to 75, half of 150, to make the ring a
    // circle.
    Chip(card, "avatarRing", {-220, 300}, {150, 150}, colors::kTitle)->cornerRadius = 75;
    // The list gathers the pictures that show the user's avatar; BuildProfilePanel adds those
    // outside this dialog.
    avatars->playerAvatar.push_back(Picture(card, "playerAvatar", "avatar_0", {-220, 300}, {140, 140}));
    OpenWith(Button(card, "editAvatarButton", "Change", {-220, 196}, {160, 56}, kit::kOrangeButton),
             profile->avatarPanel);
    profile->nickNameText = Label(card, "nickNameText", "", 32, {60, 340}, {300, 46}, FontStyle::Bold, colors::kText,
                                  TextAnchor::MiddleLeft);
    OpenWith(Button(card, "editNickNameButton", "Edit", {262, 340}, {100, 52}, kit::kBlueButton),
             profile->updateNickNamePanel);
    profile->emailText = Label(card, "emailText", "", 22, {60, 280}, {300, 34}, FontStyle::Normal, colors::kTextDim,
                               TextAnchor::MiddleLeft);
    OpenWith(Button(card, "editEmailButton", "Edit", {262, 280}, {100, 52}, kit::kBlueButton), profile->emailPanel);
    engine::Image* kyc = Chip(card, "kycObject", {60, 222}, {170, 44}, colors::kGreen);
    Label(kyc->gameObject(), "text", "KYC Verified", 20, {0, 0}, {160, 36}, FontStyle::Bold);
    // Starts hidden, so the badge does not claim a verification before Profile has the user's
    // data.
    kyc->gameObject()->SetActive(false);
    profile->kycObject = kyc->gameObject();

    Label(card, "statsTitle", "Statistics", 28, {0, 130}, {600, 40}, FontStyle::Bold, colors::kTitle);
    // Chips are 190 by 96 at steps of 200 and 106, which leaves 10 between them both ways. The
    // last row has two, placed at -100 and 100 to stay centred.
    profile->totalGamesText = Stat(card, "totalGamesText", "Games", {-200, 60}, false);
    profile->gameWonText = Stat(card, "gameWonText", "Won", {0, 60}, false);
    profile->winPerText = Stat(card, "winPerText", "Win rate", {200, 60}, false);
    profile->classicGameText = Stat(card, "classicGameText", "Classic wins", {-200, -46}, false);
    profile->pointGameText = Stat(card, "pointGameText", "Score wins", {0, -46}, false);
    profile->winAmountText = Stat(card, "winAmountText", "Winnings", {200, -46}, true);
    profile->referralText = Stat(card, "referralText", "Referral code", {-100, -152}, false);
    profile->totalReferralEarningText = Stat(card, "totalReferralEarningText", "Referral earnings", {100, -152}, true);

    // The latest recorded game, played again on the board.
    engine::Button* replay =
        Button(card, "lastReplayButton", "Replay my last game", {0, -236}, {360, 60}, kit::kBlueButton);
    // Sits on the button's own object, so the pointer captured below lives as long as the button.
    auto* opener = replay->gameObject()->AddComponent<ReplayOpener>();
    replay->onClick.AddListener([opener] { opener->OpenLatest(); });

    Label(card, "settingsTitle", "Settings", 28, {0, -306}, {600, 40}, FontStyle::Bold, colors::kTitle);
    // Added while the dialog is hidden, and the three rows below fill its marks before the dialog
    // can be opened.
    auto* setting = card->AddComponent<Setting>();
    SettingRow(card, setting, "musicButton", "Music", "icon_music", -204, "musicOn", &Setting::musicOn,
               &Setting::OnMusicClick);
    SettingRow(card, setting, "soundButton", "Sound", "icon_sound", 0, "SoundOn", &Setting::SoundOn,
               &Setting::OnSoundClick);
    SettingRow(card, setting, "chatButton", "Chat", "icon_chat", 204, "gameChatOn", &Setting::gameChatOn,
               &Setting::OnGameChatClick);
    return details;
}

}  // namespace

void BuildProfilePanel(GameObject* canvas, GameObject* profileCard) {
    // The holder is separate from the dialogs, so closing one of them does not deactivate the two
    // components.
    GameObject* holder = engine::NewObject("Profile", canvas);
    auto* avatars = holder->AddComponent<AvatarSelection>();
    auto* profile = holder->AddComponent<Profile>();
    BuildTextDialogs(canvas, profile);
    BuildAvatarDialog(canvas, profile);
    GameObject* details = BuildDetails(canvas, profile, avatars);
    // The details first, so that the edit dialogs are drawn over them.
    details->SetAsLastSibling();
    // Each call moves a dialog to the end, so the final order is details, nickname, e-mail,
    // avatar, and the later ones cover the earlier.
    for (GameObject* dialog : {profile->updateNickNamePanel, profile->emailPanel, profile->avatarPanel})
        dialog->SetAsLastSibling();

    // Looked up by path, so the header and the profile card need their avatars before this runs. A
    // view that is not found is skipped, and its picture is then not in the list.
    for (GameObject* view : {canvas->Find("header/avatar"), profileCard->Find("avatar")}) {
        if (!view) continue;
        if (auto* image = view->GetComponent<engine::Image>()) avatars->playerAvatar.push_back(image);
    }
    // Made after the details, whose pointer the click handler copies.
    engine::Button* open = Button(profileCard, "editProfileButton", "Profile", {265, 0}, {104, 56}, kit::kOrangeButton);
    OpenWith(open, details);
}

}  // namespace scenes
