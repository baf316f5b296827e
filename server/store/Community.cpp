/*
 * Ranks players by ledger gains, pays the daily and referral bonuses, and keeps the players'
 * notices. Both bonus functions open a Transaction, check whether the bonus was already given,
 * post the money through store.Money() and add notices before they commit. An early return leaves
 * the Transaction uncommitted, and its destructor then rolls everything back, so money, progress
 * and notices are saved together or not at all. The ranking and notice functions open no
 * transaction, which lets AddNotice join its caller's.
 */
#include "server/store/Community.h"

namespace server::store {

namespace {

DbError Failure(std::string message) { return DbError{std::move(message)}; }

}  // namespace

// Sums the signed ledger entries per player, so a debit of the same kind lowers the total. Only
// the deposit and winnings purses count, and the inner join to accounts drops entries whose owner
// has no account row, such as the house side of a bonus.
DbResult<std::vector<RankedPlayer>> RankPlayers(Database& db, TxnKind kind, int64_t from, int64_t to, int limit) {
    auto select = db.Prepare(
        "SELECT a.id, a.username, a.nickname, a.avatar, SUM(e.amount) AS total, MAX(t.created_at) AS reached "
        "FROM ledger_txns t JOIN ledger_entries e ON e.txn = t.id "
        "JOIN ledger_accounts la ON la.id = e.ledger_account JOIN accounts a ON a.id = la.owner "
        "WHERE t.kind = ?1 AND t.created_at >= ?2 AND t.created_at < ?3 AND la.purse IN ('deposit', 'winnings') "
        "AND a.is_test = 0 AND a.is_admin = 0 "
        "GROUP BY a.id HAVING total > 0 ORDER BY total DESC, reached ASC, a.id ASC LIMIT ?4");
    if (!select) {
        return gs::MakeUnexpected(select.Error());
    }
    select->Bind(1, TxnKindName(kind)).Bind(2, from).Bind(3, to).Bind(4, int64_t{limit});
    std::vector<RankedPlayer> players;
    while (true) {
        auto row = select->Step();
        if (!row) {
            return gs::MakeUnexpected(row.Error());
        }
        if (!*row) {
            break;
        }
        players.push_back(RankedPlayer{select->Int(0), select->Text(1), select->Text(2),
                                       static_cast<int>(select->Int(3)), select->Int(4)});
    }
    return players;
}

// The outcome starts as Failed, so each bare return of it below reports a failure; the other
// results set their status explicitly. An empty ladder also ends as Failed, before the database is
// touched.
BonusOutcome CollectDailyBonus(Store& store, int64_t account, const std::vector<int64_t>& ladderPaise,
                               int64_t todayStart, int64_t now, std::string_view noticeText) {
    BonusOutcome outcome;
    if (ladderPaise.empty()) {
        return outcome;
    }
    Database& db = store.Db();
    Transaction txn(db);
    if (!txn.Began()) {
        return outcome;
    }
    auto read = db.Prepare("SELECT bonus_days, bonus_collected_at FROM accounts WHERE id = ?1");
    if (!read) {
        return outcome;
    }
    read->Bind(1, account);
    auto found = read->Step();
    if (!found) {
        return outcome;
    }
    if (!*found) {
        outcome.status = BonusStatus::NoAccount;
        return outcome;
    }
    const int64_t daysDone = read->Int(0);
    const int64_t collectedAt = read->Int(1);
    // A stored time of 0 means never collected. With todayStart 1000, a bonus taken at 1200 blocks
    // this call and one taken at 900 does not. A missed day does not reset the ladder, as only the
    // number of days collected is kept.
    if (collectedAt != 0 && collectedAt >= todayStart) {
        outcome.status = BonusStatus::AlreadyCollected;
        return outcome;
    }
    const int64_t ladderDays = static_cast<int64_t>(ladderPaise.size());
    // With a ladder of 7 days, 2 days done gives day 3 and reads index 2, while 7 done starts
    // again at day 1. A stored count that is negative or beyond a ladder since shortened also
    // restarts, which keeps the index in range.
    const int day = static_cast<int>(daysDone >= ladderDays || daysDone < 0 ? 1 : daysDone + 1);
    const int64_t paise = ladderPaise[static_cast<size_t>(day - 1)];
    auto update = db.Prepare("UPDATE accounts SET bonus_days = ?2, bonus_collected_at = ?3 WHERE id = ?1");
    if (!update || !update->Bind(1, account).Bind(2, int64_t{day}).Bind(3, now).Run()) {
        return outcome;
    }
    // A ladder day worth 0 still counts as collected and moves the day on, but posts nothing to
    // the ledger.
    if (paise > 0) {
        // The two legs cancel out: what the player's deposit purse gains, the house's issued purse
        // (owner 0) loses. The order id carries the start of the day, not the moment of
        // collection.
        Movement credit{TxnKind::Bonus,
                        account,
                        "bonus-" + std::to_string(todayStart),
                        "success",
                        {Leg{0, Purse::Issued, -paise}, Leg{account, Purse::Deposit, paise}}};
        if (!store.Money().Post(credit, now)) {
            return outcome;
        }
    }
    if (!noticeText.empty() && !AddNotice(db, account, noticeText, now)) {
        return outcome;
    }
    if (!txn.Commit()) {
        return outcome;
    }
    // Set only after the commit, so the caller is not told of a bonus that was rolled back.
    outcome.status = BonusStatus::Collected;
    outcome.day = day;
    outcome.paise = paise;
    return outcome;
}

DbResult<bool> PayReferralBonus(Store& store, int64_t referredAccount, const ReferralPayment& payment, int64_t now) {
    const int64_t paise = payment.referrerPaise;
    // With no amount to pay, this returns before a transaction is opened, and the referral is not
    // marked as paid.
    if (paise <= 0 && payment.joinerPaise <= 0) {
        return false;
    }
    Database& db = store.Db();
    Transaction txn(db);
    if (!txn.Began()) {
        return gs::MakeUnexpected(txn.BeginError());
    }
    auto who = db.Prepare("SELECT referred_by FROM accounts WHERE id = ?1 AND referred_by IS NOT NULL");
    if (!who) {
        return gs::MakeUnexpected(who.Error());
    }
    who->Bind(1, referredAccount);
    auto found = who->Step();
    if (!found) {
        return gs::MakeUnexpected(found.Error());
    }
    if (!*found) {
        return false;
    }
    const int64_t referrer = who->Int(0);
    // The order ids come from the referred account: for account 42 they are "referral-42" for the
    // referrer and "referral-42-joined" for the joiner. Both are looked up because one amount may
    // be 0 and leave no transaction. Once either exists, a later call pays neither, even if the
    // other amount has become positive. Changing these formats would let old referrals be paid
    // again.
    const std::string order = "referral-" + std::to_string(referredAccount);
    // Either credit marks the referral paid.
    auto paid = db.Prepare("SELECT 1 FROM ledger_txns WHERE (kind = ?1 AND order_id = ?2) OR order_id = ?3");
    if (!paid) {
        return gs::MakeUnexpected(paid.Error());
    }
    paid->Bind(1, TxnKindName(TxnKind::Referral)).Bind(2, order).Bind(3, order + "-joined");
    auto before = paid->Step();
    if (!before) {
        return gs::MakeUnexpected(before.Error());
    }
    if (*before) {
        return false;
    }
    if (paise > 0) {
        Movement credit{TxnKind::Referral,
                        referrer,
                        order,
                        "success",
                        {Leg{0, Purse::Issued, -paise}, Leg{referrer, Purse::Deposit, paise}}};
        if (!store.Money().Post(credit, now)) {
            return gs::MakeUnexpected(Failure("posting a referral bonus failed"));
        }
        if (!payment.referrerNotice.empty()) {
            if (auto added = AddNotice(db, referrer, payment.referrerNotice, now); !added) {
                return gs::MakeUnexpected(added.Error());
            }
        }
    }
    // Independent of the referrer's amount: the joiner is paid even when that is 0, but the
    // account must still have a referrer.
    if (payment.joinerPaise > 0) {
        // A sign-up bonus to the joiner (it is not earned by referring, so it ranks in no referral list).
        Movement joined{TxnKind::SignUpBonus,
                        referredAccount,
                        order + "-joined",
                        "success",
                        {Leg{0, Purse::Promotions, -payment.joinerPaise},
                         Leg{referredAccount, Purse::Deposit, payment.joinerPaise}}};
        if (!store.Money().Post(joined, now)) {
            return gs::MakeUnexpected(Failure("posting a joining bonus failed"));
        }
        if (!payment.joinerNotice.empty()) {
            if (auto added = AddNotice(db, referredAccount, payment.joinerNotice, now); !added) {
                return gs::MakeUnexpected(added.Error());
            }
        }
    }
    if (auto committed = txn.Commit(); !committed) {
        return gs::MakeUnexpected(committed.Error());
    }
    return true;
}

// read_at is left to the column's default. The new id is read straight after the insert, before
// another insert on this connection can replace it.
DbResult<int64_t> AddNotice(Database& db, int64_t account, std::string_view message, int64_t now) {
    auto insert = db.Prepare("INSERT INTO notices(account_id, message, created_at) VALUES(?1, ?2, ?3)");
    if (!insert) {
        return gs::MakeUnexpected(insert.Error());
    }
    if (auto ran = insert->Bind(1, account).Bind(2, message).Bind(3, now).Run(); !ran) {
        return gs::MakeUnexpected(ran.Error());
    }
    return db.LastInsertId();
}

DbResult<std::vector<Notice>> NoticesOf(Database& db, int64_t account, int limit) {
    // Ordered by id and not by time, so notices created at the same moment still have a fixed
    // order.
    auto select = db.Prepare(
        "SELECT id, message, created_at, read_at FROM notices WHERE account_id = ?1 ORDER BY id DESC LIMIT ?2");
    if (!select) {
        return gs::MakeUnexpected(select.Error());
    }
    select->Bind(1, account).Bind(2, int64_t{limit});
    std::vector<Notice> notices;
    while (true) {
        auto row = select->Step();
        if (!row) {
            return gs::MakeUnexpected(row.Error());
        }
        if (!*row) {
            break;
        }
        notices.push_back(Notice{select->Int(0), select->Text(1), select->Int(2), select->Int(3)});
    }
    return notices;
}

DbResult<int> MarkNoticesRead(Database& db, int64_t account, int64_t now) {
    // The read_at = 0 condition keeps the first read time of older notices and makes the change
    // count equal the number that were unread. `now` must not be 0, or they would stay unread.
    auto update = db.Prepare("UPDATE notices SET read_at = ?2 WHERE account_id = ?1 AND read_at = 0");
    if (!update) {
        return gs::MakeUnexpected(update.Error());
    }
    if (auto ran = update->Bind(1, account).Bind(2, now).Run(); !ran) {
        return gs::MakeUnexpected(ran.Error());
    }
    return db.Changes();
}

}  // namespace server::store
