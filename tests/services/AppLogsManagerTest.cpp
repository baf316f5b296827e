/*
 * Exercises the log manager's text file: appending, reading, deleting and looking it up when it is
 * absent. The fixture redirects the persistent data path to a temporary folder and only then
 * creates the manager, which takes its save location from that path as it wakes. File state
 * carries over between calls within a test, but each test gets its own folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "services/AppLogsManager.h"

namespace {

class AppLogsManagerTest : public ::testing::Test {
  protected:
    AppLogsManagerTest() : previous_(engine::Application::persistentDataPath()) {
        std::random_device rd;
        folder = (std::filesystem::temp_directory_path() / ("ludo-applogs-" + std::to_string(rd()))).string();
        std::filesystem::create_directories(folder);
        engine::Application::SetPersistentDataPath(folder);
        // Has to follow SetPersistentDataPath, or the manager would keep the previous folder as
        // its saveLocation.
        logs = engine.CreateObject("AppLogsManager")->AddComponent<AppLogsManager>();
    }
    ~AppLogsManagerTest() override {
        engine::Application::SetPersistentDataPath(previous_);
        std::filesystem::remove_all(folder);
    }
    bool LogHas(const std::string& text) const {
        for (const auto& line : engine::Log::Lines(0, nullptr))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::string folder;
    engine::Engine engine;
    AppLogsManager* logs = nullptr;

  private:
    std::string previous_;
};

TEST_F(AppLogsManagerTest, WakesPersistentWithTheDataFolder) {
    EXPECT_TRUE(logs->isGenerated);
    EXPECT_TRUE(engine.IsPersistent(logs->gameObject()));
    EXPECT_EQ(logs->saveLocation, folder);
    EXPECT_EQ(AppLogsManager::instance(), logs);
}

TEST_F(AppLogsManagerTest, LinesAreAppendedToLogsTxt) {
    logs->OnSetLogs("Extension Call: ltc");
    logs->OnSetLogs("TurnStatus seat 2");
    EXPECT_TRUE(logs->CheckForFile("Logs.txt"));
    EXPECT_EQ(logs->FilePath(), folder + "/Logs.txt");
    // A newline ends each entry, including the last, so two calls give two complete lines.
    EXPECT_EQ(logs->GetFileData(), "Extension Call: ltc\nTurnStatus seat 2\n");
}

TEST_F(AppLogsManagerTest, DeleteFileStartsAFreshLog) {
    logs->OnSetLogs("old game");
    logs->DeleteFile();
    EXPECT_FALSE(logs->CheckForFile("Logs.txt"));
    logs->DeleteFile();  // nothing to delete: no harm
    logs->OnSetLogs("new game");
    EXPECT_EQ(logs->GetFileData(), "new game\n");
}

TEST_F(AppLogsManagerTest, MissingFileReadsEmptyWithAWarning) {
    // Clears earlier entries so that the warning found below can only come from this read.
    engine::Log::Clear();
    EXPECT_EQ(logs->GetFileData(), "");
    EXPECT_TRUE(LogHas("Save file not found"));
}

TEST_F(AppLogsManagerTest, NoInstanceWithoutAManager) {
    // Once the object is gone the static accessor gives null; it does not create a replacement.
    engine.Destroy(logs->gameObject());
    engine.Step(1.0 / 60);
    EXPECT_EQ(AppLogsManager::instance(), nullptr);
}

}  // namespace
