/*
 * Keeps the seats of the table in step with the LoadInfo lists each time GameRoom::OnInfoLoaded
 * fires. One slot index addresses the same player in all of those lists. The local player takes
 * seat 0 and the others follow in slot order, each with the next colour of the table held by
 * GameEventHandler. A name not yet seated goes through AddPlayer, a seated one through
 * UpdatePlayer, and seats whose name has left the list are cleared at the end. Other components
 * look up the result by user name with FindPlayer.
 */
#include "game/session/InfoData.h"

#include <algorithm>

#include "game/board/BoardSupport.h"
#include "game/board/Player.h"
#include "game/board/PlayerProfile.h"
#include "game/board/Tokens.h"
#include "game/session/GameEventHandler.h"
#include "game/session/GameRoom.h"
#include "game/session/PlayerWaitItemList.h"
#include "game/session/SessionSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "util/CommonHost.h"

using session_support::At;

namespace {

ComponentRef<InfoData> g_instance;

// Callers get a reference, so the static empty list stands in when there is no handler; they then
// see zero colours.
const std::vector<TokenSprite>& ColourTable() {
    static const std::vector<TokenSprite> none;
    GameEventHandler* handler = GameEventHandler::instance();
    return handler ? handler->tokenSprite : none;
}

Data ParseTokens(const std::string& text) {
    Data data;
    Data::FromTokenDataText(text, &data);
    return data;
}

}  // namespace

InfoData* InfoData::instance() {
    // The cached reference yields null once the component is gone, and the scene is searched
    // again. A search without a result is repeated on the next call.
    if (InfoData* found = g_instance.get()) return found;
    InfoData* found = session_support::FindInScene<InfoData>();
    g_instance = ComponentRef<InfoData>(found);
    return found;
}

// After the first load, players holds copies of the fourPlayers entries. Both lists then point to
// the same Player objects, and each copy is a reference of its own to visit.
void InfoData::VisitRefs(const engine::RefVisitor& v) {
    for (auto* list : {&twoPlayers, &threePlayers, &fourPlayers, &players})
        for (LoadPlayer& seat : *list) v(seat.player);
    for (auto*& card : waitPlayers) v(card);
    v(privateTableObject);
    v(privateTableCodeText);
}

void InfoData::OnEnable() {
    listener_.Set(GameRoom::OnInfoLoaded, [this] { OnInfoLoaded(); });
}

// Game states that arrive while the component is disabled leave the seats alone; the next one
// after enabling brings them up to date.
void InfoData::OnDisable() { listener_.Reset(); }

Player* InfoData::FindPlayer(const std::string& username) {
    InfoData* info = instance();
    // Cleared seats carry an empty user name, so an empty search must not reach the comparison.
    if (!info || username.empty()) return nullptr;
    for (const LoadPlayer& seat : info->players)
        if (seat.player && !seat.player->username().empty() && seat.player->username() == username) return seat.player;
    return nullptr;
}

// Unlike FindPlayer this accepts an empty name, so OnInfoLoaded filters out empty slots before
// asking.
bool InfoData::isPlayerPresent(const std::string& username) const {
    return std::any_of(players.begin(), players.end(),
                       [&](const LoadPlayer& seat) { return seat.player && seat.player->username() == username; });
}

