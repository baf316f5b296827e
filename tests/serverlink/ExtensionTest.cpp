// Extension requests (where they go, what they log), responses and the burst accounting.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ServerLinkFixture.h"
#include "platform/engine/Application.h"
#include "platform/gameserver/Codec.h"
#include "services/AppLogsManager.h"

namespace serverlink_test {
namespace {

using gs::test::ReceivedFrame;

// Exercises extension traffic from both ends of the link: requests made through ServerLink are
// read back as frames at the peer, and responses are either pushed by the peer or raised locally
// with RaiseExtensionResponse. Tests that need a session log in first with LoginLink, then place
// the user in rooms with JoinByPush, because the joined rooms decide where a request goes. Results
// are read from the received frames, the captured log, the app log file and the calls that reach
// listeners. The burst cases move the engine clock by hand, so their outcome depends on the exact
// gaps between responses.
constexpr int32_t kR1 = 11;
constexpr int32_t kR2 = 12;

// Builds the frame of a pushed response with the payload nested under "p". The payload is taken by
// value and moved in, so the caller's own set stays usable; left out, it becomes an empty set.
gs::Params Response(const std::string& cmd, int32_t roomId, gs::Params params = {}) {
    gs::Params frame;
    frame.SetUtfString("c", cmd).SetInt("r", roomId).SetParams("p", std::move(params));
    return frame;
}

enum class Send { Default, OnZone, ToFirstRoom, CallExtension };

// roomsJoined joins r1 first and then r2, so 2 leaves r2 as the last joined room; a larger value
// joins no more than these two.
struct RoutingCase {
    const char* name;
    int roomsJoined;
    Send send;
    int32_t expectedRoomId;
};

class RoutingTest : public ServerLinkTest, public testing::WithParamInterface<RoutingCase> {};

TEST_P(RoutingTest, RequestsGoToTheZoneOrTheRightRoom) {
    const RoutingCase& c = GetParam();
    LoginLink();
    // The two conditions add up: for 2 both joins run, in this order. That makes r1 the front of
    // joinedRooms() and r2 the current room, which is how the cases tell the two apart.
    if (c.roomsJoined >= 1) JoinByPush(0, kR1, "r1");
    if (c.roomsJoined >= 2) JoinByPush(0, kR2, "r2");

    gs::Params params;
    params.SetInt("n", 7).SetUtfString("m", "Hi");
    switch (c.send) {
        case Send::Default:
            ServerLink::SendExtensionRequest("lb", params);
            break;
        case Send::OnZone:
            ServerLink::SendExtensionRequestOnZone("lb", params);
            break;
        case Send::ToFirstRoom:
            // front() needs a non-empty list, so a ToFirstRoom case must join at least one room.
            ServerLink::SendExtensionRequest("lb", params, ServerLink::joinedRooms().front());
            break;
        case Send::CallExtension:
            ServerLink::CallExtension("lb", params, {}, {});
            break;
    }
    // The frame reaches the peer some time after the call, so it is waited for. Filtering on the
    // command skips the login frames that came before it.
    const auto frame = peer.WaitFor([](const ReceivedFrame& f) { return IsExtension(f, "lb"); });
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->params.GetInt("r").ValueOr(0), c.expectedRoomId);
    // The parameters must arrive unchanged. A missing "p" falls back to an empty set, which cannot
    // equal the two entries sent, so it fails here too.
    EXPECT_EQ(frame->params.GetParams("p").ValueOr(gs::Params()), params);
}

// With both rooms joined, the plain call must carry 12, the call with an explicit room 11, and the
// zone call kZoneRoomId in spite of the rooms. The name field becomes part of the test name, so it
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rooms, RoutingTest,
                         testing::Values(RoutingCase{"NoRoomGoesToTheZone", 0, Send::Default, gs::kZoneRoomId},
                                         RoutingCase{"OneRoom", 1, Send::Default, kR1},
                                         RoutingCase{"SeveralRoomsGoToTheLastJoined", 2, Send::Default, kR2},
                                         RoutingCase{"OnZoneDespiteRooms", 2, Send::OnZone, gs::kZoneRoomId},
                                         RoutingCase{"GivenRoom", 2, Send::ToFirstRoom, kR1},
                                         RoutingCase{"CallExtensionUsesTheCurrentRoom", 2, Send::CallExtension, kR2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Header and parameters must sit in one log entry: the entry found by its header is the one
// searched for the dumped values.
TEST_F(ServerLinkTest, RequestLogNamesZoneAndRoomAndDumpsTheParameters) {
    LoginLink();
    JoinByPush(0, kR1, "r1");
    gs::Params params;
    params.SetInt("n", 7).SetIntArray("pt", {1, 3});
    ServerLink::SendExtensionRequest("lb", params);
    const auto lines = LogWith("Ext Request Sent: lb [vizuzerad-r1]\nParams:\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[int] n: 7\n"), std::string::npos) << lines[0];
    // Only the type tag and the key are checked, which leaves the layout of the array elements
    // open.
    EXPECT_NE(lines[0].find("[int_array] pt: "), std::string::npos) << lines[0];
}

// Masking depends on the command as well as the key, hence the pair: "p" is hidden under "l" but
// shown under "ud".
struct SecretCase {
    const char* cmd;
    const char* key;
    bool masked;
};

class SecretDumpTest : public ServerLinkTest, public testing::WithParamInterface<SecretCase> {};

TEST_P(SecretDumpTest, RequestAndResponseDumpsMaskSecrets) {
    const SecretCase& c = GetParam();
    LoginLink();
    const std::string secret = "s3cr3t-value";
    gs::Params params;
    params.SetUtfString(c.key, secret);

    ServerLink::SendExtensionRequestOnZone(c.cmd, params);
    // The peer pushes this on its own, without waiting for the request. The listener is added
    // afterwards, which relies on incoming frames being delivered only while StepUntil runs the
    // engine.
    peer.Push(0, gs::ServerOp::ExtensionResponse, Response(c.cmd, gs::kZoneRoomId, params));
    int responses = 0;
    ServerLink::ExtensionResponseReceived.AddListener(
        [&](const std::string&, const gs::Params&, const gs::RoomPtr&) { ++responses; });
    ASSERT_TRUE(StepUntil([&] { return responses == 1; }));

    // Exactly one entry per direction is required, and the assertions also protect the [0]
    // accesses below.
    ASSERT_EQ(LogWith("Ext Request Sent: ").size(), 1u);
    ASSERT_EQ(LogWith("Ext Response: ").size(), 1u);
    // Searches the whole log and not just the two dumps, so a masked value may not turn up in any
    // other entry either.
    EXPECT_EQ(LogWith(secret).empty(), c.masked);
    if (c.masked) {
        // The key stays readable and only the value is replaced: for "votp" the entry must contain
        // "otp: ***".
        EXPECT_NE(LogWith("Ext Request Sent: ")[0].find(std::string(c.key) + ": ***"), std::string::npos);
        EXPECT_NE(LogWith("Ext Response: ")[0].find(std::string(c.key) + ": ***"), std::string::npos);
    }
}

// Test names join command and key, as in l_p and ud_p, because neither part is unique alone.
INSTANTIATE_TEST_SUITE_P(Keys, SecretDumpTest,
                         testing::Values(SecretCase{"l", "p", true}, SecretCase{"l", "tk", true},
                                         SecretCase{"votp", "otp", true}, SecretCase{"su", "pw", true},
                                         SecretCase{"uud", "ftkn", true}, SecretCase{"verifyPan", "num", true},
                                         SecretCase{"ud", "p", false}, SecretCase{"ud", "un", false}),
                         [](const auto& info) { return std::string(info.param.cmd) + "_" + info.param.key; });

TEST_F(ServerLinkTest, ResponsesReachSubscribersInOrderWithTheirRoom) {
    LoginLink();
    JoinByPush(0, kR1, "r1");
    std::vector<std::string> seen;
    // The first listener captures this by reference, so it sees the id assigned after its own
    // registration. A capture by value would hold 0 and remove the wrong subscriber or none.
    int second = 0;
    ServerLink::ExtensionResponseReceived.AddListener(
        [&](const std::string& cmd, const gs::Params&, const gs::RoomPtr& room) {
            seen.push_back("first:" + cmd + "@" + (room ? room->Name() : "zone"));
            // Removing a later subscriber while the event is raised: it is not called any more.
            if (cmd == "atd") ServerLink::ExtensionResponseReceived.RemoveListener(second);
        });
    second = ServerLink::ExtensionResponseReceived.AddListener(
        [&](const std::string& cmd, const gs::Params& params, const gs::RoomPtr&) {
            seen.push_back("second:" + cmd + ":" + std::to_string(params.GetInt("face").ValueOr(0)));
        });

    gs::Params dice;
    dice.SetInt("face", 6);
    // "dnu" reaches both subscribers. "atd" reaches the first, which then removes the second, so
    // three entries are expected and not four.
    peer.Push(0, gs::ServerOp::ExtensionResponse, Response("dnu", kR1, dice));
    peer.Push(0, gs::ServerOp::ExtensionResponse, Response("atd", gs::kZoneRoomId));
    ASSERT_TRUE(StepUntil([&] { return seen.size() >= 3; }));
    // Gives a fourth entry from the removed subscriber time to appear before the list is compared.
    engine.Advance(0.1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first:dnu@r1", "second:dnu:6", "first:atd@zone"}));
    // The searched text ends at the bracket before the time, which depends on how long the test
    // has run.
    EXPECT_EQ(LogWith("Ext Response: dnu[Room: r1][").size(), 1u);
}

TEST_F(ServerLinkTest, ResponseLogCarriesTheTimeSinceTheSceneLoaded) {
    engine.RegisterScene("Lobby", [] {});
    engine::GameObject* host = engine.CreateObject(ServerLink::kHostObjectName);
    // The host has to survive LoadScene, since the component on it must still be there when the
    // new scene starts.
    engine.DontDestroyOnLoad(host);
    host->AddComponent<ServerLink>();
    // Time spent before the load must not count: measured from the engine's start, the log would
    // read 02:08.
    engine.Advance(3);
    engine.LoadScene("Lobby");
    // 125.5 seconds are two minutes and 5.5 seconds; the fraction is dropped, which gives 02:05.
    engine.Advance(125.5, 0.5);
    ServerLink::RaiseExtensionResponse("gp", gs::Params(), nullptr);
    EXPECT_EQ(LogWith("Ext Response: gp[Room: ][02:05]\nPramas:\n").size(), 1u);
}

TEST_F(ServerLinkTest, ElevenCloseResponsesOverTheNetworkRaiseOneBurst) {
    LoginLink();
    engine.Advance(0.5);  // well apart from the login
    int bursts = 0;
    int responses = 0;
    ServerLink::BulkResponsesReceived.AddListener([&] { ++bursts; });
    ServerLink::ExtensionResponseReceived.AddListener(
        [&](const std::string&, const gs::Params&, const gs::RoomPtr&) { ++responses; });

    // One write, so that the responses arrive together: the first opens the burst, eleven follow.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 12; ++i) {
        auto frame = gs::EncodeFrame(gs::ToWire(gs::ServerOp::ExtensionResponse), Response("TurnStatus", -1));
        ASSERT_TRUE(frame);
        bytes.insert(bytes.end(), frame->begin(), frame->end());
    }
    peer.PushRaw(0, bytes);
    // Waits for all twelve responses before the bursts are counted, so a second burst raised by a
    // later one would be noticed.
    ASSERT_TRUE(StepUntil([&] { return responses == 12; }));
    EXPECT_EQ(bursts, 1);
}

// Gaps between responses in seconds of real time; the first response follows a long pause.
struct BurstCase {
    const char* name;
    // One entry for each response after the first, so n gaps mean n + 1 responses.
    std::vector<double> gaps;
    int bursts;
};

class BurstTest : public ServerLinkTest, public testing::WithParamInterface<BurstCase> {};

TEST_P(BurstTest, CountsResponsesWithinATenthOfASecond) {
    const BurstCase& c = GetParam();
    int bursts = 0;
    ServerLink::BulkResponsesReceived.AddListener([&] { ++bursts; });
    // A full second of silence keeps the first response from counting as close to anything before
    // it.
    engine.Advance(1);
    ServerLink::RaiseExtensionResponse("TurnStatus", gs::Params(), nullptr);
    for (double gap : c.gaps) {
        // One step moves the clock by the whole gap. A gap of 0 takes no step, so both responses
        // fall in the same frame.
        if (gap > 0) engine.Step(gap);
        ServerLink::RaiseExtensionResponse("TurnStatus", gs::Params(), nullptr);
    }
    EXPECT_EQ(bursts, c.bursts);
    EXPECT_FALSE(ServerLink::loggedIn());  // raised locally: the flag is left alone
}

// count must not be negative, as the cast would turn it into a huge size.
std::vector<double> Repeat(int count, double gap) { return std::vector<double>(static_cast<size_t>(count), gap); }

// Appends to its own copy of the first list, so calls can be nested and the arguments stay
// unchanged.
std::vector<double> Concat(std::vector<double> a, const std::vector<double>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Eleven close gaps make a burst, after which counting starts again from zero: 21 gaps give one
// burst with ten left over, 22 give two. The 0.15 gap also resets the count, so six close gaps on
// either side of it never add up to eleven.
INSTANTIATE_TEST_SUITE_P(Gaps, BurstTest,
                         testing::Values(BurstCase{"TenCloseAreNoBurst", Repeat(10, 0.05), 0},
                                         BurstCase{"ElevenCloseAreOne", Repeat(11, 0.05), 1},
                                         BurstCase{"SameFrameCountsAsClose", Repeat(11, 0), 1},
                                         BurstCase{"TheCountRestartsAfterABurst", Repeat(21, 0.05), 1},
                                         BurstCase{"TwentyTwoCloseAreTwo", Repeat(22, 0.05), 2},
                                         BurstCase{"AGapRestartsTheCount",
                                                   Concat(Concat(Repeat(6, 0.05), {0.15}), Repeat(6, 0.05)), 0},
                                         BurstCase{"SlowResponsesNeverBurst", Repeat(30, 0.2), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Gives each test a log folder of its own, named after the process and the test so that parallel
// runs do not share a file. The persistent data path is global, so the old value is kept and put
// back.
class AppLogTest : public ServerLinkTest {
  protected:
    void SetUp() override {
        ServerLinkTest::SetUp();
        folder_ =
            std::filesystem::temp_directory_path() / ("serverlink-applog-" + std::to_string(::getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        savedPath_ = engine::Application::persistentDataPath();
        // Set before the component is created, so the logs manager cannot pick up the real data
        // path.
        engine::Application::SetPersistentDataPath(folder_.string());
        logs_ = engine.CreateObject("AppLogsManager")->AddComponent<AppLogsManager>();
        // Makes sure the test starts without old lines, since the tests compare the complete file.
        logs_->DeleteFile();
    }
    // Puts the path back before the folder is deleted, so the global setting never names a folder
    // that is gone. The base class is torn down last, the reverse of SetUp.
    void TearDown() override {
        engine::Application::SetPersistentDataPath(savedPath_);
        std::filesystem::remove_all(folder_);
        ServerLinkTest::TearDown();
    }
    // Reads the file anew on each call. If it does not exist, the stream fails and the result is
    // an empty list.
    std::vector<std::string> FileLines() const {
        std::ifstream in(logs_->FilePath());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    AppLogsManager* logs_ = nullptr;

  private:
    std::filesystem::path folder_;
    std::string savedPath_;
};

TEST_F(AppLogTest, ExtensionCallsWriteTheirAppLogLines) {
    Outcome refused;
    ServerLink::CallExtension("ud", gs::Params(), refused.Success(), refused.Failure());
    EXPECT_EQ(refused.error, "No user logged in");
    EXPECT_EQ(LogWith("Aborted. No user logged in, unable to call extension.").size(), 1u);

    LoginLink();
    JoinByPush(0, kR1, "r1");
    ServerLink::SendExtensionRequest("getInfo", gs::Params());
    ASSERT_TRUE(peer.WaitFor([](const ReceivedFrame& f) { return IsExtension(f, "getInfo"); }).has_value());

    // Every call writes its start line first, even one that is then refused. The sent request adds
    // the room name directly after "sent request" and then "sent"; logging in and joining add no
    // lines.
    EXPECT_EQ(FileLines(), (std::vector<std::string>{"calling extension started",
                                                     "Aborted. No user logged in, unable to call extension.",
                                                     "calling extension started", "sent requestr1", "sent"}));
}

TEST_F(AppLogTest, ARequestThatCannotBeSentIsLoggedAndSwallowed) {
    LoginLink();
    gs::Params params;
    params.SetBool("", true);  // keys must not be empty: the request does not encode
    Outcome outcome;
    ServerLink::CallExtension("ud", params, nullptr, outcome.Success(), outcome.Failure());
    // Neither callback runs, so a caller cannot learn of the failed send from its failure
    // callback; only the logs show it.
    EXPECT_FALSE(outcome.reported());

    const auto lines = FileLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "calling extension started");
    // rfind from position 0 tests for a prefix. What follows is the exception's own text and is
    // left open.
    EXPECT_EQ(lines[1].rfind("Exception while sending request  ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("    --  "), std::string::npos);
    EXPECT_EQ(LogWith(" --- > ").size(), 1u);
    // The request is logged as sent although it failed to encode. With no room given or joined,
    // the part after the zone name is empty.
    EXPECT_EQ(LogWith("Ext Request Sent: ud [vizuzerad-]").size(), 1u);
}

}  // namespace
}  // namespace serverlink_test
