/*
 * Checks when a source counts as playing and how far it is into its clip, without looking at any
 * sound output. Each test starts a 0.5 s clip, advances the engine in frames of 1/60 s through Run
 * and reads isPlaying, time or ActiveOneShots.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

using namespace vx;

namespace {

class AudioPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        src = SceneObject::Create("src")->AddComponent<AudioSource>();
        src->clip = MakeClip("beep", 0.5f);
    }
    static void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i)
            Engine::Get().Frame(1.0 / 60);
    }
    AudioSource* src = nullptr;
};

TEST_F(AudioPlayback, PlayEndsWithItsClipOnRealTimeEvenAtTimeScaleZero) {
    // Game time stands still, but the clip must still end after 0.5 real seconds.
    Time::timeScale = 0.0f;
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    Run(0.4);
    EXPECT_TRUE(src->isPlaying());
    Run(0.2);
    EXPECT_FALSE(src->isPlaying());
    src->loop = true;
    src->Play();
    Run(3);
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioPlayback, DelayPauseAndPitch) {
    src->PlayDelayed(1.0f);
    EXPECT_TRUE(src->isPlaying()) << "a delayed start counts as playing";
    Run(1.3);
    EXPECT_NEAR(src->time(), 0.3f, 0.02f);
    src->Pause();
    Run(2);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.3f, 0.02f);
    src->UnPause();
    src->SetPitch(2.0f);  // the remaining 0.2 s of clip in 0.1 s
    // Rounds to 5 frames, about 0.083 s, just short of the 0.1 s needed. Three more frames pass
    // it.
    Run(0.08);
    EXPECT_TRUE(src->isPlaying());
    Run(0.05);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioPlayback, MainPitchOfTheMixerScalesAndOneShotsLeaveTheClip) {
    AudioMixer mixer;
    src->outputMixer = &mixer;
    mixer.SetFloat("MainPitch", 0.5f);
    src->Play();
    // 0.9 s at half pitch uses 0.45 s of clip, and the later 0.2 s brings it to 0.55 s, past the
    // end.
    Run(0.9);
    EXPECT_TRUE(src->isPlaying()) << "half pitch: the 0.5 s clip lasts 1 s";
    src->PlayOneShot(MakeClip("coin", 0.2f), 0.5f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->clip->name, "beep");
    EXPECT_EQ(src->ActiveOneShots(), 1);
    Run(0.2);
    EXPECT_FALSE(src->isPlaying());
    float v = 0;
    EXPECT_TRUE(mixer.GetFloat("MainPitch", v));
    EXPECT_FLOAT_EQ(v, 0.5f);
}

}  // namespace
