#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"
#include "util/SessionRecords.h"

namespace engine {
class Button;
class GameObject;
class InputField;
}  // namespace engine

// Who plays the seats of a game on one device that the person does not play themselves.
enum class LocalOpponents { Friends, Computer };

// The set-up screen of a game on one device: the player count, the token colour, friends or the
// computer, and the friends' names. It holds the choice, announces it to the choice items and
// opens the game, which reads the choice from the session record.
class PlayerLocalPreference : public engine::Component {
    LUDO_COMPONENT(PlayerLocalPreference)
  public:
    engine::Button* savebutton = nullptr;
    TokenColor color_ = TokenColor::RED;
    TotalPlayer player_ = TotalPlayer::TWO;
    LocalOpponents opponents = LocalOpponents::Friends;
    std::vector<engine::InputField*> playerName;  // one per seat, in seating order
    engine::GameObject* nameSection = nullptr;    // the names' caption, shown with the fields

    static inline engine::Event<TokenColor> OnColorSet;
    static inline engine::Event<TotalPlayer> OnPlayerSet;
    static inline engine::Event<LocalOpponents> OnOpponentsSet;

    // The screen shown now (set when it is enabled); null when there is none.
    static PlayerLocalPreference* instance();

    // The player count of the screen and of the session record; announced.
    static void OnPlayerSelect(TotalPlayer player);
    // Announces a colour; storing it is the colour toggles' part.
    static void OnTokenColorSelect(TokenColor color);
    // Friends on this device or the computer; announced.
    static void OnOpponentsSelect(LocalOpponents who);
    void OnPlayerType(TotalPlayer player) { player_ = player; }
    // Fills the session record's names and opens "Main" (friends) or "MultiplayerBot" (computer).
    void OnSave();

    // Shows one name field per seat when friends play, none against the computer.
    void RefreshNameFields();

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    void Announce();

    int saveListener_ = 0;
    bool startedOnce_ = false;
};

// The names of the seats of a game on one device, in seating order. Names typed on the set-up
// screen are kept in the device store under "localNames" and offered again next time; an empty
// field takes "Player n" for friends. Against the computer the person's own seat takes their
// nickname and the others "Computer n".
namespace local_names {
inline constexpr const char* kStoreKey = "localNames";
// The names kept from the last game (up to four; missing entries are empty).
std::vector<std::string> Stored();
void Store(const std::vector<std::string>& names);
// Four seat names from the typed names for that kind of opponent.
std::vector<std::string> ForSeats(const std::vector<std::string>& typed, LocalOpponents who,
                                  const std::string& ownName);
}  // namespace local_names
