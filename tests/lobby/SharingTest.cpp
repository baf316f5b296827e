// The referral screen in the real lobby: the code on view, the clipboard, and the texts and links handed
// to the share sheet, WhatsApp and the store.

#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "app/Settings.h"
#include "community/Sharing.h"
#include "platform/engine/Application.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace lobby_test {
namespace {

class SharingTest : public LobbyTest {
  protected:
    void SetUp() override {
        LobbyTest::SetUp();
        // Starts from a copy of the current settings, so only the four link values differ. They
        // are set before the lobby opens, and the expected links in the tests are built from them.
        app::Settings settings = app::Settings::Current();
        settings.links.storeLink = "https://store.example/ludo";
        settings.links.whatsappChat = "https://chat.example/send";
        settings.links.supportWhatsApp = "919999900000";
        settings.links.appPackage = "com.example.ludo";
        app::Settings::SetCurrent(settings);
        LogIn();
        OpenLobby();
    }

    // Opens the referral screen for a player with this code and this invitation text. The user
    // record is replaced as a whole and everything is in place before the press, so the screen
    // opens on these values and not on those from the login.
    void Open(const std::string& code, const std::string& content) {
        auto user = std::make_shared<UserDetail>();
        user->referralCode = code;
        user->signUpDateTime = "2026-01-01 09:30:00";
        UserStats::userDetail = user;
        UserStats::whatsappContent = content;
        Press("referButton");
        engine.Step(kFrame);
    }
    void Press(const std::string& name) { Get<engine::Button>(name)->onClick.Invoke(); }
    // Opened links pile up in a list, and only the newest counts here. Before the first one the
    // result is an empty string, so a press that opened nothing fails the comparison and does not
    // crash.
    static std::string LastIntent() {
        const auto& links = engine::Application::openedLinks();
        return links.empty() ? "" : links.back();
    }
};

TEST_F(SharingTest, TheCodeIsShownAndCopied) {
    Open("AB23CD45", "");
    EXPECT_EQ(TextOf("referCodeText"), "AB23CD45");
    EXPECT_EQ(TextOf("signUpTimeText"), "2026-01-01 09:30:00");
    Press("copyButton");
    EXPECT_EQ(engine::Application::Clipboard(), "AB23CD45");
}

struct TextCase {
    const char* code;
    const char* content;
    const char* shared;    // the share sheet's intent
    const char* whatsapp;  // WhatsApp's invitation
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case by its
// two inputs. Without it the struct would be printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* out) {
    *out << "code \"" << c.code << "\", content \"" << c.content << "\"";
}

class SharingTexts : public SharingTest, public testing::WithParamInterface<TextCase> {};

TEST_P(SharingTexts, TheShareSheetAndWhatsappGetTheirTexts) {
    const TextCase& c = GetParam();
    Open(c.code, c.content);
    // The share sheet's intent is read right after the press. WhatsApp's is read two frames after
    // its own press, and it is then the newest link.
    Press("shareButton");
    EXPECT_EQ(LastIntent(), c.shared);
    Press("whatsappReferButton");
    engine.Step(kFrame);
    engine.Step(kFrame);
    EXPECT_EQ(LastIntent(), c.whatsapp);
}

// The cases cover four rules. Without content both channels use their default text with the code
// inside. Content without the code gets it appended in both. Content that already names the code
// is left alone for WhatsApp, while the share sheet still appends it. An empty code leaves a gap
// in the default texts: a trailing space in one, two spaces in a row in the other.
INSTANTIATE_TEST_SUITE_P(
    Texts, SharingTexts,
    testing::Values(
        TextCase{"AB23CD45", "",
                 "share:Share your high score|Ludo Zorvi|Download Ludo Zorvi and earn cash. Visit "
                 "https://store.example/ludo and use my refer code: AB23CD45",
                 "view:com.whatsapp|https://chat.example/send?text=Join Quorvel game using my code AB23CD45 and earn "
                 "bonus.I challenge you in Ludo Zorvi"},
        TextCase{"AB23CD45", "Play with me!", "share:Share your high score|Ludo Zorvi|Play with me! AB23CD45",
                 "view:com.whatsapp|https://chat.example/send?text=Play with me! AB23CD45"},
        TextCase{"AB23CD45", "Use AB23CD45 to join!", "share:Share your high score|Ludo Zorvi|Use AB23CD45 to join! AB23CD45",
                 "view:com.whatsapp|https://chat.example/send?text=Use AB23CD45 to join!"},
        TextCase{"", "",
                 "share:Share your high score|Ludo Zorvi|Download Ludo Zorvi and earn cash. Visit "
                 "https://store.example/ludo and use my refer code: ",
                 "view:com.whatsapp|https://chat.example/send?text=Join Quorvel game using my code  and earn "
                 "bonus.I challenge you in Ludo Zorvi"}));

TEST_F(SharingTest, SupportChatAndRatingOpenTheirLinks) {
    Open("AB23CD45", "");
    Press("supportChatButton");
    engine.Step(kFrame);
    engine.Step(kFrame);
    // The support chat uses the same base link as the invitation, but with the configured number
    // as "phone" and no text.
    EXPECT_EQ(LastIntent(), "view:com.whatsapp|https://chat.example/send?phone=919999900000");
    Press("ratingButton");
    // Rating goes to the market link built from the package name, not to the store link used in
    // the shared text.
    EXPECT_EQ(LastIntent(), "market://details?id=com.example.ludo");
}

}  // namespace
}  // namespace lobby_test
