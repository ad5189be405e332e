// The two music loops. Each is a short score (chords, bass figure, melody, drum grid)
// rendered into a buffer of exactly its bars' length. Notes that ring past the end are
// added onto the start, so the loop has no seam.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

#include "audio/SoundRecipes.h"

namespace sounds {
using namespace vx::synth;

namespace {

struct Note {
    float beat, beats;
    int midi;
};

struct Chord {
    int bass;                  // MIDI note of the root in the bass
    std::array<int, 3> tones;  // voiced in the middle register
};

// A loop written as a person would: one chord a bar ("F2 A3 C4 F4": the bass note,
// then three chord tones), the melody a bar at a time ("A4:1 C5:.5 -:.5", note and beats,
// "-" a rest), and drum grids of 16 steps a bar ('x' hit, '-' soft, 'o' open hat). A
// bar's drum pattern is pattern[bar % patterns].
struct Score {
    float bpm;
    std::vector<const char*> chords;
    std::vector<const char*> melody;
    std::vector<const char*> kick, snare, hat;
};

// "C4" is 60; sharps with '#', flats with 'b'.
int ParseNote(const char*& p) {
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int n = steps[*p++ - 'A'];
    if (*p == '#') ++n, ++p;
    if (*p == 'b') --n, ++p;
    int octave = 0;
    while (*p >= '0' && *p <= '9') octave = octave * 10 + (*p++ - '0');
    return n + 12 * (octave + 1);
}

Chord ParseChord(const char* text) {
    Chord c{};
    const char* p = text;
    while (*p == ' ') ++p;
    c.bass = ParseNote(p);
    for (int& t : c.tones) {
        while (*p == ' ') ++p;
        t = ParseNote(p);
    }
    return c;
}

std::vector<Note> ParseMelody(const std::vector<const char*>& bars) {
    std::vector<Note> notes;
    for (size_t bar = 0; bar < bars.size(); ++bar) {
        float beat = 4.0f * static_cast<float>(bar);
        const char* p = bars[bar];
        while (*p) {
            while (*p == ' ') ++p;
            if (!*p) break;
            int midi = -1;
            if (*p == '-')
                ++p;
            else
                midi = ParseNote(p);
            char* end = nullptr;
            float beats = std::strtof(p + 1, &end);  // after the ':'
            p = end;
            if (midi >= 0) notes.push_back({beat, beats, midi});
            beat += beats;
        }
    }
    return notes;
}

class Song {
public:
    explicit Song(const Score& s)
        : score_(s),
          melody_(ParseMelody(s.melody)),
          beat_(60.0f / s.bpm),
          length_(ToSamples(static_cast<float>(s.chords.size()) * 4.0f * beat_)),
          mix_(static_cast<size_t>(length_), 0.0f) {
        for (const char* c : s.chords) chords_.push_back(ParseChord(c));
    }

    float Beat() const { return beat_; }
    float At(float beat) const { return beat * beat_; }
    int Bars() const { return static_cast<int>(chords_.size()); }
    const Chord& ChordOf(int bar) const { return chords_[static_cast<size_t>(bar)]; }
    const std::vector<Note>& Melody() const { return melody_; }
    Samples& mix() { return mix_; }

    // Adds a rendered sound at a time in seconds, wrapping round the end.
    void Place(Samples& bus, const Samples& sound, float seconds, float gain) {
        AddWrapped(bus, sound.data(), static_cast<int>(sound.size()), ToSamples(seconds), gain);
    }
    void Place(const Samples& sound, float seconds, float gain) {
        Place(mix_, sound, seconds, gain);
    }
    Samples Bus() const { return Samples(static_cast<size_t>(length_), 0.0f); }

    // Notes repeat (the bass figure, the chords), so each distinct one is rendered once.
    template <class Make>
    const Samples& Cached(int instrument, int midi, float hold, Make&& make) {
        auto key = std::make_tuple(instrument, midi, ToSamples(hold));
        auto it = cache_.find(key);
        if (it == cache_.end()) it = cache_.emplace(key, make()).first;
        return it->second;
    }
    template <class ToneOf>
    const Samples& CachedTone(int instrument, int midi, float hold, ToneOf&& toneOf) {
        return Cached(instrument, midi, hold,
                      [&] { return RenderTone(toneOf(MidiHz(static_cast<float>(midi)), hold)); });
    }

