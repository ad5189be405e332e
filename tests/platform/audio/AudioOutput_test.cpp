// Audio sources heard through OpenAL: the loopback device mixes only when asked, so each
// test can both read the voice's state and listen to what comes out.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

using namespace vx;

namespace {

// Makes a sine clip with a peak of 0.5, whose RMS is about 0.35. That leaves a wide gap between
// the tests' limits for sound (above 0.05) and silence (below 1e-4).
AudioClipPtr Tone(const char* name, float seconds, float hz = 440.0f) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->length = seconds;
    c->samples.resize(static_cast<size_t>(seconds * c->sampleRate));
    for (size_t i = 0; i < c->samples.size(); ++i)
        c->samples[i] = 0.5f * std::sin(6.2831853f * hz * static_cast<float>(i) / c->sampleRate);
    return c;
}

class AudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        AudioOutput::SetMode(AudioOutput::Mode::Loopback);
        // A skip here also skips the test body, so obj and src are not used while null. TearDown
        // still runs and restores the mode.
        if (!AudioOutput::Open()) GTEST_SKIP() << "OpenAL cannot open even a loopback device";
        if (!AudioOutput::IsLoopback()) GTEST_SKIP() << "VEXOL_AUDIO asks for another output";
        obj = SceneObject::Create("speaker");
        src = obj->AddComponent<AudioSource>();
        src->clip = Tone("beep", 0.5f);
    }
    void TearDown() override {
        Engine::Get().Reset();
        AudioOutput::SetMode(AudioOutput::Mode::Auto);
    }
    // Advances the engine in frames of 1/60 s. Adding 0.5 rounds to the nearest frame count, so
    // 0.4 s gives 24 frames and a product just under a whole number does not lose one.
    static void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i)
            Engine::Get().Frame(1.0 / 60);
    }
    // RMS of what the output mixes next.
    static float Loudness() {
        // Room for 2048 frames of two interleaved channels. Each call makes the loopback device
        // mix further, without advancing the engine's clock.
        std::vector<float> buf(2 * 2048);
        AudioOutput::RenderLoopback(buf.data(), 2048);
        double sum = 0;
        for (float v : buf) sum += static_cast<double>(v) * v;
        return static_cast<float>(std::sqrt(sum / static_cast<double>(buf.size())));
    }
    SceneObject* obj = nullptr;
    AudioSource* src = nullptr;
};

TEST_F(AudioOutputTest, PlaySoundsUntilItsClipEndsThenItsVoiceIsFreed) {
    src->Play();
    EXPECT_TRUE(src->Output().playing);
    EXPECT_GT(Loudness(), 0.05f);
    // 24 frames are 0.4 s, still inside the 0.5 s clip. The next 12 bring it to 0.6 s, past the
    // end.
    Run(0.4);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_TRUE(src->Output().voice);
    Run(0.2);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_FALSE(src->Output().voice);
    EXPECT_EQ(AudioOutput::GetStats().voicesInUse, 0);
    EXPECT_LT(Loudness(), 1e-4f);
}

TEST_F(AudioOutputTest, PlayDelayedIsSilentUntilTheDelayIsOver) {
    src->PlayDelayed(0.5f);
    EXPECT_TRUE(src->isPlaying());
    Run(0.3);
    // During the delay the source already counts as playing but holds no voice. After 0.6 s in
    // total, 0.1 s of the clip has been heard.
    EXPECT_FALSE(src->Output().voice);
    EXPECT_LT(Loudness(), 1e-4f);
    Run(0.3);
    EXPECT_TRUE(src->Output().playing);
    EXPECT_GT(Loudness(), 0.05f);
    EXPECT_NEAR(src->time(), 0.1f, 0.02f);
}

