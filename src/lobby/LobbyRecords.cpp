/*
 * Turns JSON text from the lobby's table push into fresh records: each FromText parses, then
 * FromJson copies the fields by key.
 */
#include "lobby/LobbyRecords.h"

#include <nlohmann/json.hpp>

#include "util/JsonRead.h"

using json_read::Field;

// The lobby overwrites all its links with these, so a key left out blanks the earlier link.
LoadLink LoadLink::FromJson(const nlohmann::json& j) {
    LoadLink r;
    Field(j, "youtubeLink", r.youtubeLink);
    Field(j, "whatsAppLink", r.whatsAppLink);
    Field(j, "gameRuleLink", r.gameRuleLink);
    Field(j, "privacyPolicyLink", r.privacyPolicyLink);
    Field(j, "termsAndConditionLink", r.termsAndConditionLink);
    Field(j, "contactUsLink", r.contactUsLink);
    return r;
}

LoadLink LoadLink::FromText(std::string_view text) { return FromJson(json_read::Parse(text)); }

LoadLimitData LoadLimitData::FromJson(const nlohmann::json& j) {
    // Starts from zeros: a push holding only minDeposit 50 sets the other five limits to 0.
    LoadLimitData r;
    Field(j, "minDeposit", r.minDeposit);
    Field(j, "maxDeposit", r.maxDeposit);
    Field(j, "minWithdraw", r.minWithdraw);
    Field(j, "maxWithdraw", r.maxWithdraw);
    Field(j, "withdrawalCommission", r.withdrawalCommission);
    Field(j, "withdrawalCommissionAbove", r.withdrawalCommissionAbove);
    return r;
}

LoadLimitData LoadLimitData::FromText(std::string_view text) { return FromJson(json_read::Parse(text)); }

LoadContent LoadContent::FromJson(const nlohmann::json& j) {
    LoadContent r;
    Field(j, "whatsappContent", r.whatsappContent);
    return r;
}

bool LoadContent::FromText(std::string_view text, LoadContent* out) {
    const nlohmann::json j = json_read::Parse(text);
    // Tells a bad record from an empty one: {} passes with an empty text, while [1] returns false
    // and the lobby keeps its old text.
    if (!j.is_object()) return false;
    if (out) *out = FromJson(j);
    return true;
}
