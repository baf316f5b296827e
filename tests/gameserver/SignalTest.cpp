// Callback lists and the event descriptions used in logs.

#include <gtest/gtest.h>

#include "platform/gameserver/Events.h"
#include "platform/gameserver/Signal.h"

namespace gs {
namespace {

// Checks how a callback list behaves when raised, also when a handler changes it during the raise,
// and how events describe themselves as text. Add returns an id that Remove takes later, and a
// raise calls the handlers in the order they were added. ClientEvents groups several such lists,
// which RemoveAll empties together. The dump of an event starts with its type and then gives its
// fields, with secret parameters masked.
TEST(SignalTest, CallsHandlersInTheOrderTheyWereAdded) {
    Signal<int> signal;
    std::vector<std::string> calls;
    signal.Add([&](const int& v) { calls.push_back("a" + std::to_string(v)); });
    signal.Add([&](const int& v) { calls.push_back("b" + std::to_string(v)); });
    signal.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
    EXPECT_EQ(signal.Count(), 2u);
}

TEST(SignalTest, HandlersMayChangeTheListWhileItIsRaised) {
    Signal<int> signal;
    std::vector<std::string> calls;
    // Captured by reference, because the first handler needs an id that exists only after the
    // second Add. It is filled in before Raise runs.
    ListenerId second = 0;
    ListenerId first = signal.Add([&](const int&) {
        calls.push_back("first");
        signal.Remove(second);  // removed before its turn: not called
        signal.Add([&](const int&) { calls.push_back("added"); });
    });
    second = signal.Add([&](const int&) { calls.push_back("second"); });
    signal.Raise(0);
    // The handler added during the raise is not called in it; it first runs in the next one, as
    // checked below.
    EXPECT_EQ(calls, std::vector<std::string>{"first"});

    calls.clear();
    EXPECT_TRUE(signal.Remove(first));
    EXPECT_FALSE(signal.Remove(first));
    signal.Raise(0);
    EXPECT_EQ(calls, std::vector<std::string>{"added"});
}

TEST(SignalTest, AHandlerMayClearEveryHandler) {
    Signal<int> signal;
    int calls = 0;
    signal.Add([&](const int&) {
        ++calls;
        signal.Clear();
    });
    signal.Add([&](const int&) { ++calls; });
    signal.Raise(0);
    signal.Raise(0);
    // Two raises give one call: the first handler empties the list, so the second is skipped and
    // the next raise finds nothing.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(signal.Count(), 0u);
}

TEST(SignalTest, RemoveAllClearsEveryEventOfTheClient) {
    ClientEvents events;
    events.connection.Add([](const ConnectionEvent&) {});
    events.extensionResponse.Add([](const ExtensionResponseEvent&) {});
    events.pingPong.Add([](const PingPongEvent&) {});
    events.RemoveAll();
    EXPECT_EQ(events.connection.Count() + events.extensionResponse.Count() + events.pingPong.Count(), 0u);
}

TEST(EventDumpTest, ListsTypeAndParametersWithSecretsMasked) {
    EXPECT_EQ((ConnectionEvent{false, "Connection failed: refused"}).Dump(),
              "\nType: connection\nParams: \nsuccess false\nerrorMessage Connection failed: refused");
    EXPECT_EQ((ConnectionLostEvent{"kick", "disconnect frame"}).Dump(),
              "\nType: connectionLost\nParams: \nreason kick\ndetail disconnect frame");

    ExtensionResponseEvent response;
    // The command name matters for the masking: "p" counts as secret under "l".
    response.cmd = "l";
    response.params.SetUtfString("p", "session-token").SetUtfString("tk", "token").SetInt("s", 1);
    const std::string dump = response.Dump();
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(dump.rfind("\nType: extensionResponse\nParams: \ncmd l\nparams \n", 0), 0u) << dump;
    EXPECT_EQ(dump.find("session-token"), std::string::npos);
    EXPECT_EQ(dump.find("[utf_string] tk: token"), std::string::npos);
    EXPECT_NE(dump.find("[int] s: 1"), std::string::npos);
    // No room was set on this event, and the dump says so instead of dropping the line.
    EXPECT_NE(dump.find("\nroom null"), std::string::npos);

    EXPECT_EQ((PingPongEvent{42, 40}).Dump(), "\nType: pingPong\nParams: \nlagValue 42\nroundTrip 40");
}

}  // namespace
}  // namespace gs