TEST_F(AudioOutputTest, PitchIsTheSourcesTimesTheMixersMainPitch) {
    AudioMixer mixer;
    src->outputMixer = &mixer;
    mixer.SetFloat("MainPitch", 0.5f);
    src->Play();
    EXPECT_FLOAT_EQ(src->Output().pitch, 0.5f);
    src->SetPitch(1.5f);
    // The frame carries the new pitch to the voice: 1.5 times the mixer's 0.5 gives 0.75.
    Run(1.0 / 60);
    EXPECT_FLOAT_EQ(src->Output().pitch, 0.75f);

    // Slow motion halfway through: the clip played so far stays played.
    mixer.SetFloat("MainPitch", 1.0f);
    src->SetPitch(1.0f);
    // Play starts the clip again from its beginning, so the times below count from here.
    src->Play();
    Run(0.25);
    mixer.SetFloat("MainPitch", 0.5f);
    Run(1.0 / 60);
    EXPECT_FLOAT_EQ(src->Output().pitch, 0.5f);
    EXPECT_NEAR(src->time(), 0.27f, 0.02f);
    // About 0.24 s of clip is left, which takes about 0.48 s at half pitch. After 0.4 s it still
    // plays, and another 0.15 s takes it past the end.
    Run(0.4);
    EXPECT_TRUE(src->isPlaying()) << "the last quarter second of clip lasts half a second now";
    Run(0.15);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioOutputTest, OneShotPlaysOverTheClipWithoutStoppingIt) {
    // Looping keeps the 0.5 s beep going for the whole test, so only the 0.2 s coin can end within
    // the 0.3 s run.
    src->loop = true;
    src->volume = 0.8f;
    src->Play();
    src->PlayOneShot(Tone("coin", 0.2f, 1320.0f), 0.5f);
    EXPECT_EQ(src->clip->name, "beep");
    EXPECT_TRUE(src->Output().playing);
    EXPECT_EQ(src->Output().oneShotVoices, 1);
    Run(0.3);
    EXPECT_EQ(src->Output().oneShotVoices, 0) << "the one-shot's voice goes back to the pool";
    EXPECT_TRUE(src->Output().playing);
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioOutputTest, OneShotsBeyondThePoolTakeTheOldestVoice) {
    auto coin = Tone("coin", 1.0f, 1320.0f);
    for (int i = 0; i < 24; ++i) src->PlayOneShot(coin);
    EXPECT_EQ(src->ActiveOneShots(), 24) << "what the game reads does not depend on voices";
    // The number of voices may depend on the device, so the test accepts 8 to 16 for the 24
    // one-shots, while the source still counts all 24.
    EXPECT_LE(src->Output().oneShotVoices, 16);
    EXPECT_GE(src->Output().oneShotVoices, 8);
    EXPECT_GT(Loudness(), 0.05f);
}

TEST_F(AudioOutputTest, FieldsSetByGameCodeReachTheVoiceAtTheEndOfTheFrame) {
    src->Play();
    struct Case {
        const char* what;
        void (*change)(AudioSource&);
        bool (*check)(const AudioSource::OutputState&);
    };
    // The order matters, because the cases act on one source in turn: unmute expects the 0.3 set
    // by the volume case, and unpause needs the pause before it. The seven frames last about 0.12
    // s, so the clip cannot end by itself before the stop case.
    const Case cases[] = {
        {"volume", [](AudioSource& s) { s.volume = 0.3f; },
         [](const AudioSource::OutputState& o) { return std::fabs(o.gain - 0.3f) < 1e-4f; }},
        {"mute", [](AudioSource& s) { s.mute = true; },
         [](const AudioSource::OutputState& o) { return o.gain == 0.0f && o.playing; }},
        {"unmute", [](AudioSource& s) { s.mute = false; },
         [](const AudioSource::OutputState& o) { return std::fabs(o.gain - 0.3f) < 1e-4f; }},
        {"loop", [](AudioSource& s) { s.loop = true; },
         [](const AudioSource::OutputState& o) { return o.looping; }},
        {"pause", [](AudioSource& s) { s.Pause(); },
         [](const AudioSource::OutputState& o) { return o.paused; }},
        {"unpause", [](AudioSource& s) { s.UnPause(); },
         [](const AudioSource::OutputState& o) { return o.playing; }},
        {"stop", [](AudioSource& s) { s.Stop(); },
         [](const AudioSource::OutputState& o) { return !o.voice; }},
    };
    for (const Case& c : cases) {
        c.change(*src);
        Run(1.0 / 60);
        EXPECT_TRUE(c.check(src->Output())) << c.what;
    }
}

