// Lists, list items, pools, the spawner, the highlight box, the date picker and small helpers.

#include <gtest/gtest.h>

#include <set>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "ui/lists/DatePicker.h"
#include "ui/lists/HighlightBox.h"
#include "ui/lists/OPool.h"
#include "ui/lists/SmallComponents.h"
#include "ui/lists/UIList.h"
#include "util/ColorExt.h"
#include "util/Rand.h"

namespace {

using engine::GameObject;

// Checks the toolkit's list, pool, spawner, highlight, date picker, carousel and press components
// by building small object trees in an engine and reading back names, positions, active flags and
// log lines. GoogleTest constructs the fixture anew for each test, so each has its own engine, but
// the log is shared through static calls and is therefore cleared in SetUp. Components that read
// their fields during setup are wired between BeginBuild and EndBuild, or on an inactive object
// that is then activated. Time moves only when a test calls Advance or Step, so timed behaviour is
// checked at chosen moments without real waiting.
class ListsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        // The log outlives a single test, so a line left by an earlier one could otherwise satisfy
        // Logged.
        engine::Log::Clear();
    }
    // Echoing is a global switch, so it is turned back on for whatever runs next in the same
    // program.
    void TearDown() override { engine::Log::SetEchoToStderr(true); }

    // A list over a view "transactionParent" whose first child "content" holds "transactionItem".
    UIList* MakeList(bool snapping) {
        // The list's fields are filled before EndBuild so that its setup finds them; the pool test
        // below shows that a component is not ready until the build ends.
        engine.BeginBuild();
        GameObject* view = engine.CreateObject("transactionParent");
        GameObject* content = engine.CreateObject("content", view);
        GameObject* row = engine.CreateObject("transactionItem", content);
        // The culling test looks at this child, the row's first, rather than at the row itself.
        engine.CreateObject("body", row);
        empty = engine.CreateObject("noItemsIndicator");
        auto* list = engine.CreateObject("list")->AddComponent<UIList>();
        list->template_ = view;
        list->item = row;
        list->noItemsIndicator = empty;
        list->supportsSnapping = snapping;
        engine.EndBuild();
        return list;
    }
    // Matches a part of a line, so text around the expected message does not matter.
    bool Logged(const std::string& line) {
        for (const auto& l : engine::Log::Lines(0, nullptr))
            if (l.find(line) != std::string::npos) return true;
        return false;
    }

    engine::Engine engine;
    // The indicator object shown for an empty list, not a flag; it stays null in tests that do not
    // call MakeList.
    GameObject* empty = nullptr;
};

TEST_F(ListsTest, TheListHidesItsTemplateAndShowsTheIndicatorExactlyWhenEmpty) {
    UIList* list = MakeList(false);
    ASSERT_NE(list->refTemplate, nullptr);
    EXPECT_EQ(list->refTemplate->name(), "RefTemplate");
    EXPECT_FALSE(list->refTemplate->activeSelf());
    // The row to copy lives inside the hidden template, which is why the visible parent starts
    // with no children.
    EXPECT_EQ(list->item->parent(), list->refTemplate->GetChild(0));
    EXPECT_EQ(list->itemsParent()->childCount(), 0u);
    EXPECT_TRUE(empty->activeSelf());
    // Counting starts after the list is built, so updates raised during setup are not included.
    int updates = 0;
    list->onItemsUpdated.AddListener([&] { ++updates; });
    GameObject* first = list->AddNewItem();
    // Copies are numbered from 1 while `items` is indexed from 0, so items[2] is "transactionItem
    // (3)".
    EXPECT_EQ(first->name(), "transactionItem (1)");
    EXPECT_EQ(first->parent(), list->itemsParent());
    EXPECT_FALSE(empty->activeSelf());
    list->AddNewItems(2);
    EXPECT_EQ(list->items.size(), 3u);
    EXPECT_EQ(list->items[2]->name(), "transactionItem (3)");
    // An index past the end is ignored: with three items, 7 removes nothing.
    list->RemoveItem(7);
    EXPECT_EQ(list->items.size(), 3u);
    // Later items move down after a removal, so index 0 stays valid until the list is empty. Two
    // removals leave one item and the indicator still hidden; the third brings it back.
    list->RemoveItem(0);
    list->RemoveItem(0);
    EXPECT_FALSE(empty->activeSelf());
    list->RemoveItem(0);
    EXPECT_TRUE(empty->activeSelf());
    // The total fits one update per item added (1 + 2) and per item removed (3), with none for the
    // index that was out of range.
    EXPECT_EQ(updates, 6);
    list->AddNewItems(2);
    list->ClearItems();
    EXPECT_TRUE(list->items.empty());
    EXPECT_TRUE(empty->activeSelf());
}

