// Scene changes: the loader's spinner, its one fade-out and the activation after it, the
// mended spinner without an animator, one loader per run, one load at a time; the splash's
// progress bar and single fade-out; the back keys; the UI fade-in; the dialog canvas.
#include <memory>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "levelselect/CanvasLoader.h"
#include "levelselect/LoadHomeScreen.h"
#include "levelselect/SceneFlow.h"
#include "levelselect/SceneLoader.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "scenes/MenuScenes.h"
#include "ui/ProgressSpinner.h"

using namespace vx;

namespace {

// Counts the fade-outs its spinner's animator plays.
class FadeCounter : public Component {
public:
    // The animation event finds this operation by its name, so the string must match the one given
    // to AddEvent in CountingSpinner.
    FadeCounter() {
        ExposeOperation("Faded", [this] { ++count; });
    }
    int count = 0;
};

int g_fades = 0;

class SceneFlowTest : public testscene::SceneTest {
protected:
    // The base runs first because it resets the engine; the scenes are registered on the fresh
    // one.
    void SetUp() override {
        SceneTest::SetUp();
        g_fades = 0;
        SceneManager::Register("FlowA", [](Scene&) {
            SceneKit::AddGlobalSettings();
            SceneKit::AddSceneLoader();
            SceneKit::AddDialogCanvas();
            SceneObject::Create("InA");
        });
        SceneManager::Register("FlowB", [](Scene&) {
            SceneKit::AddDialogCanvas();
            SceneObject::Create("InB");
        });
        SceneManager::Register("LevelSelectMenu", [](Scene&) { SceneObject::Create("InMenu"); });
        SceneManager::Register("StartMenu", [](Scene&) { SceneObject::Create("InStart"); });
    }
    // The extra frame lets the new scene run once before a test looks at it.
    static void Load(const std::string& name) {
        SceneManager::LoadScene(name);
        Frames(1);
    }
    // A spinner whose fade-out counts itself; with or without its animator.
    static Template CountingSpinner(bool animator) {
        // The flag is captured by value because the template builds its spinner later, after this
        // function has returned.
        return Template("Spinner", [animator](SceneObject* parent) {
            SceneObject* root = SceneObject::CreateUI("ProgressSpinner", parent);
            auto* spinner = root->AddComponent<ProgressSpinner>();
            spinner->progressText =
                SceneObject::CreateUI("ProgressText", root)->AddComponent<Text>();
            spinner->spinnerForeground =
                SceneObject::CreateUI("SpinnerForeground", root)->AddComponent<Image>();
            if (animator) {
                auto idle = std::make_shared<AnimationClip>("In", 0.1f);
                auto out = std::make_shared<AnimationClip>("FadeOut", 0.2f);
                // The event sits at time 0 of the clip, so the count rises when the fade starts,
                // not when it ends. The tests measure the 0.2 s up to activation from that moment.
                out->AddEvent(0.0f, "Faded");
                auto* a = root->AddComponent<Animator>();
                a->AddState("In", idle);
                a->AddState("FadeOut", out);
                a->AddAnyStateTransition("FadeOut").WhenTrigger("FadeOut");
                root->AddComponent<FadeCounter>();
            }
            return root;
        });
    }
    // Null before the spinner appears, after its scene is gone, and for a spinner built without an
    // animator.
    static FadeCounter* Counter() {
        SceneObject* o = Find("ProgressSpinner");
        return o ? o->GetComponent<FadeCounter>() : nullptr;
    }
};

TEST_F(SceneFlowTest, SpinnerRunsToOneHundredFadesOnceThenTheSceneActivates) {
    Load("FlowA");
    SceneLoader::Instance()->ProgressSpinnerPrefab = CountingSpinner(true);
    SceneLoader::Instance()->Loadlevel("FlowB");
    // 0.15 s is 9 frames, short of the 0.2 s delay. The 4 frames that follow make 13, about 0.217
    // s, just past it.
    Seconds(0.15);
    EXPECT_EQ(Find("ProgressSpinner"), nullptr) << "0.2 s before the spinner";
    Seconds(0.07);
    ASSERT_NE(Find("ProgressSpinner"), nullptr);
    EXPECT_EQ(Find("ProgressSpinner")->transform()->parent()->sceneObject()->name(),
              "ModalPanelCanvas");
    std::vector<std::string> texts;
    int fades = 0;
    double fadedAt = -1, activeAt = -1;
    // Looks at the scene after every single frame, so a short-lived text or a second fade is not
    // missed. It stops at activation or after 60 frames; activeAt then stays -1 and the assertion
    // below fails.
    for (int i = 0; i < 60 && activeAt < 0; ++i) {
        Frames(1);
        if (SceneObject* t = Find("ProgressText")) {
            const std::string& now = t->GetComponent<Text>()->text();
            // Only changes are kept: a text that stands for many frames is listed once, and the
            // empty text before the first percentage is left out.
            if (!now.empty() && (texts.empty() || texts.back() != now)) texts.push_back(now);
        }
        if (FadeCounter* c = Counter()) {
            if (c->count > fades && fadedAt < 0) fadedAt = Time::time;
            // The counter goes with the old scene, so its last value is copied while it can still
            // be read.
            fades = c->count;
        }
        if (SceneManager::ActiveSceneName() == "FlowB") activeAt = Time::time;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"0%", "100%"}));
    EXPECT_EQ(fades, 1);
    ASSERT_GT(fadedAt, 0);
    ASSERT_GT(activeAt, 0);
    // Both moments are seen only at frame ends, so the allowance is one and a half frames, 0.025
    // s.
    EXPECT_NEAR(activeAt - fadedAt, 0.2, 1.5 / 60.0) << "activation 0.2 s after the fade";
    EXPECT_EQ(Find("ProgressSpinner"), nullptr) << "the spinner went with the old scene";
    EXPECT_NE(Find("InB"), nullptr);
    // The loader gets one more frame after activation to finish its own work before it must report
    // that it is idle.
    Frames(1);
    EXPECT_FALSE(SceneLoader::Instance()->isLoading());
}

