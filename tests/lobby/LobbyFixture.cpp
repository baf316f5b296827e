/*
 * Builds the world a lobby test runs in and gives the test its means to drive it. The web side and
 * the peer are fixture members, so both have their ports before SetUp writes them into the
 * settings; SetUp first clears the process-wide state that an earlier test may have left. A test
 * then pushes server frames through the peer and calls StepUntil, which alternates engine frames
 * with short network waits until the effect shows. For the other direction, SyncWithPeer makes
 * sure that sent frames have arrived before CountExtensions counts them.
 */
#include "LobbyFixture.h"

#include <nlohmann/json.hpp>

#include "core/ServerLink.h"
#include "platform/engine/Application.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Text.h"
#include "scenes/LobbyScene.h"
#include "server/http/HttpServer.h"
#include "server/http/Png.h"
#include "services/Popup.h"
#include "util/Settings.h"

namespace lobby_test {

namespace {

// Three bytes per pixel, so a 72 x 24 banner fills 72 * 24 * 3 = 5184 bytes before encoding.
std::string SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    server::http::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<std::size_t>(width * height * 3));
    for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
        picture.rgb[i] = r;
        picture.rgb[i + 1] = g;
        picture.rgb[i + 2] = b;
    }
    return server::http::EncodePng(picture);
}

// Builds nothing: a test that leaves the lobby only needs the scene name to be registered.
void EmptyScene() {}

}  // namespace

WebSide::WebSide() : http_(std::make_unique<server::http::HttpServer>(io_)) {
    http_->Add("/health", {"text/plain", "ok\n"});
    http_->Add("/load/banner_lobby.png", {"image/png", SolidPng(72, 24, 255, 152, 0)});
    http_->Add("/load/banner_leaderboard.png", {"image/png", SolidPng(72, 24, 63, 81, 181)});
    // Port 0 lets the system pick a free port, which base() reads back through Port().
    auto port = http_->Listen("127.0.0.1", 0);
    EXPECT_TRUE(port.HasValue());
    // Started last: run() returns once io_ has no work, and the responses are registered before
    // another thread can serve them.
    thread_ = std::thread([this] { io_.run(); });
}

WebSide::~WebSide() {
    // stop() makes run() return, so the join can finish; the server is destroyed only after that,
    // when no handler can still be using it.
    io_.stop();
    thread_.join();
    http_.reset();
}

std::string WebSide::base() const { return "http://127.0.0.1:" + std::to_string(http_->Port()); }

std::string UserRecord::Json() const {
    nlohmann::json j;
    j["username"] = username;
    j["nickName"] = nickName;
    j["number"] = number;
    j["amount"] = amount;
    j["withdrawAmount"] = withdrawAmount;
    j["isTestUser"] = isTestUser;
    j["isAdminUser"] = isAdminUser;
    return j.dump();
}

void LobbyTest::SetUp() {
    engine::Log::SetEchoToStderr(false);
    engine::Log::Clear();
    ServerLink::ResetForTests();
    engine::Application::ResetForTests();
    engine::KeyValueStore::Instance().DeleteAll();
    app::Settings settings;
    settings.serverHost = "127.0.0.1";
    settings.serverPort = peer.Port();
    settings.probeUrl = web.base() + "/health";
    settings.webHost = web.base();
    app::Settings::SetCurrent(settings);

    // These are statics, so lists, links and the user record would otherwise carry over into the
    // next test.
    UserStats::userDetail.reset();
    for (auto* list : {&UserStats::classicTable, &UserStats::scoreTable, &UserStats::quickTable, &UserStats::turboTable,
                       &UserStats::ninjaTable})
        list->clear();
    UserStats::whatsappContent.clear();
    for (auto* link : {&UserStats::youtubeLink, &UserStats::whatsAppLink, &UserStats::gameRuleLink,
                       &UserStats::privacyPolicyLink, &UserStats::termsAndConditionLink, &UserStats::contactUsLink})
        link->clear();
    GameStats::roomToJoin.clear();
    GameStats::showShop = false;

    engine.RegisterScene("Lobby", scenes::BuildLobbyScene);
    engine.RegisterScene("Login", EmptyScene);
    engine.RegisterScene("Ludo", EmptyScene);
    engine.RegisterScene("Empty", EmptyScene);
}

