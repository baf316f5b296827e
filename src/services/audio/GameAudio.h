#pragma once

#include <string>
#include <vector>

#include "services/audio/AudioPlayer.h"

namespace engine {
class GameObject;
class MixerAudioDevice;
}  // namespace engine

// Sets up the game's sound: the synthesised clips, the audio device, and the players of scenes.
//
// At start-up, once:        GameAudio::Initialise(headless ? GameAudio::Output::Muted
//                                                          : GameAudio::Output::Speakers);
// In each scene's data:     GameAudio::AddPlayer(root);   // an "AudioPlayer" object with its sources
// At exit:                  GameAudio::Shutdown();
//
// A muted device (headless runs, or no sound output on the machine) keeps every switch, store
// write and play request; nothing is heard.
namespace GameAudio {

enum class Output { Speakers, Muted };

// Registers the clips and makes a device current. Returns whether sound is heard; with
// Speakers, false also when no output could be opened (the device then works muted).
bool Initialise(Output output);
// The device made by Initialise, or null.
engine::MixerAudioDevice* Device();
void Shutdown();

// The sound table: every effect name of the game with its clip, and "music" with the music loop.
std::vector<AudioPlayer::Audio> Table();
inline constexpr const char* kMusicKey = "music";

// A player under `parent` (a root when null): an object "AudioPlayer" with the player and the
// table, a child "fxSource" for the effects and a child "musicSource" that plays the music loop
// while music is on.
AudioPlayer* AddPlayer(engine::GameObject* parent = nullptr);

// The app's one sound player, which lives across scenes (a persistent root "AudioPlayer"): the
// enabled one, or a new one. Each scene calls it when it is built, so that the music that began
// on an earlier screen plays on without a restart, and starts again (when music is on) after a
// game stopped it.
AudioPlayer* EnsurePlayer();

}  // namespace GameAudio
