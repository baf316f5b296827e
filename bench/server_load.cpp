// Load generator for ludo-server: N clients on loopback sign in with session tokens, take quick-table seats
// in rooms of four and join them; then the members of every room take turns to set a user variable, `rate`
// times per room per second (the rooms' sends spread over the second). Every member receives the broadcast
// (the sender too: four deliveries per update); the time from the send to each arrival is the broadcast
// latency. Each figure is printed with connections held, deliveries per second, p50/p99/max latency, the
// server's CPU and memory per connection, the generator's CPU and the machine's load average.
//
//     bench_server_load --clients 1000 [--rate 1] [--seconds 20] [--warmup 5] [--threads T]
//                       [--server-cpus 0,1] [--generator-cpus 2-7] [--generator-threads G]
//     bench_server_load --clients 2500 --search ...      raise the rate (x1.25 a step) until p99 passes 50 ms
//     bench_server_load --clients 20000 --hold-search --step 2000 ...
//                                                        add clients at the rate until p99 passes 50 ms
//
// The server runs as a child process (its own open-file limit), started on free ports with a fresh data
// folder whose accounts and tokens the generator writes beforehand, with --threads T and pinned to the
// server CPUs; the generator signs in on one thread, then its rooms are spread over G threads of its own,
// pinned to the generator CPUs, so that the two never share a core.

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <asio.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench/support/LoadSupport.h"
#include "platform/gameserver/Codec.h"
#include "platform/gameserver/Ops.h"
#include "server/Settings.h"
#include "server/store/Crypto.h"
#include "server/store/Store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using asio::ip::tcp;
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);

struct Account {
    std::string name;
    std::string token;
};

// Counters of one generator thread (only that thread touches them while it runs).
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
};

struct Room;

// One simulated player: its socket, the frames it reads, and the seat it takes.
class Player : public std::enable_shared_from_this<Player> {
  public:
    Player(asio::io_context& io, Account account, Stats& stats)
        : socket_(io), account_(std::move(account)), stats_(&stats) {}

    asio::awaitable<bool> SignIn(tcp::endpoint server, const gs::Params& table);
    asio::awaitable<void> ReadLoop();
    void Send(gs::ClientOp op, const gs::Params& params);
    // Moves the connection to another thread's io_context and counters (no operation may be pending).
    void MoveTo(asio::io_context& io, Stats& stats);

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
    Stats* stats_;
    gs::FrameReader reader_;
    std::array<uint8_t, 8192> buffer_{};
    std::deque<std::vector<uint8_t>> out_;
    bool writing_ = false;
};

// The players of one room and the sends of its variable updates (all on one generator thread).
struct Room {
    int32_t id = -1;
    std::vector<std::shared_ptr<Player>> players;
    int32_t seq = 0;
    // Recent sends by seq % size: seq → time.
    std::array<std::pair<int32_t, Clock::time_point>, 64> sent{};
};

void Player::MoveTo(asio::io_context& io, Stats& stats) {
    const auto native = socket_.release();
    socket_ = tcp::socket(io, tcp::v4(), native);
    stats_ = &stats;
}

