/*
 * Captures the screen into the data folder and moves the picture to its final folder in a routine
 * on CommonHost. Enabling the component leads through TakeLater to Take, which writes the file and
 * starts MoveWhenThere. That routine waits for the file, creates the destination folder if needed
 * and raises OnSaved or OnFailed. Take can also be called directly, without the delay.
 */
#include "services/Screenshot.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/render/Screenshot.h"

namespace fs = std::filesystem;

namespace {

// A function-local static is created on first use, so it is ready even for a call made during
// static initialization.
std::string& SaveLocationOverride() {
    static std::string folder;
    return folder;
}

std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// A rename, or a copy and delete when the folders are on different file systems.
void MoveFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return;
    // These overloads throw, and MoveWhenThere turns that into OnFailed. A copy that throws skips
    // the remove, so the captured file is kept.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::remove(from);
}

}  // namespace

std::string Screenshot::captureLocation() { return engine::Application::persistentDataPath(); }

std::string Screenshot::saveLocation() {
    if (!SaveLocationOverride().empty()) return SaveLocationOverride();
    const std::string dataPath = engine::Application::persistentDataPath();
    if (dataPath.find("Android") != std::string::npos || dataPath.find("android") != std::string::npos)
        return SaveFolderFor(dataPath);
    // A desktop's data folder lies outside any gallery; its pictures go where the user keeps pictures,
    // never to the root of the file system.
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    // Only absolute paths are accepted; an unset, empty or relative variable falls through to HOME
    // and then to the data folder.
    if (pictures && *pictures == '/') return std::string(pictures) + "/" + kFolderName;
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/Pictures/" + kFolderName;
    return captureLocation() + "/" + kFolderName;
}

void Screenshot::SetSaveLocation(std::string folder) { SaveLocationOverride() = std::move(folder); }

// For "/storage/emulated/0/Android/data" the parts are "", "storage", "emulated", "0", "Android"
// and "data". The empty first part restores the leading slash, and the loop stops at "Android"
// with "/storage/emulated/0/" collected, to which kFolderName is added.
std::string Screenshot::SaveFolderFor(const std::string& dataPath) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t slash = dataPath.find('/', start);
        parts.push_back(dataPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string folder;
    for (const std::string& part : parts) {
        if (part.find("Android") != std::string::npos || part.find("android") != std::string::npos)
            return folder + kFolderName;
        folder += part + "/";
    }
    // `parts` has at least one entry even for an empty path, so front() is valid.
    return parts.front() + "/" + kFolderName;
}

std::string Screenshot::FileNameAt(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Milliseconds within the second, padded to two digits only: 7 becomes "07", 45 stays "45" and
    // 123 stays "123".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    return "/" + fileNamePrefix + std::to_string(local.tm_year + 1900) + TwoDigits(local.tm_mon + 1) +
           TwoDigits(local.tm_mday) + TwoDigits(local.tm_hour) + TwoDigits(local.tm_min) + TwoDigits(local.tm_sec) +
           TwoDigits(static_cast<int>(ms)) + ".png";
}

// Running on CommonHost lets the capture go ahead even if this object is disabled during the
// delay.
void Screenshot::OnEnable() { CommonHost::Start(TakeLater()); }

engine::Routine Screenshot::TakeLater() {
    co_await engine::WaitForSeconds(1);
    Take();
}

// The file name is filled in on every path, but `cr` only when a move was started. Without an
// engine neither event is raised.
Screenshot::Process Screenshot::Take() {
    Process process;
    process.fileName = FileNameAt(std::chrono::system_clock::now());
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return process;
    // FileNameAt starts with "/", which is cut off here because the separator is added by hand.
    const std::string target = captureLocation() + "/" + process.fileName.substr(1);
    std::string error;
    const bool written = engine::WriteScreenshot(*engine, target, &error);
    engine::Log::Debug("Taking SS: " + process.fileName);
    if (!written) {
        // A capture that failed never appears: waiting for it would wait for ever.
        engine::Log::Warning("screenshot failed: " + error);
        OnFailed.Invoke(error);
        return process;
    }
    process.cr = CommonHost::Start(MoveWhenThere(process.fileName));
    return process;
}

engine::Routine Screenshot::MoveWhenThere(std::string fileName) {
    const std::string folder = captureLocation();
    const std::string source = folder + fileName;
    std::error_code ec;
    // The error_code form reports a missing file as false instead of throwing, so the routine
    // looks again each second.
    while (!fs::is_regular_file(source, ec)) {
        engine::Log::Debug("File not there(" + folder + fileName + ") yet");
        co_await engine::WaitForSeconds(1);
    }
    // Read after the wait, so a folder set in the meantime still counts.
    const std::string saveFolder = saveLocation();
    const std::string destination = saveFolder + fileName;
    engine::Log::Debug("Moving File: " + source + " - " + destination);
    try {
        if (!fs::is_directory(saveFolder)) {
            engine::Log::Debug("Directory '" + saveFolder + "' not found, attempting to create.");
            fs::create_directories(saveFolder);
        }
        MoveFile(source, destination);
        // A desktop has no media scanner to tell; the picture is simply in its folder.
        engine::Log::Debug("Refreshed G with MSSF");
    } catch (const std::exception& e) {
        engine::Log::Warning(e.what());
        OnFailed.Invoke(e.what());
        co_return;
    }
    // Outside the try block, so an exception from a listener is not reported as a failed move.
    OnSaved.Invoke(destination);
}
