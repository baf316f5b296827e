/*
 * Builds and moves a list of cloned rows, and fills a row's fields by key. Setup moves the row
 * template into a hidden copy of the view, after which adding, removing and clearing keep the
 * items vector and the cloned objects in step and report through ItemsChanged. Snapping moves the
 * parent of the items, not the items, either at once or through a coroutine whose handle is kept
 * in snap_. Row content is separate: UpdateItem looks keys up in a map built on first use and
 * passes each value on by the kind of its field.
 */
#include "ui/lists/UIList.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "services/Download.h"
#include "util/Parse.h"

// The loop binds by reference, so the visitor receives the stored pointer itself and not a copy of
// it.
void UIList::VisitRefs(const engine::RefVisitor& v) {
    v(template_);
    v(item);
    for (auto*& i : items) v(i);
    v(refTemplate);
    v(noItemsIndicator);
    v(itemsParent_);
}

void UIList::Initialize() {
    // Without a view or a row template the flag stays false, so a later call tries again once both
    // are set.
    if (initialized_ || !template_ || !item) return;
    // Set before the work because ClearItems below raises onItemsUpdated, and a listener that adds
    // an item comes back into Initialize.
    initialized_ = true;
    engine::Engine* engine = engine::Engine::Current();
    refTemplate = engine->Instantiate(*template_, template_->parent());
    refTemplate->SetName("RefTemplate");
    refTemplate->SetActive(false);
    // The cloned view brought copies of the rows along. They are gathered before being destroyed,
    // so the loop does not walk a child list that is being changed, and then the real template
    // takes their place under the inactive copy.
    if (engine::GameObject* holder = refTemplate->GetChild(0)) {
        std::vector<engine::GameObject*> copies;
        for (const auto& child : holder->children())
            if (child.get() != item) copies.push_back(child.get());
        for (engine::GameObject* copy : copies) engine->Destroy(copy);
        item->SetParent(holder);
    }
    // Must be set before ClearItems, since AddNewItem returns null without it.
    itemsParent_ = template_->GetChild(0);
    template_->SetActive(true);
    ClearItems();
}

void UIList::OnEnable() {
    Initialize();
    SnapToItem(0, false);
}

void UIList::ItemsChanged() {
    if (noItemsIndicator) noItemsIndicator->SetActive(items.empty());
    onItemsUpdated.Invoke();
}

engine::GameObject* UIList::AddNewItem() {
    Initialize();
    if (!item || !itemsParent_) return nullptr;
    engine::GameObject* copy = engine::Engine::Current()->Instantiate(*item, itemsParent_);
    // made_ counts rows added since the last clear and does not fall when one is removed, so after
    // removing "(2)" of three the next is "(4)" and no name repeats.
    copy->SetName(item->name() + " (" + std::to_string(++made_) + ")");
    copy->SetActive(true);
    items.push_back(copy);
    ItemsChanged();
    return copy;
}

std::vector<engine::GameObject*> UIList::AddNewItems(int count) {
    std::vector<engine::GameObject*> made;
    for (int i = 0; i < count; ++i)
        if (engine::GameObject* o = AddNewItem()) made.push_back(o);
    return made;
}

void UIList::RemoveItem(int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    engine::Engine::Current()->Destroy(items[static_cast<std::size_t>(index)]);
    items.erase(items.begin() + index);
    ItemsChanged();
}

void UIList::ClearItems() {
    SnapToItem(0, false);
    // The vector is emptied before the objects are destroyed, so items never lists a row that is
    // already gone. made_ returns to 0 before the listeners run, so rows they add are numbered
    // from 1.
    const std::vector<engine::GameObject*> gone = std::move(items);
    items.clear();
    for (engine::GameObject* o : gone) engine::Engine::Current()->Destroy(o);
    made_ = 0;
    ItemsChanged();
}

