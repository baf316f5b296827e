/*
 * Runs the dice of a seat, either rolling them itself or showing a face it is given. A tap starts
 * DiceAnim, whose last drawn face goes to CheckToken; that either passes the turn or hands the
 * face to Player::setToken. OnGetDiceNumber takes the other path: it spins to the given face, then
 * marks the tokens named in LoadDiceNumber and plays the move itself when the local user has just
 * one. Both paths give up the turn through the virtual OnShiftTurn, so a derived panel decides
 * what that means.
 */
#include "game/board/PlayerProfile.h"

#include "game/board/BoardSupport.h"
#include "game/board/GameController.h"
#include "game/board/Player.h"
#include "game/board/Tokens.h"
#include "game/session/GameRecords.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "ui/anim/uAnimatorPlayer.h"
#include "util/Rand.h"

namespace {

// Compared with summed frame times, so a roll ends on the first frame that reaches the limit and
// may run slightly over.
constexpr double kLocalRollSeconds = 0.25;
constexpr double kServerRollSeconds = 0.3;
constexpr double kOtherRollSeconds = 1.0;

void ShowAll(const std::vector<engine::GameObject*>& objects, bool on) {
    for (engine::GameObject* o : objects)
        if (o) o->SetActive(on);
}

engine::Image* ButtonImage(engine::Button* button) {
    if (!button) return nullptr;
    // The button's target graphic is preferred; when it is missing or not an Image, the image on
    // the button's own object is used. The result can be null, so callers test it.
    if (auto* image = dynamic_cast<engine::Image*>(button->targetGraphic)) return image;
    return button->gameObject()->GetComponent<engine::Image>();
}

}  // namespace

// Routines and listener ids are not copied: they belong to the original's buttons, and the copy
// gets its own in OnEnable.
PlayerProfile::PlayerProfile(const PlayerProfile& other)
    : Component(other),
      usernameText(other.usernameText),
      amountText(other.amountText),
      playerImage(other.playerImage),
      diceButton(other.diceButton),
      player(other.player),
      turnImage(other.turnImage),
      myObjects(other.myObjects),
      otherPlayerObjects(other.otherPlayerObjects),
      turnindicator(other.turnindicator),
      dice_(other.dice_),
      diceImage(other.diceImage),
      defaultDiceImage(other.defaultDiceImage),
      sixCount(other.sixCount),
      dice(other.dice),
      profileBg(other.profileBg),
      url(other.url) {}

void PlayerProfile::VisitRefs(const engine::RefVisitor& v) {
    v(usernameText);
    v(amountText);
    v(playerImage);
    for (auto*& b : diceButton) v(b);
    v(player);
    for (auto*& i : turnImage) v(i);
    for (auto*& o : myObjects) v(o);
    for (auto*& o : otherPlayerObjects) v(o);
    for (auto*& o : turnindicator) v(o);
    v(dice_);
    v(diceImage);
    v(dice);
    v(profileBg);
}

void PlayerProfile::OnEnable() {
    clickListeners_.clear();
    // A missing button still gets an entry, 0, so that both lists keep the same indices for
    // OnDisable.
    for (engine::Button* b : diceButton)
        clickListeners_.push_back(b ? b->onClick.AddListener([this] { OnDiceClick(); }) : 0);
}

void PlayerProfile::OnDisable() {
    // Bounded by the shorter list, in case diceButton changed size after OnEnable.
    for (std::size_t i = 0; i < diceButton.size() && i < clickListeners_.size(); ++i)
        if (diceButton[i] && clickListeners_[i]) diceButton[i]->onClick.RemoveListener(clickListeners_[i]);
    clickListeners_.clear();
}

void PlayerProfile::SetDiceButtonsInteractable(bool on) {
    for (engine::Button* b : diceButton)
        if (b) b->interactable = on;
}

void PlayerProfile::HideTurnIndicators() { ShowAll(turnindicator, false); }

void PlayerProfile::OnDiceShow() {
    if (diceImage) diceImage->sprite = defaultDiceImage;
    if (dice_) dice_->SetActive(true);
}

void PlayerProfile::ShowMyElements() { ShowAll(myObjects, true); }

void PlayerProfile::ShowOtherPlayerElements() { ShowAll(otherPlayerObjects, true); }

void PlayerProfile::HideMyElements() {
    ShowAll(otherPlayerObjects, false);
    ShowAll(myObjects, false);
}

void PlayerProfile::OnSoundPlayed() { board_support::PlaySfx("diceMove"); }

void PlayerProfile::OnDiceAnimStart() {
    for (engine::Button* b : diceButton) {
        if (!b) continue;
        if (auto* animator = b->gameObject()->GetComponent<uAnimatorPlayer>()) animator->SetEnabled(true);
        b->interactable = false;
    }
}

// ---- The local roll ----

void PlayerProfile::OnDiceClick() {
    // Checks only whose turn it is, not whether the seat is the local user's; the server panel
    // overrides this with the stricter test.
    if (!player || !player->isMyturn) return;
    HideTurnIndicators();
    OnSoundPlayed();
    diceAnim_.Start(*this, DiceAnim());
}

void PlayerProfile::OnShiftTurn() { GameController::ShifTurn(); }

