// The count-in on the test level: its real-time timing with the game at time scale 0, the
// numbers in turn with their clips, the backdrop fade, sound off, and a resume's count-in.
#include <string>
#include <vector>

#include "LevelFixture.h"

using namespace vx;
using testlevel::LevelFixture;

namespace {

// Runs the count-in overlay in real time and checks what it shows, plays and leaves behind. The
// tests load a level, run one frame so that the overlay exists, and take the real time then as
// their zero. Game time cannot serve, because the time scale is 0 until the count-in ends. The
// overlay is looked up by name on each use, so it reads as null once it has been removed.
class CountInTest : public LevelFixture {
protected:
    SceneObject* Overlay() const { return lv.canvas->FindChild("CountInPanel"); }
    // Gives false both for a hidden number and for an overlay that is gone, so callers need no
    // null check of their own.
    bool Shown(const char* number) const {
        SceneObject* o = Overlay() ? Overlay()->FindChild(number) : nullptr;
        return o && o->activeSelf();
    }
};

TEST_F(CountInTest, RunsThreeAndAHalfRealSecondsWithTheGameStopped) {
    LoadLevel("Level42", 2);
    host.RunFrames(1);  // the controller makes the count-in before its first frame
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(lv.level->countIn);
    EXPECT_EQ(Overlay()->FindChild("StartText")->GetComponent<RichText>()->text(),
              "LEVEL  42  STARTING IN...");

    struct Moment {
        double at;  // real seconds after creation
        bool one, two, three;
    };
    // Nothing shows at first, then one number at a time. The third is checked twice, the second
    // time just before the end at 3.5 s, to show that it stays up until then.
    const Moment moments[] = {{0.4, false, false, false},
                              {0.7, true, false, false},
                              {1.7, false, true, false},
                              {2.7, false, false, true},
                              {3.4, false, false, true}};
    const double created = Time::realtimeSinceStartup;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.at);
        // Waits on real time. With the time scale at 0, a wait on Time::time would not end before
        // its limit.
        host.RunUntil([&] { return Time::realtimeSinceStartup - created >= m.at; }, 5.0);
        EXPECT_EQ(Shown("Number1"), m.one);
        EXPECT_EQ(Shown("Number2"), m.two);
        EXPECT_EQ(Shown("Number3"), m.three);
        EXPECT_TRUE(lv.level->countIn);
        EXPECT_EQ(Time::timeScale, 0.0f);
    }
    const double game = Time::time;
    ASSERT_TRUE(host.RunUntil([&] { return !lv.level->countIn; }, 1.0));
    EXPECT_NEAR(Time::realtimeSinceStartup - created, 3.5, 0.1);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_FALSE(lv.level->gameIsPaused);
    EXPECT_EQ(game, Time::time);  // no game time passed while it ran
    // The overlay outlives the end of the count-in by a moment, so a frame is run before checking
    // that it is gone.
    host.RunFrames(1);
    EXPECT_EQ(Overlay(), nullptr);
}

TEST_F(CountInTest, NumbersGrowAndShrinkBack) {
    LoadLevel();
    host.RunFrames(1);
    Transform* one = Overlay()->FindChild("Number1")->transform();
    EXPECT_EQ(one->localScale(), Vector3(0.0f));
    const double created = Time::realtimeSinceStartup;
    // The first number starts from nothing, is at full size 1.0 s after creation and has almost
    // vanished at 1.4 s, shortly before the next takes over.
    host.RunUntil([&] { return Time::realtimeSinceStartup - created >= 1.0; }, 2.0);
    EXPECT_NEAR(one->localScale().x, 1.0f, 0.05f);  // at its largest half-way
    host.RunUntil([&] { return Time::realtimeSinceStartup - created >= 1.4; }, 2.0);
    EXPECT_LT(one->localScale().x, 0.1f);
}