void UIList::SnapToItem(int index, bool animate) {
    if (!supportsSnapping || !itemsParent_) return;
    if (items.empty()) {
        itemsParent_->SetLocalPosition({0, 0, 0});
        return;
    }
    index = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
    // Stored before the motion ends, so SnapToNextItem during a slide counts on from the target
    // and not from what is visible.
    snappedToItem = index;
    // A slide still running would overwrite the new position on its next frame.
    if (snap_) StopCoroutine(snap_);
    snap_ = {};
    const engine::Vec3 at = items[static_cast<std::size_t>(index)]->localPosition();
    // The parent moves opposite to the item: a row at x = 120 puts the parent at x = -120, which
    // brings that row to the origin. The depth is kept.
    const engine::Vec3 target{-at.x, -at.y, itemsParent_->localPosition().z};
    if (!animate || !isActiveAndEnabled()) {
        itemsParent_->SetLocalPosition(target);
        return;
    }
    snap_ = StartCoroutine(Slide(this, itemsParent_->localPosition(), target));
}

engine::Routine UIList::Slide(UIList* self, engine::Vec3 from, engine::Vec3 to) {
    float t = 0;
    while (t < kSnapSeconds) {
        co_await engine::NextFrame();
        t += engine::Engine::Current()->time().deltaTime;
        // With kSnapSeconds at 0.3, t = 0.15 gives f = 0.5, half way. The cap makes the last frame
        // land exactly on the target even when t overshoots.
        const float f = std::min(1.f, t / kSnapSeconds);
        if (self->itemsParent_)
            self->itemsParent_->SetLocalPosition(
                {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, from.z + (to.z - from.z) * f});
    }
    self->snap_ = {};
}

void UIList::SnapToNextItem() {
    if (snappedToItem < static_cast<int>(items.size()) - 1) SnapToItem(snappedToItem + 1, true);
}

void UIList::SnapToPrevtItem() {
    if (snappedToItem > 0) SnapToItem(snappedToItem - 1, true);
}

void UIList::LateUpdate() {
    if (cullRange == 0 || !template_) return;
    const float viewX = template_->position().x;
    for (engine::GameObject* o : items) {
        engine::GameObject* body = o->GetChild(0);
        // Switches the row's first child and not the row, so the row keeps its own active state
        // and its position can still be measured. With cullRange 200 and the view at 100, a row at
        // 299 is shown and one at 300 is not.
        if (body) body->SetActive(std::fabs(o->position().x - viewX) < cullRange);
    }
}

void UIListItem::VisitRefs(const engine::RefVisitor& v) {
    for (auto& s : strings) s.val.VisitRefs(v);
    for (auto& n : numbers) n.val.VisitRefs(v);
    for (auto& i : images)
        for (auto*& img : i.imgs) v(img);
}

// Entries hold an index into the field vectors, not a pointer, so growth of a vector does not
// break them. The map is built once: fields added, reordered or renamed after the first UpdateItem
// are not picked up.
void UIListItem::BuildMap() {
    if (mapBuilt_) return;
    mapBuilt_ = true;
    // Strings first, then numbers, then images; the first of a key wins.
    for (std::size_t i = 0; i < strings.size(); ++i) map_.try_emplace(strings[i].key, Entry{Kind::String, i});
    for (std::size_t i = 0; i < numbers.size(); ++i) map_.try_emplace(numbers[i].key, Entry{Kind::Number, i});
    for (std::size_t i = 0; i < images.size(); ++i) map_.try_emplace(images[i].key, Entry{Kind::Image, i});
}

void UIListItem::UpdateItem(const std::vector<std::string>& keys, const std::vector<std::string>& values) {
    BuildMap();
    // Pairs keys with values by position and stops at the shorter list, so surplus entries on
    // either side are ignored.
    for (std::size_t k = 0; k < keys.size() && k < values.size(); ++k) {
        auto it = map_.find(keys[k]);
        if (it == map_.end()) {
            engine::Log::Error("UIListItem: No var with key " + keys[k] + " found!");
            continue;
        }
        const std::string& value = values[k];
        switch (it->second.kind) {
            case Kind::String:
                strings[it->second.index].val.SetValue(value);
                break;
            case Kind::Number:
                numbers[it->second.index].val.SetValue(util::ParseToDouble(value));
                break;
            case Kind::Image: {
                ImageField& field = images[it->second.index];
                field.lastUrl = value;
                for (engine::Image* img : field.imgs)
                    if (img) Download::Image::IntoView(value, img, Download::Cache::On);
                break;
            }
        }
    }
}
