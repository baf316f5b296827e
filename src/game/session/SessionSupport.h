#pragma once

// Small helpers the game session's components share: lenient reads of the server's parameter
// objects, the one way out of a game room, and the objects a component finds in its scene.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/gameserver/Params.h"

namespace session_support {

// Each read fills `out` and returns true when the key holds a value of a fitting type; otherwise
// `out` keeps its value and the result is false. Numbers are read from any numeric wire type
// (an int field may arrive as a short or a long, a double field as an int), so that a server
// that picks another width is still understood.
bool ReadString(const gs::Params& p, std::string_view key, std::string& out);
bool ReadBool(const gs::Params& p, std::string_view key, bool& out);
bool ReadInt(const gs::Params& p, std::string_view key, int& out);
bool ReadDouble(const gs::Params& p, std::string_view key, double& out);
bool ReadStringArray(const gs::Params& p, std::string_view key, std::vector<std::string>& out);
bool ReadBoolArray(const gs::Params& p, std::string_view key, std::vector<bool>& out);
bool ReadIntArray(const gs::Params& p, std::string_view key, std::vector<int>& out);
bool ReadDoubleArray(const gs::Params& p, std::string_view key, std::vector<double>& out);

// Logs (once per call) that a command arrived without a key it must carry.
void NoteMissing(std::string_view cmd, std::string_view key);

// The element at `i`, or `fallback` when the array is shorter.
template <class T>
T At(const std::vector<T>& list, std::size_t i, T fallback = T()) {
    return i < list.size() ? list[i] : fallback;
}

// Leaves the current room and loads "Lobby" when the server has answered, whether the leave
// succeeded or failed (also at once when no room is joined).
void LeaveRoomAndLoadLobby();
// Loads a scene by name, logging when the app has no such scene.
void LoadSceneNamed(const std::string& name);

// The first enabled component of this type in the loaded scenes (inactive objects included), or
// null; the singletons of the game scene find themselves with it.
template <class T>
T* FindInScene() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    for (T* found : engine->FindObjectsOfType<T>(true))
        if (!found->destroyed() && !found->gameObject()->destroyed()) return found;
    return nullptr;
}

// "mm:ss" with at least two digits each (75 → "01:15", 3725 → "62:05").
std::string ClockText(int seconds);
// The millisecond part (0 … 999) of the current UTC time, as the turn and dice log lines end.
int UtcMillisecondPart();

}  // namespace session_support
