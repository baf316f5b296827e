// Sign-in end to end: the real client driven through its automation interface against the real
// server, each on free loopback ports with fresh data folders.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e_signin/ServerProcess.h"
#include "tests/support/DriverClient.h"

namespace e2e {
namespace {

using drivertest::DriverClient;
using drivertest::DriverOptions;
using drivertest::Json;
using drivertest::TempDir;

// Each test runs on a new fixture object, so it has its own server process, ports and folders, and
// a phone number signed up in one test is unknown to the server of the next.
class SignInEndToEnd : public testing::Test {
  protected:
    // The server has to be up before the config is written, because WriteConfig puts its HTTP port
    // into the file and that port is 0 until Start has read it. A failed ASSERT here makes gtest
    // skip the test body.
    void SetUp() override {
        ASSERT_TRUE(server.Start()) << server.error();
        config = dir.File("ludo.toml");
        WriteConfig(config, "pass");
    }

    // Overwrites the file at path with the client's config. The tests pass "pass" or "fail" as
    // integrity, which decides whether the client gets past its start.
    void WriteConfig(const std::string& path, const std::string& integrity) const {
        std::ofstream out(path);
        out << "[web]\nprobe_url = \"" << server.HealthUrl() << "\"\nhost = \"http://127.0.0.1:" << server.httpPort()
            << "\"\n[device]\nintegrity = \"" << integrity << "\"\n";
    }

    // The device name picks the client's data folder as well as its id, so a second client made
    // with the same name finds the prefs.json of the first. That is how a restart is played; a new
    // name is a fresh install. An empty configFile means the config written by SetUp.
    DriverOptions Options(const std::string& device, const std::string& configFile = "") const {
        DriverOptions options = drivertest::OptionsFor(dir.File("client-" + device));
        options.deviceId = device;
        options.config = configFile.empty() ? config : configFile;
        options.server = "127.0.0.1:" + std::to_string(server.port());
        options.stderrFile = dir.File("client-" + device + ".log");
        return options;
    }

    // Waits for the sign-in screen to finish connecting (its busy indicator goes away).
    static void WaitUntilSignInIsReady(DriverClient& ludo) {
        // The scene is loaded before its connecting is over, so the order is scene, then busy
        // indicator gone, then phone panel. A failed ASSERT ends only this helper, and the test
        // body goes on.
        ASSERT_TRUE(ludo.WaitScene("Login", 60)["ok"]);
        Json ready = ludo.Send({{"cmd", "wait"}, {"target", "LoadingIndicator"}, {"visible", false}, {"timeout", 60}});
        ASSERT_TRUE(ready["ok"]) << ready.dump();
        ASSERT_TRUE(ludo.WaitFor("phoneNumberPanel", 20)["ok"]);
    }

    // Runs one command that must succeed, and shows both request and answer if it doesn't. For a
    // tap only the target is passed on, which may be a name or an object such as {"label": "Ok"}.
    static void Ok(DriverClient& ludo, const Json& request) {
        // Taps wait for the busy veil and popups as a person would.
        Json answer =
            request.value("cmd", std::string()) == "tap" ? ludo.TapWhenReady(request["target"]) : ludo.Send(request);
        ASSERT_TRUE(answer["ok"]) << request.dump() << " -> " << answer.dump();
    }

    // Looks once, without waiting. One visible match among several is enough, and no match at all
    // gives false, so a false result doesn't tell a hidden object from a missing one.
    static bool VisibleNow(DriverClient& ludo, const std::string& name) {
        const Json found = ludo.Find(name);
        for (const auto& o : found["objects"])
            if (o["visible"] == true) return true;
        return false;
    }

    // Sends the number and takes the OTP the server wrote to its file.
    void AskForOtp(DriverClient& ludo, const std::string& phone) {
        // The popup is awaited before the OTP is read, as it tells that the request has been
        // handled. The last tap submits the code; waiting for the panel that follows is left to
        // the caller.
        Ok(ludo, {{"cmd", "type"}, {"target", "phoneNumberText"}, {"text", phone}});
        Ok(ludo, {{"cmd", "tap"}, {"target", "sendPhoneOtpButton"}});
        Ok(ludo,
           {{"cmd", "wait"}, {"target", "Popup/msgText"}, {"text", "Otp sent to your phone number."}, {"timeout", 30}});
        Ok(ludo, {{"cmd", "tap"}, {"target", {{"label", "Ok"}}}});
        const std::string otp = server.LastOtp(phone);
        ASSERT_FALSE(otp.empty());
        Ok(ludo, {{"cmd", "type"}, {"target", "phoneOtpText"}, {"text", otp}});
        Ok(ludo, {{"cmd", "tap"}, {"target", "guestButton"}});
    }

