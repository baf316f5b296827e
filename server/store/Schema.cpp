#include "server/store/Schema.h"

#include <array>

namespace server::store {

namespace {

// Times are unix seconds (UTC); money is integer paise.
constexpr std::string_view kVersion1 = R"sql(
CREATE TABLE accounts (
    id INTEGER PRIMARY KEY,
    username TEXT NOT NULL UNIQUE,
    phone TEXT UNIQUE,
    email TEXT UNIQUE COLLATE NOCASE,
    nickname TEXT NOT NULL DEFAULT '',
    state TEXT NOT NULL DEFAULT '',
    avatar INTEGER NOT NULL DEFAULT 0,
    sign_up_type TEXT NOT NULL,
    referral_code TEXT NOT NULL UNIQUE,
    referred_by INTEGER REFERENCES accounts(id),
    is_test INTEGER NOT NULL DEFAULT 0,
    is_admin INTEGER NOT NULL DEFAULT 0,
    active INTEGER NOT NULL DEFAULT 1,
    created_at INTEGER NOT NULL,
    last_login_at INTEGER NOT NULL DEFAULT 0,
    total_games INTEGER NOT NULL DEFAULT 0,
    games_won INTEGER NOT NULL DEFAULT 0,
    classic_wins INTEGER NOT NULL DEFAULT 0,
    point_wins INTEGER NOT NULL DEFAULT 0,
    bonus_days INTEGER NOT NULL DEFAULT 0,
    bonus_collected_at INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE devices (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    device_id TEXT NOT NULL,
    device_type TEXT NOT NULL DEFAULT '',
    push_token TEXT NOT NULL DEFAULT '',
    first_seen INTEGER NOT NULL,
    last_seen INTEGER NOT NULL,
    PRIMARY KEY (account_id, device_id)
);
CREATE TABLE session_tokens (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    token_hash BLOB NOT NULL UNIQUE,
    device_id TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL
);
CREATE INDEX session_tokens_account ON session_tokens(account_id);
CREATE TABLE otp_challenges (
    id INTEGER PRIMARY KEY,
    target TEXT NOT NULL,
    salt BLOB NOT NULL,
    code_hash BLOB NOT NULL,
    created_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL,
    tries INTEGER NOT NULL DEFAULT 0,
    consumed INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX otp_challenges_target ON otp_challenges(target, created_at);
CREATE TABLE ledger_accounts (
    id INTEGER PRIMARY KEY,
    owner INTEGER NOT NULL,
    purse TEXT NOT NULL,
    UNIQUE (owner, purse)
);
CREATE TABLE ledger_txns (
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL,
    account INTEGER NOT NULL DEFAULT 0,
    order_id TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'success',
    created_at INTEGER NOT NULL
);
CREATE INDEX ledger_txns_account ON ledger_txns(account, id);
CREATE TABLE ledger_entries (
    id INTEGER PRIMARY KEY,
    txn INTEGER NOT NULL REFERENCES ledger_txns(id),
    ledger_account INTEGER NOT NULL REFERENCES ledger_accounts(id),
    amount INTEGER NOT NULL
);
CREATE INDEX ledger_entries_account ON ledger_entries(ledger_account);
CREATE INDEX ledger_entries_txn ON ledger_entries(txn);
)sql";

// Payment orders of deposits: one row per order the gateway was asked for. An order is settled once
// (paid, failed or cancelled); a paid order's credit is the ledger transaction `txn`.
constexpr std::string_view kDeposits = R"sql(
CREATE TABLE deposit_orders (
    id INTEGER PRIMARY KEY,
    order_id TEXT NOT NULL UNIQUE,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    amount INTEGER NOT NULL,
    pay_type TEXT NOT NULL,
    gateway_order_id TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'created',
    txn INTEGER REFERENCES ledger_txns(id),
    created_at INTEGER NOT NULL,
    settled_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX deposit_orders_account ON deposit_orders(account_id, id);
)sql";

// Identity verification, saved payout destinations and withdrawals. Only the last four digits of an
// Aadhaar number are kept; a withdrawal's request id makes a repeated request pay nothing.
constexpr std::string_view kWithdrawals = R"sql(
CREATE TABLE kyc (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
    aadhaar_verified INTEGER NOT NULL DEFAULT 0,
    aadhaar_last4 TEXT NOT NULL DEFAULT '',
    aadhaar_verified_at INTEGER NOT NULL DEFAULT 0,
    pan_verified INTEGER NOT NULL DEFAULT 0,
    pan_number TEXT NOT NULL DEFAULT '',
    pan_name TEXT NOT NULL DEFAULT '',
    pan_verified_at INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE payout_methods (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    kind TEXT NOT NULL,
    bene_id TEXT NOT NULL,
    vpa TEXT NOT NULL DEFAULT '',
    account_number TEXT NOT NULL DEFAULT '',
    ifsc TEXT NOT NULL DEFAULT '',
    holder_name TEXT NOT NULL,
    saved_at INTEGER NOT NULL,
    PRIMARY KEY (account_id, kind)
);
CREATE TABLE withdrawals (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    request_id TEXT NOT NULL,
    method TEXT NOT NULL,
    destination TEXT NOT NULL,
    amount INTEGER NOT NULL,
    fee INTEGER NOT NULL,
    tds INTEGER NOT NULL,
    payout INTEGER NOT NULL,
    txn INTEGER NOT NULL REFERENCES ledger_txns(id),
    created_at INTEGER NOT NULL,
    UNIQUE (account_id, request_id)
);
)sql";

// Personal notices with their read state; rankings read transactions by kind and time.
constexpr std::string_view kNotices = R"sql(
CREATE TABLE notices (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    message TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    read_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX notices_account ON notices(account_id, id);
CREATE INDEX ledger_txns_kind_time ON ledger_txns(kind, created_at);
)sql";

// The sandbox gateway's own book of orders (it stands in for an outside gateway, which keeps its orders
// across our restarts), and the index that reconciliation walks: open deposit orders by age.
constexpr std::string_view kSettlement = R"sql(
CREATE TABLE sandbox_orders (
    order_id TEXT PRIMARY KEY,
    gateway_order_id TEXT NOT NULL,
    session_id TEXT NOT NULL UNIQUE,
    amount INTEGER NOT NULL,
    state TEXT NOT NULL DEFAULT 'pending',
    created_at INTEGER NOT NULL,
    decided_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX deposit_orders_open ON deposit_orders(status, created_at);
)sql";

// The nodes of a cluster sharing the store: a number of its own (1, 2, …; the range of its user and room
// ids), when it last started, and which survivor refunded its games after it died (empty while it lives).
// The index finds a game's ledger transactions by its id.
constexpr std::string_view kClusterNodes = R"sql(
CREATE TABLE cluster_nodes (
    name TEXT PRIMARY KEY,
    number INTEGER NOT NULL DEFAULT 0,
    started_at INTEGER NOT NULL,
    reaped_by TEXT NOT NULL DEFAULT '',
    reaped_at INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ledger_txns_order ON ledger_txns(order_id);
)sql";

// Records of finished games for their replays: each keeps its own format version, so records written
// before a later change of the format stay readable. The players' index finds an account's games.
constexpr std::string_view kReplays = R"sql(
CREATE TABLE game_replays (
    game_id TEXT PRIMARY KEY,
    version INTEGER NOT NULL,
    mode TEXT NOT NULL,
    finished_at INTEGER NOT NULL,
    record TEXT NOT NULL
);
CREATE TABLE game_replay_players (
    game_id TEXT NOT NULL REFERENCES game_replays(game_id),
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    finished_at INTEGER NOT NULL,
    PRIMARY KEY (game_id, account_id)
);
CREATE INDEX game_replay_players_account ON game_replay_players(account_id, finished_at);
)sql";

// Player protection: the confirmation of age, self-exclusion (until a time; far in the future for
// good), the reality check's interval, and deposit limits per period ("day", "week", "month") in paise
// with a raise that waits until pending_from.
constexpr std::string_view kPlayerProtection = R"sql(
CREATE TABLE player_protection (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
    adult_confirmed_at INTEGER NOT NULL DEFAULT 0,
    excluded_until INTEGER NOT NULL DEFAULT 0,
    reality_check_minutes INTEGER NOT NULL DEFAULT 60
);
CREATE TABLE deposit_limits (
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    period TEXT NOT NULL,
    limit_paise INTEGER NOT NULL DEFAULT 0,
    pending_paise INTEGER NOT NULL DEFAULT -1,
    pending_from INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (account_id, period)
);
)sql";

// Each start of a node gets the next epoch; the node's money movements carry it and are refused once the
// row has a claim or a later epoch (Ledger::SetFence).
constexpr std::string_view kNodeEpochs = R"sql(
ALTER TABLE cluster_nodes ADD COLUMN epoch INTEGER NOT NULL DEFAULT 0;
)sql";

