// The counting label: constant speed in game time, values rounded down, counting down,
// the tick while it runs (and not when sound is off), equal ends, and labels without text.
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "ui/SmoothCounterUI.h"

using namespace vx;

namespace {

// Puts a label, a sound source and the counter on one object, so the counter can find both beside
// it. The scene is built with GlobalSettings, whose sound switch the tests turn off and on, but
// without a dialog canvas.
class SmoothCounterTest : public testscene::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        BuildScene(false);
        BuildScope build;
        SceneObject* o = SceneObject::CreateUI("Counter");
        label = o->AddComponent<Text>();
        tick = o->AddComponent<AudioSource>();
        // At 0.05 s the clip lasts 3 frames, short enough to be played several times within a
        // brief count.
        tick->clip = MakeClip("tick", 0.05f);
        counter = o->AddComponent<SmoothCounterUI>();
    }
    // Every distinct text shown, frame by frame, until it stops changing for a second.
    std::vector<std::string> Shown(int maxFrames) {
        std::vector<std::string> seen;
        // Only neighbouring repeats are merged, so a value that came back later would be listed
        // twice and spoil the comparison.
        for (int i = 0; i < maxFrames; ++i) {
            Frames(1);
            if (seen.empty() || seen.back() != label->text()) seen.push_back(label->text());
        }
        return seen;
    }
    Text* label = nullptr;
    AudioSource* tick = nullptr;
    SmoothCounterUI* counter = nullptr;
};

TEST_F(SmoothCounterTest, CountsDownThroughEveryValueInItsTime) {
    counter->AddToNumber(100, 80, 1.0f, false);
    auto seen = Shown(60);
    EXPECT_EQ(label->text(), "80");
    std::vector<std::string> want;
    // The list starts at 99 because the first frame has already moved: 100 - 20/60 is 99.67,
    // rounded down to 99. Each value then lasts about 3 of the 60 frames.
    for (int v = 99; v >= 80; --v) want.push_back(std::to_string(v));
    EXPECT_EQ(seen, want) << "rounded down while counting, one second for the whole run";
}

TEST_F(SmoothCounterTest, EndsAndSpeeds) {
    struct Case {
        float from, to, duration, timeScale;
        int frames;
        std::string after;
    } cases[] = {
        {0, 7.5f, 0.5f, 1.0f, 40, "7"},     // ends rounded down
        {250, 750, 1.0f, 1.0f, 30, "500"},  // half way in half the time
        {0, 1000, 1.0f, 0.3f, 60, "300"},   // 0.3 of its speed
        {0, 1000, 1.0f, 0.0f, 60, "0"},     // stands still at its start
        {0, 50, 0.0f, 1.0f, 2, "50"},       // no length: at the end at once
    };
    for (const Case& c : cases) {
        // Clearing the label keeps the text of the previous case from passing for this one's
        // result.
        label->SetText("");
        Time::timeScale = c.timeScale;
        // SetNumber counts from zero whatever was shown before: the third case follows one that
        // stopped at 500 and must still reach 300, which is 0.3 of 1000 after one second.
        if (c.from == 0)
            counter->SetNumber(c.to, c.duration, false);
        else
            counter->AddToNumber(c.from, c.to, c.duration, false);
        Frames(c.frames);
        EXPECT_EQ(label->text(), c.after) << c.from << " to " << c.to << " at " << c.timeScale;
    }
    Time::timeScale = 1.0f;
}

TEST_F(SmoothCounterTest, TicksWhileCountingAndOnlyWithSound) {
    counter->SetNumber(100, 1.0f, true);
    Frames(10);
    EXPECT_TRUE(tick->isPlaying());
    // Ten frames are about 0.17 s, longer than three lengths of the clip, so more than one play
    // must have begun.
    const int plays = tick->PlayCount();
    EXPECT_GT(plays, 1) << "a short tick plays again and again";
    Seconds(1.0);
    EXPECT_FALSE(tick->isPlaying()) << "stops at the end";

    Settings().isSoundEnabled = false;
    counter->SetNumber(100, 1.0f, true);
    Seconds(0.5);
    EXPECT_FALSE(tick->isPlaying());
    // Taken halfway through the silent count. The next 0.6 s run past its end, so neither the rest
    // of the count nor its finish may start a tick.
    const int silent = tick->PlayCount();
    Seconds(0.6);
    EXPECT_EQ(tick->PlayCount(), silent) << "a count started with sound off never ticks";

    Settings().isSoundEnabled = true;
    label->SetText("same");
    // With equal ends the counter writes no text and plays no tick, although sound is on again.
    counter->AddToNumber(40, 40, 1.0f, true);
    Seconds(0.5);
    EXPECT_EQ(label->text(), "same") << "equal ends show nothing new";
    EXPECT_EQ(tick->PlayCount(), silent);
}

TEST_F(SmoothCounterTest, RichLabelsCountAndLabelsWithoutTextDoNothing) {
    SceneObject* rich;
    SceneObject* bare;
    {
        BuildScope build;
        rich = SceneObject::CreateUI("Rich");
        rich->AddComponent<RichText>();
        rich->AddComponent<SmoothCounterUI>();
        bare = SceneObject::CreateUI("Bare");
        bare->AddComponent<SmoothCounterUI>();
    }
    // Started before the log is captured, so the warning below can only come from the object
    // without a label.
    rich->GetComponent<SmoothCounterUI>()->SetNumber(12, 0.2f, false);
    Log::Capture log;
    bare->GetComponent<SmoothCounterUI>()->SetNumber(12, 0.2f, false);
    EXPECT_TRUE(log.Contains("needs a text component"));
    Seconds(0.5);
    EXPECT_EQ(rich->GetComponent<RichText>()->text(), "12");
    // The refused count leaves the number at zero, even after more than its whole duration.
    EXPECT_EQ(bare->GetComponent<SmoothCounterUI>()->shownNumber(), 0.0f);
}

}  // namespace
