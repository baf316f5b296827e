// The lobby's profile: the statistics of the user record, the avatar views, and the three edits with
// their checks, the "uud" they send, and what the answer or a refusal does to the dialogs.

#include <nlohmann/json.hpp>

#include "LobbyFixture.h"
#include "account/AvatarSelection.h"
#include "account/Profile.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Toggle.h"
#include "services/Popup.h"
#include "services/audio/AudioPlayer.h"

namespace lobby_test {
namespace {

// Drives the profile screens of a logged-in lobby from both ends: a test pushes a "ud" record or a
// "uud" answer as the server would, or taps buttons and fills fields as the player would. Results
// are read from the scene, from Popup, from static state such as GameStats, and from the frames
// the scripted peer has recorded. Counts of sent requests are taken after SyncWithPeer(), because
// the peer receives them asynchronously. ShowRecord() comes before the edits, since the views and
// the avatar fallback depend on the stored record.
class ProfileTest : public LobbyTest {
  protected:
    void SetUp() override {
        LobbyTest::SetUp();
        LogIn();
        OpenLobby();
    }
    // Pushes a user record with these fields over a plain one and waits until it is stored.
    void ShowRecord(const nlohmann::json& fields = nlohmann::json::object()) {
        // Starting from a complete plain record means a field the caller leaves out returns to its
        // default instead of keeping the value of an earlier push.
        nlohmann::json d = nlohmann::json::parse(UserRecord{}.Json());
        d.update(fields);
        // The counter gives each push its own nickname ("Asha 1", then "Asha 2"), so the wait
        // below cannot be satisfied by the previous record. It is set after the update and
        // therefore overrides a nickName passed by the caller.
        d["nickName"] = "Asha " + std::to_string(++records_);
        gs::Params answer;
        answer.SetUtfString("d", d.dump()).SetUtfString("bv", "{}").SetUtfString("dld", "{}").SetBool("shBo", false);
        Push("ud", answer);
        const std::string nick = d["nickName"];
        // The null test covers the time before a first record is stored. ASSERT_TRUE in a helper
        // leaves just the helper, so a calling test runs on after a timeout.
        ASSERT_TRUE(StepUntil([&] { return UserStats::userDetail && UserStats::userDetail->nickName == nick; }));
    }
    // Collects the "uud" requests received so far, in the peer's order. One without a "p" block
    // still counts, as empty parameters, so the size remains a true count of requests.
    std::vector<gs::Params> Updates() const {
        std::vector<gs::Params> out;
        for (const auto& f : peer.Frames())
            if (IsExtension(f, "uud")) out.push_back(f.params.GetParams("p").ValueOr(gs::Params()));
        return out;
    }
    void Tap(const std::string& button) { Get<engine::Button>(button)->onClick.Invoke(); }
    void Answer(bool saved, const std::string& message = "") {
        gs::Params answer;
        answer.SetBool("s", saved).SetUtfString("m", message);
        Push("uud", answer);
        // A saved edit is recognised by the nickname dialog being gone, a refusal by the popup.
        // The first condition holds at once if the dialog was not open, so open it before calling
        // this with true.
        ASSERT_TRUE(StepUntil([&] { return saved ? !Visible("updateNickNamePanel") : Popup::IsShowing(); }));
    }
    int records_ = 0;
};

TEST_F(ProfileTest, WinRateIsWinsOverGamesWithTwoDecimals) {
    const struct {
        // 3 of 8 is 37.5, padded to "37.50%". No wins, negative wins and zero games all give a
        // plain "0%" without decimals; the zero-games case also keeps the division from being
        // reached with a zero divisor.
        int won, games;
        const char* shown;
    } cases[] = {{3, 8, "37.50%"}, {1, 3, "33.33%"}, {8, 8, "100.00%"}, {0, 8, "0%"}, {5, 0, "0%"}, {-1, 4, "0%"}};
    for (const auto& c : cases) EXPECT_EQ(Profile::WinPercent(c.won, c.games), c.shown) << c.won << "/" << c.games;
}

TEST_F(ProfileTest, TheRecordFillsTheStatisticsTheVerifiedMarkAndTheAvatarViews) {
    ShowRecord({{"gameWon", 3},
                {"totalGames", 8},
                {"classicGameWin", 2},
                {"pointGameWin", 1},
                {"winnings", 120.5},
                {"referralBonus", 7.25},
                {"referralCode", ""},
                {"email", "asha@example.com"},
                {"isPanCardVerified", true},
                {"avatar", 5}});
    const std::pair<const char*, const char*> views[] = {
        {"winPerText", "37.50%"},         {"gameWonText", "3"},
        {"totalGamesText", "8"},          {"classicGameText", "2"},
        {"pointGameText", "1"},           {"winAmountText", "120.50"},
        {"referralText", "--"},           {"totalReferralEarningText", "7.25"},
        {"emailText", "asha@example.com"}};
    for (const auto& [name, text] : views) EXPECT_EQ(TextOf(name), text) << name;
    EXPECT_EQ(TextOf("nickNameText"), "Asha 1");
    EXPECT_TRUE(Object("kycObject")->activeSelf());
    // The same sprite has to reach three separate views; full paths are used because two of them
    // share the name "avatar".
    for (const char* view : {"header/avatar", "morePage/profileCard/avatar", "profileDetailsPanel/card/playerAvatar"})
        EXPECT_EQ(Object("Canvas")->Find(view)->GetComponent<engine::Image>()->sprite, "avatar_5") << view;
    // Toggle names count from 1 and avatar ids from 0, so id 5 belongs to "avatar (6)".
    EXPECT_TRUE(Get<engine::Toggle>("avatar (6)")->isOn());
    Tap("editProfileButton");
    Tap("editAvatarButton");
    ASSERT_TRUE(Visible("avatarPanel"));
    EXPECT_TRUE(Object("avatar (6)")->Find("selectIcon")->activeSelf());
    EXPECT_FALSE(Object("avatar (5)")->Find("selectIcon")->activeSelf());

    // An id outside the catalogue draws the default picture; the next record replaces the rest.
    ShowRecord({{"avatar", 40}, {"referralCode", "ASHA10"}});
    EXPECT_EQ(Object("Canvas")->Find("header/avatar")->GetComponent<engine::Image>()->sprite, "avatar_0");
    EXPECT_EQ(TextOf("referralText"), "ASHA10");
    // The second record names no wins or games, so the plain record's values replace the 3 of 8
    // shown before.
    EXPECT_EQ(TextOf("winPerText"), "0%");
    EXPECT_FALSE(Object("kycObject")->activeSelf());
}

TEST_F(ProfileTest, ANicknameIsSentUnlessEmptyAndASavedOneClosesTheDialogAndRefreshes) {
    ShowRecord();
    Tap("editProfileButton");
    Tap("editNickNameButton");
    ASSERT_TRUE(Visible("updateNickNamePanel"));
    Tap("nameUpdateButton");  // empty: nothing is sent
    Get<engine::InputField>("nickNameField")->SetText("Ravi K");
    Tap("nameUpdateButton");
    SyncWithPeer();
    const auto sent = Updates();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].GetUtfString("n").ValueOr(""), "Ravi K");
    // A single field proves that the request carries the edited nickname alone, without email or
    // avatar.
    EXPECT_EQ(sent[0].Size(), 1u);

