/*
 * Keeps log lines and the registered sinks in one process-wide state that a mutex guards. A write
 * stores the line with its level prefix, echoes it to standard error if that is on, then calls the
 * sinks with the level and the unprefixed text. Readers poll by passing back the number they last
 * received.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextSink = 1;
    bool echo = true;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    return "";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    std::vector<std::pair<int, Sink>> sinks;
    {
        std::lock_guard lock(s.mutex);
        s.lines.emplace_back(std::string(Prefix(level)) + std::string(text));
        if (s.echo) std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
        // Sinks run from a copy after the mutex is released, because a sink that calls back into
        // Log would otherwise lock it twice. A sink removed meanwhile by another thread can still
        // receive this line.
        sinks = s.sinks;
    }
    for (auto& [id, sink] : sinks) sink(level, text);
}

std::vector<std::string> Log::Lines(std::size_t since, std::size_t* next) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> out;
    for (std::size_t i = since; i < s.lines.size(); ++i) out.push_back(s.lines[i]);
    if (next) *next = s.lines.size();
    return out;
}

std::size_t Log::LineCount() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.lines.size();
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

void Log::Clear() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
}

}  // namespace engine
