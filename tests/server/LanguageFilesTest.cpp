// The web side's language files: the list names every file, each file is a language table, Hindi
// has a text for every key the screens use, and a request never reaches the file system.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio/io_context.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "common/ludo/LanguageTables.h"
#include "server/Settings.h"
#include "server/http/HttpServer.h"
#include "server/http/WebContent.h"

namespace {

// The status stays 0 until a complete header has arrived, so no expected code can match by
// accident.
struct Reply {
    int status = 0;
    std::string body;
};

// One GET over loopback; status 0 when nothing came back.
Reply Get(uint16_t port, const std::string& path) {
    Reply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return reply;
    }
    // The path goes out exactly as given. A client library might tidy up "..", and the tests of
    // odd paths would then never reach the server with it.
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string raw;
    char buffer[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // Waits at most ten seconds for each piece, so a silent server ends the loop instead of
        // hanging the test. What has arrived by then is still examined.
        if (::poll(&p, 1, 10000) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero means that the server closed the connection, the normal end after "Connection:
        // close". A negative value is an error.
        if (n <= 0) break;
        raw.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    const size_t split = raw.find("\r\n\r\n");
    if (split == std::string::npos || raw.size() < 12) return reply;
    reply.status = std::stoi(raw.substr(9, 3));
    reply.body = raw.substr(split + 4);
    return reply;
}

// Runs only the web server on a thread of its own, without the game server. The test thread sends
// blocking requests to it.
class LanguageFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        http_ = std::make_unique<server::http::HttpServer>(io_);
        // Port 0 lets the system pick a free port, so test runs do not collide. The real number is
        // read back afterwards.
        auto port = http_->Listen("127.0.0.1", 0);
        ASSERT_TRUE(port.HasValue());
        port_ = http_->Port();
        server::Settings settings;
        // The language list contains absolute addresses built on this base. Listening therefore
        // has to come first, as the port is not known before.
        settings.publicHttpBase = "http://127.0.0.1:" + std::to_string(port_);
        server::http::AddWebContent(*http_, settings);
        // Started last, so the content is in place before any request is handled.
        thread_ = std::thread([this] { io_.run(); });
    }
    void TearDown() override {
        asio::post(io_, [this] { http_->Close(); });
        io_.stop();
        // The thread does not exist if SetUp stopped at its assertion, and TearDown runs even
        // then.
        if (thread_.joinable()) thread_.join();
    }
    // Declared before http_, which refers to it: members are destroyed in reverse order, so the
    // server goes first.
    asio::io_context io_;
    std::unique_ptr<server::http::HttpServer> http_;
    std::thread thread_;
    uint16_t port_ = 0;
};

TEST_F(LanguageFilesTest, TheListNamesLanguageTablesAndHindiCoversEveryScreenText) {
    const Reply list = Get(port_, "/lang/list.json");
    ASSERT_EQ(list.status, 200);
    const auto entries = nlohmann::json::parse(list.body, nullptr, false);
    ASSERT_TRUE(entries.is_array());
    bool sawHindi = false;
    const std::string prefix = "http://127.0.0.1:" + std::to_string(port_);
    for (const auto& entry : entries) {
        const std::string url = entry.value("Lang_Url", "");
        ASSERT_TRUE(url.starts_with(prefix)) << url;
        // The prefix is cut off because Get wants a path: the address up to the port is dropped
        // and "/lang/..." remains.
        const Reply file = Get(port_, url.substr(prefix.size()));
        ASSERT_EQ(file.status, 200) << url;
        const auto table = nlohmann::json::parse(file.body, nullptr, false);
        ASSERT_TRUE(table.is_object()) << url;
        // The two fallbacks differ on purpose: if both sides lacked the key, equal fallbacks would
        // make the comparison pass.
        EXPECT_EQ(table.value("Lang_Key", ""), entry.value("Lang_Key", "?"));
        EXPECT_EQ(table.value("Lang_Rev", ""), entry.value("Lang_Rev", "?"));
        if (table.value("Lang_Key", "") != "Hi-IN") continue;
        sawHindi = true;
        // Walks the English table, so a key added there fails here until Hindi has it. A text
        // equal to the English one counts as untranslated.
        for (const auto& text : ludo::LanguageTexts(ludo::kEnglishLanguageKey)) {
            ASSERT_TRUE(table.contains(text.key)) << text.key;
            EXPECT_FALSE(table[text.key].get<std::string>().empty()) << text.key;
            EXPECT_NE(table[text.key].get<std::string>(), text.text) << text.key;
        }
    }
    // The loop skips every other language, so without this check a list lacking Hindi would pass.
    EXPECT_TRUE(sawHindi);
}

TEST_F(LanguageFilesTest, NamesOutsideTheServedSetAreNotFound) {
    // Covers climbing out with plain and with percent-encoded dots, a real language without its
    // ending, the bare folder and a language that is not offered.
    for (const char* path : {"/lang/../server.toml", "/lang/%2e%2e/%2e%2e/etc/passwd", "/lang/Hi-IN", "/lang/",
                             "/lang/xx-XX.json", "/../../etc/passwd"}) {
        EXPECT_EQ(Get(port_, path).status, 404) << path;
    }
    // The query is not part of the name: dots after the question mark change nothing and the file
    // is still served.
    EXPECT_EQ(Get(port_, "/lang/Hi-IN.json?v=../../x").status, 200);
}

}  // namespace

namespace {

// The fair-play page is served with the rest of the web side and explains the dice check's pieces.
TEST_F(LanguageFilesTest, TheFairPlayPageExplainsTheDiceScheme) {
    const Reply page = Get(port_, "/fair-play");
    ASSERT_EQ(page.status, 200);
    // The terms are matched letter for letter. The page may be reworded freely as long as each of
    // them stays in it.
    for (const char* part : {"<html", "diceCommit", "clientSeed", "HMAC-SHA256", "4294967292", "diceSeed", "ludo-verify"})
        EXPECT_NE(page.body.find(part), std::string::npos) << part;
}

}  // namespace
