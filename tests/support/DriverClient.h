#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// A client of the automation interface for tests: it starts the real `ludo` binary as a child
// process with `--headless --drive` and talks to it over pipes, one JSON request and one JSON
// answer per line.
//
//     TempDir dir;
//     DriverClient ludo(OptionsFor(dir.path()));
//     ASSERT_TRUE(ludo.Start()) << ludo.error();
//     EXPECT_EQ(ludo.Send({{"cmd", "scene"}})["scene"], "Start");
//     EXPECT_TRUE(ludo.Send({{"cmd", "wait"}, {"scene", "Login"}})["ok"]);
//     EXPECT_EQ(ludo.Quit(), 0);
//
// Reading an answer gives up after `answerTimeoutSeconds` of real time (a safety net against a
// hung child, not a measurement): the answer is then {"ok": false, "error": "no answer"}.
namespace drivertest {

using Json = nlohmann::ordered_json;

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it on destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // A path inside the folder.
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

struct DriverOptions {
    std::string executable = LUDO_CLIENT_PATH;
    std::string dataDir;            // --data-dir (required)
    std::string deviceId;           // --device-id when not empty
    std::string config;             // --config when not empty
    std::string server;             // --server when not empty
    std::vector<std::string> args;  // further arguments
    std::string stderrFile;         // the child's standard error goes here; empty: the test's own
    double answerTimeoutSeconds = 120;
};

// The options for a client with its data in `dataDir` and everything else at its default.
inline DriverOptions OptionsFor(std::string dataDir) {
    DriverOptions options;
    options.dataDir = std::move(dataDir);
    return options;
}

class DriverClient {
  public:
    explicit DriverClient(DriverOptions options);
    // Ends a child that is still running (closing its input, then killing it if it lingers).
    ~DriverClient();
    DriverClient(const DriverClient&) = delete;
    DriverClient& operator=(const DriverClient&) = delete;

    // Starts the child. False with error() set when it cannot be started.
    bool Start();
    const std::string& error() const { return error_; }
    bool running() const { return pid_ > 0; }

    // Sends one request and returns its answer.
    Json Send(const Json& request);
    // Sends a raw line (which need not be JSON) and returns the answer line parsed; an answer
    // that is not JSON comes back as {"ok": false, "error": "not JSON: <line>"}.
    Json SendLine(const std::string& line);

    // Shorthands for the requests of the interface.
    Json Command(const std::string& cmd, Json fields = Json::object());
    std::string Scene();
    Json Find(const Json& target);
    Json Tap(const Json& target);
    // Taps as a person would: when the control is covered (the busy veil, a popup) or not shown
    // yet (a popup fading in), waits for that to change and taps again, up to `timeoutSeconds`.
    // Returns the last answer of the tap.
    Json TapWhenReady(const Json& target, double timeoutSeconds = 20);
    Json Step(double seconds);
    Json WaitScene(const std::string& scene, double timeoutSeconds = 10);
    Json WaitFor(const Json& target, double timeoutSeconds = 10);

    // Every answer line received so far, as it came (for checking the stream itself).
    const std::vector<std::string>& rawAnswers() const { return raw_; }

    // Everything the child writes to standard output until it closes it (after quit or the end
    // of the input); a well-behaved child writes nothing after its last answer.
    std::string ReadRemainingOutput();

    // Sends "quit" and returns the exit status (see WaitExit).
    int Quit();
    // Closes the child's standard input (the end of the requests).
    void CloseInput();
    // Ends the child at once with SIGKILL, as the system ends an app it closes: nothing of the app
    // runs any more (no quit callbacks, no goodbye to the server).
    void Kill();
    // Waits for the child to end and returns its exit status; -1 when it was killed by a signal
    // or did not end within `timeoutSeconds` (it is then killed).
    int WaitExit(double timeoutSeconds = 30);

  private:
    bool ReadLine(std::string& line);

    DriverOptions options_;
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string buffer_;
    std::vector<std::string> raw_;
    std::string error_;
};

// Runs `executable` with `args` to its end, its standard input empty and its standard output and
// error written to `outputFile`. Returns the exit status; -1 when it was killed by a signal or did
// not end within `timeoutSeconds` (it is then killed).
int RunToExit(const std::string& executable, const std::vector<std::string>& args, const std::string& outputFile,
              double timeoutSeconds = 60);

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

}  // namespace drivertest
