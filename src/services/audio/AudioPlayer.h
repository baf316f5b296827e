#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

namespace engine {
class AudioSource;
}

// The scene's sound player: a table of named effects, one source for effects and one for music,
// and the two switches (effects on, music on) kept in the device store under "apeff" and "apmus".
// Screens play effects by name through the static operations; a request while no player is
// enabled is dropped.
//
//     AudioPlayer::PlaySFX("move", 0);
//     AudioPlayer::PlaySFX("match", 0.2f);  // 0.2 s of game time later
class AudioPlayer : public engine::Component {
    LUDO_COMPONENT(AudioPlayer)
  public:
    struct Audio {
        std::string key;
        std::string clip;  // a clip name of the clip registry
    };

    AudioPlayer() = default;
    // A copy subscribes on its own when it is enabled.
    AudioPlayer(const AudioPlayer& other)
        : Component(other),
          audios(other.audios),
          fxSource(other.fxSource),
          musicSource(other.musicSource),
          isLoop(other.isLoop) {}
    // Also unsubscribes here: an engine that shuts down destroys its objects without disabling them.
    ~AudioPlayer() override;

    std::vector<Audio> audios;
    engine::AudioSource* fxSource = nullptr;
    engine::AudioSource* musicSource = nullptr;
    bool isLoop = false;

    // The enabled player, or null.
    static AudioPlayer* Instance();
    // The table in use: rebuilt from `audios` whenever a player is enabled (the first entry of a
    // key wins).
    static const std::map<std::string, Audio>& Audios();

    // The switches; loaded from the device store on first read (both on for a fresh install).
    static bool EffectsOn();
    static bool MusicOn();
    // Raised when a switch is changed through SetFx or SetMusic.
    static engine::Event<>& StateSwitched();

    // Plays the clip of `key` once on the effects source after `delay` seconds of game time, when
    // effects are on at the time of the call. An unknown key is logged and ignored.
    static void PlaySFX(const std::string& key, float delay = 0);
    // The same with a clip name instead of a key.
    static void PlaySFXClip(const std::string& clip, float delay = 0);
    // When music is on: shows the music source's object and plays the clip of `key` (or `clip`).
    static void PlayMusic(const std::string& key);
    static void PlayMusicClip(const std::string& clip);
    static void StopMusic();

    static void SetFx(bool on);
    static void SetMusic(bool on);
    static void SwitchFx() { SetFx(!EffectsOn()); }
    static void SwitchMusic() { SetMusic(!MusicOn()); }
    // Instance forms, for buttons and other triggers set in the scene.
    void SwitchFxIns() { SwitchFx(); }
    void SetFxIns(bool on) { SetFx(on); }
    void SwitchMusicIns() { SwitchMusic(); }
    void SetMusicIns(bool on) { SetMusic(on); }
    void PlayMusicIns(const std::string& clip) { PlayMusicClip(clip); }

    // While `isLoop` is set: plays `clip` once on the effects source and waits for its length.
    // Start it with StartCoroutine after setting `isLoop`; StopLoop ends it.
    engine::Routine LoopAudio(std::string clip);
    static void StopLoop();

    // The next read of a switch loads it from the store again (after the store was cleared).
    static void ForgetSwitches();

    void VisitRefs(const engine::RefVisitor& v) override {
        v(fxSource);
        v(musicSource);
    }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ApplySwitches();
    engine::Routine PlayLater(std::string clip, float delay);
    int switchedListener_ = 0;
};
