#pragma once

// Shared set-up of the server-link tests: an engine on the manual clock, a scripted test peer on
// loopback that the link's configuration points at, and helpers that pump frames until the
// network has delivered what a test waits for.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/ServerLink.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/support/TestPeer.h"
#include "util/Settings.h"

namespace serverlink_test {

inline constexpr double kFrame = 1.0 / 60;

// Steps frames until `pred` holds (true) or `seconds` of real time pass (false). Between frames it
// waits briefly for network events, so that the manual clock advances only while something is
// expected to arrive.
inline bool StepUntil(engine::Engine& engine, const std::function<bool()>& pred, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        engine.Step(kFrame);
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        ServerLink::WaitForNetwork(std::chrono::milliseconds(20));
    }
}

// Records what the link reported to one operation's callbacks.
struct Outcome {
    int successes = 0;
    int failures = 0;
    std::string error;
    gs::RoomPtr room;

    ServerLink::Action Success() {
        return [this] { ++successes; };
    }
    ServerLink::FailureAction Failure() {
        return [this](const std::string& text) {
            ++failures;
            error = text;
        };
    }
    ServerLink::RoomAction RoomSuccess() {
        return [this](const gs::RoomPtr& joined) {
            ++successes;
            room = joined;
        };
    }
    bool reported() const { return successes + failures > 0; }
};

class ServerLinkTest : public testing::Test {
  protected:
    static constexpr const char* kZone = "vizuzerad";
    static constexpr const char* kUser = "ann";
    static constexpr const char* kToken = "tok-ann-1";

    explicit ServerLinkTest(gs::test::TestPeer::Options options = {}) : peer(std::move(options)) {}

    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::Log::Clear();
        ServerLink::ResetForTests();
        savedSettings_ = app::Settings::Current();
        app::Settings settings = savedSettings_;
        settings.serverHost = "127.0.0.1";
        settings.serverPort = peer.Port();
        app::Settings::SetCurrent(settings);
    }

    void TearDown() override {
        ServerLink::ResetForTests();
        app::Settings::SetCurrent(savedSettings_);
        engine::Log::SetEchoToStderr(true);
    }

    bool StepUntil(const std::function<bool()>& pred, double seconds = 10) {
        return serverlink_test::StepUntil(engine, pred, seconds);
    }

    void ConnectLink() {
        Outcome outcome;
        ServerLink::Connect("", outcome.Success(), outcome.Failure());
        ASSERT_TRUE(StepUntil([&] { return outcome.reported(); }));
        ASSERT_EQ(outcome.successes, 1) << outcome.error;
        ASSERT_TRUE(ServerLink::connected());
    }

    void LoginLink(const std::string& user = kUser, const std::string& zone = kZone) {
        Outcome outcome;
        ServerLink::Login(user, kToken, zone, outcome.Success(), outcome.Failure());
        ASSERT_TRUE(StepUntil([&] { return outcome.reported(); }));
        ASSERT_EQ(outcome.successes, 1) << outcome.error;
        ASSERT_TRUE(ServerLink::loggedIn());
    }

    // Pushes a room_join of a room holding the link's own user to the peer's client.
    void PushJoin(int client, int32_t roomId, const std::string& name) {
        gs::Params join;
        join.SetParams("room", gs::test::MakeRoom(roomId, name, "default", {}, 1))
            .SetParamsArray("users", {gs::test::MakeUser(gs::test::TestPeer::UserIdOf(client), kUser)});
        peer.Push(client, gs::ServerOp::RoomJoin, join);
    }

    // Pushes a join and waits until the link lists the room.
    void JoinByPush(int client, int32_t roomId, const std::string& name) {
        PushJoin(client, roomId, name);
        ASSERT_TRUE(StepUntil([&] {
            const gs::RoomPtr room = ServerLink::currentRoom();
            return room && room->Name() == name;
        }));
    }

    // Sends a marker command to the zone and waits until the peer has it: everything the link sent
    // before has arrived too.
    void SyncWithPeer(const std::string& marker = "sync") {
        const size_t before = CountExtensions(marker);
        ServerLink::SendExtensionRequestOnZone(marker, gs::Params());
        ASSERT_EQ(
            peer.WaitForCount([&](const gs::test::ReceivedFrame& f) { return IsExtension(f, marker); }, before + 1)
                .size(),
            before + 1);
    }

    static bool IsExtension(const gs::test::ReceivedFrame& frame, const std::string& cmd) {
        return frame.op == gs::ToWire(gs::ClientOp::Extension) && frame.params.GetUtfString("c").ValueOr("") == cmd;
    }

    size_t CountOp(gs::ClientOp op) const {
        size_t n = 0;
        for (const auto& f : peer.Frames()) n += f.op == gs::ToWire(op) ? 1 : 0;
        return n;
    }

    size_t CountExtensions(const std::string& cmd) const {
        size_t n = 0;
        for (const auto& f : peer.Frames()) n += IsExtension(f, cmd) ? 1 : 0;
        return n;
    }

    // Log entries (each a whole, possibly multi-line, text) that contain `part`.
    static std::vector<std::string> LogWith(const std::string& part) {
        std::vector<std::string> found;
        for (const std::string& line : engine::Log::Lines(0, nullptr))
            if (line.find(part) != std::string::npos) found.push_back(line);
        return found;
    }

    gs::test::TestPeer peer;
    engine::Engine engine;

  private:
    app::Settings savedSettings_;
};

}  // namespace serverlink_test
