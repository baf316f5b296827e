/*
 * Gives the session's components tolerant reads of server parameters, the way back to the lobby
 * and small time helpers. The number readers try one wire type after another and stop at the first
 * that fits, converting it to the type the caller wants. Leaving a room goes through ServerLink,
 * whose callbacks load the lobby through LoadSceneNamed. Nothing here keeps state between calls.
 */
#include "game/session/SessionSupport.h"

#include <chrono>
#include <cstdio>

#include "core/ServerLink.h"
#include "platform/engine/Log.h"
#include "util/DateTimeExt.h"

namespace session_support {
namespace {

// Converts element by element and replaces the old content of out. Despite the name it also
// narrows: doubles read into an int list lose their fraction.
template <class To, class From>
void Widen(const std::vector<From>& in, std::vector<To>& out) {
    out.assign(in.begin(), in.end());
}

}  // namespace

bool ReadString(const gs::Params& p, std::string_view key, std::string& out) {
    if (auto v = p.GetUtfString(key)) {
        out = v.Value();
        return true;
    }
    return false;
}

bool ReadBool(const gs::Params& p, std::string_view key, bool& out) {
    if (auto v = p.GetBool(key)) {
        out = *v;
        return true;
    }
    return false;
}

// The exact type is tried first, then the smaller ones that always fit, and last those that need a
// cast. A double of 7.9 is read as 7.
bool ReadInt(const gs::Params& p, std::string_view key, int& out) {
    // The comma expression stores the value first and then returns true, here and in the readers
    // below.
    if (auto v = p.GetInt(key)) return out = *v, true;
    if (auto v = p.GetShort(key)) return out = *v, true;
    if (auto v = p.GetByte(key)) return out = *v, true;
    if (auto v = p.GetLong(key)) return out = static_cast<int>(*v), true;
    if (auto v = p.GetDouble(key)) return out = static_cast<int>(*v), true;
    if (auto v = p.GetFloat(key)) return out = static_cast<int>(*v), true;
    return false;
}

// Floating types come first so that a fraction is kept; among the integers only a very large long
// can lose precision.
bool ReadDouble(const gs::Params& p, std::string_view key, double& out) {
    if (auto v = p.GetDouble(key)) return out = *v, true;
    if (auto v = p.GetFloat(key)) return out = *v, true;
    if (auto v = p.GetInt(key)) return out = *v, true;
    if (auto v = p.GetLong(key)) return out = static_cast<double>(*v), true;
    if (auto v = p.GetShort(key)) return out = *v, true;
    if (auto v = p.GetByte(key)) return out = *v, true;
    return false;
}

bool ReadStringArray(const gs::Params& p, std::string_view key, std::vector<std::string>& out) {
    if (auto v = p.GetUtfStringArray(key)) {
        out = v.Value();
        return true;
    }
    return false;
}

bool ReadBoolArray(const gs::Params& p, std::string_view key, std::vector<bool>& out) {
    if (auto v = p.GetBoolArray(key)) {
        out = v.Value();
        return true;
    }
    return false;
}

bool ReadIntArray(const gs::Params& p, std::string_view key, std::vector<int>& out) {
    if (auto v = p.GetIntArray(key)) return Widen(v.Value(), out), true;
    if (auto v = p.GetShortArray(key)) return Widen(v.Value(), out), true;
    if (auto v = p.GetByteArray(key)) return Widen(v.Value(), out), true;
    if (auto v = p.GetLongArray(key)) return Widen(v.Value(), out), true;
    if (auto v = p.GetDoubleArray(key)) return Widen(v.Value(), out), true;
    return false;
}

bool ReadDoubleArray(const gs::Params& p, std::string_view key, std::vector<double>& out) {
    if (auto v = p.GetDoubleArray(key)) return out = v.Value(), true;
    if (auto v = p.GetFloatArray(key)) return Widen(v.Value(), out), true;
    if (auto v = p.GetIntArray(key)) return Widen(v.Value(), out), true;
    if (auto v = p.GetLongArray(key)) return Widen(v.Value(), out), true;
    return false;
}

void NoteMissing(std::string_view cmd, std::string_view key) {
    // The views are copied into strings because a string and a string_view cannot be joined with +
    // before C++26.
    engine::Log::Warning(std::string(cmd) + ": the key \"" + std::string(key) + "\" is missing or of another type");
}

void LeaveRoomAndLoadLobby() {
    // Both callbacks load the lobby, so a failed leave does not keep the player in the room's
    // scene; the error is only logged.
    ServerLink::LeaveRoom(
        ServerLink::currentRoom(), [] { LoadSceneNamed("Lobby"); },
        [](const std::string& error) {
            engine::Log::Debug("leaving the room failed: " + error);
            LoadSceneNamed("Lobby");
        });
}

void LoadSceneNamed(const std::string& name) {
    engine::Engine* engine = engine::Engine::Current();
    // A missing engine and a refused load end in the same log line, and the caller is not told.
    if (!engine || !engine->LoadScene(name)) engine::Log::Error("cannot load the scene " + name);
}

std::string ClockText(int seconds) {
    // Negative times show as "00:00"; otherwise a sign would appear in the text.
    if (seconds < 0) seconds = 0;
    char text[32];
    // Minutes are not folded into hours, and even the largest int gives only 8 minute digits, well
    // within the buffer.
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

int UtcMillisecondPart() {
    const auto since = DateTimeExt::UtcNow().time_since_epoch();
    // The remainder is taken before the cast because the full millisecond count does not fit an
    // int. A count ending in 4123 gives 123.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000);
}

}  // namespace session_support
