#include "services/localization/Localization.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Settings.h"
#include "common/ludo/LanguageTables.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Text.h"
#include "services/Delayed.h"
#include "services/RestAPI.h"
#include "util/Rand.h"

Localization* Localization::instance = nullptr;
engine::GameObject* Localization::instanceObject_ = nullptr;
// Kept next to the pointer because a new object can be given the address of an old one.
std::uint64_t Localization::instanceObjectId_ = 0;
std::map<std::string, Localization::LanguageData> Localization::languagesDictionary;
std::string Localization::currentLanguageKey;
std::string Localization::fallbackLanguageKey = "En-IN";
// Stays true when the component is destroyed, so a later component takes over the loaded tables
// instead of reading them again.
bool Localization::initialized = false;
bool Localization::debug = false;
engine::Event<> Localization::CurrentLanguageUpdated;
engine::Event<> Localization::NewLanguageAdded;

namespace {

using Json = nlohmann::json;

void DebugLine(const std::string& text) {
    if (Localization::debug) engine::Log::Debug("Localization: " + text);
}

// "Lang_Rev" is written as a number or as a string of digits; -1 when it is neither.
int ReadRevision(const Json& value) {
    // Covers whole numbers only; a value such as 1.5 matches neither branch and gives -1.
    if (value.is_number_integer()) return value.get<int>();
    if (value.is_string()) {
        try {
            std::size_t used = 0;
            const std::string text = value.get<std::string>();
            const int rev = std::stoi(text, &used);
            // stoi stops at the first character that is no digit: "12" uses 2 of 2 characters and
            // gives 12, "12a" uses 2 of 3 and gives -1. Text without a leading number, or one too
            // large for int, throws and gives -1 as well.
            return used == text.size() ? rev : -1;
        } catch (const std::exception&) {
            return -1;
        }
    }
    return -1;
}

// A file that cannot be opened reads as empty text, which AddLanguage then turns down.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One download of a list: counts the languages still to come and reports once.
struct ListDownload {
    std::function<void(const std::string&)> done;
    int pending = 0;
    bool failed = false;
    bool reported = false;
    void Report(const std::string& error) {
        // Answers and the timeout can both get here; the first one wins and later ones are
        // ignored.
        if (reported) return;
        reported = true;
        if (done) done(error);
    }
    void OneFinished(bool ok) {
        // One failure marks the whole list. With three pending and the results ok, failed, ok, the
        // count goes 2, 1, 0 and the third call reports the failure.
        failed = failed || !ok;
        if (--pending <= 0) Report(failed ? Localization::kDownloadFailedMessage : "");
    }
};

// Web requests that stay unanswered are dropped without a callback; this reports them as
// failures a little after the request gives up, so that nobody waits for ever.
void ReportWhenDropped(const std::shared_ptr<ListDownload>& download) {
    // The timer holds no ownership, so a download whose callbacks are all released is not kept
    // alive just to wait for it.
    std::weak_ptr<ListDownload> weak = download;
    Delayed::Function(
        [weak] {
            if (auto d = weak.lock()) d->Report(Localization::kDownloadFailedMessage);
        },
        RestAPI::Get::kGiveUpSeconds + 0.5f);
}

// Writes a downloaded language into a new file of the download folder and adds it a moment later.
void StoreDownloadedLanguage(const std::string& key, const std::string& body,
                             const std::shared_ptr<ListDownload>& download) {
    // The error code keeps a folder problem from throwing; it shows up below as a failed write.
    std::error_code ec;
    const std::string folder = Localization::DownloadFolder();
    std::filesystem::create_directories(folder, ec);
    // The file name is a random number, never anything from the answer.
    const std::string path = folder + std::to_string(Rand::GetInt(1000, 9999)) + ".lang";
    {
        // The stream closes at the end of this block, before the delayed step reads the file back.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << body;
        if (!out) {
            engine::Log::Error("Localization: could not write " + path);
            download->OneFinished(false);
            return;
        }
    }
    Delayed::Function(
        [key, path, download] {
            // The earlier file of the same language is replaced, so the folder keeps one per language.
            if (auto it = Localization::languagesDictionary.find(key); it != Localization::languagesDictionary.end() &&
                                                                       !it->second.textFileLocation.empty() &&
                                                                       it->second.textFileLocation != path) {
                std::error_code ignored;
                std::filesystem::remove(it->second.textFileLocation, ignored);
            }
            // Only the path is filled in; AddLanguage reads the file and takes the key and
            // revision from its contents.
            Localization::LanguageData data;
            data.textFileLocation = path;
            const bool added = Localization::AddLanguage(std::move(data));
            if (!added) engine::Log::Error("Localization: the download of " + key + " is not a language file");
            // Counted only now, so the caller hears of success after the table is usable, not when
            // the answer arrives.
            download->OneFinished(added);
        },
        Localization::kAddDelaySeconds);
}

// A template key split at its placeholders: literal pieces around "{n}" marks.
struct Template {
    std::string key;
    std::vector<std::string> literals;  // one more than the placeholders
    std::vector<int> slots;             // the placeholder number of each gap
    std::size_t literalLength = 0;
};

// Parses "{0} of {1}" into its pieces; false when the key has no placeholder or nothing but.
bool ParseTemplate(const std::string& key, Template& out) {
    out = {};
    out.key = key;
    out.literals.emplace_back();
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '{' && i + 2 < key.size() && key[i + 1] >= '0' && key[i + 1] <= '9' && key[i + 2] == '}') {
            out.slots.push_back(key[i + 1] - '0');
            out.literals.emplace_back();
            i += 2;
            continue;
        }
        out.literals.back() += key[i];
        ++out.literalLength;
    }
    return !out.slots.empty() && out.literalLength > 0;
}

