#pragma once

// Shared set-up of the tests of the game on one device: an engine on the manual clock with the
// real scenes "Main" and "MultiplayerBot", a lobby scene that holds only the home page with the
// way into the local game, a fresh device store and persistent data folder, and helpers that find
// and tap screen objects by name.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/ServerLink.h"
#include "game/board/BoardHooks.h"
#include "game/board/GameController.h"
#include "game/board/Player.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "scenes/LocalGameScene.h"
#include "scenes/common/SceneKit.h"
#include "scenes/lobby/LocalGamePanel.h"
#include "services/Popup.h"
#include "util/SessionRecords.h"

namespace local_test {

inline constexpr double kFrame = 1.0 / 60;

class LocalTest : public testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::Log::Clear();
        ServerLink::ResetForTests();
        BoardHooks::Clear();
        std::random_device rd;
        data_ = std::filesystem::temp_directory_path() / ("ludo-local-" + std::to_string(rd()));
        std::filesystem::create_directories(data_);
        previousData_ = engine::Application::persistentDataPath();
        engine::Application::SetPersistentDataPath(data_.string());
        engine::KeyValueStore::Instance().DeleteAll();
        UserStats::userDetail = std::make_shared<UserDetail>();
        UserStats::userDetail->username = "alice";
        UserStats::userDetail->nickName = "Alice";
        engine.RegisterScene(scenes::kLocalGameScene, scenes::BuildLocalGameScene);
        engine.RegisterScene(scenes::kComputerGameScene, scenes::BuildComputerGameScene);
        engine.RegisterScene("Lobby", [] {
            engine::GameObject* canvas = scenes::kit::MakeCanvas();
            engine::GameObject* home = scenes::kit::Stretch(engine::NewObject("homePage", canvas));
            scenes::BuildLocalGameEntry(home, canvas);
            scenes::kit::AddDialogs(canvas);
        });
        engine.RegisterScene("Empty", [] { engine::NewObject("Nothing"); });
    }

    void TearDown() override {
        engine.LoadScene("Empty");
        engine.Step(kFrame);
        Popup::current = {};
        UserStats::totalPlayer = TotalPlayer::TWO;
        UserStats::tokenColor = TokenColor::RED;
        UserStats::isCom = UserStats::isLocal = false;
        UserStats::locaPlayerNames.clear();
        UserStats::userDetail.reset();
        engine::KeyValueStore::Instance().DeleteAll();
        engine::Application::SetPersistentDataPath(previousData_);
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
        BoardHooks::Clear();
        ServerLink::ResetForTests();
        engine::Log::SetEchoToStderr(true);
    }

    void Load(const std::string& scene) {
        ASSERT_TRUE(engine.LoadScene(scene));
        engine.Step(kFrame);
        ASSERT_EQ(engine.activeSceneName(), scene);
    }

    engine::GameObject* Find(const std::string& name) { return engine.FindObject(name, true); }
    bool Shown(const std::string& name) {
        engine::GameObject* o = engine.FindObject(name, true);
        return o && o->activeInHierarchy();
    }
    // Taps a shown, interactable button as a person would; false when it cannot be tapped.
    bool Tap(engine::GameObject* o) {
        if (!o || !o->activeInHierarchy()) return false;
        auto* b = o->GetComponent<engine::Button>();
        if (!b || !b->interactable) return false;
        b->onClick.Invoke();
        return true;
    }
    bool Tap(const std::string& name) { return Tap(Find(name)); }
    // Taps the shown button whose label is exactly `label`.
    bool TapLabel(const std::string& label) {
        for (engine::Button* b : engine.FindObjectsOfType<engine::Button>())
            if (b->Label() && b->Label()->text == label && Tap(b->gameObject())) return true;
        return false;
    }

    GameController* controller() { return GameController::instance(); }
    Player* Seated(std::size_t i) {
        GameController* c = controller();
        return c && i < c->currentPlayers.size() ? c->currentPlayers[i]->GetComponent<Player>() : nullptr;
    }
    void Run(double seconds) { engine.Advance(seconds, kFrame); }

    engine::Engine engine;

  private:
    std::filesystem::path data_;
    std::string previousData_;
};

}  // namespace local_test
