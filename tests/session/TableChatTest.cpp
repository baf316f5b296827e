// The table chat and the profile card at the table: what the room delivers shows over the sender's
// seat (a phrase in the bubble, an emoji over the avatar) for a while; every message closes the picker
// and the card; a seat's avatar asks for that player's profile once at a time.

#include "SessionFixture.h"
#include "game/session/EmojiItem.h"
#include "game/session/GameProfile.h"
#include "ui/panels/Panel.h"

namespace session_test {
namespace {

using gs::ClientOp;
using gs::ServerOp;

class TableChatTest : public SessionTest {
  protected:
    // At the table with "alice" (seat 0) and "bob", the first game state shown.
    void SitDown() {
        EnterTable();
        Push("Info", Info({{kLocal}, {"bob"}}));
        bob_ = SeatOf("bob");
        ASSERT_NE(bob_, nullptr);
    }
    Player_Multiplayer* SeatOf(const std::string& name) const {
        for (int s = 0; s < 4; ++s)
            if (Seat(s) && Seat(s)->username() == name) return Seat(s);
        return nullptr;
    }
    // The room delivers a public message from `sender` and the client has handled it. The user ids are
    // those of the join: bob is 2001, alice the peer's id of the connection, anyone else unknown.
    void Deliver(const std::string& sender, const std::string& text) {
        const int32_t uid = sender == "bob" ? 2001 : sender == kLocal ? gs::test::TestPeer::UserIdOf(0) : 3001;
        int seen = 0;
        const int id = ServerLink::PublicMessageReceived.AddListener(
            [&](const std::string&, const std::string&, const gs::RoomPtr&) { ++seen; });
        gs::Params message;
        message.SetInt("r", kRoomId)
            .SetInt("uid", uid)
            .SetUtfString("un", sender)
            .SetUtfString("m", text)
            .SetParams("p", {});
        peer.Push(0, ServerOp::PublicMessage, message);
        EXPECT_TRUE(StepUntil([&] { return seen > 0; }));
        ServerLink::PublicMessageReceived.RemoveListener(id);
    }
    static std::string Phrase(const std::string& text) {
        return R"({"msgType":1,"msgNumber":-1,"message":")" + text + "\"}";
    }
    static std::string Emoji(int type, int number) {
        return "{\"msgType\":" + std::to_string(type) + ",\"msgNumber\":" + std::to_string(number) +
               ",\"message\":\"\"}";
    }
    static std::string BubbleText(Player* seat) {
        return seat->msgObject->GetChild(0)->GetComponent<engine::Text>()->text;
    }
    static std::size_t EmojiShown(Player* seat) {
        std::size_t shown = 0;
        engine::GameObject* holder = seat->emoji->gameObject();
        for (std::size_t i = 0; i < holder->childCount(); ++i) shown += holder->GetChild(i)->activeSelf() ? 1 : 0;
        return holder->activeSelf() ? shown : 0;
    }
    Panel* PanelNamed(const std::string& name) const { return Find(name)->GetComponent<Panel>(); }

    Player_Multiplayer* bob_ = nullptr;
};

TEST_F(TableChatTest, APhraseShowsInTheSendersBubbleOnlyAndGoesAwayAfterItsTime) {
    SitDown();
    Deliver("bob", Phrase("Good luck!"));
    EXPECT_TRUE(bob_->msgObject->activeSelf());
    EXPECT_EQ(BubbleText(bob_), "Good luck!");
    EXPECT_FALSE(SeatOf(kLocal)->msgObject->activeSelf());
    // A second phrase replaces the text and keeps the bubble up for a full time again.
    Run(3);
    Deliver("bob", Phrase("Nice move!"));
    EXPECT_EQ(BubbleText(bob_), "Nice move!");
    Run(3);
    EXPECT_TRUE(bob_->msgObject->activeSelf());
    Run(1.2);
    EXPECT_FALSE(bob_->msgObject->activeSelf());
}

TEST_F(TableChatTest, EmojiNumbersShowTheirPictureOverTheAvatarAndUnknownOnesNothing) {
    SitDown();
    struct Case {
        int type, number;
        std::size_t shown;
    } cases[] = {{-1, 12, 0}, {-1, -1, 0}, {-1, 3, 1}, {0, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.number));
        Deliver("bob", Emoji(c.type, c.number));
        engine.Step(kFrame);  // a replaced copy goes at the end of the frame
        EXPECT_EQ(EmojiShown(bob_), c.shown);
        EXPECT_FALSE(bob_->msgObject->activeSelf());  // an emoji is never shown as text
        if (c.shown) {
            EXPECT_EQ(bob_->emoji->gameObject()->GetChild(0)->GetComponent<engine::Image>()->sprite,
                      "emoji_" + std::to_string(c.number));
        }
    }
    Run(3.1);
    EXPECT_EQ(EmojiShown(bob_), 0u);
    EXPECT_EQ(bob_->emoji->gameObject()->childCount(), 0u);
}

