/*
 * Renders notes into a mono float buffer and turns the mix into 16-bit samples. Note() does the
 * rendering, adding each sample to what is already there; Chord() and Arpeggio() build on it.
 * Levels may pass 1 while mixing, because ToClip() scales by the loudest sample, so it belongs
 * after the last note.
 */
#include "services/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace synth {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// The envelope's level at `t` seconds into a note held for `hold` seconds.
float Level(const Envelope& e, double t, double hold) {
    // Rises from 0 to 1, then falls to the sustain level: with sustain 0.25, halfway through the
    // decay gives 1 - 0.75 * 0.5 = 0.625.
    auto attackDecay = [&](double x) -> double {
        if (x < e.attack) return e.attack > 0 ? x / e.attack : 1.0;
        const double d = x - e.attack;
        if (d < e.decay) return 1.0 - (1.0 - e.sustain) * (d / e.decay);
        return e.sustain;
    };
    if (t < hold) return static_cast<float>(attackDecay(t));
    const double released = t - hold;
    if (released >= e.release) return 0;
    // The release starts from the level reached at `hold`, so a note let go during its attack
    // fades without a jump.
    return static_cast<float>(attackDecay(hold) * (1.0 - released / e.release));
}

float WaveAt(Wave wave, double phase, std::uint32_t& noise) {
    const double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return static_cast<float>(std::sin(kTwoPi * p));
        case Wave::Triangle:
            return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
        case Wave::Square:
            return p < 0.5 ? 0.6f : -0.6f;
        case Wave::Noise:
            noise = noise * 1664525u + 1013904223u;
            // The top 24 bits, divided by 2^23 and less 1, give a value from -1 up to just below
            // 1.
            return static_cast<float>(noise >> 8) / static_cast<float>(1u << 23) - 1.f;
    }
    return 0;
}

}  // namespace

// Twelve notes double the frequency: 69 gives 440 Hz, 81 gives 880.
float Midi(int note) { return 440.f * std::pow(2.f, (note - 69) / 12.f); }

Buffer::Buffer(double seconds, bool loops, int sampleRate)
    : sampleRate_(sampleRate), loops_(loops), samples_(static_cast<std::size_t>(std::max(0.0, seconds) * sampleRate)) {}

// Truncates to whole samples as the constructor does, so a length announced beforehand matches the
// rendered clip.
double Buffer::LengthOf(double seconds, int sampleRate) {
    return static_cast<double>(static_cast<std::size_t>(std::max(0.0, seconds) * sampleRate)) / sampleRate;
}

void Buffer::Note(double start, double hold, float frequency, const Voice& voice) {
    if (samples_.empty() || frequency <= 0) return;
    const double total = hold + voice.envelope.release;
    const auto first = static_cast<long long>(start * sampleRate_);
    const auto count = static_cast<long long>(total * sampleRate_);
    const auto size = static_cast<long long>(samples_.size());
    double phase = 0;
    for (long long i = 0; i < count; ++i) {
        long long at = first + i;
        if (at >= size) {
            if (!loops_) break;
            // A tail past the end rings on at the start: in a loop of 100 samples, position 105
            // becomes 5.
            at %= size;
        }
        if (at < 0) continue;
        const double t = static_cast<double>(i) / sampleRate_;
        double f = frequency;
        // Moves linearly over the hold and then stays: 880 to 620 Hz over 0.06 s is at 750 after
        // 0.03 s.
        if (voice.glideTo > 0 && hold > 0) f += (voice.glideTo - frequency) * std::min(1.0, t / hold);
        if (voice.vibratoDepth > 0) f *= 1 + voice.vibratoDepth * std::sin(kTwoPi * voice.vibratoRate * t);
        // Phase is summed in cycles, so a changing frequency bends the wave without breaks.
        phase += f / sampleRate_;
        float v = WaveAt(voice.wave, phase, noise_);
        if (voice.harmonic2 > 0) v += voice.harmonic2 * WaveAt(Wave::Sine, 2 * phase, noise_);
        if (voice.harmonic3 > 0) v += voice.harmonic3 * WaveAt(Wave::Sine, 3 * phase, noise_);
        float level = Level(voice.envelope, t, hold) * voice.gain;
        // The factor left after one second: 0.2 leaves a fifth.
        if (voice.decayPerSecond < 1) level *= static_cast<float>(std::pow(voice.decayPerSecond, t));
        samples_[static_cast<std::size_t>(at)] += v * level;
    }
}

void Buffer::Chord(double start, double hold, const std::vector<float>& frequencies, const Voice& voice) {
    Voice each = voice;
    // Dividing by the root of the note count keeps big chords from swamping single notes: four
    // notes get half the gain each.
    each.gain = voice.gain / std::sqrt(static_cast<float>(std::max<std::size_t>(1, frequencies.size())));
    for (float f : frequencies) Note(start, hold, f, each);
}

void Buffer::Arpeggio(double start, double step, double hold, const std::vector<float>& frequencies,
                      const Voice& voice) {
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        Note(start + step * static_cast<double>(i), hold, frequencies[i], voice);
}

engine::PcmClip Buffer::ToClip(float peak) const {
    engine::PcmClip clip;
    clip.sampleRate = sampleRate_;
    clip.channels = 1;
    float loudest = 0;
    for (float s : samples_) loudest = std::max(loudest, std::fabs(s));
    const float scale = loudest > 0 ? peak / loudest : 0;
    // At most 5 ms, and never over half the clip. A loop gets no fade, which would leave a dip at
    // its seam.
    const std::size_t fade = loops_ ? 0 : std::min<std::size_t>(samples_.size() / 2, sampleRate_ / 200);
    clip.samples.resize(samples_.size());
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        // Soft limiting that maps 1 to 1 but lifts lower levels: a peak of 0.5 comes out near
        // 0.63.
        float v = std::tanh(samples_[i] * scale * 1.1f) / std::tanh(1.1f);
        if (i < fade) v *= static_cast<float>(i) / fade;
        if (samples_.size() - i <= fade) v *= static_cast<float>(samples_.size() - i - 1) / fade;
        clip.samples[i] = static_cast<std::int16_t>(std::clamp(v, -1.f, 1.f) * 32767.f);
    }
    return clip;
}

}  // namespace synth
