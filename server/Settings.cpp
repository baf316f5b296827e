/*
 * Turns the server's TOML text into a Settings object that starts from built-in defaults, so a key
 * absent from the text leaves its field as it was. LoadSettings reads the file and hands the text
 * to ParseSettings, which parses it and lets ReadAll walk the sections through Reader objects.
 * Those readers share one error string and one set of names looked up. Any recorded error discards
 * the whole result; otherwise CollectUnknown compares the parsed tree with that set, so it has to
 * run after ReadAll. Unrecognised keys are listed in the settings and do not make the load fail.
 */
#include "server/Settings.h"

#include <toml++/toml.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace server {

namespace {

// Reads typed values out of one TOML table, collecting the first error with the key's full name.
// Every key looked at is noted in `seen` (by its full name, "server.port", "zones[0].name"), so that the
// keys nobody reads can be reported afterwards.
class Reader {
  public:
    // A null table stands for a section that is absent or of the wrong type; lookups then find
    // nothing and the outputs keep their values. The error and the set are held by reference, so
    // they must outlive the reader and the readers derived from it.
    Reader(const toml::table* table, std::string prefix, std::string& error, std::set<std::string>& seen)
        : table_(table), prefix_(std::move(prefix)), error_(error), seen_(seen) {}

    // Looks the key up through Node, which also marks the section's own name as seen; without that
    // CollectUnknown would report the section instead of looking inside it. The new prefix extends
    // this one, so "http." and "pages" give "http.pages.".
    Reader Sub(std::string_view key) const {
        const toml::table* sub = nullptr;
        if (table_ != nullptr) {
            if (const toml::node* node = Node(key); node != nullptr) {
                sub = node->as_table();
                if (sub == nullptr) {
                    Fail(key, "must be a table");
                }
            }
        }
        return Reader(sub, prefix_ + std::string(key) + ".", error_, seen_);
    }

    // Notes the name before looking, whether or not the key exists. The other readers go through
    // here, which is how a key counts as known just by being asked for.
    const toml::node* Node(std::string_view key) const {
        seen_.insert(prefix_ + std::string(key));
        return table_ != nullptr ? table_->get(key) : nullptr;
    }
    bool Has(std::string_view key) const { return Node(key) != nullptr; }

    void Text(std::string_view key, std::string& out) const {
        if (const toml::node* n = Node(key)) {
            // The is_string test keeps the match strict, so that only a TOML string is accepted
            // and no other type is taken through a conversion.
            if (auto v = n->value<std::string>(); v && n->is_string()) {
                out = *v;
            } else {
                Fail(key, "must be a string");
            }
        }
    }
    void Bool(std::string_view key, bool& out) const {
        if (const toml::node* n = Node(key)) {
            if (n->is_boolean()) {
                out = n->as_boolean()->get();
            } else {
                Fail(key, "must be true or false");
            }
        }
    }
    template <class Int>
    void Integer(std::string_view key, Int& out, int64_t low, int64_t high) const {
        if (const toml::node* n = Node(key)) {
            if (!n->is_integer()) {
                return Fail(key, "must be an integer");
            }
            int64_t v = n->as_integer()->get();
            // The range is checked on the 64-bit value before the cast, so the bounds a caller
            // passes must fit Int. With 0 to 65535, a port of 70000 is refused here instead of
            // being cut down by the cast. On refusal the output is untouched.
            if (v < low || v > high) {
                return Fail(key, "must be between " + std::to_string(low) + " and " + std::to_string(high));
            }
            out = static_cast<Int>(v);
        }
    }
    void Number(std::string_view key, double& out, double low, double high) const {
        if (const toml::node* n = Node(key)) {
            if (!n->is_number()) {
                return Fail(key, "must be a number");
            }
            // Whole numbers are accepted too, so that "burst = 20" works as well as "burst =
            // 20.0".
            double v = n->is_integer() ? static_cast<double>(n->as_integer()->get()) : n->as_floating_point()->get();
            if (v < low || v > high) {
                return Fail(key, "must be between " + std::to_string(low) + " and " + std::to_string(high));
            }
            out = v;
        }
    }
    void TextList(std::string_view key, std::vector<std::string>& out) const {
        if (const toml::node* n = Node(key)) {
            const toml::array* array = n->as_array();
            if (array == nullptr) {
                return Fail(key, "must be a list of strings");
            }
            // A list in the file replaces the default instead of adding to it, and an empty list
            // leaves none. A wrong element further on can leave the output half filled, which does
            // no harm because the recorded error makes ParseSettings drop the settings.
            out.clear();
            for (const toml::node& e : *array) {
                if (!e.is_string()) {
                    return Fail(key, "must be a list of strings");
                }
                out.push_back(e.as_string()->get());
            }
        }
    }
    // Each element of a list of tables, as a Reader.
    template <class Fn>
    void Tables(std::string_view key, Fn each) const {
        // Calls the function once per element, in file order. The index goes into the prefix, so
        // the second zone's name is "zones[1].name"; CollectUnknown builds the same form, and the
        // two must stay alike or keys that were read would be reported as unknown.
        if (const toml::node* n = Node(key)) {
            const toml::array* array = n->as_array();
            if (array == nullptr) {
                return Fail(key, "must be a list of tables");
            }
            for (size_t i = 0; i < array->size(); ++i) {
                const toml::table* t = (*array)[i].as_table();
                if (t == nullptr) {
                    return Fail(key, "must be a list of tables");
                }
                each(Reader(t, prefix_ + std::string(key) + "[" + std::to_string(i) + "].", error_, seen_));
            }
        }
    }
    // The table itself, for a reader that takes every key of it (each counts as read).
    const toml::table* Table() const {
        // Marks the keys one level down by hand, because the caller iterates over the raw table
        // and does not pass through Node. The result is null when the section is absent.
        if (table_ != nullptr) {
            for (const auto& [key, node] : *table_) {
                seen_.insert(prefix_ + std::string(key.str()));
            }
        }
        return table_;
    }
    void Fail(std::string_view key, const std::string& what) const {
        // Later errors are ignored, so the message names the first problem in reading order.
        // Reading carries on after a failure, and callers need no check after each key.
        if (error_.empty()) {
            error_ = prefix_ + std::string(key) + ": " + what;
        }
    }

