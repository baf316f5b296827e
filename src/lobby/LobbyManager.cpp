#include "lobby/LobbyManager.h"

#include <memory>

#include "account/SessionEnd.h"
#include "account/SessionToken.h"
#include "core/ConnectionWatchdog.h"
#include "core/ServerLink.h"
#include "lobby/LobbyRecords.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "services/BackButton.h"
#include "services/Download.h"
#include "services/GameAssetBundle.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "services/localization/Localization.h"
#include "ui/panels/Panel.h"
#include "util/CommonHost.h"
#include "util/FormattedString.h"
#include "util/SessionRecords.h"
#include "util/Settings.h"

namespace {

constexpr const char* kUserDetails = "ud";
constexpr const char* kAdminTables = "atd";
constexpr const char* kPing = "p";
constexpr const char* kSignOut = "lo";
constexpr const char* kTransactions = "getUserTransaction";
constexpr const char* kGameInProgress = "gip";
// Not a server command: the name of a busy entry, which OnConnectionLost uses to remove what
// OnRetry added.
constexpr const char* kReconnectProcess = "reconnect";
constexpr const char* kHidden = "HIDDEN";

void FillTexts(const std::vector<engine::Text*>& views, const std::string& text) {
    for (engine::Text* view : views) {
        if (view) view->SetText(text);
    }
}

std::string TwoDecimals(double value) { return util::FormatFixed(value, 2); }

// With no record yet the answer is false, so live-user objects are not hidden before "ud" arrives.
bool IsInternalUser() {
    const auto& user = UserStats::userDetail;
    return user && (user->isTestUser || user->isAdminUser);
}

// The account to log in again as: the user record's name, else the one remembered on the device
// (a lobby opened directly, before any record arrived).
std::string LoginName() {
    if (UserStats::userDetail && !UserStats::userDetail->username.empty()) return UserStats::userDetail->username;
    return engine::KeyValueStore::Instance().GetString(StoreKeys::kUsername);
}

void OpenIfSet(const std::string& link) {
    if (!link.empty()) engine::Application::OpenURL(link);
}

std::vector<std::string> StringArray(const gs::Params& params, const char* key) {
    return params.GetUtfStringArray(key).ValueOr(std::vector<std::string>());
}

}  // namespace

void LobbyManager::VisitRefs(const engine::RefVisitor& v) {
    for (auto* views :
         {&usernameText, &contactNumberText, &amountText, &withdrawAmountText, &totalAmountText, &nicknameText}) {
        for (auto*& view : *views) v(view);
    }
    for (auto*& object : liveUserObjects) v(object);
    v(shopPanel);
    v(bonusPanel);
    v(voteObject);
    v(lobbyBanner);
    v(leaderboardBanner);
    v(transactionTemplate);
    v(transactionParent);
}

// ---- Lifecycle ----

void LobbyManager::OnEnable() {
    // A board asset bundle of the last table is let go; what was loaded from it stays.
    GameStats::loadedBundle.reset();
    responseListener_ = ServerLink::ExtensionResponseReceived.AddListener(
        [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room) {
            OnExtensionResponseRecieved(cmd, params, room);
        });
    lostListener_ =
        ServerLink::ConnectionToServerLost.AddListener([this](const std::string& reason) { OnConnectionLost(reason); });
    SendUserDetailRequest();
    pingRoutine_ = StartCoroutine(PingRoutine());
    // At the bottom of the back-key stack: only when no page, panel or popup is open over the home
    // page does back ask whether to quit.
    BackButtonHandler::Remove(backEntry_);
    backEntry_ = BackButtonHandler::Register([] { AskToExit(); });
    HideLiveUserObjectsForInternalUsers();
    SendTransactionRequest();
    ServerLink::SendRoomSubscriptionToRoom(kRoomGroup);
    // Opened straight away (at start-up, or after the connection went while another scene was
    // up): nothing above reached the server, so the lobby logs in again on its own.
    if (!ServerLink::loggedIn()) OnRetry();
}

void LobbyManager::OnDisable() {
    BackButtonHandler::Remove(backEntry_);
    backEntry_ = {};
    ServerLink::ExtensionResponseReceived.RemoveListener(responseListener_);
    ServerLink::ConnectionToServerLost.RemoveListener(lostListener_);
}

