// The lobby's commands of the Ludo zone: "ud" (followed by the "atd" push), "getUserTransaction", "ltc".

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "server/net/Log.h"
#include "server/net/Zone.h"
#include "server/store/Deposits.h"
#include "server/zone/LudoZone.h"
#include "server/zone/Settlement.h"
#include "server/zone/Texts.h"
#include "server/zone/UserRecord.h"

namespace server::zone {

namespace {

using Json = nlohmann::ordered_json;
using store::TxnKind;

// The label shown for a row of the history. The switch has no default, so a compiler that checks
// enum switches can point out a kind added later without a label; an unlisted value ends in the
// empty string below.
const char* KindText(TxnKind kind) {
    switch (kind) {
        case TxnKind::SignUpBonus:
            return "Sign-up bonus";
        case TxnKind::Deposit:
            return "Deposit";
        case TxnKind::Withdrawal:
            return "Withdrawal";
        case TxnKind::GameEntry:
            return "Game entry";
        case TxnKind::GameWin:
            return "Winnings";
        case TxnKind::GameRefund:
            return "Refund";
        case TxnKind::Referral:
            return "Referral bonus";
        case TxnKind::Bonus:
            return "Daily bonus";
    }
    return "";
}

// The history list a kind of transaction belongs to: "r" referral, "g" games, "d" deposits, "w" withdrawals.
char ListOf(TxnKind kind) {
    switch (kind) {
        case TxnKind::Referral:
            return 'r';
        case TxnKind::GameEntry:
        case TxnKind::GameWin:
        case TxnKind::GameRefund:
            return 'g';
        case TxnKind::Withdrawal:
            return 'w';
        // Neither bonus has a list of its own: both leave the switch and land in 'd' beside the
        // deposits, as does a value the switch does not know.
        case TxnKind::SignUpBonus:
        case TxnKind::Deposit:
        case TxnKind::Bonus:
            break;
    }
    return 'd';
}

// Returns the row as JSON text, since the answer carries its lists as arrays of strings.
// ordered_json keeps the fields in the order they are assigned.
std::string TransactionJson(const store::HistoryRow& row, int utcOffsetMinutes) {
    Json j;
    j["order_id"] = row.orderId;
    // The sign is dropped here and told by "debited" instead: a ledger row of -5000 paise goes out
    // as Rupees(5000) with debited true.
    j["amount"] = Rupees(row.paise < 0 ? -row.paise : row.paise);
    // Ledger transactions and unpaid orders are numbered apart; a letter keeps their ids from meeting.
    j["transaction_id"] = (row.unpaidOrder ? "D" : "T") + std::to_string(row.txnId);
    j["date"] = FormatDate(row.createdAt, utcOffsetMinutes);
    j["time"] = FormatTime(row.createdAt, utcOffsetMinutes);
    j["debited"] = !row.unpaidOrder && row.paise < 0;
    j["type"] = KindText(row.kind);
    j["status"] = row.status;
    return j.dump();
}

// Caps the ledger read, the read of unpaid orders and the merged list alike: 200 rows of each make
// 400, of which the newest 200 remain.
constexpr int kHistoryLimit = 200;

// Adds the orders to the history, newest first: open ones as pending, and none of them as a debit (they
// moved no money).
void MergeUnpaidDeposits(const std::vector<store::DepositOrder>& orders, std::vector<store::HistoryRow>& rows) {
    for (const store::DepositOrder& order : orders) {
        store::HistoryRow row;
        row.txnId = order.id;
        row.kind = TxnKind::Deposit;
        row.orderId = order.orderId;
        row.status = order.status == store::DepositStatus::Created
                         ? "pending"
                         : std::string(store::DepositStatusName(order.status));
        // A settledAt of 0 marks an order that is not settled yet. One created at 1000 and settled
        // at 1600 is dated 1600 and sorts by that time.
        row.createdAt = order.settledAt != 0 ? order.settledAt : order.createdAt;
        row.paise = order.paise;
        row.unpaidOrder = true;
        rows.push_back(std::move(row));
    }
    // The orders were appended behind the ledger rows, so the list is sorted as a whole. The sort
    // is stable: a ledger row stays ahead of an order with the same time. Cutting comes
    // afterwards, so that the oldest rows are the ones dropped.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const store::HistoryRow& a, const store::HistoryRow& b) { return a.createdAt > b.createdAt; });
    if (rows.size() > static_cast<size_t>(kHistoryLimit)) {
        rows.resize(kHistoryLimit);
    }
}

}  // namespace

// The user is held by value: the shared_ptr keeps the object alive while the coroutine waits for
// the settlement and the store, even if the connection ends meanwhile.
asio::awaitable<void> LudoZone::UserDetails(std::shared_ptr<net::User> user) {
    const std::string cmd = "ud";
    struct Result {
        bool failed = true;
        std::string record;
        bool collectedToday = false;
    };
    const RecordStyle style = RecordStyle::Of(settings_);
    if (settlement_ != nullptr) {
        // Orders paid while the player was away are credited before the balance is read.
        co_await settlement_->Reconcile(user->AccountId());
    }
    // The job runs on the store's thread, so it takes copies and does not touch the zone or the
    // user. The clock is read once, which makes the record and the check for today's bonus agree
    // even around midnight.
    auto job = [id = user->AccountId(), style, now = clock_()](store::Store& s) {
        Result r;
        auto snapshot = LoadSnapshot(s, id);
        // Two layers are checked: the read may fail, or it may succeed and find no account. Both
        // leave failed at its initial true and end in the same refusal.
        if (!snapshot || !snapshot->has_value()) {
            return r;
        }
        r.failed = false;
        r.record = UserDetailJson(**snapshot, style, now);
        r.collectedToday = CollectedToday((*snapshot)->account, style, now);
        return r;
    };
    Result result = co_await store_.Run(std::move(job));
    if (result.failed) {
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    Json bundle;
    bundle["ludo"] = settings_.ludoAssetVersion;
    bundle["teenPattiVersion"] = settings_.teenPattiVersion;
    Json ladder;
    // Set explicitly so that an empty bonus list still goes out as an empty array; otherwise the
    // key would be absent and the whole value would be written as null.
    ladder["dailylogindata"] = Json::array();
    for (const DailyBonusDay& day : settings_.dailyBonus) {
        ladder["dailylogindata"].push_back(Json{{"day", day.day}, {"data", day.bonus}});
    }
    gs::Params answer;
    // "bv" and "dld" are JSON texts inside string parameters. "shBo" needs all three: the panel
    // switched on, at least one bonus day configured, and today's bonus not yet collected.
    answer.SetUtfString("d", result.record)
        .SetUtfString("bv", bundle.dump())
        .SetUtfString("dld", ladder.dump())
        .SetBool("shBo", settings_.dailyBonusPanel && !settings_.dailyBonus.empty() && !result.collectedToday);
    Answer(*user, cmd, answer);
    // The lobby asks for its user record once it listens, so the table lists follow right behind it.
    if (user->IsOnline()) {
        SendTables(*user);
    }
}

asio::awaitable<void> LudoZone::Transactions(std::shared_ptr<net::User> user) {
    const std::string cmd = "getUserTransaction";
    auto job = [id = user->AccountId()](store::Store& s) {
        auto rows = s.Money().HistoryOf(id, kHistoryLimit);
        if (rows) {
            // Deposits that were not paid moved no money; they are listed with their status all the same.
            auto unpaid = store::Deposits(s.Db(), s.Money()).UnpaidOf(id, kHistoryLimit);
            if (!unpaid) {
                // Both returns of the lambda must have one type, so the error is wrapped anew in
                // the type of rows. A failed read of the orders fails the whole request instead of
                // sending a history that lacks them.
                return decltype(rows)(gs::MakeUnexpected(unpaid.Error()));
            }
            MergeUnpaidDeposits(*unpaid, *rows);
        }
        return rows;
    };
    auto rows = co_await store_.Run(std::move(job));
    if (!rows) {
        net::LogError("reading a transaction history failed: " + rows.Error().message);
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    std::vector<std::string> referral, games, deposits, withdrawals;
    for (const store::HistoryRow& row : *rows) {
        std::string entry = TransactionJson(row, settings_.utcOffsetMinutes);
        switch (ListOf(row.kind)) {
            case 'r':
                referral.push_back(std::move(entry));
                break;
            case 'g':
                games.push_back(std::move(entry));
                break;
            case 'w':
                withdrawals.push_back(std::move(entry));
                break;
            default:
                deposits.push_back(std::move(entry));
                break;
        }
    }
    gs::Params answer;
    answer.SetUtfStringArray("r", std::move(referral))
        .SetUtfStringArray("g", std::move(games))
        .SetUtfStringArray("d", std::move(deposits))
        .SetUtfStringArray("w", std::move(withdrawals));
    Answer(*user, cmd, answer);
}

asio::awaitable<void> LudoZone::JoinQuickTable(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "ltc";
    if (!MarkerOk(params)) {
        co_return Refuse(*user, cmd, text::kBadRequest);
    }
    auto fee = params.GetDouble("entryFee");
    auto seats = params.GetInt("totalPlayer");
    auto isPrivate = params.GetBool("isPrivate");
    auto score = params.GetBool("isTournament");
    auto quick = params.GetBool("isQuickMode");
    auto turbo = params.GetBool("isTurboMode");
    auto ninja = params.GetBool("isNinjaMode");
    auto winners = params.GetInt("totalWinnerPlayer");
    auto commission = params.GetDouble("commission");
    // All nine fields must be present. The finiteness tests stand last because they dereference
    // the values, which the checks before them have shown to exist.
    if (!fee || !seats || !isPrivate || !score || !quick || !turbo || !ninja || !winners || !commission ||
        !std::isfinite(*fee) || !std::isfinite(*commission)) {
        co_return Refuse(*user, cmd, text::kBadRequest);
    }
    if (*isPrivate) {
        co_return Refuse(*user, cmd, text::kNoPrivate);
    }
    // At most one mode flag may be set, and none means Classic. Score and Quick together add up to
    // 2 and are refused, so the order of the tests below cannot favour one mode over another.
    if (int(*score) + int(*quick) + int(*turbo) + int(*ninja) > 1) {
        co_return Refuse(*user, cmd, text::kBadRequest);
    }
    const TableMode mode = *score   ? TableMode::Score
                           : *quick ? TableMode::Quick
                           : *turbo ? TableMode::Turbo
                           : *ninja ? TableMode::Ninja
                                    : TableMode::Classic;
    std::optional<TableKind> kind = catalog_->Find(mode, *fee, *seats);
    // The client's commission and winner count must equal the catalogue's exactly, so a player
    // with an outdated table list is refused rather than seated on terms they did not see.
    if (!kind || kind->table.commission != *commission || kind->table.totalWinPlayer != *winners) {
        co_return Refuse(*user, cmd, text::kTableUnknown);
    }
    // The fee comes from the catalogue entry, not from the request. Rounding matters with doubles:
    // 0.29 * 100.0 lies slightly below 29, and truncation would make it 28 paise.
    const int64_t feePaise = std::llround(kind->table.boot * 100.0);
    auto job = [id = user->AccountId()](store::Store& s) { return s.Money().BalancesOf(id); };
    auto balances = co_await store_.Run(std::move(job));
    if (!balances) {
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    if (balances->Total() < feePaise) {
        co_return Refuse(*user, cmd, text::kNoMoney);
    }
    // The player may have left while the balance was read; there is then nobody to seat and nobody
    // to answer.
    if (!user->IsOnline()) {
        co_return;
    }
    net::Room* room = quickTables_.Place(*user, *kind);
    if (room == nullptr) {
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    gs::Params answer;
    answer.SetBool("s", true).SetUtfString("n", room->Name());
    Answer(*user, cmd, answer);
}

}  // namespace server::zone
