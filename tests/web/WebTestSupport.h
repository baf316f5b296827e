#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine/Engine.h"

namespace webtest {

// Runs frames of 1/60 s of game time until `done` holds, waiting for network activity between
// frames instead of spinning. Gives up after `maxFrames` frames (fewer than 5 s of game time by
// default, so that no request reaches the text GET's give-up time). True when `done` held.
bool StepUntil(engine::Engine& engine, const std::function<bool()>& done, int maxFrames = 280);

// Runs `frames` frames of 1/60 s, waiting briefly for network activity before each.
void StepFrames(engine::Engine& engine, int frames);

// A PNG file's bytes of an opaque picture of this size.
std::string PngBytes(int width, int height, unsigned rgb = 0x3366cc);

// A fresh folder under the system's temporary folder, removed when the object goes.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

std::string ReadFile(const std::string& path);

}  // namespace webtest
