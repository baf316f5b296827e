// Private tables in the real lobby scene against the scripted peer: the entry-fee stepper, opening
// a table (its request, its code with copy and share, entering it), joining one by code, and the
// server's refusals.

#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "lobby/PrivateTable.h"
#include "platform/engine/Application.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "ui/panels/Panel.h"

namespace lobby_test {
namespace {

using gs::test::ReceivedFrame;

// Works the private table panel through its buttons and plays the server's part by hand: Tap sends
// a request, Sent reads its parameters at the peer, and Push delivers an Accepted or Refused
// answer. Opening and joining share the pending key "p", which blocks a second request until an
// answer arrives. Success leads to the "Ludo" scene with the room name in GameStats::roomToJoin,
// directly when joining and by way of the code panel when creating. A refusal leaves the player in
// the lobby.
class PrivateTableTest : public LobbyTest {
  protected:
    void Open() {
        // A fixed version, so the "version" parameter of the table request can be compared with a
        // known text.
        engine::Application::SetVersion("2.4.1");
        LogIn();
        OpenLobby();
        ShowUserDetails(UserRecord{});
        Tap("privateTableButton");
        engine.Step(kFrame);
        ASSERT_TRUE(Visible("privateTablePanel"));
    }
    // Invokes the click handler directly, without pointer input or a frame. A missing button is
    // reported by name; the ASSERT leaves only this helper, and the calling test goes on.
    void Tap(const std::string& name) {
        auto* button = Get<engine::Button>(name);
        ASSERT_NE(button, nullptr) << name;
        button->onClick.Invoke();
    }
    PrivateTable* table() const { return Get<PrivateTable>("privateTablePanel"); }
    // Waits for the command at the peer and returns the parameters nested under "p". On failure
    // the result is empty rather than null, so the caller's own checks still run.
    gs::Params Sent(const std::string& cmd) {
        const auto frame = peer.WaitFor([&](const ReceivedFrame& f) { return IsExtension(f, cmd); });
        EXPECT_TRUE(frame.has_value()) << cmd;
        return frame ? frame->params.GetParams("p").ValueOr(gs::Params()) : gs::Params();
    }
    // The flag "s" tells success from refusal. A success carries the room name in "n" and the code
    // to pass on in "code"; a refusal carries only its text in "m".
    static gs::Params Accepted(const std::string& room, const std::string& code) {
        gs::Params answer;
        answer.SetBool("s", true).SetUtfString("n", room).SetUtfString("code", code);
        return answer;
    }
    static gs::Params Refused(const std::string& message) {
        gs::Params answer;
        answer.SetBool("s", false).SetUtfString("m", message);
        return answer;
    }
};

TEST_F(PrivateTableTest, TheFeeStepsBy500Between500And10000AndStartsAt500OnEveryOpening) {
    Open();
    EXPECT_EQ(table()->currentEntryAmount, 500);
    EXPECT_EQ(TextOf("currentEntryFreeText"), "500");
    Tap("minusButton");  // at the lowest fee
    EXPECT_EQ(table()->currentEntryAmount, 500);
    Tap("plusButton");
    EXPECT_EQ(table()->currentEntryAmount, 1000);
    Tap("minusButton");
    EXPECT_EQ(table()->currentEntryAmount, 500);
    // 500 plus 19 steps of 500 is exactly 10000, the highest fee; a twentieth step would give
    // 10500 and must be ignored.
    for (int i = 0; i < 19; ++i) Tap("plusButton");
    EXPECT_EQ(table()->currentEntryAmount, 10000);
    EXPECT_EQ(TextOf("currentEntryFreeText"), "10000");
    Tap("plusButton");  // the twentieth press
    EXPECT_EQ(table()->currentEntryAmount, 10000);
    EXPECT_EQ(TextOf("currentEntryFreeText"), "10000");

    // Closed and opened again: the fee and its view are back at 500.
    Get<Panel>("privateTablePanel")->Deactivate(false);
    engine.Step(kFrame);
    Tap("privateTableButton");
    engine.Step(kFrame);
    EXPECT_EQ(table()->currentEntryAmount, 500);
    EXPECT_EQ(TextOf("currentEntryFreeText"), "500");
}

TEST_F(PrivateTableTest, AnOpenedTableShowsItsCodeToCopyAndShareAndItsCreatorEntersIt) {
    Open();
    // Two steps up from 500 make the fee of 1500 that the request must carry.
    Tap("plusButton");
    Tap("plusButton");
    Tap("createPrivateTableButton");
    EXPECT_TRUE(LoadingIndicator::StaticInstance()->IsPending("p"));
    Tap("createPrivateTableButton");  // ignored while the first is out
    const gs::Params p = Sent("JoinTable");
    // The keys are compared as a full list in order, so an added, missing or moved parameter fails
    // here.
    EXPECT_EQ(p.Keys(), (std::vector<std::string>{"totalPlayer", "entryFee", "isPrivate", "version"}));
    EXPECT_EQ(p.GetInt("totalPlayer").ValueOr(0), 2);
    EXPECT_EQ(p.GetDouble("entryFee").ValueOr(0), 1500.0);
    EXPECT_TRUE(p.GetBool("isPrivate").ValueOr(false));
    EXPECT_EQ(p.GetUtfString("version").ValueOr(""), "2.4.1");
    // Had the second tap sent anything, it would have arrived by now, which makes the count of 1
    // reliable.
    SyncWithPeer();
    EXPECT_EQ(CountExtensions("JoinTable"), 1u);

    Push("JoinTable", Accepted("private-ab12", "K7PQ2M"));
    ASSERT_TRUE(StepUntil([&] { return Visible("privateCodePanel"); }));
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->IsPending("p"));
    EXPECT_EQ(TextOf("privateCodeText"), "K7PQ2M");
    // The creator stays in the lobby to pass the code on; the scene changes only with the enter
    // button.
    EXPECT_EQ(engine.activeSceneName(), "Lobby");

