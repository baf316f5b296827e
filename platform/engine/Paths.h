#pragma once

#include <string>
#include <vector>

namespace engine::paths {

// Where an app keeps and finds its files on this platform. On the Linux desktop these follow the
// XDG base-directory rules; elsewhere (Android, other systems) they come from SDL.

// The folder of the user's data for `app`: $XDG_DATA_HOME/app, else ~/.local/share/app; on other
// platforms SDL's preferences folder. Empty when none can be named (no HOME and no SDL answer).
std::string UserDataDir(const std::string& app);

// The folder of the user's settings for `app`: $XDG_CONFIG_HOME/app, else ~/.config/app. Empty
// where the platform has no such folder.
std::string UserConfigDir(const std::string& app);

// The folder where the user keeps pictures on the desktop: $XDG_PICTURES_DIR when it is an absolute
// path, else ~/Pictures; empty where there is no such folder (no HOME, or a phone, whose gallery
// folder follows from the app's data folder).
std::string UserPicturesDir();

// The folder the running program was started from, with a trailing separator ("" when unknown).
std::string ProgramDir();

// The folders that hold the installed, read-only files of `app`, best first: share/app beside the
// program's bin/ folder (an installation anywhere, e.g. under a --prefix), then each folder of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share) with app appended.
std::vector<std::string> InstalledDataDirs(const std::string& app);

}  // namespace engine::paths
