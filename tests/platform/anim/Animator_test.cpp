#include "platform/anim/Animator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace vx {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Counts the calls of an operation an animation event names.
class EventCounter : public Component {
public:
    explicit EventCounter(std::string operation) : operation_(std::move(operation)) {}
    void Awake() override {
        ExposeOperation(operation_, [this] {
            ++calls;
            if (onCall) onCall();
        });
    }
    int calls = 0;
    std::function<void()> onCall;

private:
    std::string operation_;
};

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }

    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Get().Frame(kFrame);
    }
    static void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60.0 + 0.5)); }

    // The cleared panel's button row: "bajar" slides the child "Row" from y 0 down to
    // -200 over 0.5 s, and a second "bajar" would bring it back.
    struct Buttons {
        SceneObject* root;
        RectTransform* row;
        Animator* animator;
    };
    static Buttons MakeButtons(AnimatorUpdateMode mode = AnimatorUpdateMode::Normal) {
        SceneObject* root = SceneObject::CreateUI("panelLevelClearedButtons");
        SceneObject* row = SceneObject::CreateUI("Row", root);
        auto up = std::make_shared<AnimationClip>("Up", 0.0f);
        up->AnchoredPosition("Row", {{0.0f, {0, 0}}});
        auto down = std::make_shared<AnimationClip>("Down", 0.5f);
        down->AnchoredPosition("Row", {{0.0f, {0, 0}}, {0.5f, {0, -200}}});
        auto* a = root->AddComponent<Animator>();
        a->updateMode = mode;
        a->AddState("Up", up);
        a->AddState("Down", down);
        a->AddTransition("Up", "Down").WhenTrigger("bajar");
        a->AddTransition("Down", "Up").WhenTrigger("bajar");
        return {root, row->rectTransform(), a};
    }
};

// ------------------------------------------------------------------ clips

TEST(AnimationClipTest, EvaluatesKeysWithTheirEases) {
    AnimationClip clip("c", 2.0f);
    clip.LocalPosition("", {{1.0f, {10, 0, 0}, Ease::OutQuad},  // given out of order
                            {0.0f, {0, 0, 0}, Ease::Linear},
                            {2.0f, {20, 0, 0}}});
    clip.Active("", {{0.0f, false}, {1.0f, true}});
    const auto& move = clip.tracks()[0];
    const auto& flag = clip.tracks()[1];
    struct Case {
        float time;
        float x;
        float active;
    };
    const Case cases[] = {
        {-1.0f, 0.0f, 0.0f},  // before the first key: the first value
        {0.5f, 5.0f, 0.0f},   // linear segment
        {1.0f, 10.0f, 1.0f},  // on a key; the flag steps there
        {1.5f, 17.5f, 1.0f},  // OutQuad at half way covers three quarters
        {3.0f, 20.0f, 1.0f},  // after the last key: the last value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_NEAR(AnimationClip::Evaluate(move, c.time).x, c.x, 1e-4f);
        EXPECT_EQ(AnimationClip::Evaluate(flag, c.time).x, c.active);
    }
}

// ------------------------------------------------------------------ triggers and bools

TEST_F(AnimatorTest, TriggerMovesTheChildAlongTheClipAndEndsAtTheLastKey) {
    Buttons b = MakeButtons();
    Step(5);
    EXPECT_EQ(b.animator->currentStateName(), "Up");
    EXPECT_EQ(b.row->anchoredPosition.y, 0.0f);

    b.animator->SetTrigger("bajar");
    std::vector<float> ys;
    for (int i = 0; i < 40; ++i) {
        Step();
        ys.push_back(b.row->anchoredPosition.y);
    }
    EXPECT_EQ(b.animator->currentStateName(), "Down");
    EXPECT_LT(ys.front(), 0.0f);
    EXPECT_GT(ys.front(), -20.0f);        // the first frame moves only a frame's share
    EXPECT_NEAR(ys[14], -100.0f, 0.01f);  // 15 frames: half of the 0.5 s clip
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_LE(ys[i], ys[i - 1]) << "frame " << i;
    EXPECT_EQ(ys.back(), -200.0f);
    EXPECT_GE(b.animator->normalizedTime(), 1.0f);
}