    Tap("copyCodeButton");
    EXPECT_EQ(engine::Application::Clipboard(), "K7PQ2M");
    Tap("shareCodeButton");
    ASSERT_FALSE(engine::Application::openedLinks().empty());
    // Sharing is recorded among the opened links, as a "share:" entry that ends with the share
    // text.
    EXPECT_EQ(engine::Application::openedLinks().back(), "share:||" + PrivateTable::ShareText("K7PQ2M"));
    EXPECT_NE(PrivateTable::ShareText("K7PQ2M").find("K7PQ2M"), std::string::npos);

    Tap("enterTableButton");
    ASSERT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Ludo"; }));
    // The table is entered by the room name from "n"; the code serves only to find it.
    EXPECT_EQ(GameStats::roomToJoin, "private-ab12");
    EXPECT_EQ(UserStats::totalPlayer, TotalPlayer::TWO);
}

TEST_F(PrivateTableTest, AnEmptyCodeSendsNothingAndATypedOneJoinsThatTable) {
    Open();
    Tap("joinPrivateTableButton");
    SyncWithPeer();
    EXPECT_EQ(CountExtensions("JoinPrivateTable"), 0u);
    EXPECT_FALSE(Popup::IsShowing());
    // An empty code must not mark anything as pending either, or the next, valid attempt would be
    // blocked.
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->IsPending("p"));

    Get<engine::InputField>("joinField")->SetText(" k7pq2m");
    Tap("joinPrivateTableButton");
    const gs::Params p = Sent("JoinPrivateTable");
    EXPECT_EQ(p.Keys(), (std::vector<std::string>{"code"}));
    EXPECT_EQ(p.GetUtfString("code").ValueOr(""), " k7pq2m");  // as typed: the server normalises it
    Push("JoinPrivateTable", Accepted("private-ab12", "K7PQ2M"));
    // Unlike the creator, a joining player goes straight to the table without seeing the code
    // panel.
    ASSERT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Ludo"; }));
    EXPECT_EQ(GameStats::roomToJoin, "private-ab12");
}

// The command decides which of the two flows runs, and the message must reach the popup unchanged.
struct RefusalCase {
    const char* name;
    const char* command;
    const char* message;
};

class PrivateTableRefusalTest : public PrivateTableTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(PrivateTableRefusalTest, ARefusalShowsTheServersTextKeepsTheLobbyAndAllowsAnotherTry) {
    const RefusalCase c = GetParam();
    Open();
    // Joining needs a code in the field, because an empty one sends nothing; creating needs no
    // input.
    const bool joining = std::string(c.command) == PrivateTable::kJoinCommand;
    if (joining) Get<engine::InputField>("joinField")->SetText("ZZZZZZ");
    const std::string button = joining ? "joinPrivateTableButton" : "createPrivateTableButton";
    Tap(button);
    Sent(c.command);
    Push(c.command, Refused(c.message));
    ASSERT_TRUE(StepUntil([] { return Popup::IsShowing(); }));
    EXPECT_EQ(Popup::current.title, "Warning");
    EXPECT_EQ(Popup::current.msg, c.message);
    // Clearing the pending entry is what allows the second attempt below, since a tap is ignored
    // while a request is out.
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->IsPending("p"));
    EXPECT_FALSE(Visible("privateCodePanel"));
    EXPECT_EQ(engine.activeSceneName(), "Lobby");
    EXPECT_TRUE(GameStats::roomToJoin.empty());

    Popup::Dismiss();
    Tap(button);
    SyncWithPeer();
    // One request from each attempt; a count of 1 would mean the refusal had left the button
    // blocked.
    EXPECT_EQ(CountExtensions(c.command), 2u);
}

// Two refusals of a join and one of a creation, so both buttons are covered. The first field of
// each case becomes the readable part of the test name.
INSTANTIATE_TEST_SUITE_P(
    Refusals, PrivateTableRefusalTest,
    testing::Values(RefusalCase{"UnknownCode", "JoinPrivateTable", "No private table has this code."},
                    RefusalCase{"FullTable", "JoinPrivateTable", "This private table is already full."},
                    RefusalCase{"TooLittleMoney", "JoinTable", "You don't have enough balance to join this table."}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lobby_test
