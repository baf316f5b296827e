// Choosing a language end to end: the real client against the real reference server, whose web
// side serves the languages. The player opens the picker on the More page, picks Hindi, sees the
// lobby's labels change, and after a restart of the app the lobby is still in Hindi.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "LobbyServer.h"
#include "tests/support/DriverClient.h"

namespace e2e_lobby {
namespace {

using drivertest::DriverClient;
using drivertest::Json;
using drivertest::TempDir;

// The account is signed up under this device id and both client starts use it, so the second run
// comes from the same device as the first.
constexpr const char* kDevice = "e2e-language-device";

// Holds one server and one client at a time. SetUp leaves the client in the lobby with its account
// remembered, and the test body may quit and start the client again over the same data folder.
class LanguageE2ETest : public testing::Test {
  protected:
    void SetUp() override {
        // Both ports must be known before the config texts are written, because the client's
        // config and the server process are given the same pair.
        port_ = FreePort();
        httpPort_ = FreePort();
        ASSERT_NE(port_, 0);
        ASSERT_NE(httpPort_, 0);
        {
            // Each stream is a temporary that closes at the end of its statement, so both files
            // are complete before any process reads them.
            std::ofstream(dir_.File("server.toml")) << ServerConfigText(300);
            std::ofstream(dir_.File("client.toml")) << ClientConfigText(port_, httpPort_);
        }
        std::filesystem::create_directories(dir_.File("server"));
        std::filesystem::create_directories(dir_.File("client"));
        server_ = std::make_unique<ServerProcess>(dir_.File("server"), dir_.File("server.toml"), port_, httpPort_,
                                                  dir_.File("server.log"));
        ASSERT_TRUE(server_->Start()) << server_->error();
        const Account account = SignUpOverTheWire(port_, dir_.File("server"), kDevice, "9876505678", "Ravi Kumar");
        ASSERT_TRUE(account.error.empty()) << account.error;
        // Must come before the client starts: the account goes into the client's data folder,
        // which lets it open the lobby directly instead of signing in.
        ASSERT_TRUE(RememberAccount(dir_.File("client"), account));
        StartClient();
    }

    void TearDown() override {
        // The test quits the client itself before restarting it, so a failure in between can leave
        // none running here.
        if (ludo_ && ludo_->running()) {
            EXPECT_EQ(ludo_->Quit(), 0);
        }
        // Checked after Quit, so a bad exit code also prints the log.
        if (HasFailure()) std::cerr << "---- client log ----\n" << drivertest::ReadFile(dir_.File("client.log"));
    }

    // Called again for the restart. Data folder, config and device id stay the same, so the new
    // process finds what the previous one stored.
    void StartClient() {
        drivertest::DriverOptions options = drivertest::OptionsFor(dir_.File("client"));
        options.config = dir_.File("client.toml");
        options.deviceId = kDevice;
        options.args = {"--scene", "Lobby"};
        options.stderrFile = dir_.File("client.log");
        ludo_ = std::make_unique<DriverClient>(options);
        ASSERT_TRUE(ludo_->Start()) << ludo_->error();
        ASSERT_EQ(ludo_->Scene(), "Lobby");
    }