    // Declared before the server because members are destroyed in reverse order: the server is
    // stopped first, and its data folder goes after it.
    TempDir dir;
    ServerProcess server{dir.File("server")};
    std::string config;
};

TEST_F(SignInEndToEnd, AFreshDeviceSignsUpAndItsNextStartGoesStraightToTheLobby) {
    const std::string phone = "9876500011";
    {
        // The block ends this client before the second one opens the same folder.
        DriverClient ludo(Options("device-a"));
        ASSERT_TRUE(ludo.Start()) << ludo.error();
        EXPECT_EQ(ludo.Scene(), "Start");
        WaitUntilSignInIsReady(ludo);
        // A first run offers the referral panel; this user has no code.
        ASSERT_TRUE(VisibleNow(ludo, "referralPanel"));
        Ok(ludo, {{"cmd", "tap"}, {"target", "skipReferralButton"}});
        Ok(ludo, {{"cmd", "wait"}, {"target", "referralPanel"}, {"visible", false}, {"timeout", 20}});

        AskForOtp(ludo, phone);
        Ok(ludo, {{"cmd", "wait"}, {"target", "signUpPanel"}, {"timeout", 30}});
        EXPECT_FALSE(VisibleNow(ludo, "phoneNumberPanel"));
        Ok(ludo, {{"cmd", "type"}, {"target", "nameText"}, {"text", "Asha Verma"}});
        Ok(ludo, {{"cmd", "type"}, {"target", "emailText"}, {"text", "asha.verma@example.com"}});
        Ok(ludo, {{"cmd", "select"}, {"target", "stateDropDown"}, {"index", 14}});
        Ok(ludo, {{"cmd", "tap"}, {"target", "signUpButton"}});
        Json lobby = ludo.WaitScene("Lobby", 60);
        ASSERT_TRUE(lobby["ok"]) << lobby.dump();

        const Json store = ludo.Command("store")["store"];
        ASSERT_TRUE(store.contains("username"));
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: "LD7" gives 0, "XLD7" gives npos.
        EXPECT_EQ(store["username"].get<std::string>().rfind("LD", 0), 0u) << store.dump();
        // Shows that an entry is there and is answered in masked form; the token itself is not
        // compared.
        EXPECT_EQ(store["tk"], "***");
        EXPECT_EQ(ludo.Quit(), 0);
    }
    // The store file holds the token, readable by its owner only.
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("client-device-a/prefs.json").c_str(), &info), 0);
    // The mask 077 covers the group and other bits: 0600 leaves 0, while 0640 leaves 040 and
    // fails.
    EXPECT_EQ(info.st_mode & 077, 0u);

    {
        DriverClient ludo(Options("device-a"));
        ASSERT_TRUE(ludo.Start()) << ludo.error();
        // No taps at all: the stored user signs in by itself.
        Json lobby = ludo.WaitScene("Lobby", 60);
        ASSERT_TRUE(lobby["ok"]) << lobby.dump();
        EXPECT_EQ(ludo.Command("store")["store"]["tk"], "***");
        EXPECT_EQ(ludo.Quit(), 0);
    }
}

