#pragma once

// The pieces the lobby's end-to-end tests need around the real binaries: the reference server run
// as a child process on free ports with its own data folder, an account signed up over the wire
// with a small game-server client, and the client's data folder prepared so that it opens the
// lobby as that account.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace e2e_lobby {

// A loopback TCP port that was free a moment ago.
uint16_t FreePort();

// `ludo-server` as a child process. Its standard output and error go to `logFile`.
class ServerProcess {
  public:
    ServerProcess(std::string dataDir, std::string configFile, uint16_t port, uint16_t httpPort, std::string logFile);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the server and waits until it prints that it listens. False with error() set otherwise.
    bool Start();
    // Stops it with SIGTERM and waits for it to end.
    void Stop();
    // Ends it at once with SIGKILL, as a crash would.
    void Kill();
    bool running() const { return pid_ > 0; }
    const std::string& error() const { return error_; }

  private:
    std::string dataDir_, configFile_, logFile_;
    uint16_t port_, httpPort_;
    pid_t pid_ = -1;
    std::string error_;
};

// The repository's server settings with a starting purse of `startingPaise` for new accounts.
std::string ServerConfigText(long startingPaise);
// The client's settings for a server on these ports.
std::string ClientConfigText(uint16_t port, uint16_t httpPort);

struct Account {
    std::string username;
    std::string token;
    std::string error;  // empty when the sign-up worked
};

// Signs a new account up through the server's OTP commands, as the sign-in screens do: an
// anonymous login under `deviceId`, "otp" for `phone`, the code from the server's otp.txt,
// "phoneVerification", then "su" with `nickname`.
Account SignUpOverTheWire(uint16_t port, const std::string& serverDataDir, const std::string& deviceId,
                          const std::string& phone, const std::string& nickname);

// Writes the device store of a client data folder holding the account's name and token, as a
// finished sign-in leaves it.
bool RememberAccount(const std::string& clientDataDir, const Account& account);

}  // namespace e2e_lobby
