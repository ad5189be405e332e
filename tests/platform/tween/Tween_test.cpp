#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenShortcuts.h"

using namespace vx;

namespace {

// Stand-ins for the UI, render and audio classes the shortcuts are written against.
struct FakeImage : Component {
    Color color = Color::White();
};
struct FakeAudio : Component {
    float volume = 1.0f;
};
struct FakeMixer : Component {
    std::map<std::string, float> params;
    // An unknown name returns false and leaves out untouched, while SetFloat creates the entry.
    // The "Missing" case in ComponentMemberShortcuts depends on this pair.
    bool GetFloat(const std::string& name, float& out) {
        auto it = params.find(name);
        if (it == params.end()) return false;
        out = it->second;
        return true;
    }
    bool SetFloat(const std::string& name, float v) {
        params[name] = v;
        return true;
    }
};
struct FakeScroll : Component {
    float verticalNormalizedPosition = 1.0f;
};
struct FakeScrollWithAccessors : Component {
    // The same quantity as in FakeScroll, but reached through a getter and a clamping setter, so
    // the scroll shortcut is tried on both shapes.
    float verticalNormalizedPosition() const { return v; }
    void SetVerticalNormalizedPosition(float value) { v = std::clamp(value, 0.0f, 1.0f); }
    float v = 1.0f;
};

static_assert(HasColorMember<FakeImage> && !HasColorMember<FakeAudio>);
static_assert(HasVolumeMember<FakeAudio> && HasFloatParameters<FakeMixer>);
static_assert(HasVerticalPositionMember<FakeScroll>);
static_assert(HasVerticalPositionAccessors<FakeScrollWithAccessors>);

// A plain float with counts of what the tween did to it.
struct Probe {
    float value = 0.0f;
    // Counts calls of the setter, so a write that leaves the value unchanged still shows.
    int sets = 0;
    int updates = 0;
    int completes = 0;
};

// The callbacks hold p by reference, so the Probe must outlive any frame in which the tween runs.
// Linear easing keeps expected values easy to work out: 0 to 10 over 1 s stands at 5 after 30
// frames. Setting OnUpdate or OnComplete again on the result replaces the counter, so such a
// callback has to count for itself. The target is optional and ties the tween to an object for
// Kill and for destruction.
TweenPtr Track(Probe& p, float end, float duration, Object* target = nullptr) {
    return Tweening::To([&p] { return p.value; },
                        [&p](float v) {
                            p.value = v;
                            ++p.sets;
                        },
                        end, duration, target)
        ->SetEase(Ease::Linear)
        ->OnUpdate([&p] { ++p.updates; })
        ->OnComplete([&p] { ++p.completes; });
}

class Tweens : public ::testing::Test {
protected:
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }

    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Get().Frame(1.0 / 60);
    }
    // Rounds to whole frames, so 0.25 s is 15 of them. Truncating could lose a frame when the
    // product lands just under a whole number.
    static void Seconds(double s) { Step(static_cast<int>(std::lround(s * 60))); }
};

// Taken from the world rotation; the tests expect 210 here for a turn past half, not -150.
float Yaw(const Transform* t) {
    return ToEulerDegrees(t->rotation()).y;
}

bool Near(const Vector2& a, const Vector2& b) {
    return glm::length(a - b) < 1e-3f;
}

// q and -q are the same rotation, hence the absolute value of the dot product. That product is the
// cosine of half the angle between them, so the default tolerance lets through about 1.6 degrees.
// Both are normalized first, because a length other than 1 would shift the result.
bool SameRotation(const Quaternion& a, const Quaternion& b, float tol = 1e-4f) {
    return std::fabs(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))) - 1.0f) < tol;
}

// ---------------------------------------------------------------- ease curves

