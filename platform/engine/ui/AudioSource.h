#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace engine {

// Plays named clips through the audio device of the engine (none: silent, state kept).
class AudioSource : public Component {
    LUDO_COMPONENT(AudioSource)
  public:
    std::string clip;
    float volume = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    void PlayOneShot(const std::string& clipName, float volumeScale = 1);
    // Changes the volume, also of the clip that is playing (fades).
    void SetVolume(float v);
    bool isPlaying() const;

  protected:
    void OnEnable() override;
    void OnDisable() override { Stop(); }

  private:
    int channel_ = -1;
    bool playing_ = false;
};

// The sound device behind every AudioSource. The default one makes no sound and reports
// nothing playing once a clip's length has passed.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    // Starts a clip; returns a channel id or -1.
    virtual int Play(const std::string& clip, float volume, bool loop) = 0;
    virtual void Stop(int channel) = 0;
    virtual bool IsPlaying(int channel) const = 0;
    virtual void SetVolume(int channel, float volume) = 0;

    static AudioDevice* Current();
    static void SetCurrent(AudioDevice* device);
};

}  // namespace engine
