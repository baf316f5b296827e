/*
 * Runs the game client as a headless child process and talks to it over two pipes, one JSON
 * request per line on its input and one answer line on its output. Start has to succeed before any
 * request; after that the commands all go through SendLine, which writes the line and takes the
 * next line from ReadLine as its answer. Failures come back as an answer with "ok" false, not as
 * exceptions. A pid_ or descriptor of -1 marks what is gone, so closing and waiting can be
 * repeated. Helpers for a temporary directory, a single timed run and reading a file complete it.
 */
#include "tests/support/DriverClient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves it to the program to declare this; it is passed on so that the children inherit the
// test's environment.
extern char** environ;

namespace drivertest {
namespace {

using Clock = std::chrono::steady_clock;

// Never below zero, because poll takes a negative timeout as "wait forever".
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

// mkdtemp replaces the X's in place, so the pattern has to be a writable string. If it fails,
// path_ stays empty and the destructor removes nothing.
TempDir::TempDir() {
    // An empty TMPDIR counts as unset; otherwise the directory would be created at the root.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ludo-test-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

DriverClient::DriverClient(DriverOptions options) : options_(std::move(options)) {}

// Closing the input gives the client an end of file as its signal to leave. WaitExit allows ten
// seconds and then kills it, so no child outlives the object.
DriverClient::~DriverClient() {
    if (pid_ > 0) {
        CloseInput();
        WaitExit(10);
    }
    if (fromChild_ >= 0) ::close(fromChild_);
}

bool DriverClient::Start() {
    int in[2], out[2];
    // Close-on-exec keeps the original pipe ends out of the child, which gets only the copies made
    // by dup2. If it held the write end of its own input, it would never see the end of file from
    // CloseInput.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> args = {options_.executable, "--headless", "--drive", "--data-dir", options_.dataDir};
    if (!options_.deviceId.empty()) args.insert(args.end(), {"--device-id", options_.deviceId});
    if (!options_.config.empty()) args.insert(args.end(), {"--config", options_.config});
    if (!options_.server.empty()) args.insert(args.end(), {"--server", options_.server});
    args.insert(args.end(), options_.args.begin(), options_.args.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change between here and the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Without a file, the child shares the test's own error output.
    if (!options_.stderrFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options_.stderrFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn returns the error number instead of setting errno, hence strerror(rc) below. It
    // also takes the path as given, without a search through PATH.
    const int rc = posix_spawn(&pid_, options_.executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        // A failed spawn leaves the pid unspecified; -1 keeps the destructor and Kill from acting
        // on it.
        pid_ = -1;
        error_ = "cannot start " + options_.executable + ": " + std::strerror(rc);
        return false;
    }
    // The child's ends are already closed on this side, so reading reports end of file once the
    // client has exited.
    toChild_ = in[1];
    fromChild_ = out[0];
    // A child that died must not kill the test with SIGPIPE when a request is written.
    ::signal(SIGPIPE, SIG_IGN);
    return true;
}

// The deadline covers the whole line, not each read. False means timeout, end of file or a read
// error; an unfinished line then stays in buffer_.
bool DriverClient::ReadLine(std::string& line) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(options_.answerTimeoutSeconds));
    while (true) {
        // The buffer comes first, since one read can bring several lines: from "a\nb\n" this call
        // returns "a" and the next one "b" without polling.
        const auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return true;
        }
        if (fromChild_ < 0) return false;
        pollfd p{fromChild_, POLLIN, 0};
        const int ready = ::poll(&p, 1, RemainingMs(deadline));
        // A signal only interrupts the wait; the next round polls with the time that is still
        // left.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char chunk[65536];
        const ssize_t n = ::read(fromChild_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

// Takes raw text, so a test can also send something that is not valid JSON. The text must hold no
// line break, because one answer is read for each call.
Json DriverClient::SendLine(const std::string& text) {
    const std::string line = text + "\n";
    std::size_t done = 0;
    // A write to a pipe may take only part of the line, so the rest is sent in further rounds.
    while (toChild_ >= 0 && done < line.size()) {
        const ssize_t n = ::write(toChild_, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // With SIGPIPE ignored since Start, writing to a dead client fails here and becomes an
        // ordinary answer.
        if (n <= 0) return Json{{"ok", false}, {"error", "the client is gone"}};
        done += static_cast<std::size_t>(n);
    }
    if (toChild_ < 0) return Json{{"ok", false}, {"error", "the input is closed"}};
    std::string answer;
    if (!ReadLine(answer)) return Json{{"ok", false}, {"error", "no answer"}};
    // Kept before parsing, so that answers that are not JSON are recorded too.
    raw_.push_back(answer);
    // The false turns parse exceptions off; bad input gives a discarded value instead.
    auto parsed = Json::parse(answer, nullptr, false);
    if (parsed.is_discarded()) return Json{{"ok", false}, {"error", "not JSON: " + answer}};
    return parsed;
}

// dump without indentation stays on one line and escapes line breaks inside strings, as the
// protocol needs.
Json DriverClient::Send(const Json& request) { return SendLine(request.dump()); }

Json DriverClient::Command(const std::string& cmd, Json fields) {
    // Set last, so it replaces a "cmd" in fields; a null value turns into an object here.
    fields["cmd"] = cmd;
    return Send(fields);
}

std::string DriverClient::Scene() {
    const Json answer = Command("scene");
    return answer.value("scene", "");
}

Json DriverClient::Find(const Json& target) { return Command("find", {{"target", target}}); }
Json DriverClient::Tap(const Json& target) { return Command("tap", {{"target", target}}); }
Json DriverClient::Step(double seconds) { return Command("step", {{"seconds", seconds}}); }

// Taps first and asks questions later, so there is at least one tap even with a timeout of zero.
// Only "covered" and "not visible" lead to another try; other errors go back to the caller at
// once.
Json DriverClient::TapWhenReady(const Json& target, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (true) {
        Json answer = Tap(target);
        if (answer.value("ok", false)) return answer;
        const std::string error = answer.value("error", std::string());
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return answer;
        // What a person does: wait for the busy veil or the popup on top to go, or for the
        // control to appear (a popup fading in), then tap again.
        Json waited;
        // "by" names what lies on top, and the client is asked to wait until that is no longer
        // visible.
        if (error == "covered" && answer.contains("by"))
            waited = Command("wait", {{"target", answer["by"]}, {"visible", false}, {"timeout", left}});
        else if (error == "not visible")
            waited = WaitFor(target, left);
        else
            return answer;
        // Returns the answer of the tap, not of the wait, so the caller sees what blocked the
        // control.
        if (!waited.value("ok", false)) return answer;
    }
}

// The client does the waiting and answers once, so that answer must also arrive within
// answerTimeoutSeconds; otherwise the result is "no answer".
Json DriverClient::WaitScene(const std::string& scene, double timeoutSeconds) {
    return Command("wait", {{"scene", scene}, {"timeout", timeoutSeconds}});
}

Json DriverClient::WaitFor(const Json& target, double timeoutSeconds) {
    return Command("wait", {{"target", target}, {"timeout", timeoutSeconds}});
}

// Meant for a client that has finished or is about to: with one that stays silent but alive, the
// last ReadLine runs its full timeout.
std::string DriverClient::ReadRemainingOutput() {
    std::string line, rest;
    while (ReadLine(line)) rest += line + "\n";
    // Adds a last line without a line break, which ReadLine never hands out.
    rest += buffer_;
    buffer_.clear();
    return rest;
}

int DriverClient::Quit() {
    Command("quit");
    return WaitExit();
}

void DriverClient::CloseInput() {
    if (toChild_ >= 0) ::close(toChild_);
    // Makes a second call harmless and lets SendLine report the closed input.
    toChild_ = -1;
}

// Reaps the child as well, so no zombie stays behind, and forgets the pid, which the system may
// give to another process. The output pipe stays open for reading what was already written.
void DriverClient::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    CloseInput();
}

// Does not ask the client to leave; the caller sends "quit" or closes the input first. Gives the
// exit code, or -1 if there is no child, it died from a signal or it had to be killed at the
// deadline.
int DriverClient::WaitExit(double timeoutSeconds) {
    if (pid_ <= 0) return -1;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    int status = 0;
    while (true) {
        // WNOHANG returns at once, which lets the loop watch the deadline between short sleeps.
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) break;
        if (r < 0 && errno != EINTR) {
            pid_ = -1;
            return -1;
        }
        if (Clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            CloseInput();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    CloseInput();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// For a program that runs by itself: its input is empty, and both output streams land in
// outputFile. The result is its exit code, or -1 if it could not start, ran out of time or ended
// by a signal.
int RunToExit(const std::string& executable, const std::vector<std::string>& args, const std::string& outputFile,
              double timeoutSeconds) {
    std::vector<std::string> all = {executable};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they were added, so this must follow the opening of the file,
    // or errors would go to the test's own output.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, the
// same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

}  // namespace drivertest
