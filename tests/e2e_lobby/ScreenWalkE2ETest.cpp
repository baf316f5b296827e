// Walks every screen a player can reach from the lobby — its pages, its panels and popups, the
// set-up of a game on one device and the four-seat board — through the automation interface, and
// checks each screen as a person would look at it:
//
// - in Hindi, no English is left on the screen except names, numbers and the few acronyms Hindi
//   speakers write in Latin letters (OTP, UPI, PAN, ...);
// - no two visible controls or texts of different groups overlap, unless the allow-list below
//   says why they are meant to.
//
// With LUDO_SCREENSHOT_DIR set, the Hindi board is saved there as game_board_hindi.png.

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "LobbyFixture.h"

namespace e2e_lobby {
namespace {

using drivertest::Json;

constexpr const char* kPhone = "9876512345";
constexpr const char* kNickname = "Ravi Kumar";
constexpr const char* kDevice = "e2e-walk-device";
constexpr const char* kHindiName = "\u0939\u093F\u0928\u094D\u0926\u0940";

// Latin words a Hindi screen may show: names and codes of things, written so in Hindi too.
const std::set<std::string>& AllowedLatinWords() {
    static const std::set<std::string> words = {"OTP", "UPI", "PAN", "KYC", "TDS", "ID", "IFSC", "GST", "Ludo",
                                                "English", "Ravi", "Kumar", "Computer", "vs", "ms", "K", "M"};
    return words;
}

// The Latin words of `text` that are not allowed on a Hindi screen. Data is no wording: user names
// ("LD1234567890"), e-mail addresses, codes in capitals and digits ("6W5KHERJ"), single letters.
std::vector<std::string> EnglishWords(const std::string& text) {
    std::vector<std::string> found;
    static const std::regex data("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+|LD[0-9]+|[A-Z0-9]*[0-9][A-Z0-9]*");
    if (std::regex_match(text, data)) return found;
    static const std::regex word("[A-Za-z][A-Za-z']*");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
        const std::string w = it->str();
        if (w.size() > 1 && !AllowedLatinWords().contains(w)) found.push_back(w);
    }
    return found;
}

// Overlaps that are meant to be, each with its reason: pairs of path patterns (regular
// expressions matched against the whole paths, in either order).
struct AllowedOverlap {
    const char* first;
    const char* second;
    const char* reason;
};
const std::vector<AllowedOverlap>& AllowedOverlaps() {
    static const std::vector<AllowedOverlap> allowed = {
        {".*/bonusButton.*", ".*/menuBar/.*", "the daily-bonus badge sits on the menu bar's edge on purpose"},
    };
    return allowed;
}

bool Allowed(const std::string& a, const std::string& b) {
    for (const AllowedOverlap& o : AllowedOverlaps()) {
        const std::regex first(o.first), second(o.second);
        if ((std::regex_match(a, first) && std::regex_match(b, second)) ||
            (std::regex_match(b, first) && std::regex_match(a, second)))
            return true;
    }
    return false;
}

std::string Parent(const std::string& path) { return path.substr(0, path.rfind('/')); }
bool Within(const std::string& path, const std::string& ancestor) {
    return path.size() > ancestor.size() && path.compare(0, ancestor.size(), ancestor) == 0 &&
           path[ancestor.size()] == '/';
}

class ScreenWalkE2ETest : public LobbyFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartServer(ServerConfigText(300)));
        ASSERT_NO_FATAL_FAILURE(SignUp(kDevice, kPhone, kNickname));
        ASSERT_NO_FATAL_FAILURE(StartClient(kDevice));
        WaitText("nicknameText", kNickname);
        WaitVisible("LoadingIndicator", false);
    }

    // The visible objects of the screen, in drawing order (the last is drawn on top).
    Json VisibleObjects() {
        Json visible = Json::array();
        const Json tree = ludo_->Command("tree");
        for (const Json& o : tree["objects"])
            if (o.value("visible", false)) visible.push_back(o);
        return visible;
    }

    void PickHindi() {
        Tap("moreButton");
        Tap("languageButton");
        WaitVisible("languagePanel");
        const Json options = ludo_->Find("languageDropDown")["objects"][0]["options"];
        int index = -1;
        for (std::size_t i = 0; i < options.size(); ++i)
            if (options[i] == kHindiName) index = static_cast<int>(i);
        ASSERT_GE(index, 0) << options.dump();
        ASSERT_TRUE(ludo_->Command("select", {{"target", "languageDropDown"}, {"index", index}})["ok"]);
        Tap("languagePanel/card/closeButton");
        Tap("homeButton");
    }

    // Closes what the last step opened: the top-most visible close button, else the back key.
    void CloseTop() {
        const Json answer = ludo_->Tap("closeButton");
        if (!answer["ok"]) ludo_->Command("key", {{"key", "back"}});
        ludo_->Step(1);
    }

    // Visits every screen and runs `check` on each with its name.
    void Walk(const std::function<void(const std::string&)>& check) {
        struct Screen {
            std::string name;
            std::vector<Json> taps;
            bool close;
        };
        const std::vector<Screen> lobby = {
            {"home page", {}, false},
            {"classic tables", {"classicTwoButton"}, true},
            {"private table", {"privateTableButton"}, true},
            {"contests", {"tournamentsButton"}, true},
            {"leaderboard", {"leaderboardButton"}, true},
            {"notices", {"noticeButton"}, true},
            {"daily bonus", {"bonusButton"}, true},
            {"profile", {"moreButton", "editProfileButton"}, true},
            {"wallet page", {"walletButton"}, false},
            {"deposit", {"walletButton", "addCashButton"}, true},
            {"withdrawal", {"walletButton", "openWithdrawButton"}, true},
            {"transactions", {"walletButton", "historyButton"}, true},
            {"more page", {"moreButton"}, false},
            {"language", {"moreButton", "languageButton"}, true},
            {"sharing", {"homeButton", "referButton"}, true},
            {"game on one device", {"homeButton", "localGameButton"}, true},
        };
        for (const Screen& screen : lobby) {
            SCOPED_TRACE(screen.name);
            bool reached = true;
            for (const Json& tap : screen.taps) {
                const Json answer = ludo_->Tap(tap);
                if (!answer["ok"]) {
                    ADD_FAILURE() << screen.name << ": tap " << tap.dump() << ": " << answer.dump();
                    reached = false;
                    break;
                }
                ludo_->Step(0.6);
            }
            ludo_->Step(0.6);
            if (reached) check(screen.name);
            if (screen.close) CloseTop();
        }
        // The exit question of the back key on the home page.
        Tap("homeButton");
        ludo_->Command("key", {{"key", "back"}});
        ludo_->Step(0.6);
        if (ludo_->WaitFor("Popup", 5)["ok"]) {
            check("exit question");
            Tap("Popup/buttons/twoButtons/button1");  // "No"
        }
        // A four-seat game against the computer: the set-up and the board.
        Tap("localGameButton");
        Tap("computerButton");
        Tap("fourPlayerButton");
        ludo_->Step(0.6);
        check("local game set-up");
        Tap("savebutton");
        ASSERT_TRUE(ludo_->WaitScene("MultiplayerBot", 20)["ok"]);
        ludo_->Step(1.5);
        check("four-seat board");
        ludo_->Command("key", {{"key", "back"}});
        ludo_->Step(0.8);
        check("exit panel of the board");
    }

    void ExpectNoEnglish(const std::string& screen) {
        std::ostringstream found;
        const Json visible = VisibleObjects();
        EXPECT_GT(visible.size(), 5u) << screen;
        for (const Json& o : visible) {
            const std::string text = o.value("text", std::string());
            if (text.empty() || o.value("alpha", 1.0) <= 0) continue;
            const auto words = EnglishWords(text);
            if (!words.empty()) found << "\n  " << o["path"].get<std::string>() << ": \"" << text << "\"";
        }
        EXPECT_TRUE(found.str().empty()) << screen << " still shows English:" << found.str();
    }

    void ExpectNoOverlaps(const std::string& screen) {
        const Json objects = VisibleObjects();
        const std::string root = objects.empty() ? "" : "/" + Json(objects[0]["path"]).get<std::string>().substr(1);
        // What lies under the last full-screen picture (a page background, a veil) is covered on
        // purpose; only what is drawn after it is looked at.
        std::size_t start = 0;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const Json& r = objects[i]["rect"];
            const Json& components = objects[i]["components"];
            const bool image = std::find(components.begin(), components.end(), "Image") != components.end();
            if (image && r.size() == 4 && r[0] <= 0 && r[1] <= 0 && r[2] >= 719 && r[3] >= 1279) start = i;
        }
        struct Element {
            std::string path;
            double x, y, w, h;
        };
        std::vector<Element> elements;
        for (std::size_t i = start; i < objects.size(); ++i) {
            const Json& o = objects[i];
            const bool control = o.contains("interactable");
            const bool text = !o.value("text", std::string()).empty();
            if (!control && !text) continue;
            const Json& r = o["rect"];
            if (r.size() != 4 || r[2] <= 1 || r[3] <= 1) continue;
            const std::string path = o["path"];
            // A label inside a control belongs to the control.
            bool inside = false;
            for (const Element& e : elements) inside = inside || Within(path, e.path);
            if (inside && !control) continue;
            elements.push_back({path, r[0], r[1], r[2], r[3]});
        }
        std::ostringstream found;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            for (std::size_t j = i + 1; j < elements.size(); ++j) {
                const Element& a = elements[i];
                const Element& b = elements[j];
                if (Parent(a.path) == Parent(b.path) || Within(a.path, b.path) || Within(b.path, a.path)) continue;
                const double w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
                const double h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
                if (w <= 2 || h <= 2 || Allowed(a.path, b.path)) continue;
                found << "\n  " << a.path << " [" << a.x << ", " << a.y << ", " << a.w << ", " << a.h << "] and " << b.path
                      << " [" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "] (" << w << " x " << h << ")";
            }
        }
        EXPECT_TRUE(found.str().empty()) << screen << " has overlapping elements:" << found.str();
    }
};

TEST_F(ScreenWalkE2ETest, InHindiEveryScreenShowsNoEnglish) {
    ASSERT_NO_FATAL_FAILURE(PickHindi());
    Walk([this](const std::string& screen) {
        ExpectNoEnglish(screen);
        if (screen == "four-seat board") Screenshot("game_board_hindi.png");
    });
}

TEST_F(ScreenWalkE2ETest, NoTwoElementsOfDifferentGroupsOverlapOnAnyScreen) {
    Walk([this](const std::string& screen) { ExpectNoOverlaps(screen); });
}

}  // namespace
}  // namespace e2e_lobby
