/*
 * Parses the tax summary into plain numbers and keeps the label and value of a row in step with
 * its text views.
 */
#include "wallet/TdsInfoItem.h"

#include <nlohmann/json.hpp>

#include "platform/engine/ui/Text.h"

namespace {

// A missing key or a value of another type, such as the string "12", gives the fallback;
// get<double> would throw on the string.
double NumberOr(const nlohmann::json& j, const char* key, double fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

}  // namespace

bool LoadTdsData::FromText(std::string_view text, LoadTdsData* out) {
    // Malformed text gives a discarded value here instead of an exception.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return false;
    LoadTdsData d;
    d.tdsPaid = NumberOr(j, "tdsPaid", 0);
    d.tdsLiability = NumberOr(j, "tdsLiability", 0);
    d.totalDeposit = NumberOr(j, "totalDeposit", 0);
    d.totalWithdraw = NumberOr(j, "totalWithdraw", 0);
    d.withdrawableAmount = NumberOr(j, "withdrawableAmount", 0);
    *out = d;
    return true;
}

void TdsInfoItem::SetKey(std::string key) {
    key_ = std::move(key);
    // The key is stored even without a view, so key() still answers.
    if (tdsKeyText) tdsKeyText->SetText(key_);
}

void TdsInfoItem::SetValue(std::string value) {
    value_ = std::move(value);
    if (tdsValueText) tdsValueText->SetText(value_);
}
