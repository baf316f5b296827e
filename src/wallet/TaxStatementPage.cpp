/*
 * Shows one tax year at a time from the server's "tax" answers. Enabling the page subscribes to
 * ServerLink's responses and asks for the current year; the answer goes through OnResponse, which
 * stores the year, the current flag and the link, and fills the views. The buttons work from that
 * stored state, so each new answer also sets what the next press asks for or opens.
 */
#include "wallet/TaxStatementPage.h"

#include <nlohmann/json.hpp>

#include "core/ServerLink.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "services/Popup.h"
#include "services/localization/Localization.h"
#include "util/FormattedString.h"

namespace {

std::string T(const std::string& key) { return Localization::GetString(key); }

}  // namespace

void TaxStatementPage::VisitRefs(const engine::RefVisitor& v) {
    v(yearText);
    v(figuresText);
    v(amountsText);
    v(previousButton);
    v(nextButton);
    v(printButton);
}

void TaxStatementPage::OnEnable() {
    responses_.Set(ServerLink::ExtensionResponseReceived,
                   [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr&) { OnResponse(cmd, params); });
    // year_ is read at the press, not here: after an answer for 2024 this button asks for 2023.
    if (previousButton) listeners_[0] = previousButton->onClick.AddListener([this] { Ask(year_ - 1); });
    if (nextButton) listeners_[1] = nextButton->onClick.AddListener([this] { Ask(year_ + 1); });
    if (printButton) {
        listeners_[2] = printButton->onClick.AddListener([this] {
            if (!link_.empty()) engine::Application::OpenURL(link_);
        });
    }
    // Asked on every enable, so a page opened again starts from the current year.
    Ask(0);
}

void TaxStatementPage::OnDisable() {
    responses_.Reset();
    if (previousButton) previousButton->onClick.RemoveListener(listeners_[0]);
    if (nextButton) nextButton->onClick.RemoveListener(listeners_[1]);
    if (printButton) printButton->onClick.RemoveListener(listeners_[2]);
}

// A year of 0 or less is left out of the request.
void TaxStatementPage::Ask(int year) {
    gs::Params p;
    if (year > 0) p.SetInt("year", year);
    ServerLink::SendExtensionRequestOnZone("tax", p);
}

void TaxStatementPage::OnResponse(const std::string& cmd, const gs::Params& params) {
    if (cmd != "tax") return;
    // An answer without "s" counts as a failure; the page keeps the year it was showing.
    if (!params.GetBool("s").ValueOr(false)) {
        Popup::ShowWarning(T(params.GetUtfString("m").ValueOr("Something went wrong. Please try again.")));
        return;
    }
    // With exceptions off, empty or malformed text gives a value that is not an object, and the
    // page stays as it was.
    const nlohmann::json d = nlohmann::json::parse(params.GetUtfString("d").ValueOr(""), nullptr, false);
    if (!d.is_object()) return;
    year_ = d.value("year", 0);
    // Without "current" the year is taken as the current one, which hides the next button below.
    current_ = d.value("current", true);
    link_ = params.GetUtfString("link").ValueOr("");
    if (yearText) yearText->SetText(T("Financial year") + " " + d.value("label", std::string()));
    const std::pair<const char*, const char*> rows[] = {
        {"Deposits", "deposited"},       {"Withdrawals", "withdrawn"},     {"Prizes won", "prizes"},
        {"Entry fees", "entryFees"},     {"Net winnings", "netWinnings"},  {"TDS deducted", "tdsDeducted"},
        {"TDS paid", "tdsPaid"},
    };
    std::string labels, amounts;
    // Both strings are built in one pass, one line to a row, so that line n of the amounts belongs
    // to line n of the labels. A figure missing from the answer counts as 0.
    for (const auto& [label, key] : rows) {
        labels += (labels.empty() ? "" : "\n") + T(label);
        amounts += (amounts.empty() ? "" : "\n") + std::string("\u20B9") + util::FormatFixed(d.value(key, 0.0), 2);
    }
    if (figuresText) figuresText->SetText(labels);
    if (amountsText) amountsText->SetText(amounts);
    if (nextButton) nextButton->gameObject()->SetActive(!current_);
    if (printButton) printButton->gameObject()->SetActive(!link_.empty());
}
