/*
 * Keeps the local user's move counter and dice rows in step with the game state. The first info
 * event of a ninja game builds the rows from the dealt dice and sets isFilled; later ones only
 * mark the dice already used. Turn events go their own way and just show the extra-move notice.
 * Both handlers read the shared LoadInfo and LoadPlayerTurn records, so those must be filled
 * before the room raises its events.
 */
#include "game/session/MoveManager.h"

#include "game/board/BoardSupport.h"
#include "game/session/DiceNumberItem.h"
#include "game/session/GameRecords.h"
#include "game/session/GameRoom.h"
#include "game/session/SessionSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "util/Parse.h"

using session_support::At;

namespace {

constexpr engine::Color kBlack{0, 0, 0, 1};
constexpr engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};

// The local user's slot in the game state (names compared ignoring case); -1 for none.
int LocalSlot() {
    // An empty local name matches no slot, so a blank entry in the list is not taken for the local
    // user.
    const std::string local = board_support::LocalUserName();
    for (std::size_t i = 0; i < LoadInfo::username.size(); ++i)
        if (!local.empty() && board_support::SameNameIgnoreCase(LoadInfo::username[i], local))
            return static_cast<int>(i);
    return -1;
}

// Gives null when the parent is unset, GetChild yields nothing or the child has no DiceNumberItem,
// so callers need to test only the result.
DiceNumberItem* DieAt(engine::GameObject* parent, std::size_t child) {
    engine::GameObject* o = parent ? parent->GetChild(child) : nullptr;
    return o ? o->GetComponent<DiceNumberItem>() : nullptr;
}

}  // namespace

void MoveManager::VisitRefs(const engine::RefVisitor& v) {
    v(movesObject);
    v(moveText);
    v(diceParent);
    v(diceTemplate);
    v(allDiceParent);
    v(allDiceTemplate);
    v(diceObject);
    v(extraMoveObject);
}

void MoveManager::OnEnable() {
    // The counter stays hidden until an info event reports a ninja or turbo game.
    if (movesObject && movesObject->activeSelf()) movesObject->SetActive(false);
    info_.Set(GameRoom::OnInfoLoaded, [this] { OnInfoLoaded(); });
    turn_.Set(GameRoom::OnTurnLoaded, [this] { OnTurnLoaded(); });
}

void MoveManager::OnDisable() {
    info_.Reset();
    turn_.Reset();
}

void MoveManager::OnInfoLoaded() {
    const int slot = LocalSlot();
    // For slot -1 this wraps to a huge index, so each use below sits behind a check of slot.
    const std::size_t s = static_cast<std::size_t>(slot);
    if (LoadInfo::isNinjaMode || LoadInfo::isTurboMode) {
        if (movesObject) movesObject->SetActive(true);
        if (slot >= 0 && moveText) moveText->text = std::to_string(At(LoadInfo::moves, s));
    }
    if (isFilled) {
        if (slot < 0 || !diceParent) return;
        const int used = At(LoadInfo::movesCount, s);
        const int children = static_cast<int>(diceParent->childCount());
        // Counting starts at 1 to spare child 0. With 5 children and 2 dice used, children 1 and 2
        // are hidden; the second bound covers a used count larger than the row.
        for (int i = 1; i <= used && i < children; ++i)
            diceParent->GetChild(static_cast<std::size_t>(i))->SetActive(false);
        const int highlight = used < children - 2 ? used + 1 : used;
        if (DiceNumberItem* die = DieAt(diceParent, static_cast<std::size_t>(highlight))) {
            if (die->numberText) die->numberText->color = kBlack;
            if (die->bg) die->bg->color = kYellow;
        }
        if (allDiceParent) {
            const int all = static_cast<int>(allDiceParent->childCount());
            // In the full row a used die is told through its own SetIsActive instead of having its
            // object switched off here.
            for (int i = 1; i <= used && i < all; ++i)
                if (DiceNumberItem* die = DieAt(allDiceParent, static_cast<std::size_t>(i))) die->SetIsActive(false);
        }
        return;
    }
    if (!LoadInfo::isNinjaMode || slot < 0) return;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    // Each row passes its own counter, so copies are numbered from 1 per row. The copy is switched
    // on last, once it carries its number.
    const auto make = [engine](engine::GameObject* templ, engine::GameObject* parent, int& made,
                               const std::string& value) {
        if (!templ || !parent) return;
        engine::GameObject* copy = engine->Instantiate(*templ, parent);
        copy->SetName(templ->name() + " (" + std::to_string(++made) + ")");
        if (auto* die = copy->GetComponent<DiceNumberItem>()) {
            die->SetNumber(value);
            die->SetIsActive(true);
        }
        copy->SetActive(true);
    };
    // A deal of "3,5,1" adds three dice to each row, in that order. An empty deal skips the split
    // and adds none.
    const std::string dealt = At(LoadInfo::dices, s);
    for (const std::string& value : dealt.empty() ? std::vector<std::string>() : util::SplitToStringArray(dealt, ",")) {
        make(diceTemplate, diceParent, diceMade_, value);
        if (allDiceParent) make(allDiceTemplate, allDiceParent, allDiceMade_, value);
    }
    if (diceObject) diceObject->SetActive(true);
    isFilled = true;
}

void MoveManager::OnTurnLoaded() {
    if (!extraMoveObject || !LoadPlayerTurn::extraMove) return;
    if (board_support::SameNameIgnoreCase(LoadPlayerTurn::playerName, board_support::LocalUserName()))
        extraMoveObject->SetActive(true);
}
