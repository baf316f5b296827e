// The lobby hub against the scripted peer: what it asks for when it opens, how it shows the user
// record and stores the table lists, links and limits, its keep-alive, back key, links, banners,
// logout and silent reconnection.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LobbyFixture.h"
#include "app/Settings.h"
#include "core/ServerLink.h"
#include "lobby/LobbyManager.h"
#include "platform/device/Display.h"
#include "platform/engine/Application.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/web/Web.h"
#include "services/GameAssetBundle.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"

namespace lobby_test {
namespace {

using gs::test::ReceivedFrame;

std::vector<std::string> Texts(const std::vector<engine::Text*>& views) {
    std::vector<std::string> out;
    for (auto* view : views) out.push_back(view ? view->text : "<none>");
    return out;
}

// Composes the payload of an "atd" push. Each table is a JSON string inside a string array, and
// "link" and "limit" are JSON objects sent as strings. "qi" is left empty on purpose of the
// checks: one list must come out empty while the other four get one table each. A null content
// leaves the field out altogether, which is not the same as sending an empty one.
gs::Params AdminTables(const std::string& whatsAppLink, const char* content) {
    gs::Params atd;
    atd.SetUtfStringArray("cl", {R"({"boot":1,"commission":10,"totalPlayer":2,"totalWinPlayer":1})"})
        .SetUtfStringArray("sc", {R"({"boot":2,"commission":15,"totalPlayer":2,"totalWinPlayer":1})"})
        .SetUtfStringArray("qi", {})
        .SetUtfStringArray("t", {R"({"boot":5,"commission":20,"totalPlayer":2,"totalWinPlayer":1})"})
        .SetUtfStringArray("ni", {R"({"boot":20,"commission":20,"totalPlayer":2,"totalWinPlayer":1})"})
        .SetUtfString("link", nlohmann::json{{"youtubeLink", "http://v.example/tube"},
                                             {"whatsAppLink", whatsAppLink},
                                             {"gameRuleLink", "http://v.example/rules"},
                                             {"privacyPolicyLink", "http://v.example/privacy"},
                                             {"termsAndConditionLink", "http://v.example/terms"},
                                             {"contactUsLink", "http://v.example/contact"}}
                                  .dump())
        .SetUtfString("limit", R"({"minDeposit":10,"maxDeposit":10000,"minWithdraw":100,"maxWithdraw":5000,)"
                               R"("withdrawalCommission":1.5,"withdrawalCommissionAbove":2.5})");
    if (content) atd.SetUtfString("content", content);
    return atd;
}

class LobbyManagerTest : public LobbyTest {
  protected:
    // The base SetUp empties the store, so the remembered account can only be written after it.
    // Logout, reconnection and automatic sign-in are checked against these two values.
    void SetUp() override {
        LobbyTest::SetUp();
        engine::KeyValueStore::Instance().SetString("username", kUser);
        engine::KeyValueStore::Instance().SetString("tk", kToken);
    }
    // Looks the component up on each call, so the result is null until OpenLobby has built the
    // scene.
    LobbyManager* lobby() const { return Get<LobbyManager>("LobbyManager"); }
};

TEST_F(LobbyManagerTest, OpeningAsksForDetailsAndHistoryPingsAndSubscribesToTheRoomGroup) {
    LogIn();
    OpenLobby();
    // Nothing has pushed the "ud" answer yet, so the indicator must still be waiting for it.
    EXPECT_TRUE(LoadingIndicator::StaticInstance()->IsPending("ud"));
    // With the marker received, the counts below are final for what opening sent: a doubled "ud"
    // or ping would show up as 2.
    SyncWithPeer();
    EXPECT_EQ(CountExtensions("ud"), 1u);
    EXPECT_EQ(CountExtensions("p"), 1u);
    const auto history = peer.WaitFor([](const ReceivedFrame& f) { return IsExtension(f, "getUserTransaction"); });
    ASSERT_TRUE(history.has_value());
    // The command's own parameters are nested in "p"; the user name is inside them, not at the top
    // of the frame.
    EXPECT_EQ(history->params.GetParams("p").ValueOr(gs::Params()).GetUtfString("u").ValueOr(""), kUser);
    const auto group = peer.WaitForOp(gs::ClientOp::SubscribeGroup);
    ASSERT_TRUE(group.has_value());
    EXPECT_EQ(group->params.GetUtfString("g").ValueOr(""), "default");
}

// One user record and the texts expected for it. The total is the sum of both amounts: 100 and
// 25.5 give "125.50".
struct BalanceCase {
    double amount;
    double withdrawAmount;
    const char* amountText;
    const char* withdrawText;
    const char* totalText;
};

class BalanceTest : public LobbyManagerTest, public testing::WithParamInterface<BalanceCase> {};

// Pushes one record and checks each group of views that the lobby fills from it. The expected
// vectors also fix how many views a group has: one for the amount, two for each of the others.
TEST_P(BalanceTest, UserDetailsFillEveryViewWithTwoDecimals) {
    const BalanceCase& c = GetParam();
    LogIn();
    OpenLobby();
    int updates = 0;
    const int id = LobbyManager::playerDataUpdated.AddListener([&] { ++updates; });
    UserRecord record;
    record.amount = c.amount;
    record.withdrawAmount = c.withdrawAmount;
    ShowUserDetails(record);
    // The event is process-wide and the listener refers to a local counter, so it must be removed
    // before the test returns.
    LobbyManager::playerDataUpdated.RemoveListener(id);

    // One answer must raise the event once; a second call would mean that listeners redo their
    // work.
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->busy());
    LobbyManager* l = lobby();
    ASSERT_EQ(l->totalAmountText.size(), 2u);  // header and wallet
    EXPECT_EQ(Texts(l->amountText), std::vector<std::string>{c.amountText});
    // The wallet page and the withdrawal form.
    EXPECT_EQ(Texts(l->withdrawAmountText), (std::vector<std::string>{c.withdrawText, c.withdrawText}));
    EXPECT_EQ(Texts(l->totalAmountText), (std::vector<std::string>{c.totalText, c.totalText}));
    EXPECT_EQ(Texts(l->nicknameText), (std::vector<std::string>{"Asha", "Asha"}));
    EXPECT_EQ(Texts(l->usernameText), (std::vector<std::string>{kUser, kUser}));
    EXPECT_EQ(Texts(l->contactNumberText), (std::vector<std::string>{"9876543210", "9876543210"}));
    // These come from the fixed "bv" and "dld" parts of PushUserDetails: ludo version 3 and a list
    // with a single day.
    ASSERT_TRUE(UserStats::assetBundleHandler);
    EXPECT_EQ(UserStats::assetBundleHandler->ludo, 3);
    ASSERT_TRUE(UserStats::loginData);
    EXPECT_EQ(UserStats::loginData->dailylogindata.size(), 1u);
}

// The last case covers rounding: as doubles, 0.1 + 0.2 is slightly more than 0.3, and the view
// must still read "0.30". The middle one has nothing to withdraw, which must show as "0.00" and
// not as an empty text.
INSTANTIATE_TEST_SUITE_P(Amounts, BalanceTest,
                         testing::Values(BalanceCase{100, 25.5, "100.00", "25.50", "125.50"},
                                         BalanceCase{12.5, 0, "12.50", "0.00", "12.50"},
                                         BalanceCase{0.1, 0.2, "0.10", "0.20", "0.30"}));

// Sends the admin tables twice, first with a "content" field and then without, to separate what
// each push replaces from what survives it.
TEST_F(LobbyManagerTest, TablesLinksAndLimitsAreStoredAndContentWithoutARecordKeepsTheOldText) {
    LogIn();
    OpenLobby();
    int updates = 0;
    const int id = LobbyManager::OnAdminTableUpdate.AddListener([&] { ++updates; });

    Push("atd", AdminTables("https://wa.me/1", R"({"whatsappContent":"Join me!"})"));
    // The counter is the signal that the whole push has been handled, so the stored values can be
    // read right after it.
    ASSERT_TRUE(StepUntil([&] { return updates == 1; }));
    EXPECT_EQ(UserStats::classicTable.size(), 1u);
    EXPECT_EQ(UserStats::scoreTable.size(), 1u);
    EXPECT_TRUE(UserStats::quickTable.empty());
    EXPECT_EQ(UserStats::turboTable.size(), 1u);
    EXPECT_EQ(UserStats::ninjaTable.size(), 1u);
    EXPECT_EQ(UserStats::whatsAppLink, "https://wa.me/1");
    EXPECT_EQ(UserStats::contactUsLink, "http://v.example/contact");
    EXPECT_EQ(UserStats::minDeposit, 10);
    EXPECT_EQ(UserStats::maxWithdraw, 5000);
    EXPECT_DOUBLE_EQ(UserStats::withdrawalCommission, 1.5);
    // Sent as "withdrawalCommissionAbove"; the key on the wire and the name of the field differ.
    EXPECT_DOUBLE_EQ(UserStats::withdrawalCommissionAboveThousand, 2.5);
    EXPECT_EQ(UserStats::whatsappContent, "Join me!");

    Push("atd", AdminTables("https://wa.me/2", nullptr));
    ASSERT_TRUE(StepUntil([&] { return updates == 2; }));
    LobbyManager::OnAdminTableUpdate.RemoveListener(id);
    // The changed link proves that the second push was really stored, so the old text below was
    // kept and not merely left unread.
    EXPECT_EQ(UserStats::whatsAppLink, "https://wa.me/2");
    EXPECT_EQ(UserStats::whatsappContent, "Join me!");
}

// Checks the ping count around the 30-second mark. Advance moves the manual clock, so no real time
// has to pass.
TEST_F(LobbyManagerTest, PingsEveryThirtySecondsAndWhenTheFocusReturns) {
    LogIn();
    OpenLobby();
    SyncWithPeer();
    ASSERT_EQ(CountExtensions("p"), 1u);
    // With the first frame of 1/60 s this makes about 29.52 s since opening, just short of the
    // interval; the next second brings it to about 30.52 s.
    engine.Advance(29.5);
    SyncWithPeer();
    EXPECT_EQ(CountExtensions("p"), 1u);
    engine.Advance(1);
    SyncWithPeer();
    EXPECT_EQ(CountExtensions("p"), 2u);

    // The engine clock does not advance here, so the third ping can only come from the focus
    // change.
    engine.SetFocused(false);
    engine.SetFocused(true);
    SyncWithPeer();
    EXPECT_EQ(CountExtensions("p"), 3u);
}

// Answers the question with "No" first, because "Yes" requests the end of the application. The
// second round also shows that the key works again after the popup was dismissed.
TEST_F(LobbyManagerTest, BackKeyAsksBeforeQuitting) {
    LogIn();
    OpenLobby();
    // A queued key takes effect in the next frame, hence the step before the popup is looked for.
    engine.input().QueueKey(engine::KeyCode::Escape);
    engine.Step(kFrame);
    ASSERT_TRUE(Popup::IsShowing());
    EXPECT_EQ(Popup::current.title, "Exit?");
    EXPECT_EQ(Popup::current.msg, "Are you sure want to exit?");
    EXPECT_EQ(Popup::current.btnsActionText, (std::vector<std::string>{"Yes", "No"}));

    // The argument is the index into btnsActionText: 1 is "No", 0 is "Yes".
    Popup::instance()->BtnPressed(1);
    EXPECT_FALSE(Popup::IsShowing());
    EXPECT_FALSE(engine::Application::quitRequested());

    engine.input().QueueKey(engine::KeyCode::Escape);
    engine.Step(kFrame);
    ASSERT_TRUE(Popup::IsShowing());
    Popup::instance()->BtnPressed(0);
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(LobbyManagerTest, ServerLinksOpenOnlyOnceTheServerSentThem) {
    LogIn();
    OpenLobby();
    LobbyManager* l = lobby();
    // SetUp has cleared the links, so these calls meet empty strings and must open nothing.
    l->OpenWhatsappLink();
    l->OpenTelegram();
    EXPECT_TRUE(engine::Application::openedLinks().empty());

    Push("atd", AdminTables("https://wa.me/1", nullptr));
    ASSERT_TRUE(StepUntil([] { return !UserStats::whatsAppLink.empty(); }));
    // The first six targets come from the "atd" push, the last three from the settings.
    // OpenTelegram opens the server's "youtubeLink", while OpenYoutube opens the channel from the
    // settings; mind this when changing either.
    const std::pair<void (LobbyManager::*)(), std::string> cases[] = {
        {&LobbyManager::OpenWhatsappLink, "https://wa.me/1"},
        {&LobbyManager::OpenTelegram, "http://v.example/tube"},
        {&LobbyManager::OpenGameRuleLink, "http://v.example/rules"},
        {&LobbyManager::OpenPrivacyPolicyLink, "http://v.example/privacy"},
        {&LobbyManager::OpenTermsAndCondition, "http://v.example/terms"},
        {&LobbyManager::OpenContactUsLink, "http://v.example/contact"},
        {&LobbyManager::OpenYoutube, app::Settings::Current().links.videoChannel},
        {&LobbyManager::OpenWebsite, app::Settings::Current().links.website},
        {&LobbyManager::OpenGmailLink, "mailto:" + app::Settings::Current().links.supportEmail + "?subject=&body="},
    };
    for (const auto& [open, link] : cases) {
        (l->*open)();
        ASSERT_FALSE(engine::Application::openedLinks().empty());
        EXPECT_EQ(engine::Application::openedLinks().back(), link);
    }
    // Nine cases and nine opened links: each call opened exactly one, and the two early calls
    // added none.
    EXPECT_EQ(engine::Application::openedLinks().size(), std::size(cases));
}

// The name becomes the suffix of the generated test name, so it must be unique and made of letters
// and digits.
struct InternalCase {
    const char* name;
    bool test;
    bool admin;
};

class InternalUserTest : public LobbyManagerTest, public testing::WithParamInterface<InternalCase> {};

// Either flag alone is enough to count as internal. Such users must start no banner download and
// see no cash buttons; for the plain player the same checks are turned round.
TEST_P(InternalUserTest, TestAndAdminUsersGetNoBannersAndNoLiveUserObjects) {
    const InternalCase& c = GetParam();
    const bool internal = c.test || c.admin;
    LogIn();
    OpenLobby();
    // The downloads the lobby starts by itself (the language list) are over first.
    ASSERT_TRUE(StepUntil([] { return engine::Web::Instance().runningCount() == 0; }));
    UserRecord record;
    record.isTestUser = c.test;
    record.isAdminUser = c.admin;
    ShowUserDetails(record);
    // The banner downloads start while the answer is handled, or not at all.
    EXPECT_EQ(engine::Web::Instance().runningCount(), internal ? 0u : 2u);
    EXPECT_EQ(Visible("addCashButton"), !internal);
    // activeSelf reads the object's own switch even when a parent page is hidden, whereas Visible
    // needs the whole chain of parents to be active.
    EXPECT_EQ(Object("depositButton")->activeSelf(), !internal);
    if (!internal) {
        ASSERT_TRUE(StepUntil([&] { return Visible("lobbyBanner"); }));
        EXPECT_FALSE(Get<engine::Image>("lobbyBanner")->sprite.empty());
        ASSERT_TRUE(StepUntil([&] { return Object("leaderboardBanner")->activeSelf(); }));
    } else {
        EXPECT_FALSE(Object("lobbyBanner")->activeSelf());
    }
}

// Covers the four combinations of the two flags, with the generator using the case name instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Users, InternalUserTest,
                         testing::Values(InternalCase{"Player", false, false}, InternalCase{"TestOnly", true, false},
                                         InternalCase{"AdminOnly", false, true}, InternalCase{"Both", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Goes through three rounds of user details: with the web host away, with it back, and with both
// banners already shown.
TEST_F(LobbyManagerTest, ABannerWhoseDownloadFailedIsAskedForAgainWithTheNextUserDetails) {
    LogIn();
    OpenLobby();
    ASSERT_TRUE(StepUntil([] { return engine::Web::Instance().runningCount() == 0; }));
    // The web host is away (nothing listens on port 1) when the first details arrive.
    app::Settings away = app::Settings::Current();
    // The port was picked at run time, so the address has to be kept to be able to put it back.
    const std::string webHost = away.webHost;
    away.webHost = "http://127.0.0.1:1";
    app::Settings::SetCurrent(away);
    ShowUserDetails(UserRecord{});
    ASSERT_TRUE(StepUntil([] { return engine::Web::Instance().runningCount() == 0; }));
    // The downloads' routines hear of the failure on the frame after.
    engine.Step(kFrame);
    // A failed download must leave the objects switched off rather than show an empty picture.
    EXPECT_FALSE(Object("lobbyBanner")->activeSelf());
    EXPECT_FALSE(Object("leaderboardBanner")->activeSelf());

    // Back again: the details that follow a reconnection bring both banners.
    away.webHost = webHost;
    app::Settings::SetCurrent(away);
    ShowUserDetails(UserRecord{});
    ASSERT_TRUE(StepUntil([&] { return Object("lobbyBanner")->activeSelf(); }));
    ASSERT_TRUE(StepUntil([&] { return Object("leaderboardBanner")->activeSelf(); }));
    EXPECT_FALSE(Get<engine::Image>("lobbyBanner")->sprite.empty());

    // A banner that is shown is not fetched again.
    ShowUserDetails(UserRecord{});
    EXPECT_EQ(engine::Web::Instance().runningCount(), 0u);
}

// The safe area reaches the canvas through its anchors, as a fraction of the screen: on a screen
// 1280 units high, 64 unsafe units at the top give anchorMax.y = 1216 / 1280 = 0.95. The lower
// corner stays at zero, since the cut-out is at the top.
TEST_F(LobbyManagerTest, TheScreenKeepsClearOfTheDisplaysNotch) {
    const engine::Vec2 screen = device::Display::ScreenSize();
    // A phone with a cut-out at the top: the top 64 units are not safe.
    device::Display::SetSafeArea(engine::Rect{0, 0, screen.x, screen.y - 64});
    LogIn();
    OpenLobby();
    engine::GameObject* canvas = Object("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->rect().anchorMin, (engine::Vec2{0, 0}));
    EXPECT_FLOAT_EQ(canvas->rect().anchorMax.y, (screen.y - 64) / screen.y);
    // Without an explicit safe area the canvas fills the screen again after one more frame. It
    // also keeps the notch, which is process-wide, from reaching later tests.
    device::Display::SetSafeArea(std::nullopt);
    engine.Step(kFrame);
    EXPECT_EQ(canvas->rect().anchorMax, (engine::Vec2{1, 1}));
}

TEST_F(LobbyManagerTest, LogoutClearsTheWholeStoreAndLoadsTheSignInScene) {
    auto& store = engine::KeyValueStore::Instance();
    // Two entries unrelated to the sign-in, so the check tells a full wipe from the removal of the
    // account alone.
    store.SetInt("apmus", 0);
    store.SetInt("referral", 1);
    LogIn();
    OpenLobby();
    lobby()->Logout();
    // Checked without a step in between: the store is emptied inside Logout itself and does not
    // wait for the server.
    EXPECT_TRUE(store.entries().empty());
    ASSERT_TRUE(peer.WaitForOp(gs::ClientOp::Logout).has_value());
    gs::Params left;
    left.SetUtfString("zn", GameStats::zone);
    // The test plays the server's part in the logout; the sign-in scene is awaited only once this
    // confirmation is on its way.
    peer.Push(0, gs::ServerOp::LogoutOk, left);
    ASSERT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Login"; }));
}

TEST_F(LobbyManagerTest, LogoutTellsTheServerToRevokeTheTokenBeforeTheZoneLogout) {
    LogIn();
    OpenLobby();
    lobby()->Logout();
    // One predicate matches both kinds of frame, so the result keeps their order of arrival and
    // frames[0] is the one sent first.
    const auto frames = peer.WaitForCount(
        [](const ReceivedFrame& f) { return IsExtension(f, "lo") || f.op == gs::ToWire(gs::ClientOp::Logout); }, 2);
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_TRUE(IsExtension(frames[0], "lo"));
    // Logout also empties the store that holds the token, yet the frame must still carry it.
    EXPECT_EQ(frames[0].params.GetParams("p").ValueOr(gs::Params()).GetUtfString("tk").ValueOr(""), kToken);
    EXPECT_EQ(frames[1].op, gs::ToWire(gs::ClientOp::Logout));
}

TEST_F(LobbyManagerTest, AFailedLogoutStillLoadsTheSignInScene) {
    OpenLobby();  // never connected: the logout fails with "Not Connected"
    lobby()->Logout();
    EXPECT_TRUE(engine::KeyValueStore::Instance().entries().empty());
    // No server answer is involved, so a single frame has to be enough to reach the sign-in scene.
    engine.Step(kFrame);
    EXPECT_EQ(engine.activeSceneName(), "Login");
}

// Drops the connection under an idle lobby and follows the recovery: indicator up, second login
// with the same account, details requested again, no popup.
TEST_F(LobbyManagerTest, ALostConnectionReconnectsSilentlyWithTheSessionTokenAndAsksForDetailsAgain) {
    LogIn();
    OpenLobby();
    ShowUserDetails(UserRecord{});
    ASSERT_FALSE(LoadingIndicator::StaticInstance()->busy());
    SyncWithPeer();  // the first "ud" has arrived before the connection goes

    peer.CloseClient(0);
    ASSERT_TRUE(StepUntil([] { return LoadingIndicator::StaticInstance()->IsPending("reconnect"); }));
    EXPECT_TRUE(Visible("LoadingIndicator"));
    // The count covers both connections, one "ud" from each. The limit is doubled to 20 s because
    // the link has to come back and log in first.
    ASSERT_TRUE(StepUntil([&] { return CountExtensions("ud") == 2; }, 20));
    EXPECT_FALSE(Popup::IsShowing());
    std::vector<ReceivedFrame> logins;
    for (const auto& f : peer.Frames())
        if (f.op == gs::ToWire(gs::ClientOp::Login)) logins.push_back(f);
    // The first login is the one made by LogIn, the second belongs to the reconnection and must
    // arrive on a new client number.
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_NE(logins[1].client, 0);
    EXPECT_EQ(logins[1].params.GetUtfString("un").ValueOr(""), kUser);
    EXPECT_EQ(logins[1].params.GetUtfString("pw").ValueOr(""), kToken);
    // No answer to the second "ud" has been pushed, so the repeated request must not keep the
    // indicator up.
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->busy());
    // The new connection subscribes to the room group again.
    ASSERT_TRUE(peer.WaitFor([&](const ReceivedFrame& f) {
                        return f.client == logins[1].client && f.op == gs::ToWire(gs::ClientOp::SubscribeGroup);
                    })
                    .has_value());
}

// Skips LogIn on purpose: the user name and token that SetUp stored must go out as "un" and "pw",
// and "ud" must follow without any input.
TEST_F(LobbyManagerTest, ALobbyOpenedWithoutALoginSignsInAsTheRememberedAccount) {
    OpenLobby();
    ASSERT_TRUE(StepUntil([&] { return CountExtensions("ud") == 1; }, 20));
    const auto login = peer.WaitForOp(gs::ClientOp::Login);
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->params.GetUtfString("un").ValueOr(""), kUser);
    EXPECT_EQ(login->params.GetUtfString("pw").ValueOr(""), kToken);
    PushUserDetails(UserRecord{});
    ASSERT_TRUE(StepUntil([&] { return TextOf("nicknameText") == "Asha"; }));
    // The details have been answered, so neither the sign-in nor the "ud" request may still hold
    // the indicator.
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->busy());
}

}  // namespace
}  // namespace lobby_test