// A clip that has reached its last key holds it without touching the object each frame (a
// touch would have physics sync it and canvases lay out again), yet still puts the value back
// when other code moves the object.
TEST_F(AnimatorTest, HeldLastKeyLeavesTheObjectAloneUntilOtherCodeMovesIt) {
    SceneObject* root = SceneObject::Create("Gate");
    SceneObject* part = SceneObject::Create("Part", root);
    auto sink = std::make_shared<AnimationClip>("Sink", 0.2f);
    sink->LocalPosition("Part", {{0.0f, {0, 0, 0}}, {0.2f, {0, -1, 0}}});
    sink->LocalEulerAngles("Part", {{0.0f, {0, 0, 0}}, {0.2f, {0, 90, 0}}});
    auto* a = root->AddComponent<Animator>();
    a->AddState("Sink", sink);
    Step(30);
    Transform* t = part->transform();
    EXPECT_EQ(t->localPosition(), Vector3(0, -1, 0));
    const uint64_t held = t->changeStamp();
    Step(10);
    EXPECT_EQ(t->changeStamp(), held) << "the held key is written once";

    t->SetLocalPosition(Vector3(5, 5, 5));
    t->SetLocalEulerAngles(Vector3(0, 10, 0));
    Step();
    EXPECT_EQ(t->localPosition(), Vector3(0, -1, 0));
    EXPECT_EQ(t->localRotation(), glm::normalize(EulerDegrees(Vector3(0, 90, 0))));
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFires) {
    Buttons b = MakeButtons();
    Step();
    // Set twice before the animator runs: still one pull, and Down's own "bajar"
    // transition back up must not see it.
    b.animator->SetTrigger("bajar");
    b.animator->SetTrigger("bajar");
    EXPECT_TRUE(b.animator->IsTriggerSet("bajar"));
    StepSeconds(1.0);
    EXPECT_EQ(b.animator->currentStateName(), "Down");
    EXPECT_FALSE(b.animator->IsTriggerSet("bajar"));
    EXPECT_EQ(b.row->anchoredPosition.y, -200.0f);

    b.animator->SetTrigger("bajar");
    Step();
    EXPECT_EQ(b.animator->currentStateName(), "Up");
    EXPECT_EQ(b.row->anchoredPosition.y, 0.0f);

    // A trigger cleared before the frame never fires.
    b.animator->SetTrigger("bajar");
    b.animator->ResetTrigger("bajar");
    Step(3);
    EXPECT_EQ(b.animator->currentStateName(), "Up");
}

TEST_F(AnimatorTest, BoolDrivesTransitionsBothWaysAndBlendsOverTheDuration) {
    // The dimming backdrop: "In" fades its image's alpha in, and out again when cleared.
    float alpha = -1.0f;
    auto setAlpha = [&alpha](SceneObject&, float a) { alpha = a; };
    auto getAlpha = [&alpha](const SceneObject&) { return alpha; };
    auto out = std::make_shared<AnimationClip>("Out", 0.0f);
    out->Float("", {{0.0f, 0.0f}}, setAlpha, getAlpha);
    auto in = std::make_shared<AnimationClip>("In", 0.3f);
    in->Float("", {{0.0f, 0.0f}, {0.3f, 1.0f}}, setAlpha, getAlpha);

    SceneObject* panelMsg = SceneObject::CreateUI("panelMsg");
    auto* a = panelMsg->AddComponent<Animator>();
    a->AddState("Out", out);
    a->AddState("In", in);
    a->AddTransition("Out", "In").WhenBool("In", true);
    a->AddTransition("In", "Out").WhenBool("In", false).WithDuration(0.1f);

    Step(3);
    EXPECT_FALSE(a->GetBool("In"));
    EXPECT_EQ(a->currentStateName(), "Out");
    EXPECT_EQ(alpha, 0.0f);

    a->SetBool("In", true);
    EXPECT_TRUE(a->GetBool("In"));
    StepSeconds(0.5);
    EXPECT_EQ(a->currentStateName(), "In");
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_TRUE(a->GetBool("In")) << "a bool is not consumed";

    a->SetBool("In", false);
    Step();
    EXPECT_EQ(a->currentStateName(), "Out");
    EXPECT_TRUE(a->IsInTransition());
    EXPECT_GT(alpha, 0.5f) << "blends from the value the In clip left";
    EXPECT_LT(alpha, 1.0f);
    StepSeconds(0.2);
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_EQ(alpha, 0.0f);
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheClipAndAnyStateReachesEveryState) {
    SceneObject* o = SceneObject::Create("popup");
    auto* a = o->AddComponent<Animator>();
    a->AddState("Pop", std::make_shared<AnimationClip>("Pop", 0.5f));
    a->AddState("Idle", std::make_shared<AnimationClip>("Idle", 1.0f, true));
    a->AddTransition("Pop", "Idle").AfterExitTime();
    a->AddAnyStateTransition("Pop").WhenTrigger("popUp");

    StepSeconds(0.45);
    EXPECT_EQ(a->currentStateName(), "Pop");
    StepSeconds(0.1);
    EXPECT_EQ(a->currentStateName(), "Idle");
    a->SetTrigger("popUp");
    Step();
    EXPECT_EQ(a->currentStateName(), "Pop");
    EXPECT_LT(a->normalizedTime(), 0.1f);
    // From any state means any other state: Pop does not restart itself.
    StepSeconds(0.2);
    a->SetTrigger("popUp");
    Step();
    EXPECT_GT(a->normalizedTime(), 0.4f);
}