TEST(EaseCurves, EndsAndKnownPoints) {
    const Ease all[] = {Ease::Linear,  Ease::InQuad,   Ease::OutQuad,    Ease::InOutQuad,
                        Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, Ease::InOutExpo,
                        Ease::InCirc,  Ease::OutCirc,  Ease::InOutCirc,  Ease::OutBounce};
    for (Ease e : all) {
        SCOPED_TRACE(EaseName(e));
        EXPECT_FLOAT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(Evaluate(e, 1.0f), 1.0f);
        // Progress outside 0 to 1 is held at the nearer end, so a frame that overshoots the
        // duration cannot overshoot the value.
        EXPECT_FLOAT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_FLOAT_EQ(Evaluate(e, 1.5f), 1.0f);
        Ease parsed;
        // An assertion, not an expectation: parsed has no initial value and must not be read if
        // parsing fails.
        ASSERT_TRUE(ParseEase(EaseName(e), parsed));
        EXPECT_EQ(parsed, e);
    }
    struct Point {
        Ease ease;
        float t, expected;
    };
    // The in-out rows sample both halves, which use different formulas. InOutQuad at 0.25 is 2 *
    // 0.25^2 = 0.125, and at 0.75 it is 1 - 2 * 0.25^2 = 0.875. OutBounce at 0.5 falls in the
    // second arc, centred on 1.5/2.75: 7.5625 * 0.04545^2 + 0.75 = 0.765625.
    const Point points[] = {
        {Ease::Linear, 0.5f, 0.5f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.5f, 0.5f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InOutQuart, 0.75f, 0.96875f},
        {Ease::InOutExpo, 0.5f, 0.5f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InOutExpo, 0.75f, 0.984375f},
        {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InOutCirc, 0.5f, 0.5f},
        {Ease::InOutCirc, 0.25f, (1.0f - std::sqrt(0.75f)) / 2},
        {Ease::OutBounce, 0.5f, 0.765625f},
        // The bounce touches 1 at the end of each arc.
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
        {Ease::OutBounce, 2.0f / 2.75f, 1.0f},
        {Ease::OutBounce, 2.5f / 2.75f, 1.0f},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(std::string(EaseName(p.ease)) + " at " + std::to_string(p.t));
        EXPECT_NEAR(Evaluate(p.ease, p.t), p.expected, 1e-5f);
    }
    EXPECT_EQ(Ease::Default, Ease::OutQuad);
}

// ---------------------------------------------------------------- timing

TEST_F(Tweens, StartsOnTheNextFrameFromTheValueThenAndCompletesOnce) {
    Probe p;
    TweenPtr t = Track(p, 10.0f, 1.0f);
    p.value = 4.0f;  // changed after creation: the start is read on the first update
    EXPECT_EQ(Tweening::ActiveCount(), 1);
    Seconds(0.5);
    // Halfway from 4 to 10. A start read at creation would have been 0 and given 5.
    EXPECT_NEAR(p.value, 7.0f, 1e-3f);
    EXPECT_TRUE(t->IsPlaying());
    EXPECT_NEAR(t->Elapsed(), 0.5f, 1e-4f);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(p.value, 10.0f);
    EXPECT_EQ(p.completes, 1);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(Tweening::ActiveCount(), 0);
    // Remembered so that ten more frames can show that an ended tween no longer writes.
    int sets = p.sets;
    Step(10);
    EXPECT_EQ(p.sets, sets);
    EXPECT_EQ(p.completes, 1);
    // One update callback per write, the final write included.
    EXPECT_EQ(p.updates, p.sets);

    Probe instant;
    // A duration of zero must not divide by zero: the first frame writes the end value and
    // completes.
    Track(instant, 3.0f, 0.0f);
    Step();
    EXPECT_EQ(instant.value, 3.0f);
    EXPECT_EQ(instant.completes, 1);
}

// Makes its tween from inside a frame, once only; without the flag each later frame would add
// another tween on the same Probe.
struct MakesTweenInUpdate : Component {
    Probe* probe = nullptr;
    bool made = false;
    void Update() override {
        if (made) return;
        made = true;
        // 60 over one second is 1 per frame, so the value tells how many frames were applied.
        Track(*probe, 60.0f, 1.0f);
    }
};

TEST_F(Tweens, MadeDuringAFrameWaitsForTheNext) {
    Probe p;
    SceneObject::Create("maker")->AddComponent<MakesTweenInUpdate>()->probe = &p;
    Step();  // Update makes the tween; the animate phase of this frame leaves it alone
    EXPECT_EQ(p.sets, 0);
    Step();
    EXPECT_EQ(p.sets, 1);
    EXPECT_NEAR(p.value, 1.0f, 1e-3f);
}

TEST_F(Tweens, DelayHoldsTheStartBack) {
    Probe p;
    TweenPtr t = Track(p, 10.0f, 1.0f)->SetDelay(0.5f);
    Seconds(0.25);
    EXPECT_EQ(p.sets, 0);
    EXPECT_FALSE(t->IsStarted());
    p.value = 2.0f;  // the start is what the value is once the delay is over
    Seconds(0.25);
    Seconds(0.5);
    // The second quarter second used up the delay, and half of the run from 2 to 10 gives 2 + 8 *
    // 0.5 = 6.
    EXPECT_NEAR(p.value, 6.0f, 1e-2f);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(p.value, 10.0f);
    EXPECT_EQ(p.completes, 1);
}

TEST_F(Tweens, RealTimeTweensIgnoreTheTimeScale) {
    Probe scaled, real;
    Track(scaled, 10.0f, 1.0f);
    Track(real, 10.0f, 1.0f)->SetUpdate(true);
    // At scale zero no game time passes, so the tween made without SetUpdate(true) must stay at
    // its start, while the other runs on frame time.
    Time::timeScale = 0.0f;
    Seconds(0.5);
    EXPECT_EQ(scaled.value, 0.0f);
    EXPECT_NEAR(real.value, 5.0f, 1e-3f);
    Seconds(0.5);
    EXPECT_EQ(real.completes, 1);
    EXPECT_EQ(scaled.completes, 0);
}

