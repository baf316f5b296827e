#pragma once

// Throwaway instances of the services a multi-node server uses, for tests and benchmarks: a PostgreSQL
// cluster (initdb in a temporary folder, run as the `postgres` system user when we are root, on a free
// loopback port) and a NATS server (on a free loopback port). Each is started on first use, shared by
// the tests of one program, and stopped and removed when the program ends (or dies: the services get
// SIGQUIT/SIGKILL with their parent). Nothing listens beyond 127.0.0.1.

#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace servicetest {

enum class StoreKind : unsigned char { Sqlite, Postgres };

// "sqlite" / "postgres", for test names.
const char* StoreKindName(StoreKind kind);

// A fresh, empty store: a SQLite file in the temporary folder, or a new schema in the shared cluster
// (its URI selects the schema). `skipReason` is set, and `location` empty, when PostgreSQL's programs
// are not installed.
struct ScratchStore {
    std::string location;
    std::string skipReason;
    StoreKind kind = StoreKind::Sqlite;
    // Deletes the SQLite file (and its journal); the cluster's schemas go with the cluster.
    void Remove() const;
};
ScratchStore MakeScratchStore(StoreKind kind);

// The shared NATS server's URI ("nats://127.0.0.1:PORT"), or empty with `skipReason` set when
// nats-server is not installed.
std::string SharedNatsUrl(std::string& skipReason);

// A child process started with its output in a file; killed (SIGKILL) when destroyed unless stopped.
class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `argv[0]` (a path) as `runAsUser` when that is non-empty and we are root. False when it
    // could not be started.
    bool Start(const std::vector<std::string>& argv, const std::string& logFile, const std::string& runAsUser = "");
    // Sends the signal and waits up to `timeoutSeconds` for the end (then SIGKILL). Returns the exit status
    // (-1: ended by a signal).
    int Stop(int signal, double timeoutSeconds = 10);
    bool Running();
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int exitStatus_ = -1;
};

// A free TCP port on 127.0.0.1 (bound and released; the caller binds it soon after).
unsigned short FreeLoopbackPort();

// Forwards connections made to its own loopback port to a target port, both ways, on a thread of its own;
// Cut() then drops every forwarded connection and refuses new ones, as a network that failed between a
// program and a service (the program stays alive and keeps trying).
class TcpForwarder {
  public:
    TcpForwarder() = default;
    ~TcpForwarder();
    TcpForwarder(const TcpForwarder&) = delete;
    TcpForwarder& operator=(const TcpForwarder&) = delete;

    // Listens on a free loopback port; false when it could not.
    bool Start(unsigned short targetPort);
    unsigned short Port() const { return port_; }
    void Cut();

  private:
    void Loop();

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    unsigned short port_ = 0;
    unsigned short target_ = 0;
    std::thread thread_;
    std::atomic<bool> cut_{false};
    std::atomic<bool> stopping_{false};
};

}  // namespace servicetest
