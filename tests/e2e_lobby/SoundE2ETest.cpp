// Sound end to end: the real client, signed in against the real server, runs muted (a headless
// run) but says in its debug log what would play. One sound player lives across the scenes, the
// lobby plays its music, every control clicks, and a game on one device carries the same player
// on into the board, whose dice sound.

#include <gtest/gtest.h>

#include <string>

#include "LobbyFixture.h"

namespace e2e_lobby {
namespace {

using drivertest::Json;

constexpr const char* kDevice = "e2e-sound-device";

class SoundE2ETest : public LobbyFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartServer(ServerConfigText(300)));
        ASSERT_NO_FATAL_FAILURE(SignUp(kDevice, "9876511111", "Meera"));
        ASSERT_NO_FATAL_FAILURE(StartClient(kDevice));
        WaitText("nicknameText", "Meera");
        WaitVisible("LoadingIndicator", false);
    }

    // The sound lines ("Sound: …", "Music: …") of the debug log since the last call.
    std::vector<std::string> NewSoundLines() {
        const Json log = ludo_->Command("log", {{"since", next_}});
        next_ = log.value("next", next_);
        std::vector<std::string> lines;
        for (const auto& line : log["lines"]) {
            const std::string text = line.get<std::string>();
            if (text.find("Sound: ") != std::string::npos || text.find("Music: ") != std::string::npos)
                lines.push_back(
                    text.substr(text.find(text.find("Sound: ") != std::string::npos ? "Sound: " : "Music: ")));
        }
        return lines;
    }
    static int Count(const std::vector<std::string>& lines, const std::string& line) {
        int n = 0;
        for (const std::string& l : lines) n += l == line ? 1 : 0;
        return n;
    }
    // The sound players of the app: the paths of the objects named "AudioPlayer".
    std::vector<std::string> Players() {
        std::vector<std::string> paths;
        const Json found = ludo_->Find("AudioPlayer");
        for (const auto& o : found["objects"]) paths.push_back(o.value("path", ""));
        return paths;
    }

    int next_ = 0;
};

TEST_F(SoundE2ETest, OnePlayerLivesAcrossScenesWithMusicAndAClickOnEveryControl) {
    // The music began with the first screen; the lobby has its one persistent player.
    std::vector<std::string> lines = NewSoundLines();
    EXPECT_GE(Count(lines, "Music: music/loop"), 1);
    EXPECT_EQ(Players(), std::vector<std::string>{"/AudioPlayer"});

    // The menu buttons: each one clicks once.
    for (const char* control : {"walletButton", "moreButton", "homeButton"}) {
        Tap(control);
        ludo_->Step(0.2);
        EXPECT_EQ(Count(NewSoundLines(), "Sound: sfx/BtnClick"), 1) << control;
    }
    Tap("localGameButton");
    ludo_->Step(0.2);
    EXPECT_EQ(Count(NewSoundLines(), "Sound: sfx/BtnClick"), 1) << "localGameButton";

    // Into a game on one device: the same one player, its music not started again.
    Tap("computerButton");
    Tap("savebutton");
    ASSERT_TRUE(ludo_->WaitScene("MultiplayerBot", 20)["ok"]);
    ludo_->Step(1);
    EXPECT_EQ(Players(), std::vector<std::string>{"/AudioPlayer"});
    lines = NewSoundLines();
    EXPECT_EQ(Count(lines, "Music: music/loop"), 0);
    EXPECT_GE(Count(lines, "Sound: sfx/BtnClick"), 2);  // the two set-up buttons
    // The person's dice: its own sound.
    const Json dice = ludo_->Send({{"cmd", "wait"}, {"target", "Seat0/diceButton"}, {"timeout", 20}});
    ASSERT_TRUE(dice["ok"]) << dice.dump();
    for (int i = 0; i < 40; ++i) {
        const Json found = ludo_->Find("Seat0/diceButton");
        if (!found["objects"].empty() && found["objects"][0].value("interactable", false)) break;
        ludo_->Step(0.5);
    }
    Tap("Seat0/diceButton");
    ludo_->Step(0.5);
    EXPECT_GE(Count(NewSoundLines(), "Sound: sfx/diceMove"), 1);
}

}  // namespace
}  // namespace e2e_lobby
