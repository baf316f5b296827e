/*
 * Turns TOML text into a GameSettings value or one error string. ParseGameSettings starts from the
 * built-in defaults and hands one Reader per section to ReadGame, ReadPrivate and ReadContests,
 * which overwrite a field only when its key is present and valid. The Readers share one error
 * string by reference, so reading goes on after a failure but only the first message is kept.
 * Settings are returned only if that string is still empty at the end, which is why half-filled
 * fields after a failure do no harm. Checks that compare fields run after those fields are read.
 */
#include "server/game/GameSettings.h"

#include <toml++/toml.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace server::game {

namespace {

using ludo::rules::Mode;

// Typed reads out of one TOML table; the first error is kept with the key's full name.
class Reader {
  public:
    Reader(const toml::table* table, std::string prefix, std::string& error)
        : table_(table), prefix_(std::move(prefix)), error_(error) {}

    // A missing key gives a Reader over a null table: its lookups find nothing, so the whole
    // section keeps its defaults. The prefix grows with each level, so a bad turn_seconds under
    // "game" is reported as "game.turn_seconds: ...".
    Reader Sub(std::string_view key) const {
        const toml::table* sub = nullptr;
        if (const toml::node* node = Node(key)) {
            sub = node->as_table();
            if (sub == nullptr) Fail(key, "must be a table");
        }
        return Reader(sub, prefix_ + std::string(key) + ".", error_);
    }
    const toml::node* Node(std::string_view key) const { return table_ != nullptr ? table_->get(key) : nullptr; }
    bool Has(std::string_view key) const { return Node(key) != nullptr; }

    void Int(std::string_view key, int& out, int low, int high) const {
        const toml::node* n = Node(key);
        if (n == nullptr) return;
        if (!n->is_integer()) return Fail(key, "must be an integer");
        // The range check runs on the 64-bit value, before the narrowing cast. Cast first,
        // 4294967300 would become 4 and could pass.
        const int64_t v = n->as_integer()->get();
        if (v < low || v > high) return Fail(key, Range(low, high));
        out = static_cast<int>(v);
    }
    void Number(std::string_view key, double& out, double low, double high) const {
        const toml::node* n = Node(key);
        if (n == nullptr) return;
        if (!n->is_number()) return Fail(key, "must be a number");
        // TOML keeps integers and floats apart, so "commission = 10" arrives as an integer and has
        // to be widened here.
        const double v = n->is_integer() ? static_cast<double>(n->as_integer()->get()) : n->as_floating_point()->get();
        // Written as a negated "inside" test so that TOML's nan, for which both comparisons are
        // false, is refused too.
        if (!(v >= low && v <= high)) return Fail(key, Range(low, high));
        out = v;
    }
    void Bool(std::string_view key, bool& out) const {
        const toml::node* n = Node(key);
        if (n == nullptr) return;
        if (!n->is_boolean()) return Fail(key, "must be true or false");
        out = n->as_boolean()->get();
    }
    void Text(std::string_view key, std::string& out) const {
        const toml::node* n = Node(key);
        if (n == nullptr) return;
        if (!n->is_string()) return Fail(key, "must be a string");
        out = n->as_string()->get();
    }
    void Texts(std::string_view key, std::vector<std::string>& out) const {
        const toml::node* n = Node(key);
        if (n == nullptr) return;
        const toml::array* a = n->as_array();
        if (a == nullptr) return Fail(key, "must be a list of strings");
        // A list in the file replaces the default instead of adding to it, so an empty list really
        // leaves `out` empty.
        out.clear();
        for (const toml::node& e : *a) {
            if (!e.is_string()) return Fail(key, "must be a list of strings");
            out.push_back(e.as_string()->get());
        }
    }
    // A list of numbers from `array` (low ... high each); false after a failure.
    bool Numbers(std::string_view key, const toml::array& array, std::vector<double>& out, double low,
                 double high) const {
        // `key` serves only the error message; the elements come from `array`, which lets ReadGame
        // check the inner lists of prize_shares under the outer key.
        out.clear();
        for (const toml::node& e : array) {
            if (!e.is_number()) {
                Fail(key, "must hold numbers");
                return false;
            }
            const double v = e.is_integer() ? static_cast<double>(e.as_integer()->get()) : e.as_floating_point()->get();
            if (!(v >= low && v <= high)) {
                Fail(key, "values " + Range(low, high));
                return false;
            }
            out.push_back(v);
        }
        return true;
    }
    void NumberList(std::string_view key, std::vector<double>& out, double low, double high) const {
        const toml::node* n = Node(key);
        if (n == nullptr) return;
        const toml::array* a = n->as_array();
        if (a == nullptr) return Fail(key, "must be a list of numbers");
        // The result can be dropped because Numbers() has already recorded the failure.
        Numbers(key, *a, out, low, high);
    }
    // Calls `each` with a Reader per element, in file order, stopping at the first element that is
    // not a table. The index goes into the prefix, so errors in the first contest start with
    // "contests.list[0].".
    template <class Fn>
    void Tables(std::string_view key, Fn each) const {
        const toml::node* n = Node(key);
        if (n == nullptr) return;
        const toml::array* a = n->as_array();
        if (a == nullptr) return Fail(key, "must be a list of tables");
        for (size_t i = 0; i < a->size(); ++i) {
            const toml::table* t = (*a)[i].as_table();
            if (t == nullptr) return Fail(key, "must be a list of tables");
            each(Reader(t, prefix_ + std::string(key) + "[" + std::to_string(i) + "].", error_));
        }
    }
    void Fail(std::string_view key, const std::string& what) const {
        // The first error wins. Callers may therefore report a more general failure after a
        // specific one without hiding it.
        if (error_.empty()) error_ = prefix_ + std::string(key) + ": " + what;
    }