    void Drums(const Samples& kick, const Samples& snare, const Samples& hat,
               const Samples& openHat, float kickGain, float snareGain, float hatGain) {
        const float step = beat_ / 4.0f;
        for (int bar = 0; bar < Bars(); ++bar) {
            auto pick = [bar](const std::vector<const char*>& p) {
                return p[static_cast<size_t>(bar) % p.size()];
            };
            const char* k = pick(score_.kick);
            const char* sn = pick(score_.snare);
            const char* h = pick(score_.hat);
            for (int i = 0; i < 16; ++i) {
                float t = (static_cast<float>(bar * 16 + i)) * step;
                if (k[i] == 'x') Place(kick, t, kickGain);
                if (sn[i] == 'x') Place(snare, t, snareGain);
                if (sn[i] == '-') Place(snare, t, snareGain * 0.4f);
                // Off-beat eighths lead the groove; on-beats and sixteenths sit back.
                float accent = i % 4 == 2 ? 1.0f : (i % 2 == 0 ? 0.6f : 0.45f);
                if (h[i] == 'x') Place(hat, t, hatGain * accent);
                if (h[i] == '-') Place(hat, t, hatGain * 0.35f);
                if (h[i] == 'o') Place(openHat, t, hatGain * 0.9f);
            }
        }
    }

    // Echo of a bus onto itself round the loop (dotted eighth, two repeats).
    void Echo(Samples& bus, float delayBeats, float feedback) {
        const Samples dry = bus;
        const int d = ToSamples(delayBeats * beat_);
        const int n = length_;
        float g = feedback;
        for (int rep = 1; rep <= 3; ++rep, g *= feedback) {
            const int shift = (d * rep) % n;
            for (int i = 0; i < n; ++i) {
                int j = i - shift;
                if (j < 0) j += n;
                bus[static_cast<size_t>(i)] += g * dry[static_cast<size_t>(j)];
            }
        }
    }

