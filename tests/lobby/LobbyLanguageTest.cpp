// The lobby in another language: the picker on the More page switches every worded label of the
// lobby, and the labels that show data keep it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LobbyFixture.h"
#include "common/ludo/LanguageTables.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"
#include "services/LoadingIndicator.h"
#include "services/localization/Localization.h"

namespace lobby_test {
namespace {

// Localization keeps its tables and current language in statics, so it is reset on both sides of
// each test.
class LobbyLanguageTest : public LobbyTest {
  protected:
    void SetUp() override {
        LobbyTest::SetUp();
        Localization::ResetForTests();
        // Written after the base SetUp, which empties the store. The tests here never call LogIn;
        // these are the credentials a lobby opened without a login uses.
        engine::KeyValueStore::Instance().SetString("username", kUser);
        engine::KeyValueStore::Instance().SetString("tk", kToken);
    }
    void TearDown() override {
        // The base class unloads the lobby first, so its labels go before the localization state
        // they depend on.
        LobbyTest::TearDown();
        Localization::ResetForTests();
    }
    // Builds the flat JSON object that AddLanguage takes: the language key and revision, then one
    // entry per text with the English wording as its key.
    static std::string HindiTable() {
        nlohmann::json table{{"Lang_Key", "Hi-IN"}, {"Lang_Rev", 1}};
        for (const auto& text : ludo::LanguageTexts(ludo::kHindiLanguageKey)) table[text.key] = text.text;
        return table.dump();
    }
    static std::string Hindi(const std::string& english) {
        for (const auto& text : ludo::LanguageTexts(ludo::kHindiLanguageKey))
            if (text.key == english) return text.text;
        // The marker cannot equal a real label, so a missing translation fails the comparison and
        // names the missing text.
        return "<no Hindi for " + english + ">";
    }
    // Many objects are called "label", so a lookup by name alone would not tell them apart; the
    // path from the canvas does.
    std::string LabelAt(const std::string& path) const {
        engine::GameObject* canvas = Object("Canvas");
        engine::GameObject* o = canvas ? canvas->Find(path) : nullptr;
        auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : "<none at " + path + ">";
    }
};

TEST_F(LobbyLanguageTest, PickingHindiChangesTheLobbyLabels) {
    OpenLobby();
    Localization::LanguageData hindi;
    hindi.textAsset = HindiTable();
    // Added after the lobby opened, yet the picker must list it: the options are checked further
    // down, once the panel is showing.
    ASSERT_TRUE(Localization::AddLanguage(hindi));
    const std::vector<std::string> paths = {"menuBar/moreButton/label", "morePage/logoutButton/label",
                                            "morePage/rateUsButton/label"};
    Get<engine::Button>("moreButton")->onClick.Invoke();
    // Read before the switch, because the English wording is the key to the expected translation:
    // "Logout" is looked up as Hindi("Logout").
    std::vector<std::string> english;
    for (const auto& path : paths) english.push_back(LabelAt(path));
    ASSERT_EQ(english[0], "More");
    ASSERT_EQ(english[1], "Logout");

    Get<engine::Button>("languageButton")->onClick.Invoke();
    ASSERT_TRUE(Visible("languagePanel"));
    auto* dropdown = Get<engine::Dropdown>("languageDropDown");
    ASSERT_NE(dropdown, nullptr);
    ASSERT_EQ(dropdown->options, (std::vector<std::string>{"English", "हिन्दी"}));
    // Index 1 is the second option, Hindi; index 0 further down goes back to English.
    dropdown->SetValue(1);

    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(LabelAt(paths[i]), Hindi(english[i])) << paths[i];
    }
    EXPECT_EQ(TextOf("languageKeyText"), "हिन्दी");
    EXPECT_EQ(LabelAt("languagePanel/card/titleText"), Hindi("Choose language"));
    // The store keeps the language key, not the display name that the picker shows.
    EXPECT_EQ(engine::KeyValueStore::Instance().GetString(Localization::kLanguageStoreKey), "Hi-IN");

    // Switching back proves that a label still knows its English text after it has been
    // overwritten.
    dropdown->SetValue(0);
    EXPECT_EQ(LabelAt("morePage/logoutButton/label"), "Logout");
}

TEST_F(LobbyLanguageTest, UpdatingLanguagesWithoutTheWebSideWarnsAndKeepsTheLanguage) {
    OpenLobby();
    Localization::LanguageData hindi;
    hindi.textAsset = HindiTable();
    ASSERT_TRUE(Localization::AddLanguage(hindi));
    // Starts from Hindi, so a failed update that fell back to English would be noticed.
    Localization::SetCurrentLanguage("Hi-IN");
    Get<engine::Button>("moreButton")->onClick.Invoke();
    Get<engine::Button>("languageButton")->onClick.Invoke();
    // The web side answers only "/health" and the two banner paths, so it has no language table to
    // deliver.
    Get<engine::Button>("updateLanguagesButton")->onClick.Invoke();
    ASSERT_TRUE(StepUntil([&] { return Visible("Popup"); }));
    std::string message = "<no popup text>";
    // Searches below the popup only, so that a label named "msgText" elsewhere in the scene cannot
    // be taken for its message.
    for (auto* text : Object("Popup")->GetComponentsInChildren<engine::Text>(true))
        if (text->gameObject()->name() == "msgText") message = text->text;
    EXPECT_EQ(message, Localization::kDownloadFailedMessage);
    EXPECT_EQ(Localization::currentLanguageKey, "Hi-IN");
    EXPECT_EQ(LabelAt("morePage/logoutButton/label"), Hindi("Logout"));
    // The failure path has to release the "lang" entry as well, or the loading indicator would
    // stay up behind the popup.
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->IsPending("lang"));
}

}  // namespace
}  // namespace lobby_test
