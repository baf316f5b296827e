/*
 * Runs the real client against a scripted peer and keeps its global state from leaking between
 * tests. SetUp clears the static records, points the settings at the peer and registers the
 * scenes; EnterTable then logs in, loads the game scene and waits for the join that Respond
 * answers. From there a test pushes commands with Push and reads records, scene objects or the
 * frames the peer received. Two kinds of time are in play: Run advances the engine's clock alone,
 * while StepUntil steps frames against a real-time limit so that network traffic can arrive.
 * Frames the client sends should be counted after SyncWithPeer.
 */
#pragma once

// Shared set-up of the game-session tests: the scripted test peer on loopback that the server link
// talks to, an engine on the manual clock with the real "Ludo" scene (and an empty "Lobby"), the
// signed-in user "alice" at the table "table-1", sounds recorded, and helpers that push the room's
// commands and read what the client sent back.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/ServerLink.h"
#include "game/board/BoardHooks.h"
#include "game/board/PlayerProfile_Multiplayer.h"
#include "game/board/Player_Multiplayer.h"
#include "game/board/Tokens_Multiplayer.h"
#include "game/session/GameRecords.h"
#include "game/session/GameRoom.h"
#include "game/session/InfoData.h"
#include "game/session/Subscription.h"
#include "platform/device/Analytics.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/AudioSource.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "scenes/LudoScene.h"
#include "services/Popup.h"
#include "tests/support/TestPeer.h"
#include "util/SessionRecords.h"
#include "util/Settings.h"

namespace session_test {

// Engine time per step, in seconds; 60 steps make one second of game time.
inline constexpr double kFrame = 1.0 / 60;
// The peer's join answer and the pushed commands both carry this id, which ties the commands to
// the joined room.
inline constexpr int32_t kRoomId = 7;
inline constexpr const char* kRoom = "table-1";

// Keeps the clip names of every effect played.
class RecordingAudio : public engine::AudioDevice {
  public:
    // The handle is the number of sounds played so far, so the first is 1 and no two are alike.
    int Play(const std::string& clip, float, bool) override {
        played.push_back(clip);
        return static_cast<int>(played.size());
    }
    void Stop(int) override {}
    bool IsPlaying(int) const override { return false; }
    void SetVolume(int, float) override {}
    // Adds the "sfx/" prefix itself and compares whole names: Count("win") counts "sfx/win" and
    // nothing longer.
    int Count(const std::string& effect) const {
        int n = 0;
        for (const auto& c : played) n += c == "sfx/" + effect ? 1 : 0;
        return n;
    }
    std::vector<std::string> played;
};

// One server slot of a game state.
struct Slot {
    std::string name;  // empty: an empty slot
    // An empty JSON array: a slot without token states.
    std::string tokens = "[]";
    int missCount = 0;
    double amount = 10;
    int avatar = 1;
    int points = 0;
};

// A token state as "tokenData" carries it.
inline std::string TokenJson(int id, int place, int boardIndex) {
    // Returns a single object, so callers put the brackets of the array around it. place fills
    // both "tokenPlace" and "tokenCurrentIndex", and a place above 0 marks the token as open:
    // TokenJson(0, 5, 5) is open at 5, while a place of 0 gives a closed one.
    return "{\"tokenId\":" + std::to_string(id) + ",\"tokenPlace\":" + std::to_string(place) +
           ",\"isOpen\":" + (place > 0 ? "true" : "false") +
           ",\"isSafe\":false,\"home\":false,\"moveCount\":0,\"boardIndex\":" + std::to_string(boardIndex) +
           ",\"tokenCurrentIndex\":" + std::to_string(place) + "}";
}

// Base of the session tests. The client keeps its state in statics, so SetUp and TearDown both
// clear it, and two of these tests cannot share a process at the same time.
class SessionTest : public testing::Test {
  protected:
    static constexpr const char* kLocal = "alice";

