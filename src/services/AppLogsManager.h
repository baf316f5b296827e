#pragma once

#include <string>

#include "platform/engine/Component.h"

// The app's own log file: selected lines (extension calls, game-room, turn and dice events) are
// appended as plain text, one entry per line, to "Logs.txt" in the persistent data folder. The
// engine's debug log is separate. The file is never rotated; the game scene deletes it on open.
class AppLogsManager : public engine::Component {
    LUDO_COMPONENT(AppLogsManager)
  public:
    std::string fileName = "Logs.txt";
    std::string saveLocation;  // the persistent data folder, set when the component wakes
    bool isGenerated = false;  // already moved among the objects that survive scene loads

    // The enabled manager of the loaded scenes, found on first use; null when there is none.
    static AppLogsManager* instance();

    // Appends `data` and a line break to the log file.
    void OnSetLogs(const std::string& data);
    // Deletes the log file if it exists.
    void DeleteFile();
    // Whether a file of this name exists in the save location.
    bool CheckForFile(const std::string& name) const;
    // The whole log file; empty (with the warning "Save file not found") when there is none.
    std::string GetFileData() const;
    // The log file's path.
    std::string FilePath() const;

  protected:
    void Awake() override;
};
