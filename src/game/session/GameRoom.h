#pragma once

// The in-room protocol of a game scene ("Ludo" for tables, "Tournament" for contests). When the
// scene starts it joins GameStats::roomToJoin; from then on every command the server sends into the
// room becomes a game-room record (GameRecords.h) and a static event that the seating, turn, result
// and board components react to. It watches the connection while the game runs (ping display, a
// watchdog that fires when pongs stop, a reconnect loop, a resynchronisation after the app returns
// from the background) and shows the blocking popups that end a visit to a table.
//
//     // A component that reacts to the full game state, subscribed while enabled:
//     void OnEnable() override { listener_ = GameRoom::OnInfoLoaded.AddListener([this] { Refresh(); }); }
//     void OnDisable() override { GameRoom::OnInfoLoaded.RemoveListener(listener_); }
//
// The game is the server's: the client never computes a dice value, a legal move, a capture or a
// winner; it shows what the records say and sends the player's choices.

#include <string>
#include <vector>

#include "game/board/SpriteRecords.h"
#include "game/session/GameRecords.h"
#include "game/session/Subscription.h"
#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"
#include "platform/gameserver/Entities.h"
#include "platform/gameserver/Params.h"
#include "services/BackButton.h"
#include "ui/tween/OwnedRoutine.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class ChatMessageItem;
class Panel;

class GameRoom : public engine::Component {
    LUDO_COMPONENT(GameRoom)
  public:
    GameRoom() = default;
    // A copy keeps the scene fields and none of the subscriptions or routines.
    GameRoom(const GameRoom& other);
    ~GameRoom() override;

    std::vector<DiceColoredSprite> diceSpriteList;
    std::vector<DiceAnimSprite> diceAnimSprite;
    engine::Text* versionText = nullptr;
    engine::Text* roomIdText = nullptr;
    engine::Text* timeText = nullptr;
    engine::Text* gameTypeText = nullptr;
    engine::Text* pingText = nullptr;
    engine::Text* missTurnText = nullptr;
    engine::Text* tournamentTimerText = nullptr;
    engine::GameObject* tournamentTimerObject = nullptr;
    engine::GameObject* missObject = nullptr;
    engine::GameObject* connectionLostPopUp = nullptr;  // the scene's own reconnecting panel
    engine::GameObject* preBuildDice = nullptr;         // the admin dice panel
    Panel* exitPanel = nullptr;
    engine::GameObject* weakConnectionObject = nullptr;
    engine::GameObject* weakSmallObject = nullptr;
    engine::GameObject* poorConenctionObject = nullptr;
    engine::GameObject* poorSmallObject = nullptr;
    float reconnectionNoPingThreshold = 7;  // seconds without a pong before the link is dropped
    int weakValue = 500;                    // milliseconds of lag from which the ping turns yellow
    int poorValue = 800;                    // and red
    bool isWeakAnim = false;
    bool weakWait = false;
    bool isPoorAnim = false;
    bool poorWait = false;

    // True while the app is in the background and until the next full game state arrives: every
    // command but "getInfo" is dropped and no turn is handed back. The board reads the same flag.
    static inline bool& isPause = GameRoomState::isPause;

    // Raised after the record of the same command was filled (onWinner 1.5 s after "winner").
    static inline engine::Event<> OnInfoLoaded;
    static inline engine::Event<> OnTurnLoaded;
    static inline engine::Event<> OnGetDice;
    static inline engine::Event<> onWinner;
    static inline engine::Event<> OnMissCountLoaded;
    static inline engine::Event<> OnCollectBoot;

    // The room component of the loaded scene, found on first use; null when there is none.
    static GameRoom* instance();

    // The still face `face` in colour `colour`: the first diceSpriteList entry of that colour and
    // in it the first picture numbered `face`; empty when either is missing.
    std::string GetSprite(int face, int colour) const;
    // The same over diceAnimSprite, for frame `frame` of the rolling dice.
    std::string GetAnimSprite(int frame, int colour) const;
    // The number of diceAnimSprite entries.
    int GetAnimDiceLength() const;

    // Sends "BetPlaced" (no screen calls it).
    static void BetPlace(const std::string& playerName, int tokenNumber, int diceNumber, bool isPlayer);
    // The blocking popup that ends the visit: "Warning", `message`, "Ok"; the button leaves the
    // room and loads "Lobby".
    void RoomFull(const std::string& message);

    // For the buttons of the scene's panels.
    void OnLoadLobby();     // "Leave Manual", process "lea", then the one way out of the room
    void Quit();            // quits the application
    void OnRetry();         // adds the loading process "connect"
    void MoveLobbyError();  // loads "Lobby"
    // The connection banners: each shows at most once per 10 seconds; the large banner only the
    // first time.
    void ShowWeakAnimation();
    void ShowPoorAnimation();
    // Starts the second reconnect chain at its encryption step.
    void Encrypt();

    // The handlers of the server link's events.
    void OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room);
    void CheckConnection(int lag);
    void OnConnectionLost(const std::string& error);
    void OnPublicMsg(const std::string& sender, const std::string& msg, const gs::RoomPtr& room);
    // Sends the chosen phrase as a public message of the room.
    void SendMsg(ChatMessageItem* item);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

  private:
    // What the back key does over the bare board.
    void OpenExitPanel();
    BackButtonHandler::FunctionId backEntry_;
    // Handlers of the commands the server sends into the room.
    void HandleInfo(const gs::Params& p, const std::string& cmd);
    void HandleTurnStatus(const gs::Params& p);
    void HandleDiceNumber(const gs::Params& p);
    void HandleWinner(const gs::Params& p);
    void HandlePlayCom(const gs::Params& p);
    void HandleJoined();
    void HandleWaitCounter(const gs::Params& p);
    void HandleTurnMiss(const gs::Params& p);
    void HandleCollectBoot(const gs::Params& p);
    void HandleRemoveUser(const gs::Params& p);
    void HandleTournamentTimer(const gs::Params& p);

    // Joining, the room-joined step and the connection (GameRoomConnection.cpp).
    void JoinAtStart();
    void OnRoomJoin();
    void StartReconnect(bool atSceneStart);
    engine::Routine Watchdog();
    engine::Routine Reconnect(bool atSceneStart);
    engine::Routine Banner(bool weak);
    engine::Routine VerifyConnection(double delay);
    void ChainConnect();
    void ChainLogin();
    void ChainJoinRoom();
    void RestartVerifyConnectionLater();

    void SetGameTypeText(const std::string& gameType);

    OwnedRoutine watchdog_;
    OwnedRoutine reconnect_;
    OwnedRoutine weakBanner_;
    OwnedRoutine poorBanner_;
    OwnedRoutine verify_;
    void Unsubscribe();

    Subscription<const std::string&, const gs::Params&, const gs::RoomPtr&> responses_;
    Subscription<const std::string&> lost_;
    Subscription<const std::string&, const std::string&, const gs::RoomPtr&> publicMessages_;
    Subscription<int> pongs_;
    Subscription<ChatMessageItem*> chat_;
    bool hooksSet_ = false;
};
