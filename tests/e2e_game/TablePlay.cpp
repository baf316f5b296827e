/*
 * Plays real games from test code: it starts the server as a child process, signs accounts up over
 * short zone sessions and drives one client process per seat through its automation commands.
 * LocalServer::Start yields an Endpoint, SignUp uses it to fill an Account, AskQuickTable turns
 * that account into a room name, and SeatPlayer needs all three to start a client at the table.
 * Files carry part of the data: the server's log gives the ports, another file gives the one-time
 * password, and the client's store and config are written before it launches. During play a seat
 * reads its dice from the client's debug log and answers with taps.
 */
#include "tests/e2e_game/TablePlay.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/gameserver/Client.h"

// POSIX leaves the declaration of this variable to the program; posix_spawn gets it so that the
// server inherits the environment of the calling process.
extern char** environ;

namespace table_play {
namespace {

using drivertest::Json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* kZone = "vizuzerad";
constexpr const char* kMarkerKey = "mk";
constexpr const char* kMarkerValue = "ludo-local";
constexpr const char* kVersion = "1.0.0";
// The limit for one answer, not for a session: a full SignUp waits up to five times (connection,
// login and three commands), so it can take 50 s before it gives up.
constexpr std::chrono::milliseconds kAnswerWait{10000};
// A token walks a square in 0.2 s; the dice rolls for 0.3 s before it.
constexpr double kSecondsPerSquare = 0.2;
// Added once to each walk. It covers the 0.3 s roll and leaves another 0.3 s of slack before the
// next tap.
constexpr double kSettleSeconds = 0.6;

// A file that cannot be opened gives an empty string, so a caller that polls treats it as having
// no content yet.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A short synchronous session with the zone over the game-server library.
class ZoneSession {
  public:
    // The handlers only record what arrived. The conditions given to PumpUntil read these fields,
    // which is how the event-driven client becomes a series of blocking calls.
    ZoneSession() {
        client_.events.extensionResponse.Add([this](const gs::ExtensionResponseEvent& e) { answers_.push_back(e); });
        client_.events.login.Add([this](const gs::LoginEvent&) { loggedIn_ = 1; });
        client_.events.loginError.Add([this](const gs::LoginErrorEvent& e) {
            loggedIn_ = -1;
            loginError_ = e.errorMessage;
        });
        client_.events.logout.Add([this](const gs::LogoutEvent&) { loggedOut_ = true; });
    }
    // The destructor body runs before the fields are destroyed, so a handler called during the
    // disconnect still finds them alive.
    ~ZoneSession() { client_.Disconnect(); }

    bool Connect(const Endpoint& server, std::string* error) {
        if (auto started = client_.Connect(server.host, server.port); !started) {
            *error = "connect: " + started.Error();
            return false;
        }
        // The wait also ends when the attempt is given up, so the connection is checked once more
        // to tell success from refusal or timeout.
        if (!PumpUntil([&] { return client_.IsConnected() || !client_.IsConnecting(); }) || !client_.IsConnected()) {
            *error = "connect: no connection to " + server.host + ":" + std::to_string(server.port);
            return false;
        }
        return true;
    }

    bool Login(const std::string& user, const std::string& password, std::string* error) {
        // Cleared before the request, so the result of an earlier login cannot end the wait.
        loggedIn_ = 0;
        client_.Login(kZone, user, password);
        if (!PumpUntil([&] { return loggedIn_ != 0; }) || loggedIn_ < 0) {
            *error = "login as " + user + ": " + (loggedIn_ < 0 ? loginError_ : "no answer");
            return false;
        }
        return true;
    }

    bool Logout() {
        loggedOut_ = false;
        client_.Logout();
        return PumpUntil([&] { return loggedOut_; });
    }

    // Sends a command to the zone and waits for its answer; "s" false fills `error` with "m".
    std::optional<gs::Params> Call(const std::string& cmd, const gs::Params& params, std::string* error) {
        // Earlier answers are dropped first; otherwise a second call of the same command could
        // return the first one's answer.
        answers_.clear();
        client_.SendExtensionRequest(cmd, params);
        std::optional<gs::Params> answer;
        // Answers to other commands are passed over. If several for this command are waiting, the
        // last one wins.
        PumpUntil([&] {
            for (const auto& e : answers_)
                if (e.cmd == cmd) answer = e.params;
            return answer.has_value();
        });
        if (!answer) {
            *error = cmd + ": no answer";
            return std::nullopt;
        }
        // An answer without "s" counts as success; only an explicit false is a refusal.
        if (!answer->GetBool("s").ValueOr(true)) {
            *error = cmd + ": " + answer->GetUtfString("m").ValueOr("refused");
            return std::nullopt;
        }
        return answer;
    }

