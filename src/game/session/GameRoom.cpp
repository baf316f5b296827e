/*
 * Connects the game room's server traffic to the scene. OnExtensionResponseRecieved sorts incoming
 * commands to handlers, which first write the static records and then raise an event, so listeners
 * read finished data. The pause flag cuts this flow while the app is in the background, until a
 * "getInfo" answer restores the state. OnEnable installs the subscriptions, the back-key entry and
 * the dice hooks, and OnDisable takes them out again. Refusals and removals by the server meet in
 * RoomFull, which leads back to the lobby.
 */
#include "game/session/GameRoom.h"

#include <chrono>

#include "core/ServerLink.h"
#include "game/board/BoardHooks.h"
#include "game/board/BoardSupport.h"
#include "game/session/ChatMessageItem.h"
#include "game/session/DiceCheck.h"
#include "game/session/GameEventHandler.h"
#include "game/session/InfoData.h"
#include "game/session/PlayerWaitItemList.h"
#include "game/session/SessionSupport.h"
#include "game/session/WaitingScreen.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Text.h"
#include "platform/gameserver/ParamsDump.h"
#include "services/AppLogsManager.h"
#include "services/BackButton.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "services/audio/AudioPlayer.h"
#include "ui/panels/Panel.h"
#include "util/CommonHost.h"
#include "util/DateTimeExt.h"
#include "util/Delayed.h"
#include "util/SessionRecords.h"

using board_support::AppLog;
using board_support::DesignEvent;
using board_support::LocalUserName;
using board_support::SameNameIgnoreCase;
using namespace session_support;

