/*
 * Runs the scene helpers on real engine objects under a stretched root: copying, listing and
 * clearing children, switching groups on and off, labels, layout and component search. gtest
 * builds the fixture anew for each test, so every test gets its own engine and tree. The tests
 * hold plain pointers to what the engine creates and delete nothing themselves. Delayed actions
 * are driven by calling Advance on the engine.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "util/ObjectExt.h"
#include "util/ObjectUtil.h"

namespace {

using engine::GameObject;

class ObjectUtilTest : public ::testing::Test {
  protected:
    ObjectUtilTest() {
        // The member engine is already built when the constructor body runs, so the root can be
        // created here.
        root = engine.CreateObject("root");
        root->Stretch();
    }
    engine::Engine engine;
    GameObject* root;
};

TEST_F(ObjectUtilTest, DuplicateStampsNumberedCopiesUnderTheParent) {
    GameObject* tmpl = engine.CreateObject("Row", root);
    tmpl->AddComponent<engine::Text>()->text = "row";
    // The template is hidden, yet copies can still be made from it.
    tmpl->SetActive(false);
    GameObject* first = util::Duplicate(tmpl);
    // The number goes up with each copy made, so siblings stamped from one template get different
    // names.
    GameObject* second = util::Duplicate(tmpl);
    EXPECT_EQ(first->name(), "Row (1)");
    EXPECT_EQ(second->name(), "Row (2)");
    EXPECT_EQ(first->parent(), root);
    EXPECT_EQ(first->GetComponent<engine::Text>()->text, "row");
    GameObject* other = engine.CreateObject("other", root);
    // An explicit parent replaces the default, which is the template's own parent.
    EXPECT_EQ(util::Duplicate(tmpl, other)->parent(), other);
    EXPECT_EQ(util::Duplicate(nullptr), nullptr);
}

TEST_F(ObjectUtilTest, ChildrenAndActivity) {
    GameObject* a = engine.CreateObject("a", root);
    GameObject* b = engine.CreateObject("b", root);
    GameObject* c = engine.CreateObject("c", root);
    b->SetActive(false);
    EXPECT_EQ(util::GetAllChildren(root), (std::vector<GameObject*>{a, b, c}));
    EXPECT_EQ(util::GetAllActiveChildren(root), (std::vector<GameObject*>{a, c}));
    // The null entry checks that group calls pass over missing objects and still reach c behind
    // it.
    const std::vector<GameObject*> some{a, nullptr, c};
    util::SetActiveCollection(some, false);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(c->activeSelf());
    util::SetActive(some, true);
    EXPECT_TRUE(c->activeSelf());
    util::ClearChildren(root);
    EXPECT_EQ(root->childCount(), 0u);
}

TEST_F(ObjectUtilTest, TextsAndLayout) {
    auto* t1 = engine.CreateObject("t1", root)->AddComponent<engine::Text>();
    auto* t2 = engine.CreateObject("t2", root)->AddComponent<engine::Text>();
    const std::vector<engine::Text*> labels{t1, nullptr, t2};
    util::SetCollectionText(labels, "same");
    EXPECT_EQ(t1->text, "same");
    EXPECT_EQ(t2->text, "same");

    GameObject* box = engine.CreateObject("box", root);
    // The offset and size are set so that Stretch has something to undo; if either were kept, the
    // box would not match the root's rectangle below.
    box->rect().anchoredPosition = {30, 40};
    box->SetSize({200, 120});
    EXPECT_FLOAT_EQ(util::CalculateHeight(box), 120);
    util::Stretch(box);
    EXPECT_EQ(box->WorldRect(), root->WorldRect());
    util::Center(box);
    EXPECT_EQ(box->rect().anchorMin, (engine::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(box->rect().pivot, (engine::Vec2{0.5f, 0.5f}));
}

TEST_F(ObjectUtilTest, ComponentsInChildrenVisitsChildrenOfAChildFirst) {
    GameObject* a = engine.CreateObject("a", root);
    GameObject* a1 = engine.CreateObject("a1", a);
    GameObject* b = engine.CreateObject("b", root);
    b->SetActive(false);
    // The root gets an Image too, yet it is missing from the expected order: the search covers
    // descendants only. Within them, a1 comes before its parent a, and the inactive b is still
    // included.
    for (GameObject* o : {root, a, a1, b}) o->AddComponent<engine::Image>();
    std::vector<std::string> order;
    for (auto* image : util::ComponentsInChildren<engine::Image>(root)) order.push_back(image->gameObject()->name());
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "a", "b"}));
}

TEST_F(ObjectUtilTest, FindsNamedComponentsAmongInactiveDescendants) {
    // The label sits two levels below the root on an inactive object, so a search limited to
    // direct children or to active ones would miss it.
    GameObject* holder = engine.CreateObject("holder", root);
    GameObject* hidden = engine.CreateObject("price", holder);
    hidden->SetActive(false);
    auto* label = hidden->AddComponent<engine::Text>();
    EXPECT_EQ(util::TryFindComponentInChildren<engine::Text>("price", root), label);
    EXPECT_EQ(util::TryFindComponentInChildren<engine::Text>("missing", root), nullptr);
    engine::Text* found = nullptr;
    EXPECT_TRUE(util::TryGetComponent(hidden, &found));
    EXPECT_EQ(found, label);
    // With no place to store a result, the call still answers whether the component exists.
    EXPECT_FALSE(util::TryGetComponent<engine::Image>(hidden, nullptr));
}

TEST_F(ObjectUtilTest, ObjectExtActions) {
    GameObject* o = engine.CreateObject("o", root);
    auto* ext = o->AddComponent<ObjectExt>();
    GameObject* ref = engine.CreateObject("ref", root);
    ref->SetLocalPosition({12, 5, 0});
    ext->CopyPositionInvertedX(ref);
    // Only x changes sign, from 12 to -12; y and z are copied as they are.
    EXPECT_EQ(o->localPosition(), (engine::Vec3{-12, 5, 0}));
    ext->ResetLocalPositionDelayed();
    // After 0.05 the position must still be the old one, and after 0.15 in total it must be reset,
    // so the delay has to end between those two moments.
    engine.Advance(0.05);
    EXPECT_EQ(o->localPosition(), (engine::Vec3{-12, 5, 0}));
    engine.Advance(0.1);
    EXPECT_EQ(o->localPosition(), (engine::Vec3{0, 0, 0}));
    ext->ToggleActive();
    EXPECT_FALSE(o->activeSelf());
}

}  // namespace