void LobbyTest::TearDown() {
    // Unloading the lobby runs its components' OnDisable, which unsubscribes them from the
    // process-wide events before the engine goes.
    engine.LoadScene("Empty");
    Popup::current = {};
    ServerLink::ResetForTests();
    app::Settings::SetCurrent(app::Settings());
    engine::KeyValueStore::Instance().DeleteAll();
    engine::Log::SetEchoToStderr(true);
}

// Runs a frame before the first check, so even a condition that already holds costs one step. The
// limit is real time, while each step moves the engine clock by 1/60 s; with waits of about 5 ms,
// engine timers can run ahead of the wall clock.
bool LobbyTest::StepUntil(const std::function<bool()>& pred, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        engine.Step(kFrame);
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        ServerLink::WaitForNetwork(std::chrono::milliseconds(5));
    }
}

// Two flags tell a refused login (done without ok) from one that got no answer. A failed ASSERT
// leaves only this helper, not the calling test.
void LobbyTest::LogIn() {
    bool done = false;
    bool ok = false;
    ServerLink::Login(
        kUser, kToken, GameStats::zone,
        [&] {
            done = true;
            ok = true;
        },
        [&](const std::string&) { done = true; });
    ASSERT_TRUE(StepUntil([&] { return done; }));
    ASSERT_TRUE(ok);
}

void LobbyTest::OpenLobby() {
    engine.LoadScene("Lobby");
    engine.Step(kFrame);
}

// Wraps the parameters as the link expects them: command in "c", zone room id in "r", the payload
// nested in "p".
void LobbyTest::Push(const std::string& cmd, const gs::Params& params, int client) {
    gs::Params frame;
    frame.SetUtfString("c", cmd).SetInt("r", gs::kZoneRoomId).SetParams("p", params);
    peer.Push(client, gs::ServerOp::ExtensionResponse, frame);
}

void LobbyTest::PushUserDetails(const UserRecord& record, int client) {
    gs::Params answer;
    answer.SetUtfString("d", record.Json())
        .SetUtfString("bv", R"({"ludo":3})")
        .SetUtfString("dld", R"({"dailylogindata":[{"day":1,"data":5}]})")
        .SetBool("shBo", false);
    Push("ud", answer, client);
}

void LobbyTest::ShowUserDetails(const UserRecord& record) {
    PushUserDetails(record);
    ASSERT_TRUE(StepUntil([&] { return UserStats::userDetail && UserStats::userDetail->nickName == record.nickName; }));
}

// Frames on one connection arrive in the order sent, so the marker comes last. Earlier calls left
// markers too, hence the wait for one more than before.
void LobbyTest::SyncWithPeer() {
    const size_t before = CountExtensions("sync");
    ServerLink::SendExtensionRequestOnZone("sync", gs::Params());
    ASSERT_EQ(
        peer.WaitForCount([](const gs::test::ReceivedFrame& f) { return IsExtension(f, "sync"); }, before + 1).size(),
        before + 1);
}

bool LobbyTest::IsExtension(const gs::test::ReceivedFrame& frame, const std::string& cmd) {
    return frame.op == gs::ToWire(gs::ClientOp::Extension) && frame.params.GetUtfString("c").ValueOr("") == cmd;
}

// Counts over all of the peer's connections, so a request repeated after a reconnection adds to
// the first.
size_t LobbyTest::CountExtensions(const std::string& cmd) const {
    size_t n = 0;
    for (const auto& f : peer.Frames()) n += IsExtension(f, cmd) ? 1 : 0;
    return n;
}

std::string LobbyTest::TextOf(const std::string& name) const {
    auto* text = Get<engine::Text>(name);
    return text ? text->text : "";
}

}  // namespace lobby_test
