#pragma once

// Shared set-up of the board tests: an engine on the manual clock with the board of a game scene
// built as the "Ludo" scene builds it, the signed-in user "alice", a sound player whose effects
// are recorded, and helpers that seat players and hand the board token states and dice results
// the way the game session does.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/ludo/BoardGeometry.h"
#include "core/ServerLink.h"
#include "game/board/BoardHooks.h"
#include "game/board/PlayerProfile_Multiplayer.h"
#include "game/board/Player_Multiplayer.h"
#include "game/board/Tokens_Multiplayer.h"
#include "game/board/Waypoint.h"
#include "game/session/GameRecords.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/AudioSource.h"
#include "scenes/BoardBuilder.h"
#include "scenes/common/SceneKit.h"
#include "services/audio/AudioPlayer.h"

namespace board_test {

inline constexpr double kFrame = 1.0 / 60;

// Keeps the clip names of every effect played.
class RecordingAudio : public engine::AudioDevice {
  public:
    int Play(const std::string& clip, float, bool) override {
        played.push_back(clip);
        return static_cast<int>(played.size());
    }
    void Stop(int) override {}
    bool IsPlaying(int) const override { return false; }
    void SetVolume(int, float) override {}
    int Count(const std::string& clip) const {
        int n = 0;
        for (const auto& c : played) n += c == clip ? 1 : 0;
        return n;
    }
    std::vector<std::string> played;
};

// Points the persistent data folder at a fresh temporary folder for the life of the object.
class TempData {
  public:
    TempData() : previous_(engine::Application::persistentDataPath()) {
        std::random_device rd;
        path_ = (std::filesystem::temp_directory_path() / ("ludo-board-" + std::to_string(rd()))).string();
        std::filesystem::create_directories(path_);
        engine::Application::SetPersistentDataPath(path_);
    }
    ~TempData() {
        engine::Application::SetPersistentDataPath(previous_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempData(const TempData&) = delete;
    TempData& operator=(const TempData&) = delete;

  private:
    std::string previous_;
    std::string path_;
};

// Resets the game-room records a test may have changed.
inline void ResetRecords() {
    LoadInfo::isTournament = LoadInfo::isTurboMode = LoadInfo::isNinjaMode = LoadInfo::isQuickMode = false;
    LoadDiceNumber::username.clear();
    LoadDiceNumber::playableToken.clear();
    LoadDiceNumber::canPlay = true;
    LoadDiceNumber::diceNumber = 0;
    LoadPlayerTurn::turnId = 0;
    LoadPlayerTurn::playerName.clear();
    GameRoomState::isPause = false;
}

class BoardTest : public testing::Test {
  protected:
    static constexpr const char* kLocal = "alice";

    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::Log::Clear();
        ServerLink::ResetForTests();
        BoardHooks::Clear();
        ResetRecords();
        UserStats::userDetail = std::make_shared<UserDetail>();
        UserStats::userDetail->username = kLocal;
        engine::AudioDevice::SetCurrent(&audio);
        BuildScene(localColour);
    }

    void TearDown() override {
        engine::AudioDevice::SetCurrent(nullptr);
        BoardHooks::Clear();
        ResetRecords();
        ServerLink::ResetForTests();
        UserStats::userDetail.reset();
        engine::Log::SetEchoToStderr(true);
    }

    void BuildScene(TokenColor colour) {
        engine.BeginBuild();
        engine::GameObject* canvas = scenes::kit::MakeCanvas();
        engine::GameObject* sound = engine::NewObject("AudioPlayer", canvas);
        auto* player = sound->AddComponent<AudioPlayer>();
        player->fxSource = sound->AddComponent<engine::AudioSource>();
        for (const char* key : {"move", "safe", "home", "cut", "diceMove"})
            player->audios.push_back({key, std::string("sfx/") + key});
        scenes::BoardOptions options;
        options.localColour = colour;
        options.localGame = localGame;
        board = scenes::BuildBoard(canvas, options);
        if (beforeWake) beforeWake();
        engine.EndBuild();
        engine.Step(kFrame);
    }

    Player* Seat(int s) { return board.seats[static_cast<std::size_t>(s)].anyPlayer; }
    PlayerProfile* Panel(int s) { return board.seats[static_cast<std::size_t>(s)].anyProfile; }
    // The server game's panel (the board's default kind).
    PlayerProfile_Multiplayer* ServerPanel(int s) { return dynamic_cast<PlayerProfile_Multiplayer*>(Panel(s)); }
    Tokens* Token(int s, int v) {
        return board.seats[static_cast<std::size_t>(s)].anyTokens[static_cast<std::size_t>(v)];
    }
    Waypoint* Square(int place) { return board.squares[static_cast<std::size_t>(place - 1)]; }

    // What the seating does for a newly seated player.
    void SeatPlayer(int s, const std::string& name) {
        Player* p = Seat(s);
        p->gameObject()->SetActive(true);
        p->SetUsername(name);
        p->SetNickName(name);
        p->SetAmount(10);
        p->EnableToken();
    }

    // Token states as one "tokenData" element: {tokenId, tokenPlace, boardIndex} per token.
    static Data States(const std::vector<std::array<int, 3>>& tokens) {
        Data data;
        for (const auto& t : tokens) {
            LoadTokenData d;
            d.tokenId = t[0];
            d.tokenPlace = t[1];
            d.isOpen = t[1] > 0;
            d.boardIndex = t[2];
            data.Items.push_back(d);
        }
        return data;
    }

    // Puts token `v` of seat `s` `tokenPlace` steps along its path, as a game state would.
    void PlaceToken(int s, int v, int tokenPlace) {
        const int place = ludo::board::PlaceOnPath(s, tokenPlace);
        Seat(s)->SetTokenData(States({{v, tokenPlace, place}}));
    }

    // A dice result for the player of seat `s` as the session hands it to the panel.
    void Roll(int s, int face, std::vector<int> playable, bool canPlay = true) {
        LoadDiceNumber::username = Seat(s)->username();
        LoadDiceNumber::diceNumber = face;
        LoadDiceNumber::playableToken = std::move(playable);
        LoadDiceNumber::canPlay = canPlay;
        Panel(s)->OnGetDiceNumber(face);
    }

    void Run(double seconds) { engine.Advance(seconds, kFrame); }

    static int LogCount(const std::string& part) {
        int n = 0;
        for (const std::string& line : engine::Log::Lines(0, nullptr)) n += line.find(part) != std::string::npos;
        return n;
    }

    TokenColor localColour = TokenColor::RED;
    bool localGame = false;
    std::function<void()> beforeWake;  // runs once the board is built, before its components wake
    TempData data;
    RecordingAudio audio;
    engine::Engine engine;
    scenes::BuiltBoard board;
};

}  // namespace board_test
