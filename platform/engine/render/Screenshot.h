#pragma once

#include <string>

namespace engine {

class Engine;

// Draws the current frame of `engine` in software and writes it as a PNG file. Needs no
// display. False with a reason on failure.
bool WriteScreenshot(const Engine& engine, const std::string& path, std::string* error);

}  // namespace engine
