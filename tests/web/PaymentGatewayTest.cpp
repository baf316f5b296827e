// The client's payment layer against the server's sandbox gateway on a loopback web port: the payer's
// choice goes to the sandbox, and the outcome handed to the receiver is the sandbox's verdict.

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "WebTestSupport.h"
#include "platform/device/PaymentGateway.h"
#include "platform/engine/Engine.h"
#include "server/http/HttpServer.h"
#include "server/http/PaymentSandbox.h"

namespace {

using device::PaymentGateway;
using Payer = PaymentGateway::Payer;

// Two threads share the fixture: thread_ runs io_ and so serves the web side, while the test's own
// thread steps engine_ and so drives the client. The payment gateway is reached through static
// calls, so what one test sets there outlives the fixture and TearDown has to reset it.
class PaymentGatewayTest : public testing::Test {
  protected:
    void SetUp() override {
        sandbox_.Mount(http_);
        // Port 0 lets the system pick a free port. Configure reads the real one back through
        // Port(), so listening has to come first.
        ASSERT_TRUE(http_.Listen("127.0.0.1", 0).HasValue());
        // Orders are opened before the web side's thread runs: the sandbox belongs to that thread after.
        for (const char* id : {"DEP1", "DEP2", "DEP3", "DEP4"}) {
            auto order = sandbox_.CreateOrder(id, 10000);
            ASSERT_TRUE(order);
            // Kept in the order of the ids: the session of DEP1 is sessions_[0], that of DEP4
            // sessions_[3].
            sessions_.push_back(order->paymentSessionId);
        }
        thread_ = std::thread([this] { io_.run(); });
    }
    void TearDown() override {
        // stop() makes run() return. Without it the join would wait for as long as the server
        // listens.
        io_.stop();
        thread_.join();
        // An outcome nobody took would reach the next test's receiver.
        PaymentGateway::SetReceiver(this, [](const std::string&) {});
        PaymentGateway::ClearReceiver(this);
        PaymentGateway::Configure(PaymentGateway::Config());
    }
    // An empty base means this fixture's own server; any other base is used as given.
    void Configure(Payer payer, const std::string& base = "") {
        PaymentGateway::Config config;
        config.baseUrl = base.empty() ? "http://127.0.0.1:" + std::to_string(http_.Port()) + "/pg" : base;
        config.payer = payer;
        config.pollSeconds = 0.1;
        PaymentGateway::Configure(config);
    }
    void Pay(const std::string& orderId, const std::string& session) {
        PaymentGateway::startUPIIntentPayment(PaymentGateway::currentActivity(), orderId, session, "CF", "upi");
    }
    // Steps frames until an outcome is handed over. The receiver writes to a local by reference,
    // so it must be cleared before the return. If the wait gives up, the result is empty, so
    // callers assert it before they read it.
    std::optional<std::string> Outcome() {
        std::optional<std::string> outcome;
        PaymentGateway::SetReceiver(this, [&outcome](const std::string& text) { outcome = text; });
        EXPECT_TRUE(webtest::StepUntil(engine_, [&] { return outcome.has_value(); }));
        PaymentGateway::ClearReceiver(this);
        return outcome;
    }

    engine::Engine engine_;
    // Declared before http_, which is built from it and, since members go in reverse order, is
    // destroyed before it.
    asio::io_context io_;
    server::http::HttpServer http_{io_};
    server::http::PaymentSandbox sandbox_;
    std::vector<std::string> sessions_;
    std::thread thread_;
};

TEST_F(PaymentGatewayTest, ThePayersChoiceComesBackAsTheSandboxsVerdict) {
    const std::pair<Payer, std::string> cases[] = {
        {Payer::Success, "SUCCESS"}, {Payer::Failure, "FAILED"}, {Payer::Cancel, "CANCELLED"}};
    int i = 0;
    for (const auto& [payer, message] : cases) {
        SCOPED_TRACE(message);
        Configure(payer);
        // Each case pays an order of its own: with i at 0 this is DEP1, paid with sessions_[0] on
        // the next line, which also moves i on.
        const std::string orderId = "DEP" + std::to_string(i + 1);
        Pay(orderId, sessions_[static_cast<size_t>(i++)]);
        auto outcome = Outcome();
        ASSERT_TRUE(outcome);
        const nlohmann::json j = nlohmann::json::parse(*outcome);
        // Failure and cancellation both give a false status; the message is what tells them apart.
        EXPECT_EQ(j["status"], payer == Payer::Success);
        EXPECT_EQ(j["orderId"], orderId);
        EXPECT_EQ(j["message"], message);
        EXPECT_FALSE(PaymentGateway::running());
    }
}

TEST_F(PaymentGatewayTest, AnOutcomeWithoutAReceiverWaitsForTheNextOne) {
    Configure(Payer::Success);
    Pay("DEP4", sessions_[3]);
    EXPECT_TRUE(PaymentGateway::running());
    ASSERT_TRUE(webtest::StepUntil(engine_, [] { return !PaymentGateway::running(); }));
    std::optional<std::string> outcome;
    PaymentGateway::SetReceiver(this, [&outcome](const std::string& text) { outcome = text; });
    // No frame is stepped since SetReceiver, so the kept outcome must have been handed over inside
    // that call.
    ASSERT_TRUE(outcome);
    EXPECT_EQ(nlohmann::json::parse(*outcome)["status"], true);
}

TEST_F(PaymentGatewayTest, ACheckoutLeftOpenEndsAsPendingAndIsNoLongerAsked) {
    Configure(Payer::Ask);
    PaymentGateway::Config config = PaymentGateway::configuration();
    // One second is well inside the 280 frames, about 4.7 s of game time, that StepUntil runs by
    // default.
    config.pendingAfterSeconds = 1;
    PaymentGateway::Configure(config);
    Pay("DEP1", sessions_[0]);
    // Nobody pays on the checkout page, so the order stays open.
    const std::optional<std::string> outcome = Outcome();
    ASSERT_TRUE(outcome);
    const nlohmann::json j = nlohmann::json::parse(*outcome);
    EXPECT_EQ(j["status"], false);
    EXPECT_EQ(j["orderId"], "DEP1");
    EXPECT_EQ(j["message"], PaymentGateway::kPendingMessage);
    EXPECT_FALSE(PaymentGateway::running());
}

TEST_F(PaymentGatewayTest, AGatewayOutOfReachGivesAnEmptyOutcome) {
    Configure(Payer::Success, "http://127.0.0.1:1/pg");
    Pay("DEP1", sessions_[0]);
    auto outcome = Outcome();
    ASSERT_TRUE(outcome);
    // The empty text is itself the outcome, which is why Outcome waits on an optional and not on a
    // text that is not empty.
    EXPECT_EQ(*outcome, "");
}

}  // namespace
