// Load generator for one ludo-server or a cluster of nodes (bench_server_load measures one server's threads,
// its saturation and its most clients; this one compares one node with several): N clients on loopback sign in with
// session tokens, take quick-table seats in rooms of four and join them; then one member of every room sets a user
// variable once per second (the rooms' phases spread over the second). Every member receives the broadcast; the time
// from the send to each arrival is the broadcast latency. Reports connections held, frames per second and p50/p99
// latency.
//
//     bench_cluster_load --clients 1000 [--seconds 20] [--warmup 5] [--server build/ludo-server]
//     bench_cluster_load --clients 3000 --nodes 3
//
// The generator runs on one thread; the server runs as a child process (its own open-file limit), started
// on free ports with a fresh data folder whose accounts and tokens the generator writes beforehand.
//
// With --nodes N the server is a cluster of N nodes (a throwaway PostgreSQL store and NATS bus are
// started): client i connects to node i % N, so a room's players sit on different nodes and all but the
// room's home node relay it over the bus; the rooms' table kinds (the four-seat classic tables) spread
// the homes over the nodes. Latency and CPU are reported per node.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <asio.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/LoadSupport.h"
#include "platform/gameserver/Codec.h"
#include "platform/gameserver/Ops.h"
#include "server/Settings.h"
#include "server/store/Crypto.h"
#include "server/store/Store.h"
#include "tests/support/Services.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using asio::ip::tcp;
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);

struct Account {
    std::string name;
    std::string token;
};

struct Stats {
    size_t connected = 0;  // signed in and seated
    size_t failed = 0;
    uint64_t framesIn = 0;
    uint64_t framesOut = 0;
    bool measuring = false;
    std::vector<double> latenciesMs;
    // With --timeline: the latencies of each second of the measurement, for spotting periodic stalls.
    bool timeline = false;
    Clock::time_point measureStart;
    std::vector<std::vector<double>> perSecond;
    // With several nodes: the latencies of the deliveries to each node's clients.
    std::vector<std::vector<double>> perNode;
};

struct Room;

// One simulated player: its socket, the frames it reads, and the seat it takes.
class Player : public std::enable_shared_from_this<Player> {
  public:
    Player(asio::io_context& io, Account account, Stats& stats, size_t node = 0)
        : socket_(io), account_(std::move(account)), stats_(stats), node_(node) {}

    asio::awaitable<bool> SignIn(tcp::endpoint server, const gs::Params& table);
    asio::awaitable<void> ReadLoop();
    void Send(gs::ClientOp op, const gs::Params& params);

    std::string roomName;
    int32_t roomId = -1;
    Room* room = nullptr;
    bool open = false;

  private:
    asio::awaitable<std::optional<gs::Frame>> Expect(gs::ServerOp op);
    asio::awaitable<void> Flush();
    void OnFrame(const gs::Frame& frame);

    tcp::socket socket_;
    Account account_;
    Stats& stats_;
    size_t node_;  // the node this player is connected to
    gs::FrameReader reader_;
    std::array<uint8_t, 8192> buffer_{};
    std::deque<std::vector<uint8_t>> out_;
    bool writing_ = false;
};

// The players of one room and the sends of its variable updates.
struct Room {
    int32_t id = -1;
    std::vector<std::shared_ptr<Player>> players;
    int32_t seq = 0;
    std::deque<std::pair<int32_t, Clock::time_point>> sent;  // recent sends: seq → time
};

void Player::Send(gs::ClientOp op, const gs::Params& params) {
    auto frame = gs::EncodeFrame(gs::ToWire(op), params);
    if (!frame || !open) {
        return;
    }
    out_.push_back(std::move(*frame));
    ++stats_.framesOut;
    if (!writing_) {
        writing_ = true;
        asio::co_spawn(
            socket_.get_executor(), [self = shared_from_this()] { return self->Flush(); }, asio::detached);
    }
}

