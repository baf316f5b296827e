/*
 * Prepares a sound source on enabling: the clip is settled first, then the mute, and only then may
 * it play.
 */
#include "services/audio/AudioSFXSource.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/AudioSource.h"
#include "services/audio/AudioPlayer.h"

void AudioSFXSource::OnEnable() {
    auto* source = GetComponent<engine::AudioSource>();
    if (!source) return;
    if (source->clip.empty()) {
        const auto& table = AudioPlayer::Audios();
        // An unknown key leaves the clip empty, and nothing is played.
        if (auto it = table.find(audioKey); it != table.end()) source->clip = it->second.clip;
    }
    source->mute = !AudioPlayer::EffectsOn();
    if (!source->clip.empty() && source->playOnAwake) source->Play();
}
