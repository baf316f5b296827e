#pragma once

// Shared set-up of the lobby tests: an engine on the manual clock with the real "Lobby" scene, a
// scripted game-server peer on loopback that the settings point at, and a small web server for
// the reachability probe and the banner pictures.

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/gameserver/Params.h"
#include "tests/support/TestPeer.h"
#include "util/SessionRecords.h"

namespace server::http {
class HttpServer;
}
namespace engine {
class Text;
}

namespace lobby_test {

inline constexpr double kFrame = 1.0 / 60;

// "/health" and the two banner pictures on a free loopback port, served from a thread of its own.
class WebSide {
  public:
    WebSide();
    ~WebSide();
    WebSide(const WebSide&) = delete;
    WebSide& operator=(const WebSide&) = delete;
    std::string base() const;  // "http://127.0.0.1:PORT"

  private:
    asio::io_context io_;
    std::unique_ptr<server::http::HttpServer> http_;
    std::thread thread_;
};

// A user record as the server sends it in "d".
struct UserRecord {
    std::string username = "LD0000000001";
    std::string nickName = "Asha";
    std::string number = "9876543210";
    double amount = 100;
    double withdrawAmount = 25.5;
    bool isTestUser = false;
    bool isAdminUser = false;
    std::string Json() const;
};

class LobbyTest : public testing::Test {
  protected:
    LobbyTest() = default;
    // A peer that answers logins, handshakes and pings as `options` say.
    explicit LobbyTest(gs::test::TestPeer::Options options) : peer(std::move(options)) {}

    static constexpr const char* kUser = "LD0000000001";
    static constexpr const char* kToken = "tk-lobby-1";

    void SetUp() override;
    void TearDown() override;

    // Steps frames until `pred` holds (true) or `seconds` of real time pass (false), waiting briefly
    // for network events between frames.
    bool StepUntil(const std::function<bool()>& pred, double seconds = 10);
    // Logs the link in as kUser (the peer accepts every login).
    void LogIn();
    // Loads the real lobby scene and runs its first frame.
    void OpenLobby();

    // Pushes an extension response from the zone to the peer's client `client`.
    void Push(const std::string& cmd, const gs::Params& params, int client = 0);
    void PushUserDetails(const UserRecord& record, int client = 0);
    // Pushes "ud" and steps until the lobby shows it.
    void ShowUserDetails(const UserRecord& record);
    // Sends a marker command and waits until the peer has it: everything sent before has arrived.
    void SyncWithPeer();

    size_t CountExtensions(const std::string& cmd) const;
    static bool IsExtension(const gs::test::ReceivedFrame& frame, const std::string& cmd);

    // The scene object of that name (shown or hidden), or null.
    engine::GameObject* Object(const std::string& name) const { return engine.FindObject(name, true); }
    template <class T>
    T* Get(const std::string& name) const {
        engine::GameObject* o = Object(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
    // The text of the first label of that name ("" when there is none).
    std::string TextOf(const std::string& name) const;
    bool Visible(const std::string& name) const {
        engine::GameObject* o = Object(name);
        return o && o->activeInHierarchy();
    }

    WebSide web;
    gs::test::TestPeer peer;
    engine::Engine engine;
};

}  // namespace lobby_test
