/*
 * Runs a real server for each test and drives it the way a client would. SetUp loads the settings,
 * lets the test change them and keeps the changed copy, from which Restart builds a second server
 * on the same data folder. Both servers read their time from one clock held by the fixture, so a
 * test moves time instead of waiting. SignUp chains an anonymous login, the code read back from a
 * file in the data folder and the account form, and returns what ConnectAccount needs to log in.
 * The connection helpers ask the running server for its port, so they work only after SetUp has
 * succeeded.
 */
#include "tests/server/ServerFixture.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "server/net/Log.h"
#include "server/store/Crypto.h"

namespace server::test {

// A failed load marks the test as failed but does not stop it: the caller goes on with default
// settings.
Settings RepositorySettings() {
    auto settings = LoadSettings(std::string(LUDO_SOURCE_DIR) + "/config/ludo-server.toml");
    if (!settings) {
        ADD_FAILURE() << settings.Error();
        return Settings{};
    }
    return *settings;
}

gs::Params LoginKind(const Settings& settings) {
    gs::Params p;
    p.SetUtfString("d", "android").SetUtfString("m", "").SetUtfString("di", "device-1").SetUtfString("ftkn", "");
    p.SetUtfString("t", "phone").SetUtfString("v", "1.0.0").SetUtfString(settings.markerKey, settings.markerValue);
    return p;
}

void ServerFixture::SetUp() {
    net::SetLogLevel(net::LogLevel::Warn);
    dataDir_ = std::filesystem::temp_directory_path() / ("ludo-server-test-" + store::RandomToken(6));
    Settings settings = RepositorySettings();
    settings.dataDir = dataDir_.string();
    // Port 0 makes the system pick a free port, so tests running side by side do not collide;
    // Port() tells the real one.
    settings.port = 0;
    settings.httpPort = 0;
    // Runs after the fixture's own values, so a test can override them, and before the copy below,
    // so Restart sees the changes too.
    Customize(settings);
    settings_ = settings;
    zone::LaunchOptions options;
    // The lambda holds its own reference to the clock, which therefore lives as long as the server
    // can ask for it.
    options.clock = [clock = clock_] { return clock->load(); };
    auto created = zone::LudoServer::Create(settings, std::move(options));
    ASSERT_TRUE(created) << created.Error();
    server_ = std::move(*created);
    auto listening = server_->Listen();
    ASSERT_TRUE(listening) << listening.Error();
    server_->Start();
}

// The old server is destroyed before the new one is created, so the two never use the data folder
// at once. The clock keeps its advanced value. Ports and clients obtained earlier belong to the
// old server.
void ServerFixture::Restart() {
    server_->Stop();
    server_.reset();
    zone::LaunchOptions options;
    options.clock = [clock = clock_] { return clock->load(); };
    auto created = zone::LudoServer::Create(settings_, std::move(options));
    ASSERT_TRUE(created) << created.Error();
    server_ = std::move(*created);
    auto listening = server_->Listen();
    ASSERT_TRUE(listening) << listening.Error();
    server_->Start();
}

void ServerFixture::TearDown() {
    // Null when SetUp failed before the server was created. The ledger check comes first because
    // it needs the store of a running server.
    if (server_) {
        ExpectLedgerBalanced();
        server_->Stop();
        server_.reset();
    }
    std::error_code ec;
    // With an error code remove_all reports a failure there instead of throwing out of the
    // teardown.
    std::filesystem::remove_all(dataDir_, ec);
}

TestClient ServerFixture::ConnectAnonymous(const std::string& deviceId) {
    TestClient client(Port());
    auto login = client.Login(kZone, deviceId);
    // EXPECT, because ASSERT cannot be used in a function that returns a value; the client is
    // returned even when the login failed.
    EXPECT_TRUE(login && login->op == gs::ToWire(gs::ServerOp::LoginOk)) << "anonymous login of " << deviceId;
    return client;
}

TestClient ServerFixture::ConnectAccount(const SignedUp& account) {
    TestClient client(Port());
    auto login = client.Login(kZone, account.username, account.token);
    EXPECT_TRUE(login && login->op == gs::ToWire(gs::ServerOp::LoginOk)) << "account login of " << account.username;
    return client;
}

std::string ServerFixture::LastOtp(const std::string& destination) const {
    std::ifstream in(dataDir_ / "otp.txt");
    std::string line, code;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string who, what;
        if (fields >> who >> what && who == destination) {
            // Later lines overwrite earlier ones, so the newest code for the destination wins.
            // Lines with fewer than two fields are skipped.
            code = what;
        }
    }
    return code;
}

SignedUp ServerFixture::SignUp(const std::string& phone, const std::string& email) {
    TestClient client = ConnectAnonymous("device-" + phone);
    gs::Params ask = LoginKind(GetSettings());
    ask.SetUtfString("ph", phone);
    auto sent = client.Call("otp", ask);
    EXPECT_TRUE(sent && sent->GetBool("s").ValueOr(false)) << "otp for " << phone;
    gs::Params verify = LoginKind(GetSettings());
    verify.SetUtfString("u", phone).SetUtfString("otp", LastOtp(phone));
    auto verified = client.Call("phoneVerification", verify);
    // "newUser" must be true, so a number can go through SignUp only once per data folder.
    EXPECT_TRUE(verified && verified->GetBool("s").ValueOr(false) && verified->GetBool("newUser").ValueOr(false));
    std::string record = verified ? verified->GetUtfString("d").ValueOr("") : "";
    const std::string username = nlohmann::json::parse(record, nullptr, false).value("username", "");
    // The default nickname ends in the last four characters of the phone, which must have at least
    // that many: 9123400201 gives "Player 0201".
    gs::Params form;
    form.SetUtfString("username", username)
        .SetUtfString("nickname", "Player " + phone.substr(phone.size() - 4))
        .SetUtfString("email", email.empty() ? phone + "@example.com" : email)
        .SetUtfString("referral", "")
        .SetUtfString("state", "Goa");
    auto done = client.Call("su", form);
    EXPECT_TRUE(done && done->GetBool("s").ValueOr(false)) << (done ? done->GetUtfString("m").ValueOr("") : "none");
    return SignedUp{username, done ? done->GetUtfString("tk").ValueOr("") : "", phone};
}

void ServerFixture::ExpectLedgerBalanced() {
    auto report = server_->WithStore([](store::Store& s) { return s.Money().CheckInvariant(); });
    ASSERT_TRUE(report) << report.Error().message;
    std::string problems;
    for (const std::string& p : report->problems) {
        problems += p + "\n";
    }
    EXPECT_TRUE(report->ok) << problems;
}

}  // namespace server::test
