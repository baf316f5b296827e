/*
 * Writes one line to standard error for each event that reaches the process-wide level. The level
 * is an atomic, so a filtered call takes no lock; the mutex covers just the write and keeps lines
 * from different threads whole.
 */
#include "server/net/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace server::net {

namespace {

std::atomic<LogLevel> gLevel{LogLevel::Info};
std::mutex gMutex;

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warn:
            return "warn";
        case LogLevel::Error:
            return "error";
        case LogLevel::Off:
            break;
    }
    return "";
}

}  // namespace

void SetLogLevel(LogLevel level) { gLevel.store(level); }

LogLevel CurrentLogLevel() { return gLevel.load(); }

void Log(LogLevel level, std::string_view text) {
    // Off is the highest level, so as the threshold it silences everything; a message logged at
    // Off is dropped too.
    if (level < gLevel.load() || level == LogLevel::Off) {
        return;
    }
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The calendar time has whole seconds only, so the fraction comes separately: 1234567 ms since
    // the epoch gives 567.
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    std::lock_guard lock(gMutex);
    // The explicit length is needed because a string_view need not end in a null byte.
    std::fprintf(stderr, "%s.%03dZ [%s] %.*s\n", stamp, static_cast<int>(millis), LevelName(level),
                 static_cast<int>(text.size()), text.data());
}

}  // namespace server::net