TEST_F(CountInTest, BackdropFadesOutOverThreeSeconds) {
    LoadLevel();
    host.RunFrames(1);
    auto* img = Overlay()->GetComponent<Image>();
    const double created = Time::realtimeSinceStartup;
    host.RunUntil([&] { return Time::realtimeSinceStartup - created >= 0.45; }, 2.0);
    EXPECT_EQ(img->color.a, 1.0f);
    host.RunUntil([&] { return Time::realtimeSinceStartup - created >= 2.0; }, 3.0);
    EXPECT_NEAR(img->color.a, 0.75f, 0.03f);  // InQuad half-way: 1 - 0.25
    // The fade starts at 0.5 s and lasts 3 s. Here it is 2.95 / 3 = 0.983 through, which squared
    // is 0.967 and leaves an alpha of about 0.03.
    host.RunUntil([&] { return Time::realtimeSinceStartup - created >= 3.45; }, 3.0);
    EXPECT_LT(img->color.a, 0.05f);
}

TEST_F(CountInTest, ClipsFollowTheNumbersOnlyWithSoundOn) {
    struct Run {
        bool sound;
        std::vector<std::string> clips;
        long frames;
    };
    Run runs[] = {{true, {}, 0}, {false, {}, 0}};
    for (Run& run : runs) {
        SCOPED_TRACE(run.sound ? "sound on" : "sound off");
        Settings().isSoundEnabled = run.sound;
        LoadLevel();
        host.RunFrames(1);
        const long start = host.framesRun();
        int plays = 0;
        // The frame limit ends the loop if the count-in gets stuck. At 60 frames a second, 400
        // frames are well beyond the expected 210.
        while (lv.level->countIn && host.framesRun() - start < 400) {
            host.RunFrames(1);
            // A rise in the play count marks a new start, so the same clip played twice in a row
            // is recorded twice. Comparing clip names would miss the second one.
            if (lv.fxSource->PlayCount() > plays) {
                plays = lv.fxSource->PlayCount();
                run.clips.push_back(lv.fxSource->clip->name);
                // Started with a delay: nothing of the clip has played yet.
                EXPECT_TRUE(lv.fxSource->isPlaying());
                EXPECT_EQ(lv.fxSource->time(), 0.0f);
            }
        }
        run.frames = host.framesRun() - start;
    }
    EXPECT_EQ(runs[0].clips, (std::vector<std::string>{"count3", "count3", "count1"}));
    EXPECT_TRUE(runs[1].clips.empty());
    // The count-in must last the same number of frames with sound on or off, so its timing cannot
    // hang on the clips.
    EXPECT_EQ(runs[0].frames, runs[1].frames);
    EXPECT_NEAR(runs[0].frames / 60.0, 3.5, 0.1);
}

TEST_F(CountInTest, ClipStartsAfterItsDelay) {
    LoadLevel();
    host.RunFrames(1);
    ASSERT_TRUE(host.RunUntil([&] { return lv.fxSource->PlayCount() == 1; }, 2.0));
    host.RunRealSeconds(0.3);
    // Play has been called but the clip is still waiting. It must not have moved at 0.3 s and must
    // be running at 0.4 s, which places the delay between the two.
    EXPECT_EQ(lv.fxSource->time(), 0.0f);
    host.RunRealSeconds(0.1);
    EXPECT_GT(lv.fxSource->time(), 0.0f);
}

TEST_F(CountInTest, ResumeCountInClearsThePause) {
    StartPlaying();
    // What a resume from the pause panel does: the game stands, a new count-in runs.
    lv.level->gameIsPaused = true;
    Time::timeScale = 0.0f;
    // Goes on a different canvas from the opening count-in, so the final check looks there and not
    // through Overlay(). The countIn flag is set by the creation itself, before any frame has run.
    Instantiate(lv.level->countInPanel, lv.plainCanvas);
    EXPECT_TRUE(lv.level->countIn);
    EXPECT_TRUE(lv.level->gameIsPaused);
    // The pause must hold at 3.4 s and be lifted by 3.6 s, the same 3.5 s that the opening
    // count-in takes.
    host.RunRealSeconds(3.4);
    EXPECT_TRUE(lv.level->gameIsPaused);
    EXPECT_EQ(Time::timeScale, 0.0f);
    host.RunRealSeconds(0.2);
    EXPECT_FALSE(lv.level->countIn);
    EXPECT_FALSE(lv.level->gameIsPaused);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(lv.plainCanvas->FindChild("CountInPanel"), nullptr);
}

}  // namespace
