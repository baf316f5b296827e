#pragma once

#include <string>
#include <vector>

#include "core/ConnectionWatchdog.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Event.h"
#include "platform/gameserver/Entities.h"
#include "services/BackButton.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine
namespace gs {
class Params;
}
class Panel;

// The lobby hub: asks for the signed-in user's record ("ud") and shows name, number and
// balances; stores the table lists, links and limits the server pushes ("atd"); keeps the session
// alive with "p" every 30 seconds; reconnects silently when the connection drops; and offers
// logout, the outbound links, the banners and the exit prompt of the back key.
//
// The lobby's other panels refresh from two static events raised with no arguments:
//
//     auto id = LobbyManager::playerDataUpdated.AddListener([this] { Show(*UserStats::userDetail); });
//     LobbyManager::OnAdminTableUpdate.AddListener([this] { Rebuild(UserStats::classicTable); });
class LobbyManager : public engine::Component {
    LUDO_COMPONENT(LobbyManager)
  public:
    // Views filled from the user record; empty slots are skipped.
    std::vector<engine::Text*> usernameText;
    std::vector<engine::Text*> contactNumberText;
    std::vector<engine::Text*> amountText;          // deposit balance, two decimals
    std::vector<engine::Text*> withdrawAmountText;  // winnings, two decimals
    std::vector<engine::Text*> totalAmountText;     // both, two decimals
    std::vector<engine::Text*> nicknameText;
    // Hidden for test and admin users.
    std::vector<engine::GameObject*> liveUserObjects;
    Panel* shopPanel = nullptr;
    Panel* bonusPanel = nullptr;
    engine::GameObject* voteObject = nullptr;
    engine::Image* lobbyBanner = nullptr;
    engine::Image* leaderboardBanner = nullptr;
    std::string defaultBannerSprite;
    // The transaction list's row template and parent (the history panel fills them).
    engine::GameObject* transactionTemplate = nullptr;
    engine::GameObject* transactionParent = nullptr;

    // After every "ud" answer has been stored.
    static inline engine::Event<> playerDataUpdated;
    // After every "atd" push has been stored.
    static inline engine::Event<> OnAdminTableUpdate;
    // The "getUserTransaction" answer, for the transaction history.
    static inline engine::Event<const gs::Params&> OnTransactionsReceived;

    // Seconds between two keep-alive pings.
    static constexpr double kPingSeconds = 30;
    // The room group whose rooms give the tables' player counts.
    static constexpr const char* kRoomGroup = "default";

    // ---- Controls ----

    // Clears the whole device store, logs out and loads "Login" (also when the logout fails).
    void Logout();
    // The server-given links open when they are not empty; the others are deployment settings.
    void OpenTelegram();
    void OpenYoutube();
    void OpenWhatsappLink();
    void OpenGameRuleLink();
    void OpenPrivacyPolicyLink();
    void OpenTermsAndCondition();
    void OpenContactUsLink();
    void OpenGmailLink();
    void OpenWebsite();
    void OnVoteClick();
    void DownloadLobbyBannerAd();
    void DownloadLeaderboardBannerAd();

    // ---- Server answers ----

    void OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room);
    void HandleUserDetail(const gs::Params& params);
    void HandleAdminTableDetail(const gs::Params& params);
    void HandleTransaction(const gs::Params& params);
    void HandleGameInProgress(const gs::Params& params);
    // The running game the player chose not to go back to (asked once per game).
    static inline std::string declinedGameRoom;
    // Fills the text views from UserStats::userDetail.
    void PopulateUserData();

    // Starts (or restarts) the silent reconnection, the busy process "reconnect" showing meanwhile.
    // Nothing once the session has ended for good (taken over elsewhere or refused).
    void OnRetry();
    bool reconnecting() const;

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnApplicationFocus(bool focused) override;

  private:
    // What the back key does on the bare home page: the exit prompt.
    static void AskToExit();
    BackButtonHandler::FunctionId backEntry_;
    void OnConnectionLost(const std::string& reason);
    void SendUserDetailRequest();
    void SendTransactionRequest();
    void HideLiveUserObjectsForInternalUsers();
    // Where a banner's picture stands: not asked yet (or its download failed), on its way, or shown.
    enum class BannerState { Missing, Loading, Shown };
    void DownloadBanner(engine::Image* view, const std::string& path, BannerState LobbyManager::*state);
    engine::Routine PingRoutine();
    engine::Routine ConnectionRoutine();

    int responseListener_ = 0;
    int lostListener_ = 0;
    engine::RoutineHandle pingRoutine_;
    RestartableRoutine connection_;
    BannerState lobbyBannerState_ = BannerState::Missing;
    BannerState leaderboardBannerState_ = BannerState::Missing;
    // The server ended the session in a way a reconnection must not undo; the player was told.
    bool sessionEnded_ = false;
};
