/*
 * Builds the lobby's data once, in the constructor, and afterwards answers from memory. The
 * published lists and Find draw on the same settings, so a table shown to players can also be
 * found; later changes to the caller's settings reach neither.
 */
#include "server/zone/TableCatalog.h"

#include <nlohmann/json.hpp>

namespace server::zone {

namespace {

using Json = nlohmann::ordered_json;

// The list keys of "atd", in TableMode order.
constexpr const char* kListKeys[kTableModeCount] = {"cl", "sc", "qi", "t", "ni"};

}  // namespace

// The ordered JSON type keeps the keys in the order they are set here.
std::string TableJson(TableMode mode, const TableSetting& table) {
    Json j;
    j["boot"] = table.boot;
    j["commission"] = table.commission;
    j["type"] = TableModeName(mode);
    j["totalPlayer"] = table.totalPlayer;
    j["totalWinPlayer"] = table.totalWinPlayer;
    return j.dump();
}

TableCatalog::TableCatalog(const Settings& settings) : settings_(settings) {
    for (int m = 0; m < kTableModeCount; ++m) {
        std::vector<std::string> list;
        // `m` selects the settings list, the mode and the key alike, so all three must keep the
        // same order. A mode without tables still publishes an empty list.
        for (const TableSetting& table : settings.tables[m]) {
            list.push_back(TableJson(static_cast<TableMode>(m), table));
        }
        published_.SetUtfStringArray(kListKeys[m], std::move(list));
    }
    Json link;
    link["youtubeLink"] = settings.youtubeLink;
    link["whatsAppLink"] = settings.whatsAppLink;
    link["gameRuleLink"] = settings.gameRuleLink;
    link["privacyPolicyLink"] = settings.privacyPolicyLink;
    link["termsAndConditionLink"] = settings.termsAndConditionLink;
    link["contactUsLink"] = settings.contactUsLink;
    // dump() throws on text that is not valid UTF-8, so the settings' strings must be UTF-8.
    published_.SetUtfString("link", link.dump());
    Json limit;
    limit["minDeposit"] = settings.minDeposit;
    limit["maxDeposit"] = settings.maxDeposit;
    limit["minWithdraw"] = settings.minWithdraw;
    limit["maxWithdraw"] = settings.maxWithdraw;
    limit["withdrawalCommission"] = settings.withdrawalCommission;
    limit["withdrawalCommissionAbove"] = settings.withdrawalCommissionAbove;
    published_.SetUtfString("limit", limit.dump());
    Json content;
    content["whatsappContent"] = settings.whatsappContent;
    published_.SetUtfString("content", content.dump());
}

std::optional<TableKind> TableCatalog::Find(TableMode mode, double boot, int totalPlayer) const {
    for (const TableSetting& table : settings_.tables[static_cast<int>(mode)]) {
        // The fee is compared exactly: a computed 0.1 + 0.2 would not match a table at 0.3.
        if (table.boot == boot && table.totalPlayer == totalPlayer) {
            // Commission and winner count come from the settings, not from the request.
            return TableKind{mode, table};
        }
    }
    return std::nullopt;
}

}  // namespace server::zone
