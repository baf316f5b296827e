/*
 * Gives the audio tests an engine, a device whose history they can read, silent clips of known
 * length and a ready-made player. The store, the switches and the current device belong to the
 * process and not to the fixture, so they are reset both before and after each test. A test then
 * builds its objects, lets the engine run and reads what the device, the store or the log
 * recorded.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/audio/AudioClips.h"
#include "platform/engine/audio/MixerAudioDevice.h"
#include "platform/engine/ui/AudioSource.h"
#include "services/audio/AudioPlayer.h"
#include "services/audio/Vibration.h"

namespace audiotest {

// A silent clip of this length.
inline engine::PcmClip Silence(double seconds) {
    engine::PcmClip clip;
    // Length times rate, cut to a whole number: at 44,100 samples a second, 0.25 s gives 11,025
    // samples.
    clip.samples.assign(static_cast<std::size_t>(seconds * clip.sampleRate), 0);
    return clip;
}

// An engine with a muted audio device that records every play, a fresh device store and
// switches that load from it again.
class AudioFixture : public ::testing::Test {
  protected:
    AudioFixture() {
        // Emptying the store alone is not enough, since switches already read would keep their
        // values in memory.
        engine::KeyValueStore::Instance().DeleteAll();
        AudioPlayer::ForgetSwitches();
        Vibration::ForgetSwitch();
        device.Open(engine::MixerAudioDevice::Output::Muted);
        engine::AudioDevice::SetCurrent(&device);
        auto& clips = engine::AudioClips::Instance();
        clips.Register("t/click", Silence(0.1));
        clips.Register("t/step", Silence(0.25));
        clips.Register("t/two", Silence(2.0));
        clips.Register("t/song", Silence(3.0));
        // Comes last, so that LogHas finds only what happens after the set-up.
        engine::Log::Clear();
    }
    ~AudioFixture() override {
        // The device is a member and is destroyed right after this body, before the engine, so the
        // shared pointer to it must be dropped here.
        engine::AudioDevice::SetCurrent(nullptr);
        engine::KeyValueStore::Instance().DeleteAll();
        AudioPlayer::ForgetSwitches();
        Vibration::ForgetSwitch();
    }

    // A player with its two sources, built like scene data.
    AudioPlayer* AddPlayer(std::vector<AudioPlayer::Audio> table) {
        // The table and both sources are assigned before EndBuild, so the player does not start
        // half set up.
        engine.BeginBuild();
        auto* object = engine.CreateObject("AudioPlayer");
        auto* fx = engine.CreateObject("fxSource", object)->AddComponent<engine::AudioSource>();
        auto* music = engine.CreateObject("musicSource", object)->AddComponent<engine::AudioSource>();
        music->loop = true;
        auto* player = object->AddComponent<AudioPlayer>();
        player->audios = std::move(table);
        player->fxSource = fx;
        player->musicSource = music;
        engine.EndBuild();
        return player;
    }

    bool LogHas(const std::string& text) const {
        for (const auto& line : engine::Log::Lines(0, nullptr))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // Gives -1 for a missing key, which cannot be mistaken for a stored 0 or 1.
    int Store(const std::string& key) const { return engine::KeyValueStore::Instance().GetInt(key, -1); }

    engine::Engine engine;
    engine::MixerAudioDevice device;
};

}  // namespace audiotest