// The values `text` gives the placeholders of `t`, or false when it does not match. Each gap
// takes the shortest non-empty run up to the next literal piece; the last gap before an empty
// end takes the rest.
bool MatchTemplate(const Template& t, const std::string& text, std::vector<std::string>& values) {
    values.assign(10, "");
    if (!text.starts_with(t.literals.front())) return false;
    std::size_t at = t.literals.front().size();
    for (std::size_t gap = 0; gap < t.slots.size(); ++gap) {
        const std::string& next = t.literals[gap + 1];
        std::size_t end;
        if (next.empty()) {
            if (gap + 1 != t.slots.size()) return false;  // two placeholders side by side cannot be split
            end = text.size();
        } else {
            end = text.find(next, at + 1);
            if (gap + 1 == t.slots.size()) {
                // The last literal ends the text: take the last occurrence so the gap may hold it.
                if (text.size() < next.size() || !text.ends_with(next)) return false;
                end = text.size() - next.size();
            }
        }
        if (end == std::string::npos || end <= at) return false;
        values[static_cast<std::size_t>(t.slots[gap])] = text.substr(at, end - at);
        at = end + next.size();
    }
    return at == text.size();
}

std::string FillTemplate(const std::string& pattern, const std::vector<std::string>& values) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '0' && pattern[i + 1] <= '9' &&
            pattern[i + 2] == '}') {
            out += values[static_cast<std::size_t>(pattern[i + 1] - '0')];
            i += 2;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

// The template keys of the current language, most specific (longest literal text) first; rebuilt
// when the languages change.
struct TemplateCache {
    std::uint64_t generation = 0;
    std::string language;
    std::vector<Template> templates;
};
std::uint64_t gLanguagesGeneration = 1;

void LanguagesChanged() {
    ++gLanguagesGeneration;
    engine::Text::TranslationsChanged();
}

const std::vector<Template>& CurrentTemplates(const Localization::LanguageData& language) {
    static TemplateCache cache;
    if (cache.generation != gLanguagesGeneration || cache.language != language.key) {
        cache.generation = gLanguagesGeneration;
        cache.language = language.key;
        cache.templates.clear();
        Template t;
        for (const auto& [key, text] : language.strings)
            if (key.find('{') != std::string::npos && ParseTemplate(key, t)) cache.templates.push_back(t);
        std::stable_sort(cache.templates.begin(), cache.templates.end(),
                         [](const Template& a, const Template& b) { return a.literalLength > b.literalLength; });
    }
    return cache.templates;
}

// The own-script names of the languages the app knows of, for tables that do not name themselves.
std::string KnownLanguageName(const std::string& key) {
    if (key == "En-IN") return "English";
    if (key == "Hi-IN") return "हिन्दी";
    if (key == "Bn-IN") return "বাংলা";
    return "";
}

}  // namespace