asio::awaitable<void> Player::Flush() {
    while (!out_.empty() && open) {
        auto [ec, n] = co_await asio::async_write(socket_, asio::buffer(out_.front()), kTuple);
        if (ec) {
            open = false;
            break;
        }
        out_.pop_front();
    }
    writing_ = false;
}

asio::awaitable<std::optional<gs::Frame>> Player::Expect(gs::ServerOp op) {
    for (;;) {
        gs::Frame frame;
        auto status = reader_.Next(frame);
        if (status == gs::FrameReader::Status::Frame) {
            ++stats_.framesIn;
            if (frame.op == gs::ToWire(op)) {
                co_return frame;
            }
            if (frame.op == gs::ToWire(gs::ServerOp::LoginError) || frame.op == gs::ToWire(gs::ServerOp::Disconnect) ||
                frame.op == gs::ToWire(gs::ServerOp::RoomJoinError) || frame.op == gs::ToWire(gs::ServerOp::Error)) {
                if (stats_.failed < 3) {
                    std::fprintf(stderr, "%s: op %u while waiting for op %u: %s\n", account_.name.c_str(), frame.op,
                                 gs::ToWire(op),
                                 frame.params.GetUtfString("e")
                                     .ValueOr(frame.params.GetUtfString("reason").ValueOr(""))
                                     .c_str());
                }
                co_return std::nullopt;
            }
            continue;
        }
        if (status == gs::FrameReader::Status::Error) {
            co_return std::nullopt;
        }
        auto [ec, n] = co_await socket_.async_read_some(asio::buffer(buffer_), kTuple);
        if (ec) {
            co_return std::nullopt;
        }
        reader_.Append(std::span<const uint8_t>(buffer_.data(), n));
    }
}

asio::awaitable<bool> Player::SignIn(tcp::endpoint server, const gs::Params& table) {
    auto [ec] = co_await socket_.async_connect(server, kTuple);
    if (ec) {
        co_return false;
    }
    socket_.set_option(tcp::no_delay(true));
    open = true;
    gs::Params hello;
    hello.SetUtfString("v", "1").SetUtfString("cl", "server-load 1");
    Send(gs::ClientOp::Handshake, hello);
    if (!co_await Expect(gs::ServerOp::HandshakeOk)) {
        co_return false;
    }
    gs::Params login;
    login.SetUtfString("zn", "vizuzerad").SetUtfString("un", account_.name).SetUtfString("pw", account_.token);
    Send(gs::ClientOp::Login, login);
    if (!co_await Expect(gs::ServerOp::LoginOk)) {
        co_return false;
    }
    gs::Params ltc;
    ltc.SetUtfString("c", "ltc").SetInt("r", -1).SetParams("p", table);
    Send(gs::ClientOp::Extension, ltc);
    auto answer = co_await Expect(gs::ServerOp::ExtensionResponse);
    if (!answer) {
        co_return false;
    }
    roomName = answer->params.GetParams("p").ValueOr(gs::Params()).GetUtfString("n").ValueOr("");
    if (roomName.empty()) {
        co_return false;
    }
    gs::Params join;
    join.SetUtfString("n", roomName).SetUtfString("pw", "").SetInt("leave", -1).SetBool("sp", false);
    Send(gs::ClientOp::JoinRoom, join);
    auto joined = co_await Expect(gs::ServerOp::RoomJoin);
    if (!joined) {
        co_return false;
    }
    roomId = joined->params.GetParams("room").ValueOr(gs::Params()).GetInt("id").ValueOr(-1);
    co_return roomId >= 0;
}

void Player::OnFrame(const gs::Frame& frame) {
    ++stats_.framesIn;
    if (frame.op != gs::ToWire(gs::ServerOp::UserVarsUpdate) || room == nullptr || !stats_.measuring) {
        return;
    }
    auto seq = frame.params.GetParams("vars").ValueOr(gs::Params()).GetInt("seq");
    if (!seq) {
        return;
    }
    for (const auto& [s, at] : room->sent) {
        if (s == *seq) {
            const auto now = Clock::now();
            const double ms = std::chrono::duration<double, std::milli>(now - at).count();
            stats_.latenciesMs.push_back(ms);
            if (node_ < stats_.perNode.size()) {
                stats_.perNode[node_].push_back(ms);
            }
            if (stats_.timeline) {
                const auto second = static_cast<size_t>(
                    std::chrono::duration_cast<std::chrono::seconds>(now - stats_.measureStart).count());
                if (stats_.perSecond.size() <= second) {
                    stats_.perSecond.resize(second + 1);
                }
                stats_.perSecond[second].push_back(ms);
            }
            return;
        }
    }
}

