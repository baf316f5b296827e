/*
 * Routes static sound requests to the player enabled last, whose sources do the playing. The
 * switches, key table, player pointer and change event live outside the instances, so switches can
 * be read and set while no player exists. Switch reads go through Loaded(), which fills the shared
 * state from the store once. A change updates that state, saves it and then raises the event, on
 * which each enabled player adjusts its sources.
 */
#include "services/audio/AudioPlayer.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/audio/AudioClips.h"
#include "platform/engine/ui/AudioSource.h"

namespace {

constexpr const char* kEffectsKey = "apeff";
constexpr const char* kMusicKey = "apmus";

struct Switches {
    bool loaded = false;
    bool effects = true;
    bool music = true;
};

Switches& State() {
    static Switches s;
    return s;
}

AudioPlayer* g_instance = nullptr;

std::map<std::string, AudioPlayer::Audio>& Table() {
    static std::map<std::string, AudioPlayer::Audio> table;
    return table;
}

// The effects key alone marks a fresh store: when it is missing, both keys are written as 1,
// whatever the music key held.
Switches& Loaded() {
    Switches& s = State();
    if (s.loaded) return s;
    auto& store = engine::KeyValueStore::Instance();
    if (!store.HasKey(kEffectsKey)) {
        engine::Log::Debug("loading default");
        store.SetInt(kEffectsKey, 1);
        store.SetInt(kMusicKey, 1);
    }
    // A stored value other than 1 counts as off.
    s.effects = store.GetInt(kEffectsKey) == 1;
    s.music = store.GetInt(kMusicKey) == 1;
    s.loaded = true;
    return s;
}

// Writes both switches, so the state must be loaded first; the setters call Loaded() before they
// change anything.
void SaveSwitches() {
    auto& store = engine::KeyValueStore::Instance();
    store.SetInt(kEffectsKey, State().effects ? 1 : 0);
    store.SetInt(kMusicKey, State().music ? 1 : 0);
}

}  // namespace

AudioPlayer* AudioPlayer::Instance() { return g_instance; }
const std::map<std::string, AudioPlayer::Audio>& AudioPlayer::Audios() { return Table(); }
bool AudioPlayer::EffectsOn() { return Loaded().effects; }
bool AudioPlayer::MusicOn() { return Loaded().music; }

engine::Event<>& AudioPlayer::StateSwitched() {
    static engine::Event<> event;
    return event;
}

void AudioPlayer::ForgetSwitches() { State().loaded = false; }

void AudioPlayer::OnEnable() {
    Table().clear();
    for (const Audio& a : audios) Table().emplace(a.key, a);  // the first entry of a key wins
    g_instance = this;
    ApplySwitches();
    switchedListener_ = StateSwitched().AddListener([this] { ApplySwitches(); });
}

// May run twice, on disabling and again from the destructor; zeroing the listener leaves the
// second pass nothing to remove. The pointer is cleared by its owner alone, so a player enabled
// later stays current.
void AudioPlayer::OnDisable() {
    if (g_instance == this) g_instance = nullptr;
    if (switchedListener_) StateSwitched().RemoveListener(switchedListener_);
    switchedListener_ = 0;
}

AudioPlayer::~AudioPlayer() { OnDisable(); }

void AudioPlayer::ApplySwitches() {
    if (fxSource) fxSource->mute = !EffectsOn();
    if (musicSource && musicSource->gameObject()) musicSource->gameObject()->SetActive(MusicOn());
}

void AudioPlayer::PlaySFX(const std::string& key, float delay) {
    if (!g_instance) return;
    auto it = Table().find(key);
    if (it == Table().end()) {
        engine::Log::Debug("Audio Key not found: " + key);
        return;
    }
    PlaySFXClip(it->second.clip, delay);
}

void AudioPlayer::PlaySFXClip(const std::string& clip, float delay) {
    if (!g_instance || !EffectsOn()) return;
    g_instance->StartCoroutine(g_instance->PlayLater(clip, delay));
}

// Takes the clip name by value, as the coroutine can outlive the caller's string. Effects turned
// off during the delay do not cancel the play: it still reaches the source, muted by then.
engine::Routine AudioPlayer::PlayLater(std::string clip, float delay) {
    if (delay > 0) co_await engine::WaitForSeconds(delay);
    // A muted device (a headless run) hears nothing; the line tells what would have played.
    engine::Log::Debug("Sound: " + clip);
    if (fxSource) fxSource->PlayOneShot(clip);
}

void AudioPlayer::PlayMusic(const std::string& key) {
    if (!g_instance || !MusicOn()) return;
    auto it = Table().find(key);
    if (it == Table().end()) {
        engine::Log::Error("PlayMusic: no music under the key " + key);
        return;
    }
    PlayMusicClip(it->second.clip);
}

void AudioPlayer::PlayMusicClip(const std::string& clip) {
    if (!g_instance || !MusicOn() || !g_instance->musicSource) return;
    engine::AudioSource* source = g_instance->musicSource;
    source->clip = clip;
    if (source->gameObject()) source->gameObject()->SetActive(true);
    engine::Log::Debug("Music: " + clip);
    source->Play();
}

void AudioPlayer::StopMusic() {
    if (g_instance && g_instance->musicSource) g_instance->musicSource->Stop();
}

void AudioPlayer::SetFx(bool on) {
    if (Loaded().effects == on) return;
    State().effects = on;
    if (g_instance && g_instance->fxSource) g_instance->fxSource->mute = !on;
    SaveSwitches();
    // Comes after the state is set, since listeners read it back through EffectsOn().
    StateSwitched().Invoke();
    engine::Log::Debug(std::string("SetFx: ") + (on ? "True" : "False"));
}

void AudioPlayer::SetMusic(bool on) {
    if (Loaded().music == on) return;
    State().music = on;
    SaveSwitches();
    StateSwitched().Invoke();
}

engine::Routine AudioPlayer::LoopAudio(std::string clip) {
    const double length = engine::AudioClips::Instance().Length(clip);
    // Checked between plays, so StopLoop lets the current play finish; setting the flag again
    // during that wait keeps the loop going.
    while (isLoop) {
        if (fxSource) fxSource->PlayOneShot(clip);
        co_await engine::WaitForSeconds(length);
    }
}

void AudioPlayer::StopLoop() {
    if (g_instance) g_instance->isLoop = false;
}
