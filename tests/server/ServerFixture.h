#pragma once

// Starts the real server in-process on free loopback ports with a fresh data folder, the repository's
// settings and a manual unix clock; offers the sign-in flow as one call; and checks the money ledger's
// invariant after every test.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "server/Settings.h"
#include "server/zone/LudoServer.h"
#include "tests/server/TestClient.h"

namespace server::test {

inline constexpr const char* kZone = "vizuzerad";

// The repository's config/ludo-server.toml.
Settings RepositorySettings();

// The marker and version every login-kind request carries.
gs::Params LoginKind(const Settings& settings);

struct SignedUp {
    std::string username;
    std::string token;
    std::string phone;
};

class ServerFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Changes to the settings before the server starts.
    virtual void Customize(Settings& /*settings*/) {}

    uint16_t Port() const { return server_->Port(); }
    zone::LudoServer& Server() { return *server_; }
    const Settings& GetSettings() const { return server_->GetSettings(); }

    TestClient Connect() { return TestClient(Port()); }
    // Connects and logs in anonymously under a device id.
    TestClient ConnectAnonymous(const std::string& deviceId);
    // Connects and logs in under the account with its session token.
    TestClient ConnectAccount(const SignedUp& account);

    // The last code written to otp.txt for that destination, or empty.
    std::string LastOtp(const std::string& destination) const;

    // A new number through "otp", "phoneVerification" and "su" on an anonymous session.
    SignedUp SignUp(const std::string& phone, const std::string& email = "");

    // Stops the server and starts it again on the same data folder and settings (new ports).
    void Restart();
    // Runs fn(Store&) on the store's thread.
    template <class Fn>
    auto InStore(Fn fn) {
        return server_->WithStore(std::move(fn));
    }

    // Moves the server's unix clock on.
    void Advance(int64_t seconds) { now_ += seconds; }
    int64_t Now() const { return now_.load(); }

    // All entries sum to zero, every transaction balances, no user balance is negative.
    void ExpectLedgerBalanced();

    std::filesystem::path dataDir_;
    std::shared_ptr<std::atomic<int64_t>> clock_ = std::make_shared<std::atomic<int64_t>>(1767225600);  // 2026-01-01
    std::atomic<int64_t>& now_ = *clock_;
    std::unique_ptr<zone::LudoServer> server_;
    Settings settings_;
};

}  // namespace server::test
