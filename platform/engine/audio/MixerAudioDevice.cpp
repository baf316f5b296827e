/*
 * Plays registered clips through SDL_mixer, or only keeps time for them when there is no sound
 * output. Play hands out its own increasing voice ids, and `channelOwner_` records which id last
 * started on each mixer channel, so an old id cannot touch a newer sound. Clips are converted to
 * the device's format on first audible use and cached by name. Open must come before Play, and
 * Close drops the voices and converted clips but keeps the play history.
 */
#include "platform/engine/audio/MixerAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/audio/AudioClips.h"

namespace engine {

namespace {
constexpr int kChannels = 32;
constexpr int kFrequency = 44100;
constexpr int kBufferFrames = 1024;

// Adding 0.5 rounds to the nearest step: with a maximum of 128, a volume of 0.7 gives 90.1, cut to
// 90.
int MixVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f); }
}  // namespace

// A clip converted to the device's format; the chunk points into `bytes`.
struct MixerAudioDevice::Chunk {
    // Holding the source keeps its address from being reused, so ChunkFor can compare pointers to
    // detect a new registration.
    std::shared_ptr<const PcmClip> source;
    std::vector<Uint8> bytes;
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        // Frees only the mixer's chunk record. The samples belong to `bytes`, which is destroyed
        // after this body has run.
        if (chunk) Mix_FreeChunk(chunk);
    }
};

MixerAudioDevice::MixerAudioDevice() = default;

MixerAudioDevice::~MixerAudioDevice() {
    Close();
    if (AudioDevice::Current() == this) AudioDevice::SetCurrent(nullptr);
}

bool MixerAudioDevice::Open(Output output, std::string* error) {
    Close();
    // Set before the output is tried, so after a failure Play still works, muted, although Open
    // returns false.
    open_ = true;
    if (output == Output::Muted) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        Log::Warning(std::string("audio: no sound output (") + SDL_GetError() + "), playing muted");
        return false;
    }
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
        if (error) *error = Mix_GetError();
        Log::Warning(std::string("audio: no sound output (") + Mix_GetError() + "), playing muted");
        // Undone here because Close shuts SDL audio down only when `audible_` is set.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    channelOwner_.assign(kChannels, 0);
    audible_ = true;
    return true;
}

void MixerAudioDevice::Close() {
    if (audible_) {
        // Order matters: channels stop before their sample buffers go, and the chunks are freed
        // while the mixer is still open.
        Mix_HaltChannel(-1);
        chunks_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    chunks_.clear();
    voices_.clear();
    channelOwner_.clear();
    audible_ = false;
    open_ = false;
}

MixerAudioDevice::Chunk* MixerAudioDevice::ChunkFor(const std::string& clip) {
    auto source = AudioClips::Instance().Find(clip);
    if (!source || source->samples.empty()) return nullptr;
    auto& slot = chunks_[clip];
    if (slot && slot->source == source) return slot.get();
    // Not converted yet, or the clip was registered again since.
    if (slot) {
        // A channel still playing the old chunk reads its bytes, so it must stop before the slot
        // is replaced.
        for (int ch = 0; ch < static_cast<int>(channelOwner_.size()); ++ch)
            if (Mix_GetChunk(ch) == slot->chunk) Mix_HaltChannel(ch);
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(source->channels), source->sampleRate, format,
                          static_cast<Uint8>(channels), frequency) < 0) {
        Log::Warning("audio: cannot convert clip " + clip + ": " + SDL_GetError());
        return nullptr;
    }
    auto chunk = std::make_unique<Chunk>();
    chunk->source = source;
    const std::size_t inBytes = source->samples.size() * sizeof(std::int16_t);
    cvt.len = static_cast<int>(inBytes);
    // SDL converts in place, so the buffer needs room for the largest intermediate size. A 16-bit
    // mono clip at half the rate of a 16-bit stereo device grows fourfold: 1000 bytes need at
    // least 4000.
    chunk->bytes.resize(inBytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(chunk->bytes.data(), source->samples.data(), inBytes);
    cvt.buf = chunk->bytes.data();
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        Log::Warning("audio: cannot convert clip " + clip + ": " + SDL_GetError());
        return nullptr;
    }
    const Uint32 outBytes = cvt.needed ? static_cast<Uint32>(cvt.len_cvt) : static_cast<Uint32>(inBytes);
    chunk->chunk = Mix_QuickLoad_RAW(chunk->bytes.data(), outBytes);
    if (!chunk->chunk) return nullptr;
    slot = std::move(chunk);
    return slot.get();
}