namespace {

ComponentRef<GameRoom> g_instance;

// The wait between the arrival of "winner" and the event that announces it.
constexpr float kWinnerDelaySeconds = 1.5f;
constexpr const char* kComputerZone = "BasicExamples";

// Accepts a missing object and calls SetActive only when the state really changes.
void Show(engine::GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

}  // namespace

// Copies the scene's references, sprite lists and thresholds. The subscriptions, the back-key
// entry and the hook flag are left out on purpose, because they belong to the object that
// registered them; the copy makes its own in OnEnable.
GameRoom::GameRoom(const GameRoom& other)
    : Component(other),
      diceSpriteList(other.diceSpriteList),
      diceAnimSprite(other.diceAnimSprite),
      versionText(other.versionText),
      roomIdText(other.roomIdText),
      timeText(other.timeText),
      gameTypeText(other.gameTypeText),
      pingText(other.pingText),
      missTurnText(other.missTurnText),
      tournamentTimerText(other.tournamentTimerText),
      tournamentTimerObject(other.tournamentTimerObject),
      missObject(other.missObject),
      connectionLostPopUp(other.connectionLostPopUp),
      preBuildDice(other.preBuildDice),
      exitPanel(other.exitPanel),
      weakConnectionObject(other.weakConnectionObject),
      weakSmallObject(other.weakSmallObject),
      poorConenctionObject(other.poorConenctionObject),
      poorSmallObject(other.poorSmallObject),
      reconnectionNoPingThreshold(other.reconnectionNoPingThreshold),
      weakValue(other.weakValue),
      poorValue(other.poorValue) {}

// Covers the same object pointers that the copy constructor takes over, so a new one has to be
// added in both places.
void GameRoom::VisitRefs(const engine::RefVisitor& v) {
    v(versionText);
    v(roomIdText);
    v(timeText);
    v(gameTypeText);
    v(pingText);
    v(missTurnText);
    v(tournamentTimerText);
    v(tournamentTimerObject);
    v(missObject);
    v(connectionLostPopUp);
    v(preBuildDice);
    v(exitPanel);
    v(weakConnectionObject);
    v(weakSmallObject);
    v(poorConenctionObject);
    v(poorSmallObject);
}

GameRoom* GameRoom::instance() {
    // Falls through to a new scene search when the remembered room is gone or none was found
    // before.
    if (GameRoom* found = g_instance.get()) return found;
    GameRoom* found = FindInScene<GameRoom>();
    g_instance = ComponentRef<GameRoom>(found);
    return found;
}

// ---- Lifecycle ----

void GameRoom::OnEnable() {
    if (AppLogsManager* logs = AppLogsManager::instance()) logs->DeleteFile();
    chat_.Set(ChatMessageItem::onSelected, [this](ChatMessageItem* item) { SendMsg(item); });
    // The app runs in portrait only, so there is no orientation to set here.
    if (versionText) versionText->text = engine::Application::version();
    if (timeText) timeText->text = DateTimeExt::Format(DateTimeExt::Now());
    lost_.Set(ServerLink::ConnectionToServerLost, [this](const std::string& error) { OnConnectionLost(error); });
    // At the bottom of the back-key stack: with nothing open over the board, back opens the exit
    // panel (which, open, is on the stack above and closes on the next back).
    BackButtonHandler::Remove(backEntry_);
    // The callback holds a reference, so a back press after the room is gone does nothing.
    // Removing the old entry first keeps a repeated enable from leaving two entries on the stack.
    backEntry_ = BackButtonHandler::Register([self = ComponentRef<GameRoom>(this)] {
        if (GameRoom* room = self.get()) room->OpenExitPanel();
    });
    responses_.Set(ServerLink::ExtensionResponseReceived,
                   [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room) {
                       OnExtensionResponseRecieved(cmd, params, room);
                   });
    publicMessages_.Set(ServerLink::PublicMessageReceived,
                        [this](const std::string& sender, const std::string& msg, const gs::RoomPtr& room) {
                            OnPublicMsg(sender, msg, room);
                        });
    pongs_.Set(ServerLink::OnPongRecievedAction, [this](int lag) { CheckConnection(lag); });
    // Without loaded user details the user counts as no admin and the object is hidden.
    Show(preBuildDice, UserStats::userDetail && UserStats::userDetail->isAdminUser);
    // These hooks are global and capture this room, so they must be cleared before it goes away;
    // Unsubscribe does that.
    BoardHooks::getDiceSprite = [this](int face, int colour) { return GetSprite(face, colour); };
    BoardHooks::getAnimDiceSprite = [this](int frame, int colour) { return GetAnimSprite(frame, colour); };
    BoardHooks::getAnimDiceLength = [this] { return GetAnimDiceLength(); };
    hooksSet_ = true;
}

void GameRoom::OnDisable() {
    Unsubscribe();
    BackButtonHandler::Remove(backEntry_);
    // Emptied so that the Remove in the next OnEnable does not work on an entry that is already
    // gone.
    backEntry_ = {};
}

// Covers a room that is destroyed without having been disabled, since the subscriptions and hooks
// point at this object.
GameRoom::~GameRoom() { Unsubscribe(); }

void GameRoom::Unsubscribe() {
    chat_.Reset();
    lost_.Reset();
    responses_.Reset();
    publicMessages_.Reset();
    pongs_.Reset();
    // After OnDisable the destructor comes through here a second time. The flag stops it from
    // clearing hooks that another room has set since.
    if (!hooksSet_) return;
    hooksSet_ = false;
    BoardHooks::getDiceSprite = nullptr;
    BoardHooks::getAnimDiceSprite = nullptr;
    BoardHooks::getAnimDiceLength = nullptr;
}

void GameRoom::Start() {
    LoadingIndicator::StaticInstance()->AddProccess("ini", "HIDDEN");
    Show(tournamentTimerObject, false);
    // Without a room to join there is nothing to play, so the scene goes straight back to the
    // lobby and JoinAtStart is not reached.
    if (GameStats::roomToJoin.empty()) {
        GameEventHandler::LeaveToLobby();
        return;
    }
    JoinAtStart();
}

void GameRoom::OpenExitPanel() {
    // The check keeps a panel that is already open from being activated again.
    if (exitPanel && !exitPanel->isActive()) exitPanel->Activate();
}

void GameRoom::OnApplicationPause(bool paused) {
    if (paused) {
        // Returning to the app does not clear the flag here. It stays set until the "getInfo"
        // answer arrives, because the records missed everything sent during the pause.
        isPause = true;
        return;
    }
    DesignEvent("Application Focus", 0);
    LoadingIndicator::StaticInstance()->AddProccess("pau", "HIDDEN");
    // A lost connection could not answer "getInfo", so the loss is handled instead and the room
    // remains paused.
    if (!ServerLink::connected()) {
        OnConnectionLost("the connection was gone when the app returned");
        return;
    }
    LoadingIndicator::StaticInstance()->AddProccess("re", "HIDDEN");
    // Asks for the full state, which replaces the updates that were dropped while paused.
    ServerLink::SendExtensionRequest("getInfo", gs::Params());
}

// ---- Pictures ----

std::string GameRoom::GetSprite(int face, int colour) const {
    return sprite_records::FindDiceSprite(diceSpriteList, face, colour);
}

std::string GameRoom::GetAnimSprite(int frame, int colour) const {
    return sprite_records::FindDiceSprite(diceAnimSprite, frame, colour);
}

// The length is the number of entries in the list, whatever the colour.
int GameRoom::GetAnimDiceLength() const { return static_cast<int>(diceAnimSprite.size()); }

// ---- Operations for the scene ----

void GameRoom::BetPlace(const std::string& playerName, int tokenNumber, int diceNumber, bool isPlayer) {
    // Two keys differ from the parameter names: tokenNumber is sent as "tokenIndex" and diceNumber
    // as "lastDiceNumber".
    gs::Params params;
    params.SetUtfString("username", playerName)
        .SetInt("tokenIndex", tokenNumber)
        .SetInt("lastDiceNumber", diceNumber)
        .SetBool("isPlayer", isPlayer);
    ServerLink::SendExtensionRequest("BetPlaced", params);
}

// The common ending for a refused "Info", a failed game start, and the boot or removal of the
// local player. The room is left when the player confirms, not when the message arrives, and the
// callback captures nothing, so it does not depend on this component still existing.
void GameRoom::RoomFull(const std::string& message) {
    LoadingIndicator::StaticInstance()->AutoRemoveLoader();
    Popup::Show("Warning", message, "Ok", [] {
        LoadingIndicator::StaticInstance()->AddProccess("re", "HIDDEN");
        LeaveRoomAndLoadLobby();
    });
}

void GameRoom::OnLoadLobby() {
    DesignEvent("Leave Manual", 0);
    // The loader goes up before the leave starts, so it covers the time the leave takes.
    LoadingIndicator::StaticInstance()->AddProccess("lea", "HIDDEN");
    GameEventHandler::LeaveToLobby();
}

void GameRoom::Quit() { engine::Application::Quit(); }

void GameRoom::OnRetry() { LoadingIndicator::StaticInstance()->AddProccess("connect", "HIDDEN"); }

// Loads the scene directly, without the leave that OnLoadLobby goes through.
void GameRoom::MoveLobbyError() { LoadSceneNamed("Lobby"); }

void GameRoom::SendMsg(ChatMessageItem* item) {
    if (!item) return;
    MessageData data;
    // Type 1 marks chat text, and -1 fills the number because that field is used by emojis.
    data.msgType = 1;
    data.msgNumber = -1;
    data.message = item->message;
    ServerLink::SendNewPublicMessage(data.ToJson());
}

void GameRoom::OnPublicMsg(const std::string& /*sender*/, const std::string& msg, const gs::RoomPtr& /*room*/) {
    // The seats show the messages; the room only checks that they are what it expects.
    MessageData data;
    // The parsed record is not used further; a failure is logged and changes nothing.
    if (!MessageData::FromText(msg, &data)) engine::Log::Debug("a public message that is not a message record");
}

// ---- Dispatch ----

void GameRoom::OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params,
                                           const gs::RoomPtr& /*room*/) {
    // While paused, other commands are dropped, not stored, since the "getInfo" answer brings the
    // current state anyway. Outside a pause "getInfo" matches no branch below, so if two quick
    // pauses cause two requests, the first answer ends the pause and the second is ignored.
    if (isPause) {
        if (cmd == "getInfo") {
            // Cleared before the state is handled, so the listeners of OnInfoLoaded already see a
            // running room; the board holds tokens still while the flag is set.
            isPause = false;
            HandleInfo(params, cmd);
        }
        return;
    }
    // Commands without a branch here are ignored. The event is shared, and "gp", for example,
    // belongs to the profile card.
    if (cmd == "Info") {
        HandleInfo(params, cmd);
    } else if (cmd == "TurnStatus") {
        HandleTurnStatus(params);
    } else if (cmd == "dnu") {
        HandleDiceNumber(params);
    } else if (cmd == "winner") {
        HandleWinner(params);
    } else if (cmd == "PlayCom") {
        HandlePlayCom(params);
    } else if (cmd == "joined") {
        HandleJoined();
    } else if (cmd == "WaitCounter") {
        HandleWaitCounter(params);
    } else if (cmd == "GameFail") {
        RoomFull("Unable to start game due to some issue.Please join another table.");
    } else if (cmd == "TurnMiss") {
        HandleTurnMiss(params);
    } else if (cmd == "BootPlayer") {
        std::string message;
        ReadString(params, "message", message);
        RoomFull(message);
    } else if (cmd == "CollectBoot") {
        HandleCollectBoot(params);
    } else if (cmd == "RemoveUser") {
        HandleRemoveUser(params);
    } else if (cmd == "TournamentTimer") {
        HandleTournamentTimer(params);
    }
}