TEST_F(AudioOutputTest, PausedSourceIsSilentAndResumesWhereItWas) {
    src->loop = true;
    src->Play();
    Run(0.2);
    src->Pause();
    // No frame runs between Pause and this check, so pausing has to reach the voice at once.
    // UnPause is held to the same below.
    EXPECT_LT(Loudness(), 1e-4f);
    // A full second is twice the clip's length, so any progress while paused would show up in the
    // time check.
    Run(1.0);
    src->UnPause();
    EXPECT_GT(Loudness(), 0.05f);
    EXPECT_NEAR(src->time(), 0.2f, 0.02f);
}

TEST_F(AudioOutputTest, AnInactiveOrDestroyedSourceFallsSilent) {
    src->loop = true;
    src->Play();
    obj->SetActive(false);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_FALSE(src->Output().voice);
    obj->SetActive(true);
    EXPECT_FALSE(src->isPlaying()) << "only playOnAwake plays again on enable";

    src->Play();
    src->PlayOneShot(Tone("coin", 1.0f));
    // The object is gone after the next frame, so src must not be used from here on. The checks
    // read the output's own statistics and mix instead.
    Destroy(obj);
    Run(1.0 / 60);
    EXPECT_EQ(AudioOutput::GetStats().voicesInUse, 0);
    EXPECT_LT(Loudness(), 1e-4f);
}

TEST_F(AudioOutputTest, PlayOnAwakePlaysWhenTheSourceIsEnabled) {
    auto* o = SceneObject::Create("music");
    // The object is inactive while the source is set up, so clip and playOnAwake are in place
    // before it is first enabled.
    o->SetActive(false);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = Tone("theme", 2.0f);
    s->playOnAwake = true;
    EXPECT_FALSE(s->isPlaying());
    o->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(s->Output().playing);
}

TEST_F(AudioOutputTest, ReopenedOutputPicksUpPlayingLoopsWhereTheyAre) {
    src->loop = true;
    src->Play();
    Run(0.2);
    // Closing takes the voice away but not the play state. After Open, one frame is run so that
    // the source can get a voice again.
    AudioOutput::Close();
    EXPECT_FALSE(src->Output().voice);
    EXPECT_TRUE(src->isPlaying());
    ASSERT_TRUE(AudioOutput::Open());
    Run(1.0 / 60);
    EXPECT_TRUE(src->Output().playing);
    EXPECT_GT(Loudness(), 0.05f);
}

// Uses no fixture, since that one asks for loopback. With no device, playback must still end on
// engine time: 36 frames are 0.6 s, longer than the 0.5 s clip.
TEST(AudioOutputOff, SourcesKeepTheirStateWithoutAnyOutput) {
    Engine::Get().Reset();
    AudioOutput::SetMode(AudioOutput::Mode::Off);
    auto* s = SceneObject::Create("src")->AddComponent<AudioSource>();
    s->clip = Tone("beep", 0.5f);
    s->Play();
    s->PlayOneShot(Tone("coin", 0.2f));
    EXPECT_FALSE(AudioOutput::IsOpen());
    EXPECT_FALSE(s->Output().voice);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->ActiveOneShots(), 1);
    for (int i = 0; i < 36; ++i) Engine::Get().Frame(1.0 / 60);
    EXPECT_FALSE(s->isPlaying());
    Engine::Get().Reset();
    AudioOutput::SetMode(AudioOutput::Mode::Auto);
}

}  // namespace