// An animator that has stood in a state for a while, no transition able to fire, still
// takes one as soon as something it depends on changes, whatever that is.
TEST_F(AnimatorTest, StandingAnimatorTakesATransitionOnceItsConditionCanHold) {
    struct Case {
        const char* name;
        std::function<void(Animator&)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"trigger set", [](Animator& a) { a.SetTrigger("go"); }, "Moved"},
        {"bool set", [](Animator& a) { a.SetBool("open", true); }, "Opened"},
        {"transition added that holds",
         [](Animator& a) { a.AddTransition("Rest", "Moved").WhenBool("open", false); }, "Moved"},
        {"state played that leads on", [](Animator& a) { a.Play("Pop"); }, "Opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        auto* a = SceneObject::Create("device")->AddComponent<Animator>();
        a->AddState("Rest", std::make_shared<AnimationClip>("Rest", 0.2f));
        a->AddState("Moved", std::make_shared<AnimationClip>("Moved", 0.2f));
        a->AddState("Opened", std::make_shared<AnimationClip>("Opened", 0.2f));
        a->AddState("Pop", std::make_shared<AnimationClip>("Pop", 0.1f));
        a->AddTransition("Rest", "Moved").WhenTrigger("go");
        a->AddTransition("Rest", "Opened").WhenBool("open", true);
        a->AddTransition("Pop", "Opened").AfterExitTime();
        Step(30);
        EXPECT_EQ(a->currentStateName(), "Rest");
        c.change(*a);
        StepSeconds(0.5);
        EXPECT_EQ(a->currentStateName(), c.expected);
    }
}

// ------------------------------------------------------------------ events

TEST_F(AnimatorTest, EventCallsEveryExposingComponentOncePerPass) {
    SceneObject* o = SceneObject::Create("laserPlatform");
    auto* first = o->AddComponent<EventCounter>("ActivateLaser");
    auto* second = o->AddComponent<EventCounter>("ActivateLaser");
    auto clip = std::make_shared<AnimationClip>("Close", 1.0f);
    clip->AddEvent(0.5f, "ActivateLaser").AddEvent(0.75f, "NobodyHasThis");
    auto* a = o->AddComponent<Animator>();
    a->AddState("Close", clip);

    // Quarter-second frames: one of them ends exactly on the event, which must not fire
    // again at the start of the next.
    auto quarters = [](int n) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(0.25);
    };
    Log::Capture log;
    quarters(1);
    EXPECT_EQ(first->calls, 0);
    quarters(1);
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
    quarters(8);  // the clip has ended and holds its end
    EXPECT_EQ(first->calls, 1);

    a->Play("Close");
    quarters(4);
    EXPECT_EQ(first->calls, 2);
    EXPECT_EQ(second->calls, 2);
    EXPECT_EQ(log.Count("NobodyHasThis"), 1) << log.Text();
}

TEST_F(AnimatorTest, EventOnALoopingClipFiresOncePerLoop) {
    SceneObject* o = SceneObject::Create("ring");
    auto* atStart = o->AddComponent<EventCounter>("Start");
    auto* atMiddle = o->AddComponent<EventCounter>("Middle");
    auto clip = std::make_shared<AnimationClip>("Spin", 0.5f, true);
    clip->AddEvent(0.0f, "Start").AddEvent(0.25f, "Middle");
    auto* a = o->AddComponent<Animator>();
    a->AddState("Spin", clip);

    // Quarter-second frames end exactly on the events: each fires once, not again at the
    // start of the next frame.
    for (int i = 0; i < 8; ++i) Engine::Get().Frame(0.25);
    EXPECT_EQ(atStart->calls, 5);  // 0, 0.5, 1.0, 1.5, 2.0
    EXPECT_EQ(atMiddle->calls, 4);

    // A long frame crosses several loops at once and still fires each one.
    Time::maximumDeltaTime = 1.0f;
    Engine::Get().Frame(1.0);  // loops at 2.5 and 3.0, middles at 2.25 and 2.75
    EXPECT_EQ(atStart->calls, 7);
    EXPECT_EQ(atMiddle->calls, 6);
}