    SessionTest() = default;
    // For fixtures that need another peer behaviour, such as one that leaves pings unanswered; the
    // options must be known when the peer is built.
    explicit SessionTest(gs::test::TestPeer::Options peerOptions) : peer(std::move(peerOptions)) {}

    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::Log::Clear();
        // The link, the hooks and the records are static and outlive a test, so they are cleared
        // before anything here relies on them.
        ServerLink::ResetForTests();
        BoardHooks::Clear();
        ResetRecords();
        // The random suffix gives each test its own directory, so stored files do not mix between
        // tests or between processes running side by side.
        dataDir_ = (std::filesystem::temp_directory_path() / ("ludo-session-" + std::to_string(std::random_device{}())))
                       .string();
        std::filesystem::create_directories(dataDir_);
        previousData_ = engine::Application::persistentDataPath();
        engine::Application::SetPersistentDataPath(dataDir_);
        // Works on a copy, so settings not named below keep their values and TearDown can put the
        // original back.
        savedSettings_ = app::Settings::Current();
        app::Settings settings = savedSettings_;
        settings.serverHost = "127.0.0.1";
        settings.serverPort = peer.Port();
        // Read once, here. A derived fixture has to set probeUrl in its constructor; a later
        // change no longer reaches the settings.
        settings.probeUrl = probeUrl;
        app::Settings::SetCurrent(settings);
        // Signs the user in on the client's side. OpenScene does the login on the link itself.
        UserStats::userDetail = std::make_shared<UserDetail>();
        UserStats::userDetail->username = kLocal;
        UserStats::userDetail->avatar = 4;
        UserStats::tokenColor = TokenColor::RED;
        GameStats::roomToJoin = kRoom;
        // The engine gets a pointer to a member of this fixture, which is why TearDown takes it
        // back before the fixture is destroyed.
        engine::AudioDevice::SetCurrent(&audio);
        peer.SetResponder([this](gs::test::TestPeer& p, const gs::test::ReceivedFrame& f) { Respond(p, f); });
        engine.RegisterScene(scenes::kLudoScene, scenes::BuildLudoScene);
        // The lobby holds one marker object; the tests check that it becomes the active scene, not
        // what is in it.
        engine.RegisterScene("Lobby", [] { engine::NewObject("LobbyMarker"); });
    }

    void TearDown() override {
        engine::AudioDevice::SetCurrent(nullptr);
        // A token or username stored by one test could otherwise sign the next one in.
        engine::KeyValueStore::Instance().DeleteAll();
        ServerLink::ResetForTests();
        BoardHooks::Clear();
        ResetRecords();
        UserStats::userDetail.reset();
        GameStats::roomToJoin.clear();
        app::Settings::SetCurrent(savedSettings_);
        engine::Application::SetPersistentDataPath(previousData_);
        std::error_code ec;
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not fail the test.
        std::filesystem::remove_all(dataDir_, ec);
        engine::Log::SetEchoToStderr(true);
    }

    // Clears the fields listed here and no others. LoadInfo::boot, for one, keeps its last value,
    // so a test that reads it has to push an Info first.
    static void ResetRecords() {
        LoadInfo::username.clear();
        LoadInfo::tokenData.clear();
        LoadInfo::nickName.clear();
        LoadInfo::isTournament = LoadInfo::isTurboMode = LoadInfo::isNinjaMode = LoadInfo::isQuickMode = false;
        LoadInfo::isPrivateTable = false;
        LoadInfo::dices.clear();
        LoadInfo::moves.clear();
        LoadInfo::movesCount.clear();
        LoadPlayerTurn::playerName.clear();
        LoadPlayerTurn::turnId = 0;
        LoadPlayerTurn::extraMove = false;
        LoadDiceNumber::username.clear();
        LoadDiceNumber::playableToken.clear();
        LoadWinData::username.clear();
        GameRoomState::isPause = false;
    }

