/*
 * Turns the server's asset version numbers from JSON into a plain value, falling back to defaults.
 */
#include "services/GameAssetBundle.h"

#include <nlohmann/json.hpp>

#include "util/JsonRead.h"

GameAssetBundle GameAssetBundle::FromJson(const nlohmann::json& j) {
    GameAssetBundle bundle;
    json_read::Field(j, "ludo", bundle.ludo);
    json_read::Field(j, "teenPattiVersion", bundle.teenPattiVersion);
    return bundle;
}

GameAssetBundle GameAssetBundle::Parse(const std::string& text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    // Malformed text gives a discarded value instead of an exception.
    return j.is_discarded() ? GameAssetBundle() : FromJson(j);
}
