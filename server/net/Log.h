#pragma once

// The server's log: one line per event on standard error, with the time and a level. Thread-safe.
// Lines never carry secrets (passwords, tokens, codes): callers log names and outcomes, not values.

#include <string_view>

namespace server::net {

enum class LogLevel { Debug, Info, Warn, Error, Off };

void SetLogLevel(LogLevel level);
LogLevel CurrentLogLevel();
void Log(LogLevel level, std::string_view text);

inline void LogDebug(std::string_view text) { Log(LogLevel::Debug, text); }
inline void LogInfo(std::string_view text) { Log(LogLevel::Info, text); }
inline void LogWarn(std::string_view text) { Log(LogLevel::Warn, text); }
inline void LogError(std::string_view text) { Log(LogLevel::Error, text); }

}  // namespace server::net
