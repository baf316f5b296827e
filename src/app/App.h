#pragma once

namespace engine {
class Engine;
}

namespace app {

// One frame of the app: the engine's frame with that much real time, then the device store is
// written when the frame changed it. A stop signal (SIGINT, SIGTERM) received since the last
// frame makes the app quit here.
void RunFrame(engine::Engine& engine, double realSeconds);

// The real time one frame of the loop takes at a frame rate asked for through device::Display (60 per
// second when none is, or when the request is not a positive rate).
double FrameSecondsFor(int targetFrameRate);

// Runs the client: reads the options and the settings, prepares the data folder, the device id
// and the device store, registers the scenes, loads the start scene and runs the frame loop of
// the chosen mode (window, headless, or the automation interface). Returns the exit status.
int RunApp(int argc, const char* const* argv);

}  // namespace app
