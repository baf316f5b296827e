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
//     bench_server_load --nodes 3 --clients 30000 --generator-processes 3 ...
//                                                        3 nodes of a cluster, rooms spread over them (below)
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
#include <iterator>
#include <map>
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
#include "tests/support/Services.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using asio::ip::tcp;
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);
using bench_load::Account;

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
    // With --nodes: the latencies of the deliveries to each node's clients.
    std::vector<std::vector<double>> perNode;
};

struct Room;

// One simulated player: its socket, the frames it reads, and the seat it takes.
class Player : public std::enable_shared_from_this<Player> {
  public:
    Player(asio::io_context& io, Account account, Stats& stats)
        : socket_(io), account_(std::move(account)), stats_(&stats) {}

    asio::awaitable<bool> SignIn(tcp::endpoint server, const gs::Params& table);
    // SignIn's steps: connect, hand-shake and log in; ask for a seat at the table ("ltc"); join its room.
    asio::awaitable<bool> Connect(tcp::endpoint server);
    asio::awaitable<bool> AskTable(const gs::Params& table);
    asio::awaitable<bool> JoinTable();
    asio::awaitable<void> ReadLoop();
    void Send(gs::ClientOp op, const gs::Params& params);
    // Moves the connection to another thread's io_context and counters (no operation may be pending).
    void MoveTo(asio::io_context& io, Stats& stats);

    std::string roomName;
    int32_t roomId = -1;
    Room* room = nullptr;
    bool open = false;
    size_t node = 0;  // with --nodes: the node this client is connected to

  private:
    asio::awaitable<std::optional<gs::Frame>> Expect(gs::ServerOp op);
    asio::awaitable<void> Flush();
    void OnFrame(const gs::Frame& frame);

    tcp::socket socket_;
    Account account_;
    Stats* stats_;
    // Shared by Expect and ReadLoop, so bytes that arrive together with the last sign-in answer
    // are not lost when ReadLoop takes over.
    gs::FrameReader reader_;
    std::array<uint8_t, 8192> buffer_{};
    // The front frame is the one being written. Adding at the back of a deque leaves references to
    // its elements valid, so Send may queue more during a write.
    std::deque<std::vector<uint8_t>> out_;
    // True while a Flush is scheduled or running. It keeps a second one from starting, whose bytes
    // could mix with those of the first.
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
    // The frame is removed after its write has completed, because the buffer refers to its bytes.
    // Nothing suspends between finding the queue empty and clearing writing_, so on the single
    // thread no frame can slip in between and be left without a writer.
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
    // Each result is taken into a variable before it is tested: GCC 12 miscompiles a co_await inside the
    // condition of an if here (the frame is resumed in a state it never had: SIGILL).
    const bool connected = co_await Connect(server);
    if (!connected) {
        co_return false;
    }
    const bool seated = co_await AskTable(table);
    if (!seated) {
        co_return false;
    }
    const bool joined = co_await JoinTable();
    co_return joined;
}

asio::awaitable<bool> Player::Connect(tcp::endpoint server) {
    auto [ec] = co_await socket_.async_connect(server, kTuple);
    if (ec) {
        co_return false;
    }
    socket_.set_option(tcp::no_delay(true));
    open = true;
    gs::Params hello;
    hello.SetUtfString("v", "1").SetUtfString("cl", "server-load 1");
    Send(gs::ClientOp::Handshake, hello);
    const bool shaken = static_cast<bool>(co_await Expect(gs::ServerOp::HandshakeOk));
    if (!shaken) {
        co_return false;
    }
    gs::Params login;
    login.SetUtfString("zn", "vizuzerad").SetUtfString("un", account_.name).SetUtfString("pw", account_.token);
    Send(gs::ClientOp::Login, login);
    const bool loggedIn = static_cast<bool>(co_await Expect(gs::ServerOp::LoginOk));
    co_return loggedIn;
}

