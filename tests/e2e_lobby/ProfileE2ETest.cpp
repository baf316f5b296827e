// The profile end to end: the real client driven through its automation interface against the real
// reference server. The player changes the nickname and the avatar in the lobby's profile, and a new start
// of the client shows both, read back from the server.
//
// With LUDO_SCREENSHOT_DIR set, the profile dialog is saved there as profile.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "LobbyServer.h"
#include "tests/support/DriverClient.h"

namespace e2e_lobby {
namespace {

using drivertest::DriverClient;
using drivertest::Json;
using drivertest::TempDir;

// The sign-up and both client starts use this same id, so the account stays tied to one device.
constexpr const char* kDevice = "e2e-profile-device";

// Holds one server and one data folder for the whole test while the client in ludo_ can be
// replaced. That lets a second client start against the same stored state and show what was really
// kept.
class ProfileE2ETest : public testing::Test {
  protected:
    // Ends with a running server and a remembered account but no client; the test starts that
    // itself because it needs to do so twice.
    void SetUp() override {
        port_ = FreePort();
        httpPort_ = FreePort();
        ASSERT_NE(port_, 0);
        ASSERT_NE(httpPort_, 0);
        ASSERT_TRUE(Write(dir_.File("server.toml"), ServerConfigText(300)));
        ASSERT_TRUE(Write(dir_.File("client.toml"), ClientConfigText(port_, httpPort_)));
        std::filesystem::create_directories(dir_.File("server"));
        std::filesystem::create_directories(dir_.File("client"));
        server_ = std::make_unique<ServerProcess>(dir_.File("server"), dir_.File("server.toml"), port_, httpPort_,
                                                  dir_.File("server.log"));
        ASSERT_TRUE(server_->Start()) << server_->error();
        const Account account = SignUpOverTheWire(port_, dir_.File("server"), kDevice, "9876505678", "Asha Rao");
        ASSERT_TRUE(account.error.empty()) << account.error;
        ASSERT_TRUE(RememberAccount(dir_.File("client"), account));
    }
    void TearDown() override {
        if (ludo_ && ludo_->running()) {
            EXPECT_EQ(ludo_->Quit(), 0);
        }
        if (HasFailure()) std::cerr << "---- client log ----\n" << drivertest::ReadFile(dir_.File("client.log"));
    }
    // An empty text counts as a failure, which covers ServerConfigText returning nothing when it
    // cannot set the balance.
    static bool Write(const std::string& path, const std::string& text) {
        std::ofstream out(path);
        out << text;
        return !text.empty() && static_cast<bool>(out);
    }
    // Every start uses the same data folder, so the client finds the account written by SetUp. An
    // earlier client must have quit first, since assigning ludo_ builds the new one before the old
    // one is destroyed.
    void StartClient() {
        drivertest::DriverOptions options = drivertest::OptionsFor(dir_.File("client"));
        options.config = dir_.File("client.toml");
        options.deviceId = kDevice;
        options.args = {"--scene", "Lobby"};
        options.stderrFile = dir_.File("client.log");
        ludo_ = std::make_unique<DriverClient>(options);
        ASSERT_TRUE(ludo_->Start()) << ludo_->error();
    }
    // The client does the waiting and answers when the text shows or after 20 seconds, so the test
    // needs no polling of its own.
    void WaitText(const Json& target, const std::string& text) {
        const Json answer = ludo_->Send({{"cmd", "wait"}, {"target", target}, {"text", text}, {"timeout", 20}});
        ASSERT_TRUE(answer["ok"]) << target.dump() << " never showed " << text << ": " << answer.dump();
    }
    void WaitVisible(const Json& target, bool visible) {
        const Json answer = ludo_->Send({{"cmd", "wait"}, {"target", target}, {"visible", visible}, {"timeout", 20}});
        ASSERT_TRUE(answer["ok"]) << target.dump() << ": " << answer.dump();
    }
    void Tap(const Json& target) {
        const Json answer = ludo_->TapWhenReady(target);
        ASSERT_TRUE(answer["ok"]) << target.dump() << ": " << answer.dump();
    }
    // Looks once, without waiting, at the first match, and gives "" when there is none or it has
    // no sprite. Callers first wait for the loading indicator to go.
    std::string SpriteOf(const std::string& target) {
        const Json found = ludo_->Find(target);
        return found["objects"].empty() ? "" : found["objects"][0].value("sprite", "");
    }

    // Members are destroyed in reverse order, so the client goes first, then the server is
    // stopped, and the folder both work in goes last.
    TempDir dir_;
    uint16_t port_ = 0;
    uint16_t httpPort_ = 0;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<DriverClient> ludo_;
};

TEST_F(ProfileE2ETest, ANewNicknameAndAvatarAreSavedAndShownAfterARestart) {
    StartClient();
    WaitText("header/nicknameText", "Asha Rao");
    Tap("moreButton");
    Tap("editProfileButton");
    WaitText("nickNameText", "Asha Rao");
    Tap("editNickNameButton");
    ASSERT_TRUE(ludo_->Send({{"cmd", "type"}, {"target", "nickNameField"}, {"text", "Ravi Kumar"}})["ok"]);
    Tap("nameUpdateButton");
    // The panel closing shows that the name was accepted; the header and the profile are then
    // checked separately because each has its own text.
    WaitVisible("updateNickNamePanel", false);
    WaitText("header/nicknameText", "Ravi Kumar");
    WaitText("nickNameText", "Ravi Kumar");

    // A name the server refuses keeps the dialog open with the server's text.
    Tap("editNickNameButton");
    // The "!" is not among the characters the expected message allows.
    ASSERT_TRUE(ludo_->Send({{"cmd", "type"}, {"target", "nickNameField"}, {"text", "R!"}})["ok"]);
    Tap("nameUpdateButton");
    WaitText("Popup/msgText", "Your nickname can use letters, digits, single spaces, '.', '_' and '-'.");
    Tap(Json{{"label", "Ok"}});
    // Ok dismisses the message alone, so the panel is still open and has to be closed before going
    // on to the avatar.
    WaitVisible("updateNickNamePanel", true);
    Tap("updateNickNamePanel/card/closeButton");

    Tap("editAvatarButton");
    // The object's number is one higher than that of its sprite: "avatar (8)" is expected to show
    // as "avatar_7".
    Tap("avatar (8)");
    Tap("avatarSaveButton");
    WaitVisible("avatarPanel", false);
    WaitVisible("LoadingIndicator", false);
    EXPECT_EQ(SpriteOf("header/avatar"), "avatar_7");
    {
        const char* dir = std::getenv("LUDO_SCREENSHOT_DIR");
        const std::string file = dir ? std::string(dir) + "/profile.png" : dir_.File("profile.png");
        ludo_->Step(0.5);
        EXPECT_TRUE(ludo_->Command("screenshot", {{"file", file}})["ok"]);
    }
    // The first client has to end properly before the second opens the same data folder. TearDown
    // later quits the second one.
    ASSERT_EQ(ludo_->Quit(), 0);

    StartClient();
    // The sign-up used "Asha Rao", so seeing "Ravi Kumar" in a new process proves that the change
    // was kept and that the refused "R!" did not replace it.
    WaitText("header/nicknameText", "Ravi Kumar");
    WaitVisible("LoadingIndicator", false);
    EXPECT_EQ(SpriteOf("header/avatar"), "avatar_7");
    EXPECT_EQ(SpriteOf("morePage/profileCard/avatar"), "avatar_7");
}

}  // namespace
}  // namespace e2e_lobby
