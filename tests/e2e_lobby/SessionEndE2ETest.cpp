// How the lobby's reconnection ends a session, end to end against the real server: the same account
// signed in on two devices does not take the session back and forth (the first device is told once and
// logs in no more), and a session token the server no longer knows sends the lobby to the sign-in screen
// with a message.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "LobbyFixture.h"
#include "tests/support/DriverClient.h"

namespace e2e_lobby {
namespace {

using drivertest::Json;

constexpr const char* kPhone = "9876502345";
constexpr const char* kNickname = "Meera Das";
constexpr const char* kDevice = "e2e-session-device-a";

// Lines of the client's debug log that contain `part`.
size_t CountLog(drivertest::DriverClient& client, const std::string& part) {
    size_t n = 0;
    const Json answer = client.Command("log", {{"since", 0}});
    for (const auto& line : answer["lines"])
        n += line.get<std::string>().find(part) != std::string::npos ? 1 : 0;
    return n;
}

class SessionEndE2ETest : public LobbyFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartServer(ServerConfigText(300)));
        ASSERT_NO_FATAL_FAILURE(SignUp(kDevice, kPhone, kNickname));
        ASSERT_NO_FATAL_FAILURE(StartClient(kDevice));
        WaitText("nicknameText", kNickname);
        WaitVisible("LoadingIndicator", false);
    }
    void TearDown() override {
        if (second_ && second_->running()) {
            EXPECT_EQ(second_->Quit(), 0);
        }
        LobbyFixture::TearDown();
    }
    // Runs the first client's frames for `seconds` of real time.
    void RunFor(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            ludo_->Step(0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::unique_ptr<drivertest::DriverClient> second_;
};

TEST_F(SessionEndE2ETest, TheSameAccountOnASecondDeviceTellsTheFirstOnceAndItLogsInNoMore) {
    const size_t loginsBefore = CountLog(*ludo_, "Logging in as:");
    ASSERT_GE(loginsBefore, 1u);
    // The second device: its own data folder holding the same account, as a sign-in there leaves it.
    const std::string data = dir_.File("client-b");
    std::filesystem::create_directories(data);
    ASSERT_TRUE(RememberAccount(data, account_));
    drivertest::DriverOptions options = drivertest::OptionsFor(data);
    options.config = dir_.File("client.toml");
    options.deviceId = "e2e-session-device-b";
    options.args = {"--scene", "Lobby"};
    options.stderrFile = dir_.File("client-b.log");
    second_ = std::make_unique<drivertest::DriverClient>(options);
    ASSERT_TRUE(second_->Start()) << second_->error();
    ASSERT_TRUE(second_->Send({{"cmd", "wait"}, {"target", "nicknameText"}, {"text", kNickname}, {"timeout", 20}})["ok"]);

    WaitText("Popup/msgText", "You signed in on another device.");
    Screenshot("session_taken_over.png");
    // Ten seconds on: the first device tried no login, and the second kept the session it made.
    RunFor(10);
    EXPECT_EQ(CountLog(*ludo_, "Logging in as:"), loginsBefore);
    EXPECT_EQ(CountLog(*ludo_, "session: taken over"), 1u);
    WaitText("Popup/msgText", "You signed in on another device.", 1);
    EXPECT_EQ(CountLog(*second_, "Connection to Server lost"), 0u);
    EXPECT_EQ(CountLog(*second_, "Logging in as:"), 1u);
    // The one button leads to the sign-in screen.
    Tap("Popup/buttons/oneButton/button0");
    EXPECT_TRUE(ludo_->Send({{"cmd", "wait"}, {"scene", "Login"}, {"timeout", 20}})["ok"]);
}

TEST_F(SessionEndE2ETest, ASessionTokenTheServerNoLongerKnowsSendsTheLobbyToSignInWithTheMessage) {
    // The server restarts without the account's tokens (revoked while it was down).
    server_->Stop();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((ServerData() + "/ludo.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DELETE FROM session_tokens", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    server_ = std::make_unique<ServerProcess>(ServerData(), dir_.File("server.toml"), port_, httpPort_,
                                              dir_.File("server-2.log"));
    ASSERT_TRUE(server_->Start()) << server_->error();

    EXPECT_TRUE(ludo_->Send({{"cmd", "wait"}, {"scene", "Login"}, {"timeout", 30}})["ok"]);
    WaitText("Popup/msgText", "Your session has expired. Please sign in again.");
    Screenshot("session_expired.png");
    const Json store = ludo_->Command("store");
    EXPECT_FALSE(store["store"].contains("username")) << store.dump();
    EXPECT_FALSE(store["store"].contains("tk")) << store.dump();
}

}  // namespace
}  // namespace e2e_lobby