// The shares 0.125, 0.375 and 0.625 are exact in binary, so they give true halves: 12.5 goes down
// to 12, 37.5 up to 38 and 62.5 down to 62. Plain rounding up would give 13 and 63.
TEST_F(SceneFlowTest, PercentTextRoundsHalvesToEven) {
    struct Case {
        float share;
        const char* text;
    } cases[] = {{0.0f, "0%"},    {0.5f, "50%"},   {0.125f, "12%"},
                 {0.375f, "38%"}, {0.625f, "62%"}, {1.0f, "100%"}};
    for (const Case& c : cases) EXPECT_EQ(SceneLoader::PercentText(c.share), c.text) << c.share;
}

TEST_F(SceneFlowTest, SpinnerWithoutAnimatorStillActivatesAndSaysWhy) {
    Load("FlowA");
    SceneLoader::Instance()->ProgressSpinnerPrefab = CountingSpinner(false);
    // Capturing starts before the load so that the warning falls inside it.
    Log::Capture log;
    SceneLoader::Instance()->Loadlevel("FlowB");
    Seconds(1.0);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "FlowB");
    EXPECT_TRUE(log.Contains("no animator"));
}

TEST_F(SceneFlowTest, OneLoaderAndOneLoadAtATime) {
    Load("FlowA");
    SceneLoader* first = SceneLoader::Instance();
    {
        BuildScope build;
        // A second loader, as a scene that adds its own would bring. After one frame it must be
        // gone, with Instance() still naming the first.
        SceneObject::Create("SceneLoader")->AddComponent<SceneLoader>();
    }
    Frames(1);
    EXPECT_EQ(SceneLoader::Instance(), first);
    EXPECT_EQ(SceneObject::FindObjectsOfType<SceneLoader>().size(), 1u);

    // Loads are compared with this starting count, since FlowA has already been loaded.
    const int loads = SceneManager::SceneLoadCount();
    Log::Capture log;
    first->Loadlevel("FlowB");
    Frames(3);
    // Only 3 frames have passed, so the first load is still in its 0.2 s delay. The second call
    // must be dropped with a message, not queued.
    first->Loadlevel("FlowB");  // a second press of the back key
    Seconds(1.5);
    EXPECT_EQ(SceneManager::SceneLoadCount(), loads + 1);
    EXPECT_TRUE(log.Contains("already loading"));

    // A name that does not exist leaves the scene and lets the next load run.
    first->Loadlevel("Nowhere");
    // 0.6 s is well past the spinner's delay. The failed load has to clear the loading state and
    // leave no spinner, or the next call would be turned away as a second load.
    Seconds(0.6);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "FlowB");
    EXPECT_EQ(Find("ProgressSpinner"), nullptr);
    first->Loadlevel("FlowA");
    Seconds(1.0);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "FlowA");
}

TEST_F(SceneFlowTest, BackKeysLeaveEvenAPausedLevel) {
    Load("FlowA");
    {
        BuildScope build;
        SceneObject::Create("Back")->AddComponent<BackToLevelSelectScene>();
    }
    Frames(1);
    Time::timeScale = 0.0f;
    Settings().comeFromLevel = false;
    // PressBack runs a single frame, and within it the time scale must be back at 1 and the
    // settings must record that the player came from a level. The scene change itself takes
    // longer, hence the full second afterwards.
    PressBack();
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_TRUE(Settings().comeFromLevel);
    Seconds(1.0);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "LevelSelectMenu");

    {
        BuildScope build;
        SceneObject::Create("Home")->AddComponent<BackToMainMenu>();
    }
    Frames(1);
    Input::FeedDeviceType(DeviceType::Desktop);
    // One frame takes the key and one more completes the change. That is too short for the
    // loader's 0.2 s delay, so this key can't have gone through it.
    PressBack();
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "StartMenu") << "a direct load, no spinner";
}

