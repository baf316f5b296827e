#include "services/audio/GameAudio.h"

#include <memory>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/audio/AudioClips.h"
#include "platform/engine/audio/MixerAudioDevice.h"
#include "platform/engine/ui/AudioSource.h"
#include "services/audio/GameSounds.h"

namespace GameAudio {
namespace {
std::unique_ptr<engine::MixerAudioDevice>& TheDevice() {
    static std::unique_ptr<engine::MixerAudioDevice> device;
    return device;
}

// Makes the clips on a thread of its own while the first screens come up, so that neither start-up
// nor the first play of a sound waits for the synthesiser (a clip asked for sooner is made by the
// first to ask; the other waits for it).
std::thread& Warmer() {
    static std::thread warmer;
    return warmer;
}

void StopWarming() {
    if (Warmer().joinable()) Warmer().join();
}
}  // namespace

bool Initialise(Output output) {
    GameSounds::RegisterClips();
    auto& device = TheDevice();
    if (!device) device = std::make_unique<engine::MixerAudioDevice>();
    device->Open(output == Output::Speakers ? engine::MixerAudioDevice::Output::Speakers
                                            : engine::MixerAudioDevice::Output::Muted);
    engine::AudioDevice::SetCurrent(device.get());
    if (device->audible()) {
        StopWarming();
        Warmer() = std::thread([] {
            for (const AudioPlayer::Audio& audio : Table()) engine::AudioClips::Instance().Find(audio.clip);
        });
    }
    return device->audible();
}

engine::MixerAudioDevice* Device() { return TheDevice().get(); }

void Shutdown() {
    StopWarming();
    if (auto& device = TheDevice()) {
        if (engine::AudioDevice::Current() == device.get()) engine::AudioDevice::SetCurrent(nullptr);
        device.reset();
    }
}

std::vector<AudioPlayer::Audio> Table() {
    std::vector<AudioPlayer::Audio> table;
    for (const std::string& name : GameSounds::EffectNames()) table.push_back({name, GameSounds::ClipFor(name)});
    table.push_back({kMusicKey, GameSounds::kMusicClip});
    return table;
}

AudioPlayer* EnsurePlayer() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    AudioPlayer* player = AudioPlayer::Instance();
    if (!player || !player->gameObject() || player->gameObject()->destroyed()) {
        player = AddPlayer(nullptr);
        if (!player) return nullptr;
        engine->DontDestroyOnLoad(player->gameObject());
        // Its music starts by itself (when music is on); the line says so as PlayMusic's does.
        if (AudioPlayer::MusicOn()) engine::Log::Debug(std::string("Music: ") + GameSounds::kMusicClip);
        return player;
    }
    if (player->musicSource && !player->musicSource->isPlaying()) AudioPlayer::PlayMusic(kMusicKey);
    return player;
}

AudioPlayer* AddPlayer(engine::GameObject* parent) {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return nullptr;
    engine->BeginBuild();
    engine::GameObject* object = engine->CreateObject("AudioPlayer", parent);
    auto* fx = engine->CreateObject("fxSource", object)->AddComponent<engine::AudioSource>();
    auto* music = engine->CreateObject("musicSource", object)->AddComponent<engine::AudioSource>();
    music->clip = GameSounds::kMusicClip;
    music->loop = true;
    music->playOnAwake = true;
    music->volume = 0.6f;
    auto* player = object->AddComponent<AudioPlayer>();
    // AudioPlayer::OnEnable copies this list and applies the switches to both sources, so these
    // fields have to be set before the player is enabled.
    player->audios = Table();
    player->fxSource = fx;
    player->musicSource = music;
    engine->EndBuild();
    return player;
}

}  // namespace GameAudio
