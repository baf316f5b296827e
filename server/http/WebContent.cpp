#include "server/http/WebContent.h"

#include <nlohmann/json.hpp>

#include "common/ludo/LanguageTables.h"
#include "server/http/FairPlayPage.h"
#include "server/http/Png.h"

namespace server::http {

namespace {

using Json = nlohmann::ordered_json;

struct Rgb {
    uint8_t r, g, b;
};

// A banner in the board's four colours: a soft vertical gradient with four coloured squares and a band.
Picture Banner(int width, int height, Rgb top, Rgb bottom, bool squaresLeft) {
    static constexpr Rgb kSeats[4] = {{220, 40, 40}, {40, 160, 70}, {240, 200, 30}, {40, 90, 210}};
    Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    const int square = height / 4;
    const int gap = square / 3;
    // Four squares with three gaps are placed two gaps from the chosen edge. At 720 by 240 the
    // square is 60 and the gap 20, so the row starts at 40 on the left, or at 720 - 40 - 240 - 60
    // = 380 on the right, where it ends at 680.
    const int startX = squaresLeft ? gap * 2 : width - gap * 2 - 4 * square - 3 * gap;
    for (int y = 0; y < height; ++y) {
        // Runs from 0 in the top row to 1 in the bottom row, so height must be at least 2.
        const double t = static_cast<double>(y) / (height - 1);
        for (int x = 0; x < width; ++x) {
            Rgb c{static_cast<uint8_t>(top.r + (bottom.r - top.r) * t),
                  static_cast<uint8_t>(top.g + (bottom.g - top.g) * t),
                  static_cast<uint8_t>(top.b + (bottom.b - top.b) * t)};
            // For height 240 the white band covers rows 181 to 191.
            if (y > height * 3 / 4 && y < height * 3 / 4 + height / 20) {
                c = {255, 255, 255};
            }
            // Centres the squares vertically, rows 90 to 149 for height 240. They are painted
            // after the band and would cover it where the two meet.
            const int inY = y - (height / 2 - square / 2);
            for (int s = 0; s < 4; ++s) {
                const int inX = x - (startX + s * (square + gap));
                if (inX >= 0 && inX < square && inY >= 0 && inY < square) {
                    c = kSeats[s];
                }
            }
            // Three bytes per pixel, row after row, is the layout EncodePng reads.
            uint8_t* px = &p.rgb[(static_cast<size_t>(y) * width + x) * 3];
            px[0] = c.r;
            px[1] = c.g;
            px[2] = c.b;
        }
    }
    return p;
}

// Two languages to download (the app packs its fallback "En-IN" itself). Hindi carries every
// text the screens show.
Json HindiTable() {
    // Each inner pair starts with a string, so the library takes the braces as an object, not an
    // array. The ordered type keeps the key and revision ahead of the texts.
    Json table{{"Lang_Key", std::string(ludo::kHindiLanguageKey)}, {"Lang_Rev", "2"}};
    for (const ludo::LanguageText& text : ludo::LanguageTexts(ludo::kHindiLanguageKey)) table[text.key] = text.text;
    return table;
}

Json BengaliTable() {
    return Json{{"Lang_Key", "Bn-IN"},
                {"Lang_Rev", "1"},
                {"Play", "খেলুন"},
                {"Lobby", "লবি"},
                {"Settings", "সেটিংস"},
                {"Wallet", "ওয়ালেট"},
                {"Deposit", "জমা"},
                {"Withdraw", "উত্তোলন"},
                {"Profile", "প্রোফাইল"},
                {"Logout", "লগ আউট"},
                {"Leaderboard", "লিডারবোর্ড"},
                {"Exit", "প্রস্থান"}};
}

}  // namespace

void AddWebContent(HttpServer& http, const Settings& settings) {
    http.Add("/health", Resource{"text/plain; charset=utf-8", "ok\n"});
    http.Add("/load/banner_lobby.png",
             Resource{"image/png", EncodePng(Banner(720, 240, {255, 152, 0}, {191, 54, 12}, true))});
    http.Add("/load/banner_leaderboard.png",
             Resource{"image/png", EncodePng(Banner(720, 240, {63, 81, 181}, {26, 35, 126}, false))});
    const std::string base = settings.HttpBase();
    Json list = Json::array();
    for (const Json& table : {HindiTable(), BengaliTable()}) {
        const std::string key = table["Lang_Key"];
        const std::string path = "/lang/" + key + ".json";
        http.Add(path, Resource{"application/json; charset=utf-8", table.dump()});
        list.push_back(Json{{"Lang_Key", key}, {"Lang_Rev", table["Lang_Rev"]}, {"Lang_Url", base + path}});
    }
    http.Add("/lang/list.json", Resource{"application/json; charset=utf-8", list.dump()});
    AddFairPlayPage(http);
    for (const auto& [path, text] : settings.pages) {
        http.Add(path, Resource{"text/plain; charset=utf-8", text});
    }
}

}  // namespace server::http