TEST_F(ListsTest, SnappingClampsTheIndexAndSlidesOverAThirdOfASecond) {
    UIList* list = MakeList(true);
    // Rows are placed by hand at x = 0, 200 and 400, so snapping to row i should put the parent at
    // -200 * i.
    for (GameObject* row : list->AddNewItems(3))
        row->SetLocalPosition({static_cast<float>(200 * (row->GetSiblingIndex())), 0, 0});
    // Index 10 is clamped to 2, the last row. With false the parent jumps at once, so -400 can be
    // read without advancing time.
    list->SnapToItem(10, false);
    EXPECT_EQ(list->snappedToItem, 2);
    EXPECT_FLOAT_EQ(list->itemsParent()->localPosition().x, -400);
    list->SnapToPrevtItem();
    // 0.15 s is inside the slide from -400 to -200, so only the bounds are checked. The next 0.2 s
    // bring the total to 0.35 s, just past a third of a second, when the position must be exact.
    engine.Advance(0.15);
    const float midway = list->itemsParent()->localPosition().x;
    EXPECT_GT(midway, -400);
    EXPECT_LT(midway, -200);
    engine.Advance(0.2);
    EXPECT_FLOAT_EQ(list->itemsParent()->localPosition().x, -200);
    list->SnapToItem(0, false);
    list->SnapToPrevtItem();  // already at the first
    // Longer than a whole slide, so a wrong move to some other row would have finished and would
    // show.
    engine.Advance(0.4);
    EXPECT_FLOAT_EQ(list->itemsParent()->localPosition().x, 0);
    list->ClearItems();
    // With no rows left there is nothing to snap to, and the parent must stay where it is.
    list->SnapToItem(1, false);
    EXPECT_FLOAT_EQ(list->itemsParent()->localPosition().x, 0);
}

TEST_F(ListsTest, CulledItemsDrawOnlyNearTheView) {
    UIList* list = MakeList(false);
    list->cullRange = 300;
    std::vector<GameObject*> rows = list->AddNewItems(3);
    // Rows stand at 0, 250 and 500 against a range of 300, so the first two are inside and the
    // third is outside.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->SetLocalPosition({static_cast<float>(250 * i), 0, 0});
    // Culling is applied as frames run, so one frame has to pass before the bodies are checked.
    engine.Step(1.0 / 60);
    EXPECT_TRUE(rows[0]->GetChild(0)->activeSelf());
    EXPECT_TRUE(rows[1]->GetChild(0)->activeSelf());
    EXPECT_FALSE(rows[2]->GetChild(0)->activeSelf());
}

TEST_F(ListsTest, ItemFieldsAreSetByKeyAndUnknownKeysAreLogged) {
    GameObject* row = engine.CreateObject("row");
    auto* item = row->AddComponent<UIListItem>();
    auto* title = engine.CreateObject("titleText", row)->AddComponent<engine::Text>();
    auto* amount = engine.CreateObject("amountText", row)->AddComponent<engine::Text>();
    item->strings.push_back({"title", {}});
    item->strings[0].val.textComps = {title};
    item->numbers.push_back({"amount", {}});
    item->numbers[0].val.textComps = {amount};
    item->numbers[0].val.formatWithCommas = true;
    // Keys and values are paired by position. "title" is found among the strings and "amount"
    // among the numbers, where 12500 gains its comma; "status" has no entry and is logged, while
    // the other two are still set.
    item->UpdateItem({"title", "amount", "status"}, {"Deposit", "12500", "done"});
    EXPECT_EQ(title->text, "Deposit");
    EXPECT_EQ(amount->text, "12,500");
    EXPECT_TRUE(Logged("UIListItem: No var with key status found!"));
}