TEST_F(TableChatTest, AnyMessageClosesThePickerAndTheCardEvenFromSomeoneWithoutASeat) {
    SitDown();
    PanelNamed("chatPanel")->Activate();
    PanelNamed("profilePanel")->Activate();
    Deliver("carol", Phrase("Hi all"));
    EXPECT_FALSE(PanelNamed("chatPanel")->isActive());
    EXPECT_FALSE(PanelNamed("profilePanel")->isActive());
    for (int s = 0; s < 4; ++s) EXPECT_FALSE(Seat(s)->msgObject->activeSelf()) << s;
    // Text that is not a message record changes nothing.
    PanelNamed("chatPanel")->Activate();
    Deliver("bob", "plain words");
    EXPECT_TRUE(PanelNamed("chatPanel")->isActive());
    EXPECT_FALSE(bob_->msgObject->activeSelf());
}

TEST_F(TableChatTest, ThePickerSendsPhrasesAndEmojiAndTheOwnBubbleWaitsForTheRoom) {
    SitDown();
    Find("gameChatIcon")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(PanelNamed("chatPanel")->isActive());
    Find("chatPanel")
        ->Find("card/phrasesView/phrases/chatMessageItem (3)")
        ->GetComponent<engine::Button>()
        ->onClick.Invoke();
    Find("chatPanel")->Find("card/emojis/emojiItem (8)")->GetComponent<engine::Button>()->onClick.Invoke();
    SyncWithPeer();
    const auto sent = Sent(ClientOp::PublicMessage);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].params.GetUtfString("m").ValueOr(""), Phrase("Well played"));
    EXPECT_EQ(sent[1].params.GetUtfString("m").ValueOr(""), Emoji(-1, 7));
    EXPECT_EQ(sent[0].params.GetInt("r").ValueOr(0), kRoomId);
    Player* mine = SeatOf(kLocal);
    EXPECT_FALSE(mine->msgObject->activeSelf());
    Deliver(kLocal, Phrase("Well played"));
    EXPECT_TRUE(mine->msgObject->activeSelf());
}

TEST_F(TableChatTest, ASeatsAvatarAsksForItsProfileOnceAndTheAnswerFillsTheCard) {
    SitDown();
    bob_->profileButton->onClick.Invoke();
    SeatOf(kLocal)->profileButton->onClick.Invoke();  // still loading the first: nothing is sent
    SyncWithPeer();
    auto asked = Requests("gp");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].GetParams("p").ValueOr(gs::Params()).GetUtfString("u").ValueOr(""), "bob");
    EXPECT_EQ(asked[0].GetInt("r").ValueOr(0), kRoomId);

    gs::Params answer;
    answer.SetBool("s", true).SetUtfString(
        "d", R"({"username":"bob","nickname":"Bobby","avatar":9,"gameWon":3,"winnings":120.5,"fee":40,)"
             R"("classicGameWin":1,"pointGameWin":2,"quickGameWin":4,"totalGames":8,"amount":10})");
    Push("gp", answer);
    EXPECT_TRUE(PanelNamed("profilePanel")->isActive());
    const std::pair<const char*, const char*> views[] = {
        {"nickanmeText", "Bobby"},  {"usernameText", "bob"},   {"totalGamesText", "8"},  {"gameWonText", "3"},
        {"winnningText", "120.50"}, {"feeText", "40.00"},      {"amountText", "10.00"},  {"classicGameWonText", "1"},
        {"pointGameWonText", "2"},  {"quickGameWonText", "4"}, {"otherGameWonText", "6"}};
    engine::GameObject* card = Find("profilePanel")->Find("card");
    for (const auto& [name, text] : views) {
        engine::GameObject* view = card->Find(name);
        if (!view) view = card->Find(std::string(name) + "Row/" + name);
        ASSERT_NE(view, nullptr) << name;
        EXPECT_EQ(view->GetComponent<engine::Text>()->text, text) << name;
    }
    EXPECT_EQ(Find("profilePanel")->Find("card/avatarImage")->GetComponent<engine::Image>()->sprite, "avatar_9");

    // The card's emoji goes to the room as an emoji message.
    Find("profilePanel")->Find("card/emojis/emojiItem (2)")->GetComponent<engine::Button>()->onClick.Invoke();
    SyncWithPeer();
    const auto sent = Sent(ClientOp::PublicMessage);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params.GetUtfString("m").ValueOr(""), Emoji(-1, 1));
}

TEST_F(TableChatTest, ARefusedProfileShowsTheServersTextAndAllowsTheNextRequest) {
    SitDown();
    bob_->profileButton->onClick.Invoke();
    gs::Params refusal;
    refusal.SetBool("s", false).SetUtfString("m", "This player is not at your table.");
    Push("gp", refusal);
    EXPECT_FALSE(PanelNamed("profilePanel")->isActive());
    ASSERT_TRUE(StepUntil([&] { return Find("Toast (1)") != nullptr; }));
    const engine::Text* toast = Find("Toast (1)")->GetComponentInChildren<engine::Text>(true);
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text, "This player is not at your table.");
    bob_->profileButton->onClick.Invoke();
    SyncWithPeer();
    EXPECT_EQ(Requests("gp").size(), 2u);
}

}  // namespace
}  // namespace session_test
