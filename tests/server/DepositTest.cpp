// Deposits over loopback: the limits of a payment order ("pgr"), the sandbox gateway's pages, and the
// settlement of a reported payment ("Deposit"), which credits only what the gateway says was paid, once.

#include <gtest/gtest.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "server/zone/Texts.h"
#include "tests/server/ServerFixture.h"

namespace server::test {
namespace {

using Json = nlohmann::json;
using store::GatewayState;

// A status of 0 means that no connection was made or that the reply was too short to hold a status
// line.
struct HttpAnswer {
    int status = 0;
    std::string body;
};

// One blocking GET on the web port.
HttpAnswer Get(uint16_t port, const std::string& target) {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    asio::error_code ec;
    socket.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
    if (ec) return {};
    // "Connection: close" makes the server end the connection after its reply. The loop below
    // reads until that end, so without the header it could wait on an idle connection.
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    asio::write(socket, asio::buffer(request), ec);
    std::string raw;
    char chunk[4096];
    while (true) {
        const size_t n = socket.read_some(asio::buffer(chunk), ec);
        // Appended before the error is checked. On the end of the stream n is 0, so the last pass
        // adds nothing.
        raw.append(chunk, n);
        if (ec) break;
    }
    HttpAnswer answer;
    // In "HTTP/1.1 200 OK" the first nine characters are the version and a blank, and the next
    // three are the status, so at least twelve are needed.
    if (raw.size() > 12) answer.status = std::atoi(raw.substr(9, 3).c_str());
    // The headers end at the first blank line, and the four characters of that mark are skipped to
    // reach the body.
    const size_t body = raw.find("\r\n\r\n");
    if (body != std::string::npos) answer.body = raw.substr(body + 4);
    return answer;
}

// Keeps one paying player signed in for the whole test. A deposit runs in three steps: Order opens
// it with "pgr", Decide settles the payment at the gateway, and Report has the client announce it
// with "Deposit", at which point the server asks the gateway and credits the purse.
class DepositTest : public ServerFixture {
  protected:
    void SetUp() override {
        ServerFixture::SetUp();
        account_ = SignUp("9123400101", "payer@example.com");
        client_ = std::make_unique<TestClient>(ConnectAccount(account_));
    }
    void TearDown() override {
        // The client goes before the server is taken down. Left to the destructor, it would
        // outlive the server, because members are destroyed only after TearDown.
        client_.reset();
        ServerFixture::TearDown();
    }

    // The amount is a double so that tests can also send fractions and NaN.
    std::optional<gs::Params> Order(double amount, const std::string& type = "upi") {
        gs::Params ask;
        ask.SetDouble("amount", amount).SetUtfString("type", type);
        return client_->Call("pgr", ask);
    }
    // Takes the client as a parameter so that a player other than the owner can report an order.
    // The status is only the client's claim.
    std::optional<gs::Params> Report(TestClient& client, const std::string& orderId, const std::string& status) {
        gs::Params report;
        report.SetUtfString("orderId", orderId).SetUtfString("status", status);
        return client.Call("Deposit", report);
    }
    // Plays the payer's choice without the web page. The call goes through OnNetwork instead of
    // touching the gateway from the test's own thread, and it needs a server that has a gateway.
    bool Decide(const std::string& session, GatewayState state) {
        return Server().OnNetwork([this, session, state] { return Server().Payments()->Decide(session, state); });
    }
    // The deposit balance the user record shows, in rupees.
    double Balance() {
        // Gives -1 when the answer or the amount is missing, because 0 could be a real balance.
        // After "ud" it also waits for the "atd" message before returning.
        auto details = client_->Call("ud", {});
        if (!details) return -1;
        client_->WaitExtension("atd");
        return Json::parse(details->GetUtfString("d").ValueOr("{}")).value("amount", -1.0);
    }
    // Returns the player's transaction history as the server sends it, not filtered by kind. The
    // tests read rows[0] as the newest entry, so orders that must be told apart need different
    // times.
    Json Deposits() {
        gs::Params ask;
        ask.SetUtfString("u", account_.username);
        auto history = client_->Call("getUserTransaction", ask);
        Json rows = Json::array();
        if (!history) return rows;
        for (const std::string& row : history->GetUtfStringArray("d").ValueOr(std::vector<std::string>())) {
            rows.push_back(Json::parse(row));
        }
        return rows;
    }