  private:
    template <class Pred>
    bool PumpUntil(Pred done) {
        // The steady clock keeps the limit right when the system time is changed.
        const auto deadline = Clock::now() + kAnswerWait;
        while (true) {
            client_.Pump();
            // Tested after pumping and before the deadline, so an answer that arrives in the last
            // pass still counts.
            if (done()) return true;
            if (Clock::now() > deadline) return false;
            client_.WaitForEvents(std::chrono::milliseconds(20));
        }
    }

    gs::Client client_;
    std::vector<gs::ExtensionResponseEvent> answers_;
    // 0 while no answer has come, 1 when logged in, -1 when refused. Login waits for any value but
    // 0 and then looks at the sign.
    int loggedIn_ = 0;
    std::string loginError_;
    bool loggedOut_ = false;
};

// The fields shared by "otp" and "phoneVerification"; SignUp adds the fields of each command to a
// fresh copy.
gs::Params LoginKind() {
    gs::Params p;
    p.SetUtfString(kMarkerKey, kMarkerValue).SetUtfString("v", kVersion);
    return p;
}

// The last code the local sender wrote for this number.
std::string LastOtp(const std::string& otpFile, const std::string& phone) {
    std::istringstream lines(ReadAll(otpFile));
    std::string line, code;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string who, otp;
        // Lines with fewer than two words are skipped and the number must match in full. A later
        // line overwrites an earlier one, so a number that asked twice gets its newest code.
        if (words >> who >> otp && who == phone) code = otp;
    }
    return code;
}

bool ReadDetail(const gs::Params& answer, Account* out) {
    // The user record is JSON text inside the "d" field. With exceptions turned off, malformed
    // text gives a discarded value, which is not an object and so returns false below.
    const auto detail = nlohmann::json::parse(answer.GetUtfString("d").ValueOr(""), nullptr, false);
    if (!detail.is_object() || !detail.contains("username")) return false;
    out->username = detail["username"].get<std::string>();
    // A missing token is not a failure here, because the answer for a new number is read only for
    // its user name. SignUp checks the token itself after "su".
    out->token = answer.GetUtfString("tk").ValueOr("");
    return true;
}

// "[type] key: value" lines of a parameter dump, for the dice result in the client's log.
std::optional<std::string> DumpValue(const std::string& dump, const std::string& key) {
    // The "] " before the key keeps "u" from matching the end of a longer key. For key "dn", the
    // line "[type] dn: 4" gives "4". The key goes into the pattern unescaped, so it must hold no
    // regex characters.
    const std::regex line("\\] " + key + ": ([^\\n]*)");
    std::smatch m;
    if (!std::regex_search(dump, m, line)) return std::nullopt;
    return m[1].str();
}

std::vector<int> DumpIntArray(const std::string& dump, const std::string& key) {
    // Arrays put each element on a line of its own, indented under the key.
    std::vector<int> values;
    const auto at = dump.find("] " + key + ":");
    if (at == std::string::npos) return values;
    std::istringstream rest(dump.substr(dump.find('\n', at) + 1));
    std::string line;
    while (std::getline(rest, line)) {
        // A line that starts with '[' in the first column is the next field, so the array has
        // ended.
        if (line.empty() || line[0] == '[') break;
        try {
            // The number is the last word of the line. Without a space, find_last_of gives npos,
            // and adding 1 wraps to 0, so the whole line is read.
            values.push_back(std::stoi(line.substr(line.find_last_of(' ') + 1)));
        } catch (...) {
            // Text that is not a number ends the array; the values read so far are kept.
            break;
        }
    }
    return values;
}

}  // namespace

// ---- The server ----

LocalServer::~LocalServer() { Stop(); }

