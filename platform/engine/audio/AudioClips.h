#pragma once

#include <cstdint>
#include <map>
#include <memory>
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

// The clip registry: clip names (what AudioSource::clip holds) mapped to their samples. The audio
// device plays from it, and code that waits for a clip to end asks it for the length.
class AudioClips {
  public:
    static AudioClips& Instance();

    // Registers (or replaces) a clip.
    void Register(std::string name, PcmClip clip);
    void Unregister(std::string_view name);
    bool Has(std::string_view name) const;
    // The clip, or null for an unknown name. A new registration under the name yields a new pointer.
    std::shared_ptr<const PcmClip> Find(std::string_view name) const;
    // Length in seconds; 0 for an unknown name.
    double Length(std::string_view name) const;
    std::vector<std::string> Names() const;

  private:
    std::map<std::string, std::shared_ptr<const PcmClip>, std::less<>> clips_;
};

}  // namespace engine
