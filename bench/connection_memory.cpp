// Memory of ludo-server under many connections: its resident size with N idle signed-in connections, then
// with M more connections that each hold an unfinished frame (anonymous ones, which may send only small
// frames, and signed-in ones with a frame of nearly the largest size), right after they sent it and after
// the frame time limit has cut them.
//
//     bench_connection_memory [--idle 10000] [--unfinished 1000] [--server build/ludo-server]
//
// The server runs as a child process on free ports with a fresh data folder; the accounts and tokens are
// written into its store beforehand. Every connection comes from 127.0.0.1, so the server's cap on
// connections per address is lifted for the run.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gameserver/Codec.h"
#include "platform/gameserver/Ops.h"
#include "bench/support/LoadSupport.h"
#include "server/store/Crypto.h"
#include "server/store/Store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench_load::Account;
using bench_load::SeedAccounts;

// Returns the child's pid with the port it chose in port, or -1 when no usable "listening on" line
// arrives; port is written only on success.
pid_t StartServer(const fs::path& binary, const fs::path& dataDir, const fs::path& config, uint16_t& port) {
    // The child's standard output becomes the write end of this pipe, and the parent learns the
    // port from the read end.
    int out[2];
    if (::pipe(out) != 0) {
        return -1;
    }
    pid_t pid = ::fork();
    // The duplicated descriptor 1 stays open after both originals are closed. Port "0" lets the
    // system pick free ports. When the exec fails, _exit ends the child without flushing stdio
    // buffers copied from the parent.
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(binary.c_str(), binary.c_str(), "--data-dir", dataDir.c_str(), "--config", config.c_str(), "--port",
                "0", "--http-port", "0", "--log-level", "warn", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent has closed its own write end by now, so a child that exits early gives a read of
    // 0 here instead of blocking the loop.
    std::string line;
    for (;;) {
        line.clear();
        char c = 0;
        ssize_t got = 0;
        while ((got = ::read(out[0], &c, 1)) == 1 && c != '\n') line.push_back(c);
        // Other lines are skipped. On end of input or a read error, line keeps whatever partial
        // text came last, and the parse below decides.
        if (got != 1 || line.starts_with("listening on ")) break;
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

// Resident set size of the process in MiB (VmRSS of /proc/PID/status).
double RssMiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    // Reads the first word of a line and drops the rest until the key matches. The kernel gives
    // the value in KiB, so 20480 becomes 20.0 MiB.
    while (in >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            in >> kib;
            return kib / 1024;
        }
        in.ignore(4096, '\n');
    }
    // Reached when the status file cannot be opened or has no VmRSS line, as for a process that
    // has already exited.
    return 0;
}

// A blocking connection with the handshake done; -1 when it failed.
class Connection {
  public:
    // Reports failure through ok() rather than by throwing: a failed socket, connect or handshake
    // ends in Close, which leaves fd_ at -1.
    explicit Connection(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            Close();
            return;
        }
        // Limits each blocking recv in Expect to 10 seconds, so a silent server makes the
        // handshake or login fail instead of hanging the run. It is set after connect and does not
        // limit that call.
        timeval timeout{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        gs::Params hello;
        hello.SetUtfString("v", "1").SetUtfString("cl", "connection-memory 1");
        Send(gs::ClientOp::Handshake, hello);
        if (!Expect(gs::ServerOp::HandshakeOk)) Close();
    }
    // Hands over just the descriptor; the source is left at -1, so its destructor closes nothing.
    // The new object starts with an empty reader_, so a move must come after the last Expect, as
    // in main, where connections are moved once their setup is done.
    Connection(Connection&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    ~Connection() { Close(); }

    bool ok() const { return fd_ >= 0; }
    // Needs a finished handshake. A refusal is not recognised as such: Expect skips the frame and
    // returns false once the server closes or the receive timeout passes.
    bool LogIn(const Account& account) {
        gs::Params login;
        login.SetUtfString("zn", "vizuzerad").SetUtfString("un", account.name).SetUtfString("pw", account.token);
        Send(gs::ClientOp::Login, login);
        return Expect(gs::ServerOp::LoginOk);
    }
    // The result of SendRaw is dropped here; the handshake and the login notice a failure through
    // the reply they wait for.
    void Send(gs::ClientOp op, const gs::Params& params) { SendRaw(*gs::EncodeFrame(gs::ToWire(op), params)); }
    // One send may take just part of a large frame, so the loop continues from the first unsent
    // byte. The socket is blocking, so this waits while the server is not reading. The final ok()
    // makes a closed connection return false although the loop was skipped.
    bool SendRaw(const std::vector<uint8_t>& bytes) {
        size_t sent = 0;
        while (ok() && sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return ok();
    }
    // True while the server has not closed the connection (reads what it sent meanwhile).
    bool Alive() {
        // Bytes read here bypass reader_, so Expect must not be used after this call. Pending data
        // is drained first, because a close shows as 0 only behind it; an empty but open socket
        // gives EAGAIN, and other errors count as closed.
        uint8_t buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) return false;
            if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
        }
    }

  private:
    // Takes buffered frames before reading more, since one recv can bring several; what follows
    // the wanted frame stays in reader_ for the next call. Other ops are discarded. The timeout
    // applies to each recv, so unrelated traffic can make the whole wait longer.
    bool Expect(gs::ServerOp op) {
        uint8_t buffer[4096];
        for (;;) {
            gs::Frame frame;
            const auto status = reader_.Next(frame);
            if (status == gs::FrameReader::Status::Frame) {
                if (frame.op == gs::ToWire(op)) return true;
                continue;
            }
            if (status == gs::FrameReader::Status::Error) return false;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            reader_.Append(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
        }
    }
    // May be called repeatedly: a failed constructor calls it and the destructor calls it again,
    // and the -1 stops a second close of a number that may since have been reused.
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    gs::FrameReader reader_;
};

// The first `bytes` of a frame whose body is `length` bytes long (an extension request padded to it).
std::vector<uint8_t> UnfinishedFrame(uint32_t length, size_t bytes) {
    // Leaves 40 bytes for the keys and the other fields: a length of 16000 gives 15960 pad
    // characters. The subtraction is unsigned, so length must be at least 40.
    const size_t pad = length - 40;
    gs::Params inner;
    inner.SetUtfString("pad", std::string(pad, 'u'));
    gs::Params p;
    p.SetUtfString("c", "p").SetInt("r", -1).SetParams("p", inner);
    std::vector<uint8_t> frame = *gs::EncodeFrame(gs::ToWire(gs::ClientOp::Extension), p);
    // The cap of one byte less than the whole frame keeps it unfinished even if bytes is larger
    // than the frame.
    frame.resize(std::min(bytes, frame.size() - 1));
    return frame;
}

// Takes the vector as non-const because the check reads from the sockets.
size_t CountAlive(std::vector<Connection>& connections) {
    size_t alive = 0;
    for (Connection& c : connections) alive += c.Alive() ? 1 : 0;
    return alive;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Memory of ludo-server under many idle connections and unfinished frames"};
    int idle = 10000;
    int unfinished = 1000;
    std::string serverPath;
    app.add_option("--idle", idle, "idle signed-in connections")->check(CLI::Range(1, 100000));
    app.add_option("--unfinished", unfinished, "connections holding an unfinished frame, of each kind")
        ->check(CLI::Range(0, 100000));
    app.add_option("--server", serverPath, "the ludo-server program (default: beside this program)");
    CLI11_PARSE(app, argc, argv);

    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    // The unfinished connections come in two kinds on top of the idle ones: the defaults need
    // 10000 + 2 * 1000 + 64 = 12064. The server inherits the raised limit through fork and exec.
    const rlim_t needed = static_cast<rlim_t>(idle) + 2 * static_cast<rlim_t>(unfinished) + 64;
    if (limit.rlim_cur < needed) {
        std::fprintf(stderr, "open-file limit %llu is too low (raise ulimit -n to %llu)\n",
                     static_cast<unsigned long long>(limit.rlim_cur), static_cast<unsigned long long>(needed));
        return 1;
    }
    ::signal(SIGPIPE, SIG_IGN);

    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path binary = serverPath.empty() ? self.parent_path() / "ludo-server" : fs::path(serverPath);
    const fs::path dataDir = fs::temp_directory_path() / ("ludo-memory-" + server::store::RandomToken(6));
    // The first idle accounts serve the idle connections and the rest the signed-in unfinished
    // ones; anonymous connections need none. Seeding comes before the server starts on the same
    // folder.
    const std::vector<Account> accounts = SeedAccounts(dataDir, idle + unfinished, "mem", 7100000000LL, 0);
    // The repository's settings when they are found, with the cap on connections per address lifted.
    std::string text;
    // The nearest config folder above the program wins. If none is found, text stays empty and the
    // file written below holds just the lifted cap.
    for (fs::path from = self.parent_path(); !from.empty() && from != from.root_path(); from = from.parent_path()) {
        if (std::ifstream in(from / "config" / "ludo-server.toml"); in) {
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            break;
        }
    }
    // TOML forbids defining a key twice, so the old line must go before the new one is inserted.
    // The match starts at the preceding newline: with at = 100 and the line's own newline at 120,
    // the 20 characters 101 to 120 are erased. On a last line without a newline, the erase runs to
    // the end.
    if (const size_t at = text.find("\nmax_connections_per_address"); at != std::string::npos) {
        text.erase(at + 1, text.find('\n', at + 1) - at);
    }
    // The header with its newline is 9 characters, so the key lands on the line right below it and
    // belongs to that section.
    const size_t section = text.find("[server]\n");
    text.insert(section == std::string::npos ? 0 : section + 9,
                section == std::string::npos ? "[server]\nmax_connections_per_address = 0\n"
                                             : "max_connections_per_address = 0\n");
    const fs::path config = dataDir / "server.toml";
    // The temporary stream is flushed and closed at the end of this statement, before the server
    // reads the file.
    std::ofstream(config) << text;
    uint16_t port = 0;
    const pid_t pid = StartServer(binary, dataDir, config, port);
    if (pid < 0) return 1;
    const double base = RssMiB(pid);
    std::printf("server started: %.1f MiB resident\n", base);
    std::fflush(stdout);

    const auto start = Clock::now();
    std::vector<Connection> held;
    held.reserve(static_cast<size_t>(idle));
    for (int i = 0; i < idle; ++i) {
        Connection c(port);
        // The first failure ends the loop, and the run goes on with the connections made so far;
        // the figures below use held.size(), not idle.
        if (!c.ok() || !c.LogIn(accounts[static_cast<size_t>(i)])) {
            std::fprintf(stderr, "connection %d failed\n", i);
            break;
        }
        held.push_back(std::move(c));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double idleRss = RssMiB(pid);
    // Growth since the start shared over the connections: from 20 to 120 MiB with 10000 held is
    // 100 * 1024 / 10000, about 10.2 KiB. The divisor is at least 1, even when none succeeded.
    std::printf("%zu idle signed-in connections (made in %.1f s): %.1f MiB resident, %.1f KiB a connection\n",
                held.size(), std::chrono::duration<double>(Clock::now() - start).count(), idleRss,
                (idleRss - base) * 1024 / static_cast<double>(std::max<size_t>(1, held.size())));

    // The idle connections stay open throughout, so the sizes below include them, and the
    // signed-in step adds to the anonymous one.
    if (unfinished > 0) {
        // Anonymous: a frame as large as they may send, all but its last byte.
        std::vector<Connection> anonymous;
        const std::vector<uint8_t> small = UnfinishedFrame(16000, 15999);
        for (int i = 0; i < unfinished; ++i) {
            Connection c(port);
            // A connection that fails is closed by its destructor and left out of the count, and
            // the loop continues.
            if (c.ok() && c.SendRaw(small)) anonymous.push_back(std::move(c));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::printf("+ %zu anonymous connections, each with all but the last byte of a 16 KB frame: %.1f MiB "
                    "resident\n",
                    anonymous.size(), RssMiB(pid));
        std::fflush(stdout);
        // Signed in: a frame of nearly a megabyte, all but its last byte.
        std::vector<Connection> signedIn;
        const std::vector<uint8_t> large = UnfinishedFrame(1000000, 999999);
        for (int i = 0; i < unfinished; ++i) {
            Connection c(port);
            // Index idle + i skips the accounts already used by the idle connections.
            if (c.ok() && c.LogIn(accounts[static_cast<size_t>(idle + i)]) && c.SendRaw(large)) {
                signedIn.push_back(std::move(c));
            }
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::printf("+ %zu signed-in connections, each with all but the last byte of a 1 MB frame: %.1f MiB "
                    "resident\n",
                    signedIn.size(), RssMiB(pid));
        std::fflush(stdout);
        // This wait has to outlast the server's frame time limit, or the counts below would
        // include connections it has yet to cut.
        std::this_thread::sleep_for(std::chrono::seconds(12));
        std::printf("after the frame time limit: %zu and %zu of them still open, %zu idle ones open, %.1f MiB "
                    "resident\n",
                    CountAlive(anonymous), CountAlive(signedIn), CountAlive(held), RssMiB(pid));
    }

    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The server has been waited for, so it no longer uses the folder. With the error code, a
    // failed removal does not throw.
    std::error_code ec;
    fs::remove_all(dataDir, ec);
    return 0;
}