    // A failed ASSERT returns only from this helper; the test body goes on, and the failure is
    // still recorded.
    void WaitText(const Json& target, const std::string& text, double timeout = 20) {
        const Json answer = ludo_->Send({{"cmd", "wait"}, {"target", target}, {"text", text}, {"timeout", timeout}});
        ASSERT_TRUE(answer["ok"]) << target.dump() << " never showed " << text << ": " << answer.dump();
    }
    void Tap(const Json& target) {
        const Json answer = ludo_->Tap(target);
        ASSERT_TRUE(answer["ok"]) << "tap " << target.dump() << ": " << answer.dump();
    }
    // The options of the language drop-down once they include every language the web side lists
    // (so that no later arrival reorders them); empty when they never do. Frames run between the
    // looks, so the downloads proceed.
    Json OptionsWithAll(const std::vector<std::string>& keys) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < giveUp) {
            const Json found = ludo_->Find("languageDropDown");
            if (found["ok"] && !found["objects"].empty()) {
                const Json options = found["objects"][0].value("options", Json::array());
                // Adds up matches over all keys and options: with three keys, each listed once,
                // the sum reaches 3, while a list still lacking one gives 2 and the loop goes on.
                std::size_t present = 0;
                for (const std::string& key : keys)
                    for (const auto& option : options) present += option == key ? 1 : 0;
                if (present == keys.size()) return options;
            }
            ludo_->Step(0.1);
        }
        return Json::array();
    }
    void Screenshot(const std::string& name) {
        const char* dir = std::getenv("LUDO_SCREENSHOT_DIR");
        const std::string file = dir ? std::string(dir) + "/" + name : dir_.File(name);
        ludo_->Step(0.5);
        ASSERT_TRUE(ludo_->Command("screenshot", {{"file", file}})["ok"]);
    }

    // Members are destroyed in reverse order, so the client goes first, then the server, and the
    // folder both use goes last.
    TempDir dir_;
    uint16_t port_ = 0;
    uint16_t httpPort_ = 0;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<DriverClient> ludo_;
};

TEST_F(LanguageE2ETest, PickingHindiRelabelsTheLobbyAndSurvivesARestart) {
    WaitText("moreButton/label", "More");
    WaitText("nicknameText", "Ravi Kumar");
    ASSERT_TRUE(
        ludo_->Send({{"cmd", "wait"}, {"target", "LoadingIndicator"}, {"visible", false}, {"timeout", 20}})["ok"]);
    Tap("moreButton");
    WaitText("logoutButton/label", "Logout");
    WaitText("languageButton/languageKeyText", "English");
    Tap("languageButton");
    ASSERT_TRUE(ludo_->WaitFor("languagePanel", 20)["ok"]);
    // Each language is named in its own script.
    const Json options =
        OptionsWithAll({"English", "\u0939\u093F\u0928\u094D\u0926\u0940", "\u09AC\u09BE\u0982\u09B2\u09BE"});
    ASSERT_FALSE(options.empty()) << "Hindi was never downloaded";
    // The drop-down is selected by position, so the index is looked up by name: in a list of
    // English, Hindi, Bengali it would be 1.
    int hindi = 0;
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i] == "\u0939\u093F\u0928\u094D\u0926\u0940") hindi = static_cast<int>(i);
    Screenshot("language_picker.png");
    ASSERT_TRUE(ludo_->Command("select", {{"target", "languageDropDown"}, {"index", hindi}})["ok"]);

    WaitText("languageButton/languageKeyText", "\u0939\u093F\u0928\u094D\u0926\u0940", 20);
    WaitText("moreButton/label", "\u0914\u0930", 20);                                  // "More"
    WaitText("closeButton/label", "\u092C\u0902\u0926 \u0915\u0930\u0947\u0902", 20);  // "Close"
    Tap("closeButton");
    WaitText("logoutButton/label", "\u0932\u0949\u0917 \u0906\u0909\u091F", 20);  // "Logout"
    // Texts that are data, not wording, stay as they are.
    WaitText("nicknameText", "Ravi Kumar", 20);
    // The store keeps a language code, not the name shown in the drop-down.
    EXPECT_EQ(ludo_->Command("store")["store"].value("lang", ""), "Hi-IN");
    Screenshot("lobby_hindi.png");

    // The first process has to end before the second opens the same data folder.
    ASSERT_EQ(ludo_->Quit(), 0);
    StartClient();
    // Nothing selects a language in this run, so Hindi labels here show that the earlier choice
    // was kept.
    Tap("moreButton");
    WaitText("logoutButton/label", "\u0932\u0949\u0917 \u0906\u0909\u091F", 20);
    WaitText("homeButton/label", "\u0939\u094B\u092E", 20);  // "Home"
}

}  // namespace
}  // namespace e2e_lobby
