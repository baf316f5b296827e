/*
 * Builds leaderboard and notice records from JSON: the FromText functions parse the text and pass
 * the result to FromJson, which reads one key per member.
 */
#include "community/CommunityRecords.h"

#include "util/JsonRead.h"

using json_read::Field;

// The record starts from its member defaults. The key strings are case-sensitive, so "nickName"
// must keep its capital N.
ParseUserData ParseUserData::FromJson(const nlohmann::json& j) {
    ParseUserData r;
    Field(j, "username", r.username);
    Field(j, "nickName", r.nickName);
    Field(j, "lastMonthWinning", r.lastMonthWinning);
    Field(j, "currentMonthWinning", r.currentMonthWinning);
    Field(j, "referralBonus", r.referralBonus);
    Field(j, "lastMonthReferralBonus", r.lastMonthReferralBonus);
    Field(j, "avatar", r.avatar);
    return r;
}

ParseUserData ParseUserData::FromText(std::string_view text) { return FromJson(json_read::Parse(text)); }

LoadPersonalData LoadPersonalData::FromJson(const nlohmann::json& j) {
    LoadPersonalData r;
    Field(j, "date", r.date);
    Field(j, "time", r.time);
    Field(j, "message", r.message);
    return r;
}

LoadPersonalData LoadPersonalData::FromText(std::string_view text) { return FromJson(json_read::Parse(text)); }