  private:
    const toml::table* table_;
    // Either empty, for the root, or ending in a dot, so that a key can be appended directly.
    std::string prefix_;
    std::string& error_;
    std::set<std::string>& seen_;
};

// The top-level tables that other parts of the server read from the same file (LoadGameSettings).
constexpr std::string_view kTablesReadElsewhere[] = {"game", "private_tables", "contests"};

// The keys of `table` (named from `prefix`) that are not in `seen`. A key that was read
// as a whole value (a table or list taken by its reader) is not looked into. TOML tables keep their keys
// sorted, so the list is in name order.
void CollectUnknown(const toml::table& table, const std::string& prefix, const std::set<std::string>& seen,
                    std::vector<std::string>& out) {
    for (const auto& [key, node] : table) {
        const std::string name = prefix + std::string(key.str());
        // The exemption holds only at the top level, where the prefix is empty: "game" is skipped,
        // but a key "server.game" would still be reported.
        if (prefix.empty() && std::find(std::begin(kTablesReadElsewhere), std::end(kTablesReadElsewhere), key.str()) !=
                                  std::end(kTablesReadElsewhere)) {
            continue;
        }
        // An unknown table is reported once by its own name and not entered, so a misspelt section
        // gives one entry and not one for each key in it.
        if (!seen.contains(name)) {
            out.push_back(name);
            continue;
        }
        if (const toml::table* sub = node.as_table()) {
            CollectUnknown(*sub, name + ".", seen, out);
        } else if (const toml::array* array = node.as_array()) {
            // Only elements that are tables have keys to check; a list of strings such as a zone's
            // "groups" passes through without effect.
            for (size_t i = 0; i < array->size(); ++i) {
                if (const toml::table* element = (*array)[i].as_table()) {
                    CollectUnknown(*element, name + "[" + std::to_string(i) + "].", seen, out);
                }
            }
        }
    }
}

void ReadTables(const Reader& r, Settings& s) {
    r.Integer("seat_hold_seconds", s.seatHoldSeconds, 1, 3600);
    for (int m = 0; m < kTableModeCount; ++m) {
        const char* name = TableModeName(static_cast<TableMode>(m));
        // A mode that the file does not mention keeps its default tables. One that it does mention
        // starts from an empty list, so the file's tables replace the defaults for that mode
        // alone.
        if (!r.Has(name)) {
            continue;
        }
        s.tables[m].clear();
        r.Tables(name, [&](const Reader& t) {
            TableSetting table;
            t.Number("boot", table.boot, 0, 1e9);
            t.Number("commission", table.commission, 0, 100);
            t.Integer("totalPlayer", table.totalPlayer, 2, 4);
            t.Integer("totalWinPlayer", table.totalWinPlayer, 1, 3);
            // The range check above lets 3 through, so it is excluded here: 2 and 4 pass, 3 gets
            // this message, and 5 has already failed the range check, whose message stands.
            if (table.totalPlayer != 2 && table.totalPlayer != 4) {
                t.Fail("totalPlayer", "must be 2 or 4");
            }
            if (!t.Has("boot")) {
                t.Fail("boot", "is required");
            }
            s.tables[m].push_back(table);
        });
    }
}

// The order of the sections decides which error is reported when there are several. Checks that
// follow a read also run when the key is absent, so the defaults have to satisfy them as well.
void ReadAll(const Reader& root, Settings& s) {
    Reader server = root.Sub("server");
    server.Text("bind", s.bind);
    server.Integer("port", s.port, 0, 65535);
    server.Integer("http_port", s.httpPort, 0, 65535);
    server.Text("name", s.serverName);
    server.Integer("max_frame", s.maxFrame, 64, 1048576);
    server.Integer("idle_timeout_seconds", s.idleTimeoutSeconds, 1, 86400);
    server.Integer("handshake_timeout_seconds", s.handshakeTimeoutSeconds, 1, 600);
    server.Integer("max_outbound_bytes", s.maxOutboundBytes, 65536, int64_t{1} << 32);
    server.Integer("max_user_variables", s.maxUserVariables, 1, 10000);
    server.Integer("max_message_length", s.maxMessageLength, 1, 65536);
    server.Integer("max_frame_before_login", s.maxFrameBeforeLogin, 64, 1048576);
    server.Integer("frame_timeout_seconds", s.frameTimeoutSeconds, 1, 600);
    server.Integer("max_connections_per_address", s.maxConnectionsPerAddress, 0, 1000000);
    server.Integer("room_tick_milliseconds", s.roomTickMilliseconds, 10, 60000);
    server.Integer("threads", s.threads, 0, 1024);
    server.Integer("flush_microseconds", s.flushMicroseconds, 0, 2000);
    // The bounds are UTC-12:00 and UTC+14:00 in minutes; an offset of +5:30 is written as 330.
    server.Integer("utc_offset_minutes", s.utcOffsetMinutes, -720, 840);
    server.Text("data_dir", s.dataDir);
    server.Text("key_file", s.keyFile);

    Reader store = root.Sub("store");
    store.Text("url", s.storeUrl);

    Reader cluster = root.Sub("cluster");
    cluster.Text("node", s.nodeName);
    cluster.Text("bus", s.busUrl);
    cluster.Integer("heartbeat_milliseconds", s.heartbeatMilliseconds, 50, 60000);
    cluster.Integer("node_dead_milliseconds", s.nodeDeadMilliseconds, 200, 600000);
    cluster.Integer("bridge_keepalive_milliseconds", s.bridgeKeepAliveMilliseconds, 50, 600000);
    cluster.Integer("bridge_timeout_milliseconds", s.bridgeTimeoutMilliseconds, 150, 3600000);
    // Must come after both values are read, since either may come from the file or from the
    // defaults. With a keep-alive of 5000, a time-out of 9000 is refused and 10000 is accepted.
    // Raising only the keep-alive can therefore fail against the default time-out.
    if (s.bridgeTimeoutMilliseconds < 2 * s.bridgeKeepAliveMilliseconds) {
        // One late keep-alive must not close a live player's bridge.
        cluster.Fail("bridge_timeout_milliseconds", "must be at least twice bridge_keepalive_milliseconds");
    }

    Reader rate = root.Sub("rate_limit");
    rate.Number("messages_per_second", s.messagesPerSecond, 0.1, 1e6);
    rate.Number("burst", s.burst, 1, 1e6);
    rate.Integer("kick_after_refused", s.kickAfterRefused, 1, 1000000);

    Reader publish = root.Sub("publish");
    publish.Integer("max_variable_bytes", s.maxVariableBytes, 16, 1048576);
    publish.Integer("max_variables_bytes", s.maxVariablesBytes, 16, 16777216);
    publish.Integer("max_message_param_bytes", s.maxMessageParamBytes, 16, 1048576);
    publish.Integer("max_message_params_bytes", s.maxMessageParamsBytes, 16, 1048576);
    publish.Number("bytes_per_second", s.publishBytesPerSecond, 1, 1e9);
    publish.Number("burst_bytes", s.publishBurstBytes, 1, 1e9);
    publish.Number("messages_per_second", s.publishMessagesPerSecond, 0.01, 1e6);
    publish.Number("message_burst", s.publishMessageBurst, 1, 1e6);

    Reader login = root.Sub("login");
    login.Text("marker_key", s.markerKey);
    login.Text("marker_value", s.markerValue);
    login.Text("test_phone", s.testPhone);

    Reader version = root.Sub("version");
    version.Text("minimum", s.minimumClientVersion);
    version.Text("update_link", s.updateLink);

    Reader otp = root.Sub("otp");
    otp.Integer("length", s.otpLength, 4, 10);
    otp.Integer("expiry_seconds", s.otpExpirySeconds, 10, 86400);
    otp.Integer("max_tries", s.otpMaxTries, 1, 100);
    otp.Integer("resend_interval_seconds", s.otpResendSeconds, 0, 3600);
    otp.Integer("max_per_hour", s.otpMaxPerHour, 1, 1000);

    Reader session = root.Sub("session");
    session.Integer("token_days", s.tokenDays, 1, 3650);
    session.Integer("max_tokens_per_account", s.maxTokensPerAccount, 1, 100);
    session.Integer("sign_up_window_seconds", s.signUpWindowSeconds, 10, 86400);

    Reader economy = root.Sub("economy");
    // Seeded from the current flag, so that a missing "mode" converts back to the same value
    // below.
    std::string mode = s.realMoney ? "real" : "play";
    economy.Text("mode", mode);
    if (mode != "play" && mode != "real") {
        economy.Fail("mode", "must be \"play\" or \"real\"");
    }
    s.realMoney = mode == "real";
    economy.Integer("starting_balance_paise", s.startingBalancePaise, 0, int64_t{1} << 40);

    Reader payment = root.Sub("payment");
    payment.Text("gateway", s.paymentGateway);
    if (s.paymentGateway != "sandbox" && s.paymentGateway != "none") {
        payment.Fail("gateway", "must be \"sandbox\" or \"none\"");
    }
    payment.Bool("notifications", s.paymentNotifications);
    payment.Text("notify_url", s.notifyUrl);
    payment.Text("notify_secret", s.notifySecret);
    payment.Integer("reconcile_seconds", s.reconcileSeconds, 0, 86400);
    payment.Integer("order_expiry_minutes", s.orderExpiryMinutes, 1, 10080);

    ReadTables(root.Sub("tables"), s);

    Reader links = root.Sub("links");
    links.Text("youtubeLink", s.youtubeLink);
    links.Text("whatsAppLink", s.whatsAppLink);
    links.Text("gameRuleLink", s.gameRuleLink);
    links.Text("privacyPolicyLink", s.privacyPolicyLink);
    links.Text("termsAndConditionLink", s.termsAndConditionLink);
    links.Text("contactUsLink", s.contactUsLink);

    Reader limits = root.Sub("limits");
    limits.Integer("minDeposit", s.minDeposit, 0, 100000000);
    limits.Integer("maxDeposit", s.maxDeposit, 0, 100000000);
    limits.Integer("minWithdraw", s.minWithdraw, 0, 100000000);
    limits.Integer("maxWithdraw", s.maxWithdraw, 0, 100000000);
    limits.Number("withdrawalCommission", s.withdrawalCommission, 0, 100);
    limits.Number("withdrawalCommissionAbove", s.withdrawalCommissionAbove, 0, 100);

    root.Sub("content").Text("whatsappContent", s.whatsappContent);
    root.Sub("withdrawal").Number("tds_percent", s.tdsPercent, 0, 100);

    Reader assets = root.Sub("assets");
    assets.Integer("ludo", s.ludoAssetVersion, 0, 1000000);
    assets.Integer("teenPattiVersion", s.teenPattiVersion, 0, 1000000);

    Reader bonus = root.Sub("daily_bonus");
    bonus.Bool("show_panel", s.dailyBonusPanel);
    // The check protects the defaults: clearing without it would wipe them whenever the file has
    // no "days". An empty list in the file does remove them all.
    if (bonus.Has("days")) {
        s.dailyBonus.clear();
        bonus.Tables("days", [&](const Reader& d) {
            DailyBonusDay day;
            d.Integer("day", day.day, 1, 366);
            d.Integer("data", day.bonus, 0, 1000000);
            s.dailyBonus.push_back(day);
        });
    }

    Reader referral = root.Sub("referral");
    referral.Integer("bonus_paise", s.referralBonusPaise, 0, 100000000);
    referral.Integer("joiner_bonus", s.joinerBonusPaise, 0, 100000000);
    referral.Integer("window_days", s.referralWindowDays, 0, 3650);
    root.Sub("leaderboard").Integer("size", s.leaderboardSize, 1, 500);
    Reader notices = root.Sub("notices");
    if (notices.Has("operator")) {
        s.operatorNotices.clear();
        notices.Tables("operator", [&](const Reader& n) {
            OperatorNotice notice;
            n.Text("date", notice.date);
            n.Text("time", notice.time);
            n.Text("message", notice.message);
            // Catches both a missing message and an empty one; date and time may be left out.
            if (notice.message.empty()) {
                n.Fail("message", "is required");
            }
            s.operatorNotices.push_back(std::move(notice));
        });
    }

    Reader http = root.Sub("http");
    http.Text("public_base", s.publicHttpBase);
    Reader pages = http.Sub("pages");
    // Page names are free, so the table is taken whole. When present it replaces the default
    // pages, and a key "terms" becomes the path "/terms".
    if (const toml::table* t = pages.Table()) {
        s.pages.clear();
        for (const auto& [key, node] : *t) {
            if (!node.is_string()) {
                pages.Fail(key.str(), "must be a string");
                continue;
            }
            s.pages.emplace_back("/" + std::string(key.str()), node.as_string()->get());
        }
    }

    // Replaces the default zones set in ParseSettings as soon as the key exists, so a file that
    // wants to keep one of them has to list it again.
    if (root.Has("zones")) {
        s.zones.clear();
        root.Tables("zones", [&](const Reader& z) {
            ZoneSetting zone;
            z.Text("name", zone.name);
            z.Bool("commands", zone.commands);
            z.TextList("groups", zone.groups);
            if (zone.name.empty()) {
                z.Fail("name", "is required");
            }
            s.zones.push_back(std::move(zone));
        });
    }
}

}  // namespace