void LobbyManager::Start() {
    // The flag is cleared once seen, even when there is no panel, so one request opens the shop at
    // most once.
    if (GameStats::showShop) {
        if (shopPanel) shopPanel->Activate();
        GameStats::showShop = false;
    }
}

void LobbyManager::AskToExit() {
    Popup::Show(
        "Exit?", "Are you sure want to exit?", "Yes", [] { engine::Application::Quit(); }, "No",
        [] { Popup::Dismiss(); });
}

void LobbyManager::OnApplicationFocus(bool focused) {
    // Pings at once on return instead of waiting up to 30 seconds for the routine's next turn.
    if (focused) ServerLink::SendExtensionRequest(kPing, gs::Params());
}

engine::Routine LobbyManager::PingRoutine() {
    while (true) {
        ServerLink::SendExtensionRequest(kPing, gs::Params());
        co_await engine::WaitForSeconds(kPingSeconds);
    }
}

void LobbyManager::SendUserDetailRequest() {
    // The busy entry is added before the request and taken away by HandleUserDetail, even when the
    // record turns out unreadable.
    LoadingIndicator::StaticInstance()->AddProccess(kUserDetails, kHidden);
    ServerLink::SendExtensionRequest(kUserDetails, gs::Params());
}

void LobbyManager::SendTransactionRequest() {
    gs::Params params;
    params.SetUtfString("u", LoginName());
    ServerLink::SendExtensionRequest(kTransactions, params);
}

void LobbyManager::HideLiveUserObjectsForInternalUsers() {
    // Only ever hides: for an ordinary user the objects stay as they are, and nothing here shows
    // them again.
    if (!IsInternalUser()) return;
    for (engine::GameObject* object : liveUserObjects) {
        if (object) object->SetActive(false);
    }
}

// ---- Server answers ----

void LobbyManager::OnExtensionResponseRecieved(const std::string& cmd, const gs::Params& params, const gs::RoomPtr&) {
    if (cmd == kUserDetails) {
        HandleUserDetail(params);
    } else if (cmd == kAdminTables) {
        HandleAdminTableDetail(params);
    } else if (cmd == kTransactions) {
        HandleTransaction(params);
    } else if (cmd == kGameInProgress) {
        HandleGameInProgress(params);
    }
}

// The server says the player still holds a seat in a running game (after the user details, when the app
// was closed or the connection lost while it played): offered once per game, since the turns go on
// without the player.
void LobbyManager::HandleGameInProgress(const gs::Params& params) {
    const std::string room = params.GetUtfString("room").ValueOr("");
    if (room.empty() || room == declinedGameRoom) return;
    const bool contest = params.GetBool("contest").ValueOr(false);
    Popup::Show(
        "Game in progress", Localization::GetString("Your game is still on. Go back to your table?"),
        Localization::GetString("Rejoin"),
        [room, contest] {
            GameStats::roomToJoin = room;
            UserStats::stopwatch.Restart();
            engine::Log::Info("rejoining the game in room " + room);
            engine::Engine::Current()->LoadSceneAsync(contest ? "Tournament" : "Ludo");
        },
        Localization::GetString("Not now"), [room] { declinedGameRoom = room; });
}

void LobbyManager::HandleUserDetail(const gs::Params& params) {
    LoadingIndicator::StaticInstance()->AutoRemoveLoader();
    auto user = std::make_shared<UserDetail>();
    if (UserDetail::FromText(params.GetUtfString("d").ValueOr(""), user.get())) {
        UserStats::userDetail = std::move(user);
    } else {
        engine::Log::Warning("user details: \"d\" is not a JSON object; the record is kept");
    }
    UserStats::assetBundleHandler =
        std::make_shared<GameAssetBundle>(GameAssetBundle::Parse(params.GetUtfString("bv").ValueOr("")));
    UserStats::loginData =
        std::make_shared<LoadDailyLoginData>(LoadDailyLoginData::FromText(params.GetUtfString("dld").ValueOr("")));
    if (params.GetBool("shBo").ValueOr(false) && bonusPanel) bonusPanel->Activate();
    playerDataUpdated.Invoke();
    if (transactionTemplate) transactionTemplate->SetActive(false);
    PopulateUserData();
    // The record tells whether the user is an internal one, who sees no banners and no live-user
    // objects. Each answer (the first of a visit, and the one after every reconnection) asks again for
    // a banner that has not arrived, so a download that failed while the network was away is retried.
    HideLiveUserObjectsForInternalUsers();
    DownloadLobbyBannerAd();
    DownloadLeaderboardBannerAd();
}

