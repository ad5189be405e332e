// The small interface helpers: screen-shape rules, banner insets, blinking, spinning and
// self-scrolling, animated hiding, object switches, the music mute and the one-time layout
// switches.
#include <cmath>

#include "SceneFixture.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "settings/SavedKeys.h"
#include "ui/LayoutHelpers.h"
#include "ui/UiAnimHelpers.h"

using namespace vx;

namespace {

// The expected angle does not fall steadily with the ratio: 1.75 gives 20, 1.72 goes back up to 21
// and 1.6 drops to 19.6. The rule is therefore a set of bands, and a single formula or
// interpolation would fail here.
TEST(ScreenShape, FieldOfViewAndTopInsetByRatio) {
    struct Fov {
        float r, fov;
    } fovs[] = {{2.2f, 24},  {2.1f, 24}, {2.0f, 23.3f}, {1.9f, 23.3f}, {1.8f, 20},   {1.75f, 20},
                {1.72f, 21}, {1.7f, 21}, {1.6f, 19.6f}, {1.5f, 19.5f}, {1.3f, 19.5f}};
    for (const Fov& c : fovs)
        EXPECT_FLOAT_EQ(AspectRatioManager::FieldOfViewFor(c.r), c.fov) << c.r;
    // Each pair of neighbouring rows with different insets brackets a step: 1.89 still gets 38
    // while 1.88 gets 12, 1.72 gets 12 while 1.71 gets 8, and 1.4 gets 8 while 1.39 gets 5. Moving
    // a threshold by more than a hundredth breaks a row.
    struct Inset {
        float r, top;
    } insets[] = {{2.0f, 38}, {1.89f, 38}, {1.88f, 12}, {1.72f, 12},
                  {1.71f, 8}, {1.4f, 8},   {1.39f, 5},  {1.0f, 5}};
    for (const Inset& c : insets)
        EXPECT_FLOAT_EQ(MainLevelCanvasAutoResize::TopInsetFor(c.r), c.top) << c.r;
}

class UiHelpersTest : public testscene::SceneTest {
protected:
    // The base fixture has to be set up before the scene is built and the canvas is made. Each
    // test then hangs its objects under this canvas through Child.
    void SetUp() override {
        SceneTest::SetUp();
        BuildScene(false);
        BuildScope build;
        canvas = SceneObject::CreateUI("Ui");
        // The root keeps this size whatever Screen::SetSize says later, so a test can change the
        // screen shape without changing the parent rectangle.
        canvas->rectTransform()->SetRootSize({1080, 1920});
        canvas->AddComponent<Canvas>();
    }
    SceneObject* Child(const char* name) { return SceneObject::CreateUI(name, canvas); }
    SceneObject* canvas = nullptr;
};

TEST_F(UiHelpersTest, InsetsAndCameraFollowTheScreen) {
    // 2340 / 1080 is about 2.17, which lies in the tallest band of both tables above, hence the
    // inset of 38 and the field of view of 24 expected below.
    Screen::SetSize(1080, 2340);  // r 2.17
    SceneObject *top, *bottom, *level, *cam;
    {
        BuildScope build;
        top = Child("Top");
        top->AddComponent<panelAutoResize>();
        bottom = Child("Bottom");
        auto* b = bottom->AddComponent<panelAutoResizeBottom>();
        // Three different margins make a mixed-up edge visible: left 10 must turn up as
        // offsetMin.x, and right 20 as offsetMax.x with its sign reversed.
        b->left = 10;
        b->right = 20;
        b->bottom = 30;
        level = Child("LevelCanvas");
        level->AddComponent<MainLevelCanvasAutoResize>();
        cam = SceneObject::Create("Cam");
        cam->AddComponent<Camera>();
        cam->AddComponent<AspectRatioManager>();
    }
    Frames(1);
    // A negative offsetMax.y pulls the top edge down by 60, while a zero offsetMin leaves the
    // lower left corner where it was.
    EXPECT_EQ(top->rectTransform()->offsetMax(), Vector2(0, -60));
    EXPECT_EQ(top->rectTransform()->offsetMin(), Vector2(0, 0));
    EXPECT_EQ(bottom->rectTransform()->offsetMin(), Vector2(10, -90));
    EXPECT_EQ(bottom->rectTransform()->offsetMax(), Vector2(-20, -60));
    EXPECT_EQ(level->rectTransform()->offsetMax(), Vector2(0, -38));
    EXPECT_FLOAT_EQ(cam->GetComponent<Camera>()->fieldOfView, 24.0f);
}

TEST_F(UiHelpersTest, BlinkAndSpin) {
    Image* image;
    SceneObject* spinner;
    {
        BuildScope build;
        SceneObject* o = Child("Blink");
        image = o->AddComponent<Image>();
        o->AddComponent<UIBlinkAnimation>();
        spinner = Child("Spin");
        spinner->AddComponent<RectLoopRotationUI>();
    }
    // No frame has been stepped since the objects were built, so the start value must already be
    // in the image by the time the build scope closes.
    EXPECT_NEAR(image->color.a, 0.2f, 1e-4f) << "starts at the start value";
    Time::timeScale = 0.0f;  // the blink runs in real time
    Seconds(0.8);
    // The alpha moves only 0.05 between its two ends, so the tolerance of 0.003 is kept small
    // enough to tell them apart. One way takes 0.8 s and the way back another 0.8 s.
    EXPECT_NEAR(image->color.a, 0.25f, 0.003f);
    Seconds(0.8);
    EXPECT_NEAR(image->color.a, 0.2f, 0.003f) << "back again";
    // Normal speed returns before the spinner is measured, so the 20 degrees below belong to a
    // time scale of 1.
    Time::timeScale = 1.0f;
    // Switching the object off must put the exact start value back, which is why this check is
    // tighter than the ones made while blinking.
    image->sceneObject()->SetActive(false);
    EXPECT_NEAR(image->color.a, 0.2f, 1e-4f);

    const float before = spinner->transform()->localEulerAngles().z;
    Seconds(1.0);
    float turned = spinner->transform()->localEulerAngles().z - before;
    // Euler angles wrap at 360. A turn from 350 to 10 reads as -340, and adding 360 gives the real
    // 20.
    if (turned < 0) turned += 360.0f;
    EXPECT_NEAR(turned, 20.0f, 1.5f) << "20 degrees a second";
}

TEST_F(UiHelpersTest, AutoScrollRestartsAtTheTop) {
    TextAutoScroll* scroll;
    {
        BuildScope build;
        SceneObject* o = Child("Scroll");
        o->AddComponent<ScrollRect>();
        scroll = o->AddComponent<TextAutoScroll>();
    }
    Frames(1);
    EXPECT_FALSE(scroll->touched);
    Seconds(6.0);
    // Six seconds at 0.075 a second take the value from 1 to 0.55.
    EXPECT_NEAR(scroll->t, 1.0f - 0.075f * 6.0f, 0.02f);
    // The total is now 13.5 s and a full pass takes 1 / 0.075, about 13.3 s. Just after a restart
    // the value is close to 1, whereas without one it could not be above 0.8.
    Seconds(7.5);  // past the bottom at 13.3 s
    EXPECT_GT(scroll->t, 0.8f) << "jumped back to the top and scrolls again";
}

TEST_F(UiHelpersTest, HidingAndSwitching) {
    SceneObject *fading, *shrinking, *a, *b, *panel, *behind;
    Animator* anim;
    {
        BuildScope build;
        fading = Child("Fading");
        fading->AddComponent<Image>();
        anim = fading->AddComponent<Animator>();
        // The hider sits on an object of its own, so it stays active when the object it points at
        // is switched off.
        Child("Hider")->AddComponent<DisableAnimated>()->objectToDisable = fading;
        shrinking = Child("Shrinking");
        shrinking->AddComponent<DisableMe>();
        a = Child("A");
        b = Child("B");
        auto* sw = Child("Switch")->AddComponent<DeactivateByAnimEvent>();
        sw->targetObject1 = a;
        sw->targetObject2 = b;
        behind = Child("Behind");
        panel = Child("Panel");
        panel->AddComponent<HideBackgroundElements>()->bgObjectsToHide = {behind};
        // The panel starts hidden so that the SetActive(true) at the end of the test is a real
        // change from off to on.
        panel->SetActive(false);
    }
    Frames(1);
    // With game time stopped, the hide can only finish if it runs on unscaled time.
    Time::timeScale = 0.0f;
    SceneObject::Find("Hider")->GetComponent<DisableAnimated>()->DisableObjectAnimated();
    Frames(2);
    // The animator is switched off while the hide runs and must be on again once the object is
    // inactive, ready for the next time it is shown.
    EXPECT_FALSE(anim->enabled());
    Seconds(0.55);
    EXPECT_FALSE(fading->activeSelf());
    EXPECT_TRUE(anim->enabled());
    Time::timeScale = 1.0f;

    // DisableMe destroys its object instead of deactivating it, so the raw pointer must not be
    // used after the wait. The Ref turns false once the object is gone, somewhere between 0.45 and
    // 0.65 s.
    Ref<SceneObject> gone = shrinking;
    shrinking->GetComponent<DisableMe>()->DisableMeAnimated();
    Seconds(0.45);
    EXPECT_TRUE(gone);
    Seconds(0.2);
    EXPECT_FALSE(gone);

    SceneObject::Find("Switch")->GetComponent<DeactivateByAnimEvent>()->DeactivateObject();
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    // This lookup also finds inactive objects, so it works even if the switch itself was turned
    // off by the call above.
    SceneObject::FindIncludingInactive("Switch")
        ->GetComponent<DeactivateByAnimEvent>()
        ->ActivateObject();
    EXPECT_TRUE(a->activeSelf() && b->activeSelf());

    panel->SetActive(true);
    EXPECT_FALSE(behind->activeSelf());
    panel->SetActive(false);
    EXPECT_TRUE(behind->activeSelf());
}

TEST_F(UiHelpersTest, MusicMuteIsSaved) {
    ManageToggles* toggles;
    AudioSource* music;
    {
        BuildScope build;
        SceneObject* o = Child("Toggles");
        music = o->AddComponent<AudioSource>();
        toggles = o->AddComponent<ManageToggles>();
        toggles->musicAudioSource = music;
    }
    Frames(1);
    toggles->SoundOnOffSwitch();
    EXPECT_TRUE(music->mute);
    // The saved number is the reverse of the mute flag: 0 stands for muted and 1 for audible.
    EXPECT_EQ(PreferenceStore::Instance().GetInt(SavedKeys::Sound), 0);
    toggles->SoundOnOffSwitch();
    EXPECT_FALSE(music->mute);
    EXPECT_EQ(PreferenceStore::Instance().GetInt(SavedKeys::Sound), 1);
}

TEST_F(UiHelpersTest, LayoutsArrangeOnceThenSwitchOff) {
    SceneObject *grid, *row;
    {
        BuildScope build;
        grid = Child("Grid");
        grid->AddComponent<GridLayoutGroup>();
        grid->AddComponent<GridLayoutDisabler>();
        row = Child("Row");
        row->AddComponent<HorizontalLayoutGroup>();
        row->AddComponent<HorizontalLayoutDisabler>();
    }
    Frames(1);
    EXPECT_TRUE(grid->GetComponent<GridLayoutGroup>()->enabled());
    // The two delays differ: at 2.1 s the row's layout is already off while the grid's is still
    // on, and the grid's follows by 3.1 s.
    Seconds(2.1);
    EXPECT_FALSE(row->GetComponent<HorizontalLayoutGroup>()->enabled());
    EXPECT_TRUE(grid->GetComponent<GridLayoutGroup>()->enabled());
    Seconds(1.0);
    EXPECT_FALSE(grid->GetComponent<GridLayoutGroup>()->enabled());
    // Deactivating the object turns the layout back on, so the next activation can arrange the
    // children again. The delay then starts from the beginning, hence the full 3.1 s wait below.
    grid->SetActive(false);
    EXPECT_TRUE(grid->GetComponent<GridLayoutGroup>()->enabled()) << "on again when disabled";
    grid->SetActive(true);
    Seconds(3.1);
    EXPECT_FALSE(grid->GetComponent<GridLayoutGroup>()->enabled()) << "once per enabling";
}

}  // namespace
