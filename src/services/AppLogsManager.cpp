/*
 * Appends text lines to a log file, and reads that file back or deletes it. Awake sets the folder,
 * and writing, reading and deleting take their path from FilePath, so they work on the same file.
 * A file that cannot be opened or removed ends in a warning, an empty string or silence, not in an
 * exception for the caller.
 */
#include "services/AppLogsManager.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "util/CommonHost.h"

namespace {
ComponentRef<AppLogsManager> g_instance;
}

AppLogsManager* AppLogsManager::instance() {
    if (AppLogsManager* found = g_instance.get(); found && found->isActiveAndEnabled()) return found;
    engine::Engine* engine = engine::Engine::Current();
    AppLogsManager* found = engine ? engine->FindObjectOfType<AppLogsManager>() : nullptr;
    g_instance = ComponentRef<AppLogsManager>(found);
    return found;
}

void AppLogsManager::Awake() {
    if (!isGenerated) {
        isGenerated = true;
        if (auto* engine = engine::Engine::Current()) engine->DontDestroyOnLoad(gameObject());
    }
    saveLocation = engine::Application::persistentDataPath();
}

std::string AppLogsManager::FilePath() const {
    // Before Awake has set saveLocation, the persistent data folder is asked for directly, which
    // is the folder Awake would store.
    return (saveLocation.empty() ? engine::Application::persistentDataPath() : saveLocation) + "/" + fileName;
}

void AppLogsManager::OnSetLogs(const std::string& data) {
    std::ofstream out(FilePath(), std::ios::app | std::ios::binary);
    out << data << '\n';
    if (!out) engine::Log::Warning("cannot write the app log " + FilePath());
}

void AppLogsManager::DeleteFile() {
    std::error_code ec;
    std::filesystem::remove(FilePath(), ec);
}

bool AppLogsManager::CheckForFile(const std::string& name) const {
    std::error_code ec;
    const std::string folder = saveLocation.empty() ? engine::Application::persistentDataPath() : saveLocation;
    return std::filesystem::is_regular_file(folder + "/" + name, ec);
}

std::string AppLogsManager::GetFileData() const {
    if (!CheckForFile(fileName)) {
        engine::Log::Warning("Save file not found");
        return {};
    }
    try {
        std::ifstream in(FilePath(), std::ios::binary);
        in.exceptions(std::ios::badbit);
        std::ostringstream text;
        // An empty file inserts no characters, which sets only the fail bit on `text`; that does
        // not throw, and str() gives an empty string.
        text << in.rdbuf();
        return text.str();
    } catch (const std::exception& e) {
        engine::Log::Warning(e.what());
        return {};
    }
}
