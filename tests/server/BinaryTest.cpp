// The built ludo-server as a child process: its listening line, the web side, and a clean stop on SIGTERM.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <regex>

#include "common/ludo/Version.h"
#include "server/store/Crypto.h"
#include "tests/server/TestClient.h"

namespace server::test {
namespace {

// Runs the server binary from the outside and judges it by its output, replies and exit status.
// The fixture forks a child on ports the system picks, reads them from the one line the child
// prints, and hands them to the tests, which speak HTTP through a small blocking client or the
// game protocol through TestClient. The child's pid is shared state: whichever step reaps the
// child must also clear it, so that teardown does not signal it again. Command lines that should
// end at once go through a separate shell-based runner instead of the fixture.
struct HttpReply {
    int status = 0;
    std::string head;
    std::string body;
};

// Reads until the peer closes, then splits the raw bytes at the first blank line. Status stays 0
// when the connection fails or no complete head arrives, so a caller comparing it with 200 or 404
// fails cleanly. The body is taken as sent, without decoding any transfer encoding.
HttpReply Get(uint16_t port, const std::string& path) {
    HttpReply reply;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return reply;
    }
    // Asking for the connection to be closed is what ends the read loop early; on a kept-open
    // connection it would sit out the whole poll timeout.
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string raw;
    char buffer[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The limit applies to each gap between chunks, not to the whole reply.
        if (::poll(&p, 1, static_cast<int>(kWait.count())) <= 0) {
            break;
        }
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        raw.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    size_t split = raw.find("\r\n\r\n");
    if (split == std::string::npos) {
        return reply;
    }
    reply.head = raw.substr(0, split);
    reply.body = raw.substr(split + 4);
    // The prefix is 9 characters long, so "HTTP/1.1 404 Not Found" gives "404" from offset 9.
    if (raw.starts_with("HTTP/1.1 ")) {
        reply.status = std::stoi(raw.substr(9, 3));
    }
    return reply;
}

class BinaryTest : public ::testing::Test {
  protected:
    // A fatal failure here still leads to TearDown, which relies on the -1 defaults of the pid and
    // descriptor to know what exists.
    void SetUp() override {
        dataDir_ = std::filesystem::temp_directory_path() / ("ludo-server-bin-" + store::RandomToken(6));
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            // Both strings are named locals because execl takes raw pointers into them, which must
            // stay valid until the call.
            const std::string config = std::string(LUDO_SOURCE_DIR) + "/config/ludo-server.toml";
            const std::string dir = dataDir_.string();
            ::execl(LUDO_SERVER_PATH, LUDO_SERVER_PATH, "--data-dir", dir.c_str(), "--port", "0", "--http-port", "0",
                    "--config", config.c_str(), "--log-level", "warn", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        // With the parent's copy of the write end closed, a child that dies early gives end of
        // file here, and ReadLine returns at once rather than timing out.
        stdout_ = out[0];
        line_ = ReadLine();
        std::smatch m;
        ASSERT_TRUE(
            std::regex_match(line_, m, std::regex(R"(listening on 127\.0\.0\.1:(\d+) \(http 127\.0\.0\.1:(\d+)\))")))
            << line_;
        // The matches point into line_, so it must not change before both ports are read.
        port_ = static_cast<uint16_t>(std::stoi(m[1]));
        httpPort_ = static_cast<uint16_t>(std::stoi(m[2]));
    }
    void TearDown() override {
        // The check matters beyond tidiness: kill with pid -1 would signal every process the user
        // may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (stdout_ >= 0) {
            ::close(stdout_);
        }
        // Passing an error code keeps a failed removal from throwing out of teardown.
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    // Reads one byte at a time so nothing after the newline is consumed. On timeout or end of file
    // it returns what it has, which then fails the pattern in SetUp and is shown in the message.
    std::string ReadLine() {
        std::string line;
        char c = 0;
        for (;;) {
            pollfd p{stdout_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(kWait.count())) <= 0 || ::read(stdout_, &c, 1) != 1 || c == '\n') {
                return line;
            }
            line.push_back(c);
        }
    }
    // Waits for the child to end; its exit status, or -1 (also when it does not end in time).
    int WaitExit() {
        // waitpid has no timeout, so it blocks on another thread while this one waits with a
        // limit. The pid is captured by value, independent of the member reset below. A child
        // ended by a signal gives -1, not an exit status.
        auto exited = std::async(std::launch::async, [pid = pid_] {
            int status = 0;
            return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        });
        const bool ended = exited.wait_for(kWait) == std::future_status::ready;
        if (!ended) {
            ::kill(pid_, SIGKILL);  // ends the wait above
        }
        const int status = exited.get();
        // The child is reaped by now and its pid may be reused, so TearDown must not kill it.
        pid_ = -1;
        return ended ? status : -1;
    }