std::string Localization::Translate(const std::string& text) {
    if (text.empty() || currentLanguageKey.empty() || currentLanguageKey == fallbackLanguageKey) return text;
    auto language = languagesDictionary.find(currentLanguageKey);
    if (language == languagesDictionary.end()) return text;
    const auto& strings = language->second.strings;
    if (auto exact = strings.find(text); exact != strings.end()) return exact->second.empty() ? text : exact->second;
    std::vector<std::string> values;
    for (const Template& t : CurrentTemplates(language->second)) {
        if (!MatchTemplate(t, text, values)) continue;
        const std::string& pattern = strings.at(t.key);
        if (pattern.empty()) continue;
        for (std::string& value : values)
            if (auto inner = strings.find(value); inner != strings.end() && !inner->second.empty())
                value = inner->second;
        return FillTemplate(pattern, values);
    }
    return text;
}

std::string Localization::LanguageName(const std::string& key) {
    if (auto language = languagesDictionary.find(key); language != languagesDictionary.end())
        if (auto name = language->second.strings.find("Lang_Name");
            name != language->second.strings.end() && !name->second.empty())
            return name->second;
    const std::string known = KnownLanguageName(key);
    return known.empty() ? key : known;
}

Localization* Localization::Create() {
    if (Live()) return instance;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    engine::GameObject* object = engine->CreateObject("Localization");
    engine->DontDestroyOnLoad(object);
    // The fields are set before the component joins its object, which may wake it up at once.
    auto owned = std::make_unique<Localization>();
    LanguageData english;
    Json table = Json::object();
    table["Lang_Key"] = std::string(ludo::kEnglishLanguageKey);
    table["Lang_Rev"] = 1;
    for (const ludo::LanguageText& text : ludo::LanguageTexts(ludo::kEnglishLanguageKey)) table[text.key] = text.text;
    english.textAsset = table.dump();
    owned->bundledLanguagesData.push_back(std::move(english));
    // Hindi is packed too, so that every screen can be in Hindi from the first start, offline; the
    // web side's newer revision replaces it when downloaded.
    LanguageData hindi;
    Json hindiTable = Json::object();
    hindiTable["Lang_Key"] = std::string(ludo::kHindiLanguageKey);
    hindiTable["Lang_Rev"] = 1;
    for (const ludo::LanguageText& text : ludo::LanguageTexts(ludo::kHindiLanguageKey))
        hindiTable[text.key] = text.text;
    hindi.textAsset = hindiTable.dump();
    owned->bundledLanguagesData.push_back(std::move(hindi));
    const std::string& host = app::Settings::Current().webHost;
    if (!host.empty()) owned->languagesListUrl = host + "/lang/list.json";
    auto* localization = static_cast<Localization*>(object->AddComponent(std::move(owned)));
    return localization;
}

bool Localization::Live() {
    // The object of an earlier engine may be gone without a word; its address is checked first.
    return instance && engine::GameObject::IsAlive(instanceObject_) && instanceObject_->id() == instanceObjectId_ &&
           !instance->destroyed();
}