TEST_F(Tweens, SlowMotionStretchesScaledTweens) {
    Probe p;
    Track(p, 10.0f, 1.0f);
    Time::timeScale = 0.3f;
    Seconds(1.0);
    // 60 frames at 0.3 are 0.3 s of game time, so 3 of the 10.
    EXPECT_NEAR(p.value, 3.0f, 1e-2f);
    Step(130);  // 190 frames: 0.95 s of game time
    EXPECT_EQ(p.completes, 0);
    Step(11);  // 201 frames: just over 1 s of game time
    EXPECT_EQ(p.completes, 1);
    EXPECT_FLOAT_EQ(p.value, 10.0f);
}

// ---------------------------------------------------------------- loops

TEST_F(Tweens, LoopsRestartYoyoAndIncrement) {
    struct Sample {
        double at;  // seconds since the first frame
        float value;
    };
    // endValue follows from the loop type: a yoyo with an even number of legs ends back at 0 and
    // with an odd number at 10, while three incremental loops pile up to 30. Loops here count
    // single legs, so a yoyo there and back is 2.
    struct Case {
        const char* name;
        LoopType type;
        int loops;
        Ease ease;
        double endsAt;  // < 0: never
        float endValue;
        // Times must ascend, since the loop below steps only the gap between one sample and the
        // next. In the eased yoyo, 1.25 s is a quarter into the way back, so the curve is read at
        // 0.75: 10 * 0.75^2 = 5.625. Easing the return leg afresh would give 9.375.
        std::vector<Sample> samples;
    };
    // clang-format off
    const Case cases[] = {
        {"restart",             LoopType::Restart,     3,  Ease::Linear, 3.0,  10.0f,
         {{0.5, 5.0f}, {1.5, 5.0f}, {2.25, 2.5f}}},
        {"yoyo there and back", LoopType::Yoyo,        2,  Ease::Linear, 2.0,  0.0f,
         {{0.5, 5.0f}, {1.25, 7.5f}, {1.75, 2.5f}}},
        // The way back plays the curve backwards.
        {"yoyo eased",          LoopType::Yoyo,        2,  Ease::InQuad, 2.0,  0.0f,
         {{0.5, 2.5f}, {1.25, 5.625f}}},
        {"yoyo three legs",     LoopType::Yoyo,        3,  Ease::Linear, 3.0,  10.0f,
         {{1.5, 5.0f}, {2.5, 5.0f}}},
        {"incremental",         LoopType::Incremental, 3,  Ease::Linear, 3.0,  30.0f,
         {{0.5, 5.0f}, {1.5, 15.0f}, {2.5, 25.0f}}},
        {"endless yoyo",        LoopType::Yoyo,        -1, Ease::Linear, -1.0, 0.0f,
         {{0.5, 5.0f}, {1.5, 5.0f}, {9.25, 7.5f}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture resets once per test, not per case. A tween left over from one case would go
        // on using that case's Probe after it is gone.
        Engine::Get().Reset();
        Probe p;
        TweenPtr t = Track(p, 10.0f, 1.0f)->SetEase(c.ease)->SetLoops(c.loops, c.type);
        double now = 0.0;
        for (const Sample& s : c.samples) {
            Seconds(s.at - now);
            now = s.at;
            EXPECT_NEAR(p.value, s.value, 1e-3f) << "at " << s.at;
            EXPECT_EQ(p.completes, 0);
        }
        if (c.endsAt < 0) {
            // Thirty more legs without an end or a completion.
            Seconds(30.0);
            EXPECT_TRUE(t->IsActive());
            EXPECT_EQ(p.completes, 0);
            continue;
        }
        // Stops one frame short, so that the single step after it pins the end to an exact frame.
        // For the first case that is 44 frames from 2.25 s, then one more.
        Seconds(c.endsAt - now - 1.0 / 60);
        EXPECT_TRUE(t->IsActive());
        Step();
        EXPECT_FALSE(t->IsActive());
        EXPECT_FLOAT_EQ(p.value, c.endValue);
        EXPECT_EQ(p.completes, 1);
        EXPECT_EQ(t->CompletedLoops(), c.loops);
    }
}

TEST_F(Tweens, CompletingAnEndlessLoopEndsTheLegUnderWay) {
    Probe yoyo, inc;
    TweenPtr a = Track(yoyo, 10.0f, 1.0f)->SetLoops(-1, LoopType::Yoyo);
    TweenPtr b = Track(inc, 10.0f, 1.0f)->SetLoops(-1, LoopType::Incremental);
    Seconds(1.25);  // yoyo on its way back; incremental in its second loop
    a->Complete();
    b->Kill(true);
    // The yoyo's second leg runs from 10 to 0 and the second incremental loop from 10 to 20. With
    // no last loop to jump to, the end of the current leg is the result, and completion still
    // fires once.
    EXPECT_FLOAT_EQ(yoyo.value, 0.0f);
    EXPECT_FLOAT_EQ(inc.value, 20.0f);
    EXPECT_EQ(yoyo.completes, 1);
    EXPECT_EQ(inc.completes, 1);
}

// ---------------------------------------------------------------- control

TEST_F(Tweens, KillLeavesTheValueOrCompletesIt) {
    Probe left, done, early;
    TweenPtr a = Track(left, 10.0f, 1.0f);
    TweenPtr b = Track(done, 10.0f, 1.0f);
    TweenPtr c = Track(early, 10.0f, 1.0f)->SetDelay(5.0f);
    Seconds(0.5);
    // Without the argument, Kill neither moves the value nor fires the completion callback.
    a->Kill();
    b->Kill(true);
    c->Kill(true);  // not yet started: reads its start, then jumps to the end
    EXPECT_NEAR(left.value, 5.0f, 1e-3f);
    EXPECT_EQ(left.completes, 0);
    EXPECT_FLOAT_EQ(done.value, 10.0f);
    EXPECT_EQ(done.completes, 1);
    EXPECT_FLOAT_EQ(early.value, 10.0f);
    EXPECT_EQ(early.completes, 1);
    EXPECT_EQ(Tweening::ActiveCount(), 0);
    b->Kill(true);  // once ended, nothing more
    EXPECT_EQ(done.completes, 1);
    Step(60);
    EXPECT_NEAR(left.value, 5.0f, 1e-3f);
}

TEST_F(Tweens, KillByTargetEndsOnlyThatTargetsTweens) {
    auto* img = SceneObject::Create("img")->AddComponent<FakeImage>();
    auto* other = SceneObject::Create("other")->AddComponent<FakeImage>();
    int completes = 0;
    DOColor(img, Color::Red(), 1.0f)->OnComplete([&] { ++completes; });
    DOFade(img, 0.0f, 1.0f)->SetEase(Ease::Linear);
    DOFade(other, 0.0f, 1.0f)->SetEase(Ease::Linear);
    Seconds(0.5);
    EXPECT_TRUE(Tweening::IsTweening(img));
    // Returns how many tweens it ended: the colour and the fade, both on img.
    EXPECT_EQ(Tweening::Kill(img), 2);
    EXPECT_FALSE(Tweening::IsTweening(img));
    EXPECT_TRUE(Tweening::IsTweening(other));
    EXPECT_EQ(completes, 0);
    // Compared a second later to show that neither tween still writes to the colour.
    Color frozen = img->color;
    Seconds(1.0);
    EXPECT_EQ(img->color, frozen);
    EXPECT_FLOAT_EQ(other->color.a, 0.0f);

    DOColor(img, Color::Black(), 1.0f)->OnComplete([&] { ++completes; });
    Step();
    // With true, the colour jumps to the end after a single frame and the completion callback
    // runs.
    EXPECT_EQ(Tweening::Kill(img, true), 1);
    EXPECT_EQ(img->color, Color::Black());
    EXPECT_EQ(completes, 1);
}

TEST_F(Tweens, PausePlayAndGoto) {
    Probe p;
    TweenPtr t = Track(p, 10.0f, 1.0f)->SetLoops(3, LoopType::Restart);
    Seconds(0.5);
    t->Pause();
    EXPECT_FALSE(t->IsPlaying());
    Seconds(1.0);
    EXPECT_NEAR(p.value, 5.0f, 1e-3f);
    t->Play();
    // The paused second is not made up: 0.5 s before the pause plus 0.25 s after it gives 7.5.
    Seconds(0.25);
    EXPECT_NEAR(p.value, 7.5f, 1e-3f);

    t->Goto(0.25f);  // applies at once and pauses
    EXPECT_NEAR(p.value, 2.5f, 1e-4f);
    EXPECT_FALSE(t->IsPlaying());
    Seconds(0.5);
    EXPECT_NEAR(p.value, 2.5f, 1e-4f);

    t->Goto(2.5f, true);  // loops counted: halfway through the third
    EXPECT_NEAR(p.value, 5.0f, 1e-4f);
    EXPECT_EQ(t->CompletedLoops(), 2);
    EXPECT_TRUE(t->IsPlaying());
    Seconds(0.25);
    EXPECT_NEAR(p.value, 7.5f, 1e-3f);
    // Jumping over whole loops with Goto does not count as completing the tween.
    EXPECT_EQ(p.completes, 0);

    t->Goto(3.0f);  // the end of the last loop completes it
    EXPECT_FLOAT_EQ(p.value, 10.0f);
    EXPECT_EQ(p.completes, 1);
    EXPECT_FALSE(t->IsActive());
}

TEST_F(Tweens, GotoWithinAnEndlessLoopResumesFromThere) {
    // A scroll that restarts forever, moved to where the player let go.
    auto* view = SceneObject::Create("view")->AddComponent<FakeScroll>();
    const float time = 10.0f;
    TweenPtr t = DOVerticalNormalizedPos(view, 0.0f, time)
                     ->SetEase(Ease::Linear)
                     ->SetLoops(-1, LoopType::Restart);
    // Two full passes of 10 s and 3 s of the third, so the position is 1 - 0.3 = 0.7.
    Seconds(23.0);
    EXPECT_NEAR(view->verticalNormalizedPosition, 0.7f, 1e-3f);
    t->Pause();
    view->verticalNormalizedPosition = 0.4f;  // dragged
    float p = std::clamp(view->verticalNormalizedPosition, 0.0f, 1.0f);
    // Turns the dragged position into time: two finished loops give 20 s, and a position of 0.4
    // lies 6 s into a pass from 1 to 0, so it goes to 26 s. The tween keeps its first start of 1;
    // were it read anew from 0.4, the position would jump.
    t->Goto(static_cast<float>(t->CompletedLoops()) * time + (1.0f - p) * time, true);
    EXPECT_NEAR(view->verticalNormalizedPosition, 0.4f, 1e-4f);
    Seconds(1.0);
    EXPECT_NEAR(view->verticalNormalizedPosition, 0.3f, 1e-3f);
}

// ---------------------------------------------------------------- targets

TEST_F(Tweens, DestroyedTargetIsNeverTouchedAgain) {
    SceneObject* obj = SceneObject::Create("obj");
    auto* img = obj->AddComponent<FakeImage>();
    Probe p;
    // The target is a component, while the object that owns it is what gets destroyed; the tween
    // must end all the same.
    Track(p, 10.0f, 1.0f, img);
    DOFade(img, 0.0f, 1.0f);
    DOMove(obj->transform(), Vector3(5, 0, 0), 1.0f);
    // Endless on purpose: it could not run out by itself, so the active count of zero below shows
    // that destruction removed it.
    DOLocalRotate(obj->transform(), Vector3(0, 0, 90), 1.0f)
        ->SetRelative()
        ->SetLoops(-1, LoopType::Incremental);
    Seconds(0.5);
    int sets = p.sets;
    Destroy(obj);  // marked now, gone at the end of the frame
    EXPECT_EQ(p.sets, sets);
    // The frame that removes the object must not write one last time.
    Step();
    EXPECT_EQ(p.sets, sets);
    EXPECT_EQ(Tweening::ActiveCount(), 0);
    Seconds(1.0);
    EXPECT_EQ(p.sets, sets);
    EXPECT_EQ(p.completes, 0);
}

TEST_F(Tweens, KillCompleteOfAGoneTargetDoesNothing) {
    SceneObject* obj = SceneObject::Create("obj");
    Probe p;
    TweenPtr t = Track(p, 10.0f, 1.0f, obj);
    Step();
    int sets = p.sets;
    Destroy(obj);
    Step();  // freed
    // The handle keeps the tween itself alive, so the calls are valid. On a live target this would
    // write 10 and complete; here neither the setter nor the callback may run.
    t->Kill(true);
    t->Goto(0.5f);
    EXPECT_EQ(p.sets, sets);
    EXPECT_EQ(p.completes, 0);
}

TEST_F(Tweens, NullTargetGivesAnEndedTween) {
    // The shortcut returns an ended tween rather than a null pointer, so the chained calls need no
    // check by the caller.
    TweenPtr t = DOMove(nullptr, Vector3(1, 2, 3), 1.0f)->SetEase(Ease::OutBounce)->SetLoops(2);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->IsActive());
    // A bare nullptr has no component type from which the template could be deduced, hence the
    // cast.
    EXPECT_FALSE(DOFade(static_cast<FakeImage*>(nullptr), 0.0f, 1.0f)->IsActive());
    EXPECT_EQ(Tweening::ActiveCount(), 0);
    // Nothing is expected beyond these calls returning: an ended tween takes them without effect.
    t->Complete();
    t->Goto(0.5f, true);
    Step();
}

TEST_F(Tweens, EngineResetDropsEveryTween) {
    Probe p;
    Track(p, 10.0f, 1.0f);
    // One tween on game time and one on real time, since a reset has to drop both kinds.
    Track(p, 10.0f, 1.0f)->SetUpdate(true);
    Step();
    Engine::Get().Reset();
    EXPECT_EQ(Tweening::ActiveCount(), 0);
    int sets = p.sets;
    Seconds(1.0);
    EXPECT_EQ(p.sets, sets);
    EXPECT_EQ(p.completes, 0);
}

// ---------------------------------------------------------------- callbacks

TEST_F(Tweens, CallbacksMayKillAndMakeTweens) {
    SceneObject* obj = SceneObject::Create("obj");
    // The tweens to be killed last 5 s, so within the half second below none of them can end by
    // itself.
    Probe first, sibling, unrelated, follow, killedInUpdate, completedByOther;
    TweenPtr self;
    TweenPtr follower;
    TweenPtr other = Track(completedByOther, 10.0f, 5.0f);
    // Replaces Track's own completion callback, so it must count for itself; were both kept, the
    // count would be 2. self and follower are captured by reference because they are assigned only
    // after the lambda is made or once it runs.
    self = Track(first, 10.0f, 0.5f, obj)->OnComplete([&] {
        ++first.completes;
        self->Kill(true);     // itself: already over
        Tweening::Kill(obj);  // its own target's others
        other->Kill(true);    // another one, completing it from in here
        follower = Track(follow, 1.0f, 1.0f);
    });
    Track(sibling, 10.0f, 5.0f, obj);
    Track(unrelated, 10.0f, 5.0f);
    TweenPtr quitter = Track(killedInUpdate, 10.0f, 5.0f);
    // The kill in the third update takes effect at once, so the setter count stays at 3.
    quitter->OnUpdate([&] {
        ++killedInUpdate.updates;
        if (killedInUpdate.updates == 3) quitter->Kill();
    });
    Seconds(0.5);
    EXPECT_EQ(first.completes, 1);
    EXPECT_EQ(sibling.completes, 0);
    EXPECT_FALSE(Tweening::IsTweening(obj));
    EXPECT_EQ(completedByOther.completes, 1);
    EXPECT_FLOAT_EQ(completedByOther.value, 10.0f);
    EXPECT_EQ(killedInUpdate.sets, 3);
    ASSERT_TRUE(follower);
    EXPECT_EQ(follow.sets, 0);  // made inside this frame's update
    Step();
    EXPECT_EQ(follow.sets, 1);
    EXPECT_EQ(Tweening::ActiveCount(), 2);  // unrelated and follower

    // Everything at once, from a completion.
    Probe last;
    // KillAll ends tweens where they stand, without completing them, so unrelated stays short of
    // 10.
    Track(last, 1.0f, 0.1f)->OnComplete([] { Tweening::KillAll(); });
    Seconds(0.2);
    EXPECT_EQ(Tweening::ActiveCount(), 0);
    EXPECT_LT(unrelated.value, 10.0f);
}

TEST_F(Tweens, EndedTweenLetsGoOfItsCallbacks) {
    // A callback holding its own tween is the usual cycle; ending must break it.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    std::weak_ptr<Tween> weak;
    {
        Probe p;
        TweenPtr t = Track(p, 1.0f, 0.1f);
        // The tween owns the callback and the callback owns the tween through t, so reference
        // counts alone would never reach zero. token goes along to show when the lambda is
        // destroyed.
        t->OnUpdate([t, token] { ++*token; });
        weak = t;
        // Leaves the copy in the lambda as the last owner, so watch expires exactly when the
        // callback is let go.
        token.reset();
        Seconds(0.2);
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(weak.expired());
}

// ---------------------------------------------------------------- shortcuts

TEST_F(Tweens, TransformShortcutsReachTheirEnds) {
    SceneObject* parent = SceneObject::Create("parent");
    parent->transform()->SetPosition(Vector3(10, 0, 0));
    parent->transform()->SetLocalScale(Vector3(2, 2, 2));
    SceneObject* child = SceneObject::Create("child", parent);
    Transform* c = child->transform();
    SceneObject* other = SceneObject::Create("other");
    Transform* o = other->transform();

    // World coordinates, although the child sits under a parent that is moved and scaled.
    DOMove(c, Vector3(1, 2, 3), 0.5f);
    DOLocalMoveY(o, 4.0f, 0.5f);
    // Runs beside the Y tween on the same object and ends earlier. Each must write its own axis
    // only, or one would undo the other.
    DOLocalMoveX(o, -1.0f, 0.25f);
    DOScale(o, 3.0f, 0.5f)->SetEase(Ease::OutBounce);
    DORotate(c, Vector3(0, 90, 0), 0.5f);
    Seconds(0.5);
    EXPECT_NEAR(glm::length(c->position() - Vector3(1, 2, 3)), 0.0f, 1e-4f);
    EXPECT_EQ(o->localPosition(), Vector3(-1, 4, 0));
    EXPECT_EQ(o->localScale(), Vector3(3, 3, 3));
    EXPECT_TRUE(SameRotation(c->rotation(), EulerDegrees(0, 90, 0)));

    DOLocalMove(c, Vector3(0, 1, 0), 0.5f);
    DOScale(c, Vector3(1, 2, 3), 0.5f);
    DORotateQuaternion(o, AngleAxisDegrees(90, Vector3(1, 0, 0)), 1.0f)->SetEase(Ease::Linear);
    Seconds(0.5);
    EXPECT_EQ(c->localPosition(), Vector3(0, 1, 0));
    // The parent's scale of 2 and its offset apply: local (0, 1, 0) becomes (10, 2, 0) in the
    // world.
    EXPECT_NEAR(glm::length(c->position() - Vector3(10, 2, 0)), 0.0f, 1e-4f);
    EXPECT_EQ(c->localScale(), Vector3(1, 2, 3));
    // Halfway along the shortest arc.
    EXPECT_TRUE(SameRotation(o->rotation(), AngleAxisDegrees(45, Vector3(1, 0, 0))));
}

TEST_F(Tweens, RelativeRotationsAddAnglesBeyondHalfATurn) {
    Transform* gate = SceneObject::Create("gate")->transform();
    gate->SetEulerAngles(Vector3(0, 30, 0));
    // A quarter turn about the vertical axis per entry.
    DORotate(gate, Vector3(0, 90, 0), 0.5f)->SetRelative();
    Seconds(0.5);
    EXPECT_NEAR(Yaw(gate), 120.0f, 1e-2f);
    // The start is read afresh, so the second turn adds to where the first one ended: 30 + 90 + 90
    // = 210.
    DORotate(gate, Vector3(0, 90, 0), 0.5f)->SetRelative();
    Seconds(0.5);
    EXPECT_NEAR(Yaw(gate), 210.0f, 1e-2f);

    // A full turn is not "no turn".
    Transform* wheel = SceneObject::Create("wheel")->transform();
    // As quaternions, start and end would be equal and nothing would move. Angles are interpolated
    // instead, so halfway through the wheel stands at 180.
    DORotate(wheel, Vector3(0, 360, 0), 1.0f)->SetRelative()->SetEase(Ease::Linear);
    Seconds(0.5);
    EXPECT_NEAR(Yaw(wheel), 180.0f, 1e-2f);

    // A steady spin: +1 degree about local z every 0.05 s, incremental, forever.
    Transform* spinner = SceneObject::CreateUI("spinner")->transform();
    // One loop is three frames, so 1 s holds 20 loops and adds 20 degrees; ten more seconds bring
    // it to 220. Each loop must carry on from the end of the last, or the angle would keep falling
    // back to its start.
    TweenPtr spin = DOLocalRotate(spinner, Vector3(0, 0, 1), 0.05f)
                        ->SetRelative()
                        ->SetEase(Ease::Linear)
                        ->SetLoops(-1, LoopType::Incremental);
    Seconds(1.0);
    EXPECT_NEAR(spinner->localEulerAngles().z, 20.0f, 0.05f);
    Seconds(10.0);
    EXPECT_NEAR(spinner->localEulerAngles().z, 220.0f, 0.1f);
    EXPECT_TRUE(spin->IsActive());
}

TEST_F(Tweens, LookAtAboutTheVerticalAxisOnlyChangesYaw) {
    Transform* turret = SceneObject::Create("turret")->transform();
    turret->SetPosition(Vector3(1, 0, 1));
    turret->SetEulerAngles(Vector3(20, 10, 5));
    // Read back rather than taken from the literals, so the comparison uses the same conversion
    // from quaternion to angles as the later readings.
    const Vector3 before = turret->eulerAngles();
    DOLookAt(turret, Vector3(6, 3, 6), 0.5f, AxisConstraint::Y);
    Seconds(0.25);
    Vector3 mid = turret->eulerAngles();
    EXPECT_NEAR(mid.x, before.x, 1e-2f);
    EXPECT_NEAR(mid.z, before.z, 1e-2f);
    EXPECT_GT(mid.y, before.y);
    Seconds(0.25);
    Vector3 after = turret->eulerAngles();
    EXPECT_NEAR(after.x, before.x, 1e-2f);
    EXPECT_NEAR(after.z, before.z, 1e-2f);
    // From (1, 0, 1) to (6, 3, 6) is (5, 3, 5). The height plays no part about Y, and equal x and
    // z give 45 degrees.
    EXPECT_NEAR(after.y, 45.0f, 1e-2f);

    // Unconstrained, forward ends up on the point.
    Transform* eye = SceneObject::Create("eye")->transform();
    DOLookAt(eye, Vector3(0, 5, 5), 0.5f);
    Seconds(0.5);
    EXPECT_NEAR(glm::length(eye->forward() - glm::normalize(Vector3(0, 1, 1))), 0.0f, 1e-4f);
}

TEST_F(Tweens, RectangleShortcuts) {
    RectTransform* r = SceneObject::CreateUI("panel")->rectTransform();
    ASSERT_TRUE(r);
    r->sizeDelta = Vector2(250, 300);
    const Vector2 max = r->offsetMax();
    // Passing the present y keeps the bottom edge still, so only the left edge moves. The opposite
    // corner has to stay where it is, which means the rectangle widens.
    DOOffsetMin(r, Vector2(-500, r->offsetMin().y), 0.7f);
    Seconds(0.7);
    EXPECT_TRUE(Near(r->offsetMin(), Vector2(-500, -150)));
    EXPECT_TRUE(Near(r->offsetMax(), max));

    // Runs together with the position tween below: size and position are separate fields, so
    // neither disturbs the other.
    DOSizeDelta(r, Vector2(r->sizeDelta.x, 225), 0.6f)->SetEase(Ease::OutBounce);
    DOAnchorPos(r, Vector2(7, 8), 0.6f);
    Seconds(0.6);
    EXPECT_FLOAT_EQ(r->sizeDelta.y, 225.0f);
    EXPECT_EQ(r->anchoredPosition, Vector2(7, 8));
    // Writes y alone; the 7 left in x by the tween before must survive.
    DOAnchorPosY(r, -20.0f, 0.2f);
    Seconds(0.2);
    EXPECT_EQ(r->anchoredPosition, Vector2(7, -20));
    DOOffsetMax(r, Vector2(300, 300), 0.2f);
    Seconds(0.2);
    EXPECT_TRUE(Near(r->offsetMax(), Vector2(300, 300)));
}

TEST_F(Tweens, ComponentMemberShortcuts) {
    SceneObject* obj = SceneObject::Create("obj");
    auto* img = obj->AddComponent<FakeImage>();
    // A second image on the same object, so that the colour and the fade tween each have a
    // component to themselves.
    auto* arrow = obj->AddComponent<FakeImage>();
    auto* audio = obj->AddComponent<FakeAudio>();
    auto* mixer = obj->AddComponent<FakeMixer>();
    auto* scroll = obj->AddComponent<FakeScrollWithAccessors>();
    mixer->params["MainPitch"] = 1.0f;

    img->color = Color(1, 0, 0, 1);
    DOColor(img, Color(0, 0, 1, 1), 1.0f)->SetEase(Ease::Linear);
    arrow->color = Color(1, 0, 0, 1);
    DOFade(arrow, 0.0f, 1.0f)->SetEase(Ease::Linear);
    DOVolume(audio, 0.0f, 1.0f)->SetEase(Ease::Linear)->SetUpdate(true);
    DOSetFloat(mixer, "MainPitch", 0.3f, 1.0f)->SetEase(Ease::Linear);
    // GetFloat fails for this name, so the tween starts from 0 and is at 1 halfway to 2. Its first
    // write creates the entry.
    DOSetFloat(mixer, "Missing", 2.0f, 1.0f)->SetEase(Ease::Linear);
    DOVerticalNormalizedPos(scroll, 0.0f, 1.0f)->SetEase(Ease::Linear);
    Seconds(0.5);
    EXPECT_NEAR(img->color.r, 0.5f, 1e-3f);
    EXPECT_NEAR(img->color.b, 0.5f, 1e-3f);
    EXPECT_NEAR(arrow->color.a, 0.5f, 1e-3f);
    // Changed midway to prove it: had the fade stored the whole colour at its start, the green
    // would be back at 0 by the end.
    arrow->color.g = 0.75f;  // a fade moves the alpha alone
    EXPECT_NEAR(audio->volume, 0.5f, 1e-3f);
    EXPECT_NEAR(mixer->params["MainPitch"], 0.65f, 1e-3f);
    EXPECT_NEAR(mixer->params["Missing"], 1.0f, 1e-3f);
    EXPECT_NEAR(scroll->v, 0.5f, 1e-3f);
    Seconds(0.5);
    EXPECT_EQ(img->color, Color(0, 0, 1, 1));
    EXPECT_EQ(arrow->color, Color(1, 0.75f, 0, 0));
    EXPECT_FLOAT_EQ(audio->volume, 0.0f);
    EXPECT_FLOAT_EQ(mixer->params["MainPitch"], 0.3f);
    EXPECT_FLOAT_EQ(scroll->v, 0.0f);
}

TEST_F(Tweens, VirtualFloatAndQuaternionValues) {
    std::vector<float> seen;
    DOVirtualFloat(1.0f, 0.0f, 0.1f, [&](float v) { seen.push_back(v); })->SetEase(Ease::Linear);
    Seconds(0.2);
    ASSERT_GE(seen.size(), 6u);
    // 0.1 s is six frames, and the first call comes after one of them with 1 - 1/6. The start
    // value itself is not reported.
    EXPECT_NEAR(seen.front(), 1.0f - 1.0f / 6, 1e-3f);
    EXPECT_FLOAT_EQ(seen.back(), 0.0f);

    // Plain quaternions turn along the shortest arc, even from the far hemisphere.
    Quaternion q = AngleAxisDegrees(350, Vector3(0, 1, 0));
    // q is both the source and the destination. 350 and 10 degrees have quaternions of opposite
    // sign, so blending them as they are would go the long way round through 180. The short arc is
    // 20 degrees and its middle is 0.
    Tweening::To([&] { return q; }, [&](const Quaternion& v) { q = v; },
                 AngleAxisDegrees(10, Vector3(0, 1, 0)), 1.0f)
        ->SetEase(Ease::Linear);
    Seconds(0.5);
    // The scalar part comes first, so this is the identity, no turn at all.
    EXPECT_TRUE(SameRotation(q, Quaternion(1, 0, 0, 0)));
}

}  // namespace