    // The peer's answers: logins are accepted by the peer itself; joins of the table succeed with
    // the user and `roommates`; leaves are confirmed with the user's exit.
    void Respond(gs::test::TestPeer& p, const gs::test::ReceivedFrame& f) {
        if (f.op == gs::ToWire(gs::ClientOp::JoinRoom)) {
            // A refusal is a reply as well: the client gets a join error instead of silence, and
            // the scene can react to it.
            if (refuseJoin) {
                gs::Params error;
                error.SetUtfString("e", "The room is full").SetInt("ec", 20);
                p.Push(f.client, gs::ServerOp::RoomJoinError, error);
                return;
            }
            // The joining user comes first, under the id the peer gave that connection, and the
            // roommates follow from 2001 on. With the default list that makes two users, the
            // client and bob with 2001, and the room is announced with a count of 2.
            std::vector<gs::Params> users{gs::test::MakeUser(gs::test::TestPeer::UserIdOf(f.client), loginName)};
            for (std::size_t i = 0; i < roommates.size(); ++i)
                users.push_back(gs::test::MakeUser(2001 + static_cast<int32_t>(i), roommates[i]));
            gs::Params join;
            join.SetParams("room",
                           gs::test::MakeRoom(kRoomId, kRoom, "default", {}, static_cast<int32_t>(users.size())))
                .SetParamsArray("users", users);
            // The answer goes to the connection that asked, so a client that reconnects as number
            // 1 gets a join of its own.
            p.Push(f.client, gs::ServerOp::RoomJoin, join);
        } else if (f.op == gs::ToWire(gs::ClientOp::LeaveRoom) && !holdLeaves) {
            ConfirmLeave(p, f.client);
        }
    }

    // The server's answer to a leave: the user's exit from the table.
    void ConfirmLeave(gs::test::TestPeer& p, int client) {
        gs::Params exit;
        // The id is derived from the connection in the same way as in the join answer, so the exit
        // names the user who joined.
        exit.SetInt("r", kRoomId).SetInt("uid", gs::test::TestPeer::UserIdOf(client)).SetUtfString("un", loginName);
        p.Push(client, gs::ServerOp::UserExitRoom, exit);
    }

    // Steps frames until `pred` holds (true) or `seconds` of real time pass (false), waiting briefly
    // for network events in between.
    bool StepUntil(const std::function<bool()>& pred, double seconds = 10) {
        // The limit is in real time, as the peer's frames come over a real socket. Each pass also
        // moves the engine's clock by one frame, so game timers keep running during a wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            engine.Step(kFrame);
            // Checked after the step and before the deadline, so at least one frame runs and a
            // condition met in the last frame still counts.
            if (pred()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            ServerLink::WaitForNetwork(std::chrono::milliseconds(10));
        }
    }
    // Does not wait for the network in real time. Use it to let timers pass and StepUntil for
    // things the peer has to send.
    void Run(double seconds) { engine.Advance(seconds, kFrame); }

    // Signs the link in and opens the game scene, which joins the table.
    void EnterTable() {
        OpenScene();
        // A failed ASSERT in a helper ends the helper and not the test, so after a join that never
        // came the test carries on and further failures follow from this one.
        ASSERT_TRUE(StepUntil([] { return ServerLink::currentRoom() != nullptr; }));
        // One more frame lets the scene act on the room it has just joined before the test looks
        // at it.
        engine.Step(kFrame);
    }

    // Signs the link in and opens the game scene without waiting for the join.
    void OpenScene() {
        bool done = false;
        // Both the success and the error callback set done, so a refused login ends the wait at
        // once; loggedIn() below tells the two apart.
        ServerLink::Login(
            loginName, "tok", GameStats::zone, [&] { done = true; }, [&](const std::string&) { done = true; });
        ASSERT_TRUE(StepUntil([&] { return done; }));
        ASSERT_TRUE(ServerLink::loggedIn());
        ASSERT_TRUE(engine.LoadScene(scenes::kLudoScene));
        engine.Step(kFrame);
    }

