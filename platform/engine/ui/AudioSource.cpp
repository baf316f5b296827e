/*
 * Plays clips through one global AudioDevice, which this code points to but does not own. A source
 * tracks playing_ apart from channel_, so it keeps its state when there is no device, when it is
 * muted or when the clip name is empty; channel_ stays at -1 then.
 */
#include "platform/engine/ui/AudioSource.h"

namespace engine {
namespace {
AudioDevice* g_device = nullptr;
}

AudioDevice* AudioDevice::Current() { return g_device; }
void AudioDevice::SetCurrent(AudioDevice* device) { g_device = device; }

void AudioSource::Play() {
    // Ends the previous clip first, as a source remembers a single channel.
    Stop();
    playing_ = true;
    if (auto* d = AudioDevice::Current(); d && !mute && !clip.empty()) channel_ = d->Play(clip, volume, loop);
}

void AudioSource::Stop() {
    if (auto* d = AudioDevice::Current(); d && channel_ >= 0) d->Stop(channel_);
    channel_ = -1;
    playing_ = false;
}

// The channel is not stored, so Stop and SetVolume do not reach a one-shot.
void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
    if (auto* d = AudioDevice::Current(); d && !mute && !clipName.empty())
        d->Play(clipName, volume * volumeScale, false);
}

void AudioSource::SetVolume(float v) {
    volume = v;
    if (auto* d = AudioDevice::Current(); d && channel_ >= 0) d->SetVolume(channel_, mute ? 0.f : v);
}

bool AudioSource::isPlaying() const {
    if (!playing_) return false;
    if (auto* d = AudioDevice::Current(); d && channel_ >= 0) return d->IsPlaying(channel_);
    // Without a device a looping source counts as playing until stopped; a single play ends at once.
    return loop;
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

}  // namespace engine