TEST_F(ListsTest, APoolReusesItsCopiesAndMakesNewOnesWhenTheSparesRunOut) {
    engine.BeginBuild();
    GameObject* coinTemplate = engine.CreateObject("coinTemplate");
    auto* pool = engine.CreateObject("rewardPool")->AddComponent<OPool>();
    pool->key = "rewards";
    // The 2 is the number of spare copies made when the pool gets ready.
    pool->objects.push_back({"coin", coinTemplate, 2, nullptr, {}});
    EXPECT_EQ(OPool::Spawn("rewards", "coin", {}, nullptr, false, {}), nullptr);  // not ready yet
    engine.EndBuild();
    ASSERT_TRUE(pool->isReady);
    EXPECT_EQ(pool->SpareCount("coin"), 2);
    // Spares wait switched off at x = 1000 until they are spawned.
    GameObject* parked = pool->gameObject()->Find("RuntimeObjects/coin/Spawnables")->GetChild(0);
    EXPECT_EQ(parked->position().x, 1000);
    EXPECT_FALSE(parked->activeSelf());

    GameObject* target = engine.CreateObject("board");
    GameObject* a = OPool::Spawn("rewards", "coin", {5, 6, 0}, target, true, {0, 0, 45});
    GameObject* b = OPool::Spawn("rewards", "coin", {7, 8, 0}, nullptr, false, {});
    // The two spares are already out, so this call has to make a third copy instead of failing or
    // taking back a or b.
    GameObject* c = OPool::Spawn("rewards", "coin", {9, 9, 0}, nullptr, false, {});
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->parent(), target);
    EXPECT_FLOAT_EQ(a->localPosition().x, 5);
    EXPECT_FLOAT_EQ(a->localEulerAngles().z, 45);
    EXPECT_TRUE(a->activeSelf());
    // Without a parent given, a copy goes under the pool's own "Spawned" object.
    EXPECT_EQ(b->parent()->name(), "Spawned");
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(pool->SpareCount("coin"), 0);
    OPool::Despawn("rewards", c);
    EXPECT_EQ(pool->SpareCount("coin"), 1);
    // The one spare is the copy just despawned, so the same object must come back.
    EXPECT_EQ(OPool::Spawn("rewards", "coin", {}, nullptr, false, {}), c);
    pool->DespawnAll();
    // All three copies return, so the pool keeps the extra one it made and now holds more than its
    // initial 2.
    EXPECT_EQ(pool->SpareCount("coin"), 3);
    // An unknown pool and an unknown object both give null, each with its own log message.
    EXPECT_EQ(OPool::Spawn("nowhere", "coin", {}, nullptr, false, {}), nullptr);
    EXPECT_EQ(OPool::Spawn("rewards", "gem", {}, nullptr, false, {}), nullptr);
    EXPECT_TRUE(Logged("Pool nowhere not found"));
    EXPECT_TRUE(Logged("Object gem not found"));
}

