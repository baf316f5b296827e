/*
 * Exercises scene loading, copying of object trees, lookup and reparenting on a real engine. The
 * fixture registers two scene builders, and loading a scene runs its builder to create the
 * objects. Scene A's component counts its own destruction into a fixture field, which shows that
 * the old scene was torn down. A load requested between frames has taken effect when the call
 * returns, one requested during a frame waits for that frame's end, and an asynchronous one
 * completes in a later step.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace {

using engine::Engine;
using engine::GameObject;

class Counter : public engine::Component {
    LUDO_COMPONENT(Counter)
  public:
    int* destroyed = nullptr;
    engine::Text* label = nullptr;
    // Shows the label reference to the engine, so that a copied tree can point at its own label
    // instead of the template's.
    void VisitRefs(const engine::RefVisitor& v) override { v(label); }

  protected:
    void OnDestroy() override {
        if (destroyed) ++*destroyed;
    }
};

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The builder runs at load time, not here, so a test that never loads "A" has no such
        // object.
        engine.RegisterScene("A", [this] {
            auto* o = engine.CreateObject("fromA");
            o->AddComponent<Counter>()->destroyed = &destroyedA;
        });
        engine.RegisterScene("B", [this] { engine.CreateObject("fromB"); });
    }
    Engine engine;
    int destroyedA = 0;
};

TEST_F(SceneTest, LoadReplacesTheSceneAndKeepsPersistentObjects) {
    ASSERT_TRUE(engine.LoadScene("A"));
    GameObject* keep = engine.CreateObject("keep");
    engine.DontDestroyOnLoad(keep);
    EXPECT_EQ(engine.activeSceneName(), "A");
    ASSERT_TRUE(engine.LoadScene("B"));
    EXPECT_EQ(engine.activeSceneName(), "B");
    EXPECT_EQ(destroyedA, 1);
    EXPECT_EQ(engine.FindObject("fromA"), nullptr);
    EXPECT_NE(engine.FindObject("fromB"), nullptr);
    // Comparing pointers proves that the same object survived, not that one of the same name was
    // created again.
    EXPECT_EQ(engine.FindObject("keep"), keep);
    EXPECT_TRUE(engine.IsPersistent(keep));
}

TEST_F(SceneTest, UnknownSceneIsRefused) {
    EXPECT_FALSE(engine.LoadScene("Nope"));
    // An unknown name still yields an operation, already done, so a caller that polls isDone does
    // not wait forever.
    EXPECT_TRUE(engine.LoadSceneAsync("Nope")->isDone);
}

TEST_F(SceneTest, LoadRequestedInsideAFrameHappensAtItsEnd) {
    engine.LoadScene("A");
    struct Loader : engine::Component {
        LUDO_COMPONENT(Loader)
        bool stillA = false;
        void Update() override {
            Engine::Current()->LoadScene("B");
            stillA = Engine::Current()->activeSceneName() == "A";
        }
    };
    auto* loader = engine.CreateObject("loader")->AddComponent<Loader>();
    bool stillA = false;
    // The loader belongs to scene A and is gone once the step ends, so its flag can't be read
    // afterwards. This component copies it into a local of the test in LateUpdate, while both
    // objects still exist.
    struct Spy : engine::Component {
        LUDO_COMPONENT(Spy)
        Loader* l = nullptr;
        bool* out = nullptr;
        void LateUpdate() override { *out = l->stillA; }
    };
    auto* spy = engine.CreateObject("spy")->AddComponent<Spy>();
    spy->l = loader;
    spy->out = &stillA;
    engine.Step(0.016);
    EXPECT_TRUE(stillA);
    EXPECT_EQ(engine.activeSceneName(), "B");
}

TEST_F(SceneTest, AsyncLoadCompletesAtTheEndOfALaterFrame) {
    engine.LoadScene("A");
    engine.Step(0.016);
    auto op = engine.LoadSceneAsync("B");
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(engine.activeSceneName(), "A");
    engine.Step(0.016);
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.f);
    EXPECT_EQ(engine.activeSceneName(), "B");
}

TEST_F(SceneTest, AsyncLoadWaitsForActivation) {
    engine.LoadScene("A");
    auto op = engine.LoadSceneAsync("B");
    op->allowSceneActivation = false;
    engine.Advance(0.5);
    EXPECT_FALSE(op->isDone);
    // Progress moves although activation is held back; only completion waits for the flag.
    EXPECT_GT(op->progress, 0.f);
    op->allowSceneActivation = true;
    engine.Step(0.016);
    EXPECT_TRUE(op->isDone);
}

TEST_F(SceneTest, InstantiateCopiesTreeNamesRowsAndRemapsReferences) {
    GameObject* list = engine.CreateObject("list");
    GameObject* tmpl = engine.CreateObject("Row", list);
    tmpl->SetActive(false);
    GameObject* label = engine.CreateObject("label", tmpl);
    auto* text = label->AddComponent<engine::Text>();
    text->text = "template";
    tmpl->AddComponent<Counter>()->label = text;

    // Numbers are given per name among the siblings: the first copy takes 1 and the second 2. When
    // the first is destroyed below, 2 is still in use and the gap at 1 is filled.
    GameObject* a = engine.Instantiate(*tmpl, list);
    GameObject* b = engine.Instantiate(*tmpl, list);
    EXPECT_EQ(a->name(), "Row (1)");
    EXPECT_EQ(b->name(), "Row (2)");
    EXPECT_FALSE(a->activeSelf());  // copies keep the template's own flag
    auto* copyLabel = a->GetComponent<Counter>()->label;
    ASSERT_NE(copyLabel, nullptr);
    EXPECT_NE(copyLabel, text);
    // The copied reference leads to the label inside the copy itself, not just to some other Text.
    EXPECT_EQ(copyLabel->gameObject()->parent(), a);
    EXPECT_EQ(copyLabel->text, "template");

    engine.Destroy(a);
    EXPECT_EQ(engine.Instantiate(*tmpl, list)->name(), "Row (1)");  // the freed number is used again
}

TEST_F(SceneTest, FindsObjectsByNamePathAndType) {
    GameObject* canvas = engine.CreateObject("Canvas");
    GameObject* panel = engine.CreateObject("Panel", canvas);
    GameObject* ok = engine.CreateObject("ok", panel);
    ok->AddComponent<engine::Button>();
    // Find takes a path relative to the object it is called on, while Path starts at the root with
    // a slash.
    EXPECT_EQ(canvas->Find("Panel/ok"), ok);
    EXPECT_EQ(canvas->Find("Panel/missing"), nullptr);
    EXPECT_EQ(ok->Path(), "/Canvas/Panel/ok");
    EXPECT_EQ(engine.FindObject("ok"), ok);
    EXPECT_EQ(engine.FindObjectsOfType<engine::Button>().size(), 1u);
    panel->SetActive(false);
    // The button's own flag is untouched; its inactive parent is enough to hide it unless inactive
    // objects are asked for.
    EXPECT_EQ(engine.FindObjectOfType<engine::Button>(), nullptr);
    EXPECT_NE(engine.FindObjectOfType<engine::Button>(true), nullptr);
}

TEST_F(SceneTest, SiblingOrderAndReparenting) {
    GameObject* p = engine.CreateObject("p");
    GameObject* a = engine.CreateObject("a", p);
    GameObject* b = engine.CreateObject("b", p);
    b->SetAsFirstSibling();
    EXPECT_EQ(p->GetChild(0), b);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    GameObject* q = engine.CreateObject("q");
    q->rect().anchoredPosition = {100, 0};
    a->rect().anchoredPosition = {5, 5};
    // Taken before the move, because q sits 100 to the side: if a kept its local offset of 5, 5
    // under q, its x would jump.
    const engine::Vec3 world = a->position();
    a->SetParent(q, true);
    EXPECT_EQ(a->parent(), q);
    EXPECT_NEAR(a->position().x, world.x, 1e-3);
    EXPECT_NEAR(a->position().y, world.y, 1e-3);
    q->SetParent(a);  // would be a cycle: refused
    EXPECT_EQ(q->parent(), nullptr);
}

}  // namespace
