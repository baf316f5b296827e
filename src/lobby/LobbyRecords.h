#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

// Records the lobby receives as JSON text inside the "atd" push. Fields are read by their JSON key;
// missing or mistyped keys keep their defaults, and text that is not JSON gives a default record.

// Outbound links of the lobby.
struct LoadLink {
    std::string youtubeLink;
    std::string whatsAppLink;
    std::string gameRuleLink;
    std::string privacyPolicyLink;
    std::string termsAndConditionLink;
    std::string contactUsLink;

    static LoadLink FromJson(const nlohmann::json& j);
    static LoadLink FromText(std::string_view text);
};

// Money limits: rupees, and the withdrawal commissions in percent.
struct LoadLimitData {
    int minDeposit = 0;
    int maxDeposit = 0;
    int minWithdraw = 0;
    int maxWithdraw = 0;
    double withdrawalCommission = 0;
    double withdrawalCommissionAbove = 0;

    static LoadLimitData FromJson(const nlohmann::json& j);
    static LoadLimitData FromText(std::string_view text);
};

// Texts the app shares (the referral message).
struct LoadContent {
    std::string whatsappContent;

    static LoadContent FromJson(const nlohmann::json& j);
    // False (and `out` untouched) when the text is not a JSON object.
    static bool FromText(std::string_view text, LoadContent* out);
};
