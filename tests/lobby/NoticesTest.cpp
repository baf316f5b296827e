// The notices screen in the real lobby against the scripted peer: the request each time it opens, both
// lists with their total, the empty notice, and the detail view of a tapped message.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "LobbyFixture.h"
#include "community/NoticeManager.h"
#include "community/PersonalMailItem.h"
#include "core/ServerLink.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "ui/panels/Panel.h"

namespace lobby_test {
namespace {

// One entry of the "um" or "am" array. Each element of those arrays is itself a JSON text, so a
// list travels as strings and not as nested objects. An empty date or time stays in the object as
// a key with an empty value.
std::string Mail(const std::string& date, const std::string& time, const std::string& message) {
    return nlohmann::json{{"date", date}, {"time", time}, {"message", message}}.dump();
}

class NoticesTest : public LobbyTest {
  protected:
    void SetUp() override {
        LobbyTest::SetUp();
        LogIn();
        OpenLobby();
    }

    NoticeManager* notices() const { return Get<NoticeManager>("noticePanel"); }

    // Presses the notice button, waits until the peer holds exactly one new "gam" request, then
    // pushes the answer and steps until the client has handed it to its listeners. The test can
    // read the lists as soon as this returns. The lobby must already be open, as SetUp leaves it.
    void OpenAndAnswer(const gs::Params& answer) {
        const size_t before = CountExtensions("gam");
        Get<engine::Button>("noticeButton")->onClick.Invoke();
        // The requests are counted on the peer's side, so the one from the press has to arrive
        // there before the count is read.
        SyncWithPeer();
        ASSERT_EQ(CountExtensions("gam"), before + 1);
        bool answered = false;
        // The listener writes to a local through a reference, so it must not outlive this call. It
        // is removed below before the result is asserted, which also covers the case where the
        // answer did not arrive in time.
        const int id = ServerLink::ExtensionResponseReceived.AddListener(
            [&answered](const std::string& cmd, const gs::Params&, const gs::RoomPtr&) { answered |= cmd == "gam"; });
        Push("gam", answer);
        const bool arrived = StepUntil([&] { return answered; });
        ServerLink::ExtensionResponseReceived.RemoveListener(id);
        ASSERT_TRUE(arrived);
        engine.Step(kFrame);
    }

    // The message rows of a list (its header and the "older" button are not rows).
    static std::vector<PersonalMailItem*> Rows(engine::GameObject* list) {
        std::vector<PersonalMailItem*> rows;
        // Child 0 is skipped by its position and later children by lacking the component. The rows
        // come back in sibling order, so an index into the result is the place on the screen. A
        // list without children gives no rows.
        for (std::size_t i = 1; i < list->childCount(); ++i)
            if (auto* row = list->GetChild(i)->GetComponent<PersonalMailItem>()) rows.push_back(row);
        return rows;
    }

