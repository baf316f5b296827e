#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/ui/AudioSource.h"

namespace engine {

struct PcmClip;

// The audio device over SDL2_mixer. Clips come from the clip registry (AudioClips) and are
// converted to the device's format on first play. Without sound output (headless runs, a
// machine without an audio device, or by choice) the device is muted: nothing is heard, but
// every play is tracked as if it were (channels play for the clip's length in real time, loops
// until stopped) and recorded, so that everything above behaves the same.
class MixerAudioDevice : public AudioDevice {
  public:
    enum class Output { Speakers, Muted };

    struct PlayRecord {
        std::string clip;
        float volume = 1;
        bool loop = false;
    };

    MixerAudioDevice();
    MixerAudioDevice(const MixerAudioDevice&) = delete;
    MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;
    // Closes the output; stops being the current device if it was.
    ~MixerAudioDevice() override;

    // Opens the output. With Speakers, false (and a reason) when SDL cannot open one; the device
    // then works muted. With Muted, always true.
    bool Open(Output output, std::string* error = nullptr);
    void Close();
    // Whether sound is actually heard.
    bool audible() const { return audible_; }

    int Play(const std::string& clip, float volume, bool loop) override;
    void Stop(int channel) override;
    bool IsPlaying(int channel) const override;
    void SetVolume(int channel, float volume) override;

    // The most recent plays, oldest first (at most kHistorySize), and the count per clip.
    static constexpr std::size_t kHistorySize = 256;
    const std::vector<PlayRecord>& history() const { return history_; }
    int PlayCount(const std::string& clip) const;
    void ClearHistory();

  private:
    struct Chunk;
    struct Voice {
        int channel = -1;   // mixer channel (audible)
        double start = 0;   // real time at start (muted)
        double length = 0;  // seconds (muted)
        bool loop = false;
    };
    Chunk* ChunkFor(const std::string& clip);
    void Record(const std::string& clip, float volume, bool loop);
    void ForgetEndedVoices();

    bool open_ = false;
    bool audible_ = false;
    int nextId_ = 1;
    std::map<int, Voice> voices_;
    std::vector<int> channelOwner_;  // audible: the play id on each mixer channel
    std::map<std::string, std::unique_ptr<Chunk>> chunks_;
    std::vector<PlayRecord> history_;
    std::map<std::string, int> counts_;
};

}  // namespace engine
