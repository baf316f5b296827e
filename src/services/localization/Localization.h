#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

namespace engine {
class GameObject;
}

// The string tables of the screens. Languages are JSON objects mapping text keys to texts, with
// the members "Lang_Key" (the language key) and "Lang_Rev" (its revision). Some are packed with
// the app; others are downloaded from the web side's list and kept in the folder "Localization"
// of the data folder, so that they are there at the next start without a network.
//
//     Localization::Create();                       // once per run (the object survives scene loads)
//     label->SetText(Localization::GetString("Play"));
//     Localization::CurrentLanguageUpdated.AddListener([] { ... });
//     Localization::SetCurrentLanguage("Hi-IN");    // remembered on the device
class Localization : public engine::Component {
    LUDO_COMPONENT(Localization)
  public:
    struct LanguageData {
        std::string key;
        int rev = 0;
        std::string textAsset;         // JSON packed with the app, or empty
        std::string textFileLocation;  // path of a downloaded file, or empty
        std::map<std::string, std::string> strings;
    };

    // The device-store entry that remembers the chosen language.
    static constexpr const char* kLanguageStoreKey = "lang";
    // Seconds between writing a downloaded language to its file and adding it.
    static constexpr float kAddDelaySeconds = 1;
    // The text users see when languages cannot be fetched.
    static constexpr const char* kDownloadFailedMessage =
        "Could not download languages. Check your internet connection and try again.";

    std::vector<LanguageData> bundledLanguagesData;
    // The address of the downloadable-languages list (a JSON array of {"Lang_Key", "Lang_Rev",
    // "Lang_Url"}); empty: nothing is downloaded.
    std::string languagesListUrl;

    static Localization* instance;
    static std::map<std::string, LanguageData> languagesDictionary;
    static std::string currentLanguageKey;
    static std::string fallbackLanguageKey;
    static bool initialized;
    static bool debug;
    static engine::Event<> CurrentLanguageUpdated;
    static engine::Event<> NewLanguageAdded;

    // The live component, or a new persistent object "Localization" with the packed English
    // table and the list address of the settings.
    static Localization* Create();

    // The text for `key` in the current language when it is loaded and has the key, else in the
    // fallback language, else `key` itself.
    static std::string GetString(const std::string& key);
    // The text to show for `text` in the current language: its entry when `text` is a key; else,
    // for a text built at run time, the entry of the most specific template key that matches it
    // ("{0} players" matches "3 players"), with the placeholders filled from `text` (each filled
    // value translated in turn when it is a key); else `text` itself. Labels show their texts
    // through this.
    static std::string Translate(const std::string& text);
    // The name of a language in its own script ("हिन्दी" for "Hi-IN"): the "Lang_Name" member of
    // its table, else a known name, else the key.
    static std::string LanguageName(const std::string& key);
    // Makes `key` the current language, remembers it on the device and refreshes every label.
    static void SetCurrentLanguage(const std::string& key);
    // Parses and adds a language (replacing one with the same key). False when its table is
    // empty, is not a JSON object or lacks "Lang_Key" or "Lang_Rev".
    static bool AddLanguage(LanguageData data);
    // Downloads the entries of a list text that are missing or not older than the loaded ones.
    // `done` runs once with an empty text when all of them were added, or with the failure.
    static void DownloadNewLanguages(const std::string& listText, std::function<void(const std::string&)> done);
    // Fetches the list and downloads from it; `done` as above. The current language stays as it
    // is whatever happens.
    static void UpdateLanguages(std::function<void(const std::string&)> done);
    // The folder downloaded languages are kept in.
    static std::string DownloadFolder();
    // Forgets every language and event listener (tests).
    static void ResetForTests();

  protected:
    void OnEnable() override;
    void OnDestroy() override;

  private:
    // Makes `key` current and refreshes the labels without remembering it.
    static void MakeCurrent(const std::string& key);
    // Whether `instance` is a live component of a live object.
    static bool Live();
    static engine::GameObject* instanceObject_;
    static std::uint64_t instanceObjectId_;
};
