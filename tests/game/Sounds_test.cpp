// The synthesized sounds: every clip is there, audible and unclipped; loops have no seam;
// the bank is deterministic. Run with `--write-sound-bank DIR` to write every clip as a
// WAV file to listen to instead of testing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/GameSounds.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Log.h"

using namespace vx;

namespace {

// Before the parameter lists below are read.
const bool registered = (RegisterGameSounds(), true);

float Rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// Run once for each name in the bank, so a newly registered sound is held to the same limits
// without a new test.
class EveryClip : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryClip, IsAudibleAndNeverClips) {
    AudioClipPtr c = SoundBank::Get(GetParam());
    // Stops the test here, since reading the last sample of an empty clip further down would be
    // undefined.
    ASSERT_FALSE(c->samples.empty());
    EXPECT_EQ(c->name, GetParam());
    EXPECT_EQ(c->sampleRate, SoundBank::kSampleRate);
    // The length is in seconds: 22050 samples at 44100 a second make 0.5.
    EXPECT_NEAR(c->length, static_cast<float>(c->samples.size()) / c->sampleRate, 1e-4f);
    float peak = 0;
    for (float v : c->samples) {
        // Has to come before the peak: std::max(peak, NaN) returns peak, so a broken sample would
        // otherwise go unnoticed.
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_LE(peak, 0.95f) << "headroom for mixing";
    EXPECT_GE(peak, 0.3f) << "too quiet";
    EXPECT_GT(Rms(c->samples), 0.02f) << "mostly silence";
    double mean = 0;
    for (float v : c->samples) mean += v;
    EXPECT_LT(std::fabs(mean / static_cast<double>(c->samples.size())), 0.02) << "DC offset";
    // A loop goes back to its first sample instead of falling silent, so its end is judged by the
    // seam test instead.
    if (!SoundBank::IsLoop(GetParam())) {
        EXPECT_LT(std::fabs(c->samples.back()), 0.01f) << "a one-shot ends in a click";
    }
}

class EveryLoop : public ::testing::TestWithParam<std::string> {};

std::vector<std::string> LoopNames() {
    std::vector<std::string> loops;
    for (const std::string& n : SoundBank::Names())
        if (SoundBank::IsLoop(n)) loops.push_back(n);
    return loops;
}

TEST_P(EveryLoop, RunsOnWithoutASeam) {
    // The reference outlives the returned pointer because the bank keeps the clip; calling Clear()
    // while it is in use would leave it dangling.
    const std::vector<float>& s = SoundBank::Get(GetParam())->samples;
    ASSERT_GT(s.size(), 1000u);
    // The step from the last sample back to the first is an ordinary step of the signal.
    std::vector<float> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
    // Finds the step that about 99 in 100 do not exceed, without sorting everything: of 1000
    // steps, the one at index 990. Using the largest step instead would let one jump inside the
    // clip excuse an equally bad seam.
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    float p99 = steps[steps.size() * 99 / 100];
    // The small allowance is for very smooth loops, whose ordinary steps are close to zero.
    EXPECT_LE(std::fabs(s.front() - s.back()), p99 + 1e-3f);
}

// Sound names serve as test names unchanged, so they may contain only letters, digits and
// underscores.
auto ParamName = [](const ::testing::TestParamInfo<std::string>& i) { return i.param; };
INSTANTIATE_TEST_SUITE_P(SoundBank, EveryClip, ::testing::ValuesIn(SoundBank::Names()), ParamName);
INSTANTIATE_TEST_SUITE_P(SoundBank, EveryLoop, ::testing::ValuesIn(LoopNames()), ParamName);

// Asks Has() because Get() hands out a silent clip for an unknown name, so a missing sound would
// only be logged.
TEST(SoundBank, HasEveryClipTheScenesAskFor) {
    for (const char* name :
         {"rolling_loop", "wood_impact",  "click",      "error",        "coin",
          "powerup",      "goal",         "success",    "win_jingle",   "lose",
          "pause",        "countin_beep", "countin_go", "splash",       "spark_crackle",
          "laser_hum",    "barrier_hum",  "gate",       "platform",     "cannon_shot",
          "explosion",    "puff",         "fireworks",  "counter_tick", "whoosh",
          "music_main",   "music_power"})
        EXPECT_TRUE(SoundBank::Has(name)) << name;
    EXPECT_TRUE(SoundBank::IsMusic("music_main"));
    EXPECT_TRUE(SoundBank::IsLoop("rolling_loop"));
    EXPECT_FALSE(SoundBank::IsLoop("coin"));
}

TEST(SoundBank, MusicLoopsAreWholeBarsAndThePowerThemeIsFaster) {
    // Eight bars of four beats: the main theme in each stage's tempo, the power-up theme at 140
    // beats a minute.
    const struct {
        const char* name;
        float bpm;
    } themes[] = {{"music_main", 108.0f},
                  {"music_main_stage2", 96.0f},
                  {"music_main_stage3", 120.0f},
                  {"music_main_stage4", 90.0f},
                  {"music_power", 140.0f}};
    for (const auto& t : themes) {
        EXPECT_TRUE(SoundBank::IsMusic(t.name)) << t.name;
        // 32 beats of 60 / bpm seconds each: 17.78 s at 108 beats a minute, 13.71 s at 140. A loop
        // of any other length would break the beat when it starts again.
        EXPECT_NEAR(SoundBank::Get(t.name)->length, 32 * 60.0f / t.bpm, 1e-3f) << t.name;
    }
}

TEST(SoundBank, SameNameSameSamplesAndTheClipIsKept) {
    AudioClipPtr a = SoundBank::Get("splash");
    EXPECT_EQ(SoundBank::Get("splash"), a) << "made once";
    SoundBank::Clear();
    // The first pointer still holds the old clip, so the new one can't land at the same address
    // and both sets of samples can be compared.
    AudioClipPtr b = SoundBank::Get("splash");
    EXPECT_NE(a, b);
    EXPECT_EQ(a->samples, b->samples);
}

TEST(SoundBank, UnknownNameWarnsOnceAndIsSilent) {
    Log::Capture log;
    AudioClipPtr c = SoundBank::Get("no_such_sound");
    // The second request checks that the warning is not repeated for a name already reported.
    SoundBank::Get("no_such_sound");
    EXPECT_EQ(log.Count("no_such_sound"), 1);
    EXPECT_EQ(c->name, "no_such_sound");
    EXPECT_GT(c->length, 0.0f);
    EXPECT_TRUE(std::all_of(c->samples.begin(), c->samples.end(), [](float v) { return v == 0; }));
    EXPECT_FALSE(SoundBank::Has("no_such_sound"));
}

TEST(SoundBank, WavFileHoldsTheClip) {
    AudioClipPtr c = SoundBank::Get("coin");
    auto path = std::filesystem::temp_directory_path() / "vexol_coin_test.wav";
    ASSERT_TRUE(SoundBank::WriteWav(*c, path.string()));
    std::ifstream f(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), {});
    std::filesystem::remove(path);
    // A 44-byte header, then 2 bytes for each sample, which leaves room for one channel of 16 bits
    // and nothing else.
    ASSERT_EQ(bytes.size(), 44 + c->samples.size() * 2);
    // WAV numbers are stored with the lowest byte first; putting them together by hand gives the
    // same result on any machine.
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     bytes[at + 3] << 24);
    };
    // The cast to 16 bits brings back the sign: bytes FF FF make 65535, which becomes -1.
    auto s16 = [&](size_t at) { return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8); };
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    // Byte 24 of the header holds the sample rate and byte 40 the size of the sample data in
    // bytes.
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(40), c->samples.size() * 2);
    // The first and last samples would expose a shifted or cut-off block. The allowance is
    // slightly more than one 16-bit step, so either way of rounding passes.
    for (size_t i : {size_t{0}, c->samples.size() / 3, c->samples.size() - 1})
        EXPECT_NEAR(s16(44 + 2 * i) / 32767.0f, c->samples[i], 1.0f / 32000.0f);
    EXPECT_FALSE(SoundBank::WriteWav(*c, "/nonexistent-dir/x.wav"));
}

}  // namespace

// A main of its own is needed for the export switch, which is handled before the test library sees
// the arguments.
int main(int argc, char** argv) {
    RegisterGameSounds();
    // The loop stops one short of the end so that the switch always has a folder after it; given
    // as the last word it is passed over and the tests run.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--write-sound-bank") == 0) {
            int n = SoundBank::WriteAll(argv[i + 1]);
            std::printf("wrote %d clips to %s in %.1f ms of synthesis\n", n, argv[i + 1],
                        SoundBank::SynthesisSeconds() * 1000.0);
            // Succeeds only if as many clips were written as the bank has names, so a partial
            // export is reported to the caller.
            return n == static_cast<int>(SoundBank::Names().size()) ? 0 : 1;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