TEST_F(ListsTest, ABurstSpawnsFromTheMinimumUpToBelowTheMaximumInsideTheRectangle) {
    // A fixed seed makes the random counts and positions the same on each run.
    Rand::Seed(7);
    engine.BeginBuild();
    GameObject* starTemplate = engine.CreateObject("starTemplate");
    auto* pool = engine.CreateObject("starPool")->AddComponent<OPool>();
    pool->key = "stars";
    // The pool starts with no spares, so stars are made on demand and reused once the loop
    // despawns them.
    pool->objects.push_back({"star", starTemplate, 0, nullptr, {}});
    GameObject* area = engine.CreateObject("spawnArea");
    area->SetSize({400, 200});
    auto* spawner = engine.CreateObject("spawner")->AddComponent<RectSpawner>();
    spawner->templatesPool = pool;
    spawner->spawnRectT = area;
    // Keeps the spawner from starting on its own, so the bursts counted are those the test asks
    // for.
    spawner->startWhenEnabled = false;
    spawner->m_burstCountMin = 2;
    spawner->m_burstCountMax = 5;
    engine.EndBuild();
    std::set<std::size_t> counts;
    const engine::Rect rect = area->WorldRect();
    for (int i = 0; i < 60; ++i) {
        const auto made = spawner->Burst();
        counts.insert(made.size());
        for (GameObject* o : made) {
            EXPECT_TRUE(rect.Contains({o->position().x, o->position().y}));
            pool->Despawn(o);
        }
    }
    // The minimum is included and the maximum is not: 2 and 5 give bursts of 2, 3 or 4.
    EXPECT_EQ(counts, (std::set<std::size_t>{2, 3, 4}));

    struct Case {
        int countMin, countMax;
        float gapMin, gapMax;
        int wantMin, wantMax;
        float wantGapMin, wantGapMax;
    };
    // Negative counts become 0, and gaps of 0 or less become 1. A maximum below its minimum is
    // raised to it, so counts 4 and 2 become 4 and 4, and gaps 2 and 1 become 2 and 2. Values
    // already in order stay unchanged.
    for (const Case& c :
         {Case{-3, -5, 0, -2, 0, 0, 1, 1}, Case{4, 2, 2, 1, 4, 4, 2, 2}, Case{1, 3, 0.5f, 2, 1, 3, 0.5f, 2}}) {
        spawner->m_burstCountMin = c.countMin;
        spawner->m_burstCountMax = c.countMax;
        spawner->m_burstGapMin = c.gapMin;
        spawner->m_burstGapMax = c.gapMax;
        spawner->Validate();
        EXPECT_EQ(spawner->m_burstCountMin, c.wantMin);
        EXPECT_EQ(spawner->m_burstCountMax, c.wantMax);
        EXPECT_FLOAT_EQ(spawner->m_burstGapMin, c.wantGapMin);
        EXPECT_FLOAT_EQ(spawner->m_burstGapMax, c.wantGapMax);
    }
}

TEST_F(ListsTest, ALessImportantHighlightWaitsUntilTheMoreImportantOneIsRemoved) {
    engine::Color gold = engine::Color::Hex(0xFFD54A);
    GameObject* layout = engine.CreateObject("layout0");
    engine.CreateObject("icon", layout);
    auto* label = engine.CreateObject("label", layout)->AddComponent<engine::Text>();
    auto* box = engine.CreateObject("highlights")->AddComponent<HighlightBox>();
    box->layouts = {layout};
    auto important = box->Add("Big win!", gold, 0, 2, 5);
    EXPECT_EQ(important->layoutIndex, 0);
    EXPECT_EQ(label->text, "[" + util::ToHex(gold) + "]Big win!");
    EXPECT_EQ(label->color, gold);
    // An empty colour list is filled up to one colour per line; the text checked further down
    // shows the filler is white.
    auto minor = box->Add(std::vector<std::string>{"Daily bonus", "ready"}, std::vector<engine::Color>{}, 0, 1, 0);
    EXPECT_EQ(box->lastHighlight, important);
    EXPECT_EQ(minor->linesColor.size(), 2u);
    // The waiting highlight was kept, not dropped, so it appears as soon as the more important one
    // goes. Each of its lines carries its own colour prefix.
    box->Remove(important);
    EXPECT_EQ(box->lastHighlight, minor);
    EXPECT_EQ(label->text, "[" + util::ToHex(engine::Color::White()) + "]Daily bonus\n[" +
                               util::ToHex(engine::Color::White()) + "]ready");
    EXPECT_TRUE(layout->activeSelf());
    // The third argument is a time in seconds. This highlight ranks equal to the one showing and
    // so takes its place, then expires within the 1.6 s advanced and gives way to it again. The
    // other one was added with 0 and stays until removed.
    auto passing = box->Add("Connected", gold, 1.5f, 1, 0);
    EXPECT_EQ(box->lastHighlight, passing);
    engine.Advance(1.6);
    EXPECT_EQ(box->lastHighlight, minor);
    box->Remove(minor);
    EXPECT_FALSE(layout->activeSelf());
    EXPECT_EQ(box->lastHighlight, nullptr);
}