// Port 0 makes the system pick free ports, so servers can run side by side. The real numbers are
// known only from the server's log, which is polled until the listening line appears.
bool LocalServer::Start(const std::string& executable, const std::string& dataDir, std::string* error,
                        const std::vector<std::string>& extraArgs) {
    fs::create_directories(dataDir);
    logFile_ = (fs::path(dataDir) / "server.log").string();
    std::vector<std::string> args{executable, "--data-dir", dataDir, "--port", "0", "--http-port", "0"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // These pointers lead into the strings of args, so args must not change from here until the
    // spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncating matters when a data folder is used again: a listening line left from an earlier
    // run would otherwise be taken for this one, with its old ports. Stderr is joined to the same
    // file next.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int rc = posix_spawn(&pid_, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        *error = "cannot start " + executable;
        // A failed spawn leaves the pid unspecified, so it is reset to keep Stop and Kill from
        // signalling some other process.
        pid_ = -1;
        return false;
    }
    const std::regex listening("listening on ([0-9.]+):([0-9]+) \\(http [0-9.]+:([0-9]+)\\)");
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        std::smatch m;
        const std::string log = ReadAll(logFile_);
        if (std::regex_search(log, m, listening)) {
            endpoint_.host = m[1].str();
            endpoint_.port = static_cast<uint16_t>(std::stoi(m[2].str()));
            endpoint_.httpPort = static_cast<uint16_t>(std::stoi(m[3].str()));
            endpoint_.otpFile = (fs::path(dataDir) / "otp.txt").string();
            return true;
        }
        int status = 0;
        // Notices a server that exited early instead of waiting out the 30 s. This call also reaps
        // the child, so its pid must be forgotten at once.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            *error = "the server stopped while starting: " + log;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *error = "the server did not start listening (log " + logFile_ + ")";
    // The process may still be running here. pid_ is kept, so Stop or the destructor ends it.
    return false;
}

