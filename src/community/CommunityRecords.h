#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

// Records of the lobby's community screens, received as JSON text inside string arrays. Fields are read by
// their JSON key; missing or mistyped keys keep their defaults, and text that is not JSON gives a default
// record.

// One ranked player of a leaderboard answer (rupees for the money fields).
struct ParseUserData {
    std::string username;
    std::string nickName;
    double lastMonthWinning = 0;
    double currentMonthWinning = 0;
    double referralBonus = 0;  // this month
    double lastMonthReferralBonus = 0;
    int avatar = 0;

    static ParseUserData FromJson(const nlohmann::json& j);
    static ParseUserData FromText(std::string_view text);
};

// One notice: its date and time as the server wrote them, and its text.
struct LoadPersonalData {
    std::string date;
    std::string time;
    std::string message;

    static LoadPersonalData FromJson(const nlohmann::json& j);
    static LoadPersonalData FromText(std::string_view text);
};
