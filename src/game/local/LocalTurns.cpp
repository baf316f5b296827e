/*
 * Runs the turns of a shared device: the turn-start event reaches OnTurn, which either has the
 * controller play a computer seat or unlocks the dice of a person. offered_ and rolled_ carry the
 * state between events and frames: OnTurn sets both, a dice tap sets rolled_, and LateUpdate reads
 * them to lock dice and mark tokens. Seats are assigned on the first turn, before it is handed
 * out, because OnTurn chooses its branch by playerType.
 */
#include "game/local/LocalTurns.h"

#include <algorithm>

#include "game/board/GameController.h"
#include "game/board/Player.h"
#include "game/board/PlayerProfile.h"
#include "game/board/Tokens.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"

namespace {

void ShowAll(const std::vector<engine::GameObject*>& objects, bool on) {
    for (engine::GameObject* o : objects)
        if (o) o->SetActive(on);
}

}  // namespace

void LocalTurns::OnEnable() {
    turnListener_ = GameController::OnTurnStarted.AddListener([this](Player* p) { OnTurn(p); });
}

void LocalTurns::OnDisable() {
    if (turnListener_) GameController::OnTurnStarted.RemoveListener(turnListener_);
    turnListener_ = 0;
    Unlisten();
}

// Called before new dice listeners are added and on disable, so that one tap is not heard by
// listeners of earlier turns.
void LocalTurns::Unlisten() {
    for (auto& [button, id] : rollListeners_)
        if (button) button->onClick.RemoveListener(id);
    rollListeners_.clear();
}

void LocalTurns::LateUpdate() {
    if (!controller) return;
    for (engine::GameObject* seat : controller->currentPlayers) {
        Player* p = seat ? seat->GetComponent<Player>() : nullptr;
        if (!p || !p->profile) continue;
        // Checked again on every frame, since dice may have been unlocked after OnTurn locked
        // them. This step only locks; unlocking is left to OnTurn.
        const bool mayRoll = p == offered_ && !rolled_ && p->isMyturn && !controller->isGameOver;
        if (!mayRoll) p->profile->SetDiceButtonsInteractable(false);
    }
    // After the person's roll, while the choice is theirs: the tokens that may move are marked and
    // take taps, the others do not. A tap on one ends the choice (the seat's tokens go back to rest).
    if (offered_ && rolled_ && offered_->isMyturn) {
        for (Tokens* t : offered_->tokens) {
            if (!t) continue;
            const bool pick = t->canPlay && !t->home && t->gameObject()->activeInHierarchy();
            t->MakeInteractable(pick);
            if (t->tokenIndicator) t->tokenIndicator->SetActive(pick);
        }
    }
}

void LocalTurns::AssignSeats() {
    assigned_ = true;
    if (!controller) return;
    // The dice of a seat nobody sits in would still show its face.
    for (engine::GameObject* seat : controller->fourplayers) {
        Player* p = seat ? seat->GetComponent<Player>() : nullptr;
        // A seat in fourplayers that is missing from currentPlayers is empty: with two players,
        // two of four seats lose their dice here.
        const auto& taking = controller->currentPlayers;
        if (!p || !p->profile || std::find(taking.begin(), taking.end(), seat) != taking.end()) continue;
        for (engine::Button* b : p->profile->diceButton)
            if (b) b->gameObject()->SetActive(false);
    }
    for (std::size_t i = 0; i < controller->currentPlayers.size(); ++i) {
        engine::GameObject* seat = controller->currentPlayers[i];
        Player* p = seat ? seat->GetComponent<Player>() : nullptr;
        if (!p) continue;
        // Against the computer with four seats, index 0 is the person and 1 to 3 are computers.
        const bool computer = opponents == LocalOpponents::Computer && i > 0;
        p->playerType = computer ? PlayerType::COM : PlayerType::Player;
        p->SetAvatar(i == 0 ? ownAvatar : static_cast<int>(i));
    }
}

void LocalTurns::OnTurn(Player* player) {
    if (!controller || !player) return;
    if (!assigned_) AssignSeats();
    for (engine::GameObject* seat : controller->currentPlayers) {
        Player* p = seat ? seat->GetComponent<Player>() : nullptr;
        if (!p || !p->profile || p == player) continue;
        p->profile->SetDiceButtonsInteractable(false);
        p->profile->HideMyElements();
    }
    PlayerProfile* profile = player->profile;
    if (!profile) return;
    profile->HideMyElements();
    if (player->playerType == PlayerType::COM) {
        // With no person offered, mayRoll is false for every seat, so LateUpdate keeps all dice
        // locked during the computer's turn.
        offered_ = nullptr;
        ShowAll(profile->otherPlayerObjects, true);
        controller->ComputerCheck(player);
        return;
    }
    ShowAll(profile->myObjects, true);
    Unlisten();
    offered_ = player;
    rolled_ = false;
    // The listener only records the tap; from then on LateUpdate locks these dice and starts
    // marking tokens.
    for (engine::Button* b : profile->diceButton)
        if (b) rollListeners_.emplace_back(b, b->onClick.AddListener([this] { rolled_ = true; }));
    profile->SetDiceButtonsInteractable(true);
}
