/*
 * Checks the log's level names, its bounded store of recent lines and its echo to standard error.
 * The log is static and shared by the whole process, so the tests take LineCount first and ask for
 * lines from there, and put echo settings back after changing them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/engine/Log.h"

namespace engine {
namespace {

TEST(LogTest, LevelsAreParsedByName) {
    EXPECT_EQ(ParseLogLevel("debug"), LogLevel::Debug);
    EXPECT_EQ(ParseLogLevel("info"), LogLevel::Info);
    EXPECT_EQ(ParseLogLevel("warning"), LogLevel::Warning);
    EXPECT_EQ(ParseLogLevel("warn"), LogLevel::Warning);
    EXPECT_EQ(ParseLogLevel("error"), LogLevel::Error);
    EXPECT_EQ(ParseLogLevel("loud"), std::nullopt);
    EXPECT_EQ(ParseLogLevel(""), std::nullopt);
}

TEST(LogTest, KeepsOnlyTheLatestLinesAndGoesOnNumbering) {
    Log::Clear();
    // Keeps the flood of lines below off the test's output.
    Log::SetEchoToStderr(false);
    const std::size_t start = Log::LineCount();
    const std::size_t written = Log::kKeptLines + 250;
    for (std::size_t i = 0; i < written; ++i) Log::Debug("line " + std::to_string(i));
    Log::SetEchoToStderr(true);
    std::size_t next = 0;
    const auto lines = Log::Lines(start, &next);
    // Line numbers count everything ever written, dropped lines included, so next passes the full
    // count though fewer lines come back.
    EXPECT_EQ(next, start + written);
    ASSERT_EQ(lines.size(), Log::kKeptLines);
    EXPECT_EQ(lines.front(), "line 250");  // the first 250 were dropped
    EXPECT_EQ(lines.back(), "line " + std::to_string(written - 1));
    // Asking from a line number that is still kept gives the lines from there.
    EXPECT_EQ(Log::Lines(next - 2, nullptr),
              (std::vector<std::string>{"line " + std::to_string(written - 2), "line " + std::to_string(written - 1)}));
    EXPECT_TRUE(Log::Lines(next, nullptr).empty());
}

// Standard error gets the lines at the echo level and above, each with a UTC timestamp; the kept
// lines hold every level.
TEST(LogTest, EchoesFromItsLevelWithTimestamps) {
    std::FILE* capture = std::tmpfile();
    ASSERT_NE(capture, nullptr);
    // Flushes what is pending, so that it goes to the real stream and not into the capture. The
    // saved descriptor is needed to undo the redirection.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(capture), STDERR_FILENO);
    Log::SetEchoLevel(LogLevel::Info);
    const std::size_t start = Log::LineCount();
    Log::Debug("quiet detail");
    Log::Info("started");
    Log::Warning("low disk");
    Log::SetEchoLevel(LogLevel::Debug);
    // Must come before the descriptor is restored, or buffered text would miss the capture.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The writes left the file position at the end, so reading has to start over.
    std::rewind(capture);
    std::string echoed;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, capture)) echoed.append(buffer, n);
    std::fclose(capture);

    EXPECT_EQ(echoed.find("quiet detail"), std::string::npos) << echoed;
    const auto newline = echoed.find('\n');
    ASSERT_NE(newline, std::string::npos) << echoed;
    const std::string first = echoed.substr(0, newline);
    // "2027-01-02T03:04:05.678Z started"
    ASSERT_EQ(first.size(), 24u + 1 + 7) << first;
    // The 24 characters of the timestamp fill positions 0 to 23, a space is at 24 and the text
    // starts at 25.
    EXPECT_EQ(first[4], '-');
    EXPECT_EQ(first[10], 'T');
    EXPECT_EQ(first[23], 'Z');
    EXPECT_EQ(first.substr(25), "started");
    EXPECT_NE(echoed.find("Z warning: low disk\n"), std::string::npos) << echoed;
    // Kept lines carry the level prefix but no timestamp.
    EXPECT_EQ(Log::Lines(start, nullptr), (std::vector<std::string>{"quiet detail", "started", "warning: low disk"}));
}

}  // namespace
}  // namespace engine
