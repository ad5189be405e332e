#pragma once
// Named synthesized sounds. A game registers a recipe per name; a clip is made on first
// request and kept for the run, so start-up pays only for what the first screen plays.
// A recipe is expected to give the same samples on every run.
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"

namespace vx {

class SoundBank {
public:
    static constexpr int kSampleRate = 44100;

    using Recipe = synth::Samples (*)();
    // Adds (or replaces) the recipe of a name; loop: its end runs on into its start;
    // music: it is played by the music player, not as an effect.
    static void Register(std::string_view name, Recipe make, bool loop = false, bool music = false);

    // The clip of that name. An unknown name logs a warning (once per name) and gives a
    // short silent clip of that name, so a typo is heard as nothing, not as a crash.
    static AudioClipPtr Get(std::string_view name);
    static bool Has(std::string_view name);
    // Whether a clip is made to loop (its end runs on into its start).
    static bool IsLoop(std::string_view name);
    static bool IsMusic(std::string_view name);
    // Registered names, in the order of registration.
    static const std::vector<std::string>& Names();

    // Makes every clip now (tools, benchmarks) and returns the seconds that took.
    static double SynthesizeAll();
    // Seconds spent synthesizing so far in this run.
    static double SynthesisSeconds();
    // Forgets the made clips (benchmarks); clips already handed out stay valid.
    static void Clear();

    // 16-bit mono PCM WAV, for a person to listen to. False when the file cannot be written.
    static bool WriteWav(const AudioClip& clip, const std::string& path);
    // Writes NAME.wav for every clip into dir (made if missing); returns the files written.
    static int WriteAll(const std::string& dir);
};

}  // namespace vx
