/*
 * Gives tests the outside services they need: scratch SQLite paths, schemas in a private
 * PostgreSQL cluster, a NATS server, and a TCP forwarder whose connections can be cut. The cluster
 * and the NATS server are each started by the first test that asks and then shared until the test
 * program exits; a start that fails is remembered as a skip reason and not tried again. Both run
 * through ChildProcess, which forks the program, sends its output to a log file and reaps it by
 * polling. TcpForwarder works apart from these: one thread owns its connected sockets, and other
 * threads steer it through flags and a wake-up pipe.
 */
#include "tests/support/Services.h"

#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

namespace servicetest {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Ten characters out of 36, drawn from one generator per test program that is seeded from the
// system, so test programs running side by side get different names. The mutex is there because
// tests may ask from several threads.
std::string RandomSuffix() {
    static std::mt19937_64 rng(std::random_device{}());
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const char* digits = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    for (int i = 0; i < 10; ++i) out += digits[rng() % 36];
    return out;
}

// The newest installed PostgreSQL server's program folder, or empty.
fs::path PostgresBinDir() {
    if (const char* given = std::getenv("LUDO_PG_BINDIR"); given != nullptr && *given != '\0') {
        // A folder given by the environment is final: without initdb in it the result is empty,
        // and the installed versions are not searched.
        return fs::exists(fs::path(given) / "initdb") ? fs::path(given) : fs::path();
    }
    fs::path best;
    std::error_code ec;
    // With the error code overload a missing folder gives an empty loop instead of an exception,
    // so the result is then the empty path.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const fs::path bin = entry.path() / "bin";
        if (fs::exists(bin / "initdb", ec) && fs::exists(bin / "postgres", ec) && bin > best) best = bin;
    }
    return best;
}

