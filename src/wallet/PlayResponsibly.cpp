/*
 * Drives a page whose state belongs to the server: a click sends a request, and the texts change
 * only when OnResponse accepts the answer and Show redraws them. OnEnable hooks up the buttons and
 * asks for the current state; OnDisable unhooks them. A button's index selects its request value
 * from the constant tables, so the order of buttons, tables and listener slots must stay in step.
 */
#include "wallet/PlayResponsibly.h"

#include <nlohmann/json.hpp>

#include "core/ServerLink.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "services/Popup.h"
#include "services/localization/Localization.h"
#include "util/FormattedString.h"

namespace {

// The index is the period in both tables: limitButtons[1] sends "week", and the second entry of
// the answer is labelled "Weekly".
constexpr const char* kPeriods[] = {"day", "week", "month"};
constexpr const char* kPeriodTitles[] = {"Daily", "Weekly", "Monthly"};
// Paired by index with kExcludeTitles, so -1 is what the server receives for "for good".
constexpr int kExcludeDays[] = {1, 7, 30, -1};
constexpr const char* kExcludeTitles[] = {"24 hours", "7 days", "30 days", "for good"};
constexpr int kRealityMinutes[] = {0, 30, 60, 120};

std::string T(const std::string& key) { return Localization::GetString(key); }

std::string Rupees(double value) { return "\u20B9" + util::PlainNumberText(value); }

bool IsProtectionCommand(const std::string& cmd) {
    return cmd == "rgi" || cmd == "rgl" || cmd == "rgx" || cmd == "rgr" || cmd == "rga";
}

}  // namespace

void PlayResponsibly::VisitRefs(const engine::RefVisitor& v) {
    // The reference hands the visitor the array's own element, not a copy of the pointer.
    for (auto*& t : limitTexts) v(t);
    for (auto*& i : limitInputs) v(i);
    for (auto*& b : limitButtons) v(b);
    v(exclusionText);
    for (auto*& b : excludeButtons) v(b);
    v(realityText);
    for (auto*& b : realityButtons) v(b);
    v(adultText);
    v(adultButton);
}

void PlayResponsibly::OnEnable() {
    // Subscribed before the "rgi" request at the end of this method, so that its answer finds a
    // listener.
    responses_.Set(ServerLink::ExtensionResponseReceived,
                   [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr&) { OnResponse(cmd, params); });
    // Slots in listeners_: 0 to 2 limits, 3 to 6 exclusion, 7 to 10 reality check, 11 adult. A new
    // button needs its own slot and a larger array.
    for (int i = 0; i < 3; ++i)
        if (limitButtons[i]) listeners_[i] = limitButtons[i]->onClick.AddListener([this, i] { SetLimit(i); });
    for (int i = 0; i < 4; ++i)
        if (excludeButtons[i]) listeners_[3 + i] = excludeButtons[i]->onClick.AddListener([this, i] { Exclude(i); });
    for (int i = 0; i < 4; ++i) {
        if (!realityButtons[i]) continue;
        // Captures only the index: button 2 sends 60 minutes. The shown interval changes when the
        // answer comes.
        listeners_[7 + i] = realityButtons[i]->onClick.AddListener([i] {
            gs::Params p;
            p.SetInt("minutes", kRealityMinutes[i]);
            ServerLink::SendExtensionRequestOnZone("rgr", p);
        });
    }
    if (adultButton)
        listeners_[11] = adultButton->onClick.AddListener([] { ServerLink::SendExtensionRequestOnZone("rga", gs::Params()); });
    ServerLink::SendExtensionRequestOnZone("rgi", gs::Params());
}

void PlayResponsibly::OnDisable() {
    responses_.Reset();
    for (int i = 0; i < 3; ++i)
        if (limitButtons[i]) limitButtons[i]->onClick.RemoveListener(listeners_[i]);
    // The offsets must match OnEnable: excludeButtons[2] is slot 5 in both. With another button's
    // id, the handler would not be the one removed.
    for (int i = 0; i < 4; ++i)
        if (excludeButtons[i]) excludeButtons[i]->onClick.RemoveListener(listeners_[3 + i]);
    for (int i = 0; i < 4; ++i)
        if (realityButtons[i]) realityButtons[i]->onClick.RemoveListener(listeners_[7 + i]);
    if (adultButton) adultButton->onClick.RemoveListener(listeners_[11]);
}

