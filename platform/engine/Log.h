#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Warning, Error };

// The engine's console log. Every line is kept in memory (numbered from 0) so that the
// automation interface can read it, and is also handed to the sinks (standard error by default).
class Log {
  public:
    static void Write(LogLevel level, std::string_view text);
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    // Lines from `since` on; `next` receives the number to ask for next time.
    static std::vector<std::string> Lines(std::size_t since, std::size_t* next);
    static std::size_t LineCount();

    using Sink = std::function<void(LogLevel, std::string_view)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Whether lines are echoed to standard error (on by default).
    static void SetEchoToStderr(bool on);
    // Drops the kept lines (tests).
    static void Clear();
};

}  // namespace engine
