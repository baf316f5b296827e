// Deposits end to end: the real client driven through its automation interface against the real
// reference server and its sandbox payment gateway. The client's payment layer is set to answer every
// payment with one choice (success or cancel), as an automatic payer would.
//
// With LUDO_SCREENSHOT_DIR set, the deposit panel and the history are saved there as deposit.png and
// history.png.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "LobbyServer.h"
#include "tests/support/DriverClient.h"

namespace e2e_lobby {
namespace {

using drivertest::DriverClient;
using drivertest::Json;
using drivertest::TempDir;

constexpr const char* kPhone = "9876505678";
constexpr const char* kDevice = "e2e-wallet-device";
constexpr long kStartingPaise = 300;

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

class WalletE2ETest : public testing::Test {
  protected:
    // Starts the server and a client in the lobby whose payments end with `payer`.
    void Start(const std::string& payer) {
        port_ = FreePort();
        httpPort_ = FreePort();
        ASSERT_NE(port_, 0);
        ASSERT_NE(httpPort_, 0);
        ASSERT_TRUE(WriteFile(dir_.File("server.toml"), ServerConfigText(kStartingPaise)));
        const std::string payment = "\n[payment]\ngateway_url = \"http://127.0.0.1:" + std::to_string(httpPort_) +
                                    "/pg\"\nsandbox_payer = \"" + payer + "\"\n";
        ASSERT_TRUE(WriteFile(dir_.File("client.toml"), ClientConfigText(port_, httpPort_) + payment));
        std::filesystem::create_directories(dir_.File("server"));
        std::filesystem::create_directories(dir_.File("client"));
        server_ = std::make_unique<ServerProcess>(dir_.File("server"), dir_.File("server.toml"), port_, httpPort_,
                                                  dir_.File("server.log"));
        ASSERT_TRUE(server_->Start()) << server_->error();
        const Account account = SignUpOverTheWire(port_, dir_.File("server"), kDevice, kPhone, "Ravi Kumar");
        ASSERT_TRUE(account.error.empty()) << account.error;
        ASSERT_TRUE(RememberAccount(dir_.File("client"), account));

        drivertest::DriverOptions options = drivertest::OptionsFor(dir_.File("client"));
        options.config = dir_.File("client.toml");
        options.deviceId = kDevice;
        options.args = {"--scene", "Lobby"};
        options.stderrFile = dir_.File("client.log");
        ludo_ = std::make_unique<DriverClient>(options);
        ASSERT_TRUE(ludo_->Start()) << ludo_->error();
        WaitText("totalAmountText", "3.00");
    }

    void TearDown() override {
        if (ludo_ && ludo_->running()) {
            EXPECT_EQ(ludo_->Quit(), 0);
        }
        if (HasFailure()) {
            std::cerr << "---- client log ----\n"
                      << Tail(dir_.File("client.log")) << "---- server log ----\n"
                      << Tail(dir_.File("server.log"));
        }
    }
    static std::string Tail(const std::string& file) {
        const std::string text = drivertest::ReadFile(file);
        return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
    }

    void WaitText(const Json& target, const std::string& text, double timeout = 20) {
        const Json answer = ludo_->Send({{"cmd", "wait"}, {"target", target}, {"text", text}, {"timeout", timeout}});
        ASSERT_TRUE(answer["ok"]) << target.dump() << " never showed " << text << ": " << answer.dump();
    }
    void WaitVisible(const Json& target, double timeout = 20) {
        const Json answer = ludo_->Send({{"cmd", "wait"}, {"target", target}, {"timeout", timeout}});
        ASSERT_TRUE(answer["ok"]) << target.dump() << " never showed: " << answer.dump();
    }
    void Tap(const Json& target) {
        const Json answer = ludo_->Tap(target);
        ASSERT_TRUE(answer["ok"]) << "tap " << target.dump() << ": " << answer.dump();
    }
    void Screenshot(const std::string& name) {
        const char* dir = std::getenv("LUDO_SCREENSHOT_DIR");
        const std::string file = dir ? std::string(dir) + "/" + name : dir_.File(name);
        ludo_->Step(0.5);
        ASSERT_TRUE(ludo_->Command("screenshot", {{"file", file}})["ok"]);
    }
    // From the wallet page: opens the deposit panel, types the amount and pays with UPI.
    void Deposit(const std::string& amount) {
        Tap("walletButton");
        Tap("depositButton");
        WaitVisible("depositPanel/card/upiPayButton");
        const Json typed = ludo_->Send({{"cmd", "type"}, {"target", "amountText"}, {"text", amount}});
        ASSERT_TRUE(typed["ok"]) << typed.dump();
        WaitText("minDespositText", "10");
        Screenshot("deposit.png");
        Tap("upiPayButton");
    }
    void OpenHistory() {
        Tap("closeButton");
        Tap("historyButton");
        WaitVisible("transactionPanel/card/transactionDropdown");
    }

    TempDir dir_;
    uint16_t port_ = 0;
    uint16_t httpPort_ = 0;
    std::unique_ptr<ServerProcess> server_;
    std::unique_ptr<DriverClient> ludo_;
};

TEST_F(WalletE2ETest, ADepositOfAHundredRupeesShowsOnTheWalletPage) {
    Start("success");
    Deposit("100");
    WaitText("Toast (1)", "Money added to your wallet.");
    WaitText("walletCard/amountTextRow/amountText", "103.00");
    WaitText("walletCard/totalAmountTextRow/totalAmountText", "103.00");
    WaitText("header/balanceChip/totalAmountText", "103.00");
    OpenHistory();
    WaitText("transactionItem (1)/typeText", "Deposit");
    WaitText("transactionItem (1)/amountText", "100.00");
    WaitText("transactionItem (1)/statusText", "success");
    Screenshot("history.png");
}

TEST_F(WalletE2ETest, ACancelledPaymentCreditsNothingAndShowsInTheHistory) {
    Start("cancel");
    Deposit("100");
    WaitText("Toast (1)", "The payment did not go through. Nothing was added to your wallet.");
    OpenHistory();
    WaitText("transactionItem (1)/statusText", "cancelled");
    WaitText("transactionItem (1)/amountText", "100.00");
    WaitText("walletCard/amountTextRow/amountText", "3.00");
    // A round trip with the server after the report: the record it answers still holds 3 rupees.
    Tap("closeButton");
    Tap("walletButton");
    WaitText("header/balanceChip/totalAmountText", "3.00");
}

}  // namespace
}  // namespace e2e_lobby