void Player::Send(gs::ClientOp op, const gs::Params& params) {
    auto frame = gs::EncodeFrame(gs::ToWire(op), params);
    if (!frame || !open) {
        return;
    }
    out_.push_back(std::move(*frame));
    ++stats_->framesOut;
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
            ++stats_->framesIn;
            if (frame.op == gs::ToWire(op)) {
                co_return frame;
            }
            if (frame.op == gs::ToWire(gs::ServerOp::LoginError) || frame.op == gs::ToWire(gs::ServerOp::Disconnect) ||
                frame.op == gs::ToWire(gs::ServerOp::RoomJoinError) || frame.op == gs::ToWire(gs::ServerOp::Error)) {
                if (stats_->failed < 3) {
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
    ++stats_->framesIn;
    if (frame.op != gs::ToWire(gs::ServerOp::UserVarsUpdate) || room == nullptr || !stats_->measuring) {
        return;
    }
    auto seq = frame.params.GetParams("vars").ValueOr(gs::Params()).GetInt("seq");
    if (!seq) {
        return;
    }
    {
        const auto& [s, at] = room->sent[static_cast<size_t>(*seq) % room->sent.size()];
        if (s == *seq && at >= stats_->measureStart) {
            const auto now = Clock::now();
            const double ms = std::chrono::duration<double, std::milli>(now - at).count();
            stats_->latenciesMs.push_back(ms);
            if (stats_->timeline) {
                const auto second = static_cast<size_t>(
                    std::chrono::duration_cast<std::chrono::seconds>(now - stats_->measureStart).count());
                if (stats_->perSecond.size() <= second) {
                    stats_->perSecond.resize(second + 1);
                }
                stats_->perSecond[second].push_back(ms);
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

std::vector<Account> SeedAccounts(const fs::path& dataDir, int count) {
    fs::create_directories(dataDir);
    auto store = server::store::Store::Open((dataDir / "ludo.db").string());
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

// "0-3,8" → {0, 1, 2, 3, 8}; empty for an empty or malformed list.
std::vector<int> ParseCpus(const std::string& list) {
    std::vector<int> cpus;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) {
            end = list.size();
        }
        const std::string part = list.substr(at, end - at);
        int first = 0, last = 0;
        if (std::sscanf(part.c_str(), "%d-%d", &first, &last) == 2 && first <= last) {
            for (int c = first; c <= last; ++c) {
                cpus.push_back(c);
            }
        } else if (std::sscanf(part.c_str(), "%d", &first) == 1) {
            cpus.push_back(first);
        } else {
            return {};
        }
        at = end + 1;
    }
    return cpus;
}

// Pins the calling thread (and the threads and programs it starts from now on) to the CPUs.
bool PinTo(const std::vector<int>& cpus) {
    if (cpus.empty()) {
        return true;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cpus) {
        CPU_SET(c, &set);
    }
    return ::sched_setaffinity(0, sizeof set, &set) == 0;
}

// Resident memory of a process in KB, from /proc.
long ResidentKb(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (f == nullptr) {
        return 0;
    }
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) {
            break;
        }
    }
    std::fclose(f);
    return kb;
}

pid_t StartServer(const fs::path& binary, const fs::path& dataDir, uint16_t& port, int threads,
                  const std::vector<int>& cpus) {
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
        const std::string threadCount = std::to_string(threads);
        if (!PinTo(cpus)) {
            std::fprintf(stderr, "cannot pin the server to its CPUs\n");
        }
        if (threads >= 0) {
            ::execl(binary.c_str(), binary.c_str(), "--data-dir", dir.c_str(), "--config", config.c_str(), "--port",
                    "0", "--http-port", "0", "--log-level", "warn", "--threads", threadCount.c_str(),
                    static_cast<char*>(nullptr));
        } else {
            ::execl(binary.c_str(), binary.c_str(), "--data-dir", dir.c_str(), "--config", config.c_str(), "--port",
                    "0", "--http-port", "0", "--log-level", "warn", static_cast<char*>(nullptr));
        }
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

// One generator thread: its io_context, its rooms (every member's connection on this thread) and counters.
struct Worker {
    asio::io_context io{1};
    Stats stats;
    std::vector<Room*> rooms;
    std::thread thread;
};

// Runs fn(worker) on the worker's thread and waits for it.
template <class Fn>
void OnWorker(Worker& worker, Fn fn) {
    std::promise<void> done;
    auto future = done.get_future();
    asio::post(worker.io, [&] {
        fn(worker);
        done.set_value();
    });
    future.wait();
}

// Sends the updates of the worker's rooms: every millisecond, as many as the rate says are due, the rooms in
// turn and the members of a room in turn.
asio::awaitable<void> Drive(Worker& worker, const std::atomic<double>& rate, const std::atomic<bool>& stop) {
    asio::steady_timer tick(worker.io);
    auto last = Clock::now();
    double owed = 0;
    size_t next = 0;
    while (!stop.load()) {
        tick.expires_after(std::chrono::milliseconds(1));
        co_await tick.async_wait(kTuple);
        const auto now = Clock::now();
        const double perSecond = rate.load() * static_cast<double>(worker.rooms.size());
        owed += std::chrono::duration<double>(now - last).count() * perSecond;
        owed = std::min(owed, perSecond * 0.1 + 1);  // a stalled generator does not burst afterwards
        last = now;
        while (owed >= 1 && !worker.rooms.empty()) {
            owed -= 1;
            Room& room = *worker.rooms[next++ % worker.rooms.size()];
            auto& sender = room.players[static_cast<size_t>(room.seq) % room.players.size()];
            gs::Params vars;
            vars.SetInt("seq", ++room.seq);
            gs::Params set;
            set.SetParams("vars", vars);
            room.sent[static_cast<size_t>(room.seq) % room.sent.size()] = {room.seq, Clock::now()};
            sender->Send(gs::ClientOp::SetUserVars, set);
        }
    }
}

struct Figure {
    size_t clients = 0;
    size_t held = 0;
    double rate = 0;
    double deliveries = 0;  // per second
    double framesIn = 0;    // every frame the clients received, per second
    double expected = 0;    // deliveries per second the rate asks for
    double p50 = 0, p99 = 0, max = 0;
    double serverCpu = 0, generatorCpu = 0;
    double kbPerConnection = 0;
    long rssKb = 0;
};

void Print(const Figure& f, int threads) {
    std::printf(
        "threads %d, clients %zu (held %zu), %.2f updates/room/s: deliveries/s %.0f (of %.0f; all frames %.0f/s), "
        "p50 %.2f ms, p99 %.2f ms, max %.2f ms; server cpu %.0f%% of a core, rss %.1f MB (%.1f KB a connection); "
        "generator cpu %.0f%%; load average %s\n",
        threads, f.clients, f.held, f.rate, f.deliveries, f.expected, f.framesIn, f.p50, f.p99, f.max,
        f.serverCpu * 100, static_cast<double>(f.rssKb) / 1024, f.kbPerConnection, f.generatorCpu * 100,
        LoadAverage().c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Load generator for ludo-server"};
    int clients = 1000;
    int seconds = 20;
    int warmup = 5;
    int concurrency = 256;
    double rate = 1;
    int threads = -1;
    int generatorThreads = 0;
    int step = 2000;
    bool search = false;
    bool holdSearch = false;
    double p99Limit = 50;
    std::string serverCpuList;
    std::string generatorCpuList;
    std::string serverPath;
    bool timeline = false;
    app.add_option("--clients", clients, "number of clients (a multiple of 4; with --hold-search the most)")
        ->check(CLI::Range(4, 200000));
    app.add_option("--seconds", seconds, "measured seconds (of each step of a search)")->check(CLI::Range(1, 3600));
    app.add_option("--warmup", warmup, "seconds of updates before measuring")->check(CLI::Range(0, 600));
    app.add_option("--concurrency", concurrency, "sign-ins in flight while connecting")->check(CLI::Range(1, 10000));
    app.add_option("--rate", rate, "updates per room per second (the first step of --search)")
        ->check(CLI::Range(0.01, 10000.0));
    app.add_option("--threads", threads, "the server's [server] threads (default: its settings')")
        ->check(CLI::Range(0, 1024));
    app.add_option("--server-cpus", serverCpuList, "CPUs the server is pinned to, e.g. 0,1 or 0-3");
    app.add_option("--generator-cpus", generatorCpuList, "CPUs the generator is pinned to, e.g. 2-7");
    app.add_option("--generator-threads", generatorThreads,
                   "generator threads (default: one per generator CPU, "
                   "at most 8)")
        ->check(CLI::Range(0, 64));
    app.add_flag("--search", search, "raise the rate by a quarter a step until p99 passes the limit");
    app.add_flag("--hold-search", holdSearch, "add --step clients a step until p99 passes the limit");
    app.add_option("--step", step, "clients added a step of --hold-search")->check(CLI::Range(4, 100000));
    app.add_option("--p99-limit", p99Limit, "p99 latency (ms) a search step must stay under");
    app.add_option("--server", serverPath, "the ludo-server program (default: beside this program)");
    app.add_flag("--timeline", timeline, "print p50, p99 and max latency of every measured second");
    CLI11_PARSE(app, argc, argv);
    clients -= clients % 4;
    step -= step % 4;
    const std::vector<int> serverCpus = ParseCpus(serverCpuList);
    const std::vector<int> generatorCpus = ParseCpus(generatorCpuList);
    if ((!serverCpuList.empty() && serverCpus.empty()) || (!generatorCpuList.empty() && generatorCpus.empty())) {
        std::fprintf(stderr, "a CPU list is malformed\n");
        return 2;
    }
    if (generatorThreads == 0) {
        generatorThreads = generatorCpus.empty() ? 1 : std::min<int>(8, static_cast<int>(generatorCpus.size()));
    }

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
    auto seedStart = Clock::now();
    std::vector<Account> accounts = SeedAccounts(dataDir, clients);
    // The repository's settings, with the cap on connections per address lifted: every client comes from
    // 127.0.0.1.
    if (!WriteUncappedSettings(configPath, dataDir / "server.toml")) {
        std::fprintf(stderr, "cannot write the server's settings\n");
        return 1;
    }
    std::printf("seeded %d accounts in %.1f s; %u CPUs, server on %s, generator on %s (%d threads)\n", clients,
                std::chrono::duration<double>(Clock::now() - seedStart).count(), std::thread::hardware_concurrency(),
                serverCpuList.empty() ? "any" : serverCpuList.c_str(),
                generatorCpuList.empty() ? "any" : generatorCpuList.c_str(), generatorThreads);
    uint16_t port = 0;
    pid_t pid = StartServer(binary, dataDir, port, threads, serverCpus);
    if (pid < 0) {
        return 1;
    }
    if (!PinTo(generatorCpus)) {
        std::fprintf(stderr, "cannot pin the generator to its CPUs\n");
    }
    const long baseRssKb = ResidentKb(pid);

    // Four-seat classic tables of the smallest published fee.
    const server::TableSetting* four = nullptr;
    for (const auto& t : settings->tables[static_cast<int>(server::TableMode::Classic)]) {
        if (t.totalPlayer == 4 && (four == nullptr || t.boot < four->boot)) {
            four = &t;
        }
    }
    if (four == nullptr) {
        std::fprintf(stderr, "no four-seat classic table in the settings\n");
        ::kill(pid, SIGTERM);
        return 1;
    }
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

    // Sign-ins run on this thread; then each new room moves to a generator thread.
    asio::io_context io(1);
    Stats signInStats;
    std::vector<std::shared_ptr<Player>> players;
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < generatorThreads; ++i) {
        workers.push_back(std::make_unique<Worker>());
        workers.back()->stats.timeline = timeline;
    }
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::atomic<double> currentRate{rate};
    std::atomic<bool> stop{false};
    for (auto& worker : workers) {
        guards.push_back(asio::make_work_guard(worker->io));
        Worker* w = worker.get();
        asio::co_spawn(w->io, Drive(*w, currentRate, stop), asio::detached);
        w->thread = std::thread([w] { w->io.run(); });
    }
    std::unordered_map<std::string, std::unique_ptr<Room>> rooms;
    std::unordered_map<Room*, Worker*> roomWorker;
    size_t nextWorker = 0;
    size_t connected = 0;

    // Signs in accounts [from, to) and hands their rooms to the generator threads.
    auto addClients = [&](size_t from, size_t to) {
        const auto connectStart = Clock::now();
        std::vector<std::shared_ptr<Player>> fresh;
        for (size_t i = from; i < to; ++i) {
            fresh.push_back(std::make_shared<Player>(io, accounts[i], signInStats));
        }
        std::vector<std::shared_ptr<Player>> seated;
        asio::co_spawn(
            io,
            [&]() -> asio::awaitable<void> {
                // Sign-ins in waves of `concurrency`, so that the listen backlog never overflows.
                size_t next = 0;
                size_t active = 0;
                asio::steady_timer wake(io, Clock::time_point::max());
                while (next < fresh.size() || active > 0) {
                    while (next < fresh.size() && active < static_cast<size_t>(concurrency)) {
                        auto player = fresh[next++];
                        ++active;
                        asio::co_spawn(
                            io,
                            [&, player]() -> asio::awaitable<void> {
                                bool ok = co_await player->SignIn(endpoint, table);
                                ok ? ++signInStats.connected : ++signInStats.failed;
                                if (ok) {
                                    seated.push_back(player);
                                }
                                --active;
                                wake.cancel();
                            },
                            asio::detached);
                    }
                    co_await wake.async_wait(kTuple);
                }
            },
            asio::detached);
        io.restart();
        io.run();
        std::unordered_map<Room*, std::vector<std::shared_ptr<Player>>> joining;
        for (auto& player : seated) {
            auto& room = rooms[player->roomName];
            if (!room) {
                room = std::make_unique<Room>();
                roomWorker[room.get()] = workers[nextWorker++ % workers.size()].get();
            }
            joining[room.get()].push_back(player);
        }
        for (auto& [room, joiners] : joining) {
            Worker* worker = roomWorker[room];
            for (auto& player : joiners) {
                player->MoveTo(worker->io, worker->stats);
            }
            OnWorker(*worker, [room, joiners](Worker& w) {
                if (room->players.empty()) {
                    w.rooms.push_back(room);
                }
                for (auto& player : joiners) {
                    player->room = room;
                    room->players.push_back(player);
                    asio::co_spawn(w.io, player->ReadLoop(), asio::detached);
                }
            });
        }
        players.insert(players.end(), seated.begin(), seated.end());
        connected += seated.size();
        std::printf("signed in and seated %zu clients (%zu failed) in %.1f s; %zu rooms\n", seated.size(),
                    fresh.size() - seated.size(), std::chrono::duration<double>(Clock::now() - connectStart).count(),
                    rooms.size());
        std::fflush(stdout);
    };

    // Measures one figure at the current rate.
    auto measure = [&]() {
        std::this_thread::sleep_for(std::chrono::seconds(warmup));
        const auto start = Clock::now();
        for (auto& worker : workers) {
            OnWorker(*worker, [start](Worker& w) {
                w.stats.latenciesMs.clear();
                w.stats.perSecond.clear();
                w.stats.framesIn = w.stats.framesOut = 0;
                w.stats.measureStart = start;
                w.stats.measuring = true;
            });
        }
        const double serverCpuAtStart = CpuSeconds(pid);
        const double ownCpuAtStart = CpuSeconds(::getpid());
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        std::vector<double> latencies;
        std::vector<std::vector<double>> perSecond;
        size_t held = 0;
        double framesIn = 0;
        for (auto& worker : workers) {
            OnWorker(*worker, [&](Worker& w) {
                w.stats.measuring = false;
                latencies.insert(latencies.end(), w.stats.latenciesMs.begin(), w.stats.latenciesMs.end());
                if (perSecond.size() < w.stats.perSecond.size()) {
                    perSecond.resize(w.stats.perSecond.size());
                }
                for (size_t i = 0; i < w.stats.perSecond.size(); ++i) {
                    perSecond[i].insert(perSecond[i].end(), w.stats.perSecond[i].begin(), w.stats.perSecond[i].end());
                }
                framesIn += static_cast<double>(w.stats.framesIn);
                for (Room* room : w.rooms) {
                    for (auto& p : room->players) {
                        held += p->open ? 1 : 0;
                    }
                }
            });
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        Figure f;
        f.clients = connected;
        f.held = held;
        f.rate = currentRate.load();
        f.serverCpu = (CpuSeconds(pid) - serverCpuAtStart) / elapsed;
        f.generatorCpu = (CpuSeconds(::getpid()) - ownCpuAtStart) / elapsed;
        f.deliveries = static_cast<double>(latencies.size()) / elapsed;
        f.framesIn = framesIn / elapsed;
        f.expected = f.rate * static_cast<double>(rooms.size()) * 4;
        f.p50 = Percentile(latencies, 0.50);
        f.p99 = Percentile(latencies, 0.99);
        f.max = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
        f.rssKb = ResidentKb(pid);
        f.kbPerConnection = held > 0 ? static_cast<double>(f.rssKb - baseRssKb) / static_cast<double>(held) : 0;
        for (size_t second = 0; second < perSecond.size(); ++second) {
            auto& bucket = perSecond[second];
            const double top = bucket.empty() ? 0 : *std::max_element(bucket.begin(), bucket.end());
            std::printf("second %zu: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", second, Percentile(bucket, 0.5),
                        Percentile(bucket, 0.99), top);
        }
        return f;
    };
    // A step holds when its latency is under the limit, no connection was lost and the deliveries kept up.
    auto holds = [&](const Figure& f) {
        return f.p99 < p99Limit && f.held == f.clients && f.deliveries >= 0.9 * f.expected;
    };

    if (holdSearch) {
        std::optional<Figure> best;
        for (size_t have = 0; have < static_cast<size_t>(clients);) {
            const size_t to = std::min(static_cast<size_t>(clients), have + static_cast<size_t>(step));
            addClients(have, to);
            have = to;
            Figure f = measure();
            Print(f, threads);
            if (!holds(f)) {
                break;
            }
            best = f;
        }
        if (best) {
            std::printf(
                "most clients held: %zu at %.2f updates/room/s (p99 %.2f ms, server cpu %.0f%%, %.1f KB a "
                "connection)\n",
                best->held, best->rate, best->p99, best->serverCpu * 100, best->kbPerConnection);
        } else {
            std::printf("most clients held: none within the limit\n");
        }
    } else {
        addClients(0, static_cast<size_t>(clients));
        if (search) {
            std::optional<Figure> best;
            for (int round = 0; round < 60; ++round) {
                Figure f = measure();
                Print(f, threads);
                if (!holds(f)) {
                    break;
                }
                best = f;
                currentRate = currentRate.load() * 1.25;
            }
            if (best) {
                std::printf("saturation: %.0f deliveries/s at p99 %.2f ms (%.2f updates/room/s, server cpu %.0f%%)\n",
                            best->deliveries, best->p99, best->rate, best->serverCpu * 100);
            } else {
                std::printf("saturation: the first rate already passes the limit\n");
            }
        } else {
            Print(measure(), threads);
        }
    }

    stop = true;
    guards.clear();
    for (auto& worker : workers) {
        worker->io.stop();
        worker->thread.join();
    }
    // The connections go with the io_contexts they live on (their handlers hold the last references).
    rooms.clear();
    players.clear();
    workers.clear();
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    std::error_code ec;
    fs::remove_all(dataDir, ec);
    return 0;
}
