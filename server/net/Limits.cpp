/*
 * Judges whether a client stays within bounds. The two checks add up encoded sizes and return the
 * text of the refusal, empty when all fits; PublishBudget limits a rate and ConnectionCap a number
 * of live connections. Only ConnectionCap takes a lock.
 */
#include "server/net/Limits.h"

#include <algorithm>

#include "platform/gameserver/Codec.h"

namespace server::net {

namespace {

std::string Kibibytes(size_t bytes) { return std::to_string(bytes / 1024) + " KiB"; }

}  // namespace

std::string CheckUserVariables(const gs::Params& current, const gs::Params& change, const NetConfig& config) {
    // Sums what the user would hold afterwards: with a at 100 bytes and b at 200, a change setting
    // a to 300 bytes and b to null totals 300.
    size_t total = 0;
    for (const gs::Entry& e : current) {
        if (!change.Contains(e.key)) {
            total += gs::EncodedEntrySize(e);
        }
    }
    for (const gs::Entry& e : change) {
        if (std::holds_alternative<gs::Null>(e.value)) {
            continue;
        }
        const size_t size = gs::EncodedEntrySize(e);
        if (size == 0 || size > config.maxVariableBytes) {
            return "Variable " + e.key + " is larger than " + Kibibytes(config.maxVariableBytes);
        }
        total += size;
    }
    if (total > config.maxVariablesBytes) {
        return "User variables are larger than " + Kibibytes(config.maxVariablesBytes) + " in all";
    }
    return "";
}

std::string CheckMessageParams(const gs::Params& params, const NetConfig& config) {
    size_t total = 0;
    for (const gs::Entry& e : params) {
        const size_t size = gs::EncodedEntrySize(e);
        if (size == 0 || size > config.maxMessageParamBytes) {
            return "Message parameter " + e.key + " is larger than " + Kibibytes(config.maxMessageParamBytes);
        }
        total += size;
    }
    if (total > config.maxMessageParamsBytes) {
        return "Message parameters are larger than " + Kibibytes(config.maxMessageParamsBytes) + " in all";
    }
    return "";
}

bool PublishBudget::Spend(size_t bytes, double bytesPerSecond, double burstBytes,
                          std::chrono::steady_clock::time_point now) {
    // At 16384 bytes per second and a burst of 65536, a first spend of 60000 leaves 5536; half a
    // second later the bucket holds 13728, so 20000 is refused and the 13728 stay. A cost above
    // the burst never passes.
    if (tokens_ < 0) {
        tokens_ = burstBytes;
    } else {
        const double elapsed = std::chrono::duration<double>(now - refilled_).count();
        tokens_ = std::min(burstBytes, tokens_ + std::max(0.0, elapsed) * bytesPerSecond);
    }
    refilled_ = now;
    const double cost = static_cast<double>(bytes);
    if (cost > tokens_) {
        return false;
    }
    tokens_ -= cost;
    return true;
}

bool ConnectionCap::Admit(const std::string& address, int cap) {
    std::lock_guard lock(mutex_);
    int& count = counts_[address];
    if (cap > 0 && count >= cap) {
        if (count == 0) {
            counts_.erase(address);
        }
        return false;
    }
    // Counted even when the cap is 0, so that each admitted connection can be matched by one
    // Release.
    ++count;
    return true;
}

void ConnectionCap::Release(const std::string& address) {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(address);
    // The last release removes the entry, so the map does not grow with addresses that have gone.
    if (it != counts_.end() && --it->second <= 0) {
        counts_.erase(it);
    }
}

int ConnectionCap::Count(const std::string& address) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(address);
    return it == counts_.end() ? 0 : it->second;
}

}  // namespace server::net