asio::awaitable<void> Player::ReadLoop() {
    auto self = shared_from_this();
    for (;;) {
        gs::Frame frame;
        auto status = reader_.Next(frame);
        if (status == gs::FrameReader::Status::Frame) {
            OnFrame(frame);
            continue;
        }
        if (status == gs::FrameReader::Status::Error) {
            break;
        }
        auto [ec, n] = co_await socket_.async_read_some(asio::buffer(buffer_), kTuple);
        if (ec) {
            break;
        }
        reader_.Append(std::span<const uint8_t>(buffer_.data(), n));
    }
    open = false;
}

using bench_load::CpuSeconds;
using bench_load::FindUpwards;
using bench_load::LoadAverage;
using bench_load::Percentile;
using bench_load::WriteUncappedSettings;

std::vector<Account> SeedAccounts(const fs::path& dataDir, const std::string& storeUrl, int count) {
    fs::create_directories(dataDir);
    auto store = server::store::Store::Open(storeUrl.empty() ? (dataDir / "ludo.db").string() : storeUrl);
    if (!store) {
        std::fprintf(stderr, "cannot create the store: %s\n", store.Error().message.c_str());
        std::exit(1);
    }
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::vector<Account> accounts;
    accounts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        server::store::NewAccount a;
        a.username = "load" + std::to_string(i);
        a.phone = std::to_string(7000000000LL + i);
        a.nickname = a.username;
        a.startingPaise = 10000;
        auto created = (*store)->CreateAccount(a, now);
        if (!created) {
            std::fprintf(stderr, "cannot seed account %d\n", i);
            std::exit(1);
        }
        auto token = (*store)->IssueToken(created->id, "bench", server::store::TokenPolicy{}, now);
        if (!token) {
            std::fprintf(stderr, "cannot issue a token for account %d\n", i);
            std::exit(1);
        }
        accounts.push_back(Account{a.username, *token});
    }
    return accounts;
}

