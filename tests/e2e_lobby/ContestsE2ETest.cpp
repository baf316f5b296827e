// Private tables and tournaments end to end: real clients driven through the automation interface
// against the real reference server. One player opens a private table and shares its code, a
// second joins by that code, and both sit in the same game room; a wrong code is refused with the
// server's text; a free contest is listed, joined and its "Tournament" scene joins the contest room.
//
// With LUDO_SCREENSHOT_DIR set, the code panel and the contest list are saved there as
// private_table.png and tournaments.png.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "LobbyServer.h"
#include "tests/support/DriverClient.h"

namespace e2e_lobby {
namespace {

using drivertest::DriverClient;
using drivertest::Json;
using drivertest::TempDir;

// 1000 rupees each: enough for the smallest private table (500).
constexpr long kStartingPaise = 100000;

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

// The repository's server settings with one free contest that starts about half an hour from now
// (a daily contest shifted to that minute), so that joins are never refused for a start too close.
std::string SettingsWithOneFreeContest() {
    std::string text = ServerConfigText(kStartingPaise);
    const auto begin = text.find("\nlist = [");
    const auto end = begin == std::string::npos ? begin : text.find("\n]", begin);
    if (end == std::string::npos) return "";
    const long minuteOfDay = static_cast<long>(std::time(nullptr) / 60 % 1440);
    const std::string offset = std::to_string((minuteOfDay + 30) % 1440);
    const std::string list =
        "\nlist = [\n    { key = \"e2e-free\", entryFee = 0, totalPlayer = 2, totalWinner = 1, "
        "winAmount = [5.0], interval_minutes = 1440, offset_minutes = " +
        offset + " },";
    return text.replace(begin, end - begin, list);
}

class ContestsE2ETest : public testing::Test {
  protected:
    void SetUp() override {
        port_ = FreePort();
        httpPort_ = FreePort();
        ASSERT_NE(port_, 0);
        ASSERT_NE(httpPort_, 0);
        const std::string serverConfig = SettingsWithOneFreeContest();
        ASSERT_FALSE(serverConfig.empty()) << "the server settings have no contest list or purse";
        ASSERT_TRUE(WriteFile(dir_.File("server.toml"), serverConfig));
        ASSERT_TRUE(WriteFile(dir_.File("client.toml"), ClientConfigText(port_, httpPort_)));
        std::filesystem::create_directories(dir_.File("server"));
        server_ = std::make_unique<ServerProcess>(dir_.File("server"), dir_.File("server.toml"), port_, httpPort_,
                                                  dir_.File("server.log"));
        ASSERT_TRUE(server_->Start()) << server_->error();
    }

    void TearDown() override {
        for (auto& client : clients_) {
            if (client && client->running()) {
                EXPECT_EQ(client->Quit(), 0);
            }
        }
        if (HasFailure()) {
            for (std::size_t i = 0; i < clients_.size(); ++i) {
                std::cerr << "---- client " << i << " log (tail) ----\n" << Tail(dir_.File(ClientName(i) + ".log"));
            }
            std::cerr << "---- server log (tail) ----\n" << Tail(dir_.File("server.log"));
        }
    }

    static std::string Tail(const std::string& file) {
        const std::string text = drivertest::ReadFile(file);
        return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
    }
    static std::string ClientName(std::size_t i) { return "client" + std::to_string(i); }

    // A new account signed up over the wire and a client started in its lobby, shown its record.
    DriverClient* StartPlayer(const std::string& phone, const std::string& nickname) {
        const std::size_t i = clients_.size();
        const std::string data = dir_.File(ClientName(i));
        const std::string device = "e2e-contests-" + std::to_string(i);
        std::filesystem::create_directories(data);
        const Account account = SignUpOverTheWire(port_, dir_.File("server"), device, phone, nickname);
        EXPECT_TRUE(account.error.empty()) << account.error;
        EXPECT_TRUE(RememberAccount(data, account));
        drivertest::DriverOptions options = drivertest::OptionsFor(data);
        options.config = dir_.File("client.toml");
        options.deviceId = device;
        options.args = {"--scene", "Lobby"};
        options.stderrFile = dir_.File(ClientName(i) + ".log");
        clients_.push_back(std::make_unique<DriverClient>(options));
        DriverClient* client = clients_.back().get();
        EXPECT_TRUE(client->Start()) << client->error();
        WaitText(*client, "nicknameText", nickname);
        WaitText(*client, "totalAmountText", "1000.00");
        WaitVisible(*client, "LoadingIndicator", false);
        return client;
    }