    std::filesystem::path dataDir_;
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string line_;
    uint16_t port_ = 0;
    uint16_t httpPort_ = 0;
};

// Runs the server binary to its end with these arguments; its exit status and its standard output and error.
std::pair<int, std::string> RunServer(const std::vector<std::string>& args) {
    // The shell parses this command, so each argument is single-quoted and must not itself contain
    // a single quote.
    std::string command = LUDO_SERVER_PATH;
    for (const std::string& a : args) {
        command += " '" + a + "'";
    }
    // Merges both streams, so callers can't tell which one a message came from.
    command += " 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, ""};
    }
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, n);
    }
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(ServerExitTest, UsageErrorsExitWithTwoAndVersionWithZero) {
    const auto version = RunServer({"--version"});
    EXPECT_EQ(version.first, 0);
    EXPECT_EQ(version.second, std::string("ludo-server ") + ludo::kVersion + "\n");
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ludo-server-exit-" + store::RandomToken(6));
    std::filesystem::create_directories(dir);
    // The port is a string where a number belongs. The temporary stream closes at the end of this
    // statement, so the file is complete before the server reads it.
    std::ofstream(dir / "bad.toml") << "[server]\nport = \"x\"\n";
    // The port case exceeds 65535, the highest TCP port, and missing.toml is deliberately never
    // created.
    const std::vector<std::vector<std::string>> usage = {
        {},                                                   // --data-dir is required
        {"--data-dir", dir.string(), "--no-such-option"},     //
        {"--data-dir", dir.string(), "--log-level", "loud"},  //
        {"--data-dir", dir.string(), "--port", "70000"},      //
        {"--data-dir", dir.string(), "--config", (dir / "bad.toml").string()},
        {"--data-dir", dir.string(), "--config", (dir / "missing.toml").string()},
    };
    for (const auto& args : usage) {
        const auto [status, output] = RunServer(args);
        EXPECT_EQ(status, 2) << output;
        EXPECT_FALSE(output.empty());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_F(BinaryTest, WebSideServesTheProbeBannersAndLanguages) {
    HttpReply health = Get(httpPort_, "/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "ok\n");
    for (const char* banner : {"/load/banner_lobby.png", "/load/banner_leaderboard.png"}) {
        HttpReply picture = Get(httpPort_, banner);
        EXPECT_EQ(picture.status, 200) << banner;
        EXPECT_NE(picture.head.find("Content-Type: image/png"), std::string::npos) << banner;
        EXPECT_TRUE(picture.body.starts_with("\x89PNG\r\n\x1a\n")) << banner;
        // Compressed: the banners are two-colour gradients of 720x240 pixels (518,000 bytes raw).
        EXPECT_LT(picture.body.size(), 60000u) << banner;
    }
    HttpReply list = Get(httpPort_, "/lang/list.json");
    ASSERT_EQ(list.status, 200);
    // With exceptions turned off, bad JSON gives a discarded value, which is not an array and so
    // fails the next check.
    auto languages = nlohmann::json::parse(list.body, nullptr, false);
    ASSERT_TRUE(languages.is_array());
    ASSERT_EQ(languages.size(), 2u);
    for (const auto& entry : languages) {
        const std::string url = entry.value("Lang_Url", "");
        // The listed addresses must carry the port actually bound, which differs from run to run.
        // Cutting this prefix off leaves the path that Get expects.
        const std::string prefix = "http://127.0.0.1:" + std::to_string(httpPort_);
        ASSERT_TRUE(url.starts_with(prefix)) << url;
        HttpReply file = Get(httpPort_, url.substr(prefix.size()));
        ASSERT_EQ(file.status, 200) << url;
        auto table = nlohmann::json::parse(file.body, nullptr, false);
        // The two defaults differ on purpose: if the key were missing on both sides, "" against
        // "?" would still fail.
        EXPECT_EQ(table.value("Lang_Key", ""), entry.value("Lang_Key", "?"));
        EXPECT_TRUE(table.contains("Lang_Rev"));
    }
    EXPECT_EQ(Get(httpPort_, "/nothing-here").status, 404);
}

TEST_F(BinaryTest, StopsCleanlyOnSigtermTellingItsClients) {
    TestClient client(port_);
    ASSERT_TRUE(client.IsConnected());
    // Logging in first gives the server a live session to notify when the signal arrives.
    auto login = client.Login("vizuzerad", "device-bin");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->op, gs::ToWire(gs::ServerOp::LoginOk));
    ASSERT_EQ(::kill(pid_, SIGTERM), 0);
    auto bye = client.WaitFor(gs::ServerOp::Disconnect);
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->params.GetUtfString("reason").ValueOr(""), "shutdown");
    EXPECT_TRUE(client.WaitClosed());
    client.Close();
    EXPECT_EQ(WaitExit(), 0);
    // Must be checked here, since TearDown deletes the directory.
    EXPECT_TRUE(std::filesystem::exists(dataDir_ / "ludo.db"));
}

}  // namespace
}  // namespace server::test
