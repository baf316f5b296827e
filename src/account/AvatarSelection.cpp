/*
 * Turns avatar ids into sprite names and keeps the views of the user's own avatar up to date. A
 * choice raised by a catalogue item goes to the server as "av"; the views are not changed at that
 * point but redrawn from the user record when LobbyManager reports an update. Static callers reach
 * the catalogue through a cached instance.
 */
#include "account/AvatarSelection.h"

#include "account/AvatarSelectionItemList.h"
#include "core/ServerLink.h"
#include "lobby/LobbyManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Image.h"
#include "platform/gameserver/Params.h"
#include "util/CommonHost.h"
#include "util/SessionRecords.h"

namespace {

ComponentRef<AvatarSelection> g_instance;

std::string Lookup(const std::vector<LoadAvatar>& catalogue, const std::string& fallback, int id) {
    for (const LoadAvatar& entry : catalogue)
        if (entry.id == id) return entry.avatar;
    return fallback;
}

}  // namespace

std::vector<LoadAvatar> AvatarSelection::DefaultCatalogue() {
    std::vector<LoadAvatar> catalogue;
    for (int id = 0; id < 12; ++id) catalogue.push_back({id, "avatar_" + std::to_string(id)});
    return catalogue;
}

// The search runs only while the cached reference yields nothing; a failed search caches null, so
// the next call searches again.
AvatarSelection* AvatarSelection::instance() {
    if (AvatarSelection* found = g_instance.get()) return found;
    engine::Engine* engine = engine::Engine::Current();
    AvatarSelection* found = engine ? engine->FindObjectOfType<AvatarSelection>(true) : nullptr;
    g_instance = ComponentRef<AvatarSelection>(found);
    return found;
}

std::string AvatarSelection::SpriteOf(int id) {
    if (AvatarSelection* selection = instance()) return selection->GetSprite(id);
    // Built once, on the first call without an instance. Id 5 gives "avatar_5"; id 12 is not in
    // the catalogue and gives "avatar_0".
    static const std::vector<LoadAvatar> catalogue = DefaultCatalogue();
    return Lookup(catalogue, "avatar_0", id);
}

std::string AvatarSelection::GetSprite(int id) const { return Lookup(loadedAvatar, defaultSprite, id); }

void AvatarSelection::UpdateAvatar(int id) {
    gs::Params params;
    params.SetInt("id", id);
    ServerLink::SendExtensionRequest("av", params);
}

void AvatarSelection::ShowPlayerAvatar() {
    // Before the user record has arrived, the views keep their present picture.
    if (!UserStats::userDetail) return;
    const std::string sprite = GetSprite(UserStats::userDetail->avatar);
    for (engine::Image* view : playerAvatar)
        if (view) view->sprite = sprite;
}

void AvatarSelection::VisitRefs(const engine::RefVisitor& v) {
    for (engine::Image*& view : playerAvatar) v(view);
}

void AvatarSelection::OnEnable() {
    dataUpdated_.Set(LobbyManager::playerDataUpdated, [this] { ShowPlayerAvatar(); });
    chosen_.Set(AvatarSelectionItemList::OnUpdate, [this](int id) { UpdateAvatar(id); });
}

// Both callbacks capture this, so they are dropped here and set again by OnEnable.
void AvatarSelection::OnDisable() {
    dataUpdated_.Reset();
    chosen_.Reset();
}

void AvatarSelection::Start() {
    engine::Engine* engine = engine::Engine::Current();
    if (engine && engine->activeSceneName() == "Lobby") ShowPlayerAvatar();
}
