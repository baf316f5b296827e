// The client's payment settings: the gateway's address and who pays on the sandbox, handed to the
// payment layer when the settings become current.

#include <gtest/gtest.h>

#include "app/Settings.h"
#include "platform/device/PaymentGateway.h"

namespace app {
namespace {

using Payer = device::PaymentGateway::Payer;

class PaymentSettingsTest : public testing::Test {
  protected:
    // The current settings are shared by the whole process, so they go back to the defaults and
    // the next test does not inherit a gateway or a payer.
    void TearDown() override { Settings::SetCurrent(Settings()); }
};

TEST_F(PaymentSettingsTest, TheChoiceOfPayerReachesThePaymentLayer) {
    const std::pair<const char*, Payer> cases[] = {
        {"ask", Payer::Ask}, {"success", Payer::Success}, {"failure", Payer::Failure}, {"cancel", Payer::Cancel}};
    for (const auto& [name, payer] : cases) {
        // Adds the payer's name to any failure in this round of the loop.
        SCOPED_TRACE(name);
        Settings s;
        std::string error;
        const std::string text =
            std::string("[payment]\ngateway_url = \"http://127.0.0.1:1/pg\"\nsandbox_payer = \"") + name + "\"\n";
        ASSERT_TRUE(ParseSettings(text, "t.toml", s, &error)) << error;
        // The payment layer is given its values when the settings become current, so this call has
        // to come before its configuration is read.
        Settings::SetCurrent(s);
        EXPECT_EQ(device::PaymentGateway::configuration().payer, payer);
        EXPECT_EQ(device::PaymentGateway::configuration().baseUrl, "http://127.0.0.1:1/pg");
    }
}

TEST_F(PaymentSettingsTest, AnUnknownPayerIsRefused) {
    Settings s;
    std::string error;
    // An unknown choice fails the whole parse instead of falling back to a default payer, and the
    // error names the key.
    EXPECT_FALSE(ParseSettings("[payment]\nsandbox_payer = \"maybe\"\n", "t.toml", s, &error));
    EXPECT_NE(error.find("sandbox_payer"), std::string::npos) << error;
}

TEST_F(PaymentSettingsTest, ThePendingWaitReachesThePaymentLayerWithinItsRange) {
    Settings s;
    std::string error;
    ASSERT_TRUE(ParseSettings("[payment]\npending_after_seconds = 600\n", "t.toml", s, &error)) << error;
    Settings::SetCurrent(s);
    EXPECT_EQ(device::PaymentGateway::configuration().pendingAfterSeconds, 600);
    // One value below the range, one above it and one of the wrong type. The test shows that
    // limits exist between 5 and 600 and between 600 and 100000, but does not fix them.
    for (const char* bad : {"5", "100000", "\"long\""}) {
        Settings refused;
        EXPECT_FALSE(ParseSettings(std::string("[payment]\npending_after_seconds = ") + bad + "\n", "t.toml", refused,
                                   &error))
            << bad;
        EXPECT_NE(error.find("pending_after_seconds"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace app
