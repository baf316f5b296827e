/*
 * Records a link and two shares without a display and checks their order and form in one common
 * list; an empty text is still handed over, as "share:||".
 */
#include <gtest/gtest.h>

#include "platform/device/Share.h"
#include "platform/engine/Application.h"

namespace {

TEST(ShareTest, EachShareIsHandedToThePlatformInOrderWithTheLinks) {
    engine::Application::ResetForTests();
    engine::Application::SetHasDisplay(false);
    engine::Application::OpenURL("https://example.com/rules");
    device::Share::Text("Join my table: K7PQ2M");
    device::Share::Text("");
    EXPECT_EQ(engine::Application::openedLinks(),
              (std::vector<std::string>{"https://example.com/rules", "share:||Join my table: K7PQ2M", "share:||"}));
    engine::Application::ResetForTests();
}

}  // namespace