void LobbyManager::PopulateUserData() {
    const auto& user = UserStats::userDetail;
    if (!user) return;
    FillTexts(usernameText, user->username);
    FillTexts(contactNumberText, user->number);
    // With amount 120.5 and withdrawAmount 30 the views read "120.50", "30.00" and, from the sum,
    // "150.50".
    FillTexts(amountText, TwoDecimals(user->amount));
    FillTexts(withdrawAmountText, TwoDecimals(user->withdrawAmount));
    FillTexts(totalAmountText, TwoDecimals(user->amount + user->withdrawAmount));
    FillTexts(nicknameText, user->nickName);
}

void LobbyManager::HandleAdminTableDetail(const gs::Params& params) {
    // A list missing from the push becomes empty instead of keeping its old entries, so each push
    // has to carry all five.
    UserStats::classicTable = StringArray(params, "cl");
    UserStats::scoreTable = StringArray(params, "sc");
    UserStats::quickTable = StringArray(params, "qi");
    UserStats::turboTable = StringArray(params, "t");
    UserStats::ninjaTable = StringArray(params, "ni");

    // Links and limits, too, are overwritten by whatever the text yields, even when the field is
    // missing; only the content record below is spared.
    const LoadLink link = LoadLink::FromText(params.GetUtfString("link").ValueOr(""));
    UserStats::youtubeLink = link.youtubeLink;
    UserStats::whatsAppLink = link.whatsAppLink;
    UserStats::gameRuleLink = link.gameRuleLink;
    UserStats::privacyPolicyLink = link.privacyPolicyLink;
    UserStats::termsAndConditionLink = link.termsAndConditionLink;
    UserStats::contactUsLink = link.contactUsLink;

    const LoadLimitData limit = LoadLimitData::FromText(params.GetUtfString("limit").ValueOr(""));
    UserStats::minDeposit = limit.minDeposit;
    UserStats::maxDeposit = limit.maxDeposit;
    UserStats::minWithdraw = limit.minWithdraw;
    UserStats::maxWithdraw = limit.maxWithdraw;
    UserStats::withdrawalCommission = limit.withdrawalCommission;
    UserStats::withdrawalCommissionAboveThousand = limit.withdrawalCommissionAbove;

    // The content record is optional: without it the shared text stays as it was.
    if (auto content = params.GetUtfString("content")) {
        LoadContent record;
        if (LoadContent::FromText(*content, &record)) UserStats::whatsappContent = record.whatsappContent;
    }
    // Comes last because GameSelectionManager rebuilds its rows from the lists when this is
    // raised.
    OnAdminTableUpdate.Invoke();
}

// The params are handed on by reference and nothing is kept here, so a listener must copy what it
// needs beyond the call.
void LobbyManager::HandleTransaction(const gs::Params& params) { OnTransactionsReceived.Invoke(params); }

// ---- Silent reconnection ----

void LobbyManager::OnConnectionLost(const std::string& reason) {
    if (sessionEnded_) return;
    LoadingIndicator::StaticInstance()->RemoveProccess(kReconnectProcess);
    if (SessionEnd::React(ConnectionWatchdog::OnLoss(reason), reason)) {
        sessionEnded_ = true;
        connection_.Stop();
        return;
    }
    OnRetry();
}

void LobbyManager::OnRetry() {
    if (sessionEnded_) return;
    LoadingIndicator::StaticInstance()->AddProccess(kReconnectProcess, kHidden);
    connection_.Restart(this, ConnectionRoutine());
}

bool LobbyManager::reconnecting() const { return connection_.running(); }

