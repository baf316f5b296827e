// The room's watch over the connection: the pong watchdog, the reconnect loop back to the table,
// a resume without a connection, a scene opened without a session, and the reconnecting panel.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "SessionFixture.h"
#include "account/SessionEnd.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"

namespace session_test {
namespace {

using gs::ClientOp;

// A web server on loopback that answers every request "200 OK": the reachability probe.
class ProbeServer {
  public:
    // Port 0 lets the system pick a free port, and getsockname reads back which one it was, so
    // parallel test runs do not collide. The thread starts last because Serve needs the listening
    // socket.
    ProbeServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // The order matters. The flag stops the loop after a request in progress, and on Linux
    // shutting down the listening socket wakes a blocked accept, which then fails and ends Serve.
    // The join must come before the members go, as the thread uses them and a std::thread
    // destroyed while joinable terminates the program.
    ~ProbeServer() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    // The object owns a descriptor and its thread holds this very address, so a copy could not
    // work.
    ProbeServer(const ProbeServer&) = delete;
    ProbeServer& operator=(const ProbeServer&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/health"; }
    int requests() const { return requests_; }

  private:
    // Handles one client at a time. The request is read once and its content ignored, since every
    // path gets the same answer.
    void Serve() {
        while (!stop_) {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            char buffer[2048];
            (void)::recv(client, buffer, sizeof buffer, 0);
            // Content-Length 2 is the length of "ok"; the send leaves out the array's closing zero
            // byte. MSG_NOSIGNAL keeps a client that has already hung up from killing the test
            // with SIGPIPE.
            static const char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
            (void)::send(client, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
            ++requests_;
            ::close(client);
        }
    }

    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    // Counted on the server thread and read on the test thread, hence atomic.
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// The peer never answers the link's own pings: the tests decide when a pong arrives, and a real one
// landing in the middle of a test would rearm the watchdog.
gs::test::TestPeer::Options SilentPeer() {
    gs::test::TestPeer::Options options;
    options.answerPings = false;
    return options;
}

class ConnectionTest : public SessionTest {
  protected:
    ConnectionTest() : SessionTest(SilentPeer()) {}
};

class ReachableTest : public SessionTest {
  protected:
    ReachableTest() { probeUrl = probe.Url(); }
    ProbeServer probe;  // made before SetUp reads its address

    // The client's logins, oldest first.
    std::vector<gs::test::ReceivedFrame> Logins() const { return Sent(ClientOp::Login); }
};

TEST_F(ConnectionTest, PongsThatStopForSevenSecondsDropTheLinkAndShowTheReconnectingPanel) {
    EnterTable();
    // The first pong starts the watch. 6.5 s stays under the limit of seven.
    ServerLink::OnPongRecievedAction.Invoke(120);
    Run(6.5);
    EXPECT_FALSE(Find("connectionLostPopUp")->activeSelf());
    ServerLink::OnPongRecievedAction.Invoke(120);  // a pong rearms the watchdog
    Run(6.5);
    EXPECT_FALSE(Find("connectionLostPopUp")->activeSelf());
    // 6.5 + 1 = 7.5 s since the last pong, now past the limit.
    Run(1);
    EXPECT_TRUE(Find("connectionLostPopUp")->activeSelf());
    EXPECT_FALSE(ServerLink::connected());
    EXPECT_GE(EventCount("Connection Lost"), 1);
    // The probe cannot reach its address: the loop keeps trying and never connects.
    Run(5);
    // Still only the first connection: no second one reached the peer.
    EXPECT_EQ(peer.ClientCount(), 1u);
    EXPECT_TRUE(Find("connectionLostPopUp")->activeSelf());
}

TEST_F(ReachableTest, ALostConnectionComesBackToTheTableWithTheSessionToken) {
    engine::KeyValueStore::Instance().SetString(StoreKeys::kSessionToken, "tok-alice");
    EnterTable();
    // Token 0 stands at 3 before the loss and at 9 in the later state, so the final check can pass
    // only with the state sent after the rejoin.
    const std::string before = "[" + TokenJson(0, 3, 3) + "]";
    Push("Info", Info({{kLocal, before}, {}, {"bob"}, {}}));
    // Clients are numbered by connection: 0 is the one cut here, 1 the one that comes back.
    peer.CloseClient(0);
    ASSERT_TRUE(StepUntil([&] { return Find("connectionLostPopUp")->activeSelf(); }));
    // The second join marks the return to the table; it needs a probe, a new connection and a
    // login first, so the wait gets a longer limit.
    ASSERT_TRUE(StepUntil([&] { return Sent(ClientOp::JoinRoom).size() == 2; }, 20));
    ASSERT_TRUE(StepUntil([&] { return !Find("connectionLostPopUp")->activeSelf(); }));
    EXPECT_GE(probe.requests(), 1);
    const auto logins = Logins();
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].client, 1);
    EXPECT_EQ(logins[1].params.GetUtfString("un").ValueOr(""), kLocal);
    EXPECT_EQ(logins[1].params.GetUtfString("pw").ValueOr(""), "tok-alice");
    EXPECT_EQ(Sent(ClientOp::JoinRoom)[1].params.GetUtfString("n").ValueOr(""), kRoom);
    EXPECT_EQ(EventCount("Reconnected"), 1);
    EXPECT_TRUE(ServerLink::IsLagMonitorRunning());

    // The server's state after the rejoin puts the tokens where it has them.
    gs::Params frame;
    frame.SetUtfString("c", "Info")
        .SetInt("r", kRoomId)
        .SetParams("p", Info({{kLocal, "[" + TokenJson(0, 9, 9) + "]"}, {}, {"bob"}, {}}));
    // Addressed to client 1, as the first connection no longer exists.
    peer.Push(1, gs::ServerOp::ExtensionResponse, frame);
    ASSERT_TRUE(StepUntil([&] { return Seat(0)->tokens[0]->currentIndex() == 9; }));
    EXPECT_EQ(Seat(0)->username(), kLocal);
}

TEST_F(ReachableTest, ASessionTakenOverByAnotherDeviceStopsWithOneMessageAndNoFurtherLogin) {
    EnterTable();
    ServerLink::OnPongRecievedAction.Invoke(120);  // the pong watchdog runs, as at a live table
    gs::Params reason;
    reason.SetUtfString("reason", "duplicate_login");
    // As the server does it: the disconnect frame, then the end of the connection (cutting the socket at
    // once could lose the frame and read as a plain loss).
    peer.Push(0, gs::ServerOp::Disconnect, reason);
    ASSERT_TRUE(StepUntil([] { return Popup::IsShowing(); }));
    peer.CloseClient(0);
    EXPECT_EQ(Popup::current.msg, SessionEnd::kTakenOverText);
    EXPECT_FALSE(Find("connectionLostPopUp")->activeSelf());
    // Well past the pong watchdog's time and any retry: nothing logs in again.
    Run(20);
    EXPECT_FALSE(StepUntil([&] { return peer.ClientCount() > 1; }, 3));
    EXPECT_EQ(Logins().size(), 1u);
    EXPECT_EQ(peer.ClientCount(), 1u);
    EXPECT_TRUE(Popup::IsShowing());
    EXPECT_EQ(Popup::current.msg, SessionEnd::kTakenOverText);
    EXPECT_FALSE(Find("connectionLostPopUp")->activeSelf());
}

TEST_F(ReachableTest, ResumingWithoutAConnectionReconnectsAndWaitsForTheNextState) {
    EnterTable();
    engine.SetPaused(true);
    // The link is cut while the engine is paused, so the loss is already known when the game
    // resumes.
    peer.CloseClient(0);
    ASSERT_TRUE(StepUntil([] { return !ServerLink::connected(); }));
    engine.SetPaused(false);
    EXPECT_TRUE(Find("connectionLostPopUp")->activeSelf());
    EXPECT_TRUE(GameRoom::isPause);
    ASSERT_TRUE(StepUntil([&] { return !Find("connectionLostPopUp")->activeSelf(); }, 20));
    EXPECT_FALSE(GameRoom::isPause);
    // The resume found no link to ask on, and the rejoin ended the pause by itself, so no state
    // request was sent.
    EXPECT_TRUE(Requests("getInfo").empty());
}

TEST_F(ReachableTest, ASceneOpenedWithoutASessionSignsInFromTheDeviceStoreAndJoins) {
    // With no user detail in memory, the name and token written to the store below are all the
    // scene has to sign in with.
    UserStats::userDetail.reset();
    engine::KeyValueStore::Instance().SetString(StoreKeys::kUsername, kLocal);
    engine::KeyValueStore::Instance().SetString(StoreKeys::kSessionToken, "tok-alice");
    ASSERT_TRUE(engine.LoadScene(scenes::kLudoScene));
    ASSERT_TRUE(StepUntil([] { return ServerLink::currentRoom() != nullptr; }, 20));
    const auto logins = Logins();
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].params.GetUtfString("pw").ValueOr(""), "tok-alice");
    EXPECT_FALSE(Find("connectionLostPopUp")->activeSelf());
    EXPECT_FALSE(Popup::IsShowing());
    // This was a first sign-in, so it must not be reported as a reconnection, nor may it show the
    // panel or a popup.
    EXPECT_EQ(EventCount("Reconnected"), 0);
    engine.Step(kFrame);
    EXPECT_EQ(TextOf("roomIdText")->text, std::string("LD ZORVI - ") + kRoom);
}

TEST_F(ConnectionTest, TheReconnectingPanelsRetryRejoinsTheTable) {
    EnterTable();
    // The panel is opened by hand while the link is still up, which tests the button apart from
    // the reconnect loop.
    Find("connectionLostPopUp")->SetActive(true);
    Find("retryButton")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(LoadingIndicator::StaticInstance()->IsPending("connect"));
    ASSERT_TRUE(StepUntil([&] { return !Find("connectionLostPopUp")->activeSelf(); }));
    // A state from the server ends the busy time.
    Push("Info", Info({{kLocal}, {}, {"bob"}, {}}));
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->busy());
}

TEST_F(ConnectionTest, TheReconnectingPanelsLobbyButtonLoadsTheLobby) {
    EnterTable();
    Find("connectionLostPopUp")->SetActive(true);
    // The path starts at the panel, so the button pressed is the one on this panel's card.
    Find("connectionLostPopUp")->Find("card/lobbyButton")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Lobby"; }));
}

}  // namespace
}  // namespace session_test