asio::awaitable<bool> Player::AskTable(const gs::Params& table) {
    gs::Params ltc;
    ltc.SetUtfString("c", "ltc").SetInt("r", -1).SetParams("p", table);
    Send(gs::ClientOp::Extension, ltc);
    auto answer = co_await Expect(gs::ServerOp::ExtensionResponse);
    if (!answer) {
        co_return false;
    }
    roomName = answer->params.GetParams("p").ValueOr(gs::Params()).GetUtfString("n").ValueOr("");
    co_return !roomName.empty();
}

asio::awaitable<bool> Player::JoinTable() {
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
            if (node < stats_->perNode.size()) {
                stats_->perNode[node].push_back(ms);
            }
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
    // Keeps the player alive for as long as this detached coroutine runs.
    auto self = shared_from_this();
    for (;;) {
        gs::Frame frame;
        auto status = reader_.Next(frame);
        if (status == gs::FrameReader::Status::Frame) {
            OnFrame(frame);
            // Handles all complete frames before reading again. The first round also picks up what
            // was left in the reader after sign-in.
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
using bench_load::SeedAccounts;
using bench_load::WriteUncappedSettings;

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

// `extra`: further options (a node of a cluster: --store, --node, --bus).
pid_t StartServer(const fs::path& binary, const fs::path& dataDir, uint16_t& port, int threads,
                  const std::vector<int>& cpus, const std::vector<std::string>& extra = {}) {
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
        std::vector<std::string> args = {binary.string(), "--data-dir", dir,           "--config", config,
                                         "--port",        "0",          "--http-port", "0",        "--log-level",
                                         "warn"};
        if (threads >= 0) {
            args.insert(args.end(), {"--threads", threadCount});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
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


// ---- Several nodes, and the generator over several processes ----
//
// --nodes N starts N servers as the nodes of a cluster (a throwaway PostgreSQL store and NATS bus; one node:
// the SQLite store as above) and connects client i to node i % N. The four-seat classic tables of every
// published fee are used, client i asking for the fee of its group of four, so that the rooms' homes
// spread over the nodes as their table kinds hash. Each table kind's seats are asked for one client after
// the other in the order of the clients, so that every room is one group of four: with several nodes,
// every room's players are on more than one node and all but the home's are relayed over the bus.
//
// --generator-processes K splits the clients over K generator processes (each within its own open-file
// limit): contiguous shares of whole groups, signed in one process after the other, every room within one
// process. They measure over the same window of the machine's clock and the figures are merged here.

struct NodesRun {
    int nodes = 1;
    int processes = 1;
    int clients = 0;
    int seconds = 20;
    int warmup = 5;
    int concurrency = 256;
    double rate = 1;
    int threads = -1;
    int generatorThreads = 1;
    std::vector<int> serverCpus;
    std::vector<int> generatorCpus;
    fs::path binary;
    bool timeline = false;
};

// The "ltc" parameters that ask for a seat at a four-seat classic table of the settings.
gs::Params SeatRequest(const server::Settings& settings, const server::TableSetting& four) {
    gs::Params table;
    table.SetDouble("entryFee", four.boot)
        .SetInt("totalPlayer", 4)
        .SetBool("isPrivate", false)
        .SetBool("isTournament", false)
        .SetBool("isQuickMode", false)
        .SetBool("isTurboMode", false)
        .SetBool("isNinjaMode", false)
        .SetInt("totalWinnerPlayer", four.totalWinPlayer)
        .SetDouble("commission", four.commission)
        .SetUtfString(settings.markerKey, settings.markerValue);
    return table;
}

// The tables of the nodes mode: every four-seat classic kind a seeded account can afford, cheapest first.
std::vector<gs::Params> NodeTables(const server::Settings& settings) {
    std::vector<const server::TableSetting*> fours;
    for (const auto& t : settings.tables[static_cast<int>(server::TableMode::Classic)]) {
        if (t.totalPlayer == 4 && t.boot * 100 <= 10000) {
            fours.push_back(&t);
        }
    }
    std::sort(fours.begin(), fours.end(), [](auto* x, auto* y) { return x->boot < y->boot; });
    std::vector<gs::Params> tables;
    for (const server::TableSetting* four : fours) tables.push_back(SeatRequest(settings, *four));
    return tables;
}

std::optional<server::Settings> BenchSettings(std::optional<fs::path>* configPath = nullptr) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    auto path = FindUpwards(self.parent_path(), fs::path("config") / "ludo-server.toml");
    auto settings = path ? server::LoadSettings(path->string()) : server::ParseSettings("");
    if (!settings) {
        std::fprintf(stderr, "settings: %s\n", settings.Error().c_str());
        return std::nullopt;
    }
    if (configPath != nullptr) {
        *configPath = path;
    }
    return *settings;
}

// CPU seconds so far of the processes named `comm` that descend from this one (the services a cluster
// run starts: "nats-server", and "postgres" with its backends).
double DescendantsCpuSeconds(const std::string& comm) {
    std::map<pid_t, std::pair<pid_t, std::string>> processes;  // pid -> parent, name
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream in(it->path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        int parent = 0;
        if (std::sscanf(text.c_str() + close + 2, "%*c %d", &parent) == 1) {
            processes[std::stoi(name)] = {parent, text.substr(open + 1, close - open - 1)};
        }
    }
    double seconds = 0;
    for (const auto& [pid, info] : processes) {
        if (info.second != comm) {
            continue;
        }
        for (pid_t up = info.first; up > 1;) {
            if (up == ::getpid()) {
                seconds += CpuSeconds(pid);
                break;
            }
            auto found = processes.find(up);
            up = found == processes.end() ? 0 : found->second.first;
        }
    }
    return seconds;
}

// One client of a generator share: "NAME TOKEN PORT NODE TABLE" a line.
struct ShareLine {
    Account account;
    uint16_t port = 0;
    size_t node = 0;
    size_t table = 0;
};

// A generator process: signs in its share, drives its rooms, and measures when told. Talks to the
// coordinator over its standard input and output (one line each way a step).
int RunGeneratorShare(const fs::path& sharePath, int concurrency, double rate, int generatorThreads, int nodes,
                      bool timeline) {
    auto settings = BenchSettings();
    if (!settings) {
        return 1;
    }
    const std::vector<gs::Params> tables = NodeTables(*settings);
    std::vector<ShareLine> share;
    {
        std::ifstream in(sharePath);
        ShareLine line;
        unsigned port = 0;
        while (in >> line.account.name >> line.account.token >> port >> line.node >> line.table) {
            line.port = static_cast<uint16_t>(port);
            if (line.table >= tables.size()) {
                std::fprintf(stderr, "a share names a table this generator does not know\n");
                return 1;
            }
            share.push_back(line);
        }
    }
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < share.size() + 64) {
        std::fprintf(stderr, "open-file limit %llu is too low for a share of %zu clients: use more processes\n",
                     static_cast<unsigned long long>(limit.rlim_cur), share.size());
        return 1;
    }
    ::signal(SIGPIPE, SIG_IGN);

    asio::io_context io(1);
    Stats signInStats;
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < generatorThreads; ++i) {
        workers.push_back(std::make_unique<Worker>());
        workers.back()->stats.timeline = timeline;
        workers.back()->stats.perNode.resize(static_cast<size_t>(nodes));
    }
    std::atomic<double> currentRate{rate};
    std::atomic<bool> stop{false};
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    for (auto& worker : workers) {
        guards.push_back(asio::make_work_guard(worker->io));
        Worker* w = worker.get();
        asio::co_spawn(w->io, Drive(*w, currentRate, stop), asio::detached);
        w->thread = std::thread([w] { w->io.run(); });
    }

    // Connect and log in (in waves), then take the seats of each table kind in the clients' order.
    std::vector<std::shared_ptr<Player>> players;
    for (const ShareLine& line : share) {
        players.push_back(std::make_shared<Player>(io, line.account, signInStats));
        players.back()->node = line.node;
    }
    std::vector<char> ok(players.size(), 0);
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            size_t next = 0;
            size_t active = 0;
            asio::steady_timer wake(io, Clock::time_point::max());
            while (next < players.size() || active > 0) {
                while (next < players.size() && active < static_cast<size_t>(concurrency)) {
                    const size_t i = next++;
                    ++active;
                    asio::co_spawn(
                        io,
                        [&, i]() -> asio::awaitable<void> {
                            const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), share[i].port);
                            ok[i] = co_await players[i]->Connect(endpoint) ? 1 : 0;
                            --active;
                            wake.cancel();
                        },
                        asio::detached);
                }
                co_await wake.async_wait(kTuple);
            }
            // One walker per table kind; a client's join overlaps the next client's ask.
            size_t walking = tables.size();
            size_t joining = 0;
            for (size_t t = 0; t < tables.size(); ++t) {
                asio::co_spawn(
                    io,
                    [&, t]() -> asio::awaitable<void> {
                        for (size_t i = 0; i < players.size(); ++i) {
                            if (share[i].table != t || !ok[i]) {
                                continue;
                            }
                            const bool asked = co_await players[i]->AskTable(tables[t]);
                            if (!asked) {
                                ok[i] = 0;
                                continue;
                            }
                            ++joining;
                            asio::co_spawn(
                                io,
                                [&, i]() -> asio::awaitable<void> {
                                    ok[i] = co_await players[i]->JoinTable() ? 1 : 0;
                                    --joining;
                                    wake.cancel();
                                },
                                asio::detached);
                        }
                        --walking;
                        wake.cancel();
                    },
                    asio::detached);
            }
            while (walking > 0 || joining > 0) {
                co_await wake.async_wait(kTuple);
            }
        },
        asio::detached);
    io.run();

    // Rooms by id (ids are unique over the nodes of a cluster; names only per node), onto the threads.
    std::map<int32_t, std::unique_ptr<Room>> rooms;
    size_t seated = 0;
    for (size_t i = 0; i < players.size(); ++i) {
        if (!ok[i]) {
            continue;
        }
        auto& room = rooms[players[i]->roomId];
        if (!room) {
            room = std::make_unique<Room>();
            room->id = players[i]->roomId;
        }
        room->players.push_back(players[i]);
        ++seated;
    }
    size_t oneNodeRooms = 0;
    size_t nextWorker = 0;
    for (auto& [id, room] : rooms) {
        bool spread = false;
        for (auto& p : room->players) {
            spread = spread || p->node != room->players.front()->node;
        }
        oneNodeRooms += spread ? 0 : 1;
        Worker& worker = *workers[nextWorker++ % workers.size()];
        for (auto& p : room->players) {
            p->MoveTo(worker.io, worker.stats);
        }
        Room* r = room.get();
        OnWorker(worker, [r](Worker& w) {
            w.rooms.push_back(r);
            for (auto& p : r->players) {
                p->room = r;
                asio::co_spawn(w.io, p->ReadLoop(), asio::detached);
            }
        });
    }
    std::printf("seated %zu failed %zu rooms %zu one-node-rooms %zu\n", seated, players.size() - seated, rooms.size(),
                oneNodeRooms);
    std::fflush(stdout);

    // "measure START_NS SECONDS RESULTS": the window on the steady clock, and where the figures go.
    long long startNs = 0;
    int seconds = 0;
    char resultPath[4096] = {};
    if (std::scanf("measure %lld %d %4095s", &startNs, &seconds, resultPath) != 3) {
        std::fprintf(stderr, "the coordinator sent no measurement\n");
        return 1;
    }
    const auto start = Clock::time_point(std::chrono::nanoseconds(startNs));
    std::this_thread::sleep_until(start);
    for (auto& worker : workers) {
        OnWorker(*worker, [start](Worker& w) {
            for (auto& l : w.stats.perNode) {
                l.clear();
            }
            w.stats.latenciesMs.clear();
            w.stats.perSecond.clear();
            w.stats.framesIn = w.stats.framesOut = 0;
            w.stats.measureStart = start;
            w.stats.measuring = true;
        });
    }
    const double cpuAtStart = CpuSeconds(::getpid());
    std::this_thread::sleep_until(start + std::chrono::seconds(seconds));
    std::ofstream out(resultPath);
    size_t held = 0;
    uint64_t framesIn = 0;
    std::vector<std::vector<double>> perNode(static_cast<size_t>(nodes));
    std::vector<std::vector<double>> perSecond;
    for (auto& worker : workers) {
        OnWorker(*worker, [&](Worker& w) {
            w.stats.measuring = false;
            framesIn += w.stats.framesIn;
            for (size_t n = 0; n < perNode.size(); ++n) {
                perNode[n].insert(perNode[n].end(), w.stats.perNode[n].begin(), w.stats.perNode[n].end());
            }
            if (perSecond.size() < w.stats.perSecond.size()) {
                perSecond.resize(w.stats.perSecond.size());
            }
            for (size_t i = 0; i < w.stats.perSecond.size(); ++i) {
                perSecond[i].insert(perSecond[i].end(), w.stats.perSecond[i].begin(), w.stats.perSecond[i].end());
            }
            for (Room* room : w.rooms) {
                for (auto& p : room->players) {
                    held += p->open ? 1 : 0;
                }
            }
        });
    }
    // "held H frames F cpu C", then "NODE MS" for every delivery and "s SECOND MS" with --timeline.
    out << "held " << held << " frames " << framesIn << " cpu " << (CpuSeconds(::getpid()) - cpuAtStart) << "\n";
    char number[64];
    for (size_t n = 0; n < perNode.size(); ++n) {
        for (double ms : perNode[n]) {
            std::snprintf(number, sizeof number, "%zu %.4f\n", n, ms);
            out << number;
        }
    }
    for (size_t second = 0; second < perSecond.size(); ++second) {
        for (double ms : perSecond[second]) {
            std::snprintf(number, sizeof number, "s %zu %.4f\n", second, ms);
            out << number;
        }
    }
    out.close();
    std::printf("done\n");
    std::fflush(stdout);
    // Holds the connections until the coordinator has read every share's figures.
    char quit[16] = {};
    if (std::scanf("%15s", quit) != 1) {
        quit[0] = '\0';
    }
    stop = true;
    guards.clear();
    for (auto& worker : workers) {
        worker->io.stop();
        worker->thread.join();
    }
    rooms.clear();
    players.clear();
    workers.clear();
    return 0;
}

