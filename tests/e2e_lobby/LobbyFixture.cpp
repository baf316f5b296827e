/*
 * Builds the server and client pair a lobby test runs against and turns the client's automation
 * replies into test assertions. The calls have an order: StartServer picks the ports and writes
 * both settings files, SignUp needs that server listening, and StartClient reads the settings and
 * data folder the two before it left. The wait, tap and screenshot helpers then go through the
 * client in ludo_, so they need StartClient first. A failed ASSERT leaves just the helper it
 * stands in, so a caller that must stop too has to check for fatal failures itself.
 */
#include "LobbyFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace e2e_lobby {

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

void LobbyFixture::StartServer(const std::string& serverConfig, const std::string& clientExtra) {
    port_ = FreePort();
    httpPort_ = FreePort();
    ASSERT_NE(port_, 0);
    ASSERT_NE(httpPort_, 0);
    // ServerConfigText gives an empty text when it finds no starting balance to replace, so that
    // case stops here and not as a server that fails to start.
    ASSERT_FALSE(serverConfig.empty()) << "no server settings";
    ASSERT_TRUE(WriteFile(dir_.File("server.toml"), serverConfig));
    // The generated text ends inside its [app] table, so a bare key in clientExtra lands in [app];
    // a setting of another table needs its own header first.
    ASSERT_TRUE(WriteFile(dir_.File("client.toml"), ClientConfigText(port_, httpPort_) + clientExtra));
    std::filesystem::create_directories(ServerData());
    std::filesystem::create_directories(ClientData());
    server_ = std::make_unique<ServerProcess>(ServerData(), dir_.File("server.toml"), port_, httpPort_,
                                              dir_.File("server.log"));
    ASSERT_TRUE(server_->Start()) << server_->error();
}

void LobbyFixture::SignUp(const std::string& device, const std::string& phone, const std::string& nickname) {
    account_ = SignUpOverTheWire(port_, ServerData(), device, phone, nickname);
    ASSERT_TRUE(account_.error.empty()) << account_.error;
    ASSERT_TRUE(RememberAccount(ClientData(), account_));
}

void LobbyFixture::StartClient(const std::string& device) {
    drivertest::DriverOptions options = drivertest::OptionsFor(ClientData());
    options.config = dir_.File("client.toml");
    options.deviceId = device;
    options.args = {"--scene", "Lobby"};
    options.stderrFile = dir_.File("client.log");
    ludo_ = std::make_unique<drivertest::DriverClient>(options);
    ASSERT_TRUE(ludo_->Start()) << ludo_->error();
}

void LobbyFixture::TearDown() {
    // ludo_ is still null when the set-up stopped before StartClient, and a test may already have
    // quit the client itself.
    if (ludo_ && ludo_->running()) {
        EXPECT_EQ(ludo_->Quit(), 0);
    }
    // This comes after the exit check above, so a client that ends with a non-zero code gets its
    // logs printed too.
    if (HasFailure()) {
        auto tail = [](const std::string& file) {
            const std::string text = drivertest::ReadFile(file);
            // A log of 5000 bytes loses its first 1000; one of 4000 or less is printed whole.
            return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
        };
        std::cerr << "---- client log (tail) ----\n"
                  << tail(dir_.File("client.log")) << "---- server log (tail) ----\n"
                  << tail(dir_.File("server.log"));
    }
}

void LobbyFixture::WaitText(const Json& target, const std::string& text, double timeout) {
    const Json answer = ludo_->Send({{"cmd", "wait"}, {"target", target}, {"text", text}, {"timeout", timeout}});
    ASSERT_TRUE(answer["ok"]) << target.dump() << " never showed " << text << ": " << answer.dump();
}

void LobbyFixture::WaitContains(const Json& target, const std::string& part, double timeout) {
    const Json answer = ludo_->Send({{"cmd", "wait"}, {"target", target}, {"contains", part}, {"timeout", timeout}});
    ASSERT_TRUE(answer["ok"]) << target.dump() << " never contained " << part << ": " << answer.dump();
}

void LobbyFixture::WaitVisible(const Json& target, bool visible, double timeout) {
    const Json answer = ludo_->Send({{"cmd", "wait"}, {"target", target}, {"visible", visible}, {"timeout", timeout}});
    ASSERT_TRUE(answer["ok"]) << target.dump() << (visible ? " never showed: " : " never went: ") << answer.dump();
}

void LobbyFixture::Tap(const Json& target) {
    const Json answer = ludo_->TapWhenReady(target);
    ASSERT_TRUE(answer["ok"]) << "tap " << target.dump() << ": " << answer.dump();
}

void LobbyFixture::Screenshot(const std::string& name) {
    const char* dir = std::getenv("LUDO_SCREENSHOT_DIR");
    const std::string file = dir ? std::string(dir) + "/" + name : dir_.File(name);
    ludo_->Step(0.5);  // let the opening animations end
    ASSERT_TRUE(ludo_->Command("screenshot", {{"file", file}})["ok"]);
    EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace e2e_lobby
