#pragma once

// Shared set-up of the watchdog and boot tests: an engine on the manual clock, a scripted
// game-server peer and a probe address on loopback that the settings point at, and a helper that
// runs frames until the network has delivered what a test waits for.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/ServerLink.h"
#include "platform/device/DeviceIntegrity.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "services/Popup.h"
#include "tests/support/TestPeer.h"
#include "tests/watchdog/ProbeServer.h"
#include "util/SessionRecords.h"
#include "util/Settings.h"

namespace watchdog_test {

inline constexpr double kFrame = 1.0 / 60;

// Runs frames of 1/60 s until `pred` holds (true) or `seconds` of real time pass (false), waiting
// briefly for network events between frames.
inline bool StepUntil(engine::Engine& engine, const std::function<bool()>& pred, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        engine.Step(kFrame);
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!ServerLink::WaitForNetwork(std::chrono::milliseconds(2)))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Log lines that contain `part`.
inline std::vector<std::string> LogWith(const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : engine::Log::Lines(0, nullptr))
        if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
}

class WatchdogTest : public testing::Test {
  protected:
    explicit WatchdogTest(gs::test::TestPeer::Options options = {}) : peer(std::move(options)) {}

    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::Log::Clear();
        engine::Application::ResetForTests();
        ServerLink::ResetForTests();
        device::DeviceIntegrity::SetForceFail(false);
        engine::KeyValueStore::Instance().DeleteAll();
        Popup::current = {};
        saved_ = app::Settings::Current();
        app::Settings settings = saved_;
        settings.serverHost = "127.0.0.1";
        settings.serverPort = peer.Port();
        settings.probeUrl = probe.Url();
        app::Settings::SetCurrent(settings);
    }

    void TearDown() override {
        ServerLink::ResetForTests();
        device::DeviceIntegrity::SetForceFail(false);
        engine::Application::ResetForTests();
        app::Settings::SetCurrent(saved_);
        engine::Log::SetEchoToStderr(true);
    }

    bool StepUntil(const std::function<bool()>& pred, double seconds = 10) {
        return watchdog_test::StepUntil(engine, pred, seconds);
    }

    size_t CountOp(gs::ClientOp op) const {
        size_t n = 0;
        for (const auto& f : peer.Frames()) n += f.op == gs::ToWire(op) ? 1 : 0;
        return n;
    }

    gs::test::TestPeer peer;
    probetest::ProbeServer probe;
    engine::Engine engine;

  private:
    app::Settings saved_;
};

}  // namespace watchdog_test
