/*
 * Runs the server binary as a child process whose standard output comes back through a pipe. Start
 * passes port 0 for both listeners, so the real ports are known only once it has parsed the line
 * the server prints. Stop ends and reaps the child. LastOtp reads a file in the data directory and
 * needs no pipe.
 */
#include "tests/e2e_signin/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace e2e {

ServerProcess::~ServerProcess() { Stop(); }

bool ServerProcess::Start() {
    std::filesystem::create_directories(dataDir_);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        error_ = "pipe failed";
        return false;
    }
    const std::vector<std::string> args = {LUDO_SERVER_PATH, "--data-dir", dataDir_,      "--port", "0",
                                           "--http-port",    "0",          "--log-level", "warn"};
    pid_ = ::fork();
    if (pid_ < 0) {
        error_ = "fork failed";
        return false;
    }
    if (pid_ == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    out_ = pipeFds[0];

    // "listening on 127.0.0.1:PORT (http 127.0.0.1:HTTPPORT)"
    std::string line;
    // One deadline covers the whole line: each poll gets only the time still left, so output that
    // trickles in cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (line.find(')') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{out_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            error_ = "the server did not say it listens: " + line;
            return false;
        }
        char c;
        // A read of 0 bytes means the child's end of the pipe is closed, as after _exit(127) when
        // execv fails. It shows up here because the parent has closed its own write end.
        if (::read(out_, &c, 1) != 1) {
            error_ = "the server ended: " + line;
            return false;
        }
        line += c;
    }
    const auto host = line.find("127.0.0.1:");
    const auto http = line.find("http 127.0.0.1:");
    if (host == std::string::npos || http == std::string::npos) {
        error_ = "unexpected line: " + line;
        return false;
    }
    // 10 and 15 are the lengths of the two search strings; stoi stops at the first character that
    // is not a digit.
    port_ = std::stoi(line.substr(host + 10));
    httpPort_ = std::stoi(line.substr(http + 15));
    return true;
}

void ServerProcess::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // The child gets 10 seconds to end by itself, checked every 10 ms, before SIGKILL.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            ::usleep(10000);
        }
        // Keeps a second Stop, such as the destructor's, from signalling a process id that is
        // already reaped.
        pid_ = -1;
    }
    if (out_ >= 0) ::close(out_);
    out_ = -1;
}

std::string ServerProcess::LastOtp(const std::string& destination) const {
    std::ifstream in(dataDir_ + "/otp.txt");
    std::string line;
    std::string otp;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string who;
        std::string code;
        // Later lines overwrite earlier ones, so the newest code wins.
        if (fields >> who >> code && who == destination) otp = code;
    }
    return otp;
}

}  // namespace e2e
