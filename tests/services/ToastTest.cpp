/*
 * Checks the short messages that Toast shows by copying a hidden template: their text, names,
 * movement and lifetime, and which refused chat messages lead to one. The fixture builds a canvas
 * with the dialogs, Show returns the new copy, and the tests advance the clock past the points
 * where it should move, shrink or vanish. A copy destroys itself, so IsAlive is asked before an
 * old pointer is used again.
 */
#include <gtest/gtest.h>

#include "PopupSceneFixture.h"
#include "core/ServerLink.h"
#include "game/session/PublicMessageData.h"
#include "platform/gameserver/Ops.h"
#include "services/Toast.h"

namespace {

using engine::GameObject;

class ToastTest : public PopupSceneFixture {
  protected:
    GameObject* Template() const { return Toast::elements(); }
    static std::string TextOf(const GameObject* o) { return o->GetComponent<engine::Text>()->text; }
};

TEST_F(ToastTest, TemplateStaysHidden) {
    ASSERT_NE(Template(), nullptr);
    EXPECT_EQ(Template()->name(), "Toast");
    EXPECT_FALSE(Template()->activeSelf());
}

TEST_F(ToastTest, CopyRisesShrinksAndGoesOnItsSchedule) {
    GameObject* copy = Toast::Show("Copied to clipboard");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Toast (1)");
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(TextOf(copy), "Copied to clipboard");
    const engine::Vec3 start = Template()->position();
    // No frame has run since Show, so the copy still stands exactly where the template is.
    EXPECT_EQ(copy->position(), start);

    engine.Advance(0.7);  // the rise is over
    EXPECT_NEAR(copy->position().y, start.y + Toast::kRiseUnits, 1e-3);
    EXPECT_FLOAT_EQ(copy->localScale().x, 1);
    engine.Advance(1.5);  // 2.2 s: past the display time, shrinking
    ASSERT_TRUE(GameObject::IsAlive(copy));
    EXPECT_LT(copy->localScale().x, 1);
    engine.Advance(0.15);  // 2.35 s: past display time + 0.3 s
    EXPECT_FALSE(GameObject::IsAlive(copy));
    EXPECT_FALSE(Template()->activeSelf());
}

TEST_F(ToastTest, TwoToastsLiveOnTheirOwnSchedules) {
    GameObject* a = Toast::Show("first");
    engine.Advance(1.0);
    GameObject* b = Toast::Show("second");
    EXPECT_EQ(a->name(), "Toast (1)");
    EXPECT_EQ(b->name(), "Toast (2)");
    EXPECT_EQ(TextOf(a), "first");
    EXPECT_EQ(TextOf(b), "second");
    // The second toast is only 1.4 s old here, so it must outlive the first. Its own end comes at
    // 2.4 s, after the next advance.
    engine.Advance(1.4);  // 2.4 s after the first
    EXPECT_FALSE(GameObject::IsAlive(a));
    ASSERT_TRUE(GameObject::IsAlive(b));
    EXPECT_TRUE(b->activeInHierarchy());
    engine.Advance(1.0);
    EXPECT_FALSE(GameObject::IsAlive(b));
}

TEST_F(ToastTest, GivenPositionAndTime) {
    // The time given here replaces the default. The copy lives 0.5 s plus 0.3 s of shrinking, so
    // it is still there at 0.75 s.
    GameObject* copy = Toast::Show("+10", 0.5f, {100, 200, 0});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->position(), (engine::Vec3{100, 200, 0}));
    engine.Advance(0.75);
    EXPECT_TRUE(GameObject::IsAlive(copy));
    engine.Advance(0.1);  // 0.85 s: past 0.5 + 0.3
    EXPECT_FALSE(GameObject::IsAlive(copy));
}

TEST_F(ToastTest, WithoutTheDefaultAnimationItStandsStill) {
    // Without the animation there is no shrinking phase, so the copy goes at the display time
    // itself: present at 0.9 s, gone at 1.05 s and not at 1.3 s.
    dialogs.toast->disableDefaultAnimation = true;
    dialogs.toast->displayTime = 1;
    GameObject* copy = Toast::Show("still", {50, 60, 0});
    engine.Advance(0.9);
    ASSERT_TRUE(GameObject::IsAlive(copy));
    EXPECT_EQ(copy->position(), (engine::Vec3{50, 60, 0}));
    EXPECT_FLOAT_EQ(copy->localScale().x, 1);
    engine.Advance(0.15);
    EXPECT_FALSE(GameObject::IsAlive(copy));
}

// Uses a bare engine, because the fixture would build a toast. Both forms of Show must return null
// when the scene has none.
TEST(ToastWithoutScene, ShowDoesNothing) {
    engine::Engine engine;
    engine.CreateObject("Canvas");
    EXPECT_EQ(Toast::Show("nobody"), nullptr);
    EXPECT_EQ(Toast::Show("nobody", {1, 2, 0}), nullptr);
    EXPECT_EQ(Toast::instance(), nullptr);
}

}  // namespace

namespace {

// The table's chat receiver says a phrase the server did not pass on to its sender; other refusals
// are not its to tell.
TEST_F(ToastTest, ARefusedChatMessageIsSaidToItsSender) {
    engine::GameObject* chat = engine::NewObject("chatReceiver", canvas);
    chat->AddComponent<PublicMessageData>();
    // The receiver gets a frame to start before the first refusal is sent.
    engine.Advance(kFrame);
    const int publicMessage = static_cast<int>(gs::ToWire(gs::ClientOp::PublicMessage));
    struct Case {
        int op;
        const char* reason;
        const char* said;  // empty: no toast
    };
    // The last two cases share a reason and differ only in the operation, so the operation decides
    // whether anything is said, and the reason only picks the phrase.
    const Case cases[] = {
        {publicMessage, "Too many messages", "You are sending messages too fast."},
        {publicMessage, "Publish budget exceeded", "Your message was not sent."},
        {static_cast<int>(gs::ToWire(gs::ClientOp::SetUserVars)), "Publish budget exceeded", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ServerLink::RequestRefused.Invoke(c.op, c.reason);
        Toast* toast = Toast::instance();
        std::string shown;
        // Inactive children, such as a hidden template, are skipped. With no active copy the text
        // stays empty, which is what the last case expects.
        for (std::size_t i = 0; toast && i < toast->gameObject()->childCount(); ++i) {
            engine::GameObject* copy = toast->gameObject()->GetChild(i);
            if (copy->activeSelf()) shown = TextOf(copy);
        }
        EXPECT_EQ(shown, c.said);
        // Without this wait, the previous case's toast would still be active and be taken for the
        // next one's.
        engine.Advance(3);  // the toast goes
    }
}

}  // namespace