// Asks with SIGTERM, waits up to 5 s (100 checks of 50 ms), then forces the end. A second call
// does nothing.
void LocalServer::Stop() {
    // This guard is essential: kill with pid -1 would signal every process the user is allowed to
    // signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // If the loop has already reaped the child, this call returns -1 rather than 0, so SIGKILL
    // goes only to a server that is still running.
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

// Blocks until the child is reaped, so on return the process is gone and Start can be called again
// on the same data folder.
void LocalServer::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

// ---- Accounts and tables ----

std::string FreshPhoneNumber() {
    static std::atomic<int> counter{0};
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The clock part moves every 10 ms, the counter separates calls within one process and the pid
    // separates processes running together. The remainder has at most nine digits and is padded:
    // 1234567 becomes "9001234567".
    const long long digits = (now / 10 + counter++ * 7919 + ::getpid()) % 1000000000LL;
    char text[16];
    std::snprintf(text, sizeof text, "9%09lld", digits);
    return text;
}

// The commands share one session and build on each other: "otp" produces the code,
// "phoneVerification" uses it, and "su" runs only for a new number.
bool SignUp(const Endpoint& server, const std::string& phone, const std::string& nickName, const std::string& deviceId,
            Account* out, std::string* error) {
    ZoneSession zone;
    if (!zone.Connect(server, error) || !zone.Login(deviceId, "", error)) return false;
    gs::Params otp = LoginKind();
    otp.SetUtfString("ph", phone);
    if (!zone.Call("otp", otp, error)) return false;
    // Read straight after the "otp" answer without polling, so the server must have written the
    // code before it answers.
    const std::string code = LastOtp(server.otpFile, phone);
    if (code.empty()) {
        *error = "no one-time password for " + phone + " in " + server.otpFile;
        return false;
    }
    gs::Params verify = LoginKind();
    verify.SetUtfString("u", phone).SetUtfString("otp", code).SetUtfString("di", deviceId).SetUtfString("d", "linux");
    auto verified = zone.Call("phoneVerification", verify, error);
    if (!verified) return false;
    out->phone = phone;
    out->nickName = nickName;
    out->deviceId = deviceId;
    // A known number ends here with its existing record. The nickname is only copied into `out`,
    // not sent, so it may differ from the one the server holds.
    if (!verified->GetBool("newUser").ValueOr(false)) {
        if (ReadDetail(*verified, out)) return true;
        *error = "phoneVerification: no user record";
        return false;
    }
    // The first answer only supplies a user name, which is sent back in the form. A separate
    // Account keeps this partial record out of `out`.
    Account pending;
    if (!ReadDetail(*verified, &pending)) {
        *error = "phoneVerification: no user name for the new number";
        return false;
    }
    gs::Params form;
    form.SetUtfString("username", pending.username)
        .SetUtfString("nickname", nickName)
        .SetUtfString("email", "p" + phone + "@example.com")
        .SetUtfString("state", "Maharashtra")
        .SetUtfString("referral", "");
    auto created = zone.Call("su", form, error);
    if (!created) return false;
    // The token is required because AskQuickTable and Balance log in with it as the password, and
    // the client gets it in its store.
    if (!ReadDetail(*created, out) || out->token.empty()) {
        *error = "su: no user record or session token";
        return false;
    }
    return true;
}

bool AskQuickTable(const Endpoint& server, const Account& account, std::string* room, std::string* error,
                   const TableAsk& table) {
    ZoneSession zone;
    if (!zone.Connect(server, error) || !zone.Login(account.username, account.token, error)) return false;
    gs::Params ask;
    // A score game is asked for through "isTournament"; the other mode flags stay off.
    ask.SetUtfString(kMarkerKey, kMarkerValue)
        .SetDouble("entryFee", table.entryFee)
        .SetInt("totalPlayer", 2)
        .SetBool("isPrivate", false)
        .SetBool("isTournament", table.score)
        .SetBool("isQuickMode", false)
        .SetBool("isTurboMode", false)
        .SetBool("isNinjaMode", false)
        .SetInt("totalWinnerPlayer", 1)
        .SetDouble("commission", table.commission);
    auto answer = zone.Call("ltc", ask, error);
    if (!answer) return false;
    *room = answer->GetUtfString("n").ValueOr("");
    // Leaves the zone in an orderly way before the player's own client logs in under the same
    // name.
    zone.Logout();
    return !room->empty();
}

double Balance(const Endpoint& server, const Account& account, std::string* error) {
    ZoneSession zone;
    if (!zone.Connect(server, error) || !zone.Login(account.username, account.token, error)) return -1;
    auto answer = zone.Call("ud", gs::Params(), error);
    if (!answer) return -1;
    const auto detail = nlohmann::json::parse(answer->GetUtfString("d").ValueOr(""), nullptr, false);
    zone.Logout();
    if (!detail.is_object() || !detail.contains("amount") || !detail["amount"].is_number()) {
        *error = "ud: no amount";
        return -1;
    }
    // "amount" is required, while a missing "withdrawAmount" counts as 0. For example, 50 and 12.5
    // give 62.5.
    return detail["amount"].get<double>() + detail.value("withdrawAmount", 0.0);
}

// ---- Reports ----

void Reporter::Line(const std::string& text) {
    // Lets players on different threads share one reporter without mixing their lines. The output
    // function runs under the lock, so it must not call Line itself.
    std::lock_guard<std::mutex> lock(mutex_);
    if (out_) out_(text);
}

// For example, turn 7 of Asha with face 6, playable tokens 2 and 3 and token 2 moved gives "turn
// 7: Asha rolled 6, moved token 2 (chose of 2)".
std::string Reporter::Describe(const Turn& turn) {
    std::string line =
        "turn " + std::to_string(turn.number) + ": " + turn.player + " rolled " + std::to_string(turn.face);
    if (turn.moved < 0) return line + ", no move";
    line += ", moved token " + std::to_string(turn.moved);
    if (turn.playable.size() > 1) line += " (chose of " + std::to_string(turn.playable.size()) + ")";
    return line;
}

// ---- A seat ----

SeatPlayer::SeatPlayer(std::string executable, std::string clientDir, Account account, std::string room,
                       Endpoint server, uint16_t proxyPort)
    : executable_(std::move(executable)),
      clientDir_(std::move(clientDir)),
      account_(std::move(account)),
      room_(std::move(room)),
      server_(std::move(server)),
      proxyPort_(proxyPort) {}

// Writes the store and the config, then launches the client. It must run before the other calls
// that talk to the client, since client_ is null until then.
bool SeatPlayer::Start(std::string* error) {
    fs::create_directories(clientDir_);
    // The device store as a signed-in client keeps it: the user name and the session token.
    nlohmann::json store;
    store["username"] = {{"t", "s"}, {"v", account_.username}};
    store["tk"] = {{"t", "s"}, {"v", account_.token}};
    if (!language.empty()) store["lang"] = {{"t", "s"}, {"v", language}};
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // client starts. The config below is written the same way.
    std::ofstream(fs::path(clientDir_) / "prefs.json") << store.dump(1);
    const std::string config = (fs::path(clientDir_) / "ludo.toml").string();
    // Only the game connection goes through the proxy; the web address keeps the server's own
    // port, so cutting the proxy leaves it reachable.
    const uint16_t gamePort = proxyPort_ ? proxyPort_ : server_.port;
    const std::string web = "http://" + server_.host + ":" + std::to_string(server_.httpPort);
    std::ofstream(config) << "[server]\nhost = \"" << server_.host << "\"\nport = " << gamePort
                          << "\n\n[web]\nprobe_url = \"" << web << "/health\"\nhost = \"" << web << "\"\n";
    drivertest::DriverOptions options = drivertest::OptionsFor(clientDir_);
    options.executable = executable_;
    options.deviceId = account_.deviceId;
    options.config = config;
    options.stderrFile = (fs::path(clientDir_) / "client.log").string();
    options.args = {"--scene", "Ludo", "--room", room_};
    client_ = std::make_unique<drivertest::DriverClient>(options);
    if (!client_->Start()) {
        *error = client_->error();
        return false;
    }
    return true;
}

// A name can match several objects, and one visible match is enough. A failed lookup counts as not
// visible.
bool SeatPlayer::Visible(const Json& target) {
    const Json found = client_->Find(target);
    if (!found.value("ok", false)) return false;
    for (const auto& o : found["objects"])
        if (o.value("visible", false)) return true;
    return false;
}

bool SeatPlayer::WaitJoined(double seconds) {
    // The room's name shows once the table is joined.
    const Json joined =
        client_->Send({{"cmd", "wait"}, {"target", "roomIdText"}, {"contains", room_}, {"timeout", seconds}});
    return joined.value("ok", false);
}

bool SeatPlayer::ResultShown() { return Visible("winPopup"); }

// Takes the first match, visible or not. An empty result can mean a missing object as well as an
// empty label.
std::string SeatPlayer::Text(const std::string& target) {
    const Json found = client_->Find(target);
    if (!found.value("ok", false) || found["objects"].empty()) return "";
    return found["objects"][0].value("text", "");
}

bool SeatPlayer::ReadRoll(std::size_t since, Turn* turn, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        // Each pass reads again from the same mark, so lines already looked at are rescanned and
        // none that arrive between passes are missed.
        const Json log = client_->Send({{"cmd", "log"}, {"since", since}});
        for (const auto& line : log.value("lines", Json::array())) {
            const std::string text = line.get<std::string>();
            if (text.rfind("On get dice number ", 0) != 0) continue;
            // The log holds the rolls of the other players too; only this account's are taken.
            if (DumpValue(text, "u").value_or("") != account_.username) continue;
            turn->face = std::stoi(DumpValue(text, "dn").value_or("0"));
            turn->playable = DumpIntArray(text, "pt");
            // When "cp" is false the listed tokens are not playable, so the turn counts as having
            // no move. A missing "cp" keeps the list.
            if (DumpValue(text, "cp").value_or("true") == "false") turn->playable.clear();
            return true;
        }
        // Waiting for the result screen serves as a 50 ms pause that ends early if the game is
        // over.
        client_->Send({{"cmd", "wait"}, {"target", "winPopup"}, {"timeout", 0.05}});
    }
    return false;
}

