/*
 * Checks that the two version numbers are read from a JSON object, and that one which is missing
 * or mistyped, or text that is no object at all, gives 0 instead of a failure.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services/GameAssetBundle.h"

namespace {

TEST(GameAssetBundleTest, ReadsTheVersionsByName) {
    struct Case {
        const char* text;
        int ludo;
        int teenPatti;
    };
    for (const Case& c : {
             Case{R"({"ludo": 7, "teenPattiVersion": 3})", 7, 3},
             Case{R"({"ludo": 12, "other": true})", 12, 0},
             Case{R"({"ludo": "7"})", 0, 0},  // mistyped: the default
             Case{R"([1, 2])", 0, 0},
             Case{"not json", 0, 0},
         }) {
        const GameAssetBundle bundle = GameAssetBundle::Parse(c.text);
        EXPECT_EQ(bundle.ludo, c.ludo) << c.text;
        EXPECT_EQ(bundle.teenPattiVersion, c.teenPatti) << c.text;
    }
    // FromJson takes a value that is already parsed.
    EXPECT_EQ(GameAssetBundle::FromJson(nlohmann::json{{"ludo", 4}}).ludo, 4);
}

}  // namespace
