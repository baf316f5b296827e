#pragma once

#include <string>
#include <vector>

// The game's sounds, made by the synthesiser: one clip per effect name that the screens play
// ("BtnClick", "diceMove", "move", "safe", "home", "cut", "turn_s", "start", "match", "win",
// "lost") and a gentle music loop.
namespace GameSounds {

inline constexpr const char* kMusicClip = "music/loop";
// The effect names, in the order of the table.
const std::vector<std::string>& EffectNames();
// The clip name of an effect ("sfx/" + the name).
std::string ClipFor(const std::string& effect);

// Makes and registers every clip that the clip registry does not hold yet.
void RegisterClips();

}  // namespace GameSounds
