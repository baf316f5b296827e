#pragma once

// Throwaway instances of the services a multi-node server uses, for tests and benchmarks: a PostgreSQL
// cluster (initdb in a temporary folder, run as the `postgres` system user when we are root, on a free
// loopback port) and a NATS server (on a free loopback port). Each is started on first use, shared by
// the tests of one program, and stopped and removed when the program ends (or dies: the services get
// SIGQUIT/SIGKILL with their parent). Nothing listens beyond 127.0.0.1.

#include <sys/types.h>

#include <string>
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

}  // namespace servicetest
