/*
 * Assembles the object tree of a game board and returns handles to its parts in a BuiltBoard.
 * BuildBoard makes the squares first, because a seat's path is a list of pointers into them; each
 * seat then gets its player component, its panel and its tokens, and the controller comes after
 * the seats it lists. The localGame flag picks between the base components and their multiplayer
 * subclasses. Wiring goes through base pointers, and the subclass pointers come from dynamic_cast,
 * so they are null on a local board. Parts that are shown on demand, such as rings, bubbles and
 * tokens, are built inactive.
 */
#include "scenes/BoardBuilder.h"

#include <string>

#include "common/ludo/BoardGeometry.h"
#include "game/board/BoardPicture.h"
#include "game/board/GameController.h"
#include "game/board/PlayerProfile_Multiplayer.h"
#include "game/board/Player_Multiplayer.h"
#include "game/board/Tokens_Multiplayer.h"
#include "game/board/UIManager.h"
#include "game/board/Waypoint.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/art/Board.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/ParticleSystem.h"
#include "platform/engine/ui/Text.h"
#include "scenes/common/SceneKit.h"
#include "ui/anim/TransformAnimator1.h"
#include "ui/anim/uAnimatorPlayer.h"
#include "ui/tween/ColorTween.h"

namespace scenes {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using kit::Anchor;
using kit::Place;
using kit::Stretch;
namespace geo = ludo::board;

constexpr Vec2 kPanelSize{344, 170};
constexpr float kPanelGap = 95;  // from the board's edge to a panel's centre
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kGold = Color::Hex(0xFFD54A);
constexpr Color kMarkOn = Color::Hex(0x39D353);
constexpr Color kMarkOff = Color::Hex(0x4A5370);

GameObject* Child(GameObject* parent, const std::string& name) { return engine::NewObject(name, parent); }

// The name of entry `i` of an array field with `count` entries.
std::string EntryName(const std::string& field, int i, int count) {
    // `i` counts from zero and the name from one: entry 0 of 5 in "crossObject" becomes
    // "crossObject (1)", while a count of 1 gives the bare field name.
    return count == 1 ? field : field + " (" + std::to_string(i + 1) + ")";
}

// Touch is off unless the caller asks for it, so that a decoration laid over a button does not
// swallow its taps.
engine::Image* Picture(GameObject* parent, const std::string& name, const std::string& sprite, Vec2 at, Vec2 size,
                       bool touch = false) {
    engine::Image* image = kit::MakeImage(parent, name, sprite);
    Place(image->gameObject(), at, size);
    image->raycastTarget = touch;
    image->preserveAspect = true;
    return image;
}

engine::Image* Shape(GameObject* parent, const std::string& name, engine::Shape shape, Color colour, Vec2 at,
                     Vec2 size) {
    engine::Image* image = kit::MakeImage(parent, name, "", colour);
    Place(image->gameObject(), at, size);
    image->shape = shape;
    image->cornerRadius = 12;
    image->raycastTarget = false;
    return image;
}

engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, float size, Vec2 at, Vec2 box,
                    engine::FontStyle style = engine::FontStyle::Normal) {
    engine::Text* label = kit::MakeText(parent, name, text, size, style);
    Place(label->gameObject(), at, box);
    return label;
}

// A button whose only picture is an invisible hit area over what lies beneath it.
engine::Button* HitArea(GameObject* parent, const std::string& name, Vec2 at, Vec2 size) {
    // The button needs a graphic to be hit, so the image stays in place and only its colour is
    // cleared. Switching raycastTarget off here, as Picture does, would leave nothing to tap.
    GameObject* o = Place(Child(parent, name), at, size);
    auto* image = o->AddComponent<engine::Image>();
    image->color = Color::Clear();
    auto* button = o->AddComponent<engine::Button>();
    button->targetGraphic = image;
    return button;
}

// Seats run clockwise from the bottom left, so 0 and 1 share the left column and 0 and 3 the
// bottom row. With the default options seat 0 gives half = 350, x = -178 and y = -445, and the
// board centre (0, 10) shifts that to (-178, -435). The columns are fixed: two panels 344 wide
// keep 12 units between them, and another board size moves them only up or down.
Vec2 PanelCentre(int seat, const BoardOptions& o) {
    const float half = o.boardSize / 2;
    const float x = seat == 0 || seat == 1 ? -178.f : 178.f;
    const float y = seat == 0 || seat == 3 ? -(half + kPanelGap) : half + kPanelGap;
    return o.boardCentre + Vec2{x, y};
}

