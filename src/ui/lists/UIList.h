#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"
#include "ui/bind/uKinds.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

// A list that clones an item template under the first child of its view. It keeps a hidden copy
// of the view ("RefTemplate") that holds the template out of sight, shows `noItemsIndicator`
// exactly while it is empty, can snap its items parent so that one item sits at the view's
// origin, and can draw only the items near the view.
//
//     list->template_ = view;  list->item = rowTemplate;
//     engine::GameObject* row = list->AddNewItem();   // "rowTemplate (1)"
class UIList : public engine::Component {
    LUDO_COMPONENT(UIList)
  public:
    static constexpr float kSnapSeconds = 0.3f;

    // The list's view; its first child holds the items. ("template" is a keyword of C++.)
    engine::GameObject* template_ = nullptr;
    engine::GameObject* item = nullptr;
    std::vector<engine::GameObject*> items;
    engine::GameObject* refTemplate = nullptr;
    engine::GameObject* noItemsIndicator = nullptr;
    engine::Event<> onItemsUpdated;
    bool supportsSnapping = false;
    int snappedToItem = 0;
    // 0: every item is drawn; otherwise the horizontal distance within which items are drawn.
    float cullRange = 0;

    // Sets the list up once: the hidden reference copy, the items parent, no items.
    void Initialize();
    void ClearItems();
    engine::GameObject* AddNewItem();
    std::vector<engine::GameObject*> AddNewItems(int count);
    void RemoveItem(int index);
    void SnapToItem(int index, bool animate);
    void SnapToNextItem();
    void SnapToPrevtItem();
    engine::GameObject* itemsParent() const { return itemsParent_; }
    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void LateUpdate() override;

  private:
    void ItemsChanged();
    static engine::Routine Slide(UIList* self, engine::Vec3 from, engine::Vec3 to);
    bool initialized_ = false;
    engine::GameObject* itemsParent_ = nullptr;
    engine::RoutineHandle snap_;
    int made_ = 0;
};

// The fields of a list row, addressed by key: texts, numbers and pictures, each a bindable value.
class UIListItem : public engine::Component {
    LUDO_COMPONENT(UIListItem)
  public:
    struct StringField {
        std::string key;
        uString val;
    };
    struct NumberField {
        std::string key;
        uNumber val;
    };
    struct ImageField {
        std::string key;
        std::vector<engine::Image*> imgs;
        std::string lastUrl;
    };
    std::vector<StringField> strings;
    std::vector<NumberField> numbers;
    std::vector<ImageField> images;

    // Gives each key's field its value: a text, a number (read from the text) or a picture address
    // (downloaded into every image of the field). Unknown keys are logged as errors.
    void UpdateItem(const std::vector<std::string>& keys, const std::vector<std::string>& values);
    void VisitRefs(const engine::RefVisitor& v) override;

  private:
    enum class Kind { String, Number, Image };
    struct Entry {
        Kind kind;
        std::size_t index;
    };
    void BuildMap();
    std::map<std::string, Entry> map_;
    bool mapBuilt_ = false;
};
