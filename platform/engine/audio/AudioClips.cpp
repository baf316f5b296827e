/*
 * Maps clip names to shared, immutable samples. Registering a name again swaps the pointer and
 * leaves the old samples untouched, so whoever holds the old clip keeps it alive and can notice
 * the change by comparing pointers.
 */
#include "platform/engine/audio/AudioClips.h"

namespace engine {

AudioClips& AudioClips::Instance() {
    static AudioClips clips;
    return clips;
}

void AudioClips::Register(std::string name, PcmClip clip) {
    clips_[std::move(name)] = std::make_shared<const PcmClip>(std::move(clip));
}

void AudioClips::Unregister(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) clips_.erase(it);
}

bool AudioClips::Has(std::string_view name) const { return clips_.find(name) != clips_.end(); }

std::shared_ptr<const PcmClip> AudioClips::Find(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

double AudioClips::Length(std::string_view name) const {
    auto clip = Find(name);
    // For example, 88200 samples in two channels at 44100 Hz last one second.
    return clip ? clip->length() : 0;
}

std::vector<std::string> AudioClips::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, clip] : clips_) names.push_back(name);
    return names;
}

}  // namespace engine
