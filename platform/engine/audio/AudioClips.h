#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A sound clip in memory: signed 16-bit samples, interleaved when there is more than one channel.
struct PcmClip {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;

    // Length in seconds.
    double length() const {
        return sampleRate > 0 && channels > 0 ? static_cast<double>(samples.size()) / channels / sampleRate : 0;
    }
};

// Makes the samples of a clip that is registered before it is needed.
using ClipMaker = std::function<PcmClip()>;

// The clip registry: clip names (what AudioSource::clip holds) mapped to their samples. The audio
// device plays from it, and code that waits for a clip to end asks it for the length.
//
// A clip can be registered with a maker instead of samples: its samples are made the first time
// something asks for them (Find), and its length is known before that, so that start-up and a
// muted device never pay for clips that are not played. Safe to use from several threads.
class AudioClips {
  public:
    static AudioClips& Instance();

    // Registers (or replaces) a clip.
    void Register(std::string name, PcmClip clip);
    // Registers (or replaces) a clip made on first use; `seconds` is the length the maker's clip has.
    void RegisterLazy(std::string name, double seconds, ClipMaker make);
    void Unregister(std::string_view name);
    bool Has(std::string_view name) const;
    // True once the clip's samples exist (always for Register, after the first Find for RegisterLazy).
    bool IsMade(std::string_view name) const;
    // The clip, or null for an unknown name; makes a lazily registered clip now. A new registration
    // under the name yields a new pointer.
    std::shared_ptr<const PcmClip> Find(std::string_view name) const;
    // Length in seconds; 0 for an unknown name. Never makes a clip.
    double Length(std::string_view name) const;
    std::vector<std::string> Names() const;

  private:
    // A lazy clip being made: made once, outside the registry's lock, whoever asks first.
    struct Pending {
        std::once_flag once;
        ClipMaker make;
        std::shared_ptr<const PcmClip> clip;
    };
    struct Entry {
        std::shared_ptr<const PcmClip> clip;  // null until a lazy clip is made
        std::shared_ptr<Pending> pending;
        double seconds = 0;
    };
    mutable std::mutex mutex_;
    mutable std::map<std::string, Entry, std::less<>> clips_;
};

}  // namespace engine