// BuildBoard indexes the result as place - 1, so geo::Squares() has to deliver the places in
// rising order from 1 without gaps. Cell size and offsets both come from boardSize, which keeps
// the squares on the picture when the board is scaled.
std::vector<Waypoint*> BuildSquares(GameObject* board, float boardSize, bool local) {
    const float cell = board_picture::CellSize(boardSize);
    GameObject* holder = Stretch(Child(board, "Waypoints"));
    std::vector<Waypoint*> squares;
    for (const geo::Square& sq : geo::Squares()) {
        GameObject* o = Place(Child(holder, "Waypoint" + std::to_string(sq.place)),
                              board_picture::CellOffset(sq.cell, boardSize), {cell, cell});
        Waypoint* w = local ? o->AddComponent<Waypoint>() : o->AddComponent<Waypoints_Multiplayer>();
        w->place = sq.place;
        w->isSafe = sq.isSafe;
        w->homePath = sq.homePath;
        w->isHome = sq.isHome;
        w->sortingOrder = sq.cell.row;  // lower rows are drawn later, over the tokens above them
        w->multiChipsPosOffsetRadius = cell * 0.28f;
        engine::Image* flash = Picture(o, "animObject", "", {0, 0}, {cell * 1.05f, cell * 1.05f});
        flash->color = Color(1, 1, 1, 0);
        auto* tween = flash->gameObject()->AddComponent<ColorTween>();
        tween->target = flash;
        // White fades in from nothing to 0.95 and back to 0, so a finished flash leaves no tint on
        // the square even if its object stays active.
        tween->keyColors = {Color(1, 1, 1, 0), Color(1, 1, 1, 0.95f), Color(1, 1, 1, 0)};
        tween->duration = 0.45f;
        flash->gameObject()->SetActive(false);
        w->animObject = flash->gameObject();
        w->animObjImage = flash;
        squares.push_back(w);
    }
    return squares;
}

// The dice box of a panel: the box, the dice of the turn with its face and its opening
// animation. The dice button lies over it as a child of the seat itself ("Seat<s>/diceButton").
void BuildDice(GameObject* panel, PlayerProfile* profile, Vec2 at, bool local) {
    engine::Image* box = kit::MakeImage(panel, "dice", "", Color(0.05f, 0.07f, 0.16f, 0.85f));
    Place(box->gameObject(), at, {96, 96});
    box->shape = engine::Shape::RoundedRect;
    box->cornerRadius = 18;
    box->raycastTarget = false;
    GameObject* diceTurn = Stretch(Child(box->gameObject(), "dice_"));
    engine::Image* face = Picture(diceTurn, "diceImage", "dice_1", {0, 0}, {78, 78});
    GameObject* open = Stretch(Child(diceTurn, "OpenAnimation"));
    auto* pop = open->AddComponent<TransformAnimator1>();
    pop->components = {face->gameObject()};
    pop->properties.scale = Space::Local;
    // The two states must exist before they are indexed. The face grows from 0.55 of its 78 units,
    // about 43, to full size; the animator sits on OpenAnimation but scales the face beside it.
    pop->properties.EnsureTwoStates();
    pop->properties.states[0].scale = {0.55f, 0.55f, 1};
    pop->properties.states[1].scale = {1, 1, 1};
    auto* player = open->AddComponent<uAnimatorPlayer>();
    player->duration = 0.3f;
    // The parent is the seat and not the panel, so the panel's own position is added to the
    // offset, and the panel must be placed before this runs. For seat 0 with the default options,
    // (-178, -435) + (114, 12) puts the button at (-64, -423).
    engine::Button* button = HitArea(panel->parent(), "diceButton", panel->rect().anchoredPosition + at, {90, 90});
    button->interactable = false;
    if (local) {
        // The local roll shows its faces on the button itself.
        auto* image = button->gameObject()->GetComponent<engine::Image>();
        // HitArea cleared the colour, so the sprite would stay invisible without the white set
        // here. The button is outside the box, so this face shows even while the box is inactive.
        image->sprite = "dice_1";
        image->color = Color::White();
        image->preserveAspect = true;
    }
    diceTurn->SetActive(false);
    box->gameObject()->SetActive(false);
    profile->dice = box->gameObject();
    profile->dice_ = diceTurn;
    profile->diceImage = face;
    profile->defaultDiceImage = "dice_1";
    profile->diceButton = {button};
}

