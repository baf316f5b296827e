/*
 * Keeps named sound clips behind one mutex, either with samples ready or with a maker that runs at
 * the first Find. Find picks up the pending record under the lock, runs the maker unlocked, then
 * locks again to store the result.
 */
#include "platform/engine/audio/AudioClips.h"

namespace engine {

AudioClips& AudioClips::Instance() {
    static AudioClips clips;
    return clips;
}

void AudioClips::Register(std::string name, PcmClip clip) {
    auto made = std::make_shared<const PcmClip>(std::move(clip));
    std::lock_guard lock(mutex_);
    Entry& entry = clips_[std::move(name)];
    // Must be read before the move below empties the pointer; 88200 samples in 2 channels at 44100
    // Hz give 1 second.
    entry.seconds = made->length();
    entry.clip = std::move(made);
    // A maker still running in Find then fails the pointer check there and cannot overwrite this
    // clip.
    entry.pending = nullptr;
}

void AudioClips::RegisterLazy(std::string name, double seconds, ClipMaker make) {
    std::lock_guard lock(mutex_);
    Entry& entry = clips_[std::move(name)];
    entry.clip = nullptr;
    // A once_flag cannot be reset, so each lazy registration needs a new Pending.
    entry.pending = std::make_shared<Pending>();
    entry.pending->make = std::move(make);
    entry.seconds = seconds;
}

void AudioClips::Unregister(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (auto it = clips_.find(name); it != clips_.end()) clips_.erase(it);
}

bool AudioClips::Has(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return clips_.find(name) != clips_.end();
}

bool AudioClips::IsMade(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = clips_.find(name);
    return it != clips_.end() && it->second.clip != nullptr;
}

std::shared_ptr<const PcmClip> AudioClips::Find(std::string_view name) const {
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard lock(mutex_);
        auto it = clips_.find(name);
        if (it == clips_.end()) return nullptr;
        if (it->second.clip || !it->second.pending) return it->second.clip;
        pending = it->second.pending;
    }
    // Made outside the lock, so that other clips stay available meanwhile; a second caller of this
    // clip waits for it instead of making it again.
    std::call_once(pending->once, [&] {
        // If the maker throws, the flag stays unset and the maker is kept, so a later call can
        // retry.
        pending->clip = std::make_shared<const PcmClip>(pending->make());
        pending->make = nullptr;
    });
    std::lock_guard lock(mutex_);
    auto it = clips_.find(name);
    // The name may have been removed or registered again while unlocked; the registry is then left
    // alone.
    if (it != clips_.end() && it->second.pending == pending) {
        it->second.clip = pending->clip;
        it->second.pending = nullptr;
    }
    return pending->clip;
}

double AudioClips::Length(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = clips_.find(name);
    // For a lazy clip this stays the registered number, even once the samples exist.
    return it == clips_.end() ? 0 : it->second.seconds;
}

std::vector<std::string> AudioClips::Names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& [name, entry] : clips_) names.push_back(name);
    return names;
}

}  // namespace engine