    SignedUp account_;
    std::unique_ptr<TestClient> client_;
};

// `message` is read only for refused orders, which is why accepted rows can leave it null.
struct LimitCase {
    double amount;
    std::string type;
    bool accepted;
    const char* message;
};

TEST_F(DepositTest, OrdersAreOpenedOnlyForWholeRupeesWithinTheLimits) {
    // The table below is built around these two limits: 9 and 10 stand on either side of the lower
    // one, 10000 and 10001 on either side of the upper. If the defaults change, these assertions
    // fail first and point to the cause.
    ASSERT_EQ(GetSettings().minDeposit, 10);
    ASSERT_EQ(GetSettings().maxDeposit, 10000);
    const LimitCase cases[] = {
        {9, "upi", false, zone::text::kDepositLimits},
        {10, "upi", true, nullptr},
        {10000, "web", true, nullptr},
        {10001, "upi", false, zone::text::kDepositLimits},
        {12.5, "upi", false, zone::text::kWholeRupees},
        {std::numeric_limits<double>::quiet_NaN(), "upi", false, zone::text::kBadRequest},
        {100, "card", false, zone::text::kBadRequest},
    };
    // The amount 12.5 lies within the limits and fails only for its fraction. NaN compares false
    // with every number, so a plain test for "too small" or "too large" would let it through, and
    // it has to be refused as a bad request.
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " " + c.type);
        auto answer = Order(c.amount, c.type);
        ASSERT_TRUE(answer);
        // The fallback is the opposite of the expected outcome, so a missing "status" fails
        // accepted and refused rows alike.
        EXPECT_EQ(answer->GetBool("status").ValueOr(!c.accepted), c.accepted);
        if (c.accepted) {
            EXPECT_FALSE(answer->GetUtfString("orderId").ValueOr("").empty());
            EXPECT_FALSE(answer->GetUtfString("sessionId").ValueOr("").empty());
            EXPECT_FALSE(answer->GetUtfString("crtd_order_id").ValueOr("").empty());
            EXPECT_EQ(answer->GetUtfString("type").ValueOr(""), c.type);
            EXPECT_DOUBLE_EQ(answer->GetDouble("amount").ValueOr(0), c.amount);
        } else {
            EXPECT_EQ(answer->GetUtfString("m").ValueOr(""), c.message);
        }
    }
    // Leaving the amount out must be refused as well, not read as some default.
    gs::Params noAmount;
    noAmount.SetUtfString("type", "upi");
    auto refused = client_->Call("pgr", noAmount);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->GetBool("status").ValueOr(true));
}

TEST_F(DepositTest, APaidOrderIsCreditedOnceHoweverOftenItIsReported) {
    const double before = Balance();
    auto order = Order(250);
    ASSERT_TRUE(order);
    const std::string orderId = order->GetUtfString("orderId").ValueOr("");
    // Reported before the payer decided: nothing yet.
    auto early = Report(*client_, orderId, "Success");
    ASSERT_TRUE(early);
    // The client already claims success here, but the gateway has no decision yet. The false "s"
    // means the order stays open and can be reported again, as happens below.
    EXPECT_FALSE(early->GetBool("s").ValueOr(true));
    EXPECT_EQ(early->GetUtfString("m").ValueOr(""), zone::text::kDepositPending);
    EXPECT_DOUBLE_EQ(Balance(), before);

    ASSERT_TRUE(Decide(order->GetUtfString("sessionId").ValueOr(""), GatewayState::Paid));
    auto first = Report(*client_, orderId, "Success");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->GetBool("s").ValueOr(false));
    EXPECT_DOUBLE_EQ(Balance(), before + 250);

    // A repeated report is told what became of the order (so the client refreshes) and moves nothing.
    auto second = Report(*client_, orderId, "Success");
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->GetBool("s").ValueOr(false));
    // The repeated report gets the message of a credited deposit, not an error, while the balance
    // stays at 250 above the start.
    EXPECT_EQ(second->GetUtfString("m").ValueOr(""), zone::text::kDepositCredited);
    EXPECT_DOUBLE_EQ(Balance(), before + 250);

    const Json rows = Deposits();
    ASSERT_FALSE(rows.empty());
    // The history row carries the order id, so the player can match the credit to the payment.
    EXPECT_EQ(rows[0]["type"], "Deposit");
    EXPECT_EQ(rows[0]["order_id"], orderId);
    EXPECT_DOUBLE_EQ(rows[0]["amount"].get<double>(), 250.0);
    EXPECT_EQ(rows[0]["status"], "success");
    EXPECT_EQ(rows[0]["debited"], false);
}

// Pairs the gateway's verdict with the status word that the history must show for it.
struct UnpaidCase {
    GatewayState state;
    const char* status;
};

TEST_F(DepositTest, FailedAndCancelledPaymentsCreditNothingWhateverTheClientReports) {
    const UnpaidCase cases[] = {{GatewayState::Failed, "failed"}, {GatewayState::Cancelled, "cancelled"}};
    const double before = Balance();
    for (const UnpaidCase& c : cases) {
        SCOPED_TRACE(c.status);
        Advance(60);  // the newest row comes first
        // Each case opens an order of its own, as an order that has been decided cannot serve the
        // next one.
        auto order = Order(100);
        ASSERT_TRUE(order);
        ASSERT_TRUE(Decide(order->GetUtfString("sessionId").ValueOr(""), c.state));
        // The client claims success; the gateway's verdict wins.
        auto answer = Report(*client_, order->GetUtfString("orderId").ValueOr(""), "Success");
        ASSERT_TRUE(answer);
        // "s" is true although nothing was paid: it says that the order is settled, and the
        // message says how. A payment still pending gives false instead.
        EXPECT_TRUE(answer->GetBool("s").ValueOr(false));
        EXPECT_EQ(answer->GetUtfString("m").ValueOr(""), zone::text::kDepositNotPaid);
        EXPECT_DOUBLE_EQ(Balance(), before);
        const Json rows = Deposits();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0]["order_id"], order->GetUtfString("orderId").ValueOr(""));
        // An unpaid order still appears in the history, under its final status.
        EXPECT_EQ(rows[0]["status"], c.status);
    }
}