void Localization::OnEnable() {
    if (Live() && instance != this) {
        engine::Engine::Current()->Destroy(gameObject());
        return;
    }
    instance = this;
    instanceObject_ = gameObject();
    instanceObjectId_ = gameObject()->id();
    engine::Engine::Current()->DontDestroyOnLoad(gameObject());
    engine::Text::SetTranslator(&Localization::Translate);
    if (initialized) return;
    initialized = true;
    if (currentLanguageKey.empty()) {
        currentLanguageKey = engine::KeyValueStore::Instance().GetString(kLanguageStoreKey);
    }
    for (const LanguageData& packed : bundledLanguagesData) AddLanguage(packed);
    std::error_code ec;
    const std::string folder = DownloadFolder();
    std::filesystem::create_directories(folder, ec);
    // Oldest first, so that the newest file of a language is the one that stays.
    std::vector<std::filesystem::directory_entry> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".lang") files.push_back(entry);
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.last_write_time() < b.last_write_time(); });
    for (const auto& entry : files) {
        LanguageData data;
        data.textFileLocation = entry.path().string();
        if (!AddLanguage(std::move(data))) DebugLine("skipped " + entry.path().string());
    }
    if (!languagesListUrl.empty()) {
        UpdateLanguages([](const std::string& error) {
            if (!error.empty()) engine::Log::Error("Localization: " + error);
        });
    }
}

void Localization::OnDestroy() {
    // A duplicate destroyed by OnEnable must not clear the pointer to the component that stays.
    if (instance == this) instance = nullptr;
}

std::string Localization::DownloadFolder() { return engine::Application::persistentDataPath() + "/Localization/"; }

std::string Localization::GetString(const std::string& key) {
    for (const std::string* language : {&currentLanguageKey, &fallbackLanguageKey}) {
        auto it = languagesDictionary.find(*language);
        // The current key may name a language that is not loaded, such as a remembered choice
        // whose file is gone.
        if (it == languagesDictionary.end()) continue;
        // A text missing from a table falls back to the next table rather than blanking a label.
        if (auto text = it->second.strings.find(key); text != it->second.strings.end()) return text->second;
    }
    return key;
}

void Localization::SetCurrentLanguage(const std::string& key) {
    // The key is not checked against the loaded tables. An unknown one is remembered too, and
    // texts come from the fallback until AddLanguage brings that language in.
    engine::KeyValueStore::Instance().SetString(kLanguageStoreKey, key);
    MakeCurrent(key);
}

void Localization::MakeCurrent(const std::string& key) {
    currentLanguageKey = key;
    DebugLine("current language " + key);
    LanguagesChanged();
    CurrentLanguageUpdated.Invoke();
}

bool Localization::AddLanguage(LanguageData data) {
    std::string text = data.textAsset;
    if (text.empty() && !data.textFileLocation.empty()) text = ReadFile(data.textFileLocation);
    if (!text.empty()) {
        Json table = Json::parse(text, nullptr, false);
        if (!table.is_object()) return false;
        data.strings.clear();
        for (auto it = table.begin(); it != table.end(); ++it)
            if (it.value().is_string()) data.strings[it.key()] = it.value().get<std::string>();
        if (!table.contains("Lang_Key") || !table["Lang_Key"].is_string() || !table.contains("Lang_Rev")) return false;
        data.key = table["Lang_Key"].get<std::string>();
        data.rev = ReadRevision(table["Lang_Rev"]);
    } else {
        if (data.strings.empty()) return false;
        auto key = data.strings.find("Lang_Key");
        auto rev = data.strings.find("Lang_Rev");
        if (key == data.strings.end() || rev == data.strings.end()) return false;
        data.key = key->second;
        data.rev = ReadRevision(Json(rev->second));
    }
    if (data.key.empty() || data.rev < 0) return false;
    const std::string key = data.key;
    DebugLine("added " + key + " rev " + std::to_string(data.rev));
    languagesDictionary[key] = std::move(data);
    LanguagesChanged();
    NewLanguageAdded.Invoke();
    // Neither of these is the user's choice, so neither is remembered on the device.
    if (currentLanguageKey.empty() && key == fallbackLanguageKey) {
        MakeCurrent(key);
    } else if (key == currentLanguageKey) {
        MakeCurrent(key);
    }
    return true;
}