    // Two personal and three admin messages, so the total is 5. The admin dates are out of order
    // and the last one is empty, which lets a test see that rows keep the order of the answer.
    // There is no "more" key here; the paging test adds it.
    static gs::Params TwoAndThree() {
        gs::Params answer;
        answer
            .SetUtfStringArray("um", {Mail("2026-01-02", "12:00:00", "Daily bonus collected"),
                                      Mail("2026-01-01", "09:30:00", "Welcome bonus")})
            .SetUtfStringArray("am", {Mail("2026-01-01", "10:00:00", "Tournament on Sunday"),
                                      Mail("2026-01-03", "08:00:00", "New tables"), Mail("", "", "Maintenance")});
        return answer;
    }
};

TEST_F(NoticesTest, AnOlderPageIsAskedForOnDemandAndAppendedBelow) {
    gs::Params first = TwoAndThree();
    // The answer says that older messages exist and where they start. The client has to send this
    // 41 back as "b" when it asks for the next page.
    first.SetBool("more", true).SetLong("next", 41);
    OpenAndAnswer(first);
    NoticeManager* n = notices();
    ASSERT_TRUE(n->olderButton->activeSelf());
    // The button is the last sibling in the personal list, so it stands below the rows.
    EXPECT_EQ(n->olderButton->GetSiblingIndex(), static_cast<int>(n->personalMessageParent->childCount()) - 1);

    const size_t before = CountExtensions("gam");
    n->olderButton->GetComponent<engine::Button>()->onClick.Invoke();
    SyncWithPeer();
    ASSERT_EQ(CountExtensions("gam"), before + 1);
    std::optional<gs::Params> sent;
    // Both the opening request and the one for the older page are among the frames. Each match
    // overwrites the one before, so the last request is the one examined.
    for (const auto& f : peer.Frames())
        if (IsExtension(f, "gam")) sent = f.params.GetParams("p").ValueOr(gs::Params());
    ASSERT_TRUE(sent);
    // A missing "b" reads as 0 and fails here too.
    EXPECT_EQ(sent->GetLong("b").ValueOr(0), 41);
    EXPECT_FALSE(n->olderButton->activeSelf());  // one request per page

    gs::Params older;
    // The later page carries one personal message and one admin message. Only the personal one may
    // be added: 2 + 1 personal and the 3 admin rows from the first page give the total of 6.
    older.SetUtfStringArray("um", {Mail("2025-12-31", "08:00:00", "An old one")})
        .SetUtfStringArray("am", {Mail("", "", "ignored on a later page")})
        .SetLong("b", 41)
        .SetBool("more", false);
    bool answered = false;
    const int id = ServerLink::ExtensionResponseReceived.AddListener(
        [&answered](const std::string& cmd, const gs::Params&, const gs::RoomPtr&) { answered |= cmd == "gam"; });
    Push("gam", older);
    ASSERT_TRUE(StepUntil([&] { return answered; }));
    ServerLink::ExtensionResponseReceived.RemoveListener(id);
    const auto personal = Rows(n->personalMessageParent);
    ASSERT_EQ(personal.size(), 3u);
    EXPECT_EQ(personal[2]->message(), "An old one");
    EXPECT_EQ(Rows(n->adminMessageParent).size(), 3u);
    EXPECT_EQ(n->countText->text, "6");
    EXPECT_FALSE(n->olderButton->activeSelf());
}

TEST_F(NoticesTest, BothListsAreShownWithTheirTotal) {
    OpenAndAnswer(TwoAndThree());
    NoticeManager* n = notices();
    EXPECT_EQ(n->countText->text, "5");
    EXPECT_FALSE(n->noItem->activeSelf());
    const auto personal = Rows(n->personalMessageParent);
    const auto admin = Rows(n->adminMessageParent);
    ASSERT_EQ(personal.size(), 2u);
    ASSERT_EQ(admin.size(), 3u);
    EXPECT_EQ(personal[0]->dateText->text, "2026-01-02 12:00:00");
    EXPECT_EQ(personal[0]->messageText->text, "Daily bonus collected");
    EXPECT_EQ(personal[0]->gameObject()->name(), "personalMessageTemplate (1)");
    EXPECT_EQ(admin[1]->message(), "New tables");
    // Date and time are joined with one space, so two empty values leave just that space.
    EXPECT_EQ(admin[2]->date(), " ");
    EXPECT_EQ(NoticeManager::LoadMessage::adminMail.size(), 3u);
}

TEST_F(NoticesTest, NoMessagesShowsTheCountZeroAndTheEmptyNotice) {
    // The answer has neither "um" nor "am", and missing lists have to count as empty ones.
    OpenAndAnswer(gs::Params());
    EXPECT_EQ(notices()->countText->text, "0");
    EXPECT_TRUE(notices()->noItem->activeSelf());
    EXPECT_TRUE(Rows(notices()->personalMessageParent).empty());
}

TEST_F(NoticesTest, ShowingTheScreenAgainReplacesTheRows) {
    OpenAndAnswer(TwoAndThree());
    Get<Panel>("noticePanel")->Deactivate(false);
    engine.Step(kFrame);
    OpenAndAnswer(TwoAndThree());
    // The same answer came twice. Appending would give 4 and 6 rows and a total of 10.
    EXPECT_EQ(Rows(notices()->personalMessageParent).size(), 2u);
    EXPECT_EQ(Rows(notices()->adminMessageParent).size(), 3u);
    EXPECT_EQ(notices()->countText->text, "5");
}

TEST_F(NoticesTest, ATappedMessageOpensItsDetail) {
    OpenAndAnswer(TwoAndThree());
    NoticeManager* n = notices();
    EXPECT_FALSE(n->detailPanel->gameObject()->activeSelf());
    // The first admin row, whose date, time and text are expected in the detail view below.
    Rows(n->adminMessageParent)[0]->button->onClick.Invoke();
    engine.Step(kFrame);
    EXPECT_TRUE(n->detailPanel->gameObject()->activeInHierarchy());
    EXPECT_EQ(n->dateText->text, "2026-01-01 10:00:00");
    EXPECT_EQ(n->contentText->text, "Tournament on Sunday");
}

}  // namespace
}  // namespace lobby_test
