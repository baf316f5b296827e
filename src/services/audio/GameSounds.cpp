#include "services/audio/GameSounds.h"

#include <functional>
#include <utility>

#include "platform/engine/audio/AudioClips.h"
#include "services/audio/Synth.h"

namespace GameSounds {
namespace {

using synth::Buffer;
using synth::Midi;
using synth::Voice;
using synth::Wave;

// The music loop: sixteen beats.
constexpr double kMusicBeat = 0.75;
constexpr double kMusicSeconds = 16 * kMusicBeat;

Voice Bell(float gain = 0.4f) {
    Voice v;
    v.wave = Wave::Sine;
    v.envelope = {0.002f, 0.25f, 0.25f, 0.3f};
    v.gain = gain;
    v.harmonic2 = 0.3f;
    v.harmonic3 = 0.12f;
    v.decayPerSecond = 0.2f;
    return v;
}

Voice Pluck(float gain = 0.4f) {
    Voice v;
    v.wave = Wave::Triangle;
    v.envelope = {0.003f, 0.12f, 0.3f, 0.15f};
    v.gain = gain;
    v.harmonic2 = 0.15f;
    return v;
}

// A soft tick: a high sine that dies within a few hundredths of a second.
Buffer Click(double seconds) {
    Buffer b(seconds);
    Voice tick = Bell(0.5f);
    tick.envelope = {0.001f, 0.03f, 0.0f, 0.03f};
    b.Note(0, 0.03, 1568.f, tick);
    Voice body = Pluck(0.25f);
    body.envelope = {0.001f, 0.04f, 0.0f, 0.03f};
    b.Note(0, 0.04, 784.f, body);
    return b;
}

// Dice rattling in a cup: quick wooden knocks of varied pitch, thinning out.
Buffer DiceRoll(double seconds) {
    Buffer b(seconds);
    Voice knock = Pluck(0.45f);
    knock.envelope = {0.001f, 0.025f, 0.0f, 0.02f};
    Voice rattle;
    rattle.wave = Wave::Noise;
    rattle.envelope = {0.001f, 0.015f, 0.0f, 0.01f};
    rattle.gain = 0.12f;
    const float pitches[] = {520, 610, 470, 690, 560, 430, 640, 500, 580};
    double t = 0;
    for (int i = 0; i < 9; ++i) {
        knock.gain = 0.45f - 0.03f * i;
        b.Note(t, 0.02, pitches[i], knock);
        b.Note(t, 0.01, 1.f, rattle);
        t += 0.028 + 0.006 * i;
    }
    return b;
}

// A token stepping onto a square: a round "tok" that drops a little in pitch.
Buffer Step(double seconds) {
    Buffer b(seconds);
    Voice tok = Pluck(0.5f);
    tok.wave = Wave::Sine;
    tok.envelope = {0.002f, 0.06f, 0.0f, 0.05f};
    tok.glideTo = 620.f;
    b.Note(0, 0.06, 880.f, tok);
    return b;
}

// A calm two-note chime for a safe square.
Buffer Safe(double seconds) {
    Buffer b(seconds);
    b.Note(0, 0.1, Midi(76), Bell(0.35f));     // E5
    b.Note(0.09, 0.2, Midi(83), Bell(0.35f));  // B5
    return b;
}

// A token home: a bright rising arpeggio that lands on a chord.
Buffer Home(double seconds) {
    Buffer b(seconds);
    b.Arpeggio(0, 0.07, 0.1, {Midi(72), Midi(76), Midi(79)}, Pluck(0.35f));
    b.Chord(0.21, 0.3, {Midi(84), Midi(88), Midi(91)}, Bell(0.5f));
    return b;
}

// A capture: a falling slide, as the token is sent back.
Buffer Cut(double seconds) {
    Buffer b(seconds);
    Voice slide = Pluck(0.45f);
    slide.envelope = {0.005f, 0.1f, 0.6f, 0.1f};
    slide.glideTo = 196.f;
    b.Note(0, 0.3, 880.f, slide);
    Voice thud;
    thud.wave = Wave::Sine;
    thud.envelope = {0.002f, 0.08f, 0.0f, 0.05f};
    thud.gain = 0.3f;
    b.Note(0.28, 0.06, 110.f, thud);
    return b;
}

// The turn passes to this player: a friendly rising fourth.
Buffer Turn(double seconds) {
    Buffer b(seconds);
    b.Note(0, 0.08, Midi(79), Bell(0.35f));     // G5
    b.Note(0.11, 0.15, Midi(84), Bell(0.35f));  // C6
    return b;
}

// The entry fees were collected: a rising major arpeggio with a shimmer on top.
Buffer Start(double seconds) {
    Buffer b(seconds);
    b.Arpeggio(0, 0.09, 0.35, {Midi(60), Midi(64), Midi(67), Midi(72)}, Pluck(0.3f));
    b.Chord(0.36, 0.35, {Midi(72), Midi(76), Midi(79)}, Bell(0.35f));
    Voice shimmer = Bell(0.15f);
    shimmer.vibratoRate = 6;
    shimmer.vibratoDepth = 0.004f;
    b.Note(0.4, 0.3, Midi(91), shimmer);
    return b;
}

// A coin flying to the pot: a short bright ding.
Buffer Coin(double seconds) {
    Buffer b(seconds);
    b.Note(0, 0.03, Midi(83), Bell(0.35f));    // B5
    b.Note(0.045, 0.1, Midi(88), Bell(0.4f));  // E6
    return b;
}

// A win: a short fanfare ending on a held major chord.
Buffer Win(double seconds) {
    Buffer b(seconds);
    Voice brass = Pluck(0.35f);
    brass.envelope = {0.01f, 0.1f, 0.6f, 0.12f};
    b.Note(0, 0.12, Midi(72), brass);
    b.Note(0.15, 0.12, Midi(72), brass);
    b.Note(0.3, 0.12, Midi(76), brass);
    b.Note(0.45, 0.2, Midi(79), brass);
    Voice held = brass;
    held.vibratoRate = 5;
    held.vibratoDepth = 0.003f;
    held.envelope = {0.02f, 0.2f, 0.7f, 0.5f};
    b.Chord(0.7, 0.75, {Midi(72), Midi(76), Midi(79), Midi(84)}, held);
    b.Chord(0.7, 0.75, {Midi(48)}, Pluck(0.25f));
    return b;
}

// A loss: a gentle falling line settling on a soft minor chord.
Buffer Lost(double seconds) {
    Buffer b(seconds);
    Voice soft = Pluck(0.3f);
    soft.envelope = {0.02f, 0.15f, 0.5f, 0.25f};
    b.Note(0, 0.22, Midi(67), soft);     // G4
    b.Note(0.25, 0.22, Midi(63), soft);  // Eb4
    b.Note(0.5, 0.22, Midi(62), soft);   // D4
    Voice pad = soft;
    pad.wave = Wave::Sine;
    pad.envelope = {0.08f, 0.3f, 0.6f, 0.5f};
    b.Chord(0.75, 0.5, {Midi(48), Midi(60), Midi(63), Midi(67)}, pad);
    return b;
}

// The music: four bars at 80 beats a minute (12 s) over C, A minor, F and G, with a soft pad,
// a walking bass and a pentatonic melody; it loops without a seam.
Buffer Music(double seconds) {
    constexpr double beat = kMusicBeat;
    Buffer b(seconds, /*loops=*/true);
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int roots[4] = {48, 45, 41, 43};
    Voice pad;
    pad.wave = Wave::Triangle;
    pad.envelope = {0.6f, 0.8f, 0.6f, 0.9f};
    pad.gain = 0.16f;
    pad.vibratoRate = 0.5f;
    pad.vibratoDepth = 0.002f;
    Voice bass = Pluck(0.3f);
    bass.wave = Wave::Sine;
    bass.harmonic2 = 0.25f;
    bass.envelope = {0.01f, 0.3f, 0.4f, 0.3f};
    for (int bar = 0; bar < 4; ++bar) {
        const double at = bar * 4 * beat;
        std::vector<float> chord;
        for (int n : chords[bar]) chord.push_back(Midi(n));
        b.Chord(at, 4 * beat - 0.3, chord, pad);
        b.Note(at, 1.5 * beat, Midi(roots[bar]), bass);
        b.Note(at + 2 * beat, 1.5 * beat, Midi(roots[bar] + 7), bass);
    }
    // Melody: (beat, length in beats, note).
    struct N {
        double at, len;
        int note;
    };
    const N melody[] = {{0, 1, 76},   {1, 0.5, 79},   {1.5, 0.5, 81}, {2, 2, 79},   {4, 1, 76},     {5, 1, 72},
                        {6, 1.5, 74}, {7.5, 0.5, 76}, {8, 1, 72},     {9, 0.5, 69}, {9.5, 0.5, 72}, {10, 2, 74},
                        {12, 1, 79},  {13, 1, 76},    {14, 1, 74},    {15, 1, 67}};
    Voice lead = Bell(0.28f);
    lead.envelope = {0.01f, 0.3f, 0.45f, 0.35f};
    lead.decayPerSecond = 0.5f;
    lead.vibratoRate = 5;
    lead.vibratoDepth = 0.003f;
    for (const N& n : melody) b.Note(n.at * beat, n.len * beat * 0.9, Midi(n.note), lead);
    return b;
}

struct Effect {
    const char* name;
    double seconds;
    Buffer (*make)(double seconds);
};

const Effect kEffects[] = {{"BtnClick", 0.09, Click}, {"diceMove", 0.45, DiceRoll}, {"move", 0.14, Step},
                           {"safe", 0.55, Safe},      {"home", 0.95, Home},         {"cut", 0.45, Cut},
                           {"turn_s", 0.5, Turn},     {"start", 1.1, Start},        {"match", 0.3, Coin},
                           {"win", 2.0, Win},         {"lost", 1.8, Lost}};

}  // namespace

const std::vector<std::string>& EffectNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Effect& e : kEffects) out.emplace_back(e.name);
        return out;
    }();
    return names;
}

std::string ClipFor(const std::string& effect) { return "sfx/" + effect; }

void RegisterClips() {
    auto& clips = engine::AudioClips::Instance();
    // Lazily: the synthesis costs far more than the rest of start-up, and most clips are never
    // played in a session (none at all by a muted device, which needs only their lengths).
    for (const Effect& e : kEffects) {
        if (clips.Has(ClipFor(e.name))) continue;
        clips.RegisterLazy(ClipFor(e.name), Buffer::LengthOf(e.seconds),
                           [make = e.make, seconds = e.seconds] { return make(seconds).ToClip(); });
    }
    if (!clips.Has(kMusicClip)) {
        clips.RegisterLazy(kMusicClip, Buffer::LengthOf(kMusicSeconds),
                           [] { return Music(kMusicSeconds).ToClip(0.5f); });
    }
}

}  // namespace GameSounds