void Localization::DownloadNewLanguages(const std::string& listText, std::function<void(const std::string&)> done) {
    // Shared by the callbacks of all requests, so it lives until the last of them is released.
    auto download = std::make_shared<ListDownload>();
    download->done = std::move(done);
    Json list = Json::parse(listText, nullptr, false);
    if (!list.is_array()) {
        engine::Log::Error("Localization: the languages list is not a JSON array");
        download->Report(kDownloadFailedMessage);
        return;
    }
    struct Wanted {
        std::string key;
        std::string url;
    };
    std::vector<Wanted> wanted;
    for (const Json& entry : list) {
        if (!entry.is_object() || !entry.contains("Lang_Key") || !entry["Lang_Key"].is_string() ||
            !entry.contains("Lang_Url") || !entry["Lang_Url"].is_string())
            continue;
        const std::string key = entry["Lang_Key"].get<std::string>();
        // Without a readable revision the entry counts as -1, below any loaded one, so it is
        // fetched only when the language is not loaded.
        const int rev = entry.contains("Lang_Rev") ? ReadRevision(entry["Lang_Rev"]) : -1;
        auto loaded = languagesDictionary.find(key);
        // With revision 3 loaded, a listed 3 or 4 is downloaded and a 2 is not.
        if (loaded == languagesDictionary.end() || rev >= loaded->second.rev)
            wanted.push_back({key, entry["Lang_Url"].get<std::string>()});
    }
    // With no request to count down, success has to be reported here.
    if (wanted.empty()) {
        download->Report("");
        return;
    }
    // The full count is set before the first request starts; counting up inside the loop could
    // reach zero early and report too soon.
    download->pending = static_cast<int>(wanted.size());
    ReportWhenDropped(download);
    for (const Wanted& w : wanted) {
        DebugLine("downloading " + w.key + " from " + w.url);
        RestAPI::Get::Start(
            w.url, [key = w.key, download](const std::string& body) { StoreDownloadedLanguage(key, body, download); },
            [key = w.key, download](const std::string& error) {
                engine::Log::Error("Localization: download of " + key + " failed: " + error);
                download->OneFinished(false);
            });
    }
}

void Localization::UpdateLanguages(std::function<void(const std::string&)> done) {
    const std::string url = Live() ? instance->languagesListUrl : std::string();
    auto download = std::make_shared<ListDownload>();
    download->done = std::move(done);
    if (url.empty()) {
        download->Report(kDownloadFailedMessage);
        return;
    }
    ReportWhenDropped(download);
    RestAPI::Get::Start(
        url,
        [download](const std::string& body) {
            if (download->reported) return;
            // Marks this stage as finished without calling done, which passes to the second stage.
            // The timeout of the list request then stays silent, and the caller still gets one
            // report.
            download->reported = true;
            DownloadNewLanguages(body, download->done);
        },
        [download](const std::string& error) {
            engine::Log::Error("Localization: the languages list failed: " + error);
            download->Report(kDownloadFailedMessage);
        });
}

void Localization::ResetForTests() {
    instance = nullptr;
    instanceObject_ = nullptr;
    instanceObjectId_ = 0;
    languagesDictionary.clear();
    currentLanguageKey.clear();
    fallbackLanguageKey = "En-IN";
    initialized = false;
    debug = false;
    engine::Text::SetTranslator(nullptr);
    CurrentLanguageUpdated.RemoveAllListeners();
    NewLanguageAdded.RemoveAllListeners();
}