// Searches PATH and then a few system folders that a user's PATH often leaves out, and returns the
// first executable match or an empty path. The full path matters because ChildProcess::Start uses
// execv, which does no search of its own.
fs::path FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    dirs += ":/usr/sbin:/sbin:/usr/local/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// Runs a program to its end and returns its exit status. -1 stands for a failed fork, death by a
// signal, or a timeout, after which the child is killed.
int RunAndWait(ChildProcess& child, const std::vector<std::string>& argv, const std::string& log,
               const std::string& user, double timeoutSeconds) {
    if (!child.Start(argv, log, user)) return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(timeoutSeconds * 1000));
    while (child.Running()) {
        if (Clock::now() > deadline) return child.Stop(SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Running() has already reaped the child here, so Stop(0) sends nothing, does not wait and
    // just hands back the recorded status.
    return child.Stop(0);
}

// One throwaway PostgreSQL server for the whole test program, with its data, logs and socket in a
// single temporary folder. Tests are kept apart by schemas, which are far cheaper to make than
// clusters.
class PostgresCluster {
  public:
    static PostgresCluster& Shared() {
        static PostgresCluster cluster;
        return cluster;
    }
    ~PostgresCluster() {
        // SIGINT asks PostgreSQL for a fast shutdown, which drops open sessions instead of waiting
        // for them. The server has to be gone before its folder is removed.
        if (server_.Running()) server_.Stop(SIGINT, 20);
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // Starts the cluster on first call; the reason it cannot, or empty.
    std::string Ensure() {
        std::lock_guard lock(mutex_);
        // Either outcome is final: later callers get the same answer at once, without another wait
        // of up to 30 s for a server that does not come up.
        if (started_ || !failure_.empty()) return failure_;
        failure_ = Start();
        started_ = failure_.empty();
        return failure_;
    }

    // The encoded option sets search_path for each connection made with this URI: for schema t_abc
    // the server sees -csearch_path=t_abc, so unqualified table names land in that schema. Valid
    // only after Ensure() has succeeded, since port_ is set there.
    std::string Uri(const std::string& schema) const {
        return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/postgres?options=-csearch_path%3D" +
               schema;
    }

    // Runs one statement through psql, true when it exits with 0. It must not take mutex_: Start()
    // calls it while Ensure() holds that lock, and a std::mutex cannot be locked twice by one
    // thread.
    bool Sql(const std::string& sql) {
        ChildProcess psql;
        return RunAndWait(psql,
                          {(bin_ / "psql").string(), "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p",
                           std::to_string(port_), "-U", "postgres", "-d", "postgres", "-c", sql},
                          (dir_ / "psql.log").string(), "", 30) == 0;
    }

  private:
    std::string Start() {
        bin_ = PostgresBinDir();
        if (bin_.empty()) {
            return "PostgreSQL's server programs (initdb, postgres) are not installed; scripts/install-deps "
                   "installs them";
        }
        // initdb and postgres refuse to run as root, so under root both are started as the
        // `postgres` system user, who must then own the folder they write to.
        const bool root = ::geteuid() == 0;
        const passwd* pg = root ? ::getpwnam("postgres") : nullptr;
        if (root && pg == nullptr) return "running as root but there is no `postgres` system user to run PostgreSQL";
        char pattern[] = "/tmp/ludo-pg-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return "cannot make a temporary folder";
        // Set before the steps that can still fail, so that the destructor removes the folder
        // after a failed start too.
        dir_ = pattern;
        if (root && ::chown(dir_.c_str(), pg->pw_uid, pg->pw_gid) != 0) return "cannot hand the folder to postgres";
        const std::string user = root ? "postgres" : "";
        const fs::path data = dir_ / "data";
        ChildProcess initdb;
        if (RunAndWait(initdb,
                       {(bin_ / "initdb").string(), "-D", data.string(), "-U", "postgres", "-A", "trust", "-E",
                        "UTF8", "--locale=C", "--no-sync"},
                       (dir_ / "initdb.log").string(), user, 120) != 0) {
            return "initdb failed (see " + (dir_ / "initdb.log").string() + ")";
        }
        port_ = FreeLoopbackPort();
        // Durability is not wanted from a cluster that is deleted at the end: no syncs.
        if (!server_.Start({(bin_ / "postgres").string(), "-D", data.string(), "-p", std::to_string(port_), "-c",
                            "listen_addresses=127.0.0.1", "-c", "unix_socket_directories=" + dir_.string(), "-c",
                            "fsync=off", "-c", "synchronous_commit=off", "-c", "full_page_writes=off", "-c",
                            "max_connections=200"},
                           (dir_ / "postgres.log").string(), user)) {
            return "cannot start postgres";
        }
        // A started process does not yet accept connections, so a real query is tried every 100
        // ms. Looking at Running() first reports a server that died right away instead of waiting
        // out the 30 s.
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            if (!server_.Running()) return "postgres stopped at once (see " + (dir_ / "postgres.log").string() + ")";
            if (Sql("SELECT 1")) return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "postgres did not accept connections within 30 s";
    }

    std::mutex mutex_;
    bool started_ = false;
    std::string failure_;
    fs::path bin_;
    fs::path dir_;
    unsigned short port_ = 0;
    ChildProcess server_;
};

// The NATS counterpart of PostgresCluster: one server per test program, started on first use and
// stopped at exit, with a log file in the temporary folder as its only file here.
class NatsServer {
  public:
    static NatsServer& Shared() {
        static NatsServer nats;
        return nats;
    }
    ~NatsServer() {
        if (server_.Running()) server_.Stop(SIGTERM, 10);
        std::error_code ec;
        if (!log_.empty()) fs::remove(log_, ec);
    }
    // Fills `url` only when the server is up; after a failure it is left as the caller passed it
    // and the reason is returned.
    std::string Ensure(std::string& url) {
        std::lock_guard lock(mutex_);
        if (!started_ && failure_.empty()) {
            failure_ = Start();
            started_ = failure_.empty();
        }
        if (started_) url = "nats://127.0.0.1:" + std::to_string(port_);
        return failure_;
    }

  private:
    std::string Start() {
        const fs::path program = FindProgram("nats-server");
        if (program.empty()) return "nats-server is not installed; scripts/install-deps installs it";
        port_ = FreeLoopbackPort();
        log_ = (fs::temp_directory_path() / ("ludo-nats-" + RandomSuffix() + ".log")).string();
        if (!server_.Start({program.string(), "-a", "127.0.0.1", "-p", std::to_string(port_)}, log_)) {
            return "cannot start nats-server";
        }
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            if (!server_.Running()) return "nats-server stopped at once (see " + log_ + ")";
            // The server counts as up once its port accepts a TCP connection; nothing is sent.
            // Each try takes a new socket, closed again whatever the outcome.
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(port_);
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            ::close(fd);
            if (up) return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "nats-server did not listen within 20 s";
    }

    std::mutex mutex_;
    bool started_ = false;
    std::string failure_;
    std::string log_;
    unsigned short port_ = 0;
    ChildProcess server_;
};

}  // namespace

const char* StoreKindName(StoreKind kind) { return kind == StoreKind::Postgres ? "postgres" : "sqlite"; }

// Deletes the SQLite database together with its write-ahead log and shared-memory files; those
// that do not exist are passed over. A PostgreSQL schema is left alone, as it goes with the
// cluster's folder at exit.
void ScratchStore::Remove() const {
    if (kind != StoreKind::Sqlite || location.empty()) return;
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(location + suffix, ec);
}

// For SQLite this only picks an unused name and creates no file. For PostgreSQL it makes a new
// schema in the shared cluster; when that cannot be done, skipReason is set and location stays
// unset.
ScratchStore MakeScratchStore(StoreKind kind) {
    ScratchStore store;
    store.kind = kind;
    if (kind == StoreKind::Sqlite) {
        store.location = (fs::temp_directory_path() / ("ludo-store-" + RandomSuffix() + ".db")).string();
        return store;
    }
    PostgresCluster& cluster = PostgresCluster::Shared();
    store.skipReason = cluster.Ensure();
    if (!store.skipReason.empty()) return store;
    // The prefix makes the name start with a letter, and the suffix has only lower-case letters
    // and digits, so it needs no quoting in SQL and no escaping in the URI.
    const std::string schema = "t_" + RandomSuffix();
    if (!cluster.Sql("CREATE SCHEMA " + schema)) {
        store.skipReason = "cannot make a schema in the test cluster";
        return store;
    }
    store.location = cluster.Uri(schema);
    return store;
}

// Returns the URL of the shared server, or an empty string with `skipReason` saying why there is
// none.
std::string SharedNatsUrl(std::string& skipReason) {
    std::string url;
    skipReason = NatsServer::Shared().Ensure(url);
    return url;
}

ChildProcess::~ChildProcess() {
    if (Running()) Stop(SIGKILL, 5);
}

// Forks and executes argv[0], which must be a path. True means only that the fork worked: a
// program that cannot be executed shows up later as exit status 127. `runAsUser` has an effect
// only under root. Linux ties the death signal set below to the forking thread, so call this from
// a thread that outlives the child.
bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& logFile,
                         const std::string& runAsUser) {
    const passwd* user = (!runAsUser.empty() && ::geteuid() == 0) ? ::getpwnam(runAsUser.c_str()) : nullptr;
    const uid_t uid = user != nullptr ? user->pw_uid : 0;
    const gid_t gid = user != nullptr ? user->pw_gid : 0;
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Opened before the change of user, so the log may lie where only the caller can write.
        // O_CLOEXEC closes these two descriptors at the exec, while the copies made by dup2 stay
        // open as the standard streams.
        int out = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out >= 0) {
            if (user != nullptr) (void)::fchown(out, uid, gid);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        if (in >= 0) ::dup2(in, STDIN_FILENO);
        if (user != nullptr) {
            // The group goes first, because after setuid the process no longer has the right to
            // change it. Exit status 126 marks a failure here and 125 one of the chdir below.
            if (::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(126);
            if (::chdir("/tmp") != 0) ::_exit(125);
        }
        // The service dies with the test program, even when that one crashes (set after the change of
        // user, which clears it).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died between the fork and the prctl call would send no signal any more.
        // The child then has another parent, which this comparison notices.
        if (::getppid() != parent) ::_exit(127);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    pid_ = pid;
    return true;
}

// Polls without blocking, and also reaps: the call that finds the child ended records its exit
// status (-1 for death by a signal) and clears pid_, so that no later signal goes to a process id
// the system may have reused.
bool ChildProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return false;
    }
    return true;
}