    static void WaitText(DriverClient& c, const Json& target, const std::string& text, double timeout = 20) {
        const Json answer = c.Send({{"cmd", "wait"}, {"target", target}, {"text", text}, {"timeout", timeout}});
        ASSERT_TRUE(answer["ok"]) << target.dump() << " never showed " << text << ": " << answer.dump();
    }
    static void WaitVisible(DriverClient& c, const Json& target, bool visible = true, double timeout = 20) {
        const Json answer = c.Send({{"cmd", "wait"}, {"target", target}, {"visible", visible}, {"timeout", timeout}});
        ASSERT_TRUE(answer["ok"]) << target.dump() << (visible ? " never showed: " : " never went: ") << answer.dump();
    }
    static void Tap(DriverClient& c, const Json& target) {
        const Json answer = c.Tap(target);
        ASSERT_TRUE(answer["ok"]) << "tap " << target.dump() << ": " << answer.dump();
    }
    static std::string TextOf(DriverClient& c, const Json& target) {
        const Json found = c.Find(target)["objects"];
        return found.empty() ? "" : found[0].value("text", "");
    }
    // What follows `prefix` in the client's first debug line that contains it ("" when none comes
    // within `seconds` of real time). Frames run in real time meanwhile, so the link keeps its pings.
    static std::string RoomJoined(DriverClient& c, const std::string& prefix, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            const Json log = c.Command("log", {{"since", 0}});
            for (const auto& line : log["lines"]) {
                const std::string text = line.get<std::string>();
                const auto at = text.find(prefix);
                if (at != std::string::npos) return text.substr(at + prefix.size());
            }
            c.Send({{"cmd", "wait"}, {"target", "noSuchObject"}, {"timeout", 0.1}});
        }
        return "";
    }
    void Screenshot(DriverClient& c, const std::string& name) {
        const char* dir = std::getenv("LUDO_SCREENSHOT_DIR");
        const std::string file = dir ? std::string(dir) + "/" + name : dir_.File(name);
        c.Step(0.5);  // let the opening animations end
        ASSERT_TRUE(c.Command("screenshot", {{"file", file}})["ok"]);
        EXPECT_TRUE(std::filesystem::exists(file));
    }