TEST_F(ListsTest, TheDatePickerListsTheDaysOfTheChosenMonth) {
    engine.BeginBuild();
    GameObject* o = engine.CreateObject("datePicker");
    auto* picker = o->AddComponent<DatePicker>();
    picker->dateDropdown = engine.CreateObject("dateDropdown", o)->AddComponent<engine::Dropdown>();
    picker->monthDropdown = engine.CreateObject("monthDropdown", o)->AddComponent<engine::Dropdown>();
    picker->yearDropDown = engine.CreateObject("yearDropDown", o)->AddComponent<engine::Dropdown>();
    engine.EndBuild();
    // Years run from newest to oldest, yet the picker starts on 1920, the last option.
    EXPECT_EQ(picker->yearDropDown->options.front(), "2017");
    EXPECT_EQ(picker->yearDropDown->options.back(), "1920");
    EXPECT_EQ(picker->year(), 1920);
    EXPECT_EQ(picker->month(), 1);
    EXPECT_EQ(picker->date(), 1);
    // Dropdown indexes count from 0 while month() counts from 1, so index 1 is "Feb" and month 2.
    EXPECT_EQ(picker->monthDropdown->options[1], "Feb");
    // Each case is a year, a month index from 0 and the expected days. February is tried in a leap
    // year, a common year and 2000, a leap year because 400 divides it; 3 is April and 11 is
    // December.
    const std::vector<std::tuple<std::string, int, std::size_t>> cases = {
        {"2016", 1, 29}, {"2017", 1, 28}, {"2000", 1, 29}, {"1999", 3, 30}, {"1999", 11, 31}};
    for (const auto& [year, monthIndex, days] : cases) {
        const auto& years = picker->yearDropDown->options;
        // SetValue takes an index, so the year's label is looked up first: "2016" is at index 1
        // because the list starts at 2017.
        picker->yearDropDown->SetValue(static_cast<int>(std::find(years.begin(), years.end(), year) - years.begin()));
        picker->monthDropdown->SetValue(monthIndex);
        EXPECT_EQ(picker->dateDropdown->options.size(), days) << year << " " << monthIndex;
    }
}

TEST_F(ListsTest, SmallHelpersRenameLinkAndReset) {
    GameObject* parent = engine.CreateObject("rows");
    engine.CreateObject("a", parent);
    engine.CreateObject("b", parent);
    auto* rename = parent->AddComponent<ChildrenRename>();
    // {0} stands for the child's old name and {1} for its position from 0.
    rename->format = "{0}-row{1}";
    rename->Rename();
    EXPECT_EQ(parent->GetChild(0)->name(), "a-row0");
    EXPECT_EQ(parent->GetChild(1)->name(), "b-row1");

    GameObject* host = engine.CreateObject("host");
    GameObject* linked = engine.CreateObject("linked");
    // The host is off while the component is added, so linkedObjects is filled before activation
    // first uses it.
    host->SetActive(false);
    auto* links = host->AddComponent<LinkedObjects>();
    links->linkedObjects = {linked};
    host->SetActive(true);
    EXPECT_TRUE(linked->activeSelf());
    host->SetActive(false);
    EXPECT_FALSE(linked->activeSelf());

    GameObject* form = engine.CreateObject("form");
    auto* field = engine.CreateObject("nameText", form)->AddComponent<engine::InputField>();
    field->SetText("Asha");
    form->SetActive(false);
    // Added to an inactive form for the same reason: the field list must be set before the
    // activation that clears the text.
    form->AddComponent<ResetFields>()->inputFields = {field};
    form->SetActive(true);
    EXPECT_EQ(field->text(), "");

    GameObject* state = engine.CreateObject("stateDropDown");
    auto* dropdown = state->AddComponent<engine::Dropdown>();
    dropdown->options = {"-", "Goa", "Kerala"};
    dropdown->captionText = engine.CreateObject("label", state)->AddComponent<engine::Text>();
    auto* history = state->AddComponent<UIDropdownHelper>();
    state->SetActive(false);
    auto* alt = state->AddComponent<UIDropdownLabelAlt>();
    alt->altText = "Select State";
    state->SetActive(true);
    EXPECT_EQ(dropdown->captionText->text, "Select State");
    dropdown->SetValue(2);
    dropdown->SetValue(1);
    // Choices are recorded in the order they were made, oldest first.
    EXPECT_EQ(history->valuesHistory, (std::vector<int>{2, 1}));
    // Option 0 is the "-" placeholder; choosing it brings the alternative text back in place of
    // the option's own label.
    dropdown->SetValue(0);
    EXPECT_EQ(dropdown->captionText->text, "Select State");
}

