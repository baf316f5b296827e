/*
 * Works out the folders for the app's data, settings, pictures and installed files. Desktop Linux
 * follows the XDG environment variables, with fallbacks under HOME; elsewhere the data folder
 * comes from SDL, and the settings and pictures folders are reported as empty. An empty string
 * means that no folder could be determined, so callers must check for it before appending a file
 * name.
 */
#include "platform/engine/Paths.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace engine::paths {
namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    // A std::string must not be built from null, so an unset variable becomes empty, and callers
    // treat the two alike.
    return v ? std::string(v) : std::string();
}

// The XDG rule: the variable when it holds an absolute path, else $HOME followed by `fallback`.
std::string XdgHome(const char* variable, const char* fallback) {
    const std::string value = Env(variable);
    if (!value.empty() && fs::path(value).is_absolute()) return value;
    const std::string home = Env("HOME");
    if (home.empty() || !fs::path(home).is_absolute()) return "";
    return (fs::path(home) / fallback).string();
}

// Android defines __linux__ as well, so it has to be excluded by name.
bool DesktopLinux() {
#if defined(__linux__) && !defined(__ANDROID__)
    return true;
#else
    return false;
#endif
}

}  // namespace

std::string UserDataDir(const std::string& app) {
    if (DesktopLinux()) {
        const std::string base = XdgHome("XDG_DATA_HOME", ".local/share");
        // An empty base stays empty; joining it with `app` would give a path relative to the
        // working directory.
        return base.empty() ? base : (fs::path(base) / app).string();
    }
    // SDL creates this folder if needed, whereas the branch above only builds a path. The returned
    // string belongs to the caller, hence the copy and SDL_free.
    char* pref = SDL_GetPrefPath("", app.c_str());
    if (!pref) return "";
    std::string dir = pref;
    SDL_free(pref);
    return dir;
}

std::string UserConfigDir(const std::string& app) {
    if (!DesktopLinux()) return "";
    const std::string base = XdgHome("XDG_CONFIG_HOME", ".config");
    return base.empty() ? base : (fs::path(base) / app).string();
}

std::string UserPicturesDir() {
    if (!DesktopLinux()) return "";
    return XdgHome("XDG_PICTURES_DIR", "Pictures");
}

std::string ProgramDir() {
    char* base = SDL_GetBasePath();
    if (!base) return "";
    std::string dir = base;
    SDL_free(base);
    return dir;
}

// Candidates in order: the share folder beside the program's own, then the system ones as listed.
// Whether they exist is not checked.
std::vector<std::string> InstalledDataDirs(const std::string& app) {
    std::vector<std::string> dirs;
    if (const std::string program = ProgramDir(); !program.empty()) {
        const fs::path bin = fs::path(program).parent_path();  // drops the trailing separator
        // A program in /opt/x/bin/ gives /opt/x/share/<app>.
        dirs.push_back((bin.parent_path() / "share" / app).string());
    }
    if (DesktopLinux()) {
        std::string list = Env("XDG_DATA_DIRS");
        if (list.empty()) list = "/usr/local/share:/usr/share";
        std::string_view rest = list;
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const std::string_view item = rest.substr(0, colon);
            // Empty and relative entries are skipped: "/a::b:/c" adds only the folders under /a
            // and /c.
            if (!item.empty() && fs::path(item).is_absolute()) dirs.push_back((fs::path(item) / app).string());
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    return dirs;
}

}  // namespace engine::paths