// The tables every node of a cluster finds: a private table's code names the node that hosts it (codes
// are unique across the nodes); a contest start is played on one node, its home (the first node that
// seated a player claims it), and its entries count the players who joined, from whichever node.
constexpr std::string_view kTableDirectory = R"sql(
CREATE TABLE private_codes (
    code TEXT PRIMARY KEY,
    node TEXT NOT NULL,
    room TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX private_codes_node ON private_codes(node);
CREATE TABLE contest_homes (
    instance TEXT PRIMARY KEY,
    node TEXT NOT NULL,
    start_at INTEGER NOT NULL
);
CREATE TABLE contest_entries (
    id INTEGER PRIMARY KEY,
    instance TEXT NOT NULL,
    username TEXT NOT NULL,
    joined_at INTEGER NOT NULL,
    UNIQUE (instance, username)
);
)sql";

// Applied in this order; a database records how many it has run.
constexpr std::array<std::string_view, 10> kMigrations = {kVersion1,   kDeposits,      kWithdrawals, kNotices,
                                                          kSettlement, kClusterNodes,  kReplays,     kPlayerProtection,
                                                          kNodeEpochs, kTableDirectory};

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it.
// Position in the array is what counts: a database that has run two steps goes on with
// kWithdrawals and then kNotices, so swapping or inserting entries would make it skip one step or
// repeat another. Later steps also lean on earlier ones, as kNotices puts an index on ledger_txns,
// which kVersion1 creates. A new step goes at the end and the array size grows with it; a size
// larger than the list would leave an empty step.
std::span<const std::string_view> Migrations() { return kMigrations; }

}  // namespace server::store