// ---- Handlers ----

void GameRoom::HandleInfo(const gs::Params& p, const std::string& cmd) {
    // A reply without "status" is accepted; one that says false ends in RoomFull before any record
    // is touched.
    bool status = true;
    if (ReadBool(p, "status", status) && !status) {
        std::string message;
        ReadString(p, "message", message);
        RoomFull(message);
        return;
    }
    // A missing key is noted but does not stop the handler, so the remaining fields are still
    // updated and the absent one keeps its earlier value.
    const auto need = [&cmd](bool present, const char* key) {
        if (!present) NoteMissing(cmd, key);
    };
    need(ReadStringArray(p, "username", LoadInfo::username), "username");
    need(ReadBoolArray(p, "isPlayer", LoadInfo::isPlayer), "isPlayer");
    need(ReadDoubleArray(p, "amount", LoadInfo::amount), "amount");
    need(ReadIntArray(p, "seatIndex", LoadInfo::seatIndex), "seatIndex");
    need(ReadIntArray(p, "avatar", LoadInfo::avatar), "avatar");
    need(ReadInt(p, "totalPlayer", LoadInfo::totalPlayer), "totalPlayer");
    need(ReadStringArray(p, "tokenData", LoadInfo::tokenData), "tokenData");
    need(ReadStringArray(p, "nickName", LoadInfo::nickName), "nickName");
    need(ReadIntArray(p, "missCount", LoadInfo::missCount), "missCount");
    need(ReadString(p, "code", LoadInfo::privateTableCode), "code");
    need(ReadBool(p, "isPrivate", LoadInfo::isPrivateTable), "isPrivate");
    need(ReadBool(p, "isTournament", LoadInfo::isTournament), "isTournament");
    need(ReadBool(p, "isQuickMode", LoadInfo::isQuickMode), "isQuickMode");
    need(ReadBool(p, "isNinjaMode", LoadInfo::isNinjaMode), "isNinjaMode");
    need(ReadBool(p, "isTurboMode", LoadInfo::isTurboMode), "isTurboMode");
    need(ReadIntArray(p, "TournamentPoints", LoadInfo::tournamentPoints), "TournamentPoints");
    // These three are read without a note when absent, unlike their neighbours; "dices" belongs to
    // ninja games.
    ReadStringArray(p, "dices", LoadInfo::dices);
    ReadIntArray(p, "moves", LoadInfo::moves);
    ReadIntArray(p, "movesCount", LoadInfo::movesCount);
    need(ReadDouble(p, "boot", LoadInfo::boot), "boot");

    WaitingScreen* wait = WaitingScreen::instance();
    if (wait) wait->SetBoot(LoadInfo::boot);
    ReadStringArray(p, "kickeduser", LoadInfo::kickeduser);
    // Prize and game type have no place in LoadInfo and go straight to the views. If "win" is
    // missing, the waiting screen gets 0.
    double win = 0;
    std::string gameType;
    need(ReadDouble(p, "win", win), "win");
    need(ReadString(p, "gameType", gameType), "gameType");
    if (wait) {
        wait->SetWin(win);
        wait->SetGameType(gameType);
    }
    SetGameTypeText(gameType);
    DiceCheck::ReadDiceKeys(p);

    // Raised after the last field is read, because listeners take the state from the static
    // records and would otherwise mix two states. The loader is removed after they have run.
    OnInfoLoaded.Invoke();
    LoadingIndicator::StaticInstance()->AutoRemoveLoader();
}