// Player and profile point at each other, and BuildBoard reads player->profile right after this
// call. Later children are drawn over earlier ones, so the order of the blocks below matters.
void BuildPanel(GameObject* seatObject, Player* player, int seat, TokenColor colour, const BoardOptions& options) {
    GameObject* panel = Place(Child(seatObject, "profile"), PanelCentre(seat, options), kPanelSize);
    PlayerProfile* profile =
        options.localGame ? panel->AddComponent<PlayerProfile>() : panel->AddComponent<PlayerProfile_Multiplayer>();
    profile->player = player;
    player->profile = profile;

    engine::Image* bg = kit::MakeImage(panel, "profileBg", board_picture::PanelSpriteName(colour));
    Stretch(bg->gameObject());
    bg->raycastTarget = false;
    profile->profileBg = bg;

    const Vec2 avatarAt{-118, 12};
    // The ring is 112 across behind an 88-unit avatar, which leaves a rim of 12 units showing. It
    // has to be made before playerImage, or it would be drawn over the portrait.
    engine::Image* ring = Picture(panel, "turnImage", "ring", avatarAt, {112, 112});
    ring->type = engine::Image::Type::Filled;
    ring->fillMethod = engine::FillMethod::Radial360;
    ring->color = kGreen;
    ring->gameObject()->SetActive(false);
    profile->turnImage = {ring};
    profile->playerImage = Picture(panel, "playerImage", "avatar_0", avatarAt, {88, 88});
    player->profileButton = HitArea(panel, "profileButton", avatarAt, {88, 88});

    profile->usernameText = Label(panel, "usernameText", "", 24, {-8, 48}, {150, 36}, engine::FontStyle::Bold);
    profile->amountText = Label(panel, "amountText", "", 20, {-8, 14}, {150, 30});
    profile->amountText->color = kGold;

    // The five chance marks of a server game: grey slots, green dots over them for the turns still
    // allowed. A game on one device waits for every roll, so no turn can be missed there.
    for (int i = 0; i < 5 && !options.localGame; ++i) {
        const Vec2 at{-50.f + 21.f * static_cast<float>(i), -22};
        player->crossObject.push_back(
            Shape(panel, EntryName("crossObject", i, 5), engine::Shape::Circle, kMarkOff, at, {15, 15})->gameObject());
    }
    for (int i = 0; i < 5 && !options.localGame; ++i) {
        // Must match the slot positions above: a green dot that is switched off then uncovers the
        // grey one at the same place.
        const Vec2 at{-50.f + 21.f * static_cast<float>(i), -22};
        player->missObject.push_back(
            Shape(panel, EntryName("missObject", i, 5), engine::Shape::Circle, kMarkOn, at, {15, 15})->gameObject());
    }

    engine::Image* points =
        Shape(panel, "tournamentPointsObject", engine::Shape::RoundedRect, Color(0, 0, 0, 0.45f), {-8, -56}, {140, 30});
    Picture(points->gameObject(), "star", "star", {-52, 0}, {24, 24});
    player->tournamentPointText = Label(points->gameObject(), "tournamentPointText", "0", 20, {12, 0}, {100, 28});
    points->gameObject()->SetActive(false);
    player->tournamentPointsObject = points->gameObject();

    const Vec2 diceAt{114, 12};
    BuildDice(panel, profile, diceAt, options.localGame);
    // Made after the dice box, so the gold ring is drawn over it. The dice button follows the
    // panel under the seat, so it still lies on top of the ring.
    engine::Image* indicator = Picture(panel, "turnindicator", "ring", diceAt, {118, 118});
    indicator->color = kGold;
    indicator->gameObject()->SetActive(false);
    profile->turnindicator = {indicator->gameObject()};
    // This label and "Playing" below share one place, so showing both at once would print them
    // over each other.
    engine::Text* mine = Label(panel, "myObjects", "Your turn", 18, {114, -54}, {110, 26}, engine::FontStyle::Bold);
    mine->color = kGold;
    mine->gameObject()->SetActive(false);
    profile->myObjects = {mine->gameObject()};
    engine::Text* other = Label(panel, "otherPlayerObjects", "Playing", 18, {114, -54}, {110, 26});
    other->gameObject()->SetActive(false);
    profile->otherPlayerObjects = {other->gameObject()};

    GameObject* particles = Place(Child(panel, "winParticle"), avatarAt, {10, 10});
    player->winParticle = particles->AddComponent<engine::ParticleSystem>();
    particles->SetActive(false);

    // The bubble opens towards the board: up from the bottom seats 0 and 3, down from the other
    // two. For seat 0 it spans 84 to 140 above the panel's centre, and since the board begins at
    // 95 it covers a part of the board's edge.
    const float bubbleY = seat == 0 || seat == 3 ? 112.f : -112.f;
    engine::Image* bubble =
        Shape(panel, "msgObject", engine::Shape::RoundedRect, Color::White(), {-40, bubbleY}, {250, 56});
    engine::Text* bubbleText = Label(bubble->gameObject(), "message", "", 20, {0, 0}, {236, 48});
    bubbleText->color = Color::Hex(0x1C2742);
    bubble->gameObject()->SetActive(false);
    player->msgObject = bubble->gameObject();
    engine::Image* emoji = Picture(panel, "emoji", "", avatarAt, {84, 84});
    // Showing an emoji takes three changes: a sprite, a visible colour and an active object. It
    // lies over the avatar but takes no touches, so the profile button beneath stays reachable.
    emoji->color = Color::Clear();
    emoji->gameObject()->SetActive(false);
    player->emoji = emoji;
}

