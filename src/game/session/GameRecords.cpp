/*
 * Converts token states and chat messages between JSON text and records. Token data passes from
 * text through a wrapper object to a list of tokens, while messages go both ways and are sent with
 * a fixed key order.
 */
#include "game/session/GameRecords.h"

#include <nlohmann/json.hpp>

#include "util/JsonRead.h"

using json_read::Field;

LoadTokenData LoadTokenData::FromJson(const nlohmann::json& j) {
    LoadTokenData r;
    Field(j, "tokenId", r.tokenId);
    Field(j, "tokenPlace", r.tokenPlace);
    Field(j, "isOpen", r.isOpen);
    Field(j, "isSafe", r.isSafe);
    Field(j, "home", r.home);
    Field(j, "moveCount", r.moveCount);
    Field(j, "boardIndex", r.boardIndex);
    Field(j, "tokenCurrentIndex", r.tokenCurrentIndex);
    return r;
}

Data Data::FromJson(const nlohmann::json& j) {
    Data r;
    const nlohmann::json* items = json_read::Find(j, "Items");
    // Without an "Items" array the record stays empty, and entries that are not objects are
    // skipped.
    if (!items || !items->is_array()) return r;
    for (const auto& item : *items)
        if (item.is_object()) r.Items.push_back(LoadTokenData::FromJson(item));
    return r;
}

bool Data::FromTokenDataText(std::string_view element, Data* out) {
    // Wrapping turns [{"tokenId":1}] into {"Items":[{"tokenId":1}]}, the shape FromJson reads.
    std::string text = "{\"Items\":";
    text.append(element);
    text += '}';
    const nlohmann::json j = json_read::Parse(text);
    if (j.is_discarded() || !j.is_object()) {
        if (out) *out = Data();
        return false;
    }
    if (out) *out = FromJson(j);
    return true;
}

std::string MessageData::ToJson() const {
    // ordered_json keeps the insertion order; the plain json type would sort the keys and put
    // "message" first.
    nlohmann::ordered_json j;
    j["msgType"] = msgType;
    j["msgNumber"] = msgNumber;
    j["message"] = message;
    return j.dump();
}

bool MessageData::FromText(std::string_view text, MessageData* out) {
    const nlohmann::json j = json_read::Parse(text);
    if (j.is_discarded() || !j.is_object()) return false;
    MessageData r;
    Field(j, "msgType", r.msgType);
    Field(j, "msgNumber", r.msgNumber);
    Field(j, "message", r.message);
    if (out) *out = std::move(r);
    return true;
}
