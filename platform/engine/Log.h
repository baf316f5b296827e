#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// "debug", "info", "warning" (or "warn"), "error"; nullopt for anything else.
std::optional<LogLevel> ParseLogLevel(std::string_view name);

// The engine's console log. Lines are numbered from 0 in the order they are written; the latest
// kKeptLines of every level are kept in memory so that the automation interface can read them.
// Lines at the echo level or above also go to standard error with a UTC timestamp, and every line
// is handed to the sinks.
class Log {
  public:
    static constexpr std::size_t kKeptLines = 20000;

    static void Write(LogLevel level, std::string_view text);
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    // The kept lines numbered `since` and later (lines older than the kept ones are gone); `next`
    // receives the number to ask for next time.
    static std::vector<std::string> Lines(std::size_t since, std::size_t* next);
    // The number of lines written so far (the number the next line gets).
    static std::size_t LineCount();

    using Sink = std::function<void(LogLevel, std::string_view)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Whether lines are echoed to standard error (on by default).
    static void SetEchoToStderr(bool on);
    // The lowest level echoed to standard error (Debug by default; the app sets its --log-level).
    static void SetEchoLevel(LogLevel level);
    // Drops the kept lines (tests); the numbering goes on.
    static void Clear();
};

}  // namespace engine
