/*
 * Swaps the process-wide data path and puts the earlier one back at the end, so objects can be
 * nested if they end in reverse order.
 */
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "platform/engine/Application.h"

namespace devicetest {

// Points the persistent data folder at a fresh temporary folder for the life of the object.
class TempDataFolder {
  public:
    TempDataFolder() : previous_(engine::Application::persistentDataPath()) {
        std::random_device rd;
        // Draws again while the name is taken, so no existing folder is reused and later deleted.
        do {
            path_ = (std::filesystem::temp_directory_path() / ("ludo-device-" + std::to_string(rd()))).string();
        } while (std::filesystem::exists(path_));
        std::filesystem::create_directories(path_);
        engine::Application::SetPersistentDataPath(path_);
    }
    ~TempDataFolder() {
        engine::Application::SetPersistentDataPath(previous_);
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string previous_;
    std::string path_;
};

}  // namespace devicetest