// ------------------------------------------------------------------ time and switching off

TEST_F(AnimatorTest, UnscaledAnimatorRunsWhileTheGameIsStopped) {
    Buttons normal = MakeButtons(AnimatorUpdateMode::Normal);
    Buttons unscaled = MakeButtons(AnimatorUpdateMode::UnscaledTime);
    Step();
    Time::timeScale = 0.0f;
    normal.animator->SetTrigger("bajar");
    unscaled.animator->SetTrigger("bajar");
    StepSeconds(1.0);
    EXPECT_EQ(normal.animator->currentStateName(), "Down") << "transitions do not need time";
    EXPECT_EQ(normal.row->anchoredPosition.y, 0.0f);
    EXPECT_EQ(unscaled.row->anchoredPosition.y, -200.0f);

    Time::timeScale = 1.0f;
    StepSeconds(1.0);
    EXPECT_EQ(normal.row->anchoredPosition.y, -200.0f);
}

TEST_F(AnimatorTest, SwitchedOffAnimatorLeavesValuesAndResumesWhereItStopped) {
    Buttons b = MakeButtons();
    b.animator->SetTrigger("bajar");
    StepSeconds(0.25);
    float stoppedAt = b.row->anchoredPosition.y;
    ASSERT_LT(stoppedAt, -50.0f);

    b.animator->SetEnabled(false);
    b.row->anchoredPosition.y = -20.0f;  // a tween owns the value meanwhile
    StepSeconds(1.0);
    EXPECT_EQ(b.row->anchoredPosition.y, -20.0f);
    b.animator->SetTrigger("bajar");  // parameters still take values while off
    EXPECT_TRUE(b.animator->IsTriggerSet("bajar"));
    b.animator->ResetTrigger("bajar");

    b.animator->SetEnabled(true);
    Step();
    EXPECT_EQ(b.animator->currentStateName(), "Down");
    EXPECT_LT(b.row->anchoredPosition.y, stoppedAt) << "resumed, not restarted";
}

TEST_F(AnimatorTest, ReactivatedObjectStartsOverAtTheDefaultState) {
    Buttons b = MakeButtons();
    b.animator->SetTrigger("bajar");
    StepSeconds(1.0);
    ASSERT_EQ(b.animator->currentStateName(), "Down");

    b.root->SetActive(false);
    StepSeconds(0.5);
    EXPECT_EQ(b.row->anchoredPosition.y, -200.0f) << "nothing runs while inactive";
    b.root->SetActive(true);
    Step();
    EXPECT_EQ(b.animator->currentStateName(), "Up");
    EXPECT_EQ(b.row->anchoredPosition.y, 0.0f);

    b.animator->keepStateOnDisable = true;
    b.animator->Play("Down", 1.0f);
    Step();
    b.root->SetActive(false);
    b.root->SetActive(true);
    Step();
    EXPECT_EQ(b.animator->currentStateName(), "Down");
}

// ------------------------------------------------------------------ destruction

TEST_F(AnimatorTest, DestroyedTargetOrOwnerMidClipIsSafe) {
    SceneObject* gate = SceneObject::Create("gate");
    SceneObject* left = SceneObject::Create("Left", gate);
    SceneObject* right = SceneObject::Create("Right", gate);
    auto* closer = gate->AddComponent<EventCounter>("Closed");
    auto clip = std::make_shared<AnimationClip>("Open", 1.0f);
    clip->LocalPosition("Left", {{0.0f, {0, 0, 0}}, {1.0f, {-2, 0, 0}}});
    clip->LocalPosition("Right", {{0.0f, {0, 0, 0}}, {1.0f, {2, 0, 0}}});
    clip->AddEvent(0.8f, "Closed");
    auto* a = gate->AddComponent<Animator>();
    a->AddState("Open", clip);

    StepSeconds(0.3);
    Destroy(left);
    StepSeconds(0.3);
    EXPECT_NEAR(right->transform()->localPosition().x, 1.2f, 1e-3f) << "other tracks go on";

    // The event ends the animator's own object; the rest of its frame must not touch it.
    int closed = 0;
    closer->onCall = [gate, &closed] {
        ++closed;
        Destroy(gate);
    };
    StepSeconds(0.5);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Animator::ActiveCount(), 0u);
    StepSeconds(0.5);
}

}  // namespace
}  // namespace vx
