/*
 * Runs the server binary as a child process and prepares what a client needs to enter its lobby.
 * ServerProcess forks the server and learns from its log that it is listening; after that
 * SignUpOverTheWire can talk to it, taking the one-time code from a file in the server's data
 * folder. The account it returns goes through RememberAccount into the client's store. The marker
 * and version constants are shared by the sign-up requests and the client settings, so both
 * present the same values to the server.
 */
#include "LobbyServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/gameserver/Client.h"
#include "tests/support/DriverClient.h"
#include "tests/support/TestPeer.h"

namespace e2e_lobby {

namespace {

constexpr const char* kZone = "vizuzerad";
constexpr const char* kMarkerKey = "mk";
constexpr const char* kMarkerValue = "ludo-local";
constexpr const char* kVersion = "1.0.0";

// The code of the last OTP the local sender wrote for `phone` ("<phone> <otp>" lines), or "".
std::string LastOtpFor(const std::string& otpFile, const std::string& phone) {
    std::istringstream lines(drivertest::ReadFile(otpFile));
    std::string line, code;
    // A later line for the same phone replaces an earlier one: "98 111" followed by "98 222" gives
    // "222". Lines with fewer than two words are skipped.
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string who, otp;
        if (words >> who >> otp && who == phone) code = otp;
    }
    return code;
}

// One extension request and its answer, pumping the client meanwhile.
bool Call(gs::Client& client, const std::string& cmd, const gs::Params& params, gs::Params* answer) {
    bool got = false;
    const auto id = client.events.extensionResponse.Add([&](const gs::ExtensionResponseEvent& e) {
        // Answers are matched by command name, so two requests with the same name must not be open
        // at once. The first match is kept and later ones are ignored.
        if (e.cmd != cmd || got) return;
        *answer = e.params;
        got = true;
    });
    client.SendExtensionRequest(cmd, params);
    const bool ok = gs::test::PumpUntil(client, [&] { return got; });
    // The handler refers to locals of this function, so it has to be removed before the return,
    // whether or not an answer came.
    client.events.extensionResponse.Remove(id);
    return ok;
}

gs::Params WithMarker(gs::Params params) {
    params.SetUtfString(kMarkerKey, kMarkerValue).SetUtfString("v", kVersion);
    return params;
}

}  // namespace

