#pragma once

// Everything the server can be told: read from a TOML file (config/ludo-server.toml holds the local
// defaults), then overridden by the command line. Nothing secret has a default in the code.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gameserver/Expected.h"

namespace server {

// One entry of a mode's published table list.
struct TableSetting {
    double boot = 0;        // entry fee in rupees
    double commission = 0;  // percent of the pot kept by the house
    int totalPlayer = 2;    // 2 or 4
    int totalWinPlayer = 1;
};

enum class TableMode : uint8_t { Classic, Score, Quick, Turbo, Ninja };
inline constexpr int kTableModeCount = 5;
// "classic", "score", "quick", "turbo", "ninja": the settings' table names and the lists' "type".
const char* TableModeName(TableMode mode);

struct ZoneSetting {
    std::string name;
    bool commands = true;  // whether the zone answers the Ludo extension commands
    std::vector<std::string> groups{"default"};
};

struct DailyBonusDay {
    int day = 0;
    int bonus = 0;
};

// A message from the operator to every player, shown with its date and time as written.
struct OperatorNotice {
    std::string date;
    std::string time;
    std::string message;
};

struct Settings {
    // [server]
    std::string bind = "127.0.0.1";
    uint16_t port = 9933;
    uint16_t httpPort = 9980;
    std::string serverName = "ludo-server";
    uint32_t maxFrame = 1048576;
    int idleTimeoutSeconds = 600;
    int handshakeTimeoutSeconds = 10;
    size_t maxOutboundBytes = 4 * 1024 * 1024;  // a client that lets more pile up is dropped
    int maxUserVariables = 64;
    size_t maxMessageLength = 1000;
    uint32_t maxFrameBeforeLogin = 16384;
    int frameTimeoutSeconds = 10;
    int maxConnectionsPerAddress = 64;
    int roomTickMilliseconds = 250;
    int threads = 0;            // threads that carry connections; 0: one per core
    int flushMicroseconds = 0;  // 0: queued frames go out at the end of the thread's turn
    std::string dataDir;
    std::string keyFile;  // the key that seals identity and payout numbers; empty: DATA_DIR/ludo.key

    // [rate_limit]
    double messagesPerSecond = 40;
    double burst = 80;
    int kickAfterRefused = 400;

    // [publish]
    size_t maxVariableBytes = 4096;
    size_t maxVariablesBytes = 32768;
    size_t maxMessageParamBytes = 4096;
    size_t maxMessageParamsBytes = 32768;
    double publishBytesPerSecond = 16384;
    double publishBurstBytes = 65536;
    double publishMessagesPerSecond = 2;
    double publishMessageBurst = 6;

    // [login]
    std::string markerKey = "mk";
    std::string markerValue;
    std::string testPhone;

    // [version]
    std::string minimumClientVersion = "1.0.0";
    std::string updateLink;

    // [otp]
    int otpLength = 6;
    int otpExpirySeconds = 300;
    int otpMaxTries = 5;
    int otpResendSeconds = 30;
    int otpMaxPerHour = 10;

    // [session]
    int tokenDays = 30;
    int maxTokensPerAccount = 8;
    int signUpWindowSeconds = 900;  // how long a verified new number may take to finish the sign-up form

    // [economy]
    bool realMoney = false;
    int64_t startingBalancePaise = 10000;

    // [payment]: "sandbox" (the web side's sandbox gateway) or "none" (deposits refused)
    std::string paymentGateway = "sandbox";
    bool paymentNotifications = true;  // the gateway POSTs its decisions to the web side's /pg/notify
    std::string notifyUrl;             // where the sandbox sends them; empty: this server's own web port
    std::string notifySecret;          // the notifications' HMAC key; empty: a random one for this run
    int reconcileSeconds = 60;         // how often open orders are checked with the gateway; 0: never
    int orderExpiryMinutes = 30;       // an order still unpaid this long fails

    // [tables]
    std::vector<TableSetting> tables[kTableModeCount];
    int seatHoldSeconds = 60;

    // [links], [limits], [content]
    std::string youtubeLink, whatsAppLink, gameRuleLink, privacyPolicyLink, termsAndConditionLink, contactUsLink;
    int minDeposit = 10, maxDeposit = 10000, minWithdraw = 100, maxWithdraw = 10000;
    double withdrawalCommission = 0, withdrawalCommissionAbove = 0;
    std::string whatsappContent;

    // [withdrawal]
    double tdsPercent = 30;  // tax deducted at source on net winnings, percent

    // [assets], [daily_bonus]
    int ludoAssetVersion = 1;
    int teenPattiVersion = 0;
    bool dailyBonusPanel = false;
    std::vector<DailyBonusDay> dailyBonus;

    // [referral], [leaderboard], [notices]
    int64_t referralBonusPaise = 1000;  // paid to the referrer once per referred account
    int64_t joinerBonusPaise = 1000;    // paid once to the referred account itself, from the promotions purse
    int referralWindowDays = 7;         // a code is taken only from an account younger than this
    int leaderboardSize = 50;           // players per ranking
    std::vector<OperatorNotice> operatorNotices;

    // [http]
    std::string publicHttpBase;  // the address clients reach the web side at; empty: http://bind:httpPort
    std::vector<std::pair<std::string, std::string>> pages;  // path → page text

    std::vector<ZoneSetting> zones;

    // [store]: where the data lives. Empty: the SQLite file ludo.db in the data folder; a
    // "postgresql://…" URI: a PostgreSQL database, the store several nodes share.
    std::string storeUrl;

    // [cluster]: this node's name and the NATS bus to the other nodes (empty bus: one node on its own).
    std::string nodeName;
    std::string busUrl;
    int heartbeatMilliseconds = 500;  // how often this node tells the others it is alive
    int nodeDeadMilliseconds = 3000;  // a node silent this long is dead: its games are refunded
    int bridgeKeepAliveMilliseconds = 10000;  // how often a node names its relayed players to their rooms' nodes
    int bridgeTimeoutMilliseconds = 30000;    // a relayed player's session not named this long is closed

    // The store location LudoServer opens: storeUrl, or the SQLite file in dataDir.
    std::string StoreLocation() const;

    // The file these settings were read from (empty: built-in defaults), for parts that read more of it.
    std::string sourceFile;
    // Keys of the file that no setting reads ("server.prot", "zones[1].group"), by name; the server
    // warns about each (a misspelt key would otherwise keep its default in silence).
    std::vector<std::string> unknownKeys;

    // The time zone that dates in answers are written in (India by default), in minutes east of UTC.
    int utcOffsetMinutes = 330;

    std::string HttpBase() const;
};

// Reads the file; a missing key keeps the default above. Errors name the key or the parse position.
gs::Expected<Settings, std::string> LoadSettings(const std::string& path);
// The same from TOML text (for tests).
gs::Expected<Settings, std::string> ParseSettings(const std::string& text);

}  // namespace server