// Writes the new turn into LoadPlayerTurn and then announces it. The waiting screen may be absent,
// so its calls are guarded and the turn is processed either way.
void GameRoom::HandleTurnStatus(const gs::Params& p) {
    // The waiting screen closes at the first turn.
    WaitingScreen* wait = WaitingScreen::instance();
    if (wait) wait->SetShowLeave(false);
    AudioPlayer::StopMusic();
    if (wait) wait->SetShowWaitScreen(false);
    // Adding 1 cancels the subtraction below when the key is missing: a stored 14 becomes 15 and
    // then 14 again. A received 15 is stored as 14.
    double turnTimer = LoadPlayerTurn::turnTimer + 1;
    if (!ReadString(p, "username", LoadPlayerTurn::playerName)) NoteMissing("TurnStatus", "username");
    if (!ReadDouble(p, "turnTimer", turnTimer)) NoteMissing("TurnStatus", "turnTimer");
    LoadPlayerTurn::turnTimer = turnTimer - 1;
    if (!ReadDouble(p, "counter", LoadPlayerTurn::turnCounter)) NoteMissing("TurnStatus", "counter");
    // A provisional value, since the check on the counter further down can switch it off. With 1.5
    // seconds left true becomes false; with exactly 2 it stays.
    if (!ReadBool(p, "diceActive", LoadPlayerTurn::diceActive)) NoteMissing("TurnStatus", "diceActive");
    // Built from the device's own UTC clock at receipt, so a counter of 7.5 received at 12:00:00
    // ends the turn at 12:00:07.5. The duration_cast is needed because the counter is a fractional
    // number of seconds.
    LoadPlayerTurn::turnEndTime =
        DateTimeExt::UtcNow() +
        std::chrono::duration_cast<DateTimeExt::TimeSpan>(std::chrono::duration<double>(LoadPlayerTurn::turnCounter));
    // Optional: when the key is absent the previous turn's value remains.
    ReadBool(p, "extraMove", LoadPlayerTurn::extraMove);
    // The dice cannot be rolled in a turn's last two seconds.
    if (LoadPlayerTurn::turnCounter < 2) LoadPlayerTurn::diceActive = false;
    AppLog("turn Data: " + gs::Dump(p) + "   " + board_support::NowText());
    OnTurnLoaded.Invoke();
}