// Needs seat.anyPlayer to be set. The seat's arrays hold four entries and are indexed by token
// number, so geo::kTokensPerSeat must not exceed 4.
void BuildTokens(GameObject* seatObject, BoardSeat& seat, int s, TokenColor colour, const BoardOptions& options) {
    const float cell = board_picture::CellSize(options.boardSize);
    // The yard has the board's centre and size, so board_picture::CellOffset gives the right
    // positions although the tokens are not children of the board.
    GameObject* yard =
        Place(Child(seatObject, "tokensParent"), options.boardCentre, {options.boardSize, options.boardSize});
    seat.anyPlayer->tokensParent = yard;
    for (int v = 0; v < geo::kTokensPerSeat; ++v) {
        GameObject* o = Child(yard, "Seat" + std::to_string(s) + "Token" + std::to_string(v));
        engine::RectLayout& r = o->rect();
        r.anchorMin = r.anchorMax = {0.5f, 0.5f};
        r.pivot = engine::art::kTokenFoot;  // the pin's tip stands on the square's centre
        r.sizeDelta = {cell * 1.15f, cell * 1.15f};
        r.anchoredPosition = board_picture::CellOffset(geo::YardCell(s, v), options.boardSize);
        auto* image = o->AddComponent<engine::Image>();
        image->sprite = "token_" + sprite_records::ColourWord(colour);
        image->preserveAspect = true;
        auto* button = o->AddComponent<engine::Button>();
        button->targetGraphic = image;
        button->interactable = false;
        Tokens* token = options.localGame ? o->AddComponent<Tokens>() : o->AddComponent<Tokens_Multiplayer>();
        token->tokenValue = v;
        token->player = seat.anyPlayer;
        token->tokenButton = button;
        token->defaultTokenImage = image;
        GameObject* ring = Anchor(Child(o, "tokenIndicator"), engine::art::kTokenFoot, {0, 0}, {cell, cell * 0.6f});
        ring->rect().pivot = {0.5f, 0.5f};  // a ring round the foot
        auto* ringImage = ring->AddComponent<engine::Image>();
        ringImage->sprite = "ring";
        ringImage->color = kGold;
        ringImage->raycastTarget = false;
        ring->SetActive(false);
        token->tokenIndicator = ring;
        GameObject* help = Stretch(Child(o, "loadhelp"));
        token->loadhelp.obj = help;
        token->loadhelp.isOpenIamge =
            Shape(help, "isOpenIamge", engine::Shape::Circle, {1, 0, 0, 1}, {0, 20}, {10, 10});
        token->loadhelp.currentIndexText = Label(help, "currentIndexText", "0", 14, {-12, -6}, {24, 18});
        token->loadhelp.currentWayPointText = Label(help, "currentWayPointText", "-1", 14, {12, -6}, {24, 18});
        help->SetActive(false);
        o->SetActive(false);
        // One token is recorded in three places: the player's list, anyTokens for either kind of
        // game, and tokens, where the cast gives null for a local token.
        seat.anyPlayer->tokens.push_back(token);
        seat.anyTokens[static_cast<std::size_t>(v)] = token;
        seat.tokens[static_cast<std::size_t>(v)] = dynamic_cast<Tokens_Multiplayer*>(token);
    }
}

}  // namespace

