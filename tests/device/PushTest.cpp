/*
 * Checks that the push token is kept in the data folder and that answers, tokens and messages
 * reach their receivers when the engine runs a frame. A test registers a listener or makes a
 * request, steps the engine and looks at what arrived. Push is static, so the fixture resets it
 * around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDataFolder.h"
#include "platform/device/Push.h"
#include "platform/engine/Engine.h"

namespace {

using device::Push;

class PushTest : public ::testing::Test {
  protected:
    // The members exist before this body runs and outlive the destructor's body, so both resets
    // happen with the engine and the temporary folder in place.
    PushTest() { Push::ResetForTests(); }
    ~PushTest() override { Push::ResetForTests(); }
    devicetest::TempDataFolder data;
    engine::Engine engine;
};

TEST_F(PushTest, TokenIsMadeOnceAndKeptInTheDataFolder) {
    const std::string token = Push::StoredToken();
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(Push::StoredToken(), token);
    std::string kept;
    std::ifstream(data.path() + "/push_token") >> kept;
    EXPECT_EQ(kept, token);
    // The token identifies the device, so other users of the machine must not be able to read its
    // file.
    const auto perms = std::filesystem::status(data.path() + "/push_token").permissions();
    EXPECT_EQ(perms & std::filesystem::perms::others_read, std::filesystem::perms::none);

    // Another data folder is another device.
    devicetest::TempDataFolder other;
    // The stored token follows the current folder; one remembered from the first folder would be
    // equal here.
    EXPECT_NE(Push::StoredToken(), token);
}

TEST_F(PushTest, AnswersArriveInALaterFrame) {
    Push::SetDependencyStatus(Push::DependencyStatus::UnavailableMissing);
    std::vector<Push::DependencyStatus> statuses;
    Push::CheckDependenciesAsync([&](Push::DependencyStatus s) { statuses.push_back(s); });
    auto request = Push::GetTokenAsync();
    // Neither the callback nor the request may finish inside the call itself, so a caller can
    // complete its own set-up first.
    EXPECT_TRUE(statuses.empty());
    EXPECT_FALSE(request->isCompleted);

    engine.Step(1.0 / 60);
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0], Push::DependencyStatus::UnavailableMissing);
    EXPECT_TRUE(request->isCompleted);
    EXPECT_EQ(request->result, Push::StoredToken());
    EXPECT_STREQ(device::ToString(statuses[0]), "UnavailableMissing");
}

TEST_F(PushTest, TokenIsAnnouncedOnceThenOnEveryRefresh) {
    std::vector<std::string> tokens;
    Push::AddTokenReceivedListener([&](const std::string& t) { tokens.push_back(t); });
    Push::AddTokenReceivedListener([&](const std::string& t) { tokens.push_back("second:" + t); });
    // Runs for half a second, so a repeated announcement would show. Two entries mean one for each
    // listener, in the order they were added.
    engine.Advance(0.5);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0], Push::StoredToken());
    EXPECT_EQ(tokens[1], "second:" + Push::StoredToken());

    const std::string before = Push::StoredToken();
    Push::RefreshToken();
    engine.Step(1.0 / 60);
    ASSERT_EQ(tokens.size(), 4u);
    // Entries 2 and 3 belong to the refresh; entry 2 is the first listener's and has no prefix.
    EXPECT_NE(tokens[2], before);
    EXPECT_EQ(tokens[2], Push::StoredToken());
}

TEST_F(PushTest, MessagesReachTheListenersUntilRemoved) {
    std::vector<std::string> seen;
    const int id = Push::AddMessageReceivedListener([&](const Push::Message& m) { seen.push_back(m.data.at("k")); });
    Push::DeliverMessage({"server", {{"k", "one"}}});
    // The frame runs before the listener is removed, so the first message has arrived by then.
    engine.Step(1.0 / 60);
    Push::RemoveMessageReceivedListener(id);
    Push::DeliverMessage({"server", {{"k", "two"}}});
    engine.Step(1.0 / 60);
    EXPECT_EQ(seen, std::vector<std::string>{"one"});
}

}  // namespace
