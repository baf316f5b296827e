// The screen checks the end-to-end walks use, over objects as the automation interface describes
// them: what counts as an overlap of different groups, and what counts as English left over.

#include <gtest/gtest.h>

#include "tests/support/ScreenChecks.h"

namespace {

using drivertest::Json;

// Builds the least an object needs for the checks. The rect holds x, y, width and height. The
// extra fields are written last, so they replace defaults, as {"visible", false} does for the
// hidden case.
Json Object(const std::string& path, std::vector<double> rect, Json fields = Json::object()) {
    Json o = {{"path", path}, {"visible", true}, {"components", Json::array()}, {"rect", rect}};
    for (auto it = fields.begin(); it != fields.end(); ++it) o[it.key()] = it.value();
    return o;
}
Json Button(const std::string& path, std::vector<double> rect) {
    return Object(path, rect, {{"components", {"Image", "Button"}}, {"interactable", true}});
}
Json Label(const std::string& path, std::vector<double> rect, const std::string& text) {
    return Object(path, rect, {{"components", {"Text"}}, {"text", text}});
}
// An image with full opacity, no text and nothing to press: it can cover what was drawn before it.
Json Card(const std::string& path, std::vector<double> rect) {
    return Object(path, rect, {{"components", {"Image"}}, {"color", {1, 1, 1, 1}}});
}

// Objects stand in drawing order, so a later entry lies over an earlier one.
TEST(ScreenChecksTest, OverlapsOfDifferentGroupsAreFoundAndMeantOnesAreNot) {
    struct Case {
        const char* name;
        Json objects;
        std::size_t found;
    };
    // In the first case the buttons share x 20 to 92 and y 129 to 138, a strip of 72 by 9 pixels,
    // which counts; a strip 2 pixels wide does not. Texts with the same parent may overlap, but
    // two buttons may not, except for tokens on the board. The row at x 100 to 250 lies wholly
    // inside the card and is ignored as covered, while the one starting at x 20 sticks out to the
    // left of the card's edge at 50 and is reported.
    const Case cases[] = {
        {"a button over another group's avatar",
         Json::array({Button("/Canvas/Seat1/profile/profileButton", {20, 129, 88, 88}),
                      Button("/Canvas/topBar/exitButton", {16, 62, 76, 76})}),
         1},
        {"apart", Json::array({Button("/Canvas/a/x", {0, 0, 50, 50}), Button("/Canvas/b/y", {60, 0, 50, 50})}), 0},
        {"touching by two pixels",
         Json::array({Button("/Canvas/a/x", {0, 0, 50, 50}), Button("/Canvas/b/y", {48, 0, 50, 50})}), 0},
        {"one group (the same parent)",
         Json::array({Label("/Canvas/card/title", {0, 0, 300, 60}, "Notices"),
                      Label("/Canvas/card/subtitle", {0, 40, 300, 60}, "All")}),
         0},
        {"two buttons of one page on each other",
         Json::array({Button("/Canvas/walletPage/openWithdrawButton", {150, 660, 420, 80}),
                      Button("/Canvas/walletPage/taxStatementButton", {368, 722, 320, 72})}),
         1},
        {"a label inside its button",
         Json::array({Button("/Canvas/page/playButton", {0, 0, 200, 80}),
                      Label("/Canvas/page/playButton/label", {0, 0, 200, 80}, "Play")}),
         0},
        {"a row wholly under a card drawn later",
         Json::array({Button("/Canvas/list/row (1)/playButton", {100, 100, 150, 76}),
                      Card("/Canvas/rules", {50, 50, 600, 460}),
                      Label("/Canvas/rules/titleText", {90, 90, 540, 56}, "Classic")}),
         0},
        {"a row only partly under the card",
         Json::array({Button("/Canvas/list/row (1)/playButton", {20, 100, 150, 76}),
                      Card("/Canvas/rules", {50, 50, 600, 460}),
                      Label("/Canvas/rules/titleText", {40, 90, 540, 56}, "Classic")}),
         1},
        {"hidden",
         Json::array({Button("/Canvas/a/x", {0, 0, 50, 50}),
                      Object("/Canvas/b/y", {0, 0, 50, 50}, {{"visible", false}, {"interactable", true}})}),
         0},
        {"tokens of two seats on one square",
         Json::array({Button("/Canvas/Board/Seat0Token1", {10, 10, 40, 40}),
                      Button("/Canvas/Board/Seat2Token3", {12, 12, 40, 40})}),
         0},
    };
    for (const Case& c : cases) EXPECT_EQ(screenchecks::Overlaps(c.objects).size(), c.found) << c.name;
}

TEST(ScreenChecksTest, EnglishIsFoundButNamesNumbersAndCodesAreNot) {
    struct Case {
        const char* text;
        bool english;
    };
    // One English word is enough, as in "3 players". Words in capitals, such as PAN and OTP, codes
    // that mix letters with digits, mail addresses and single letters are let through, so a text
    // in another script may contain them.
    const Case cases[] = {
        {"\u0916\u0947\u0932\u0947\u0902", false},  // Hindi
        {"Play", true},
        {"3 players", true},
        {"\u0916\u093F\u0932\u093E\u0921\u093C\u0940: 3", false},
        {"\u20B91.80", false},
        {"LD1234567890", false},  // a user name
        {"asha.verma@example.com", false},
        {"6W5KHERJ", false},          // a referral code
        {"PAN (ABCDE1234F)", false},  // an acronym and a sample code
        {"OTP \u092D\u0947\u091C\u0947\u0902", false},
        {"v1.0.0  \u00B7  \u0915\u0947\u0935\u0932 18+", false},
        {"Ravi Kumar", false},  // a name the caller allows
        {"C", false},           // a single letter
    };
    for (const Case& c : cases) {
        // Each case is a screen with a single label, so the count can be compared with 0 or 1.
        const Json objects = Json::array({Label("/Canvas/label", {0, 0, 100, 30}, c.text)});
        // The allowed names are given word by word, and together they cover "Ravi Kumar".
        EXPECT_EQ(screenchecks::EnglishLeft(objects, {"Ravi", "Kumar"}).size(), c.english ? 1u : 0u) << c.text;
    }
    Json hidden = Json::array({Label("/Canvas/label", {0, 0, 100, 30}, "Play")});
    // The same text is reported as English in the cases above, so only the visible flag can
    // account for the empty result.
    hidden[0]["visible"] = false;
    EXPECT_TRUE(screenchecks::EnglishLeft(hidden).empty());
}

}  // namespace