// Sends `signal` (0 sends none), waits for the end and returns the exit status. A child still
// running after the timeout is killed and gives -1. When the child was reaped earlier, the
// recorded status comes back at once.
int ChildProcess::Stop(int signal, double timeoutSeconds) {
    if (pid_ > 0 && signal != 0) ::kill(pid_, signal);
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(timeoutSeconds * 1000));
    while (Running()) {
        if (Clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            exitStatus_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exitStatus_;
}

// Binding to port 0 lets the system pick a free port, which getsockname then reads back. The
// socket is closed before returning so that the server can bind the number itself; the port is not
// held for the caller.
unsigned short FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// The byte in the pipe wakes Loop() from its poll at once. The thread must be joined before the
// descriptors are closed, because it uses them until it returns.
TcpForwarder::~TcpForwarder() {
    stopping_ = true;
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    for (int fd : {listener_, wake_[0], wake_[1]}) {
        if (fd >= 0) ::close(fd);
    }
}

// The listener is bound and listening before the thread starts, so port_ is known and clients can
// connect as soon as this returns true. The target is contacted only when a client comes. After a
// failure the destructor closes what was opened.
bool TcpForwarder::Start(unsigned short targetPort) {
    target_ = targetPort;
    if (::pipe(wake_) != 0) return false;
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 16) != 0) {
        return false;
    }
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Loop(); });
    return true;
}