// Signs up by way of the referral button this time, then empties the store and expects the second
// start to look like a first one.
TEST_F(SignInEndToEnd, AfterTheStoreIsClearedTheNextStartShowsThePhonePanelWithTheReferralPanel) {
    {
        DriverClient ludo(Options("device-b"));
        ASSERT_TRUE(ludo.Start()) << ludo.error();
        WaitUntilSignInIsReady(ludo);
        Ok(ludo, {{"cmd", "tap"}, {"target", "referralButton"}});  // an empty code counts as entered
        AskForOtp(ludo, "9876500012");
        Ok(ludo, {{"cmd", "wait"}, {"target", "signUpPanel"}, {"timeout", 30}});
        Ok(ludo, {{"cmd", "type"}, {"target", "nameText"}, {"text", "Ravi"}});
        Ok(ludo, {{"cmd", "type"}, {"target", "emailText"}, {"text", "ravi@example.com"}});
        Ok(ludo, {{"cmd", "select"}, {"target", "stateDropDown"}, {"index", 7}});
        Ok(ludo, {{"cmd", "tap"}, {"target", "signUpButton"}});
        ASSERT_TRUE(ludo.WaitScene("Lobby", 60)["ok"]);
        EXPECT_TRUE(ludo.Command("store")["store"].contains("referral"));
        // The client must have exited before its prefs.json is replaced, or a later save could
        // bring the old values back.
        EXPECT_EQ(ludo.Quit(), 0);
    }
    // What the lobby's logout leaves behind: a store with no key at all.
    std::ofstream(dir.File("client-device-b/prefs.json"), std::ios::trunc) << "{}";
    {
        DriverClient ludo(Options("device-b"));
        ASSERT_TRUE(ludo.Start()) << ludo.error();
        WaitUntilSignInIsReady(ludo);
        EXPECT_TRUE(VisibleNow(ludo, "phoneNumberPanel"));
        EXPECT_TRUE(VisibleNow(ludo, "referralPanel"));
        // Three more seconds give an automatic sign-in time to show itself; the scene must still
        // be the same afterwards.
        Ok(ludo, {{"cmd", "step"}, {"seconds", 3}});
        EXPECT_EQ(ludo.Scene(), "Login");
        // Nothing of a sign-in is written; the sound player's first look at its switches stores
        // their defaults, as on a fresh install.
        EXPECT_EQ(ludo.Command("store")["store"], Json({{"apeff", 1}, {"apmus", 1}}));
        EXPECT_EQ(ludo.Quit(), 0);
    }
}

TEST_F(SignInEndToEnd, ANineDigitNumberIsRefused) {
    DriverClient ludo(Options("device-c"));
    ASSERT_TRUE(ludo.Start()) << ludo.error();
    WaitUntilSignInIsReady(ludo);
    Ok(ludo, {{"cmd", "tap"}, {"target", "skipReferralButton"}});
    Ok(ludo, {{"cmd", "type"}, {"target", "phoneNumberText"}, {"text", "987654321"}});
    Ok(ludo, {{"cmd", "tap"}, {"target", "sendPhoneOtpButton"}});
    Ok(ludo, {{"cmd", "wait"}, {"target", "Popup/msgText"}, {"text", "Enter valid Number"}, {"timeout", 20}});
    Ok(ludo, {{"cmd", "tap"}, {"target", {{"label", "Ok"}}}});
    // Lets the client run on after the popup closes, so that a wrong change to the OTP panel would
    // be visible to the checks below.
    Ok(ludo, {{"cmd", "step"}, {"seconds", 1}});
    EXPECT_TRUE(VisibleNow(ludo, "phoneNumberPanel"));
    EXPECT_FALSE(VisibleNow(ludo, "otpPanel"));
    // The refusal is checked on the server's side too: no OTP was written for this number.
    EXPECT_TRUE(server.LastOtp("987654321").empty());
    EXPECT_EQ(ludo.Quit(), 0);
}

TEST_F(SignInEndToEnd, ADeviceThatFailsTheIntegrityCheckQuitsAtStart) {
    const std::string failing = dir.File("failing.toml");
    WriteConfig(failing, "fail");
    DriverClient ludo(Options("device-d", failing));
    ASSERT_TRUE(ludo.Start()) << ludo.error();
    // Start still succeeds with the failing config; the quit comes during this short step and is
    // reported in its answer. A missing "quit" field counts as false and fails the check.
    const Json answer = ludo.Send({{"cmd", "step"}, {"seconds", 0.1}});
    EXPECT_TRUE(answer["ok"]);
    EXPECT_EQ(answer.value("quit", false), true) << answer.dump();
    // WaitExit takes the place of Quit because the process ends by itself.
    EXPECT_EQ(ludo.WaitExit(), 0);
}

}  // namespace
}  // namespace e2e