    // Earlier steps may already have asked for "ud", so the refresh is measured as an increase of
    // one over this count.
    const size_t detailsBefore = CountExtensions("ud");
    Answer(true);
    EXPECT_FALSE(Visible("emailPanel"));
    EXPECT_FALSE(Visible("avatarPanel"));
    SyncWithPeer();
    EXPECT_EQ(CountExtensions("ud"), detailsBefore + 1);
}

TEST_F(ProfileTest, ARefusedNicknameShowsTheServersTextAndKeepsWhatWasTyped) {
    ShowRecord();
    Tap("editProfileButton");
    Tap("editNickNameButton");
    Get<engine::InputField>("nickNameField")->SetText("ab");
    Tap("nameUpdateButton");
    Answer(false, "Your nickname must be 3 to 20 characters long.");
    // The message is the "m" of the pushed answer, while the title is supplied by the client.
    EXPECT_EQ(Popup::current.title, "Warning");
    EXPECT_EQ(Popup::current.msg, "Your nickname must be 3 to 20 characters long.");
    EXPECT_TRUE(Visible("updateNickNamePanel"));
    EXPECT_EQ(Get<engine::InputField>("nickNameField")->text(), "ab");
}

TEST_F(ProfileTest, AnEmailIsCheckedAgainstThePatternBeforeItIsSent) {
    ShowRecord();
    const struct {
        const char* typed;
        bool sent;
        bool warned;
    } cases[] = {{"", false, false},
                 {"asha", false, true},
                 {"asha@example", false, true},
                 {"asha@example.c", false, true},
                 {"asha.k@example.com", true, false},
                 {"a@mail.example.in", true, false}};
    // Updates() returns the requests of earlier cases too, so the expectation is a running total:
    // 0 through the first four cases, then 1, then 2.
    size_t expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears the warning of the previous case; otherwise IsShowing() would report it for this
        // one.
        Popup::Dismiss();
        Get<engine::InputField>("emailField")->SetText(c.typed);
        Tap("emailButton");
        EXPECT_EQ(Popup::IsShowing(), c.warned);
        if (c.warned) {
            EXPECT_EQ(Popup::current.title, "Error");
            EXPECT_EQ(Popup::current.msg, "Enter valid email");
        }
        expected += c.sent ? 1 : 0;
        SyncWithPeer();
        const auto sent = Updates();
        ASSERT_EQ(sent.size(), expected);
        if (c.sent) {
            EXPECT_EQ(sent.back().GetUtfString("e").ValueOr(""), c.typed);
        }
    }
}

