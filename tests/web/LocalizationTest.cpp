/*
 * Follows language tables from their JSON text to the labels on screen. A table holds a key, a
 * revision and its strings; tests add it directly with AddLanguage or let it be downloaded from a
 * local server, whose list gives each table's address. Localization keeps its tables, its
 * listeners and the current language in static state, which the labels and the drop-down share.
 * The fixture therefore resets that state around each test, together with the key-value store, the
 * settings and the folder for downloaded files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "LocalHttpServer.h"
#include "WebTestSupport.h"
#include "app/Settings.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"
#include "services/localization/Localization.h"
#include "services/localization/LocalizationDropDown.h"
#include "services/localization/LocalizedText.h"

namespace {

using Json = nlohmann::json;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Builds the JSON text of a table, with the strings at the top level beside Lang_Key and Lang_Rev.
// The revision is a Json value so that a test can give it as a number or as a string.
std::string Table(const std::string& key, const Json& rev, const Pairs& texts) {
    Json table{{"Lang_Key", key}, {"Lang_Rev", rev}};
    for (const auto& [k, v] : texts) table[k] = v;
    return table.dump();
}

// Wraps a table's text the way AddLanguage takes it, so no server or file is involved.
Localization::LanguageData Packed(const std::string& json) {
    Localization::LanguageData data;
    data.textAsset = json;
    return data;
}

// En-IN is the fallback language. Only this table has "Logout", so looking that up while Hindi is
// current shows the fallback at work.
const std::string kEnglish = Table("En-IN", 1, {{"Play", "Play"}, {"Logout", "Logout"}});
const std::string kHindi = Table("Hi-IN", "2", {{"Play", "खेलें"}});

class LocalizationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        Localization::ResetForTests();
        engine::KeyValueStore::Instance().DeleteAll();
        // The path is kept for TearDown, as it is static. Downloads go to a temporary folder
        // meanwhile, so no test finds files that another left behind.
        previousPath_ = engine::Application::persistentDataPath();
        engine::Application::SetPersistentDataPath(folder.path());
        app::Settings settings;
        // An empty path gives just the server's base address; the list is then asked for at
        // /lang/list.json below it, the path that ServeList fills.
        settings.webHost = server.Url("");
        app::Settings::SetCurrent(settings);
    }
    void TearDown() override {
        Localization::ResetForTests();
        app::Settings::SetCurrent(app::Settings());
        engine::Application::SetPersistentDataPath(previousPath_);
        engine::KeyValueStore::Instance().DeleteAll();
        engine::Log::SetEchoToStderr(true);
    }
    void ServeList(const Json& list) { server.Serve("/lang/list.json", 200, "application/json", list.dump()); }
    Json Entry(const std::string& key, int rev, const std::string& path) {
        return Json{{"Lang_Key", key}, {"Lang_Rev", rev}, {"Lang_Url", server.Url(path)}};
    }
    // Runs UpdateLanguages to its report and returns the report.
    std::string Update() {
        // The marker means that no report has come yet. It cannot be an empty string, because an
        // empty report stands for success.
        std::string report = "(none)";
        Localization::UpdateLanguages([&](const std::string& error) { report = error; });
        EXPECT_TRUE(webtest::StepUntil(
            engine, [&] { return report != "(none)"; }, 400));
        return report;
    }
    std::vector<std::string> LangFiles() const {
        std::vector<std::string> files;
        // With an error code a folder that does not exist yet counts as empty; the other overload
        // would throw.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Localization::DownloadFolder(), ec))
            files.push_back(e.path().string());
        return files;
    }

    engine::Engine engine;
    webtest::LocalHttpServer server;
    webtest::TempFolder folder;
    std::string previousPath_;
};

// One row of the lookup test: the tables to add, in that order, the language to choose, the text
// to look up and the string that must come back.
struct LookupCase {
    const char* name;
    std::vector<std::string> loaded;
    std::string current;  // set after loading; empty: left as loading made it
    std::string key;
    std::string expected;
};

TEST_F(LocalizationTest, GetStringFallsBackFromTheCurrentTableToTheFallbackToTheKey) {
    const std::vector<LookupCase> cases = {
        {"nothing loaded", {}, "", "Play", "Play"},
        {"only the fallback", {kEnglish}, "", "Logout", "Logout"},
        {"current table", {kEnglish, kHindi}, "Hi-IN", "Play", "खेलें"},
        {"missing from current", {kEnglish, kHindi}, "Hi-IN", "Logout", "Logout"},
        {"current not loaded", {kEnglish}, "Ta-IN", "Play", "Play"},
        {"missing everywhere", {kEnglish, kHindi}, "Hi-IN", "Wallet", "Wallet"},
    };
    for (const LookupCase& c : cases) {
        // Tables stay loaded until a reset, so without it a row would also see those of the rows
        // before it.
        Localization::ResetForTests();
        for (const std::string& table : c.loaded) ASSERT_TRUE(Localization::AddLanguage(Packed(table))) << c.name;
        // A language that is not loaded may be chosen too: with "Ta-IN" current, the lookup for
        // "Play" goes on to the English table.
        if (!c.current.empty()) Localization::SetCurrentLanguage(c.current);
        EXPECT_EQ(Localization::GetString(c.key), c.expected) << c.name;
    }
}

TEST_F(LocalizationTest, TextsBuiltAtRunTimeAreTranslatedByTemplates) {
    // A key with placeholders is a pattern for the text shown. "12 players" matches "{0} players"
    // with {0} = 12, and the number is put into the Hindi string. "3 of 4 joined" gives {0} = 3
    // and {1} = 4, which the translation uses in the opposite order. "1 player" does not end in
    // "players", so it needs a key of its own.
    const std::string hindi = Table("Hi-IN", 1,
                                    {{"Classic", "क्लासिक"},
                                     {"1 player", "1 खिलाड़ी"},
                                     {"{0} players", "{0} खिलाड़ी"},
                                     {"Entry Fee : {0}", "प्रवेश शुल्क : {0}"},
                                     {"Mode: {0}", "मोड: {0}"},
                                     {"{0} of {1} joined", "{1} में से {0} जुड़े"},
                                     {"You have missed your {0} turn out of 5.", "आपने 5 में से {0} चाल छोड़ी है।"}});
    ASSERT_TRUE(Localization::AddLanguage(Packed(kEnglish)));
    ASSERT_TRUE(Localization::AddLanguage(Packed(hindi)));
    struct Case {
        const char* shown;
        const char* expected;
    };
    // English is current here because the fallback is chosen as soon as it is added. It has
    // neither of these texts, so both come back unchanged.
    const Case inEnglish[] = {{"3 players", "3 players"}, {"Classic", "Classic"}};
    for (const Case& c : inEnglish) EXPECT_EQ(Localization::Translate(c.shown), c.expected) << c.shown;
    Localization::SetCurrentLanguage("Hi-IN");
    const Case cases[] = {
        {"Classic", "क्लासिक"},                                // an exact key
        {"1 player", "1 खिलाड़ी"},                             // the singular has its own key
        {"12 players", "12 खिलाड़ी"},                          // numbers keep their form
        {"Entry Fee : \u20B91.80", "प्रवेश शुल्क : \u20B91.80"},  // and money too
        {"Mode: Classic", "मोड: क्लासिक"},                     // a filled value that is a key is translated
        {"3 of 4 joined", "4 में से 3 जुड़े"},                      // placeholders may change places
        {"You have missed your 2 turn out of 5.", "आपने 5 में से 2 चाल छोड़ी है।"},
        {"Ravi Kumar", "Ravi Kumar"},  // a name is no key
        {" players", " players"},      // a placeholder never matches nothing
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Localization::Translate(c.shown), c.expected) << c.shown;
}

TEST_F(LocalizationTest, LabelsShowTheirTextsInTheChosenLanguageAndFollowChanges) {
    ASSERT_NE(Localization::Create(), nullptr);
    ASSERT_TRUE(Localization::AddLanguage(Packed(kEnglish)));
    ASSERT_TRUE(Localization::AddLanguage(Packed(Table("Hi-IN", 1, {{"{0} players", "{0} खिलाड़ी"}}))));
    auto* label = engine.CreateObject("countText")->AddComponent<engine::Text>();
    auto* typed = engine.CreateObject("typedText")->AddComponent<engine::Text>();
    // Opts this label out, as a text that somebody typed must stay as it is even when it happens
    // to match a key.
    typed->autoTranslate = false;
    label->text = typed->text = "3 players";
    // The English table has no "{0} players", so the wording is shown as it was given.
    EXPECT_EQ(label->ShownText(), "3 players");
    Localization::SetCurrentLanguage("Hi-IN");
    EXPECT_EQ(label->ShownText(), "3 खिलाड़ी");
    EXPECT_EQ(label->PlainText(), "3 खिलाड़ी");
    EXPECT_EQ(label->text, "3 players");  // the label keeps what it was given
    EXPECT_EQ(typed->ShownText(), "3 players");
    label->SetText("4 players");
    EXPECT_EQ(label->ShownText(), "4 खिलाड़ी");
    // Switching back works because `text` still holds the English wording. Had the Hindi string
    // been stored there, no key would match it any more.
    Localization::SetCurrentLanguage("En-IN");
    EXPECT_EQ(label->ShownText(), "4 players");
}

TEST_F(LocalizationTest, TheFallbackBecomesCurrentAsSoonAsItIsAdded) {
    int updates = 0;
    Localization::CurrentLanguageUpdated.AddListener([&] { ++updates; });
    // Hindi is not the fallback, so adding it chooses nothing and raises no update. Adding En-IN
    // afterwards does both, once.
    ASSERT_TRUE(Localization::AddLanguage(Packed(kHindi)));
    EXPECT_EQ(Localization::currentLanguageKey, "");
    EXPECT_EQ(updates, 0);
    ASSERT_TRUE(Localization::AddLanguage(Packed(kEnglish)));
    EXPECT_EQ(Localization::currentLanguageKey, "En-IN");
    EXPECT_EQ(updates, 1);
}

TEST_F(LocalizationTest, ALanguageNeedsItsKeyAndRevision) {
    // The revision may be a number or a string of digits, but "one" is refused. A table without
    // any texts is accepted, while a JSON array is refused although it is valid JSON.
    const std::vector<std::pair<std::string, bool>> cases = {
        {kHindi, true},
        {Table("Hi-IN", 3, {}), true},
        {R"({"Lang_Rev":"1","Play":"x"})", false},
        {R"({"Lang_Key":"Hi-IN","Play":"x"})", false},
        {R"({"Lang_Key":"Hi-IN","Lang_Rev":"one"})", false},
        {R"(["Lang_Key","Hi-IN"])", false},
        {"not json", false},
        {"", false},
    };
    for (const auto& [text, accepted] : cases) {
        Localization::ResetForTests();
        int added = 0;
        Localization::NewLanguageAdded.AddListener([&] { ++added; });
        EXPECT_EQ(Localization::AddLanguage(Packed(text)), accepted) << text;
        // A refused table must leave no trace, neither an event nor an entry in the dictionary.
        EXPECT_EQ(added, accepted ? 1 : 0) << text;
        EXPECT_EQ(Localization::languagesDictionary.size(), accepted ? 1u : 0u) << text;
    }
}

TEST_F(LocalizationTest, AnEntryOfTheSameRevisionIsDownloadedAgainAndAnOlderOneIsNot) {
    // The revisions held are 2 for Hindi and 5 for Tamil, and the list below offers 2 and 4. Equal
    // is enough for a download, so changed wording arrives even if the revision was not raised; 4
    // is less than 5 and is skipped.
    ASSERT_TRUE(Localization::AddLanguage(Packed(kHindi)));                                // rev 2
    ASSERT_TRUE(Localization::AddLanguage(Packed(Table("Ta-IN", 5, {{"Play", "Old"}}))));  // rev 5
    server.Serve("/hi.json", 200, "application/json", Table("Hi-IN", 2, {{"Play", "खेलो"}}));
    server.Serve("/ta.json", 200, "application/json", Table("Ta-IN", 4, {{"Play", "Older"}}));
    std::string report = "(none)";
    // Takes the text of the list directly, so the server needs to offer only the two table files.
    Localization::DownloadNewLanguages(
        Json::array({Entry("Hi-IN", 2, "/hi.json"), Entry("Ta-IN", 4, "/ta.json")}).dump(),
        [&](const std::string& error) { report = error; });
    ASSERT_TRUE(webtest::StepUntil(
        engine, [&] { return report != "(none)"; }, 400));
    EXPECT_EQ(report, "");
    EXPECT_EQ(server.RequestCount("/hi.json"), 1);
    // No request at all shows that the revision in the list decides, before the table itself is
    // fetched.
    EXPECT_EQ(server.RequestCount("/ta.json"), 0);
    Localization::SetCurrentLanguage("Hi-IN");
    EXPECT_EQ(Localization::GetString("Play"), "खेलो");
    // Only the downloaded table is saved; the two that were added directly leave no file.
    EXPECT_EQ(LangFiles().size(), 1u);
}

TEST_F(LocalizationTest, AFailedDownloadKeepsTheCurrentLanguageAndSaysSo) {
    // A download can fail at two points: the list cannot be had, or the list arrives but the table
    // it names does not. Both have to end in the same message and leave the current language as it
    // was.
    struct Case {
        const char* name;
        bool listServed;
        int fileStatus;
    };
    for (const Case& c : {Case{"list missing", false, 200}, Case{"file missing", true, 404}}) {
        Localization::ResetForTests();
        server.Serve("/lang/list.json", c.listServed ? 200 : 404, "application/json",
                     c.listServed ? Json::array({Entry("Bn-IN", 1, "/bn.json")}).dump() : "gone");
        server.Serve("/bn.json", c.fileStatus, "application/json", Table("Bn-IN", 1, {{"Play", "খেলুন"}}));
        ASSERT_NE(Localization::Create(), nullptr);
        ASSERT_TRUE(Localization::AddLanguage(Packed(kHindi)));
        Localization::SetCurrentLanguage("Hi-IN");
        EXPECT_EQ(Update(), Localization::kDownloadFailedMessage) << c.name;
        EXPECT_EQ(Localization::currentLanguageKey, "Hi-IN") << c.name;
        EXPECT_EQ(Localization::GetString("Play"), "खेलें") << c.name;
        // The failed language must not be left behind as an entry, or it could be chosen without
        // having any texts.
        EXPECT_FALSE(Localization::languagesDictionary.contains("Bn-IN")) << c.name;
        // Each round creates its own Localization, so the old one is destroyed and a frame is
        // stepped before the next round begins.
        engine::Engine::Current()->Destroy(Localization::instance->gameObject());
        engine.Step(1.0 / 60);
    }
}

TEST_F(LocalizationTest, TheChosenLanguageIsDownloadedAtStartAndIsThereAtTheNextStartWithoutANetwork) {
    // The choice has to be stored before Create, which takes the language to download from it.
    // Nothing in this test calls UpdateLanguages or SetCurrentLanguage.
    engine::KeyValueStore::Instance().SetString(Localization::kLanguageStoreKey, "Bn-IN");
    ServeList(Json::array({Entry("Bn-IN", 2, "/lang/bn.json")}));
    server.Serve("/lang/bn.json", 200, "application/json", Table("Bn-IN", 2, {{"Play", "খেলুন"}}));
    engine::GameObject* labelObject = engine.CreateObject("playText");
    auto* label = labelObject->AddComponent<engine::Text>();
    label->text = "Play";
    Localization* localization = Localization::Create();
    ASSERT_NE(localization, nullptr);
    auto* localized = labelObject->AddComponent<LocalizedText>();
    localized->key = "Play";
    // The key was set after the component had been added, so the label is brought up to date by
    // hand.
    localized->UpdateText();
    EXPECT_EQ(label->text, "Play");  // English until Bengali arrives (it is not packed with the app)
    // The label changes only after the list and the table have been fetched, the table has been
    // added and made current, and the component has been told of it.
    ASSERT_TRUE(webtest::StepUntil(
        engine, [&] { return label->text == "খেলুন"; }, 400));
    ASSERT_EQ(LangFiles().size(), 1u);

    // The next start: the web side is gone, the file is still there.
    engine.Destroy(localization->gameObject());
    engine.Step(1.0 / 60);
    // Clears what is in memory but leaves the key-value store and the download folder alone. Only
    // the stored choice and the saved file can bring Bengali back.
    Localization::ResetForTests();
    server.Serve("/lang/list.json", 503, "text/plain", "down");
    ASSERT_NE(Localization::Create(), nullptr);
    // Checked without stepping a frame, so Create itself has to read the saved table; the failing
    // list request cannot have played a part.
    EXPECT_EQ(Localization::currentLanguageKey, "Bn-IN");
    EXPECT_EQ(Localization::GetString("Play"), "খেলুন");
    EXPECT_EQ(LangFiles().size(), 1u);
}

TEST_F(LocalizationTest, TheDropDownOffersTheLoadedLanguagesAndPicksOne) {
    ASSERT_TRUE(Localization::AddLanguage(Packed(kEnglish)));
    ASSERT_TRUE(Localization::AddLanguage(Packed(kHindi)));
    engine::GameObject* object = engine.CreateObject("languageDropDown");
    // The Dropdown has to be there first, because LocalizationDropDown works on the one beside it
    // and fills in its options.
    auto* dropdown = object->AddComponent<engine::Dropdown>();
    object->AddComponent<LocalizationDropDown>();
    // Each language is named in its own script.
    EXPECT_EQ(dropdown->options, (std::vector<std::string>{"English", "हिन्दी"}));
    // English is the current language and stands first, so index 0 has to be selected without
    // anyone picking it.
    EXPECT_EQ(dropdown->value(), 0);
    // Picking an option makes that language current and also stores the choice, which the next
    // start reads.
    dropdown->SetValue(1);
    EXPECT_EQ(Localization::currentLanguageKey, "Hi-IN");
    EXPECT_EQ(engine::KeyValueStore::Instance().GetString(Localization::kLanguageStoreKey), "Hi-IN");
    ASSERT_TRUE(Localization::AddLanguage(Packed(Table("Bn-IN", 1, {}))));
    EXPECT_EQ(dropdown->options, (std::vector<std::string>{"বাংলা", "English", "हिन्दी"}));
    // Bengali is inserted in front, so Hindi, still the current language, moves from index 1 to 2.
    // A selection left at 1 would now show English.
    EXPECT_EQ(dropdown->value(), 2);
    object->SetActive(false);
    // Switching the object off has to remove the listener again; otherwise each time it is
    // switched on could add one more.
    EXPECT_EQ(dropdown->onValueChanged.ListenerCount(), 0u);
}

TEST_F(LocalizationTest, LabelsAreBoundByTheirWordingAndKeepTheirNames) {
    // The list answers 404, so a download started during this test cannot bring in a table of its
    // own.
    server.Serve("/lang/list.json", 404, "text/plain", "none");
    engine::GameObject* root = engine.CreateObject("Canvas");
    auto makeLabel = [&](engine::GameObject* parent, const std::string& name, const std::string& text) {
        auto* t = engine.CreateObject(name, parent)->AddComponent<engine::Text>();
        t->text = text;
        return t;
    };
    engine::Text* logout = makeLabel(root, "label", "Logout");
    // A nickname is not one of the app's wordings, so this label must stay unbound and keep its
    // text in each language.
    engine::Text* name = makeLabel(root, "nicknameText", "Ravi");
    engine::GameObject* hidden = engine.CreateObject("hiddenCard", root);
    engine::Text* play = makeLabel(hidden, "titleText", "Play");
    // Hidden before the labels are bound, to show that inactive parts of the tree are searched as
    // well.
    hidden->SetActive(false);
    engine::GameObject* state = engine.CreateObject("stateDropDown", root);
    auto* dropdown = state->AddComponent<engine::Dropdown>();
    // The caption belongs to the dropdown, so it is left out even though its wording has a
    // translation in the table below.
    dropdown->captionText = makeLabel(state, "label", "Select State");

    // Counts the labels that were bound: "Logout" and the hidden "Play", but neither the nickname
    // nor the caption. The test has added no table so far, so the wordings are recognised without
    // one.
    EXPECT_EQ(LocalizeLabels(root), 2);
    // The object names stay the same, so code that finds a label by its name goes on working after
    // the binding.
    EXPECT_EQ(logout->gameObject()->name(), "label");
    EXPECT_EQ(play->gameObject()->name(), "titleText");
    ASSERT_TRUE(Localization::AddLanguage(
        Packed(Table("Hi-IN", 1, {{"Logout", "लॉग आउट"}, {"Play", "खेलें"}, {"Select State", "राज्य चुनें"}}))));
    Localization::SetCurrentLanguage("Hi-IN");
    // The language changed while this card was inactive, so its label has to show the Hindi text
    // once the card is switched on.
    hidden->SetActive(true);
    EXPECT_EQ(logout->text, "लॉग आउट");
    EXPECT_EQ(play->text, "खेलें");
    EXPECT_EQ(name->text, "Ravi");
    EXPECT_EQ(dropdown->captionText->text, "Select State");
}

}  // namespace