TEST_F(DepositTest, AnotherPlayersOrderCannotBeSettled) {
    auto order = Order(100);
    ASSERT_TRUE(order);
    // The order is paid before the stranger reports it, so the refusal can only come from the
    // ownership and not from a pending payment.
    ASSERT_TRUE(Decide(order->GetUtfString("sessionId").ValueOr(""), GatewayState::Paid));
    SignedUp other = SignUp("9123400102", "other@example.com");
    TestClient otherClient = ConnectAccount(other);
    auto answer = Report(otherClient, order->GetUtfString("orderId").ValueOr(""), "Success");
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->GetBool("s").ValueOr(true));
    EXPECT_EQ(answer->GetUtfString("m").ValueOr(""), zone::text::kDepositUnknown);
    // The owner still can, once.
    auto own = Report(*client_, order->GetUtfString("orderId").ValueOr(""), "Success");
    ASSERT_TRUE(own);
    // The stranger's refused report must not use up the order, or the owner would lose the paid
    // deposit.
    EXPECT_TRUE(own->GetBool("s").ValueOr(false));
}

TEST_F(DepositTest, TheSandboxPagesTakeOneChoiceAndReportIt) {
    auto order = Order(100);
    ASSERT_TRUE(order);
    const std::string session = order->GetUtfString("sessionId").ValueOr("");
    const uint16_t http = Server().HttpPort();

    const HttpAnswer checkout = Get(http, "/pg/checkout?session=" + session);
    EXPECT_EQ(checkout.status, 200);
    // The checkout page must carry the link that the payer follows, bound to this session.
    EXPECT_NE(checkout.body.find("/pg/pay?session=" + session + "&result=success"), std::string::npos);

    Json status = Json::parse(Get(http, "/pg/status?session=" + session).body, nullptr, false);
    EXPECT_EQ(status.value("status", ""), "PENDING");

    // An unknown result is refused with 400 and leaves the session undecided, which is why the
    // payment in the next step still goes through.
    EXPECT_EQ(Get(http, "/pg/pay?session=" + session + "&result=maybe").status, 400);
    const HttpAnswer paid = Get(http, "/pg/pay?session=" + session + "&result=success");
    EXPECT_EQ(paid.status, 200);
    const HttpAnswer again = Get(http, "/pg/pay?session=" + session + "&result=cancel");
    // The first choice is final: the later cancel gets 409, and the status read afterwards is
    // still SUCCESS.
    EXPECT_EQ(again.status, 409);
    status = Json::parse(Get(http, "/pg/status?session=" + session).body, nullptr, false);
    EXPECT_EQ(status.value("status", ""), "SUCCESS");
    EXPECT_EQ(status.value("orderId", ""), order->GetUtfString("orderId").ValueOr(""));
    EXPECT_EQ(Get(http, "/pg/status?session=unknown").status, 404);
}

// Runs the same server with the gateway switched off in its settings. Payments() is null in this
// setup, so helpers that call through it cannot be used here.
class NoGatewayTest : public ServerFixture {
  protected:
    void Customize(Settings& settings) override { settings.paymentGateway = "none"; }
};

TEST_F(NoGatewayTest, WithoutAGatewayDepositsAreRefused) {
    TestClient client = ConnectAccount(SignUp("9123400103", "none@example.com"));
    gs::Params ask;
    ask.SetDouble("amount", 100).SetUtfString("type", "upi");
    auto answer = client.Call("pgr", ask);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->GetBool("status").ValueOr(true));
    // The order is valid in amount and type, so the missing gateway is the only ground for
    // refusing it.
    EXPECT_EQ(answer->GetUtfString("m").ValueOr(""), zone::text::kNoDeposits);
    EXPECT_EQ(Server().Payments(), nullptr);
}

TEST(PaymentSettings, OnlyTheSandboxOrNoGatewayIsAccepted) {
    EXPECT_TRUE(ParseSettings("[payment]\ngateway = \"none\"\n").HasValue());
    // An unknown gateway name already fails when the settings are parsed, so a server cannot start
    // out with it.
    EXPECT_FALSE(ParseSettings("[payment]\ngateway = \"paypal\"\n").HasValue());
}

}  // namespace
}  // namespace server::test