// Fills the roll record before OnGetDice, so listeners find roller, number, playable tokens and
// permission to play together.
void GameRoom::HandleDiceNumber(const gs::Params& p) {
    if (!ReadString(p, "u", LoadDiceNumber::username)) NoteMissing("dnu", "u");
    if (!ReadInt(p, "dn", LoadDiceNumber::diceNumber)) NoteMissing("dnu", "dn");
    if (!ReadIntArray(p, "pt", LoadDiceNumber::playableToken)) NoteMissing("dnu", "pt");
    if (!ReadBool(p, "cp", LoadDiceNumber::canPlay)) NoteMissing("dnu", "cp");
    AppLog("On get dice number " + gs::Dump(p) + "   " + std::to_string(UtcMillisecondPart()));
    DesignEvent("Dice Number", LoadDiceNumber::diceNumber);
    // The roll is passed to DiceCheck before the listeners start to act on it.
    DiceCheck::NoteRoll(p);
    OnGetDice.Invoke();
}

void GameRoom::HandleWinner(const gs::Params& p) {
    const auto need = [](bool present, const char* key) {
        if (!present) NoteMissing("winner", key);
    };
    // These arrays run in parallel, so entry 0 of the names, places, colours, amounts and avatars
    // describes the same player.
    need(ReadStringArray(p, "username", LoadWinData::username), "username");
    need(ReadStringArray(p, "winnerName", LoadWinData::nickName), "winnerName");
    need(ReadInt(p, "totalPlayer", LoadWinData::totalPlayer), "totalPlayer");
    need(ReadIntArray(p, "winnerCount", LoadWinData::winnerCount), "winnerCount");
    need(ReadIntArray(p, "colorIndex", LoadWinData::colorIndex), "colorIndex");
    need(ReadDoubleArray(p, "amount", LoadWinData::amount), "amount");
    need(ReadIntArray(p, "avatar", LoadWinData::avatar), "avatar");
    DiceCheck::CheckResult(p);
    // The records are filled at once but the event waits 1.5 seconds. The callback captures no
    // room, so it does not rely on this component still being there.
    Delayed::Function([] { onWinner.Invoke(); }, kWinnerDelaySeconds);
}