void InfoData::OnInfoLoaded() {
    // Done on the first load only. Copying fourPlayers again later would throw away the isSeated
    // marks AddPlayer sets in players.
    if (!isSet) {
        isSet = true;
        if (GameEventHandler* handler = GameEventHandler::instance()) {
            for (const LoadBoard& board : handler->boardColor) {
                if (board.tokenColor != UserStats::tokenColor) continue;
                if (handler->mainBoardBg) handler->mainBoardBg->sprite = board.boardColor;
                break;
            }
        }
        players = fourPlayers;
    }

    // Switched off first and on again only for a private table, so the code panel cannot linger
    // from an earlier state.
    if (privateTableObject && privateTableObject->activeSelf()) privateTableObject->SetActive(false);
    if (LoadInfo::isPrivateTable) {
        if (privateTableObject) privateTableObject->SetActive(true);
        if (privateTableCodeText) privateTableCodeText->text = "Code: " + LoadInfo::privateTableCode;
    }

    const std::vector<std::string>& names = LoadInfo::username;
    const std::string local = board_support::LocalUserName();
    const auto found = std::find(names.begin(), names.end(), local);
    // Seats are counted from the local player. Until that name is in the list nothing is seated,
    // updated or cleared.
    if (local.empty() || found == names.end()) return;
    const std::size_t me = static_cast<std::size_t>(found - names.begin());
    const std::size_t slots = names.size();
    const int seats = static_cast<int>(players.size());
    const std::vector<TokenSprite>& colours = ColourTable();
    const int colourCount = static_cast<int>(colours.size());

    // Stays 0, the first colour, when the user's colour is not in the table.
    int c0 = 0;
    for (int i = 0; i < colourCount; ++i) {
        if (colours[static_cast<std::size_t>(i)].tokenColor == UserStats::tokenColor) {
            c0 = i;
            break;
        }
    }
    const auto seatSlot = [&](std::size_t slot, int seat, int colour) {
        const std::string& name = names[slot];
        if (name.empty()) return;
        if (!isPlayerPresent(name)) {
            AddPlayer(name, seat, At(LoadInfo::tokenData, slot), At(LoadInfo::nickName, slot),
                      At(LoadInfo::isPlayer, slot), At(LoadInfo::tournamentPoints, slot), colour,
                      At(LoadInfo::amount, slot), At(LoadInfo::avatar, slot));
        } else {
            UpdatePlayer(name, At(LoadInfo::tokenData, slot), At(LoadInfo::missCount, slot),
                         At(LoadInfo::tournamentPoints, slot), At(LoadInfo::amount, slot));
        }
    };
    seatSlot(me, 0, c0);

    // With four seats and four colours, the local player in slot 2 and c0 = 1, slots 3, 0 and 1
    // get seats 1, 2 and 3 and colours 2, 3 and 0. A table with a single seat keeps using seat 0.
    int seat = seats == 1 ? 0 : 1;
    // Without a colour table the index stays 0, and the range check in AddPlayer then leaves the
    // pictures as they are.
    int colour = colourCount > 0 ? (c0 + 1) % colourCount : 0;
    // For the names A, "", B, "" with A local, B lands in seat 2, not in seat 1.
    for (std::size_t k = 1; k < slots; ++k) {
        seatSlot((me + k) % slots, seat, colour);
        // Empty slots use up a seat and a colour too.
        if (seats > 0) seat = (seat + 1) % seats;
        if (colourCount > 0) colour = (colour + 1) % colourCount;
    }

    for (LoadPlayer& entry : players) {
        Player* player = entry.player;
        if (!player) continue;
        if (std::find(names.begin(), names.end(), player->username()) != names.end()) continue;
        // Must come before the name is emptied below: the leave mark is shown only for a seat that
        // had a player.
        if (!player->username().empty() && player->leaveObject) player->leaveObject->SetActive(true);
        player->SetUsername("");
        player->OnDisableToken();
        player->gameObject()->SetActive(false);
    }
}

void InfoData::AddPlayer(const std::string& username, int index, const std::string& tokenData,
                         const std::string& nickName, bool isPlayer, int tournamentPoints, int tokenSpriteIndex,
                         double amount, int avatar) {
    for (LoadPlayer& seat : players) {
        // The seat is found by its seatIndex, not by its position in the list.
        if (seat.seatIndex != index || !seat.player) continue;
        Player* player = seat.player;
        // A seat cleared by an earlier load was switched off and has to come back on for its new
        // player.
        player->gameObject()->SetActive(true);
        player->SetUsername(username);
        player->SetNickName(nickName);
        player->SetAmount(amount);
        player->SetAvatar(avatar);
        seat.isSeated = true;
        player->isPlayer = isPlayer;
        player->SetTournamentPoints(tournamentPoints);
        player->EnableToken();
        player->SetTokenData(ParseTokens(tokenData));
        const std::vector<TokenSprite>& colours = ColourTable();
        if (tokenSpriteIndex >= 0 && tokenSpriteIndex < static_cast<int>(colours.size())) {
            const TokenSprite& colour = colours[static_cast<std::size_t>(tokenSpriteIndex)];
            for (Tokens* token : player->tokens)
                if (token && token->defaultTokenImage) token->defaultTokenImage->sprite = colour.sprite;
            if (player->profile && player->profile->profileBg) player->profile->profileBg->sprite = colour.profileColor;
            player->color_ = colour.tokenColor;
        }
        break;
    }

    for (PlayerWaitItemList* card : waitPlayers)
        if (card && !card->username().empty() && board_support::SameNameIgnoreCase(card->username(), username)) return;
    for (PlayerWaitItemList* card : waitPlayers) {
        // The first unfilled card takes the player. When all cards are filled, none changes.
        if (!card || card->fill()) continue;
        card->SetUsername(nickName);
        card->SetAvatar(avatar);
        card->SetUrl(nickName);
        card->SetSetStop(true);
        // Marks the card as taken, so that the next player gets another one.
        card->SetFill(true);
        card->gameObject()->SetActive(true);
        break;
    }
}

// Refreshes only what changes during a game. Seat, colour, names and avatar stay as AddPlayer set
// them, and a name that is not seated changes nothing.
void InfoData::UpdatePlayer(const std::string& username, const std::string& tokenData, int missCount,
                            int tournamentPoints, double amount) {
    for (LoadPlayer& seat : players) {
        Player* player = seat.player;
        if (!player || player->username().empty() || player->username() != username) continue;
        player->SetAmount(amount);
        player->SetTokenData(ParseTokens(tokenData));
        player->SetTournamentPoints(tournamentPoints);
        player->HandleMissCount(missCount);
        return;
    }
}