BuiltBoard BuildBoard(GameObject* canvas, const BoardOptions& options) {
    board_picture::EnsureRegistered();
    BuiltBoard out;
    GameObject* root = Stretch(Child(canvas, "BoardRoot"));
    out.root = root;

    engine::Image* board = kit::MakeImage(root, "Board", board_picture::BoardSpriteName(options.localColour));
    Place(board->gameObject(), options.boardCentre, {options.boardSize, options.boardSize});
    board->raycastTarget = false;
    out.boardImage = board;
    // The seats below copy pointers out of this vector, so it must be filled before the seat loop.
    out.squares = BuildSquares(board->gameObject(), options.boardSize, options.localGame);
    GameObject* layers = Stretch(Child(board->gameObject(), "Layers"));
    // One layer per grid row; a square stores its row as sortingOrder. The layers are created
    // after the squares and are therefore drawn above them.
    for (int i = 0; i < geo::kGridSize; ++i) Stretch(Child(layers, "Layer" + std::to_string(i)));
    // Created after the layers, so what is put here is drawn over their contents. The controller's
    // field is filled further down by a lookup of this name, so both must change together.
    Stretch(Child(board->gameObject(), "moveParent"));
    out.uiManager = board->gameObject()->AddComponent<UIManager>();
    out.uiManager->sortingOrderParent = layers;

    GameObject* seats = Stretch(Child(root, "Seats"));
    for (int s = 0; s < geo::kSeatCount; ++s) {
        const TokenColor colour = board_picture::SeatColour(s, options.localColour);
        GameObject* area = Stretch(Child(seats, "SeatArea" + std::to_string(s)));
        GameObject* seatObject = Stretch(Child(area, "Seat" + std::to_string(s)));
        BoardSeat& seat = out.seats[static_cast<std::size_t>(s)];
        seat.seat = seatObject;
        Player* player =
            options.localGame ? seatObject->AddComponent<Player>() : seatObject->AddComponent<Player_Multiplayer>();
        seat.anyPlayer = player;
        seat.player = dynamic_cast<Player_Multiplayer*>(player);
        player->key = "Seat" + std::to_string(s);
        player->color_ = colour;
        // Places count from 1 and the vector from 0: place 1 is squares[0]. Seats whose paths
        // overlap share the same waypoint objects.
        for (int place : geo::Path(s)) player->wayPoints.push_back(out.squares[static_cast<std::size_t>(place - 1)]);
        BuildPanel(seatObject, player, s, colour, options);
        seat.anyProfile = player->profile;
        seat.profile = dynamic_cast<PlayerProfile_Multiplayer*>(player->profile);
        BuildTokens(seatObject, seat, s, colour, options);
        // Outside the seat: it stays up when the seat of a player who left is hidden.
        engine::Image* left = Shape(area, "leaveObject", engine::Shape::RoundedRect, Color(0.02f, 0.03f, 0.08f, 0.8f),
                                    PanelCentre(s, options), kPanelSize);
        Label(left->gameObject(), "leftText", "Left", 30, {0, 0}, {300, 48}, engine::FontStyle::Bold);
        left->gameObject()->SetActive(false);
        seat.anyPlayer->leaveObject = left->gameObject();
        out.fourPlayers.push_back({s, false, seat.anyPlayer});
    }
    // The yard places are where the tokens stand now that the tree is laid out.
    for (BoardSeat& seat : out.seats)
        for (Tokens* t : seat.anyTokens) t->startPoition = t->gameObject()->position();

    // With the default options the centre is at y = 10 - (350 + 95 + 85 + 50) = -570. The bottom
    // panels end at -520, so the 64-unit icon starts 18 units below them.
    engine::Button* chat = kit::MakeButton(root, "gameChatIcon", "", "");
    // Below the bottom panels, in the middle.
    Place(chat->gameObject(),
          options.boardCentre + Vec2{0, -(options.boardSize / 2 + kPanelGap + kPanelSize.y / 2 + 50)}, {64, 64});
    if (auto* icon = chat->gameObject()->GetComponent<engine::Image>())
        kit::Skin(icon, "icon_chat", kit::colors::kBlue);
    out.gameChatIcon = chat->gameObject();
    out.uiManager->gameChatIcon = out.gameChatIcon;

    GameObject* controllerObject = Child(root, "GameController");
    out.controller = controllerObject->AddComponent<GameController>();
    for (int face = 1; face <= 6; ++face)
        out.controller->diceSpriteList.push_back({face, "dice_" + std::to_string(face)});
    out.controller->moveParent = board->gameObject()->Find("moveParent");
    out.controller->runLocalGame = options.localGame;
    // Filled in seat order, so an index in fourplayers equals the seat number.
    for (BoardSeat& seat : out.seats) out.controller->fourplayers.push_back(seat.seat);

    for (TokenColor c : {TokenColor::RED, TokenColor::BLUE, TokenColor::GREEN, TokenColor::YELLOW})
        out.boardColor.push_back({c, board_picture::BoardSpriteName(c)});
    out.tokenSprite = sprite_records::DefaultTokenSprites();
    out.diceSpriteList = sprite_records::DefaultDiceSprites();
    out.diceAnimSprite = sprite_records::DefaultDiceAnimSprites();
    return out;
}

}  // namespace scenes
