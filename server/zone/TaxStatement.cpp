// The zone's "tax" command: a player's statement for one financial year (April to March) from the
// ledger, and a link to the same statement as a printable page on the web side.

#include <nlohmann/json.hpp>

#include "server/net/Log.h"
#include "server/store/TaxStatement.h"
#include "server/zone/LudoZone.h"
#include "server/zone/Texts.h"
#include "server/zone/UserRecord.h"

namespace server::zone {

namespace {


// The sign is written apart because rupees and paise both come from the absolute value: -50 gives
// "-₹0.50", where plain division would lose the minus, and 123456 gives "₹1234.56".
std::string RupeesText(int64_t paise) {
    char text[48];
    std::snprintf(text, sizeof text, "%s\u20B9%lld.%02lld", paise < 0 ? "-" : "", static_cast<long long>(std::llabs(paise) / 100),
                  static_cast<long long>(std::llabs(paise) % 100));
    return text;
}

// One pass over the characters, so the "&" of an entity just written is not escaped again: "<b>"
// becomes "&lt;b&gt;". An apostrophe passes unchanged, so the result fits element text and
// double-quoted attributes.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string YearText(int startYear) { return std::to_string(startYear) + "-" + std::to_string((startYear + 1) % 100); }

// Builds the whole page as one string with its style inside. The three texts passed in go through
// Escaped; the labels are constants and the rest comes from numbers, so those are inserted
// directly. Both TDS rows read the same tdsPaise, as do the two TDS fields of the command's JSON.
std::string PageOf(const store::TaxYear& t, const std::string& name, const std::string& username, const std::string& made) {
    std::string rows;
    const std::pair<const char*, int64_t> figures[] = {
        {"Deposits", t.depositedPaise},         {"Withdrawals", t.withdrawnPaise},
        {"Prizes won", t.prizesPaise},          {"Entry fees paid (less refunds)", t.entryFeesPaise},
        {"Net winnings (withdrawals less deposits)", t.netWinningsPaise},
        {"TDS deducted from withdrawals", t.tdsPaise}, {"TDS paid to the government", t.tdsPaise},
    };
    for (const auto& [label, paise] : figures)
        rows += "<tr><td>" + std::string(label) + "</td><td class=n>" + RupeesText(paise) + "</td></tr>\n";
    return "<!doctype html><html lang=en><head><meta charset=utf-8><title>Tax statement " + YearText(t.startYear) +
           "</title><style>body{font-family:sans-serif;max-width:40rem;margin:2rem auto;color:#111}"
           "table{border-collapse:collapse;width:100%}td{border-bottom:1px solid #ccc;padding:.5rem}"
           ".n{text-align:right;font-variant-numeric:tabular-nums}@media print{button{display:none}}</style></head>"
           "<body><h1>Tax statement</h1><p>Financial year " + YearText(t.startYear) + " (1 April " +
           std::to_string(t.startYear) + " to 31 March " + std::to_string(t.startYear + 1) + ")</p><p>" +
           Escaped(name) + " (" + Escaped(username) + ")</p><table>\n" + rows + "</table><p>" +
           std::to_string(t.withdrawals) + " withdrawal(s) in the year. Figures from the ledger as of " + Escaped(made) +
           ".</p><button onclick=\"window.print()\">Print</button></body></html>\n";
}

}  // namespace

// Checks the year, reads ledger and account in one store job, then answers with JSON figures and,
// if pages are on, a link. The clock is read once, so the current year and the page's "as of" time
// agree. The user and parameters are held by value and outlive the wait for the store.
asio::awaitable<void> LudoZone::TaxStatement(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "tax";
    const int64_t now = clock_();
    // The year turns at local midnight: with an offset of 330 minutes that is 18:30 UTC on 31
    // March.
    const int current = store::FinancialYearOf(now, settings_.utcOffsetMinutes);
    const int year = params.GetInt("year").ValueOr(current);
    // The running year is allowed although its figures may still change; a later one is refused.
    if (year < 2000 || year > current) co_return Refuse(*user, cmd, text::kBadRequest);
    struct Result {
        bool ok = false;
        store::TaxYear year;
        std::string nickname;
    };
    auto job = [id = user->AccountId(), year, offset = settings_.utcOffsetMinutes](store::Store& s) {
        Result r;
        auto statement = store::TaxStatementOf(s, id, year, offset);
        auto account = s.FindAccountById(id);
        // These test whether the reads worked. An account that was read but not found is no
        // failure: the nickname stays empty and the statement still goes out.
        if (!statement || !account) return r;
        r.ok = true;
        r.year = *statement;
        if (account->has_value()) r.nickname = (*account)->nickname;
        return r;
    };
    const Result r = co_await store_.Run(std::move(job));
    if (!r.ok) {
        net::LogError("the tax statement of " + user->Name() + " could not be read");
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    // The ordered variant keeps the fields in the order they are added; plain json would sort them
    // by name.
    nlohmann::ordered_json d;
    d["year"] = year;
    d["label"] = YearText(year);
    d["deposited"] = Rupees(r.year.depositedPaise);
    d["withdrawn"] = Rupees(r.year.withdrawnPaise);
    d["prizes"] = Rupees(r.year.prizesPaise);
    d["entryFees"] = Rupees(r.year.entryFeesPaise);
    d["netWinnings"] = Rupees(r.year.netWinningsPaise);
    d["tdsDeducted"] = Rupees(r.year.tdsPaise);
    d["tdsPaid"] = Rupees(r.year.tdsPaise);
    d["current"] = year == current;
    gs::Params answer;
    answer.SetBool("s", true).SetUtfString("d", d.dump());
    // Without a page store the answer still succeeds, only with no "link". The page is made from
    // the same result as the JSON, so both show the same figures.
    if (taxPages_) {
        const std::string key =
            taxPages_->Put(PageOf(r.year, r.nickname, user->Name(), FormatDateTime(now, settings_.utcOffsetMinutes)));
        answer.SetUtfString("link", webBase_ + "/tax-statement?key=" + key);
    }
    Answer(*user, cmd, answer);
}

}  // namespace server::zone
