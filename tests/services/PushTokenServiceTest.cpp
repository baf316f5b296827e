/*
 * Runs PushTokenService on an engine and checks which token ends up in UserStats::token and what
 * is written to the log. The push client, the token, the log and the data path are shared by the
 * whole process, so the fixture resets them or puts them back around each test. StartService adds
 * the component and runs 0.2 s of frames, enough for the dependency check and the token to arrive
 * before a test looks at the result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/device/Push.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "services/PushTokenService.h"
#include "util/SessionRecords.h"

namespace {

using device::Push;

class PushTokenServiceTest : public ::testing::Test {
  protected:
    PushTokenServiceTest() : previous_(engine::Application::persistentDataPath()) {
        std::random_device rd;
        // The random number gives each test its own folder, so runs side by side do not delete
        // each other's files.
        folder_ = (std::filesystem::temp_directory_path() / ("ludo-push-" + std::to_string(rd()))).string();
        std::filesystem::create_directories(folder_);
        engine::Application::SetPersistentDataPath(folder_);
        Push::ResetForTests();
        UserStats::token.clear();
        // LogHas searches from the first line, so lines left by earlier tests have to go.
        engine::Log::Clear();
    }
    ~PushTokenServiceTest() override {
        Push::ResetForTests();
        UserStats::token.clear();
        // The old path is put back before the folder is deleted, so the application is not left
        // pointing at a folder that is gone.
        engine::Application::SetPersistentDataPath(previous_);
        std::filesystem::remove_all(folder_);
    }
    PushTokenService* StartService() {
        auto* service = engine.CreateObject("PushTokenService")->AddComponent<PushTokenService>();
        engine.Advance(0.2);
        return service;
    }
    bool LogHas(const std::string& text) const {
        for (const auto& line : engine::Log::Lines(0, nullptr))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    engine::Engine engine;

  private:
    std::string previous_;
    std::string folder_;
};

TEST_F(PushTokenServiceTest, KeepsTheDeviceToken) {
    auto* service = StartService();
    EXPECT_TRUE(service->subscribed());
    EXPECT_EQ(UserStats::token, Push::StoredToken());
    EXPECT_TRUE(LogHas("dependencyStatus Available"));
    EXPECT_TRUE(LogHas("Dependency available"));
    EXPECT_TRUE(LogHas("Received Registration Token: "));
    EXPECT_TRUE(LogHas("GET TOKEN ASYNC "));
    // The token itself is kept out of the log.
    EXPECT_FALSE(LogHas(Push::StoredToken()));
}

TEST_F(PushTokenServiceTest, TheFirstTokenStaysForTheRun) {
    StartService();
    const std::string first = UserStats::token;
    ASSERT_FALSE(first.empty());
    // The client now stores a new token, but the service keeps the first one it received, so the
    // two differ from here on.
    Push::RefreshToken();
    engine.Advance(0.2);
    EXPECT_NE(Push::StoredToken(), first);
    EXPECT_EQ(UserStats::token, first);
}

TEST_F(PushTokenServiceTest, UnavailableClientStopsQuietly) {
    Push::SetDependencyStatus(Push::DependencyStatus::UnavailableDisabled);
    auto* service = StartService();
    EXPECT_FALSE(service->subscribed());
    EXPECT_EQ(UserStats::token, "");
    EXPECT_TRUE(LogHas("dependencyStatus UnavailableDisabled"));
    EXPECT_FALSE(LogHas("Dependency available"));
}

TEST_F(PushTokenServiceTest, AServiceThatWentAwayIgnoresTheLateAnswer) {
    auto* service = engine.CreateObject("PushTokenService")->AddComponent<PushTokenService>();
    engine.Step(1.0 / 60);  // Start ran; the check answers in the next frame
    // The object goes away between the question and its answer. The late answer must neither touch
    // the destroyed service nor store a token.
    engine.Destroy(service->gameObject());
    engine.Advance(0.2);
    EXPECT_EQ(UserStats::token, "");
}

TEST_F(PushTokenServiceTest, MessagesAreReceivedAndIgnored) {
    StartService();
    const std::string token = UserStats::token;
    // An incoming message must leave the token as it was.
    Push::DeliverMessage({"server", {{"title", "Bonus"}}});
    engine.Advance(0.1);
    EXPECT_EQ(UserStats::token, token);
}

}  // namespace
