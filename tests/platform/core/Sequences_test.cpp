/*
 * Checks when coroutine sequences and scheduled calls resume, on game time and on real time. A
 * Runner's coroutines push a mark after each wait, and its plain methods count calls, so a test
 * advances a known number of 1/60 s frames and then reads marks, calls and repeats. The fixture
 * makes a new Runner on a reset engine for every test. Checks sit a few frames to either side of a
 * due time, so rounding in the summed frame times does not decide them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

using namespace vx;

namespace {

struct Runner : Component {
    std::vector<std::string> marks;
    int calls = 0;
    int repeats = 0;

    TimedSequence GameWait(float s) {
        co_await WaitForSeconds(s);
        marks.push_back("game");
    }
    TimedSequence RealWait(float s) {
        co_await WaitForRealSeconds(s);
        marks.push_back("real");
    }
    // Leaves a mark between one kind of wait and the next, so the marks show exactly which wait it
    // is held at.
    TimedSequence Steps() {
        marks.push_back("start");
        co_await NextFrame();
        marks.push_back("frame");
        co_await EndOfFrame();
        marks.push_back("end");
        co_await NextFixedStep();
        marks.push_back("fixed");
    }
    TimedSequence Inner() {
        marks.push_back("inner-begin");
        co_await WaitForSeconds(0.1f);
        marks.push_back("inner-end");
    }
    // Awaiting another sequence suspends this one until Inner has run to its end, its own wait
    // included.
    TimedSequence Outer() {
        co_await Inner();
        marks.push_back("outer");
    }
    // Stopping from inside does not cut the running code short: it goes on to its next wait and is
    // not resumed from there.
    TimedSequence StopsItself() {
        marks.push_back("a");
        StopAllSequences();
        co_await NextFrame();
        marks.push_back("never");
    }
    void Tick() { ++calls; }
    void Repeat() { ++repeats; }
};

class Sequences : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().Reset();
        r = SceneObject::Create("runner")->AddComponent<Runner>();
    }
    void TearDown() override { Engine::Get().Reset(); }
    // Frames until `seconds` of real time passed; returns the frame count.
    static int RunReal(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so 0.95 s gives 57 frames even if the product
        // comes out slightly below 57.
        int frames = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < frames; ++i) Engine::Get().Frame(1.0 / 60.0);
        return frames;
    }
    Runner* r = nullptr;
};

// Game-time waits follow the time scale; real-time waits do not.
TEST_F(Sequences, BothClocksAtTimeScales) {
    struct Case {
        float scale;
        // One game second divided by the scale: at 0.3 it takes about 3.33 real seconds.
        double realSecondsForGameWait;  // -1: never
    };
    for (Case c : {Case{1.0f, 1.0}, Case{0.3f, 1.0 / 0.3}, Case{0.0f, -1}}) {
        SCOPED_TRACE(c.scale);
        Engine::Get().Reset();
        // The reset destroyed the Runner made in SetUp, so r has to be replaced before use.
        r = SceneObject::Create("runner")->AddComponent<Runner>();
        Time::timeScale = c.scale;
        r->StartSequence(r->GameWait(1.0f));
        r->StartSequence(r->RealWait(1.0f));
        RunReal(0.95);
        EXPECT_TRUE(r->marks.empty());
        // Now at 63 frames, 1.05 s: the real wait is over at every scale, the game wait only at
        // scale 1.
        RunReal(0.1);
        ASSERT_FALSE(r->marks.empty());
        EXPECT_NE(std::find(r->marks.begin(), r->marks.end(), "real"), r->marks.end());
        if (c.scale == 1.0f) {
            EXPECT_EQ(r->marks.size(), 2u);
        } else if (c.realSecondsForGameWait < 0) {
            RunReal(10);
            EXPECT_EQ(r->marks.size(), 1u) << "game wait stands still at time scale 0";
        } else {
            // For scale 0.3 this stops at about 3.28 real seconds, or 0.985 game seconds. The 0.1
            // s that follows brings game time to about 1.015 s and ends the wait.
            RunReal(c.realSecondsForGameWait - 1.05 - 0.05);
            EXPECT_EQ(r->marks.size(), 1u);
            RunReal(0.1);
            EXPECT_EQ(r->marks.size(), 2u);
        }
    }
}

TEST_F(Sequences, FrameEndOfFrameAndFixedStepWaits) {
    Time::fixedDeltaTime = 1.0f / 60.0f;
    r->StartSequence(r->Steps());
    EXPECT_EQ(r->marks, (std::vector<std::string>{"start"})) << "runs at once to its first wait";
    Engine::Get().Frame(1.0 / 60.0);
    // next frame, then the end of that same frame
    EXPECT_EQ(r->marks, (std::vector<std::string>{"start", "frame", "end"}));
    Time::timeScale = 0.0f;
    Engine::Get().Frame(1.0 / 60.0);
    EXPECT_EQ(r->marks.size(), 3u) << "no fixed step at time scale 0";
    Time::timeScale = 1.0f;
    Engine::Get().Frame(1.0 / 60.0);
    EXPECT_EQ(r->marks.back(), "fixed");
}

// StartSequence runs through Outer into Inner up to its first wait before returning. A count of 0
// at the end shows that neither of the two is left behind.
TEST_F(Sequences, NestedSequenceRunsInside) {
    r->StartSequence(r->Outer());
    EXPECT_EQ(r->marks, (std::vector<std::string>{"inner-begin"}));
    RunReal(0.2);
    EXPECT_EQ(r->marks, (std::vector<std::string>{"inner-begin", "inner-end", "outer"}));
    EXPECT_EQ(r->RunningSequenceCount(), 0);
}

TEST_F(Sequences, StopAndEndWithComponentOrDeactivation) {
    r->StartSequence(r->GameWait(0.5f));
    SequenceId id = r->StartSequence(r->RealWait(0.5f));
    // Only the sequence with this id stops; the game wait started beside it still finishes.
    r->StopSequence(id);
    RunReal(1);
    EXPECT_EQ(r->marks, (std::vector<std::string>{"game"}));

    r->marks.clear();
    r->StartSequence(r->StopsItself());
    RunReal(0.1);
    EXPECT_EQ(r->marks, (std::vector<std::string>{"a"}));

    r->marks.clear();
    r->StartSequence(r->GameWait(0.5f));
    // Off and on with no frame between: the sequence ends at the moment of deactivation, and
    // activating again does not revive it.
    r->sceneObject()->SetActive(false);
    r->sceneObject()->SetActive(true);
    RunReal(1);
    EXPECT_TRUE(r->marks.empty()) << "deactivating the object ends its sequences";

    // Outer is suspended inside Inner when its owner is destroyed, so both coroutine frames have
    // to be released together.
    r->StartSequence(r->Outer());
    Destroy(r->sceneObject());
    RunReal(1);  // ASan: the nested frames go with the component
}

// The first repeat comes after 0.1 s and the next ones every 0.25 s, which gives the due times
// noted beside the checks.
TEST_F(Sequences, ScheduledCallsOnceAndRepeatingInGameTime) {
    r->Invoke(&Runner::Tick, 0.5f);
    r->InvokeRepeating(&Runner::Repeat, 0.1f, 0.25f);
    RunReal(0.45);
    EXPECT_EQ(r->calls, 0);
    EXPECT_EQ(r->repeats, 2);  // 0.1, 0.35
    Time::timeScale = 0.0f;
    RunReal(5);
    EXPECT_EQ(r->calls, 0) << "game time stands still";
    Time::timeScale = 1.0f;
    RunReal(0.1);  // game time 0.55
    EXPECT_EQ(r->calls, 1);
    EXPECT_EQ(r->repeats, 2);
    RunReal(1);  // 1.55: 0.6, 0.85, 1.1, 1.35
    EXPECT_EQ(r->calls, 1);
    EXPECT_EQ(r->repeats, 6);
    // Scheduled calls go on while the object is inactive; they end only with it.
    r->sceneObject()->SetActive(false);
    RunReal(0.5);  // 1.6, 1.85
    EXPECT_EQ(r->repeats, 8);
    // After the destroy r dangles, so the last check goes through the Ref.
    Ref<Runner> ref(r);
    Destroy(r->sceneObject());
    RunReal(1);
    EXPECT_FALSE(ref);
}

TEST_F(Sequences, CallsByExposedName) {
    // Invoke by name finds only operations exposed beforehand; an unknown name is logged at once.
    r->ExposeOperation("Tick", &Runner::Tick);
    r->Invoke("Tick", 0.2f);
    Log::Capture log;
    r->Invoke("Missing", 0.2f);
    EXPECT_TRUE(log.Contains("no operation named 'Missing'"));
    RunReal(0.25);
    EXPECT_EQ(r->calls, 1);
    // Runs the operation immediately, so the count rises without another frame.
    EXPECT_TRUE(r->CallOperation("Tick"));
    EXPECT_EQ(r->calls, 2);
}

TEST_F(Sequences, ManyCallsPerFrameEachOnce) {
    // Every frame schedules a call 0.2 s later, as a hole pull does.
    struct Puller : Component {
        int released = 0;
        int frames = 0;
        void Release() { ++released; }
        void Update() override {
            // The post-increment schedules a call in the first 30 updates and in none after them.
            if (frames++ < 30) Invoke(&Puller::Release, 0.2f);
        }
    };
    auto* p = SceneObject::Create("puller")->AddComponent<Puller>();
    // 30 frames. A 0.2 s delay is 12 frames, so the calls made in frames 1 to 18 have come due by
    // frame 30.
    RunReal(0.5);
    EXPECT_EQ(p->released, 18);  // frames 1..30 due by 0.2 s after each; those up to 0.3 s
    RunReal(1);
    EXPECT_EQ(p->released, 30);
}

}  // namespace
