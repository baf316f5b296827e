/*
 * Moves the turn display from seat to seat and keeps the timer ring current. Each
 * GameRoom::OnTurnLoaded makes OnTurnLoaded read the static LoadPlayerTurn values. A new player
 * name first ends any token movement and clears every named seat through StopAllTurn; then the
 * current player's ring is updated, and the turn elements are switched on if the dice are active.
 */
#include "game/session/TurnData.h"

#include "core/SessionRecords.h"
#include "game/board/BoardSupport.h"
#include "game/board/Player.h"
#include "game/board/PlayerProfile.h"
#include "game/board/Tokens.h"
#include "game/session/GameRecords.h"
#include "game/session/GameRoom.h"
#include "game/session/InfoData.h"
#include "game/session/SessionSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Image.h"
#include "services/CommonHost.h"

using board_support::AppLog;

namespace {

ComponentRef<TurnData> g_instance;

constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};
constexpr engine::Color kRed{1, 0, 0, 1};

template <class List>
void ShowAll(const List& objects, bool on) {
    for (auto* o : objects)
        if (o) o->SetActive(on);
}

}  // namespace

// Keeps the found component in g_instance and searches the scene again once that reference yields
// null.
TurnData* TurnData::instance() {
    if (TurnData* found = g_instance.get()) return found;
    TurnData* found = session_support::FindInScene<TurnData>();
    g_instance = ComponentRef<TurnData>(found);
    return found;
}

void TurnData::OnEnable() {
    listener_.Set(GameRoom::OnTurnLoaded, [this] { OnTurnLoaded(); });
}

void TurnData::OnDisable() { listener_.Reset(); }

void TurnData::OnTurnLoaded() {
    InfoData* info = InfoData::instance();
    if (LoadPlayerTurn::turnCounter < 1 && info) {
        // No token may be chosen any more: none stays tappable, and none keeps its highlight.
        for (const LoadPlayer& seat : info->players)
            if (seat.player) seat.player->DisableToken();
    }
    const std::string& name = LoadPlayerTurn::playerName;
    // Repeated events for the same player skip this block, so the sound, the vibration and the
    // clearing happen once per change of name.
    if (name != currentPlayerTurn) {
        AppLog("On Token stopped" + name + "   " + std::to_string(session_support::UtcMillisecondPart()));
        // Runs before currentPlayerTurn is updated, so listeners of OnTokenMovementCompleted still
        // see the previous player there.
        OnTokenStopped();
        StopAllTurn();
        if (board_support::SameNameIgnoreCase(name, board_support::LocalUserName())) {
            board_support::PlaySfx("turn_s");
            board_support::Vibrate();
        }
        board_support::DesignEvent("Turn", 0, {{"Turn Player", name}});
    }
    currentPlayerTurn = name;

    Player* player = InfoData::FindPlayer(name);
    if (!player) return;
    PlayerProfile* profile = player->profile;
    if (profile) profile->SetDiceButtonsInteractable(LoadPlayerTurn::diceActive);

    const float length = static_cast<float>(LoadPlayerTurn::turnTimer);
    // The share of time left sets both length and colour: 24 of 30 gives 0.8 and green, 15 gives
    // 0.5 and yellow, 12 gives 0.4 and red, since the limits themselves fall to the lower colour.
    // A timer of 0 gives an empty red ring instead of a division by zero.
    const float fill = length > 0 ? static_cast<float>(LoadPlayerTurn::turnCounter) / length : 0.f;
    const engine::Color colour = fill > 0.7f ? kGreen : fill > 0.4f ? kYellow : kRed;
    if (profile) {
        for (engine::Image* ring : profile->turnImage) {
            if (!ring) continue;
            ring->fillAmount = fill;
            ring->color = colour;
        }
    }
    // With inactive dice the ring values are still refreshed, but nothing is switched on. Rings
    // hidden by StopAllTurn therefore reappear only with an event whose dice are active.
    if (!LoadPlayerTurn::diceActive) return;

    player->isMyturn = true;
    if (!profile) return;
    for (engine::Image* ring : profile->turnImage)
        if (ring) ring->gameObject()->SetActive(true);
    if (player->username() == board_support::LocalUserName())
        profile->ShowMyElements();
    else
        profile->ShowOtherPlayerElements();
    ShowAll(profile->turnindicator, true);
    profile->OnDiceShow();
}

// Resets every seat that has a player name, including the one whose turn is starting; OnTurnLoaded
// relies on this and switches on the current seat afterwards.
void TurnData::StopAllTurn() {
    InfoData* info = InfoData::instance();
    if (!info) return;
    for (const LoadPlayer& seat : info->players) {
        Player* player = seat.player;
        if (!player || player->username().empty()) continue;
        player->isMyturn = false;
        if (PlayerProfile* profile = player->profile) {
            profile->SetDiceButtonsInteractable(false);
            for (engine::Image* ring : profile->turnImage)
                if (ring) ring->gameObject()->SetActive(false);
            profile->HideMyElements();
            ShowAll(profile->turnindicator, false);
        }
        for (Tokens* token : player->tokens) {
            if (!token) continue;
            token->MakeInteractable(false);
            if (token->tokenIndicator) token->tokenIndicator->SetActive(false);
            token->Scale();
        }
    }
}

// The flag is cleared before the event is raised, so listeners already find isTokenMoving false. A
// change of turn calls this whether or not a token was moving.
void TurnData::OnTokenStopped() {
    isTokenMoving = false;
    OnTokenMovementCompleted.Invoke();
}
