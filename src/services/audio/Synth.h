#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/audio/AudioClips.h"

// A small additive synthesiser for the game's sounds: notes of simple waves shaped by an
// envelope, mixed into a mono buffer that becomes a clip.
namespace synth {

enum class Wave : std::uint8_t { Sine, Triangle, Square, Noise };

// Attack, decay and release in seconds; sustain as a fraction of the peak.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.08f;
    float sustain = 0.5f;
    float release = 0.12f;
};

struct Voice {
    Wave wave = Wave::Sine;
    Envelope envelope;
    float gain = 0.4f;
    // Overtones of a bell or a plucked string: the 2nd and 3rd harmonic at these levels.
    float harmonic2 = 0;
    float harmonic3 = 0;
    // Slow pitch wobble: rate in Hz, depth as a fraction of the frequency.
    float vibratoRate = 0;
    float vibratoDepth = 0;
    // The frequency a note slides to over its held time (0: no slide).
    float glideTo = 0;
    // Constant left over the note: 1 keeps the envelope, lower values make it die away (per second).
    float decayPerSecond = 1;
};

// The frequency of a MIDI note number (69 is A4 = 440 Hz).
float Midi(int note);

class Buffer {
  public:
    // A buffer of `seconds`. A looping buffer (music) wraps the tails of late notes to its start,
    // so that the loop joins without a gap or a click.
    explicit Buffer(double seconds, bool loops = false, int sampleRate = 44100);

    // A note held for `hold` seconds from `start`, then released.
    void Note(double start, double hold, float frequency, const Voice& voice);
    void Chord(double start, double hold, const std::vector<float>& frequencies, const Voice& voice);
    // The notes one after the other, `step` seconds apart, each held for `hold`.
    void Arpeggio(double start, double step, double hold, const std::vector<float>& frequencies, const Voice& voice);

    double seconds() const { return static_cast<double>(samples_.size()) / sampleRate_; }
    // The length a buffer made for `seconds` has (whole samples), known without making it.
    static double LengthOf(double seconds, int sampleRate = 44100);
    int sampleRate() const { return sampleRate_; }
    const std::vector<float>& samples() const { return samples_; }

    // The clip, scaled so that its loudest sample reaches `peak` (of full scale) and softly
    // limited; a short fade at the ends keeps it from clicking (not for a loop).
    engine::PcmClip ToClip(float peak = 0.7f) const;

  private:
    int sampleRate_;
    bool loops_;
    std::vector<float> samples_;
    std::uint32_t noise_ = 0x12345678u;
};

}  // namespace synth