// A generator process started by the coordinator: its pid and the two ends of its lines.
struct Share {
    pid_t pid = -1;
    FILE* to = nullptr;    // its standard input
    FILE* from = nullptr;  // its standard output
    size_t clients = 0;
    fs::path results;
};

bool StartShare(Share& share, const fs::path& self, const std::vector<std::string>& options,
                const std::vector<int>& cpus) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) {
        return false;
    }
    share.pid = ::fork();
    if (share.pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        PinTo(cpus);
        std::vector<std::string> args = {self.string()};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execv(self.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    share.to = ::fdopen(in[1], "w");
    share.from = ::fdopen(out[0], "r");
    return share.pid > 0 && share.to != nullptr && share.from != nullptr;
}

std::string ReadLine(FILE* from) {
    char line[512] = {};
    if (std::fgets(line, sizeof line, from) == nullptr) {
        return "";
    }
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

int RunNodes(const NodesRun& run) {
    std::optional<fs::path> configPath;
    auto settings = BenchSettings(&configPath);
    if (!settings) {
        return 1;
    }
    const std::vector<gs::Params> tables = NodeTables(*settings);
    if (tables.empty()) {
        std::fprintf(stderr, "no four-seat classic table in the settings\n");
        return 1;
    }
    ::signal(SIGPIPE, SIG_IGN);
    // The servers' open-file limit is ours: as high as allowed.
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    const size_t perNodeClients = (static_cast<size_t>(run.clients) + run.nodes - 1) / static_cast<size_t>(run.nodes);
    if (limit.rlim_cur < perNodeClients + 256) {
        std::fprintf(stderr,
                     "open-file limit %llu is too low for %zu clients on one server (its bus, store and files "
                     "need some too): use more nodes or fewer clients\n",
                     static_cast<unsigned long long>(limit.rlim_cur), perNodeClients);
        return 1;
    }

    const fs::path dataDir = fs::temp_directory_path() / ("ludo-load-" + server::store::RandomToken(6));
    std::string storeUrl;
    std::string busUrl;
    if (run.nodes > 1) {
        auto scratch = servicetest::MakeScratchStore(servicetest::StoreKind::Postgres);
        std::string why = scratch.skipReason;
        if (why.empty()) {
            busUrl = servicetest::SharedNatsUrl(why);
        }
        if (!why.empty()) {
            std::fprintf(stderr, "several nodes need PostgreSQL and NATS: %s\n", why.c_str());
            return 1;
        }
        storeUrl = scratch.location;
    }
    const auto seedStart = Clock::now();
    std::vector<Account> accounts = SeedAccounts(dataDir, run.clients, "load", 7000000000LL, 10000, storeUrl);
    if (!WriteUncappedSettings(configPath, dataDir / "server.toml")) {
        std::fprintf(stderr, "cannot write the server's settings\n");
        return 1;
    }
    std::printf("seeded %d accounts in %.1f s; %d node(s), %zu table kinds, %d generator process(es) of %d thread(s)\n",
                run.clients, std::chrono::duration<double>(Clock::now() - seedStart).count(), run.nodes, tables.size(),
                run.processes, run.generatorThreads);
    std::fflush(stdout);

    std::vector<pid_t> pids;
    std::vector<uint16_t> ports;
    auto stopNodes = [&] {
        for (pid_t p : pids) {
            ::kill(p, SIGTERM);
        }
        for (pid_t p : pids) {
            ::waitpid(p, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(dataDir, ec);
    };
    for (int n = 0; n < run.nodes; ++n) {
        const std::string name = "n" + std::to_string(n + 1);
        std::vector<std::string> cluster;
        fs::path nodeDir = dataDir;
        if (run.nodes > 1) {
            cluster = {"--store", storeUrl, "--node", name, "--bus", busUrl};
            // Each node its own folder, the same uncapped settings (and so one key file).
            nodeDir = dataDir / name;
            std::error_code ec;
            fs::create_directories(nodeDir, ec);
            fs::copy_file(dataDir / "server.toml", nodeDir / "server.toml", fs::copy_options::overwrite_existing, ec);
        }
        uint16_t port = 0;
        const pid_t pid = StartServer(run.binary, nodeDir, port, run.threads, run.serverCpus, cluster);
        if (pid < 0) {
            stopNodes();
            return 1;
        }
        pids.push_back(pid);
        ports.push_back(port);
    }
    if (run.nodes > 1) {
        // Every node hears the others' heartbeats before the tables are asked for.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }

    // Whole groups of four to each process; every client's node and table kind fixed by its index.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const size_t groups = accounts.size() / 4;
    std::vector<Share> shares(static_cast<size_t>(run.processes));
    const auto connectStart = Clock::now();
    size_t seated = 0, failed = 0, roomCount = 0, oneNodeRooms = 0;
    bool started = true;
    for (size_t k = 0; k < shares.size() && started; ++k) {
        const size_t from = groups * k / shares.size() * 4;
        const size_t to = groups * (k + 1) / shares.size() * 4;
        const fs::path sharePath = dataDir / ("share-" + std::to_string(k) + ".txt");
        {
            std::ofstream out(sharePath);
            for (size_t i = from; i < to; ++i) {
                out << accounts[i].name << ' ' << accounts[i].token << ' ' << ports[i % ports.size()] << ' '
                    << i % ports.size() << ' ' << (i / 4) % tables.size() << '\n';
            }
        }
        shares[k].clients = to - from;
        shares[k].results = dataDir / ("results-" + std::to_string(k) + ".txt");
        const std::vector<std::string> options = {"--share",
                                                  sharePath.string(),
                                                  "--nodes",
                                                  std::to_string(run.nodes),
                                                  "--rate",
                                                  std::to_string(run.rate),
                                                  "--concurrency",
                                                  std::to_string(run.concurrency),
                                                  "--generator-threads",
                                                  std::to_string(run.generatorThreads)};
        std::vector<std::string> withTimeline = options;
        if (run.timeline) {
            withTimeline.push_back("--timeline");
        }
        // One process after the other: the seats of a table kind are asked for in one order.
        started = StartShare(shares[k], self, withTimeline, run.generatorCpus);
        const std::string line = started ? ReadLine(shares[k].from) : "";
        size_t s = 0, f = 0, r = 0, o = 0;
        if (std::sscanf(line.c_str(), "seated %zu failed %zu rooms %zu one-node-rooms %zu", &s, &f, &r, &o) != 4) {
            std::fprintf(stderr, "generator process %zu did not sign in its clients\n", k);
            started = false;
            break;
        }
        seated += s;
        failed += f;
        roomCount += r;
        oneNodeRooms += o;
    }
    auto stopShares = [&] {
        for (Share& share : shares) {
            if (share.to != nullptr) {
                std::fprintf(share.to, "quit\n");
                std::fclose(share.to);
                share.to = nullptr;
            }
        }
        for (Share& share : shares) {
            if (share.pid > 0) {
                ::waitpid(share.pid, nullptr, 0);
            }
            if (share.from != nullptr) {
                std::fclose(share.from);
            }
        }
    };
    if (!started) {
        stopShares();
        stopNodes();
        return 1;
    }
    std::printf("signed in and seated %zu clients (%zu failed) in %.1f s; %zu rooms, %zu of them on one node only\n",
                seated, failed, std::chrono::duration<double>(Clock::now() - connectStart).count(), roomCount,
                oneNodeRooms);
    std::fflush(stdout);

    // One window for every process, on the machine's steady clock.
    const auto start = Clock::now() + std::chrono::seconds(run.warmup);
    for (Share& share : shares) {
        std::fprintf(share.to, "measure %lld %d %s\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count()),
                     run.seconds, share.results.c_str());
        std::fflush(share.to);
    }
    std::this_thread::sleep_until(start);
    std::vector<double> cpuAtStart;
    for (pid_t pid : pids) {
        cpuAtStart.push_back(CpuSeconds(pid));
    }
    const double busAtStart = DescendantsCpuSeconds("nats-server");
    const double storeAtStart = DescendantsCpuSeconds("postgres");
    std::this_thread::sleep_until(start + std::chrono::seconds(run.seconds));
    std::vector<double> nodeCpu;
    for (size_t n = 0; n < pids.size(); ++n) {
        nodeCpu.push_back((CpuSeconds(pids[n]) - cpuAtStart[n]) / run.seconds);
    }
    const double busCpu = (DescendantsCpuSeconds("nats-server") - busAtStart) / run.seconds;
    const double storeCpu = (DescendantsCpuSeconds("postgres") - storeAtStart) / run.seconds;
    std::vector<long> nodeRss;
    for (pid_t pid : pids) {
        nodeRss.push_back(ResidentKb(pid));
    }
    const std::string load = LoadAverage();

    // The shares' figures, merged.
    std::vector<std::vector<double>> perNode(pids.size());
    std::vector<std::vector<double>> perSecond;
    size_t held = 0;
    double frames = 0, generatorCpu = 0;
    for (size_t k = 0; k < shares.size(); ++k) {
        if (ReadLine(shares[k].from) != "done") {
            std::fprintf(stderr, "generator process %zu did not measure\n", k);
            continue;
        }
        std::ifstream in(shares[k].results);
        std::string word;
        size_t h = 0;
        double f = 0, c = 0;
        in >> word >> h >> word >> f >> word >> c;
        held += h;
        frames += f;
        generatorCpu += c;
        std::string first;
        while (in >> first) {
            if (first == "s") {
                size_t second = 0;
                double ms = 0;
                in >> second >> ms;
                if (perSecond.size() <= second) {
                    perSecond.resize(second + 1);
                }
                perSecond[second].push_back(ms);
                continue;
            }
            double ms = 0;
            in >> ms;
            const size_t n = static_cast<size_t>(std::stoul(first));
            if (n < perNode.size()) {
                perNode[n].push_back(ms);
            }
        }
    }
    stopShares();
    std::vector<double> all;
    for (auto& l : perNode) {
        all.insert(all.end(), l.begin(), l.end());
    }
    for (size_t second = 0; second < perSecond.size(); ++second) {
        auto& bucket = perSecond[second];
        const double top = bucket.empty() ? 0 : *std::max_element(bucket.begin(), bucket.end());
        std::printf("second %zu: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", second, Percentile(bucket, 0.5),
                    Percentile(bucket, 0.99), top);
    }
    const double expected = run.rate * static_cast<double>(roomCount) * 4;
    const double top = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
    double serverCpu = 0;
    for (double c : nodeCpu) {
        serverCpu += c;
    }
    std::printf(
        "nodes %d, clients %zu (held %zu), %.2f updates/room/s: deliveries/s %.0f (of %.0f; all frames %.0f/s), "
        "p50 %.2f ms, p99 %.2f ms, max %.2f ms; servers' cpu %.0f%% of a core in all (bus %.0f%%, store %.0f%%); "
        "generator cpu %.0f%% over %d process(es); load average %s\n",
        run.nodes, seated, held, run.rate, static_cast<double>(all.size()) / run.seconds, expected,
        frames / run.seconds, Percentile(all, 0.5), Percentile(all, 0.99), top, serverCpu * 100, busCpu * 100,
        storeCpu * 100, generatorCpu / run.seconds * 100, run.processes, load.c_str());
    for (size_t n = 0; n < perNode.size(); ++n) {
        std::printf("node n%zu: deliveries/s %.0f to its clients, p50 %.2f ms, p99 %.2f ms; cpu %.0f%% of a core, rss "
                    "%.1f MB\n",
                    n + 1, static_cast<double>(perNode[n].size()) / run.seconds, Percentile(perNode[n], 0.5),
                    Percentile(perNode[n], 0.99), nodeCpu[n] * 100, static_cast<double>(nodeRss[n]) / 1024);
    }
    std::fflush(stdout);
    stopNodes();
    return 0;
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
    int nodes = 0;
    int generatorProcesses = 1;
    std::string sharePath;
    app.add_option("--nodes", nodes,
                   "servers as nodes of a cluster on PostgreSQL and NATS (1: one server, same mode); client i on "
                   "node i % N")
        ->check(CLI::Range(1, 16));
    app.add_option("--generator-processes", generatorProcesses,
                   "generator processes the clients are split over (each within its own open-file limit)")
        ->check(CLI::Range(1, 64));
    app.add_option("--share", sharePath, "")->group("");  // a generator process of --nodes: its clients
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
    if (!sharePath.empty()) {
        return RunGeneratorShare(sharePath, concurrency, rate, generatorThreads, std::max(1, nodes), timeline);
    }
    if (nodes > 0 || generatorProcesses > 1) {
        if (search || holdSearch) {
            std::fprintf(stderr, "--nodes and --generator-processes measure one figure: no --search\n");
            return 2;
        }
        NodesRun run;
        run.nodes = std::max(1, nodes);
        run.processes = generatorProcesses;
        run.clients = clients;
        run.seconds = seconds;
        run.warmup = warmup;
        run.concurrency = concurrency;
        run.rate = rate;
        run.threads = threads;
        run.generatorThreads = generatorThreads;
        run.serverCpus = serverCpus;
        run.generatorCpus = generatorCpus;
        const fs::path exe = fs::read_symlink("/proc/self/exe");
        run.binary = serverPath.empty() ? exe.parent_path() / "ludo-server" : fs::path(serverPath);
        run.timeline = timeline;
        return RunNodes(run);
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
    std::vector<Account> accounts = SeedAccounts(dataDir, clients, "load", 7000000000LL, 10000);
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
    const gs::Params table = SeatRequest(*settings, *four);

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
