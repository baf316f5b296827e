// The free-text chat box: what is typed goes to the room as it is, an empty send only closes the box, and
// the list keeps the newest messages of its room, oldest first.

#include "SessionFixture.h"
#include "game/session/ChatBox.h"
#include "platform/engine/ui/InputField.h"

namespace session_test {
namespace {

using gs::ClientOp;

class ChatBoxTest : public SessionTest {
  protected:
    void Build() {
        EnterTable();
        engine::GameObject* holder = engine::NewObject("ChatBoxHolder", Find("Canvas"));
        engine::GameObject* object = engine::NewObject("chatBox", holder);
        input = engine::NewObject("msgInputField", object)->AddComponent<engine::InputField>();
        list = engine::NewObject("recentMessagesText", object)->AddComponent<engine::Text>();
        box = object->AddComponent<ChatBox>();
        box->msgInputField = input;
        box->recentMessagesText = list;
        box->chatRoom = ServerLink::currentRoom();
        engine.Step(kFrame);
    }
    ChatBox* box = nullptr;
    engine::InputField* input = nullptr;
    engine::Text* list = nullptr;
};

TEST_F(ChatBoxTest, TypedTextGoesOutAsItIsAndAnEmptySendOnlyHides) {
    Build();
    box->Show();
    box->SendNewMsg("ignored");
    EXPECT_FALSE(box->gameObject()->activeSelf());
    box->Show();
    input->SetText("gg all");
    input->onEndEdit.Invoke(input->text());  // the end of editing sends
    EXPECT_TRUE(box->gameObject()->activeSelf());
    EXPECT_EQ(input->text(), "");
    box->shy = true;
    input->SetText("bye");
    box->SendNewMsg("");
    EXPECT_FALSE(box->gameObject()->activeSelf());
    SyncWithPeer();
    const auto sent = Sent(ClientOp::PublicMessage);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].params.GetUtfString("m").ValueOr(""), "gg all");
    EXPECT_EQ(sent[1].params.GetUtfString("m").ValueOr(""), "bye");
    EXPECT_EQ(sent[1].params.GetInt("r").ValueOr(0), kRoomId);
}

TEST_F(ChatBoxTest, TheListShowsTheLastFiftyMessagesOfItsRoomOldestFirst) {
    Build();
    for (int i = 1; i <= 60; ++i) box->OnNewPublicMsg("p" + std::to_string(i), "m" + std::to_string(i), box->chatRoom);
    // Another room's message is not listed.
    auto elsewhere = std::make_shared<gs::Room>();  // id 0, not the table's
    box->OnNewPublicMsg("x", "not here", elsewhere);
    ASSERT_EQ(box->recentMessages.size(), 60u);
    std::string expected;
    for (int i = 11; i <= 60; ++i) expected += "<b>p" + std::to_string(i) + "</b> : m" + std::to_string(i) + "\n";
    EXPECT_EQ(list->text, expected);
    EXPECT_FLOAT_EQ(list->gameObject()->rect().anchoredPosition.y, list->gameObject()->rect().sizeDelta.y + 100);
}

}  // namespace
}  // namespace session_test