  private:
    // Stream formatting keeps the bounds short: 0.01 prints as 0.01, where std::to_string would
    // give 0.010000.
    template <class T>
    static std::string Range(T low, T high) {
        std::ostringstream s;
        s << "must be between " << low << " and " << high;
        return s.str();
    }

    // Null when the section is absent or is not a table; Node() checks for it.
    const toml::table* table_;
    std::string prefix_;
    // Shared with the Readers made by Sub() and Tables(), so the string must outlive them all.
    std::string& error_;
};

// The match is exact, case included, and `out` is untouched when no mode fits.
bool ModeFromName(const std::string& name, Mode& out) {
    for (Mode m : {Mode::kClassic, Mode::kQuick, Mode::kScore, Mode::kTurbo, Mode::kNinja}) {
        if (name == ludo::rules::ModeName(m)) {
            out = m;
            return true;
        }
    }
    return false;
}

// Plain ASCII ranges, so a UTF-8 letter outside ASCII fails on its first byte and the limit of 40
// counts bytes.
bool IsKeyText(const std::string& key) {
    if (key.empty() || key.size() > 40) return false;
    for (char c : key) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

void ReadGame(const Reader& r, GameSettings& s) {
    r.Int("turn_seconds", s.turnSeconds, 3, 300);
    r.Int("wait_seconds", s.waitSeconds, 1, 3600);
    r.Bool("bots_active", s.botsActive);
    r.Bool("bots_with_real_money", s.botsWithRealMoney);
    r.Int("turn_over_timeout_seconds", s.turnOverTimeoutSeconds, 1, 60);
    r.Int("min_move_seconds", s.minMoveSeconds, 0, 60);
    r.Int("miss_limit", s.missLimit, 0, 100);
    r.Int("bot_roll_delay_milliseconds", s.botRollDelayMilliseconds, 0, 60000);
    r.Int("bot_move_delay_milliseconds", s.botMoveDelayMilliseconds, 0, 60000);
    r.Int("bot_pause_milliseconds", s.botPauseMilliseconds, 0, 60000);
    r.Int("score_game_seconds", s.scoreGameSeconds, 0, 86400);
    r.Int("turbo_moves", s.turboMoves, 1, ludo::rules::kMaxMoves);
    r.Int("ninja_moves", s.ninjaMoves, 1, ludo::rules::kMaxMoves);
    r.Bool("admin_dice", s.adminDice);
    r.Int("result_seconds", s.resultSeconds, 1, 3600);
    if (const toml::node* n = r.Node("prize_shares")) {
        const toml::array* outer = n->as_array();
        // Exactly three lists are needed because index w holds the shares for w + 1 winners and is
        // written straight into s.prizeShares, which has three entries by default.
        if (outer == nullptr || outer->size() != 3) {
            r.Fail("prize_shares", "must be three lists (for 1, 2 and 3 winners)");
        } else {
            for (size_t w = 0; w < 3; ++w) {
                const toml::array* inner = (*outer)[w].as_array();
                std::vector<double> shares;
                if (inner == nullptr || !r.Numbers("prize_shares", *inner, shares, 0, 100)) {
                    r.Fail("prize_shares", "must be three lists of percentages");
                    break;
                }
                double sum = 0;
                for (double v : shares) sum += v;
                // List w + 1 needs w + 1 shares: for two winners {70, 30} passes, {70, 40} fails
                // with 110 and {100} fails on its size. A sum below 100 is allowed, and the small
                // tolerance forgives rounding when fractions are added.
                if (shares.size() != w + 1 || sum > 100.0 + 1e-9) {
                    r.Fail("prize_shares", "list " + std::to_string(w + 1) + " must hold " + std::to_string(w + 1) +
                                               " percentages summing to 100 or less");
                    break;
                }
                s.prizeShares[w] = shares;
            }
        }
    }
    r.Texts("bot_names", s.botNames);
    // Catches an explicit empty list; without the key the default names are still there.
    if (s.botNames.empty()) r.Fail("bot_names", "must name at least one bot");
    // Compares the values in force, whether read or default. With turn_seconds = 3 the limit is
    // 3000, so the default delays of 1500 and 1000 pass while a delay of 3000 is refused.
    const int slowest = std::max(s.botRollDelayMilliseconds, s.botMoveDelayMilliseconds);
    if (slowest >= s.turnSeconds * 1000) r.Fail("bot_roll_delay_milliseconds", "bots must act within a turn");
}

void ReadPrivate(const Reader& r, PrivateTableSettings& p) {
    r.Int("code_length", p.codeLength, 4, 12);
    r.Int("wait_seconds", p.waitSeconds, 1, 86400);
    r.Number("commission", p.commission, 0, 100);
    r.Number("min_fee", p.minFee, 0, 1e7);
    r.Number("max_fee", p.maxFee, 0, 1e7);
    // The lower bound keeps the step above zero, since PrivateTables::Create divides by it.
    r.Number("fee_step", p.feeStep, 0.01, 1e7);
    r.Bool("bots_active", p.botsActive);
    // A file that sets only one of the two is checked against the other's default: max_fee = 400
    // alone fails against 500.
    if (p.maxFee < p.minFee) r.Fail("max_fee", "must not be below min_fee");
}

void ReadContests(const Reader& r, ContestSettings& c) {
    // Seeded with the current mode's name, so a missing key converts back to the same mode and
    // passes the check below.
    std::string mode = ludo::rules::ModeName(c.mode);
    r.Text("mode", mode);
    if (!ModeFromName(mode, c.mode)) r.Fail("mode", "must be classic, quick, score, turbo or ninja");
    r.Int("game_seconds", c.gameSeconds, 0, 86400);
    r.Int("moves_per_player", c.movesPerPlayer, 1, ludo::rules::kMaxMoves);
    r.Bool("bots_active", c.botsActive);
    r.Int("join_closes_seconds", c.joinClosesSeconds, 0, 3600);
    // Score is the default mode, so game_seconds = 0 is refused unless another mode is chosen.
    if (c.mode == Mode::kScore && c.gameSeconds == 0) r.Fail("game_seconds", "a score contest needs a clock");
    // Returning here keeps the existing list; the clear below is meant only for a file that brings
    // its own.
    if (!r.Has("list")) return;
    c.list.clear();
    r.Tables("list", [&](const Reader& t) {
        // Each entry starts from fresh defaults, so nothing carries over from the entry before.
        // The empty default key and the empty winAmount fail the checks below, which makes both
        // keys mandatory.
        ContestSetting k;
        t.Text("key", k.key);
        t.Int("entryFee", k.entryFee, 0, 1000000);
        t.Int("totalPlayer", k.totalPlayer, 2, 4);
        t.Int("totalWinner", k.totalWinner, 1, 3);
        t.NumberList("winAmount", k.winAmount, 0, 1e7);
        t.Int("interval_minutes", k.intervalMinutes, 1, 1440);
        t.Int("offset_minutes", k.offsetMinutes, 0, 1439);
        if (!IsKeyText(k.key)) t.Fail("key", "must be 1 to 40 letters, digits, '-' or '_'");
        // The range above still lets 3 through.
        if (k.totalPlayer != 2 && k.totalPlayer != 4) t.Fail("totalPlayer", "must be 2 or 4");
        // Two players allow one winner, four players up to three.
        if (k.totalWinner >= k.totalPlayer) t.Fail("totalWinner", "must be below totalPlayer");
        if (static_cast<int>(k.winAmount.size()) != k.totalWinner) t.Fail("winAmount", "needs one prize per winner");
        // Compares with earlier entries only, as this one is added after the loop. It is added
        // even when refused, because the recorded error discards the whole result.
        for (const ContestSetting& other : c.list) {
            if (other.key == k.key) t.Fail("key", "is used twice");
        }
        c.list.push_back(std::move(k));
    });
}

}  // namespace

gs::Expected<GameSettings, std::string> ParseGameSettings(const std::string& text) {
    toml::table root;
    try {
        // Syntax errors are thrown by the parser and reported by line, while the checks after it
        // report by key.
        root = toml::parse(text);
    } catch (const toml::parse_error& e) {
        std::ostringstream where;
        where << "line " << e.source().begin.line << ": " << e.description();
        return gs::MakeUnexpected(where.str());
    }
    GameSettings settings;
    std::string error;
    const Reader top(&root, "", error);
    ReadGame(top.Sub("game"), settings);
    ReadPrivate(top.Sub("private_tables"), settings.privateTables);
    ReadContests(top.Sub("contests"), settings.contests);
    if (!error.empty()) return gs::MakeUnexpected(error);
    return settings;
}

gs::Expected<GameSettings, std::string> LoadGameSettings(const std::string& path) {
    // Binary mode hands the bytes to the parser unchanged. An empty file gives empty text, which
    // is valid TOML and yields the defaults.
    std::ifstream in(path, std::ios::binary);
    if (!in) return gs::MakeUnexpected("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = ParseGameSettings(text.str());
    if (!parsed) return gs::MakeUnexpected(path + ": " + parsed.Error());
    return parsed;
}

}  // namespace server::game