    // Pushes an extension response of the room and steps until the client has handled it.
    void Push(const std::string& cmd, gs::Params params = {}) {
        int seen = 0;
        // The listener is added before the frame is sent, so the response cannot slip past it. It
        // counts this command only, and others arriving meanwhile do not end the wait.
        const int id = ServerLink::ExtensionResponseReceived.AddListener(
            [&](const std::string& c, const gs::Params&, const gs::RoomPtr&) { seen += c == cmd ? 1 : 0; });
        gs::Params frame;
        frame.SetUtfString("c", cmd).SetInt("r", kRoomId).SetParams("p", std::move(params));
        // Goes to client 0, the first connection. After a reconnect a test has to push to the new
        // number itself.
        peer.Push(0, gs::ServerOp::ExtensionResponse, frame);
        // EXPECT rather than ASSERT: on a timeout the function must go on to remove the listener,
        // which refers to the local counter.
        EXPECT_TRUE(StepUntil([&] { return seen > 0; })) << cmd;
        ServerLink::ExtensionResponseReceived.RemoveListener(id);
    }

    // Builds the state of a table as parallel arrays with one entry per slot, where the position
    // in the list is the seat index. Empty slots are kept: {alice}, {}, {bob}, {} gives isPlayer
    // true, false, true, false and a totalPlayer of 4, which counts slots and not people. Names,
    // amounts and points come from the slots; boot 10, win 18 and the mode flags are fixed, and a
    // test can set a key again on the result.
    static gs::Params Info(const std::vector<Slot>& slots) {
        std::vector<std::string> names, tokens, nicks;
        std::vector<bool> isPlayer;
        std::vector<double> amount;
        std::vector<int32_t> seat, avatar, miss, points;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const Slot& s = slots[i];
            names.push_back(s.name);
            tokens.push_back(s.tokens);
            // An unnamed slot gets an empty nickname and not "Nick " with nothing after it.
            nicks.push_back(s.name.empty() ? "" : "Nick " + s.name);
            isPlayer.push_back(!s.name.empty());
            amount.push_back(s.amount);
            seat.push_back(static_cast<int32_t>(i));
            avatar.push_back(s.avatar);
            miss.push_back(s.missCount);
            points.push_back(s.points);
        }
        gs::Params p;
        p.SetBool("status", true)
            .SetUtfStringArray("username", names)
            .SetBoolArray("isPlayer", isPlayer)
            .SetDoubleArray("amount", amount)
            .SetIntArray("seatIndex", seat)
            .SetIntArray("avatar", avatar)
            .SetInt("totalPlayer", static_cast<int32_t>(slots.size()))
            .SetUtfStringArray("tokenData", tokens)
            .SetUtfStringArray("nickName", nicks)
            .SetIntArray("missCount", miss)
            .SetUtfString("code", "")
            .SetBool("isPrivate", false)
            .SetBool("isTournament", false)
            .SetBool("isQuickMode", false)
            .SetBool("isNinjaMode", false)
            .SetBool("isTurboMode", false)
            .SetIntArray("TournamentPoints", points)
            .SetDouble("boot", 10)
            .SetDouble("win", 18)
            .SetUtfString("gameType", "Classic");
        return p;
    }

    // A turn tick. It leaves out "extraMove", so a test that needs the key adds it to the result.
    static gs::Params Turn(const std::string& name, double counter, bool diceActive = true, double timer = 16) {
        gs::Params p;
        p.SetUtfString("username", name)
            .SetDouble("turnTimer", timer)
            .SetDouble("counter", counter)
            .SetBool("diceActive", diceActive);
        return p;
    }

    // The values are passed on as given: nothing ties canPlay to the list, so a test can also send
    // a list of tokens together with false.
    static gs::Params Dice(const std::string& name, int face, std::vector<int32_t> playable, bool canPlay) {
        gs::Params p;
        p.SetUtfString("u", name).SetInt("dn", face).SetIntArray("pt", std::move(playable)).SetBool("cp", canPlay);
        return p;
    }

    // The board's seat `s` ("Seat<s>").
    Player_Multiplayer* Seat(int s) const {
        InfoData* info = InfoData::instance();
        // Matches on the stored seatIndex and not on the position in the list. The cast relies on
        // the scene having put a Player_Multiplayer there, and an unknown seat gives null.
        for (const LoadPlayer& seat : info->fourPlayers)
            if (seat.seatIndex == s) return static_cast<Player_Multiplayer*>(seat.player);
        return nullptr;
    }
    // With true as second argument inactive objects are found too, which the tests need to check
    // that a panel is closed.
    engine::GameObject* Find(const std::string& name) const { return engine.FindObject(name, true); }
    engine::Text* TextOf(const std::string& name) const {
        // Gives null both when the object is missing and when it has no text.
        engine::GameObject* o = Find(name);
        return o ? o->GetComponent<engine::Text>() : nullptr;
    }

    // Frames the client sent with that op, oldest first.
    std::vector<gs::test::ReceivedFrame> Sent(gs::ClientOp op) const {
        // Returns copies of what has reached the peer so far, from whichever connection; the
        // frame's client field tells them apart.
        std::vector<gs::test::ReceivedFrame> out;
        for (const auto& f : peer.Frames())
            if (f.op == gs::ToWire(op)) out.push_back(f);
        return out;
    }
    // User-variable updates that set `key`.
    std::vector<gs::Params> VariablesWith(const std::string& key) const {
        std::vector<gs::Params> out;
        for (const auto& f : Sent(gs::ClientOp::SetUserVars)) {
            // An update without "vars" is read as an empty set, so it simply does not match.
            const gs::Params vars = f.params.GetParams("vars").ValueOr(gs::Params());
            if (vars.Contains(key)) out.push_back(vars);
        }
        return out;
    }
    // Extension requests of that command.
    std::vector<gs::Params> Requests(const std::string& cmd) const {
        // Returns the whole request, with the command still under "c", and not just its inner
        // parameters.
        std::vector<gs::Params> out;
        for (const auto& f : Sent(gs::ClientOp::Extension))
            if (f.params.GetUtfString("c").ValueOr("") == cmd) out.push_back(f.params);
        return out;
    }
    // Sends a marker to the zone and waits until the peer has it: everything sent before arrived.
    void SyncWithPeer() {
        // Earlier markers stay in the peer's list, so the wait is for one more than before: the
        // second call in a test waits for two.
        const std::size_t before = Requests("sync").size();
        // Goes to the zone and not to the room, so it also works once the table has been left. It
        // follows the earlier frames on the same connection, so they have arrived when it has.
        ServerLink::SendExtensionRequestOnZone("sync", gs::Params());
        const auto synced = peer.WaitForCount(
            [](const gs::test::ReceivedFrame& f) {
                return f.op == gs::ToWire(gs::ClientOp::Extension) && f.params.GetUtfString("c").ValueOr("") == "sync";
            },
            before + 1);
        ASSERT_EQ(synced.size(), before + 1) << "the peer never got the marker: is the link still connected?";
    }

    // Compares the whole name, so "Waiting" does not count "Waiting Discard".
    static int EventCount(const std::string& name) {
        int n = 0;
        for (const auto& e : device::Analytics::ReadEvents()) n += e.name == name ? 1 : 0;
        return n;
    }
    // Counts the lines that contain the text; a line holding it twice counts once. SetUp clears
    // the log, so lines from earlier tests are not included.
    static int LogCount(const std::string& part) {
        int n = 0;
        for (const std::string& line : engine::Log::Lines(0, nullptr)) n += line.find(part) != std::string::npos;
        return n;
    }

    // Set before SetUp runs (in a derived fixture's constructor) to change the peer's answers.
    std::string probeUrl = "http://127.0.0.1:1/health";  // unreachable unless a test serves it
    // Used for the login and in the peer's answers. SetUp still signs the local user in as kLocal,
    // so a change here affects the link's side alone.
    std::string loginName = kLocal;
    std::vector<std::string> roommates{"bob"};
    bool refuseJoin = false;
    bool holdLeaves = false;  // leaves stay unanswered until the test calls ConfirmLeave

    // Declared after the fields Respond reads, so these are built before the peer and destroyed
    // after it.
    gs::test::TestPeer peer;
    RecordingAudio audio;
    // Declared after the peer and the audio, so it is destroyed before them.
    engine::Engine engine;

  private:
    // SetUp stores these so that TearDown can remove the directory and put the data path and
    // settings back.
    std::string dataDir_;
    std::string previousData_;
    app::Settings savedSettings_;
};

}  // namespace session_test
