// Deposits end to end: the real client driven through its automation interface against the real
// reference server and its sandbox payment gateway. The client's payment layer is set to answer every
// payment with one choice (success or cancel), as an automatic payer would.
//
// With LUDO_SCREENSHOT_DIR set, the deposit panel and the history are saved there as deposit.png and
// history.png.

#include <gtest/gtest.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "LobbyServer.h"
#include "tests/support/DriverClient.h"

namespace e2e_lobby {
namespace {

using drivertest::DriverClient;
using drivertest::Json;
using drivertest::TempDir;

constexpr const char* kPhone = "9876505678";
constexpr const char* kDevice = "e2e-wallet-device";
// In paise: 300 is the "3.00" the tests see before a deposit, and 300 plus a deposit of 100 rupees
// (10000 paise) gives 10300, shown as "103.00".
constexpr long kStartingPaise = 300;

// One blocking GET of a path on the local web port; the HTTP status, 0 when nothing answered.
int Get(uint16_t port, const std::string& target) {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    asio::error_code ec;
    socket.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
    if (ec) return 0;
    // "Connection: close" makes the server end the stream after its answer, which is what ends the
    // read loop below; on a connection kept open the loop would block.
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    asio::write(socket, asio::buffer(request), ec);
    std::string raw;
    char chunk[4096];
    // The error code drives the loop: a failed write skips it, and the end of the stream or a read
    // error stops it. The last read can report an error with zero bytes, so exactly n bytes are
    // appended.
    while (!ec) {
        const size_t n = socket.read_some(asio::buffer(chunk), ec);
        raw.append(chunk, n);
    }
    // In a status line such as "HTTP/1.1 409 Conflict" the version and the space take 9
    // characters, so the three digits at offset 9 give 409. An answer too short to hold them
    // counts as none and gives 0.
    return raw.size() > 12 ? std::atoi(raw.substr(9, 3).c_str()) : 0;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

class WalletE2ETest : public testing::Test {
  protected:
    // Starts the server and a client in the lobby whose payments end with `payer`.
    // `gatewayNotifies` false: the gateway sends no notifications, so only reconciliation settles.
    void Start(const std::string& payer, bool gatewayNotifies = true) {
        // The ports are chosen before any file is written, because the client's settings and the
        // gateway address carry their numbers.
        port_ = FreePort();
        httpPort_ = FreePort();
        ASSERT_NE(port_, 0);
        ASSERT_NE(httpPort_, 0);
        std::string serverConfig = ServerConfigText(kStartingPaise);
        if (!gatewayNotifies) {
            const std::string on = "notifications = true";
            const size_t at = serverConfig.find(on);
            // Without this check a settings text that lacks the line would make replace throw
            // std::out_of_range instead of failing the test with a clear assertion.
            ASSERT_NE(at, std::string::npos);
            serverConfig.replace(at, on.size(), "notifications = false");
        }
        ASSERT_TRUE(WriteFile(dir_.File("server.toml"), serverConfig));
        // The leading newline keeps the table header on a line of its own, whatever the client
        // settings end with. The gateway is reached under /pg on the server's own web port, so
        // both go up and down together.
        const std::string payment = "\n[payment]\ngateway_url = \"http://127.0.0.1:" + std::to_string(httpPort_) +
                                    "/pg\"\nsandbox_payer = \"" + payer + "\"\n";
        ASSERT_TRUE(WriteFile(dir_.File("client.toml"), ClientConfigText(port_, httpPort_) + payment));
        std::filesystem::create_directories(dir_.File("server"));
        std::filesystem::create_directories(dir_.File("client"));
        server_ = std::make_unique<ServerProcess>(dir_.File("server"), dir_.File("server.toml"), port_, httpPort_,
                                                  dir_.File("server.log"));
        ASSERT_TRUE(server_->Start()) << server_->error();
        // Signing up needs the running server, and the account has to be in the client's data
        // folder before the client starts, since it opens straight in the lobby. The device id is
        // the one StartClient passes.
        const Account account = SignUpOverTheWire(port_, dir_.File("server"), kDevice, kPhone, "Ravi Kumar");
        ASSERT_TRUE(account.error.empty()) << account.error;
        ASSERT_TRUE(RememberAccount(dir_.File("client"), account));
        StartClient();
        // Seeing the starting purse shows that the client is signed in and has its balance before
        // a test taps anything.
        WaitText("totalAmountText", "3.00");
    }
    // Starts the client in the lobby with the remembered account (again after a quit).
    void StartClient() {
        // The data folder, settings and device id are the same on every call, so a client started
        // after a quit finds the account remembered by Start.
        drivertest::DriverOptions options = drivertest::OptionsFor(dir_.File("client"));
        options.config = dir_.File("client.toml");
        options.deviceId = kDevice;
        options.args = {"--scene", "Lobby"};
        options.stderrFile = dir_.File("client.log");
        ludo_ = std::make_unique<DriverClient>(options);
        ASSERT_TRUE(ludo_->Start()) << ludo_->error();
    }

    void TearDown() override {
        // The client is null when Start failed early, and no longer running when a test quit it
        // without starting another. Otherwise a non-zero exit code fails the test.
        if (ludo_ && ludo_->running()) {
            EXPECT_EQ(ludo_->Quit(), 0);
        }
        // The logs are read here because they lie in the temporary folder, whose object is
        // destroyed with the fixture after TearDown.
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
        // Lets the client run some frames first, so that what the last command changed is drawn
        // before the capture.
        ludo_->Step(0.5);
        ASSERT_TRUE(ludo_->Command("screenshot", {{"file", file}})["ok"]);
    }
    // From the wallet page: opens the deposit panel, types the amount and pays with UPI.
    void Deposit(const std::string& amount) {
        Tap("walletButton");
        Tap("depositButton");
        // The panel has to be on screen before its amount field can be typed into.
        WaitVisible("depositPanel/card/upiPayButton");
        const Json typed = ludo_->Send({{"cmd", "type"}, {"target", "amountText"}, {"text", amount}});
        ASSERT_TRUE(typed["ok"]) << typed.dump();
        // The panel must show its minimum of 10 before the payment; the 100 used by the tests is
        // above it.
        WaitText("minDespositText", "10");
        Screenshot("deposit.png");
        Tap("upiPayButton");
    }
    // Runs frames until the client has opened a link that starts with `prefix`; empty after 20 s.
    std::string WaitForLink(const std::string& prefix) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // The whole list is fetched on each pass and the first match is returned, so a link
            // opened before this call is found too. With two payments in one client run it would
            // return the earlier one.
            const Json links = ludo_->Command("links")["links"];
            for (const auto& link : links) {
                const std::string text = link.get<std::string>();
                // Searching backwards from position 0 can match only at the start, so this is a
                // "starts with" test.
                if (text.rfind(prefix, 0) == 0) return text;
            }
            // The step moves the client on and the sleep lets real time pass for the server to
            // answer.
            ludo_->Step(0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "";
    }
    void OpenHistory() {
        // Meant to follow Deposit, hence the tap on closeButton first. After a restart no deposit
        // panel has been opened, so that test taps historyButton itself.
        Tap("closeButton");
        Tap("historyButton");
        WaitVisible("transactionPanel/card/transactionDropdown");
    }

    // Declared first and so destroyed last: the client and server objects are gone before the
    // folder holding their files.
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
    // 3.00 plus 100.00, checked in the card's amount, its total and the header, so a label left
    // unrefreshed fails the test.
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
    // The toast has the same words for a cancelled and a failed payment; only this status tells
    // them apart.
    WaitText("transactionItem (1)/statusText", "cancelled");
    WaitText("transactionItem (1)/amountText", "100.00");
    // The record asked for after the report came back before the history that shows it settled: it
    // still holds 3 rupees.
    WaitText("walletCard/amountTextRow/amountText", "3.00");
    WaitText("header/balanceChip/totalAmountText", "3.00");
}

TEST_F(WalletE2ETest, ThePayerAnswersOnTheCheckoutPageAndAFailedPaymentCreditsNothing) {
    // With "ask" the payment stays open until the test calls /pg/pay, which lets it choose both
    // the outcome and the moment.
    Start("ask");
    Deposit("100");
    const std::string checkout = "http://127.0.0.1:" + std::to_string(httpPort_) + "/pg/checkout?session=";
    const std::string link = WaitForLink(checkout);
    ASSERT_FALSE(link.empty()) << ludo_->Command("links").dump();
    // What follows the prefix is the session id, which the requests below use to name this
    // payment.
    const std::string session = link.substr(checkout.size());
    EXPECT_EQ(Get(httpPort_, "/pg/checkout?session=" + session), 200);
    EXPECT_EQ(Get(httpPort_, "/pg/pay?session=" + session + "&result=failure"), 200);
    // The choice is final: the page refuses a second one.
    EXPECT_EQ(Get(httpPort_, "/pg/pay?session=" + session + "&result=success"), 409);
    WaitText("Toast (1)", "The payment did not go through. Nothing was added to your wallet.");
    OpenHistory();
    WaitText("transactionItem (1)/statusText", "failed");
    // Still 3.00, so the refused "success" credited nothing either.
    WaitText("walletCard/amountTextRow/amountText", "3.00");
}

TEST_F(WalletE2ETest, APaymentMadeAfterTheClientQuitIsOnTheBalanceAndInTheNoticesAtTheNextStart) {
    Start("ask");
    Deposit("100");
    const std::string checkout = "http://127.0.0.1:" + std::to_string(httpPort_) + "/pg/checkout?session=";
    const std::string link = WaitForLink(checkout);
    ASSERT_FALSE(link.empty()) << ludo_->Command("links").dump();
    // The player leaves the game while paying: the client never reports the outcome.
    EXPECT_EQ(ludo_->Quit(), 0);
    EXPECT_EQ(Get(httpPort_, "/pg/pay?session=" + link.substr(checkout.size()) + "&result=success"), 200);

    StartClient();
    // The credit can only have come from the server's side, as the client was gone before the
    // payment was made.
    WaitText("header/balanceChip/totalAmountText", "103.00");
    Tap("noticeButton");
    WaitText("personalMessageTemplate (1)/messageText",
             "Your payment of \u20B9100.00 was confirmed and added to your deposit balance.");
    Screenshot("deposit_notice.png");
    // The notice panel is closed before the wallet page is opened from the lobby.
    Tap("noticePanel/card/closeButton");
    Tap("walletButton");
    Tap("historyButton");
    WaitVisible("transactionPanel/card/transactionDropdown");
    WaitText("transactionItem (1)/typeText", "Deposit");
    WaitText("transactionItem (1)/statusText", "success");
    Screenshot("deposit_after_restart.png");
}

TEST_F(WalletE2ETest, AServerKilledBetweenThePaymentAndTheReportCreditsTheOrderAfterItsRestart) {
    // Notifications are off, so the gateway does not tell the server about the payment.
    Start("ask", false);
    Deposit("100");
    const std::string checkout = "http://127.0.0.1:" + std::to_string(httpPort_) + "/pg/checkout?session=";
    const std::string link = WaitForLink(checkout);
    ASSERT_FALSE(link.empty()) << ludo_->Command("links").dump();
    // Quitting before the payment rules out a report from the client, which leaves reconciliation
    // as the one way to the credit.
    EXPECT_EQ(ludo_->Quit(), 0);
    EXPECT_EQ(Get(httpPort_, "/pg/pay?session=" + link.substr(checkout.size()) + "&result=success"), 200);
    // Paid, nobody has told the server, and it dies.
    server_->Kill();
    // The same process object starts again with the same data folder, ports and settings, so
    // notifications stay off and both the order and the payment must have outlasted the kill.
    ASSERT_TRUE(server_->Start()) << server_->error();
    StartClient();
    WaitText("header/balanceChip/totalAmountText", "103.00");
    Tap("noticeButton");
    // An order settled by reconciliation gives the player the same notice as one settled while
    // notifications are on.
    WaitText("personalMessageTemplate (1)/messageText",
             "Your payment of \u20B9100.00 was confirmed and added to your deposit balance.");
}

}  // namespace
}  // namespace e2e_lobby