// Every seat has objects of the same names, so a bare name could reach another player's dice. The
// path is looked up once per seat and name and then reused.
std::string SeatPlayer::SeatPath(int seat, const std::string& name) {
    const std::string key = std::to_string(seat) + "/" + name;
    if (auto it = seatPaths_.find(key); it != seatPaths_.end()) return it->second;
    // The slashes on both sides keep seat 0 from matching names such as "Seat0Token1".
    const std::string under = "/Seat" + std::to_string(seat) + "/";
    const Json found = client_->Find(name);
    for (const auto& o : found.value("objects", Json::array())) {
        const std::string path = o.value("path", "");
        if (path.find(under) == std::string::npos) continue;
        seatPaths_[key] = path;
        return path;
    }
    // The fallback is not stored, so an object that appears later is still found by the next call.
    return name;
}

// Returns false when it is not this player's turn, the dice cannot be tapped or no roll is read
// within 4 s. No turn is counted then, and the caller can simply try again.
bool SeatPlayer::PlayOneTurn(Reporter& reporter) {
    if (!Visible(SeatPath(0, "turnindicator"))) return false;
    // A second turn in a row (a six, a capture, a token home) waits until the last walk is over,
    // as a person would: the boards check captures when a token stops.
    const double rest = std::chrono::duration<double>(restUntil_ - Clock::now()).count();
    if (rest > 0) client_->Send({{"cmd", "wait"}, {"target", "winPopup"}, {"timeout", rest}});
    // Moves the mark to the end of the log just before the tap, so that ReadRoll cannot take an
    // earlier roll for this one. If the command fails, the old mark stays.
    logNext_ = client_->Send({{"cmd", "log"}, {"since", logNext_}}).value("next", logNext_);
    const std::size_t since = logNext_;
    const Json tap = client_->Tap(SeatPath(0, "diceButton"));
    if (!tap.value("ok", false)) return false;
    Turn turn;
    turn.player = account_.nickName;
    if (!ReadRoll(since, &turn, 4)) return false;
    // Numbered only after the roll is read, so failed attempts leave no gaps in the numbering.
    turn.number = reporter.NextTurnNumber();
    // With a single playable token no tap is sent; the turn is just recorded as moving it.
    if (turn.playable.size() == 1) {
        turn.moved = turn.playable.front();
    } else if (turn.playable.size() > 1) {
        // Several tokens may move: tap one of them once the panel has shown its dice.
        const std::string token = "Seat0Token" + std::to_string(turn.playable.front());
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        // The token may not accept a tap yet, so the tap is repeated until it succeeds or 5 s
        // pass.
        while (Clock::now() < deadline && !client_->Tap(token).value("ok", false))
            client_->Send({{"cmd", "wait"}, {"target", "winPopup"}, {"timeout", 0.05}});
        turn.moved = turn.playable.front();
    }
    ++turnsPlayed_;
    // Only a move delays the next tap. A face of 3 gives 0.2 * 3 + 0.6 = 1.2 s; a turn without a
    // move leaves the earlier time in place.
    if (turn.moved >= 0)
        restUntil_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(kSecondsPerSquare * turn.face + kSettleSeconds));
    reporter.Line(Reporter::Describe(turn));
    return true;
}