void GameRoom::HandlePlayCom(const gs::Params& p) {
    // Starts as false, the opposite of "Info": without a clear yes from the server the player
    // stays in this room.
    bool status = false;
    if (!ReadBool(p, "status", status) || !status) return;
    // The steps are nested because each depends on the one before: the zone is switched after the
    // room was left, and the scene is loaded after the switch succeeded. A failure is logged and
    // ends the chain there.
    ServerLink::LeaveRoom(
        ServerLink::currentRoom(),
        [] {
            ServerLink::SwitchZone(
                kComputerZone,
                [] {
                    if (engine::Engine* engine = engine::Engine::Current())
                        if (engine::GameObject* host = engine->FindObject(ServerLink::kHostObjectName, true))
                            engine->Destroy(host);
                    // Set before the scene loads, so the new scene finds the mode flags in place
                    // when it starts.
                    UserStats::isCom = true;
                    UserStats::fromOnline = true;
                    UserStats::isLocal = false;
                    LoadSceneNamed("MultiplayerBot");
                },
                [](const std::string& error) {
                    engine::Log::Debug("switching to the computer game failed: " + error);
                });
        },
        [](const std::string& error) { engine::Log::Debug("leaving for the computer game failed: " + error); });
}

void GameRoom::HandleJoined() {
    AudioPlayer::StopMusic();
    InfoData* info = InfoData::instance();
    if (!info) return;
    // Empty list entries and cards without a user name are passed over.
    for (PlayerWaitItemList* card : info->waitPlayers)
        if (card && !card->username().empty()) card->ShowAnim();
}

