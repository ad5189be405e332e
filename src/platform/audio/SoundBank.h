#pragma once
// Every sound of the game, synthesized in code: effects, jingles and the two music loops.
// A clip is made on first request and kept for the run, so start-up pays only for what
// the first screen plays. The same name gives the same samples on every run (noise is
// seeded from the name).
//
// Effects:  rolling_loop (loop), wood_impact, click, error, coin, powerup, goal (the
//           "tuturin" of the goal), success, win_jingle, lose, pause, countin_beep ("3",
//           "2"), countin_go ("1"), splash, spark_crackle (loop), laser_hum (loop),
//           barrier_hum (loop), gate, platform, cannon_shot, explosion, puff, fireworks,
//           counter_tick, whoosh.
// Music:    music_main (the menus and levels), music_power (the faster power-up theme);
//           both loop without a seam.
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace vx {

class SoundBank {
public:
    static constexpr int kSampleRate = 44100;

    // The clip of that name. An unknown name logs a warning (once per name) and gives a
    // short silent clip of that name, so a typo is heard as nothing, not as a crash.
    static AudioClipPtr Get(std::string_view name);
    static bool Has(std::string_view name);
    // Whether a clip is made to loop (its end runs on into its start).
    static bool IsLoop(std::string_view name);
    static bool IsMusic(std::string_view name);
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