TEST_F(ProfileTest, SavingAnAvatarSendsTheToggledOneOrElseTheCurrentOne) {
    ShowRecord({{"avatar", 4}});
    // With no toggle on, the first save has to fall back to the record's avatar, 4. The second
    // finds "avatar (10)" on and sends 9, one less than the number in its name.
    for (int i = 1; i <= 12; ++i) Get<engine::Toggle>("avatar (" + std::to_string(i) + ")")->SetIsOn(false);
    Tap("avatarSaveButton");
    Get<engine::Toggle>("avatar (10)")->SetIsOn(true);
    Tap("avatarSaveButton");
    SyncWithPeer();
    const auto sent = Updates();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].GetInt("av").ValueOr(-1), 4);
    EXPECT_EQ(sent[1].GetInt("av").ValueOr(-1), 9);
}

TEST_F(ProfileTest, TheSettingsSwitchTheTableChatForThisRunAndTheMusic) {
    ShowRecord();
    GameStats::showGameChat = true;
    // The starting music state is read, not assumed, and the checks compare against it or its
    // opposite.
    const bool music = AudioPlayer::MusicOn();
    Tap("editProfileButton");
    engine.Step(kFrame);
    EXPECT_TRUE(Object("gameChatOn")->activeSelf());
    EXPECT_EQ(Object("musicOn")->activeSelf(), music);
    Tap("chatButton");
    EXPECT_FALSE(GameStats::showGameChat);
    EXPECT_FALSE(Object("gameChatOn")->activeSelf());
    Tap("musicButton");
    EXPECT_EQ(AudioPlayer::MusicOn(), !music);
    EXPECT_EQ(Object("musicOn")->activeSelf(), !music);
    // Both switches are static state that outlives the test, so a second tap puts them back for
    // whatever runs next.
    Tap("musicButton");
    Tap("chatButton");
    EXPECT_TRUE(GameStats::showGameChat);
    EXPECT_EQ(AudioPlayer::MusicOn(), music);
}

TEST_F(ProfileTest, AvatarCatalogueLooksUpItsEntriesAndFallsBackToTheDefault) {
    AvatarSelection* catalogue = AvatarSelection::instance();
    ASSERT_NE(catalogue, nullptr);
    // Id 3 is listed twice to fix the rule for duplicates: the first entry wins, giving "face_a".
    // Id 0 is absent and yields the default sprite.
    catalogue->loadedAvatar = {{3, "face_a"}, {7, "face_b"}, {3, "face_c"}};
    catalogue->defaultSprite = "face_default";
    EXPECT_EQ(AvatarSelection::SpriteOf(3), "face_a");
    EXPECT_EQ(AvatarSelection::SpriteOf(7), "face_b");
    EXPECT_EQ(AvatarSelection::SpriteOf(0), "face_default");
    catalogue->UpdateAvatar(7);
    SyncWithPeer();
    size_t chosen = 0;
    for (const auto& f : peer.Frames())
        if (IsExtension(f, "av")) chosen += f.params.GetParams("p").ValueOr(gs::Params()).GetInt("id").ValueOr(-1) == 7;
    EXPECT_EQ(chosen, 1u);
}

}  // namespace
}  // namespace lobby_test
