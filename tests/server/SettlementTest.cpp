// Deposits settled by the server itself: by the gateway's signed notification and by reconciliation with
// the gateway (at sign-in, at "ud", on the timer), across a restart, with expiry of unpaid orders; forged
// and replayed notifications credit nothing.

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <set>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/ludo/Crypto.h"
#include "server/store/Community.h"
#include "server/store/Deposits.h"
#include "server/zone/Settlement.h"
#include "tests/server/ServerFixture.h"

namespace server::test {
namespace {

using Json = nlohmann::json;

// Customize gives this to the server and Sign uses it by default; the two must agree or no
// notification would be accepted.
constexpr const char* kSecret = "test-notification-secret";

// Status 0 means that no usable answer came, for instance because the connection failed.
struct HttpAnswer {
    int status = 0;
    std::string body;
};

// Sends a ready-made request over a blocking socket and reads until the server closes the
// connection. The request must therefore ask for "Connection: close", or the loop could wait on a
// connection that is kept open.
HttpAnswer Send(uint16_t port, const std::string& request) {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    asio::error_code ec;
    socket.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
    if (ec) return {};
    asio::write(socket, asio::buffer(request), ec);
    std::string raw;
    char chunk[4096];
    while (true) {
        const size_t n = socket.read_some(asio::buffer(chunk), ec);
        raw.append(chunk, n);
        if (ec) break;
    }
    HttpAnswer answer;
    // In "HTTP/1.1 200 OK" the version and the space take nine characters, so the three digits of
    // the status start at index 9.
    if (raw.size() > 12) answer.status = std::atoi(raw.substr(9, 3).c_str());
    // The first blank line ends the headers; the 4 skips its two line ends. The body is taken as
    // it came, with no decoding of chunks.
    const size_t body = raw.find("\r\n\r\n");
    if (body != std::string::npos) answer.body = raw.substr(body + 4);
    return answer;
}

HttpAnswer Get(uint16_t port, const std::string& target) {
    return Send(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

HttpAnswer PostNotification(uint16_t port, const std::string& body, const std::string& signature) {
    return Send(port, "POST /pg/notify HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                      "Content-Length: " +
                          std::to_string(body.size()) + "\r\nX-Signature: " + signature +
                          "\r\nConnection: close\r\n\r\n" + body);
}

// The signature covers the exact bytes of the body, so the very same string must be posted.
// Passing another secret makes a well-formed signature under the wrong key.
std::string Sign(const std::string& body, const std::string& secret = kSecret) {
    return ludo::crypto::ToHex(ludo::crypto::HmacSha256(secret, body));
}

// Gives each test a signed-up account and helpers that read its money, notices and orders straight
// from the store. Variants set notifications_ and reconcileSeconds_ in their constructors, because
// SetUp already hands them to the server through Customize.
class SettlementTest : public ServerFixture {
  protected:
    void Customize(Settings& settings) override {
        settings.notifySecret = kSecret;
        settings.paymentNotifications = notifications_;
        settings.reconcileSeconds = reconcileSeconds_;
    }
    void SetUp() override {
        // The base starts the server, which SignUp needs.
        ServerFixture::SetUp();
        account_ = SignUp("9123400201", "settle@example.com");
        accountId_ = InStore([name = account_.username](store::Store& s) {
            auto found = s.FindAccountByName(name);
            // A failed lookup leaves the id at 0; the helpers below would then ask for an account
            // that was not found.
            return found && found->has_value() ? (*found)->id : int64_t{0};
        });
    }

    struct Opened {
        std::string orderId;
        std::string session;
    };
    // Opens an order of the given amount in rupees and drops its client on return, so whatever
    // happens to the order later happens without that session. Balances are in paise: an order of
    // 150 adds 15000.
    Opened Open(double rupees) {
        TestClient client = ConnectAccount(account_);
        gs::Params ask;
        ask.SetDouble("amount", rupees).SetUtfString("type", "upi");
        auto order = client.Call("pgr", ask);
        EXPECT_TRUE(order && order->GetBool("status").ValueOr(false));
        if (!order) return {};
        return {order->GetUtfString("orderId").ValueOr(""), order->GetUtfString("sessionId").ValueOr("")};
    }
    int64_t DepositPaise() {
        return InStore([id = accountId_](store::Store& s) { return s.Money().BalancesOf(id).ValueOr({}).deposit; });
    }
    std::vector<std::string> Notices() {
        auto notices = InStore([id = accountId_](store::Store& s) { return store::NoticesOf(s.Db(), id, 20); });
        std::vector<std::string> texts;
        for (const store::Notice& n : notices.ValueOr({})) texts.push_back(n.message);
        return texts;
    }
    store::DepositStatus StatusOf(const std::string& orderId) {
        return InStore([orderId](store::Store& s) {
            auto found = store::Deposits(s.Db(), s.Money()).Find(orderId);
            // An order that cannot be found reads as Created too, so that status alone does not
            // show that the order exists.
            return found && found->has_value() ? (*found)->status : store::DepositStatus::Created;
        });
    }
    // Waits (the notification travels on its own) until the deposit balance reaches `paise`.
    bool WaitForDeposit(int64_t paise) {
        // Polls 300 times with 20 ms between, so it gives up after about six seconds. A balance
        // above the target also counts as reached; a test that must rule out a double credit
        // compares the exact amount itself.
        for (int i = 0; i < 300; ++i) {
            if (DepositPaise() >= paise) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The amount is fixed at 100 rupees, matching the order of the test that uses it. The stamp is
    // the caller's, taken from the fixture's clock and not from real time.
    std::string NotificationBody(const std::string& orderId, int64_t ts) {
        return Json{{"orderId", orderId}, {"status", "SUCCESS"}, {"amount", 100.0}, {"ts", ts}}.dump();
    }

    bool notifications_ = true;
    int reconcileSeconds_ = 0;
    SignedUp account_;
    int64_t accountId_ = 0;
};

TEST_F(SettlementTest, APaidOrderIsCreditedByTheNotificationWithTheClientGone) {
    // The tests compare against the balance after sign-up, so they do not depend on what a new
    // account starts with.
    const int64_t before = DepositPaise();
    const Opened order = Open(150);  // the client is gone once the order is open
    // The payment page is served on the server's own HTTP port; opening it with "result=success"
    // plays the payer.
    EXPECT_EQ(Get(Server().HttpPort(), "/pg/pay?session=" + order.session + "&result=success").status, 200);
    ASSERT_TRUE(WaitForDeposit(before + 15000)) << before << " " << DepositPaise() << " id " << accountId_;
    EXPECT_EQ(StatusOf(order.orderId), store::DepositStatus::Paid);
    const std::vector<std::string> notices = Notices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.front(), zone::DepositNoticeText(15000));
    // The client's late report credits nothing more.
    TestClient client = ConnectAccount(account_);
    gs::Params report;
    report.SetUtfString("orderId", order.orderId).SetUtfString("status", "Success");
    auto answer = client.Call("Deposit", report);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->GetBool("s").ValueOr(false));
    EXPECT_EQ(DepositPaise(), before + 15000);
}

TEST_F(SettlementTest, AForgedStaleOrReplayedNotificationCreditsNothing) {
    const int64_t before = DepositPaise();
    const Opened order = Open(100);
    const uint16_t web = Server().HttpPort();
    // The clock is not advanced in this test, so this stamp stays fresh and the same body can be
    // sent again at the end as a true replay.
    const std::string body = NotificationBody(order.orderId, Now());
    // Forged: no signature, a wrong one, one under another key.
    EXPECT_EQ(PostNotification(web, body, "").status, 401);
    // 64 characters is the length of a SHA-256 in hex, so this one has the right shape and is
    // refused for its content.
    EXPECT_EQ(PostNotification(web, body, std::string(64, '0')).status, 401);
    EXPECT_EQ(PostNotification(web, body, Sign(body, "guessed")).status, 401);
    // Signed, but the gateway has not been paid: the gateway's verdict decides, not the body.
    EXPECT_EQ(PostNotification(web, body, Sign(body)).status, 200);
    // The accepted notification says SUCCESS, yet neither the balance nor the order has moved.
    EXPECT_EQ(DepositPaise(), before);
    EXPECT_EQ(StatusOf(order.orderId), store::DepositStatus::Created);
    // A stale stamp is refused whatever its signature.
    const std::string stale = NotificationBody(order.orderId, Now() - 3600);
    // The signature is right here, so the age of one hour is the only ground for the 401.
    EXPECT_EQ(PostNotification(web, stale, Sign(stale)).status, 401);
    // Paid: credited once, however often the same notification comes.
    EXPECT_EQ(Get(web, "/pg/pay?session=" + order.session + "&result=success").status, 200);
    ASSERT_TRUE(WaitForDeposit(before + 10000));
    for (int i = 0; i < 3; ++i) {
        // A replay is answered with 200 like the first one; what must not change is the balance,
        // checked after the loop.
        EXPECT_EQ(PostNotification(web, body, Sign(body)).status, 200);
    }
    EXPECT_EQ(DepositPaise(), before + 10000);
    EXPECT_EQ(Get(web, "/pg/notify").status, 405);
    // A body past the limit is not read at all.
    const std::string huge(20000, 'x');
    EXPECT_EQ(PostNotification(web, huge, Sign(huge)).status, 413);
}

// The gateway tells the server nothing about a payment and the reconcile interval stays at 0, so
// credits in these tests come from a client's request. The flag is set in the constructor, which
// runs before SetUp.
class QuietGatewayTest : public SettlementTest {
  protected:
    QuietGatewayTest() { notifications_ = false; }
};

TEST_F(QuietGatewayTest, WithoutNotificationsSignInAndUserDetailsReconcile) {
    const int64_t before = DepositPaise();
    const Opened first = Open(100);
    EXPECT_EQ(Get(Server().HttpPort(), "/pg/pay?session=" + first.session + "&result=success").status, 200);
    EXPECT_EQ(DepositPaise(), before);  // nobody told the server yet
    // The next sign-in asks the gateway.
    TestClient client(Port());
    auto login = client.Login(kZone, account_.username, account_.token);
    ASSERT_TRUE(login);
    gs::Params l = LoginKind(GetSettings());
    l.SetUtfString("u", account_.username).SetUtfString("p", account_.token);
    auto signedIn = client.Call("l", l);
    ASSERT_TRUE(signedIn && signedIn->GetBool("s").ValueOr(false)) << (signedIn ? signedIn->GetUtfString("m").ValueOr("") : "none");
    // "amount" is in rupees, hence the factor 100. It already includes the new deposit, which
    // shows that reconciliation ran before the answer was built.
    EXPECT_EQ(Json::parse(signedIn->GetUtfString("d").ValueOr("{}")).value("amount", 0.0) * 100,
              static_cast<double>(before + 10000));
    EXPECT_EQ(DepositPaise(), before + 10000);
    // "ud" asks too.
    const Opened second = Open(50);
    EXPECT_EQ(Get(Server().HttpPort(), "/pg/pay?session=" + second.session + "&result=success").status, 200);
    TestClient again = ConnectAccount(account_);  // the order's session took the name over
    ASSERT_TRUE(again.Call("ud", {}));
    // 10000 from the first order and 5000 from the second; each credit left one notice.
    EXPECT_EQ(DepositPaise(), before + 15000);
    EXPECT_EQ(Notices().size(), 2u);
}

TEST_F(QuietGatewayTest, APaymentBeforeARestartIsCreditedAfterIt) {
    const int64_t before = DepositPaise();
    const Opened order = Open(200);
    EXPECT_EQ(Get(Server().HttpPort(), "/pg/pay?session=" + order.session + "&result=success").status, 200);
    // The restarted server listens on new ports, so the port has to be asked for again below and
    // the account needs a new connection.
    Restart();
    // The gateway's book and the open order both came through; the next "ud" settles it.
    TestClient client = ConnectAccount(account_);
    ASSERT_TRUE(client.Call("ud", {}));
    EXPECT_EQ(DepositPaise(), before + 20000);
    EXPECT_EQ(StatusOf(order.orderId), store::DepositStatus::Paid);
    auto status = Json::parse(Get(Server().HttpPort(), "/pg/status?session=" + order.session).body, nullptr, false);
    EXPECT_EQ(status.value("status", ""), "SUCCESS");
}

TEST_F(QuietGatewayTest, AnOrderLeftUnpaidExpiresAsFailedAndCannotBePaidAfter) {
    // Without this step the order would carry the same time as the rows written at sign-up, and
    // the test could not rely on finding it first.
    Advance(60);  // the order is the newest row
    const Opened order = Open(100);
    TestClient client = ConnectAccount(account_);
    gs::Params ask;
    ask.SetUtfString("u", account_.username);
    auto history = client.Call("getUserTransaction", ask);
    ASSERT_TRUE(history);
    const auto pending = history->GetUtfStringArray("d").ValueOr({});
    ASSERT_FALSE(pending.empty());
    const Json row = Json::parse(pending.front());
    EXPECT_EQ(row["status"], "pending");
    EXPECT_EQ(row["debited"], false);
    // The order and the ledger's transactions are numbered apart: no two rows share an id.
    std::set<std::string> ids;
    // A set drops duplicates, so equal sizes mean that each id occurs once.
    for (const std::string& entry : pending) ids.insert(Json::parse(entry)["transaction_id"].get<std::string>());
    EXPECT_EQ(ids.size(), pending.size());
    EXPECT_EQ(row["transaction_id"].get<std::string>().front(), 'D');

    // The limit lies between the two checks: after 29 minutes the order is still open, after 29 +
    // 2 = 31 it has expired. The clock alone changes nothing the test looks at; each "ud" makes
    // the server reconcile.
    Advance(29 * 60);
    ASSERT_TRUE(client.Call("ud", {}));
    EXPECT_EQ(StatusOf(order.orderId), store::DepositStatus::Created);
    Advance(2 * 60);
    ASSERT_TRUE(client.Call("ud", {}));
    EXPECT_EQ(StatusOf(order.orderId), store::DepositStatus::Failed);
    // The gateway refuses the payment as well, so no money can arrive for an order already shown
    // as failed.
    EXPECT_EQ(Get(Server().HttpPort(), "/pg/pay?session=" + order.session + "&result=success").status, 409);
    history = client.Call("getUserTransaction", ask);
    ASSERT_TRUE(history);
    const Json failed = Json::parse(history->GetUtfStringArray("d").ValueOr({""}).front());
    EXPECT_EQ(failed["status"], "failed");
    EXPECT_EQ(failed["debited"], false);
}

// Only the timer is left to find a payment, as no notification is sent and the test makes no
// client call after paying. At one pass a second, the six seconds of WaitForDeposit leave room for
// several.
class TimerReconciliationTest : public SettlementTest {
  protected:
    TimerReconciliationTest() {
        notifications_ = false;
        reconcileSeconds_ = 1;
    }
};

TEST_F(TimerReconciliationTest, TheTimerCreditsAPaidOrderWithNobodySignedIn) {
    const int64_t before = DepositPaise();
    const Opened order = Open(100);
    EXPECT_EQ(Get(Server().HttpPort(), "/pg/pay?session=" + order.session + "&result=success").status, 200);
    EXPECT_TRUE(WaitForDeposit(before + 10000));
    // The notice is written for the account although nobody is connected, ready for the next time
    // it is read.
    EXPECT_EQ(Notices().front(), zone::DepositNoticeText(10000));
}

}  // namespace
}  // namespace server::test
