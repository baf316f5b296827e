/*
 * Starts a real TLS server as a child process and checks that a web request to it ends with a
 * certificate error and no text. The test makes a key and certificate in a temporary folder, picks
 * a port, starts the server and polls until it accepts connections. Only then is the request sent,
 * and the engine is stepped until it is done. The child is stopped and reaped before the results
 * are judged.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "WebTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/web/WebRequest.h"

extern char** environ;

namespace {

// Runs a program with its output thrown away; returns its process id, or -1.
pid_t Spawn(const std::vector<std::string>& args) {
    // The pointers refer to the strings in args, so args must outlive the call. The list has to
    // end in a null pointer, and args must not be empty, since argv[0] names the program.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// True only for a normal exit with status 0. The pid > 0 check comes first because waitpid with -1
// would wait for any child.
bool RunToEnd(const std::vector<std::string>& args) {
    const pid_t pid = Spawn(args);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Binding to port 0 makes the system choose a port, which getsockname then reads back. The socket
// is closed so that the server can bind the same number.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// Looks in three usual folders only; an openssl found elsewhere leads to a skipped test.
bool HaveOpenssl() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (std::filesystem::exists(std::string(dir) + "/openssl")) return true;
    return false;
}

// HTTPS checks the server's certificate: a TLS server on loopback whose certificate is its own
// (not issued by anyone in the system's store) is refused before any request is made.
TEST(HttpsTest, CertificateOutsideTheSystemStoreIsRefused) {
    if (!HaveOpenssl()) GTEST_SKIP() << "no openssl command to run a TLS server";
    webtest::TempFolder folder;
    const std::string key = folder.path() + "/key.pem", cert = folder.path() + "/cert.pem";
    ASSERT_TRUE(RunToEnd({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                          "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}));
    const int port = FreePort();
    const pid_t server =
        Spawn({"openssl", "s_server", "-quiet", "-www", "-accept", std::to_string(port), "-cert", cert, "-key", key});
    ASSERT_GT(server, 0);
    // The server needs a moment to listen; this waits for it, it measures nothing.
    for (int i = 0; i < 200 && !Accepts(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));

    engine::Engine engine;
    auto request = engine::WebRequest::Get("https://127.0.0.1:" + std::to_string(port) + "/");
    request->Send();
    // The result is kept rather than asserted here: a failed ASSERT leaves the test at once, and
    // the server would go on running.
    const bool done = webtest::StepUntil(engine, [&] { return request->isDone(); });
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    ASSERT_TRUE(done);
    EXPECT_NE(request->error().find("certificate"), std::string::npos) << request->error();
    EXPECT_EQ(request->text(), "");
}

}  // namespace