uint16_t FreePort() {
    // Ports the kernel hands out for bind(0) come from the ephemeral range that outgoing connections
    // use too: with many tests connecting at once, such a port is often taken again before the server
    // binds it. Ports below that range are only taken by listeners, and this process checks each one.
    constexpr uint16_t kFirst = 20000;
    constexpr uint16_t kCount = 12000;  // up to 31999, below the usual ephemeral range from 32768
    // The process id and the clock give test processes different starting points, and the shared
    // counter moves on with each attempt, so two calls in a row do not probe the same port. A
    // counter of 24005 gives 24005 % 12000 = 5, hence port 20005.
    static std::atomic<uint32_t> next{
        static_cast<uint32_t>(::getpid()) * 7919u +
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    for (int attempt = 0; attempt < 500; ++attempt) {
        const auto port = static_cast<uint16_t>(kFirst + next.fetch_add(1) % kCount);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Without a socket no port can be probed, so this gives up at once. Zero means failure
        // here as it does after 500 taken ports, and callers have to check for it.
        if (fd < 0) return 0;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        // The probe binds but never listens or connects, so closing it leaves no connection state
        // that would keep the server from binding the port.
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (free) return port;
    }
    return 0;
}

ServerProcess::ServerProcess(std::string dataDir, std::string configFile, uint16_t port, uint16_t httpPort,
                             std::string logFile)
    : dataDir_(std::move(dataDir)),
      configFile_(std::move(configFile)),
      logFile_(std::move(logFile)),
      port_(port),
      httpPort_(httpPort) {}

ServerProcess::~ServerProcess() { Stop(); }

// Forks and executes the server, then polls its log every 20 ms for up to 30 seconds. It ends in
// one of three ways: the listening line appears, the child exits early, or the time runs out and
// the child is stopped. After both failures pid_ is -1 again.
bool ServerProcess::Start() {
    const std::string port = std::to_string(port_);
    const std::string httpPort = std::to_string(httpPort_);
    std::vector<std::string> args{LUDO_SERVER_PATH, "--data-dir", dataDir_,   "--port",   port,
                                  "--http-port",    httpPort,     "--config", configFile_};
    // Each start appends to the log, so that the first lines of a restart follow the old ones.
    const std::size_t logged = drivertest::ReadFile(logFile_).size();
    pid_ = ::fork();
    if (pid_ < 0) {
        error_ = "fork failed";
        return false;
    }
    if (pid_ == 0) {
        const int log = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int none = ::open("/dev/null", O_RDONLY);
        ::dup2(none, 0);
        ::dup2(log, 1);
        ::dup2(log, 2);
        // execv wants a null-terminated array of mutable pointers; these point into args, which
        // must stay alive until the call. If execv returns, _exit ends the child with 127 without
        // running the exit handlers copied from the test process.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = drivertest::ReadFile(logFile_);
        // The search begins at the log size taken before the fork, so the line of an earlier run
        // does not count. With 900 bytes already logged, a match has to start at offset 900 or
        // later.
        if (text.find("listening on", logged) != std::string::npos) return true;
        int status = 0;
        // With WNOHANG the call returns 0 while the child runs. Getting its pid back means it has
        // been reaped, so pid_ is cleared to keep Stop from signalling a number the system may
        // reuse.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = "the server ended: " + text.substr(logged);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "the server did not start listening: " + drivertest::ReadFile(logFile_).substr(logged);
    Stop();
    return false;
}

void ServerProcess::Stop() {
    // The guard makes a second call or one after a failed start do nothing. It also matters
    // because kill with -1 would signal every process this user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each pass reaps the child if it has ended. After 20 seconds SIGKILL follows, and the
    // blocking waitpid then collects it so that no zombie remains.
    while (::waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
}

// Gives the server no chance to shut down in order, yet still waits until it is gone. The ports,
// paths and data folder stay as they were, so Start can be called again on the same object.
void ServerProcess::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string ServerConfigText(long startingPaise) {
    const std::string base = drivertest::ReadFile(std::string(LUDO_SOURCE_DIR) + "/config/ludo-server.toml");
    const std::regex purse(R"(starting_balance_paise\s*=\s*\d+)");
    // An empty text tells the caller that the setting is absent; otherwise the server would run
    // with a balance the test did not ask for. With 300 passed in, "starting_balance_paise = 5000"
    // becomes "starting_balance_paise = 300".
    if (!std::regex_search(base, purse)) return "";
    return std::regex_replace(base, purse, "starting_balance_paise = " + std::to_string(startingPaise));
}

std::string ClientConfigText(uint16_t port, uint16_t httpPort) {
    const std::string web = "http://127.0.0.1:" + std::to_string(httpPort);
    return "[server]\nhost = \"127.0.0.1\"\nport = " + std::to_string(port) + "\n\n[web]\nprobe_url = \"" + web +
           "/health\"\nhost = \"" + web + "\"\n\n[login]\nmarker_key = \"" + kMarkerKey + "\"\nmarker_value = \"" +
           kMarkerValue + "\"\n\n[app]\nversion = \"" + kVersion + "\"\n";
}

Account SignUpOverTheWire(uint16_t port, const std::string& serverDataDir, const std::string& deviceId,
                          const std::string& phone, const std::string& nickname) {
    Account account;
    gs::Client client;
    if (!client.Connect("127.0.0.1", port) || !gs::test::PumpUntil(client, [&] { return client.IsConnected(); })) {
        account.error = "no connection";
        return account;
    }
    bool loggedIn = false;
    client.events.login.Add([&](const gs::LoginEvent&) { loggedIn = true; });
    client.Login(kZone, deviceId, "");
    if (!gs::test::PumpUntil(client, [&] { return loggedIn; })) {
        account.error = "no anonymous login";
        return account;
    }

    gs::Params answer;
    gs::Params otp;
    otp.SetUtfString("ph", phone);
    // A request fails when no answer arrives and also when the answer has no "s" or a false one;
    // "m" supplies the reason.
    if (!Call(client, "otp", WithMarker(otp), &answer) || !answer.GetBool("s").ValueOr(false)) {
        account.error = "otp refused: " + answer.GetUtfString("m").ValueOr("");
        return account;
    }
    // Read after the "otp" answer, which relies on the server having written the code by the time
    // it replies.
    const std::string code = LastOtpFor(serverDataDir + "/otp.txt", phone);
    if (code.empty()) {
        account.error = "no OTP in otp.txt";
        return account;
    }

    gs::Params verify;
    verify.SetUtfString("u", phone).SetUtfString("otp", code).SetUtfString("di", deviceId).SetUtfString("d", "desktop");
    if (!Call(client, "phoneVerification", WithMarker(verify), &answer) || !answer.GetBool("s").ValueOr(false)) {
        account.error = "phoneVerification refused: " + answer.GetUtfString("m").ValueOr("");
        return account;
    }
    // With exceptions turned off, text that is not JSON parses to a discarded value, so the user
    // name stays empty and the check at the end catches it.
    const auto record = nlohmann::json::parse(answer.GetUtfString("d").ValueOr(""), nullptr, false);
    const std::string username = record.is_object() ? record.value("username", "") : "";

    gs::Params signUp;
    signUp.SetUtfString("username", username)
        .SetUtfString("nickname", nickname)
        .SetUtfString("email", "player" + phone + "@example.com")
        .SetUtfString("state", "Karnataka")
        .SetUtfString("referral", "");
    if (!Call(client, "su", signUp, &answer) || !answer.GetBool("s").ValueOr(false)) {
        account.error = "su refused: " + answer.GetUtfString("m").ValueOr("");
        return account;
    }
    account.username = username;
    account.token = answer.GetUtfString("tk").ValueOr("");
    if (account.username.empty() || account.token.empty()) account.error = "no user name or token in the answers";
    client.Disconnect();
    return account;
}

bool RememberAccount(const std::string& clientDataDir, const Account& account) {
    nlohmann::json store;
    // Each entry pairs a type tag with its value, "s" beside a string and "i" beside a number, and
    // the client has to find the store in this form.
    store["username"] = {{"t", "s"}, {"v", account.username}};
    store["tk"] = {{"t", "s"}, {"v", account.token}};
    // A setting of another part, which logout erases as well.
    store["apmus"] = {{"t", "i"}, {"v", 0}};
    std::ofstream out(clientDataDir + "/prefs.json");
    out << store.dump(1);
    return static_cast<bool>(out);
}

}  // namespace e2e_lobby
