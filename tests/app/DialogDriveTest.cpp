// A popup shown by the dialog test scene, read and answered through the real binary.
#include <gtest/gtest.h>

#include "tests/support/DriverClient.h"

namespace {

using drivertest::DriverClient;
using drivertest::Json;
using drivertest::OptionsFor;
using drivertest::TempDir;

// Every step goes through commands to a running program, so waits stand between a tap and its
// effect: the popup must be there before its texts are read, and gone before the result is
// checked.
TEST(DialogDriveTest, PopupIsReadAndAnsweredByItsButtonLabel) {
    TempDir dir;
    auto options = OptionsFor(dir.path());
    options.args = {"--scene", "DialogTest"};
    DriverClient ludo(options);
    ASSERT_TRUE(ludo.Start()) << ludo.error();
    ASSERT_EQ(ludo.Scene(), "DialogTest");

    ASSERT_TRUE(ludo.Send({{"cmd", "tap"}, {"target", "showPopupButton"}})["ok"]);
    const Json shown = ludo.Send({{"cmd", "wait"}, {"target", "Popup"}});
    ASSERT_TRUE(shown["ok"]) << shown.dump();
    EXPECT_TRUE(ludo.Send({{"cmd", "wait"}, {"target", "Popup/titleText"}, {"text", "Warning"}})["ok"]);
    EXPECT_TRUE(ludo.Send({{"cmd", "wait"}, {"target", "Popup/msgText"}, {"text", "This is a test message."}})["ok"]);

    // Found by the label it shows, not by an object name; the scene then writes the answer into
    // resultText.
    const Json tapped = ludo.Send({{"cmd", "tap"}, {"target", {{"label", "Ok"}}}});
    ASSERT_TRUE(tapped["ok"]) << tapped.dump();
    EXPECT_TRUE(ludo.Send({{"cmd", "wait"}, {"target", "Popup"}, {"visible", false}})["ok"]);
    EXPECT_TRUE(ludo.Send({{"cmd", "wait"}, {"target", "resultText"}, {"text", "Ok"}})["ok"]);
    EXPECT_EQ(ludo.Quit(), 0);
}

TEST(DialogDriveTest, UnknownFirstSceneIsAUsageError) {
    TempDir dir;
    auto options = OptionsFor(dir.path());
    options.args = {"--scene", "NoSuchScene"};
    DriverClient ludo(options);
    // Start still succeeds, because the process does come up; the unknown scene shows only in its
    // exit code, 2.
    ASSERT_TRUE(ludo.Start()) << ludo.error();
    EXPECT_EQ(ludo.WaitExit(), 2);
}

}  // namespace
