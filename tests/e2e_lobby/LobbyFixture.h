#pragma once

// The base of the lobby's end-to-end tests: a reference server on free ports with a data folder of
// its own, accounts signed up over the wire, and the real client driven through its automation
// interface, started in the lobby with an account remembered on the device. On a failure the logs
// of both are printed.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LobbyServer.h"
#include "tests/support/DriverClient.h"

namespace e2e_lobby {

class LobbyFixture : public testing::Test {
  protected:
    using Json = drivertest::Json;

    // Writes the settings files (`serverConfig` for the server, the client's for these ports plus
    // `clientExtra`) and starts the server.
    void StartServer(const std::string& serverConfig, const std::string& clientExtra = "");
    // Signs an account up and remembers it in the client's data folder.
    void SignUp(const std::string& device, const std::string& phone, const std::string& nickname);
    // Starts the client in the lobby as `device`.
    void StartClient(const std::string& device);
    void TearDown() override;

    std::string ServerData() const { return dir_.File("server"); }
    std::string ClientData() const { return dir_.File("client"); }

    // Waits for a visible match of `target` whose text is exactly / contains the text.
    void WaitText(const Json& target, const std::string& text, double timeout = 20);
    void WaitContains(const Json& target, const std::string& part, double timeout = 20);
    void WaitVisible(const Json& target, bool visible = true, double timeout = 20);
    void Tap(const Json& target);
    // Saves the screen as `name` in LUDO_SCREENSHOT_DIR when it is set, else in the test's folder.
    void Screenshot(const std::string& name);

    drivertest::TempDir dir_;
    uint16_t port_ = 0;
    uint16_t httpPort_ = 0;
    std::unique_ptr<ServerProcess> server_;
    Account account_;
    std::unique_ptr<drivertest::DriverClient> ludo_;
};

// Writes a text file; false when it cannot be written.
bool WriteFile(const std::string& path, const std::string& text);

}  // namespace e2e_lobby