// Only sets the flag and wakes the thread, so connections may still be open for a moment after
// this returns. Loop() then closes them and the listener, and later connection attempts find
// nobody listening.
void TcpForwarder::Cut() {
    cut_ = true;
    (void)!::write(wake_[1], "x", 1);
}

void TcpForwarder::Loop() {
    // Pairs of connected sockets: [i] and [i ^ 1] forward to each other.
    std::vector<int> ends;
    auto closeAll = [&] {
        for (int fd : ends) ::close(fd);
        ends.clear();
    };
    while (!stopping_) {
        if (cut_) {
            closeAll();
            if (listener_ >= 0) {
                ::close(listener_);
                listener_ = -1;
            }
        }
        // Built anew each turn because `ends` changes. Index 0 is the pipe, 1 the listener while
        // it is open, and the connections follow from `first`: with a listener first is 2, so
        // fds[5] is ends[3], whose partner is ends[3 ^ 1] = ends[2].
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}};
        if (listener_ >= 0) fds.push_back({listener_, POLLIN, 0});
        const size_t first = fds.size();
        for (int fd : ends) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 200) < 0) continue;
        if (fds[0].revents != 0) {
            char drained[16];
            (void)!::read(wake_[0], drained, sizeof drained);
            // Back to the top, so that stopping_ and cut_ are looked at before any more data is
            // forwarded.
            continue;
        }
        if (listener_ >= 0 && (fds[1].revents & POLLIN) != 0) {
            int in = ::accept(listener_, nullptr, nullptr);
            int out = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(target_);
            if (in >= 0 && out >= 0 && ::connect(out, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                ends.push_back(in);
                ends.push_back(out);
            } else {
                if (in >= 0) ::close(in);
                if (out >= 0) ::close(out);
            }
            // `ends` may have grown and no longer match `fds`, so the other sockets wait for the
            // next turn. Nothing is lost, as poll reports unread data again.
            continue;
        }
        std::vector<size_t> broken;
        for (size_t i = first; i < fds.size(); ++i) {
            // Any event counts, not just POLLIN: a hang-up or an error is reported unasked, and
            // the read below then returns what is left or fails.
            if (fds[i].revents == 0) continue;
            const size_t end = i - first;
            char buffer[16384];
            const ssize_t got = ::read(ends[end], buffer, sizeof buffer);
            bool ok = got > 0;
            // A write may take only part of the data, so it repeats until all `got` bytes are
            // passed on. End of input, a read error or a failed write ends the pair in both
            // directions.
            for (ssize_t sent = 0; ok && sent < got;) {
                const ssize_t n = ::write(ends[end ^ 1], buffer + sent, static_cast<size_t>(got - sent));
                ok = n > 0;
                sent += n > 0 ? n : 0;
            }
            // Clearing the lowest bit gives the pair's first index: 4 and 5 both become 4. Closing
            // waits until after the loop, so the indexes and the partner sockets stay valid while
            // other events are handled.
            if (!ok) broken.push_back(end & ~size_t{1});
        }
        // Closed pairs go, highest first so that the indexes of the others stay right.
        std::sort(broken.begin(), broken.end());
        // Both ends of a pair can break in the same turn; without this the second entry would
        // close and erase whatever pair had moved into its place.
        broken.erase(std::unique(broken.begin(), broken.end()), broken.end());
        for (auto it = broken.rbegin(); it != broken.rend(); ++it) {
            ::close(ends[*it]);
            ::close(ends[*it + 1]);
            ends.erase(ends.begin() + static_cast<std::ptrdiff_t>(*it), ends.begin() + static_cast<std::ptrdiff_t>(*it) + 2);
        }
    }
    // Connections are closed by this thread, their only user; the listener and the pipe are left
    // to the destructor, which waits for the thread first.
    closeAll();
}

}  // namespace servicetest
