/*
 * Keeps the set-up choice of a local game in step across the screen, the session record and the
 * choice items. Enabling the screen resets all three to two players, red and friends. Taps then
 * arrive through the static methods, which update the screen if there is one, then the record,
 * then the listeners. Saving turns the typed names into four seat names, writes them to the record
 * and loads the scene, so the record has to be complete before that load.
 */
#include "game/local/PlayerLocalPreference.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "util/CommonHost.h"

namespace {

ComponentRef<PlayerLocalPreference> g_instance;
constexpr std::size_t kSeats = 4;
// Separates the stored names; a name cannot hold it (the name fields take one line).
constexpr char kSeparator = '\n';

}  // namespace

namespace local_names {

std::vector<std::string> Stored() {
    std::vector<std::string> names;
    const std::string all = engine::KeyValueStore::Instance().GetString(kStoreKey);
    std::size_t from = 0;
    // Cuts the text at each separator and keeps empty pieces, so a name stays at its seat: "A",
    // separator, separator, "C" gives "A", "", "C", and the resize below adds an empty fourth. An
    // empty text skips the loop and gives four empty names.
    while (!all.empty() && names.size() < kSeats) {
        const std::size_t end = all.find(kSeparator, from);
        names.push_back(all.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    names.resize(kSeats);
    return names;
}

void Store(const std::vector<std::string>& names) {
    std::string all;
    for (std::size_t i = 0; i < names.size() && i < kSeats; ++i) {
        // The separator goes in even before an empty name, otherwise later names would move up a
        // seat when read back.
        if (i > 0) all += kSeparator;
        for (char c : names[i])
            if (c != kSeparator) all += c;
    }
    engine::KeyValueStore::Instance().SetString(kStoreKey, all);
}

std::vector<std::string> ForSeats(const std::vector<std::string>& typed, LocalOpponents who,
                                  const std::string& ownName) {
    std::vector<std::string> names(kSeats);
    for (std::size_t i = 0; i < kSeats; ++i) {
        const std::string given = i < typed.size() ? typed[i] : std::string();
        // The typed names are ignored here. Numbering differs between the two kinds: seat index 1
        // becomes "Computer 1" because the person holds index 0, but "Player 2" among friends. A
        // name of spaces alone counts as empty; any other is kept as typed.
        if (who == LocalOpponents::Computer)
            names[i] = i == 0 ? (ownName.empty() ? "You" : ownName) : "Computer " + std::to_string(i);
        else
            names[i] = given.find_first_not_of(' ') == std::string::npos ? "Player " + std::to_string(i + 1) : given;
    }
    return names;
}

}  // namespace local_names

PlayerLocalPreference* PlayerLocalPreference::instance() { return g_instance.get(); }

void PlayerLocalPreference::VisitRefs(const engine::RefVisitor& v) {
    v(savebutton);
    v(nameSection);
    for (auto*& f : playerName) v(f);
}

void PlayerLocalPreference::OnEnable() {
    g_instance = ComponentRef<PlayerLocalPreference>(this);
    if (savebutton) saveListener_ = savebutton->onClick.AddListener([this] { OnSave(); });
    UserStats::isLocal = true;
    // The screen opens on two players and red, and the session record says the same, so the
    // game that opens is the one the screen shows even when nothing is tapped.
    color_ = TokenColor::RED;
    player_ = TotalPlayer::TWO;
    opponents = LocalOpponents::Friends;
    UserStats::tokenColor = color_;
    UserStats::totalPlayer = player_;
    UserStats::isCom = false;
    const std::vector<std::string> stored = local_names::Stored();
    for (std::size_t i = 0; i < playerName.size() && i < stored.size(); ++i)
        if (playerName[i]) playerName[i]->SetTextWithoutNotify(stored[i]);
    RefreshNameFields();
    // Announced here as well as at scene start, so that a screen opened again shows the default.
    if (startedOnce_) Announce();
}

void PlayerLocalPreference::OnDisable() {
    if (savebutton && saveListener_) savebutton->onClick.RemoveListener(saveListener_);
    saveListener_ = 0;
    // Cleared only while it still points here, so a second screen enabled in the meantime stays
    // reachable.
    if (g_instance.get() == this) g_instance = {};
}

void PlayerLocalPreference::Start() {
    // OnEnable holds back its announcement until this flag is set, so the first opening announces
    // once, from here.
    startedOnce_ = true;
    Announce();
}

void PlayerLocalPreference::Announce() {
    OnColorSet.Invoke(color_);
    OnPlayerSet.Invoke(player_);
    OnOpponentsSet.Invoke(opponents);
}

void PlayerLocalPreference::RefreshNameFields() {
    // Relies on the enumerators being numbered from the two-player choice as 0: number 1 means
    // three seats and shows fields 0 to 2.
    const std::size_t seats = static_cast<std::size_t>(player_) + 2;
    if (nameSection) nameSection->SetActive(opponents == LocalOpponents::Friends);
    for (std::size_t i = 0; i < playerName.size(); ++i)
        if (playerName[i]) playerName[i]->gameObject()->SetActive(opponents == LocalOpponents::Friends && i < seats);
}

void PlayerLocalPreference::OnPlayerSelect(TotalPlayer player) {
    // Without a screen the choice still reaches the session record and the listeners. The event
    // comes last, so a listener that reads the record finds the new count.
    if (PlayerLocalPreference* p = instance()) {
        p->player_ = player;
        p->RefreshNameFields();
    }
    UserStats::totalPlayer = player;
    OnPlayerSet.Invoke(player);
}

void PlayerLocalPreference::OnTokenColorSelect(TokenColor color) { OnColorSet.Invoke(color); }

void PlayerLocalPreference::OnOpponentsSelect(LocalOpponents who) {
    if (PlayerLocalPreference* p = instance()) {
        p->opponents = who;
        p->RefreshNameFields();
    }
    UserStats::isCom = who == LocalOpponents::Computer;
    OnOpponentsSet.Invoke(who);
}

void PlayerLocalPreference::OnSave() {
    std::vector<std::string> typed;
    // A missing field adds an empty name instead of being skipped, which keeps list index and seat
    // index equal.
    for (engine::InputField* f : playerName) typed.push_back(f ? f->text() : std::string());
    // Stores the raw input, before defaults are filled in, so an empty field is offered empty next
    // time. A game against the computer leaves the friends' names as they were.
    if (opponents == LocalOpponents::Friends) local_names::Store(typed);
    const std::string own = UserStats::userDetail ? UserStats::userDetail->nickName : std::string();
    UserStats::locaPlayerNames = local_names::ForSeats(typed, opponents, own);
    UserStats::isCom = opponents == LocalOpponents::Computer;
    UserStats::fromOnline = false;
    if (engine::Engine* engine = engine::Engine::Current())
        engine->LoadScene(opponents == LocalOpponents::Computer ? "MultiplayerBot" : "Main");
}
