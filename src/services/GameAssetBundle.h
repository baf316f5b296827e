#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// The versions of the downloadable assets, sent by the server under "bv" with the user details.
class GameAssetBundle {
  public:
    int ludo = 0;              // version of the downloadable board assets
    int teenPattiVersion = 0;  // sent by the server, not read by this client

    // Reads the fields by name; missing or mistyped fields keep their defaults.
    static GameAssetBundle FromJson(const nlohmann::json& j);
    // The same from JSON text; malformed text gives the defaults.
    static GameAssetBundle Parse(const std::string& text);
};
