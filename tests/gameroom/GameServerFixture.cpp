/*
 * Starts a real server for a game-room test, gives its game service a controlled clock and seeds,
 * and offers helpers that act on it from the test thread. SetUp has to succeed first, since the
 * helpers go through the server it creates. Store work is handed to WithStore and work on the game
 * service to OnNetwork. A typical test makes players with NewPlayer, seats them with QuickTable,
 * then lets Drive pump frames and call Advance in quiet moments. TearDown checks the ledger while
 * the server still runs.
 */
#include "tests/gameroom/GameServerFixture.h"

#include "server/game/GameZone.h"
#include "server/game/rules/SeededRandom.h"
#include "server/net/Log.h"
#include "server/store/Crypto.h"
#include "tests/support/Services.h"

namespace server::game::test {

// rfind with position 0 can match only at the start, so BOT1 passes and ROBOT does not.
bool IsBotName(const std::string& name) { return name.rfind("BOT", 0) == 0; }

void GameServerFixture::SetUp() {
    net::SetLogLevel(getenv("GAMEROOM_LOG") ? net::LogLevel::Info : net::LogLevel::Warn);
    dataDir_ = std::filesystem::temp_directory_path() / ("ludo-gameroom-test-" + store::RandomToken(6));
    auto settings = LoadSettings(std::string(LUDO_SOURCE_DIR) + "/config/ludo-server.toml");
    ASSERT_TRUE(settings) << settings.Error();
    settings->dataDir = dataDir_.string();
    // Port 0 lets the system pick a free port; tests read the real one from Port().
    settings->port = 0;
    settings->httpPort = 0;
    // Scripted players answer at once, far faster than people: the flood limit must not slow them down.
    settings->messagesPerSecond = 1e6;
    settings->burst = 1e6;
    // LUDO_TEST_STORE=postgres runs the same games on a fresh schema of a throwaway PostgreSQL cluster.
    if (const char* kind = std::getenv("LUDO_TEST_STORE"); kind != nullptr && std::string(kind) == "postgres") {
        auto scratch = servicetest::MakeScratchStore(servicetest::StoreKind::Postgres);
        if (!scratch.skipReason.empty()) {
            // Skipping returns before server_ is set, which is why TearDown tests it before
            // touching the ledger.
            GTEST_SKIP() << scratch.skipReason;
        }
        settings->storeUrl = scratch.location;
    }
    auto created = zone::LudoServer::Create(*settings);
    ASSERT_TRUE(created) << created.Error();
    server_ = std::move(*created);
    ASSERT_TRUE(server_->Listen());
    server_->Start();

    auto game = LoadGameSettings(std::string(LUDO_SOURCE_DIR) + "/config/ludo-server.toml");
    ASSERT_TRUE(game) << game.Error();
    CustomizeGame(*game);
    GameOptions options;
    // Both clock lambdas share ownership of the counter, so it lives as long as they do. Unix time
    // moves in whole seconds: at 1500 ms it reads kUnixStart + 1.
    options.steadyNow = [clock = clockNs_] { return Clock::time_point(std::chrono::nanoseconds(clock->load())); };
    options.unixNow = [clock = clockNs_] { return kUnixStart + clock->load() / 1000000000; };
    if (!committedDice_) options.dice = std::make_shared<ludo::rules::SeededRandom>(20260101);
    auto seeds = std::make_shared<ludo::rules::SeededRandom>(7);
    options.botSeed = [seeds] { return seeds->NextU64(); };
    // The task captures locals by reference and moves from them, so it has to run before SetUp
    // returns. The server's own game settings are saved first, because Configure replaces them.
    server_->OnNetwork([&] {
        loadedByServer_ = Service().Game();
        Service().Configure(std::move(*game), std::move(options));
    });
}

void GameServerFixture::TearDown() {
    if (server_) {
        // A failed ASSERT inside returns only from that method, so the server is still stopped and
        // the folder removed.
        ExpectLedgerBalanced();
        server_->Stop();
        server_.reset();
    }
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

GameService& GameServerFixture::Service() {
    auto* zone = server_->Net().FindZone("vizuzerad");
    return dynamic_cast<GameZone&>(*zone->Extension()).Service();
}

std::unique_ptr<ScriptedPlayer> GameServerFixture::NewPlayer(const std::string& name, int64_t paise) {
    // The counter keeps phones distinct within a test: 9876510000, then 9876510001.
    const std::string phone = "98765" + std::to_string(10000 + nextPhone_++);
    auto token = server_->WithStore([name, phone, paise](store::Store& s) -> std::string {
        store::NewAccount account;
        account.username = name;
        account.phone = phone;
        account.nickname = "Nick " + name;
        account.state = "Goa";
        account.startingPaise = paise;
        const int64_t now = kUnixStart;
        auto created = s.CreateAccount(account, now);
        if (!created) return "";
        auto token = s.IssueToken(created->id, "device-" + name, store::TokenPolicy{}, zone::SystemUnixNow());
        return token ? *token : "";
    });
    EXPECT_FALSE(token.empty()) << "account " << name;
    auto player = std::make_unique<ScriptedPlayer>(name, token, Port());
    EXPECT_TRUE(player->Login()) << name;
    return player;
}

// Returns -1 when the account or its balances cannot be read, so a failure is not mistaken for an
// empty purse.
int64_t GameServerFixture::Balance(const std::string& name) {
    return server_->WithStore([name](store::Store& s) -> int64_t {
        auto account = s.FindAccountByName(name);
        if (!account || !account->has_value()) return -1;
        auto balances = s.Money().BalancesOf((*account)->id);
        return balances ? balances->Total() : -1;
    });
}

void GameServerFixture::ExpectLedgerBalanced() {
    auto report = server_->WithStore([](store::Store& s) { return s.Money().CheckInvariant(); });
    ASSERT_TRUE(report) << report.Error().message;
    std::string problems;
    for (const std::string& p : report->problems) problems += p + "\n";
    EXPECT_TRUE(report->ok) << problems;
}

void GameServerFixture::Advance(std::chrono::milliseconds by) {
    server_->OnNetwork([&] {
        // The clock moves and the rooms tick in one network task, so no other network work sees
        // the new time before the tick.
        clockNs_->fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(by).count());
        Service().TickAll();
    });
}

std::string GameServerFixture::QuickTable(ScriptedPlayer& player, double boot, int seats, int winners,
                                          double commission) {
    const Settings& s = ServerSettings();
    gs::Params ask;
    ask.SetDouble("entryFee", boot)
        .SetInt("totalPlayer", seats)
        .SetBool("isPrivate", false)
        .SetBool("isTournament", false)
        .SetBool("isQuickMode", false)
        .SetBool("isTurboMode", false)
        .SetBool("isNinjaMode", false)
        .SetInt("totalWinnerPlayer", winners)
        .SetDouble("commission", commission)
        .SetUtfString(s.markerKey, s.markerValue);
    player.Client().Extension("ltc", ask);
    auto answer = player.Client().WaitExtension("ltc");
    EXPECT_TRUE(answer && answer->GetBool("s").ValueOr(false)) << (answer ? answer->GetUtfString("m").ValueOr("") : "");
    return answer ? answer->GetUtfString("n").ValueOr("") : "";
}

// Each round checks `done`, then pumps every player. FAIL returns only from Drive, so the caller's
// next lines still run after a failure.
void GameServerFixture::Drive(const std::vector<ScriptedPlayer*>& players, const std::function<bool()>& done,
                              const std::function<bool()>& mayAdvance, std::chrono::milliseconds step, int limit) {
    using namespace std::chrono_literals;
    auto lastFrame = std::chrono::steady_clock::now();
    int quietRounds = 0;
    for (int round = 0; round < limit; ++round) {
        if (done()) return;
        int handled = 0;
        // Polls without waiting while frames flow; after a quiet round each player gets up to 2
        // ms.
        for (ScriptedPlayer* p : players) handled += p->Pump(quietRounds > 0 ? 2ms : 0ms);
        if (handled > 0) {
            quietRounds = 0;
            lastFrame = std::chrono::steady_clock::now();
            continue;
        }
        // Frames may still be on their way: only quiet rounds in a row count as quiet.
        if (++quietRounds < 2) continue;
        if (mayAdvance()) {
            Advance(step);
            quietRounds = 0;
            // A clock move restarts the patience period, since the tick may produce new frames.
            lastFrame = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastFrame > kPatience) {
            std::string seen;
            for (ScriptedPlayer* p : players) {
                seen += "\n" + p->Name() + ":";
                for (const auto& [cmd, list] : p->received) seen += " " + cmd + " x" + std::to_string(list.size());
                seen += " (in turn: " + p->InTurn() + ")";
            }
            FAIL() << "no frames for " << kPatience.count() << " ms and the clock may not move" << seen;
        }
    }
    FAIL() << "not done after " << limit << " rounds";
}

}  // namespace server::game::test