void GameRoom::HandleWaitCounter(const gs::Params& p) {
    WaitingScreen* wait = WaitingScreen::instance();
    double boot = 0;
    // Read ahead of the count because both analytics events below carry the boot amount.
    ReadDouble(p, "boot", boot);
    // The first message opens the screen and logs the wait; later ones find it open and do not log
    // again.
    if (wait && !wait->showWaitScreen()) {
        wait->SetShowWaitScreen(true);
        DesignEvent("Waiting", boot);
    }
    int count = 0;
    if (!ReadInt(p, "Count", count)) NoteMissing("WaitCounter", "Count");
    // The countdown has run out. Without bots the player is offered the way out; with bots the
    // screen closes and the leave option is withdrawn. A missing "Count" leaves 0 and takes this
    // path too.
    if (count <= 0) {
        bool bots = false;
        ReadBool(p, "botsActive", bots);
        if (!bots) {
            DesignEvent("Waiting Discard", boot);
            if (wait) wait->SetShowLeave(true);
        } else if (wait) {
            wait->SetShowLeave(false);
            if (wait->showWaitScreen()) wait->SetShowWaitScreen(false);
        }
        // Returning here keeps the last positive count and the other details on the waiting
        // screen.
        return;
    }
    double win = 0;
    int totalPlayer = 0;
    std::string gameType;
    ReadDouble(p, "win", win);
    ReadInt(p, "totalPlayer", totalPlayer);
    ReadString(p, "gameType", gameType);
    if (wait) {
        wait->SetCounter(count);
        wait->SetBoot(boot);
        wait->SetWin(win);
        wait->SetTotalPlayer(totalPlayer);
        wait->SetGameType(gameType);
    }
    SetGameTypeText(gameType);
}

void GameRoom::HandleTurnMiss(const gs::Params& p) {
    if (!ReadString(p, "username", LoadMissCount::username)) NoteMissing("TurnMiss", "username");
    if (!ReadInt(p, "missCount", LoadMissCount::missCount)) NoteMissing("TurnMiss", "missCount");
    // Optional, so an absent key leaves the value of the previous miss.
    ReadBool(p, "kickUser", LoadMissCount::kickUser);
    DesignEvent("Turn Miss", LoadMissCount::missCount);
    // The notice is for the local player alone, compared without regard to case, while the event
    // below is raised for anybody's miss. A count of 2 reads "You have missed your 2 turn out of
    // 5."
    if (SameNameIgnoreCase(LoadMissCount::username, LocalUserName())) {
        if (missTurnText)
            missTurnText->text = "You have missed your " + std::to_string(LoadMissCount::missCount) + " turn out of 5.";
        Show(missObject, true);
    }
    OnMissCountLoaded.Invoke();
}

void GameRoom::HandleCollectBoot(const gs::Params& p) {
    board_support::PlaySfx("start");
    if (!ReadDouble(p, "amount", LoadCollectBoot::collectBootAmount)) NoteMissing("CollectBoot", "amount");
    // Handled before the event, so DiceCheck has seen the message when the listeners run.
    DiceCheck::ReadDiceKeys(p);
    OnCollectBoot.Invoke();
}

void GameRoom::HandleRemoveUser(const gs::Params& p) {
    std::string user;
    std::string message;
    ReadString(p, "user", user);
    ReadString(p, "message", message);
    // The removal of another player is ignored here. The empty test keeps a message without "user"
    // from matching a local name that is itself empty.
    if (!user.empty() && SameNameIgnoreCase(user, LocalUserName())) RoomFull(message);
}

void GameRoom::HandleTournamentTimer(const gs::Params& p) {
    // Without "time" the timer is still shown, with the text for 0 seconds.
    int seconds = 0;
    if (!ReadInt(p, "time", seconds)) NoteMissing("TournamentTimer", "time");
    Show(tournamentTimerObject, true);
    if (tournamentTimerText) tournamentTimerText->text = ClockText(seconds);
}

void GameRoom::SetGameTypeText(const std::string& gameType) {
    // Both "Info" and "WaitCounter" come through here, so the label is the same before and after
    // the start.
    if (gameTypeText) gameTypeText->text = "Game Mode: " + gameType;
}
