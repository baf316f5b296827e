#pragma once

// Limits that keep one client from using the server against others: what a session may publish to the
// users it shares rooms with (sizes and bytes per second), and how many connections one address may hold.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/gameserver/Params.h"
#include "server/net/Config.h"

namespace server::net {

// Why a change of user variables may not be published ("" when it may): a variable larger than
// maxVariableBytes, or the user's variables after the change larger than maxVariablesBytes in all (sizes
// as encoded on the wire, key included). Deleting is always allowed.
std::string CheckUserVariables(const gs::Params& current, const gs::Params& change, const NetConfig& config);

// Why the parameters object of a public message may not be published ("" when it may): an entry larger
// than maxMessageParamBytes, or the whole object larger than maxMessageParamsBytes.
std::string CheckMessageParams(const gs::Params& params, const NetConfig& config);

// A token bucket of bytes: what one session publishes to others (variables and public messages, counted
// once however many users receive them) refills at a rate up to a burst.
class PublishBudget {
  public:
    // Takes `bytes` when the bucket holds them and returns true; otherwise takes nothing and returns false.
    bool Spend(size_t bytes, double bytesPerSecond, double burstBytes, std::chrono::steady_clock::time_point now);

  private:
    double tokens_ = -1;  // below 0: not used yet (starts full)
    std::chrono::steady_clock::time_point refilled_;
};

// Live connections per remote address, capped. Safe to use from several threads.
class ConnectionCap {
  public:
    // Counts one more connection from `address` and returns true, or returns false (counting nothing) when
    // the address already holds `cap`. A cap of 0 is no cap.
    bool Admit(const std::string& address, int cap);
    void Release(const std::string& address);
    int Count(const std::string& address) const;

  private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, int> counts_;
};

}  // namespace server::net