// Alpha is the time since the wait ended, divided by the fade time and held between 0 and 1. With
// a wait of 0.5 s and a fade of 1 s, 0.3 s gives 0, 1.0 s gives (1.0 - 0.5) / 1 = 0.5, and 2.0 s
// gives 1. A fade time of 0 must end at 1 as well.
TEST_F(SceneFlowTest, CanvasFadeInRunsInGameTime) {
    struct Case {
        float fade, wait;
        double at;
        float alpha;
    } cases[] = {{1.0f, 0.5f, 0.3, 0.0f},
                 {1.0f, 0.5f, 1.0, 0.5f},
                 {1.0f, 0.5f, 2.0, 1.0f},
                 {0.0f, 0.0f, 0.1, 1.0f}};
    for (const Case& c : cases) {
        // Loading the scene again drops the canvas and fade of the previous case, so each case
        // starts with its own.
        Load("FlowB");
        CanvasGroup* group;
        {
            BuildScope build;
            SceneObject* ui = SceneObject::CreateUI("Ui");
            ui->AddComponent<Canvas>();
            group = ui->AddComponent<CanvasGroup>();
            auto* fade = SceneObject::Create("Fade")->AddComponent<CanvasFadeIn>();
            fade->fadeTime = c.fade;
            fade->waitTime = c.wait;
        }
        Frames(1);
        // A case without a fade time compares the value with itself, so its alpha in the first
        // frame is left open.
        EXPECT_EQ(group->alpha, c.fade > 0 ? 0.0f : group->alpha);
        Seconds(c.at);
        // One frame has run before the measured time; at a fade of 1 s that shifts alpha by about
        // 0.017, well within the allowance.
        EXPECT_NEAR(group->alpha, c.alpha, 0.05f) << c.fade << " " << c.wait << " " << c.at;
    }
}

TEST_F(SceneFlowTest, EverySceneGetsItsDialogCanvasOnTop) {
    Load("FlowA");
    SceneObject* canvas = Find("ModalPanelCanvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetComponent<Canvas>()->renderMode, RenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(canvas->scene(), &SceneManager::ActiveScene());
    Load("FlowB");
    ASSERT_NE(Find("ModalPanelCanvas"), nullptr);
    // FlowB adds a canvas of its own, so a count of one shows that FlowA's went with its scene and
    // they don't pile up.
    EXPECT_EQ(SceneObject::FindObjectsOfType<CanvasLoader>().size(), 1u);
}

class SplashTest : public testscene::SceneTest {};

TEST_F(SplashTest, LoadsTheStartMenuBehindItsBarAndFadesOutOnce) {
    int startMenus = 0;
    // Registered before the splash, which loads it by this name. The builder counts its calls so
    // that a second load would show.
    SceneManager::Register("StartMenu", [&](Scene&) {
        ++startMenus;
        SceneObject::Create("InStart");
    });
    SceneManager::Register("Splash", MenuScenes::BuildSplash);
    SceneManager::LoadScene("Splash");
    // LoadScene has already built the objects, so the component is found before the first frame
    // and the fade can be watched from its start.
    auto* home = SceneObject::FindObjectOfType<LoadHomeScreen>();
    ASSERT_NE(home, nullptr);
    Frames(1);
    EXPECT_EQ(Application::targetFrameRate, 60);
    // The panel belongs to the splash, so this pointer is read only while that scene is still
    // active.
    Image* fade = home->fadePanel.get();
    EXPECT_NEAR(fade->color.a, 1.0f, 1e-4f);
    Seconds(0.5);
    EXPECT_LT(fade->color.a, 0.05f) << "faded in after 0.2 + 0.3 s";
    Seconds(0.4);  // the load holds at 0.9 for many frames now
    EXPECT_EQ(home->slider->value(), 1.0f);
    std::string flag;
    // The flag is read by its field name, as text, so the comparison is with the word "true".
    home->GetField("fadeOutStarted", flag);
    EXPECT_EQ(flag, "true");
    // About 1.2 s have passed by now, and the whole sequence takes 1.6 s, so the splash must still
    // be showing.
    Seconds(0.3);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Splash");
    // The limit of 3 s turns a load that never finishes into a failed check instead of an endless
    // loop.
    const double start = Time::time;
    while (SceneManager::ActiveSceneName() == "Splash" && Time::time - start < 3) Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "StartMenu");
    EXPECT_EQ(startMenus, 1);
    // The six phases add up to 1.6 s. A second fade-out would add 0.3 s and break the 0.1 s
    // allowance.
    EXPECT_NEAR(Time::time, 0.2 + 0.3 + 0.3 + 0.3 + 0.3 + 0.2, 0.1);
}

}  // namespace