void PlayResponsibly::SetLimit(int period) {
    const std::string text = limitInputs[period] ? limitInputs[period]->text() : "";
    // An empty field removes the limit (a raise: it waits 24 hours).
    double amount = 0;
    if (!text.empty()) {
        char* end = nullptr;
        amount = std::strtod(text.c_str(), &end);
        // Refuses text with no number at its start, with anything after it, below zero or with a
        // fraction. "500" passes; "12a" stops at the "a"; "12.5" differs from its truncated 12.
        if (end == text.c_str() || *end != '\0' || amount < 0 || amount != static_cast<long long>(amount)) {
            Popup::ShowWarning(T("Enter a whole amount in rupees, or leave it empty for no limit."));
            return;
        }
    }
    gs::Params p;
    // An amount of 0 is how "no limit" reaches the server.
    p.SetUtfString("period", kPeriods[period]).SetDouble("amount", amount);
    ServerLink::SendExtensionRequestOnZone("rgl", p);
}

void PlayResponsibly::Exclude(int choice) {
    const std::string how = T(kExcludeTitles[choice]);
    const std::string message = T("No deposits, paid tables or contests with fees for") + " " + how + ". " +
                                T("Withdrawals and free games stay open. This cannot be undone.");
    // The request leaves only from the confirm button. Its handler captures the choice alone and
    // so does not depend on the page still being there.
    Popup::Show(
        T("Take a break"), message, T("Exclude me"),
        [choice] {
            gs::Params p;
            p.SetInt("days", kExcludeDays[choice]);
            ServerLink::SendExtensionRequestOnZone("rgx", p);
        },
        T("Cancel"), nullptr);
}

void PlayResponsibly::OnResponse(const std::string& cmd, const gs::Params& params) {
    if (!IsProtectionCommand(cmd)) return;
    // An answer without "s" counts as refused. The page and the typed amounts stay as they are, so
    // the player can correct them.
    if (!params.GetBool("s").ValueOr(false)) {
        Popup::ShowWarning(T(params.GetUtfString("m").ValueOr("Something went wrong. Please try again.")));
        return;
    }
    Show(params);
    // Only an accepted limit empties the fields, and it empties all three, not just the one that
    // was sent.
    if (cmd == "rgl") {
        for (engine::InputField* input : limitInputs)
            if (input) input->SetText("");
    }
}

void PlayResponsibly::Show(const gs::Params& params) {
    const auto limits = params.GetUtfStringArray("limits").ValueOr({});
    // Each entry is JSON text of its own, in the order day, week, month. Entries past the third
    // are ignored, and a period without an entry keeps its old text.
    for (std::size_t i = 0; i < limits.size() && i < 3; ++i) {
        const nlohmann::json j = nlohmann::json::parse(limits[i], nullptr, false);
        // An unreadable entry skips its own line only; the other periods are still shown.
        if (!j.is_object() || !limitTexts[i]) continue;
        const double limit = j.value("limit", 0.0);
        std::string text = T(kPeriodTitles[i]) + ": ";
        if (limit <= 0) {
            text += T("no limit");
        } else {
            text += Rupees(limit) + " (" + Rupees(j.value("left", 0.0)) + " " + T("left") + ")";
        }
        // A change that has yet to take effect gets a second line. A pending value of 0 reads as
        // "No limit" from the given time.
        if (j.contains("pending")) {
            const double pending = j.value("pending", 0.0);
            text += "\n" + (pending <= 0 ? T("No limit") : Rupees(pending)) + " " + T("from") + " " +
                    j.value("pendingFrom", std::string());
        }
        limitTexts[i]->SetText(text);
    }
    if (exclusionText) {
        const bool excluded = params.GetBool("excluded").ValueOr(false);
        exclusionText->SetText(excluded ? T("You are taking a break until") + " " +
                                              params.GetUtfString("excludedUntil").ValueOr("")
                                        : T("You can take a break from money games at any time."));
    }
    // Static, and read by RealityCheck for its timing. An answer without the field keeps the last
    // interval and does not switch the check off.
    realityMinutes = params.GetInt("realityMinutes").ValueOr(realityMinutes);
    if (realityText) {
        realityText->SetText(realityMinutes == 0 ? T("Reality check: off")
                                                 : T("Reality check: every") + " " + std::to_string(realityMinutes) +
                                                       " " + T("minutes"));
    }
    const bool adult = params.GetBool("adult").ValueOr(false);
    if (adultText)
        adultText->SetText(adult ? T("You confirmed that you are 18 or older.")
                                 : T("Money games need your confirmation that you are 18 or older."));
    // The button is offered until the server confirms; a missing "adult" counts as not confirmed.
    if (adultButton) adultButton->gameObject()->SetActive(!adult);
}
