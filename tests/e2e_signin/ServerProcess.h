#pragma once

// The real `ludo-server` as a child process for end-to-end tests: started on free loopback ports
// with its own data folder, its ports read from the line it prints once it listens, stopped with
// SIGTERM when the object goes.
//
//     drivertest::TempDir dir;
//     ServerProcess server(dir.File("server"));
//     ASSERT_TRUE(server.Start()) << server.error();
//     options.server = "127.0.0.1:" + std::to_string(server.port());

#include <sys/types.h>

#include <string>

namespace e2e {

class ServerProcess {
  public:
    explicit ServerProcess(std::string dataDir) : dataDir_(std::move(dataDir)) {}
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the server and waits (up to 30 s of real time) until it says it listens.
    bool Start();
    void Stop();
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    int httpPort() const { return httpPort_; }
    const std::string& dataDir() const { return dataDir_; }
    // The reachability probe of this server.
    std::string HealthUrl() const { return "http://127.0.0.1:" + std::to_string(httpPort_) + "/health"; }
    // The last one-time password the local sender wrote for this destination, or empty.
    std::string LastOtp(const std::string& destination) const;

  private:
    std::string dataDir_;
    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    int httpPort_ = 0;
    std::string error_;
};

}  // namespace e2e