    Samples Finish() {
        // Round off the loudest peaks (the kick on a chord) so the rest can sit louder.
        Normalize(mix_, 1.0f);
        SoftClip(mix_, 1.2f);
        Normalize(mix_, 0.85f);
        return std::move(mix_);
    }

private:
    Score score_;
    std::vector<Chord> chords_;
    std::vector<Note> melody_;
    float beat_;
    int length_;
    Samples mix_;
    std::map<std::tuple<int, int, int>, Samples> cache_;
};

enum Instrument { kBass, kPad, kPluck, kLead, kArp };

Samples Kick(float punch) {
    Samples s;
    Tone t;
    t.hz = 160.0f;
    t.glideTo = 46.0f;
    t.hold = 0.05f;
    t.env = {0.001f, 0.2f, 0.8f, 0.09f * punch};
    AddTone(s, 0.0f, t);
    Tone click;
    click.hz = 1200.0f;
    click.glideTo = 400.0f;
    click.hold = 0.004f;
    click.env = {0.0003f, 0.004f, 0.0f, 0.003f};
    click.gain = 0.25f;
    AddTone(s, 0.0f, click);
    return s;
}

Samples Snare(Rng& rng, float tone, float decay) {
    Samples s;
    Noise n;
    n.hold = 0.01f;
    n.env = {0.001f, decay, 0.0f, decay};
    n.filter = NoiseFilter::Band;
    n.cutoff = 2200.0f;
    n.q = 0.6f;
    AddNoise(s, 0.0f, n, rng);
    Tone body;
    body.hz = 200.0f;
    body.glideTo = 170.0f;
    body.hold = 0.01f;
    body.env = {0.001f, 0.05f, 0.0f, 0.04f};
    body.gain = tone;
    AddTone(s, 0.0f, body);
    return s;
}

Samples Clap(Rng& rng) {
    Samples s;
    for (int i = 0; i < 3; ++i) {
        Noise n;
        n.hold = 0.002f;
        n.env = {0.0005f, i == 2 ? 0.09f : 0.008f, 0.0f, i == 2 ? 0.08f : 0.006f};
        n.filter = NoiseFilter::Band;
        n.cutoff = 1500.0f;
        n.q = 0.9f;
        AddNoise(s, 0.011f * static_cast<float>(i), n, rng);
    }
    Samples snare = Snare(rng, 0.2f, 0.06f);
    AddAt(s, snare.data(), static_cast<int>(snare.size()), 0, 0.5f);
    return s;
}

Samples Hat(Rng& rng, float decay) {
    Samples s;
    Noise n;
    n.hold = 0.002f;
    n.env = {0.0005f, decay, 0.0f, decay};
    n.filter = NoiseFilter::High;
    n.cutoff = 7500.0f;
    n.q = 0.8f;
    AddNoise(s, 0.0f, n, rng);
    return s;
}

// ---------------------------------------------------------------- main theme

// F major at 108 beats a minute, eight bars: I vi IV V, I iii IV V7. A plucked strum,
// a warm pad, a round bass, an ocarina-like melody with an echo, light drums.
const Score& MainScore() {
    static const Score s{
        108.0f,
        {"F2 A3 C4 F4", "D2 A3 D4 F4", "Bb2 Bb3 D4 F4", "C3 G3 C4 E4",  //
         "F2 A3 C4 F4", "A2 A3 C4 E4", "Bb2 Bb3 D4 F4", "C3 G3 Bb3 E4"},
        {
            "A4:1 C5:.5 D5:.5 C5:1 A4:1",
            "D5:1.5 C5:.5 A4:1 F4:.5 G4:.5",
            "Bb4:1 D5:1 F5:.5 D5:.5 C5:1",
            "C5:.5 D5:.5 E5:1 G5:2",
            "A5:1 G5:.5 F5:.5 C5:1 F5:1",
            "E5:1.5 D5:.5 C5:1 A4:1",
            "Bb4:.5 C5:.5 D5:1 F5:1 D5:.5 C5:.5",
            "E5:1.5 D5:.5 C5:1 G4:1",
        },
        {"x.......x.x.....", "x.......x.x.....", "x.......x.x.....", "x.......x...x.x.",
         "x.......x.x.....", "x.......x.x.....", "x.......x.x.....", "x.....x.x...x..."},
        {"....x.......x...", "....x.......x...", "....x.......x...", "....x.......x..-",
         "....x.......x...", "....x.......x...", "....x.......x...", "....x.......x-xx"},
        {"x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.o.",
         "x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.o.o."},
    };
    return s;
}

// How a stage plays the main theme: the same tune and chords in another key, tempo and
// band, so each stage sounds like its own place and the theme is still known.
enum class LeadVoice { Ocarina, Flute, Synth, Chime };
struct Arrangement {
    const char* seed;
    float bpm;
    int transpose;  // semitones, applied to every note
    LeadVoice lead;
    float leadGain, echoBeats, echoFeedback;
    float kickGain, snareGain, hatGain;
    std::vector<const char*> kick, hat;  // drum grids in place of the score's; empty keeps them
    bool strum;                          // the plucked strum; otherwise a picked arpeggio
    float padGain;                       // the held chord
    float padAttack;                     // seconds
    float bassLowpass, bassSaw;
};

const Arrangement& ArrangementOf(int stage) {
    // Stage 1, the evening workshop: F major, an ocarina over a strummed guitar.
    static const Arrangement workshop{"music_main", 108.0f, 0,     LeadVoice::Ocarina,
                                      0.42f,        0.75f,  0.3f,  0.5f,
                                      0.24f,        0.13f,  {},    {},
                                      true,         0.07f,  0.25f, 420.0f,
                                      0.35f};
    // Stage 2, the dawn terrace: G major and slower, a breathy flute, picked strings, brushes.
    static const Arrangement terrace{"music_main_stage2",
                                     96.0f,
                                     2,
                                     LeadVoice::Flute,
                                     0.4f,
                                     0.5f,
                                     0.35f,
                                     0.32f,
                                     0.1f,
                                     0.09f,
                                     {"x.......x.......", "x.......x.....x."},
                                     {"x.x.x.x.x.x.x.x."},
                                     false,
                                     0.11f,
                                     0.6f,
                                     360.0f,
                                     0.15f};
    // Stage 3, the neon night: D, faster, a filtered saw lead, four on the floor.
    static const Arrangement neon{"music_main_stage3",
                                  120.0f,
                                  -3,
                                  LeadVoice::Synth,
                                  0.34f,
                                  0.75f,
                                  0.4f,
                                  0.6f,
                                  0.26f,
                                  0.14f,
                                  {"x...x...x...x...", "x...x...x...x.x."},
                                  {"x-o-x-o-x-o-x-o-", "x-o-x-o-x-o-x-oo"},
                                  false,
                                  0.06f,
                                  0.05f,
                                  700.0f,
                                  0.8f};
    // Stage 4, the orbital station: E flat and unhurried, chimes ringing into a long echo,
    // a wide pad, half-time drums.
    static const Arrangement orbital{"music_main_stage4",
                                     90.0f,
                                     -2,
                                     LeadVoice::Chime,
                                     0.5f,
                                     1.5f,
                                     0.45f,
                                     0.42f,
                                     0.16f,
                                     0.07f,
                                     {"x...............", "x.........x....."},
                                     {"..x...x...x...x.", "..x...x...x...o."},
                                     false,
                                     0.16f,
                                     1.2f,
                                     300.0f,
                                     0.1f};
    switch (stage) {
        case 2:
            return terrace;
        case 3:
            return neon;
        case 4:
            return orbital;
        default:
            return workshop;
    }
}

Tone LeadTone(LeadVoice voice, float hz, float hold) {
    Tone t;
    t.hz = hz;
    t.hold = hold;
    switch (voice) {
        case LeadVoice::Ocarina:
            t.env = {0.012f, 0.4f, 0.65f, 0.09f};
            t.triangle = 0.45f;
            t.sine = 0.6f;
            t.octave = 0.12f;
            t.vibratoHz = 5.2f;
            t.vibratoCents = 12.0f;
            t.vibratoDelay = 0.18f;
            break;
        case LeadVoice::Flute:
            t.env = {0.05f, 0.5f, 0.7f, 0.15f};
            t.sine = 0.85f;
            t.octave = 0.3f;
            t.vibratoHz = 4.6f;
            t.vibratoCents = 18.0f;
            t.vibratoDelay = 0.12f;
            break;
        case LeadVoice::Synth:
            t.env = {0.005f, 0.2f, 0.6f, 0.08f};
            t.saw = 0.6f;
            t.square = 0.25f;
            t.sine = 0.3f;
            t.lowpass = 2400.0f;
            t.filterEnv = 2200.0f;
            t.vibratoHz = 5.8f;
            t.vibratoCents = 8.0f;
            t.vibratoDelay = 0.2f;
            break;
        case LeadVoice::Chime:
            break;  // drawn as a bell, see MainThemeFor
    }
    return t;
}

}  // namespace

Samples MainThemeFor(int stage) {
    const Arrangement& a = ArrangementOf(stage);
    Rng rng(Seed(a.seed));
    Score score = MainScore();
    score.bpm = a.bpm;
    if (!a.kick.empty()) score.kick = a.kick;
    if (!a.hat.empty()) score.hat = a.hat;
    Song song(score);
    const int key = a.transpose;

    // Drums, each hit rendered once and placed.
    Samples kick = Kick(1.0f), snare = Snare(rng, 0.5f, 0.09f), hat = Hat(rng, 0.025f),
            open = Hat(rng, 0.12f);
    song.Drums(kick, snare, hat, open, a.kickGain, a.snareGain, a.hatGain);

    for (int bar = 0; bar < song.Bars(); ++bar) {
        const Chord& c = song.ChordOf(bar);
        const float b0 = static_cast<float>(bar * 4);

        // Bass: root, root, fifth, octave, fifth.
        const Note figure[] = {
            {0, 1, 0}, {1.5f, 0.5f, 0}, {2, 1, 7}, {3, 0.5f, 12}, {3.5f, 0.5f, 7}};
        for (const Note& n : figure) {
            const Samples& note =
                song.CachedTone(kBass, c.bass + key + n.midi, n.beats * song.Beat() * 0.85f,
                                [&a](float hz, float hold) {
                                    Tone t;
                                    t.hz = hz;
                                    t.hold = hold;
                                    t.env = {0.004f, 0.35f, 0.5f, 0.06f};
                                    t.sine = 0.7f;
                                    t.saw = a.bassSaw;
                                    t.lowpass = a.bassLowpass;
                                    t.filterEnv = 700.0f;
                                    return t;
                                });
            song.Place(note, song.At(b0 + n.beat), 0.55f);
        }

        if (a.strum) {
            // Strum: down-strokes on 1, the and of 2, the and of 3 and on 4.
            const float strums[] = {0.0f, 1.5f, 2.5f, 3.0f};
            for (float s : strums) {
                for (int i = 0; i < 3; ++i) {
                    int midi = c.tones[static_cast<size_t>(i)] + key;
                    const Samples& note = song.Cached(kPluck, midi, 0.6f, [&] {
                        Samples p;
                        AddPluck(p, 0.0f, MidiHz(static_cast<float>(midi)), 0.6f, 0.45f, 1.0f, rng);
                        return p;
                    });
                    song.Place(note, song.At(b0 + s) + 0.012f * static_cast<float>(i),
                               s == 0.0f ? 0.45f : 0.33f);
                }
            }
        } else {
            // Picked: the chord's tones up and down in eighths.
            const int order[] = {0, 1, 2, 1, 0, 1, 2, 1};
            for (int i = 0; i < 8; ++i) {
                int midi = c.tones[static_cast<size_t>(order[i])] + key;
                const Samples& note = song.Cached(kPluck, midi, 0.5f, [&] {
                    Samples p;
                    AddPluck(p, 0.0f, MidiHz(static_cast<float>(midi)), 0.5f, 0.35f, 1.0f, rng);
                    return p;
                });
                song.Place(note, song.At(b0 + 0.5f * static_cast<float>(i)), 0.26f);
            }
        }

        // Pad: the chord held soft through the bar.
        for (int tone : c.tones) {
            const Samples& note =
                song.CachedTone(kPad, tone + key, 4.0f * song.Beat(), [&a](float hz, float hold) {
                    Tone t;
                    t.hz = hz;
                    t.hold = hold;
                    t.env = {a.padAttack, 1.0f, 0.8f, 0.2f};
                    t.sine = 0.7f;
                    t.triangle = 0.3f;
                    return t;
                });
            song.Place(note, song.At(b0), a.padGain);
        }
    }

    // Melody through its own bus so that only it echoes.
    Samples lead = song.Bus();
    for (const Note& n : song.Melody()) {
        const int midi = n.midi + key;
        const float hold = n.beats * song.Beat() * 0.9f;
        const Samples& note = a.lead == LeadVoice::Chime
                                  ? song.Cached(kLead, midi, hold,
                                                [&] {
                                                    Samples b;
                                                    Bell bell;
                                                    bell.hz = MidiHz(static_cast<float>(midi));
                                                    bell.ratio = 2.0f;
                                                    bell.index = 1.6f;
                                                    bell.decay = 0.5f;
                                                    bell.seconds = std::max(0.6f, hold + 0.4f);
                                                    AddBell(b, 0.0f, bell);
                                                    return b;
                                                })
                                  : song.CachedTone(kLead, midi, hold, [&a](float hz, float h) {
                                        return LeadTone(a.lead, hz, h);
                                    });
        song.Place(lead, note, song.At(n.beat), a.leadGain);
    }
    song.Echo(lead, a.echoBeats, a.echoFeedback);
    AddWrapped(song.mix(), lead.data(), static_cast<int>(lead.size()), 0);

    return song.Finish();
}

Samples MakeMainTheme() {
    return MainThemeFor(1);
}
Samples MakeMainThemeStage2() {
    return MainThemeFor(2);
}
Samples MakeMainThemeStage3() {
    return MainThemeFor(3);
}
Samples MakeMainThemeStage4() {
    return MainThemeFor(4);
}

// ---------------------------------------------------------------- power-up theme

namespace {

// A minor at 140 beats a minute: i VI III VII, i VI iv V. Driving octave bass, a
// sixteenth-note arpeggio, a bright square lead, four-on-the-floor drums.
const Score& PowerScore() {
    static const Score s{
        140.0f,
        {"A2 A3 C4 E4", "F2 A3 C4 F4", "C3 G3 C4 E4", "G2 G3 B3 D4",  //
         "A2 A3 C4 E4", "F2 A3 C4 F4", "D2 A3 D4 F4", "E2 G#3 B3 E4"},
        {
            "E5:.5 E5:.5 C5:.5 E5:.5 G5:1 E5:1",
            "F5:.5 E5:.5 D5:.5 C5:.5 A4:1.5 C5:.5",
            "C5:.5 D5:.5 E5:.5 G5:.5 C6:1 G5:1",
            "B5:1.5 A5:.5 G5:1 D5:1",
            "E5:.5 E5:.5 C5:.5 E5:.5 A5:1 E5:1",
            "A5:.5 G5:.5 F5:.5 E5:.5 F5:1 C5:1",
            "D5:.5 F5:.5 A5:.5 F5:.5 D5:1 F5:1",
            "G#5:1.5 E5:.5 B4:1 E5:.5 G#5:.5",
        },
        {"x...x...x...x...", "x...x...x...x...", "x...x...x...x...", "x...x...x...x.x.",
         "x...x...x...x...", "x...x...x...x...", "x...x...x...x...", "x...x...x.x.x.x."},
        {"....x.......x...", "....x.......x...", "....x.......x...", "....x.......x..-",
         "....x.......x...", "....x.......x...", "....x.......x...", "....x...x.x.xxxx"},
        {"x-x-x-x-x-x-x-x-", "x-o-x-x-x-o-x-x-", "x-x-x-x-x-x-x-x-", "x-o-x-x-x-o-x-o-"},
    };
    return s;
}

}  // namespace

Samples MakePowerTheme() {
    Rng rng(Seed("music_power"));
    Song song(PowerScore());

    Samples kick = Kick(0.8f), clap = Clap(rng), hat = Hat(rng, 0.02f), open = Hat(rng, 0.1f);
    song.Drums(kick, clap, hat, open, 0.55f, 0.3f, 0.11f);

    const float sixteenth = song.Beat() / 4.0f;
    for (int bar = 0; bar < song.Bars(); ++bar) {
        const Chord& c = song.ChordOf(bar);
        const float b0 = static_cast<float>(bar * 4);

        // Octave bass in eighths.
        for (int i = 0; i < 8; ++i) {
            const Samples& note = song.CachedTone(kBass, c.bass + (i % 2 ? 12 : 0),
                                                  song.Beat() * 0.4f, [](float hz, float hold) {
                                                      Tone t;
                                                      t.hz = hz;
                                                      t.hold = hold;
                                                      t.env = {0.003f, 0.15f, 0.4f, 0.04f};
                                                      t.saw = 0.8f;
                                                      t.sine = 0.5f;
                                                      t.lowpass = 380.0f;
                                                      t.filterEnv = 1400.0f;
                                                      return t;
                                                  });
            song.Place(note, song.At(b0 + 0.5f * static_cast<float>(i)), 0.5f);
        }

        // Arpeggio over the chord and its octave.
        const int order[] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1, 2, 3};
        for (int i = 0; i < 16; ++i) {
            int k = order[i];
            int midi = c.tones[static_cast<size_t>(k % 3)] + 12 * (k / 3);
            const Samples& note =
                song.CachedTone(kArp, midi, sixteenth * 0.5f, [](float hz, float hold) {
                    Tone t;
                    t.hz = hz;
                    t.hold = hold;
                    t.env = {0.002f, 0.06f, 0.2f, 0.03f};
                    t.square = 0.6f;
                    t.duty = 0.25f;
                    t.sine = 0.3f;
                    t.lowpass = 2600.0f;
                    return t;
                });
            song.Place(note, song.At(b0) + sixteenth * static_cast<float>(i), 0.18f);
        }
    }

    Samples lead = song.Bus();
    for (const Note& n : song.Melody()) {
        const Samples& note =
            song.CachedTone(kLead, n.midi, n.beats * song.Beat() * 0.85f, [](float hz, float hold) {
                Tone t;
                t.hz = hz;
                t.hold = hold;
                t.env = {0.006f, 0.25f, 0.7f, 0.06f};
                t.square = 0.45f;
                t.saw = 0.25f;
                t.sine = 0.3f;
                t.lowpass = 4200.0f;
                t.vibratoHz = 6.0f;
                t.vibratoCents = 10.0f;
                t.vibratoDelay = 0.15f;
                return t;
            });
        song.Place(lead, note, song.At(n.beat), 0.36f);
    }
    song.Echo(lead, 0.75f, 0.25f);
    AddWrapped(song.mix(), lead.data(), static_cast<int>(lead.size()), 0);

    return song.Finish();
}

}  // namespace sounds