engine::Routine PlayerProfile::DiceAnim() {
    // Disabled before the first frame passes, so a second tap cannot restart the roll for another
    // face.
    SetDiceButtonsInteractable(false);
    const int colour = player ? static_cast<int>(player->color_) : 0;
    int face = 1;
    double elapsed = 0;
    while (true) {
        // The upper bound is exclusive, giving 1 to 6. The loop leaves before drawing again, so
        // the face on the buttons is the one that counts: with frames of 0.1 seconds the sums are
        // 0.1, 0.2 and 0.3, and the third face stands.
        face = Rand::GetInt(1, 7);
        const std::string sprite = GameController::GetSprite(face, colour);
        for (engine::Button* b : diceButton)
            if (engine::Image* image = ButtonImage(b)) image->sprite = sprite;
        co_await engine::NextFrame();
        elapsed += engine::Time().deltaTime;
        if (elapsed >= kLocalRollSeconds) break;
    }
    // The count goes up only on a six, as the second test is skipped otherwise. The first two
    // sixes stand; the third makes it 3 and is drawn again from 1 to 5.
    if (face == 6 && ++sixCount > 2) {
        // The third six of one turn never stands.
        face = Rand::GetInt(1, 6);
        const std::string sprite = GameController::GetSprite(face, colour);
        for (engine::Button* b : diceButton)
            if (engine::Image* image = ButtonImage(b)) image->sprite = sprite;
    }
    CheckToken(face);
}

void PlayerProfile::CheckToken(int face) {
    if (face == 0) {
        engine::Log::Debug("unable to find number!!");
        return;
    }
    if (!player) return;
    bool anyFits = false;
    for (Tokens* t : player->tokens)
        if (t && static_cast<int>(t->wayPoints.size()) >= face) anyFits = true;
    // The turn passes when no token has enough squares left, or when all are in the yard and the
    // roll is not a 6. A closed seat that rolls a 1 therefore never reaches setToken.
    if (!anyFits || (!player->open && face != 6)) {
        OnShiftTurn();
        return;
    }
    // Stored first, because setToken may click a token before it returns.
    player->diceNum = face;
    player->setToken(face);
}

// ---- Rolls shown from the server ----

void PlayerProfile::OnGetDiceNumber(int face) { multiDiceAnim_.Start(*this, MutiPlayerDiceAnim(face)); }

void PlayerProfile::OnOtherDiceAnim(int face) { otherDiceAnim_.Start(*this, OtherDiceAnim(face)); }

engine::Routine PlayerProfile::MutiPlayerDiceAnim(int face) {
    if (dice_) {
        for (uAnimatorPlayer* open : dice_->GetComponentsInChildren<uAnimatorPlayer>(true)) {
            if (open->gameObject()->name() != "OpenAnimation") continue;
            open->initialDelay = 0;
            open->duration = 0.3f;
            open->Restart();
            break;
        }
    }
    const int colour = player ? static_cast<int>(player->color_) : 0;
    const int frames = board_support::AnimDiceLength();
    int frame = 0;
    double elapsed = 0;
    while (elapsed < kServerRollSeconds) {
        // Frame 0 is never shown: with 4 frames the order is 1, 2, 3, 1.
        if (++frame >= frames) frame = 1;
        if (diceImage) diceImage->sprite = board_support::AnimDiceSprite(frame, colour);
        co_await engine::NextFrame();
        elapsed += engine::Time().deltaTime;
    }
    if (diceImage) diceImage->sprite = board_support::DiceSprite(face, colour);
    if (!player) co_return;
    // Clears what an earlier roll left clickable before the new choice is marked.
    for (Tokens* t : player->tokens)
        if (t) t->MakeInteractable(false);
    const bool mine = player->IsLocalUser();
    // A copy, so the loop keeps its list even if the shared record changes while the tokens are
    // being handled.
    const std::vector<int> playable = LoadDiceNumber::playableToken;
    Tokens* counted = nullptr;
    int count = 0;
    for (int value : playable) {
        for (Tokens* t : player->tokens) {
            if (!t || t->tokenValue != value) continue;
            t->OnPlayerble();
            // Tokens of other users are marked playable too, but only the local user's can be
            // tapped or played from here.
            if (!mine) continue;
            // With a single playable value no choice is offered, since the token is clicked below.
            if (playable.size() > 1) {
                t->MakeInteractable(true);
                if (t->tokenIndicator) t->tokenIndicator->SetActive(true);
                t->gameObject()->SetLocalScale({1, 1, 1});
            }
            counted = t;
            ++count;
        }
    }
    // Counts matched tokens, not listed values, so `counted` is set whenever the count is 1. A
    // value that matches no token leaves nothing to click.
    if (count == 1 && mine) counted->OnTokenClick();
    if (!LoadDiceNumber::canPlay) OnShiftTurn();
}

engine::Routine PlayerProfile::OtherDiceAnim(int face) {
    // Available at once, while the display takes another second to settle on the face.
    if (player) player->diceNum = face;
    const int colour = player ? static_cast<int>(player->color_) : 0;
    double elapsed = 0;
    while (elapsed < kOtherRollSeconds) {
        if (diceImage) diceImage->sprite = board_support::DiceSprite(Rand::GetInt(1, 7), colour);
        co_await engine::NextFrame();
        elapsed += engine::Time().deltaTime;
    }
    if (diceImage) diceImage->sprite = board_support::DiceSprite(face, colour);
}