TEST_F(ListsTest, TheCarouselSlidesTwoChildrenByTheNextOnesWidthThenAdvances) {
    engine.BeginBuild();
    GameObject* strip = engine.CreateObject("bannerStrip");
    for (int i = 0; i < 3; ++i) engine.CreateObject("banner" + std::to_string(i), strip)->SetSize({100, 50});
    auto* carousel = strip->AddComponent<EndlessScroll>();
    carousel->speed = 50;
    carousel->waitTime = 1;
    engine.EndBuild();
    GameObject* b0 = strip->GetChild(0);
    GameObject* b1 = strip->GetChild(1);
    GameObject* b2 = strip->GetChild(2);
    // Two children 100 wide sit side by side around the centre, at -50 and 50, and the third is
    // hidden until its turn.
    EXPECT_NEAR(b0->localPosition().x, -50, 0.01);
    EXPECT_NEAR(b1->localPosition().x, 50, 0.01);
    EXPECT_FALSE(b2->activeSelf());
    engine.Advance(1.0);
    // One second at speed 50 moves the strip by 50, from -50 to -100. The tolerance is wider here
    // because the child is still moving.
    EXPECT_NEAR(b0->localPosition().x, -100, 1);
    // At 2.1 s the full 100 has been covered (2 s at speed 50), so the second child rests where
    // the first began and the indexes have advanced.
    engine.Advance(1.1);
    EXPECT_NEAR(b1->localPosition().x, -50, 0.01);
    EXPECT_EQ(carousel->current, 1);
    EXPECT_EQ(carousel->next, 2);
    // This reaches 3.1 s, past the one-second wait that follows the slide, so the next pair is now
    // the one in view.
    engine.Advance(1.0);
    EXPECT_FALSE(b0->activeSelf());
    EXPECT_TRUE(b2->activeSelf());
}

TEST_F(ListsTest, AClickHoldTriggerTellsATapFromALongPress) {
    GameObject* o = engine.CreateObject("chip");
    o->AddComponent<engine::Image>();  // 100 x 100 in the middle of the screen
    auto* trigger = o->AddComponent<UIClickHoldTrigger>();
    int clicks = 0, holds = 0;
    trigger->onClick.AddListener([&] { ++clicks; });
    trigger->onHold.AddListener([&] { ++holds; });
    const engine::Vec2 at = o->WorldRect().Center();
    // Advances in steps of a sixtieth of a second, so queued pointer events and the hold timer are
    // handled over many frames.
    auto run = [&](double s) { engine.Advance(s, 1.0 / 60); };
    // Released sooner than the threshold: a click.
    engine.input().QueuePointerDown(at);
    run(0.5);
    engine.input().QueuePointerUp(at);
    run(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(holds, 0);
    // Held past it: the hold, once, and no click on release.
    engine.input().QueuePointerDown(at);
    // The hold must not have fired at 0.7 s but must have by 0.8 s, which places the threshold
    // between them.
    run(0.7);
    EXPECT_EQ(holds, 0);
    run(0.1);
    EXPECT_EQ(holds, 1);
    // Keeping the pointer down for another second shows that the hold does not repeat.
    run(1);
    engine.input().QueuePointerUp(at);
    run(0.1);
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(clicks, 1);
    // A press that slides off raises neither.
    engine.input().QueuePointerDown(at);
    run(0.1);
    // The object is 100 wide, so 300 from its centre is well outside. The one-second run then
    // exceeds the hold threshold, proving that leaving cancels the hold as well as the click.
    engine.input().QueuePointerMove({at.x + 300, at.y});
    run(1);
    engine.input().QueuePointerUp({at.x + 300, at.y});
    run(0.1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(holds, 1);
}

}  // namespace