// `cluster`: "--store URL --node NAME --bus URL" for a node of a cluster, else empty.
pid_t StartServer(const fs::path& binary, const fs::path& dataDir, uint16_t& port,
                  const std::vector<std::string>& cluster = {}) {
    int out[2];
    if (::pipe(out) != 0) {
        return -1;
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        const std::string dir = dataDir.string();
        const std::string config = (dataDir / "server.toml").string();
        std::vector<std::string> args = {binary.string(), "--data-dir", dir,           "--config", config,
                                         "--port",        "0",          "--http-port", "0",        "--log-level",
                                         "warn"};
        args.insert(args.end(), cluster.begin(), cluster.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The first line that says where the server listens (a wrapper such as a debugger may print others first).
    std::string line;
    for (;;) {
        line.clear();
        char c = 0;
        ssize_t got = 0;
        while ((got = ::read(out[0], &c, 1)) == 1 && c != '\n') {
            line.push_back(c);
        }
        if (got != 1 || line.starts_with("listening on ")) {
            break;
        }
    }
    ::close(out[0]);
    unsigned parsed = 0;
    if (std::sscanf(line.c_str(), "listening on %*[^:]:%u", &parsed) != 1) {
        std::fprintf(stderr, "server did not start: \"%s\"\n", line.c_str());
        ::kill(pid, SIGKILL);
        return -1;
    }
    port = static_cast<uint16_t>(parsed);
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Load generator for ludo-server"};
    int clients = 1000;
    int seconds = 20;
    int warmup = 5;
    int concurrency = 256;
    std::string serverPath;
    bool timeline = false;
    int nodes = 1;
    app.add_option("--clients", clients, "number of clients (a multiple of 4)")->check(CLI::Range(4, 100000));
    app.add_option("--seconds", seconds, "measured seconds")->check(CLI::Range(1, 3600));
    app.add_option("--warmup", warmup, "seconds of updates before measuring")->check(CLI::Range(0, 600));
    app.add_option("--concurrency", concurrency, "sign-ins in flight while connecting")->check(CLI::Range(1, 10000));
    app.add_option("--server", serverPath, "the ludo-server program (default: beside this program)");
    app.add_option("--nodes", nodes, "server nodes (more than one: a cluster on PostgreSQL and NATS)")
        ->check(CLI::Range(1, 16));
    app.add_flag("--timeline", timeline, "print p50, p99 and max latency of every measured second");
    CLI11_PARSE(app, argc, argv);
    clients -= clients % 4;

    // Each client is a socket here and one in the server: raise the open-file limit as far as allowed.
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < static_cast<rlim_t>(clients) + 64) {
        std::fprintf(stderr, "open-file limit %llu is too low for %d clients\n",
                     static_cast<unsigned long long>(limit.rlim_cur), clients);
        return 1;
    }
    ::signal(SIGPIPE, SIG_IGN);

    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path binary = serverPath.empty() ? self.parent_path() / "ludo-server" : fs::path(serverPath);
    auto configPath = FindUpwards(self.parent_path(), fs::path("config") / "ludo-server.toml");
    auto settings = configPath ? server::LoadSettings(configPath->string()) : server::ParseSettings("");
    if (!settings) {
        std::fprintf(stderr, "settings: %s\n", settings.Error().c_str());
        return 1;
    }
    const fs::path dataDir = fs::temp_directory_path() / ("ludo-load-" + server::store::RandomToken(6));
    std::string storeUrl;
    std::string busUrl;
    if (nodes > 1) {
        auto scratch = servicetest::MakeScratchStore(servicetest::StoreKind::Postgres);
        std::string why = scratch.skipReason;
        if (why.empty()) busUrl = servicetest::SharedNatsUrl(why);
        if (!why.empty()) {
            std::fprintf(stderr, "several nodes need PostgreSQL and NATS: %s\n", why.c_str());
            return 1;
        }
        storeUrl = scratch.location;
    }
    auto seedStart = Clock::now();
    std::vector<Account> accounts = SeedAccounts(dataDir, storeUrl, clients);
    // The repository's settings, with the cap on connections per address lifted: every client comes from
    // 127.0.0.1.
    if (!WriteUncappedSettings(configPath, dataDir / "server.toml")) {
        std::fprintf(stderr, "cannot write the server's settings\n");
        return 1;
    }
    std::printf("seeded %d accounts in %.1f s\n", clients,
                std::chrono::duration<double>(Clock::now() - seedStart).count());
    std::vector<pid_t> pids;
    std::vector<uint16_t> ports;
    for (int n = 0; n < nodes; ++n) {
        std::vector<std::string> cluster;
        if (nodes > 1) {
            cluster = {"--store", storeUrl, "--node", "n" + std::to_string(n + 1), "--bus", busUrl};
        }
        uint16_t nodePort = 0;
        // One server reads the seeded SQLite file in the data folder; nodes share the PostgreSQL store.
        const fs::path nodeDir = nodes > 1 ? dataDir / ("n" + std::to_string(n + 1)) : dataDir;
        if (nodeDir != dataDir) {
            // Each node reads the same uncapped settings from its own folder.
            std::error_code copied;
            fs::create_directories(nodeDir, copied);
            fs::copy_file(dataDir / "server.toml", nodeDir / "server.toml", fs::copy_options::overwrite_existing,
                          copied);
        }
        pid_t nodePid = StartServer(binary, nodeDir, nodePort, cluster);
        if (nodePid < 0) {
            for (pid_t p : pids) ::kill(p, SIGTERM);
            return 1;
        }
        pids.push_back(nodePid);
        ports.push_back(nodePort);
    }
    if (nodes > 1) {
        // Every node hears the others' heartbeats before the tables are asked for.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    const pid_t pid = pids.front();

    // Four-seat classic tables: the smallest published fee, or with several nodes every fee (the rooms'
    // homes spread over the nodes by table kind).
    std::vector<const server::TableSetting*> fours;
    for (const auto& t : settings->tables[static_cast<int>(server::TableMode::Classic)]) {
        if (t.totalPlayer == 4 && t.boot * 100 <= 10000) {
            fours.push_back(&t);
        }
    }
    std::sort(fours.begin(), fours.end(), [](auto* x, auto* y) { return x->boot < y->boot; });
    if (fours.empty()) {
        std::fprintf(stderr, "no four-seat classic table in the settings\n");
        for (pid_t p : pids) ::kill(p, SIGTERM);
        return 1;
    }
    if (nodes == 1) {
        fours.resize(1);
    }
    std::vector<gs::Params> tables;
    for (const server::TableSetting* four : fours) {
        gs::Params table;
        table.SetDouble("entryFee", four->boot)
            .SetInt("totalPlayer", 4)
            .SetBool("isPrivate", false)
            .SetBool("isTournament", false)
            .SetBool("isQuickMode", false)
            .SetBool("isTurboMode", false)
            .SetBool("isNinjaMode", false)
            .SetInt("totalWinnerPlayer", four->totalWinPlayer)
            .SetDouble("commission", four->commission)
            .SetUtfString(settings->markerKey, settings->markerValue);
        tables.push_back(table);
    }

    asio::io_context io(1);
    Stats stats;
    stats.timeline = timeline;
    stats.perNode.resize(nodes > 1 ? static_cast<size_t>(nodes) : 0);
    std::vector<std::shared_ptr<Player>> players;
    for (size_t i = 0; i < accounts.size(); ++i) {
        players.push_back(std::make_shared<Player>(io, accounts[i], stats, i % static_cast<size_t>(nodes)));
    }
    // Player i: node i % nodes; table kind by its group of four, so that a room's four come from
    // several nodes.
    auto endpointOf = [&](size_t i) {
        return tcp::endpoint(asio::ip::make_address("127.0.0.1"), ports[i % ports.size()]);
    };
    auto tableOf = [&](size_t i) -> const gs::Params& { return tables[(i / 4) % tables.size()]; };
    std::unordered_map<std::string, Room> rooms;
    const auto connectStart = Clock::now();
    double connectSeconds = 0;

    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            // Sign-ins in waves of `concurrency`, so that the listen backlog never overflows.
            size_t next = 0;
            size_t active = 0;
            asio::steady_timer wake(io, Clock::time_point::max());
            while (next < players.size() || active > 0) {
                while (next < players.size() && active < static_cast<size_t>(concurrency)) {
                    const size_t index = next++;
                    auto player = players[index];
                    ++active;
                    asio::co_spawn(
                        io,
                        [&, player, index]() -> asio::awaitable<void> {
                            bool ok = co_await player->SignIn(endpointOf(index), tableOf(index));
                            ok ? ++stats.connected : ++stats.failed;
                            if (ok) {
                                // Keyed by id: ids are unique across the nodes of a cluster, room names only per node.
                                rooms[std::to_string(player->roomId)].players.push_back(player);
                                asio::co_spawn(io, player->ReadLoop(), asio::detached);
                            }
                            --active;
                            wake.cancel();
                        },
                        asio::detached);
                }
                co_await wake.async_wait(kTuple);
            }
            connectSeconds = std::chrono::duration<double>(Clock::now() - connectStart).count();
            std::printf("signed in and seated %zu clients (%zu failed) in %.1f s; %zu rooms\n", stats.connected,
                        stats.failed, connectSeconds, rooms.size());
            std::fflush(stdout);

            // One update per room per second, the rooms spread evenly over the second.
            std::vector<Room*> order;
            for (auto& [name, room] : rooms) {
                for (auto& p : room.players) {
                    p->room = &room;
                }
                order.push_back(&room);
            }
            const auto period = std::chrono::microseconds(1000000 / std::max<size_t>(1, order.size()));
            asio::steady_timer tick(io);
            auto at = Clock::now();
            const auto measureFrom = at + std::chrono::seconds(warmup);
            const auto end = measureFrom + std::chrono::seconds(seconds);
            uint64_t inAtStart = 0, outAtStart = 0;
            double serverCpuAtStart = 0, ownCpuAtStart = 0;
            std::vector<double> nodeCpuAtStart(pids.size(), 0);
            size_t i = 0;
            while (Clock::now() < end) {
                if (!stats.measuring && Clock::now() >= measureFrom) {
                    stats.measuring = true;
                    stats.measureStart = Clock::now();
                    inAtStart = stats.framesIn;
                    outAtStart = stats.framesOut;
                    serverCpuAtStart = CpuSeconds(pid);
                    for (size_t n = 0; n < pids.size(); ++n) nodeCpuAtStart[n] = CpuSeconds(pids[n]);
                    ownCpuAtStart = CpuSeconds(::getpid());
                }
                Room& room = *order[i++ % order.size()];
                auto& sender = room.players[static_cast<size_t>(room.seq) % room.players.size()];
                gs::Params vars;
                vars.SetInt("seq", ++room.seq);
                gs::Params set;
                set.SetParams("vars", vars);
                room.sent.emplace_back(room.seq, Clock::now());
                if (room.sent.size() > 4) {
                    room.sent.pop_front();
                }
                sender->Send(gs::ClientOp::SetUserVars, set);
                at += period;
                tick.expires_at(at);
                co_await tick.async_wait(kTuple);
            }
            size_t held = 0;
            for (auto& p : players) {
                held += p->open ? 1 : 0;
            }
            const double serverCpu = (CpuSeconds(pid) - serverCpuAtStart) / seconds;
            const double ownCpu = (CpuSeconds(::getpid()) - ownCpuAtStart) / seconds;
            const double in = static_cast<double>(stats.framesIn - inAtStart) / seconds;
            const double out = static_cast<double>(stats.framesOut - outAtStart) / seconds;
            for (size_t second = 0; second < stats.perSecond.size(); ++second) {
                auto& bucket = stats.perSecond[second];
                const double top = bucket.empty() ? 0 : *std::max_element(bucket.begin(), bucket.end());
                std::printf("second %zu: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", second, Percentile(bucket, 0.5),
                            Percentile(bucket, 0.99), top);
            }
            std::vector<double>& l = stats.latenciesMs;
            const size_t samples = l.size();
            const double p50 = Percentile(l, 0.50);
            const double p99 = Percentile(l, 0.99);
            const double max = l.empty() ? 0 : *std::max_element(l.begin(), l.end());
            std::printf(
                "clients %d: connections held %zu; frames/s to clients %.0f, from clients %.0f; "
                "broadcast latency p50 %.2f ms, p99 %.2f ms, max %.2f ms over %zu deliveries\n",
                clients, held, in, out, p50, p99, max, samples);
            std::printf("cpu: server %.0f%% of a core, generator %.0f%%; load average %s\n", serverCpu * 100,
                        ownCpu * 100, LoadAverage().c_str());
            for (size_t n = 0; n < stats.perNode.size(); ++n) {
                auto& mine = stats.perNode[n];
                std::printf(
                    "node n%zu: %zu deliveries to its clients, p50 %.2f ms, p99 %.2f ms; cpu %.0f%% of a core\n", n + 1,
                    mine.size(), Percentile(mine, 0.5), Percentile(mine, 0.99),
                    (CpuSeconds(pids[n]) - nodeCpuAtStart[n]) / seconds * 100);
            }
            io.stop();
        },
        asio::detached);
    io.run();

    for (pid_t p : pids) ::kill(p, SIGTERM);
    for (pid_t p : pids) ::waitpid(p, nullptr, 0);
    std::error_code ec;
    fs::remove_all(dataDir, ec);
    return 0;
}
