#pragma once

// Helpers the load benchmarks share: seeding signed-in accounts, finding the repository's settings, the
// server's CPU time and the machine's load, percentiles, and the settings file with the cap on connections
// per address lifted.
// Header-only: each benchmark is one executable of its own.

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "server/store/Store.h"

namespace bench_load {

namespace fs = std::filesystem;

struct Account {
    std::string name;
    std::string token;
};

// `count` accounts named PREFIX0, PREFIX1, … with phones from `firstPhone` on, each with a session token and
// `startingPaise` on its deposit purse, in the SQLite file of the data folder (or, with `storeUrl`, in that
// PostgreSQL store). Exits with a message when the store refuses.
inline std::vector<Account> SeedAccounts(const fs::path& dataDir, int count, const std::string& prefix,
                                         int64_t firstPhone, int64_t startingPaise, const std::string& storeUrl = "") {
    fs::create_directories(dataDir);
    auto store = server::store::Store::Open(storeUrl.empty() ? (dataDir / "ludo.db").string() : storeUrl);
    if (!store) {
        std::fprintf(stderr, "cannot create the store: %s\n", store.Error().message.c_str());
        std::exit(1);
    }
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::vector<Account> accounts;
    accounts.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        server::store::NewAccount a;
        a.username = prefix + std::to_string(i);
        a.phone = std::to_string(firstPhone + i);
        a.nickname = a.username;
        a.startingPaise = startingPaise;
        auto created = (*store)->CreateAccount(a, now);
        if (!created) {
            std::fprintf(stderr, "cannot seed account %d\n", i);
            std::exit(1);
        }
        auto token = (*store)->IssueToken(created->id, "bench", server::store::TokenPolicy{}, now);
        if (!token) {
            std::fprintf(stderr, "cannot issue a token for account %d\n", i);
            std::exit(1);
        }
        accounts.push_back(Account{a.username, *token});
    }
    return accounts;
}

inline std::optional<fs::path> FindUpwards(fs::path from, const fs::path& name) {
    for (int up = 0; up < 5 && !from.empty(); ++up, from = from.parent_path()) {
        if (fs::exists(from / name)) {
            return from / name;
        }
    }
    return std::nullopt;
}

// CPU seconds the process has used so far (user and system), from /proc.
inline double CpuSeconds(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (f == nullptr) {
        return 0;
    }
    char text[1024] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[n] = '\0';
    // Fields after the command name, which is in parentheses and may hold blanks.
    const char* rest = std::strrchr(text, ')');
    unsigned long utime = 0, stime = 0;
    if (rest == nullptr ||
        std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) {
        return 0;
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

inline std::string LoadAverage() {
    FILE* f = std::fopen("/proc/loadavg", "r");
    char text[64] = {};
    if (f != nullptr) {
        if (std::fgets(text, sizeof text, f) == nullptr) {
            text[0] = '\0';
        }
        std::fclose(f);
    }
    std::string line(text);
    return line.substr(0, line.find(' ', line.find(' ', line.find(' ') + 1) + 1));
}

inline double Percentile(std::vector<double>& values, double p) {
    if (values.empty()) {
        return 0;
    }
    size_t index = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(index), values.end());
    return values[index];
}

// Copies the settings file (an empty one when there is none) with max_connections_per_address set to 0.
inline bool WriteUncappedSettings(const std::optional<fs::path>& from, const fs::path& to) {
    std::string text;
    if (from) {
        std::ifstream in(*from);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string key = "max_connections_per_address";
    const size_t at = text.find("\n" + key);
    if (at != std::string::npos) {
        text.replace(at + 1, text.find('\n', at + 1) - at - 1, key + " = 0");
    } else {
        text = "[server]\n" + key + " = 0\n" + text;
    }
    std::ofstream out(to);
    out << text;
    return static_cast<bool>(out);
}

// Writes the accounts and their tokens straight into the server's store before it starts.

}  // namespace bench_load