// The names are also the keys ReadTables looks for under "tables", so changing one changes the
// file format. Their order must follow the enum's values, and a value outside 0 to 4 would read
// past the array.
const char* TableModeName(TableMode mode) {
    static constexpr const char* kNames[] = {"classic", "score", "quick", "turbo", "ninja"};
    return kNames[static_cast<int>(mode)];
}

// A configured URL wins over the data directory, which then plays no part in the result.
std::string Settings::StoreLocation() const {
    if (!storeUrl.empty()) {
        return storeUrl;
    }
    return (std::filesystem::path(dataDir) / "ludo.db").string();
}

// The configured base is returned exactly as written; otherwise one is built from the bind address
// and the HTTP port.
std::string Settings::HttpBase() const {
    if (!publicHttpBase.empty()) {
        return publicHttpBase;
    }
    return "http://" + bind + ":" + std::to_string(httpPort);
}

gs::Expected<Settings, std::string> ParseSettings(const std::string& text) {
    Settings settings;
    // These zones stand only when the text has no "zones" key.
    settings.zones = {ZoneSetting{"vizuzerad", true, {"default"}}, ZoneSetting{"BasicExamples", false, {"default"}}};
    toml::table root;
    try {
        root = toml::parse(text);
    } catch (const toml::parse_error& e) {
        std::ostringstream where;
        where << "line " << e.source().begin.line << ": " << e.description();
        return gs::MakeUnexpected(where.str());
    }
    std::string error;
    std::set<std::string> seen;
    ReadAll(Reader(&root, "", error, seen), settings);
    // Checked before anything is returned, because at this point the settings may be partly
    // filled.
    if (!error.empty()) {
        return gs::MakeUnexpected(error);
    }
    CollectUnknown(root, "", seen, settings.unknownKeys);
    return settings;
}

gs::Expected<Settings, std::string> LoadSettings(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return gs::MakeUnexpected("cannot read " + path);
    }
    std::ostringstream text;
    // An empty file yields an empty string here, which parses as an empty table and so gives the
    // defaults.
    text << in.rdbuf();
    auto parsed = ParseSettings(text.str());
    if (!parsed) {
        // Puts the path in front of the message, for example "a.toml: server.port: must be between
        // 0 and 65535".
        return gs::MakeUnexpected(path + ": " + parsed.Error());
    }
    parsed->sourceFile = path;
    return parsed;
}

}  // namespace server