    TempDir dir_;
    uint16_t port_ = 0;
    uint16_t httpPort_ = 0;
    std::unique_ptr<ServerProcess> server_;
    std::vector<std::unique_ptr<DriverClient>> clients_;
};

TEST_F(ContestsE2ETest, AFriendJoinsAPrivateTableByItsSharedCodeAndBothSitInTheSameRoom) {
    DriverClient& asha = *StartPlayer("9876501001", "Asha");
    DriverClient& ravi = *StartPlayer("9876501002", "Ravi");
    ASSERT_FALSE(HasFailure());

    Screenshot(asha, "lobby_home.png");
    Tap(asha, "privateTableButton");
    WaitText(asha, "currentEntryFreeText", "500");
    Screenshot(asha, "private_table_panel.png");
    Tap(asha, "createPrivateTableButton");
    WaitVisible(asha, "privateCodePanel");
    const std::string code = TextOf(asha, "privateCodeText");
    ASSERT_EQ(code.size(), 6u) << code;
    Screenshot(asha, "private_table.png");
    Tap(asha, "copyCodeButton");
    Tap(asha, "shareCodeButton");
    const Json links = asha.Command("links")["links"];
    ASSERT_FALSE(links.empty());
    const std::string shared = links.back().get<std::string>();
    EXPECT_EQ(shared.rfind("share:", 0), 0u) << shared;
    EXPECT_NE(shared.find(code), std::string::npos) << shared;

    // A wrong code first: the server's refusal, and the lobby stays.
    Tap(ravi, "privateTableButton");
    ASSERT_TRUE(ravi.Send({{"cmd", "type"}, {"target", "joinField"}, {"text", "WRONG9"}})["ok"]);
    Tap(ravi, "joinPrivateTableButton");
    WaitText(ravi, "Popup/msgText", "No private table has this code.");
    Tap(ravi, Json{{"label", "Ok"}});
    EXPECT_EQ(ravi.Scene(), "Lobby");

    // The code as shared, in lower case: the server does not mind.
    std::string typed = code;
    for (char& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    ASSERT_TRUE(ravi.Send({{"cmd", "type"}, {"target", "joinField"}, {"text", typed}})["ok"]);
    Tap(ravi, "joinPrivateTableButton");
    ASSERT_TRUE(ravi.WaitScene("Ludo", 20)["ok"]);
    Tap(asha, "enterTableButton");
    ASSERT_TRUE(asha.WaitScene("Ludo", 20)["ok"]);

    const std::string ashaRoom = RoomJoined(asha, "joining private table ");
    const std::string raviRoom = RoomJoined(ravi, "joining private table ");
    ASSERT_EQ(ashaRoom.rfind("private-", 0), 0u) << ashaRoom;
    EXPECT_EQ(ashaRoom, raviRoom);
    // The game scene of each joins the room the server named.
    EXPECT_EQ(RoomJoined(asha, "Joining Room: "), ashaRoom);
    EXPECT_EQ(RoomJoined(ravi, "Joining Room: "), raviRoom);
    // The table's state marks it as private and shows its code on both boards.
    WaitText(asha, "privateTableCodeText", "Code: " + code, 30);
    WaitText(ravi, "privateTableCodeText", "Code: " + code, 30);
}

TEST_F(ContestsE2ETest, AFreeContestIsListedJoinedAndItsTournamentSceneJoinsTheContestRoom) {
    DriverClient& asha = *StartPlayer("9876501003", "Asha");
    ASSERT_FALSE(HasFailure());
    Tap(asha, "tournamentsButton");
    WaitText(asha, "contestItem (1)/entryFeeText", "Free");
    WaitText(asha, "contestItem (1)/totalPlayerText", "1v1 BATTLE");
    WaitText(asha, "contestItem (1)/totalWinningText", "5.00");
    WaitText(asha, "contestItem (1)/playersChip/joinedPlayerText", "0");
    // The countdown writes its first text a frame after the row appears: HH:mm:ss, about half an hour.
    const Json counting =
        asha.Send({{"cmd", "wait"}, {"target", "contestItem (1)/timerText"}, {"contains", "00:"}, {"timeout", 10}});
    ASSERT_TRUE(counting["ok"]) << counting.dump();
    const std::string clock = TextOf(asha, "contestItem (1)/timerText");
    ASSERT_EQ(clock.size(), 8u) << clock;
    EXPECT_TRUE(clock.rfind("00:29:", 0) == 0 || clock == "00:30:00") << clock;
    WaitVisible(asha, "LoadingIndicator", false);
    Screenshot(asha, "tournaments.png");

    Tap(asha, "contestItem (1)/join");
    WaitText(asha, "entryFreeText", "Entry Fee 0");
    Tap(asha, "joinNowButton");
    ASSERT_TRUE(asha.WaitScene("Tournament", 20)["ok"]);
    const std::string room = RoomJoined(asha, "joining contest room ");
    ASSERT_EQ(room.rfind("contest-e2e-free-", 0), 0u) << room;
    EXPECT_EQ(RoomJoined(asha, "Joining Room: "), room);
}

}  // namespace
}  // namespace e2e_lobby