int MixerAudioDevice::Play(const std::string& clip, float volume, bool loop) {
    if (!open_) return -1;
    // Zero covers both an unknown name and a clip without samples.
    const double length = AudioClips::Instance().Length(clip);
    if (length <= 0) {
        Log::Warning("audio: unknown clip " + clip);
        return -1;
    }
    // Recorded before a channel is sought, so the history counts the request even when muted or
    // when no channel is free.
    Record(clip, volume, loop);
    ForgetEndedVoices();
    Voice voice;
    voice.loop = loop;
    voice.length = length;
    voice.start = Time().unscaledTime;
    if (audible_) {
        Chunk* chunk = ChunkFor(clip);
        if (!chunk) return -1;
        // The first -1 asks for any free channel, and the call fails when all are busy. The last
        // argument counts extra repeats, with -1 for endless.
        voice.channel = Mix_PlayChannel(-1, chunk->chunk, loop ? -1 : 0);
        if (voice.channel < 0 || voice.channel >= static_cast<int>(channelOwner_.size())) return -1;
        Mix_Volume(voice.channel, MixVolume(volume));
    }
    const int id = nextId_++;
    if (voice.channel >= 0) channelOwner_[static_cast<std::size_t>(voice.channel)] = id;
    voices_[id] = voice;
    return id;
}

void MixerAudioDevice::Stop(int channel) {
    auto it = voices_.find(channel);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    // If voice 5 ended on channel 3 and voice 9 now plays there, the owner is 9, so stopping 5
    // leaves 9 alone.
    if (audible_ && v.channel >= 0 && channelOwner_[static_cast<std::size_t>(v.channel)] == channel)
        Mix_HaltChannel(v.channel);
    voices_.erase(it);
}

bool MixerAudioDevice::IsPlaying(int channel) const {
    auto it = voices_.find(channel);
    if (it == voices_.end()) return false;
    const Voice& v = it->second;
    // When audible, Play stores only voices that got a valid channel, so the index is in range.
    if (audible_) return channelOwner_[static_cast<std::size_t>(v.channel)] == channel && Mix_Playing(v.channel);
    // Muted, the clock stands in for the mixer: a 2-second clip counts as playing until 2 seconds
    // of unscaled time have passed, and a loop until it is stopped.
    return v.loop || Time().unscaledTime - v.start < v.length;
}

void MixerAudioDevice::SetVolume(int channel, float volume) {
    auto it = voices_.find(channel);
    if (it == voices_.end() || !audible_) return;
    if (channelOwner_[static_cast<std::size_t>(it->second.channel)] == channel)
        Mix_Volume(it->second.channel, MixVolume(volume));
}

int MixerAudioDevice::PlayCount(const std::string& clip) const {
    auto it = counts_.find(clip);
    return it == counts_.end() ? 0 : it->second;
}

void MixerAudioDevice::ClearHistory() {
    history_.clear();
    counts_.clear();
}

void MixerAudioDevice::Record(const std::string& clip, float volume, bool loop) {
    // Drops the oldest entry once full. The counts are kept apart, so PlayCount still includes
    // plays that have left the history.
    if (history_.size() == kHistorySize) history_.erase(history_.begin());
    history_.push_back({clip, volume, loop});
    ++counts_[clip];
}

void MixerAudioDevice::ForgetEndedVoices() {
    // Ended voices are swept only once 64 have gathered, which spares most calls the scan. Until
    // then IsPlaying reports them as ended.
    if (voices_.size() < 64) return;
    std::erase_if(voices_, [this](const auto& entry) { return !IsPlaying(entry.first); });
}

}  // namespace engine
