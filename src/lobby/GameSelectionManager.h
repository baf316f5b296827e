#pragma once

#include "lobby/TableSelectionRules.h"
#include "platform/engine/Component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class GameSelectionItem;
class LudoBootSelection;
class Panel;
class PlayerSelectionItemList;

// Builds the table list for the chosen mode and player count from the tables the server
// published, and fills in how many players sit at matching rooms of the group "default". The
// list is rebuilt from scratch whenever the tables are republished or the room group changes,
// until Close forgets the player-count choice.
class GameSelectionManager : public engine::Component {
    LUDO_COMPONENT(GameSelectionManager)
  public:
    engine::Text* gameTypeText = nullptr;
    engine::Text* totalPlayerText = nullptr;
    engine::Text* totalWinText = nullptr;
    // The entry template (kept hidden, outside `content`) and the list parent. Child 0 of
    // `content` is a fixed element: it is never removed or counted.
    LudoBootSelection* bootSelectionTemplate = nullptr;
    engine::GameObject* content = nullptr;
    // One information view per mode.
    engine::GameObject* classicObject = nullptr;
    engine::GameObject* scoreObject = nullptr;
    engine::GameObject* quickObject = nullptr;
    engine::GameObject* turboObject = nullptr;
    engine::GameObject* ninjaObject = nullptr;
    Panel* panel = nullptr;
    // Shown when the chosen mode has no tables.
    engine::GameObject* noObject = nullptr;
    // The current choices (null until chosen).
    GameSelectionItem* gameSelection = nullptr;
    PlayerSelectionItemList* playerSelection = nullptr;
    RoomVariableNames roomVariables;
    // The information view of the current mode.
    engine::GameObject* currentInfoObject = nullptr;

    // Remembers the mode.
    void OnGameSelect(GameSelectionItem* item);
    // Remembers the player count and, once a mode is chosen too, builds the list and opens the panel.
    void OnPlayerSelection(PlayerSelectionItemList* item);
    // Rebuilds the list with the current choices when both are made.
    void TableUpdate();
    // Shows the current mode's information view.
    void OnOpenInfo();
    // Forgets the player-count choice, which stops the refreshes.
    void Close();

    // Writes the player counts of the rooms of the group "default" into the list's entries.
    void UpdateUserCounts();

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    int gameListener_ = 0;
    int playerListener_ = 0;
    int tablesListener_ = 0;
    int userCountListener_ = 0;
    int groupListener_ = 0;
};
