// The table chat end to end: two real clients at one table of the real server. A phrase tapped on one
// client shows in the sender's bubble on both, an emoji likewise, and a tap on the other player's avatar
// opens that player's profile card with the nickname from the server.
//
// With LUDO_SCREENSHOT_DIR set, the board with the bubble and the profile card are saved there as
// table_chat.png and profile_card.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tests/e2e_game/TablePlay.h"

namespace {

using drivertest::Json;
using table_play::Account;
using table_play::SeatPlayer;

class TableChatE2ETest : public testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.Start(LUDO_SERVER_PATH, dir.File("server"), &error)) << error;
        for (auto [name, device] : {std::pair{"Asha", "e2e-chat-a"}, std::pair{"Ravi", "e2e-chat-b"}}) {
            Account account;
            ASSERT_TRUE(
                table_play::SignUp(server.endpoint(), table_play::FreshPhoneNumber(), name, device, &account, &error))
                << error;
            accounts.push_back(account);
        }
        std::vector<std::string> rooms;
        for (const Account& account : accounts) {
            std::string room;
            ASSERT_TRUE(table_play::AskQuickTable(server.endpoint(), account, &room, &error)) << error;
            rooms.push_back(room);
        }
        ASSERT_EQ(rooms[0], rooms[1]);
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            players.push_back(std::make_unique<SeatPlayer>(LUDO_CLIENT_PATH, dir.File("client" + std::to_string(i)),
                                                           accounts[i], rooms[i], server.endpoint()));
            ASSERT_TRUE(players.back()->Start(&error)) << error;
            ASSERT_TRUE(players.back()->WaitJoined(30));
        }
        for (auto& p : players) Wait(*p, {{"target", "waitScreen"}, {"visible", false}}, 60);
    }
    void TearDown() override {
        for (auto& p : players) p->Quit();
    }
    static void Wait(SeatPlayer& p, Json condition, double timeout = 20) {
        condition["cmd"] = "wait";
        condition["timeout"] = timeout;
        const Json answer = p.client().Send(condition);
        ASSERT_TRUE(answer.value("ok", false)) << condition.dump() << ": " << answer.dump();
    }
    static void Tap(SeatPlayer& p, const Json& target) {
        const Json answer = p.client().TapWhenReady(target);
        ASSERT_TRUE(answer.value("ok", false)) << target.dump() << ": " << answer.dump();
    }
    static void Screenshot(SeatPlayer& p, const std::string& name) {
        const char* dir = std::getenv("LUDO_SCREENSHOT_DIR");
        if (!dir) return;
        p.client().Step(0.3);
        EXPECT_TRUE(p.Screenshot(std::string(dir) + "/" + name));
    }

    drivertest::TempDir dir;
    table_play::LocalServer server;
    std::vector<Account> accounts;
    std::vector<std::unique_ptr<SeatPlayer>> players;
};

TEST_F(TableChatE2ETest, APhraseAndAnEmojiShowOverTheSendersSeatOnBothClientsAndTheCardShowsTheOther) {
    SeatPlayer& asha = *players[0];
    SeatPlayer& ravi = *players[1];
    Tap(asha, "gameChatIcon");
    Wait(asha, {{"target", "chatPanel"}});
    Screenshot(asha, "chat_picker.png");
    Tap(asha, "chatMessageItem (3)");
    // The sender's own bubble, on the seat at the bottom of its own board, and Asha's on the other board.
    Wait(asha, {{"target", "Seat0/profile/msgObject/message"}, {"text", "Well played"}});
    Wait(ravi, {{"target", "msgObject/message"}, {"text", "Well played"}});
    // The delivery closed the picker.
    Wait(asha, {{"target", "chatPanel"}, {"visible", false}});
    Screenshot(ravi, "table_chat.png");

    // Ravi opens Asha's card from her avatar and sends an emoji from it.
    const Json seats = ravi.client().Find("profileButton")["objects"];
    std::string other;
    for (const Json& o : seats)
        if (o.value("visible", false) && o.value("path", "").find("/Seat0/") == std::string::npos) other = o["path"];
    ASSERT_FALSE(other.empty()) << seats.dump();
    Tap(ravi, other);
    Wait(ravi, {{"target", "profilePanel/card/nickanmeText"}, {"text", "Asha"}});
    Wait(ravi, {{"target", "profilePanel/card/usernameText"}, {"text", accounts[0].username}});
    Screenshot(ravi, "profile_card.png");
    Tap(ravi, "profilePanel/card/emojis/emojiItem (2)");
    Wait(ravi, {{"target", "profilePanel"}, {"visible", false}});
    Wait(asha, {{"target", "emoji_1 (1)"}});  // the copy of emoji template 1
}

}  // namespace