engine::Routine LobbyManager::ConnectionRoutine() {
    // Keeps trying with no message, about once a second plus the time each attempt takes.
    while (true) {
        auto outcome = std::make_shared<ConnectionWatchdog::Outcome>();
        engine::Routine attempt = ConnectionWatchdog::Reconnect(LoginName(), SessionToken::Current(), outcome);
        co_await attempt;
        if (outcome->ok) break;
        // A refusal is final: the player is told (and sent to sign in) instead of a retry.
        if (SessionEnd::React(ConnectionWatchdog::OnAttempt(*outcome), outcome->error)) {
            sessionEnded_ = true;
            co_return;
        }
        // The probe of an unreachable network fails at once (the other steps wait a second
        // before connecting); a pause keeps it from being asked every frame.
        if (outcome->step == ConnectionWatchdog::Step::Probe) co_await engine::WaitForSeconds(1);
    }
    LoadingIndicator::StaticInstance()->AutoRemoveLoader();
    ServerLink::SendExtensionRequest(kUserDetails, gs::Params());
    // A fresh connection knows no room group and no history: ask again for both.
    ServerLink::SendRoomSubscriptionToRoom(kRoomGroup);
    SendTransactionRequest();
}

// ---- Controls ----

void LobbyManager::Logout() {
    // The server is told first, so that the session token stops working there too (a copy of it opens
    // nothing afterwards); the frames go out in order, so it hears this before the zone logout.
    if (const std::string token = SessionToken::Current(); !token.empty() && ServerLink::connected()) {
        gs::Params signOut;
        signOut.SetUtfString("tk", token);
        ServerLink::SendExtensionRequest(kSignOut, signOut);
    }
    engine::KeyValueStore::Instance().DeleteAll();
    SessionToken::ForgetInMemory();
    auto toLogin = [] { engine::Engine::Current()->LoadScene("Login"); };
    ServerLink::Logout(toLogin, [toLogin](const std::string&) { toLogin(); });
}

// Opens the server's youtubeLink, while OpenYoutube takes its address from the deployment
// settings.
void LobbyManager::OpenTelegram() { OpenIfSet(UserStats::youtubeLink); }
void LobbyManager::OpenYoutube() { OpenIfSet(app::Settings::Current().links.videoChannel); }
void LobbyManager::OpenWhatsappLink() { OpenIfSet(UserStats::whatsAppLink); }
void LobbyManager::OpenGameRuleLink() { OpenIfSet(UserStats::gameRuleLink); }
void LobbyManager::OpenPrivacyPolicyLink() { OpenIfSet(UserStats::privacyPolicyLink); }
void LobbyManager::OpenTermsAndCondition() { OpenIfSet(UserStats::termsAndConditionLink); }
void LobbyManager::OpenContactUsLink() { OpenIfSet(UserStats::contactUsLink); }
void LobbyManager::OpenWebsite() { OpenIfSet(app::Settings::Current().links.website); }

void LobbyManager::OpenGmailLink() {
    OpenIfSet("mailto:" + app::Settings::Current().links.supportEmail + "?subject=&body=");
}

void LobbyManager::OnVoteClick() {
    if (voteObject && !voteObject->activeSelf()) voteObject->SetActive(true);
}

void LobbyManager::DownloadLobbyBannerAd() {
    DownloadBanner(lobbyBanner, "/load/banner_lobby.png", &LobbyManager::lobbyBannerState_);
}
void LobbyManager::DownloadLeaderboardBannerAd() {
    DownloadBanner(leaderboardBanner, "/load/banner_leaderboard.png", &LobbyManager::leaderboardBannerState_);
}

void LobbyManager::DownloadBanner(engine::Image* view, const std::string& path, BannerState LobbyManager::*state) {
    if (IsInternalUser() || !view || this->*state != BannerState::Missing) return;
    this->*state = BannerState::Loading;
    // The callbacks may outlive the lobby (downloads run on the shared host), so they reach the
    // state through the component's reference.
    auto settle = [self = ComponentRef<LobbyManager>(this), state](BannerState now) {
        if (LobbyManager* lobby = self.get()) lobby->*state = now;
    };
    Download::Image::ToSpriteCallback(
        app::Settings::Current().webHost + path,
        [target = ComponentRef<engine::Image>(view), settle](const Download::Sprite& sprite) {
            engine::Image* image = target.get();
            if (!image || sprite.empty() || sprite == Download::Image::TransparentSprite()) {
                settle(BannerState::Missing);
                return;
            }
            image->sprite = sprite;
            image->gameObject()->SetActive(true);
            settle(BannerState::Shown);
        },
        Download::Cache::Off, [settle](const std::string&) { settle(BannerState::Missing); }, defaultBannerSprite);
}
