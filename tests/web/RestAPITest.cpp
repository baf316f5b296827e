/*
 * Checks how a text GET ends: with an answer, an HTTP error, a timeout or a cancel. The fixture
 * starts requests against a local server and records what each callback receives, while the tests
 * step the engine to move time and deliver results. Held paths keep a request open until the test
 * releases them, which makes late answers repeatable.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "LocalHttpServer.h"
#include "WebTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/web/Web.h"
#include "services/RestAPI.h"

namespace {

class RestAPITest : public ::testing::Test {
  protected:
    // The callbacks write into the fixture, so it has to outlive the request. Callers may drop the
    // returned pointer: the 404 test does, and its callback still arrives.
    std::shared_ptr<RestAPI::Get> Start(const std::string& path) {
        return RestAPI::Get::Start(
            server.Url(path), [this](const std::string& body) { success = body; },
            [this](const std::string& error) { failure = error; });
    }
    bool Answered() const { return success || failure; }

    engine::Engine engine;
    webtest::LocalHttpServer server;
    std::optional<std::string> success;
    std::optional<std::string> failure;
};

TEST_F(RestAPITest, AnswerReachesOnlyTheSuccessCallback) {
    server.Serve("/lang/en.json", 200, "application/json", R"({"hi":"Hello"})");
    auto get = Start("/lang/en.json");
    EXPECT_TRUE(get->running());
    ASSERT_TRUE(webtest::StepUntil(engine, [&] { return Answered(); }));
    EXPECT_EQ(success, R"({"hi":"Hello"})");
    EXPECT_FALSE(failure);
    // The callback may run before the request counts as finished, so two more frames pass before
    // running() is checked.
    webtest::StepFrames(engine, 2);
    EXPECT_FALSE(get->running());
}

TEST_F(RestAPITest, HttpErrorReachesOnlyTheFailureCallback) {
    server.Serve("/lang/xx.json", 404, "text/plain", "no such language");
    Start("/lang/xx.json");
    ASSERT_TRUE(webtest::StepUntil(engine, [&] { return Answered(); }));
    EXPECT_EQ(failure, "HTTP/1.1 404 Not Found");
    EXPECT_FALSE(success);
}

TEST_F(RestAPITest, GivesUpAfterFiveSecondsAndIgnoresALateAnswer) {
    server.Hold("/slow.json");
    auto get = Start("/slow.json");
    // The server must have the request before time moves on, otherwise the later hang-up would
    // prove nothing.
    ASSERT_TRUE(webtest::StepUntil(engine, [&] { return server.RequestCount("/slow.json") == 1; }));
    // Still waiting just before the give-up time.
    while (engine.time().time < 4.9) webtest::StepFrames(engine, 1);
    EXPECT_TRUE(get->running());
    // A frame lasts 1/60 s, so the loop above stops at about 4.9 s, still inside the limit. The
    // next one stops at about 5.2 s, past it.
    EXPECT_LE(get->t, RestAPI::Get::kGiveUpSeconds);

    while (engine.time().time < 5.2) webtest::StepFrames(engine, 1);
    EXPECT_FALSE(get->running());
    EXPECT_GT(get->t, RestAPI::Get::kGiveUpSeconds);
    // The request was dropped: the client hung up, and the answer at 6 s reaches nobody.
    EXPECT_TRUE(server.WaitForHangUp("/slow.json"));
    server.Release("/slow.json", 200, "too late");
    webtest::StepFrames(engine, 60);
    EXPECT_FALSE(Answered());
}

TEST_F(RestAPITest, CancelStopsTheRequest) {
    server.Hold("/cancel.json");
    auto get = Start("/cancel.json");
    ASSERT_TRUE(webtest::StepUntil(engine, [&] { return server.RequestCount("/cancel.json") == 1; }));
    get->Cancel();
    EXPECT_FALSE(get->running());
    // Waiting for the hang-up before the release makes sure that the answer comes after the
    // cancel.
    EXPECT_TRUE(server.WaitForHangUp("/cancel.json"));
    server.Release("/cancel.json", 200, "after cancel");
    webtest::StepFrames(engine, 30);
    EXPECT_FALSE(Answered());
}

TEST_F(RestAPITest, OutlivesTheSceneThatStartedIt) {
    engine.RegisterScene("Other", [] {});
    server.Serve("/a.json", 200, "application/json", "[]");
    Start("/a.json");
    // No frame has run since Start, so the request is still open when the scene changes.
    engine.LoadScene("Other");
    ASSERT_TRUE(webtest::StepUntil(engine, [&] { return Answered(); }));
    EXPECT_EQ(success, "[]");
}

}  // namespace
