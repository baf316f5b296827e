/*
 * Keeps one process-wide log state behind a mutex, which the Log functions share. A write stores
 * the prefixed line, drops the oldest one past the limit, echoes to standard error if the level
 * allows, and then passes the unprefixed text to the sinks. Readers ask by absolute line number,
 * which `first` maps to a position in the deque, so numbers stay valid while old lines fall away.
 */
#include "platform/engine/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <utility>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::deque<std::string> lines;  // the kept lines; the first is number `first`
    // Grows by one for each line dropped from the front, so line n sits at lines[n - first] and
    // first + lines.size() is the next number.
    std::size_t first = 0;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextSink = 1;
    bool echo = true;
    LogLevel echoLevel = LogLevel::Debug;
};

LogState& State() {
    // Built on the first call, so code that logs during static initialisation finds it ready.
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    return "";
}

// "2027-01-02T03:04:05.678Z"
std::string Timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Milliseconds within the current second: a count ending in 5678 gives 678.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

}  // namespace

std::optional<LogLevel> ParseLogLevel(std::string_view name) {
    if (name == "debug") return LogLevel::Debug;
    if (name == "info") return LogLevel::Info;
    if (name == "warning" || name == "warn") return LogLevel::Warning;
    if (name == "error") return LogLevel::Error;
    return std::nullopt;
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    std::vector<std::pair<int, Sink>> sinks;
    {
        std::lock_guard lock(s.mutex);
        s.lines.emplace_back(std::string(Prefix(level)) + std::string(text));
        // One line is added per call, so dropping one restores the limit.
        if (s.lines.size() > kKeptLines) {
            s.lines.pop_front();
            ++s.first;
        }
        // The text goes out with an explicit length because a string_view need not end in a null
        // character.
        if (s.echo && level >= s.echoLevel)
            std::fprintf(stderr, "%s %s%.*s\n", Timestamp().c_str(), Prefix(level), static_cast<int>(text.size()),
                         text.data());
        // The sinks are copied under the lock and called after it is released: the mutex is not
        // recursive, so a sink that calls Log would otherwise deadlock. A sink removed meanwhile
        // by another thread may still get this line.
        sinks = s.sinks;
    }
    for (auto& [id, sink] : sinks) sink(level, text);
}

std::vector<std::string> Log::Lines(std::size_t since, std::size_t* next) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> out;
    const std::size_t end = s.first + s.lines.size();
    for (std::size_t i = std::max(since, s.first); i < end; ++i) out.push_back(s.lines[i - s.first]);
    if (next) *next = end;
    return out;
}

std::size_t Log::LineCount() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.first + s.lines.size();
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.emplace_back(s.nextSink, std::move(sink));
    return s.nextSink++;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}

void Log::SetEchoToStderr(bool on) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = on;
}

void Log::SetEchoLevel(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echoLevel = level;
}

void Log::Clear() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Must come before clear(), which resets the size that the numbering needs.
    s.first += s.lines.size();
    s.lines.clear();
}

}  // namespace engine