// The limit is checked between turns only, so a turn that has begun is finished and the call can
// run somewhat longer than `seconds`.
bool SeatPlayer::PlayToResult(Reporter& reporter, double seconds, const std::function<void(SeatPlayer&)>& everyTurn) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        // Checks for the result and also paces the loop, so it does not spin while the others
        // play.
        const Json waited = client_->Send({{"cmd", "wait"}, {"target", "winPopup"}, {"timeout", 0.1}});
        if (waited.value("ok", false)) return true;
        // A client that has exited can never show a result, so the loop ends without using up the
        // remaining time.
        if (!client_->running()) return false;
        if (PlayOneTurn(reporter) && everyTurn) everyTurn(*this);
    }
    // One last look, for a result that appeared during the final turn.
    return ResultShown();
}

bool SeatPlayer::TokensStacked() {
    for (int s = 0; s < 4; ++s) {
        for (int v = 0; v < 4; ++v) {
            const Json found = client_->Find("Seat" + std::to_string(s) + "Token" + std::to_string(v));
            // Seats without a player have no tokens to find and are skipped.
            if (!found.value("ok", false)) continue;
            for (const auto& o : found["objects"]) {
                if (!o.value("visible", false) || !o.contains("scale")) continue;
                // Stacking is read from the drawing: a visible token with a horizontal scale under
                // 0.7 counts as sharing its square.
                if (o["scale"][0].get<double>() < 0.7) return true;
            }
        }
    }
    return false;
}

// Returns four entries in token order, with -1 where the label is missing or empty. Labels "12",
// "", "0" and "5" give 12, -1, 0, 5.
std::vector<int> SeatPlayer::TokenSteps(int seat) {
    std::vector<int> steps;
    for (int v = 0; v < 4; ++v) {
        const std::string token = "Seat" + std::to_string(seat) + "Token" + std::to_string(v);
        const std::string text = Text(token + "/loadhelp/currentIndexText");
        steps.push_back(text.empty() ? -1 : std::stoi(text));
    }
    return steps;
}

// The client process writes the image itself, so a relative path is resolved by that process.
bool SeatPlayer::Screenshot(const std::string& file) {
    return client_->Send({{"cmd", "screenshot"}, {"file", file}}).value("ok", false);
}

// Returns 0 when Start was never called, so a teardown can quit every player after a setup that
// stopped halfway.
int SeatPlayer::Quit() { return client_ ? client_->Quit() : 0; }

}  // namespace table_play
