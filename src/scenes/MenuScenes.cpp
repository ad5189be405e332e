/*
 * Builds the splash screen in code and supplies the sky camera and title block that it uses.
 * BuildSplash adds the shared scene objects first, then the camera, then a canvas holding the
 * title, the maker's name, a progress bar and a black fade panel. It ends by handing the bar's
 * slider and the panel's image to a LoadHomeScreen component, so both must exist before that step.
 * The title ball's material is built once and shared, while a small component advances the ball's
 * angle each frame.
 */
#include "scenes/MenuScenes.h"

#include <memory>

#include "art/Icons.h"
#include "levelselect/LoadHomeScreen.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/localization/Localization.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Textures.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "scenes/SceneKit.h"
#include "settings/ObjectNames.h"
#include "ui/BallPreview.h"
#include "ui/UiKit.h"

using namespace vx;
using namespace UiKit;

namespace MenuScenes {

// Space behind the menus: the star field drawn by a camera that sees nothing else.
SceneObject* SpaceCamera() {
    StarFieldSettings sky;
    sky.seed = 11;
    RenderSettings::SetStarField(sky);
    SceneObject* cam = SceneObject::Create("Main Camera");
    cam->SetTag(std::string(Tags::MainCamera));
    auto* c = cam->AddComponent<Camera>();
    c->clearFlags = CameraClearFlags::Skybox;
    c->cullingMask = 0;
    return cam;
}

namespace {

MaterialPtr MenuBall() {
    // Built on the first call and kept for the life of the program, so a change made through one
    // returned pointer shows on every ball that uses it.
    static MaterialPtr m = [] {
        auto mat = std::make_shared<Material>();
        mat->name = "MenuBall";
        mat->smoothness = 0.85f;
        mat->texture = Textures::BallSkin(256, Color::FromBytes(36, 118, 232),
                                          Color::FromBytes(235, 64, 64), 5);
        return mat;
    }();
    return m;
}

// Turns the title ball slowly, in real time.
class TitleBallSpin : public Component {
public:
    void Update() override {
        // Unscaled time keeps the ball turning even when the time scale is zero. The step follows
        // frame length: a 0.02 s frame adds 0.8 to the angle. Without a BallPreview on the same
        // object nothing happens.
        if (auto* p = GetComponent<BallPreview>()) p->angle += 40.0f * Time::unscaledDeltaTime;
    }
};

}  // namespace

// The y argument places the title text, and the rest follows from it: with 260 the ball sits at
// 590 and the subtitle at 100.
void Title(SceneObject* canvas, float y) {
    SceneObject* ball = UI("TitleBall", canvas);
    Place(ball, {0.5f, 0.5f}, {0, y + 330}, {360, 360})->SetPivot({0.5f, 0.5f});
    Picture(ball, nullptr);
    ball->AddComponent<BallPreview>()->material = MenuBall();
    ball->AddComponent<TitleBallSpin>();
    Text* title = Label("TitleText", canvas, "VEXOL", 210, kGold);
    Place(title->sceneObject(), {0.5f, 0.5f}, {0, y}, {1000, 260})->SetPivot({0.5f, 0.5f});
    Text* sub = Label("SubtitleText", canvas, "Tilt. Roll. Collect.", 60, kSoftWhite);
    Place(sub->sceneObject(), {0.5f, 0.5f}, {0, y - 160}, {1000, 90})->SetPivot({0.5f, 0.5f});
}

void BuildSplash(Scene&) {
    SceneKit::AddGlobalSettings();
    SceneKit::AddSceneLoader();
    SceneKit::AddAdMobLoader();
    SpaceCamera();

    SceneObject* canvas = CanvasRoot(std::string(ObjectNames::Canvas), 0);
    Title(canvas, 260);
    Text* maker = Label("MakerText", canvas, "Talvo Games", 48, Color(1, 1, 1, 0.65f));
    Place(maker->sceneObject(), {0.5f, 0.0f}, {0, 260}, {800, 80})->SetPivot({0.5f, 0.0f});

    // The progress bar: a rounded track and a gold fill that follows the load.
    SceneObject* bar = UI("Slider", canvas);
    Place(bar, {0.5f, 0.5f}, {0, -420}, {720, 44})->SetPivot({0.5f, 0.5f});
    Rounded(bar, Color(1, 1, 1, 0.16f), 0.4f)->raycastTarget = false;
    SceneObject* fill = UI("Fill", bar);
    // The inset of 6 on each side leaves a 708 by 32 fill inside the 720 by 44 track.
    fill->rectTransform()->Stretch(6, 6, 6, 6);
    Image* fillImage = Rounded(fill, kGold, 0.3f);
    fillImage->filled = true;
    fillImage->fillMethod = FillMethod::Horizontal;
    fillImage->raycastTarget = false;
    auto* slider = bar->AddComponent<Slider>();
    slider->fillRect = fill->rectTransform();
    // The bar only displays progress, so it takes no input and needs no state transition.
    slider->interactable = false;
    slider->transition = SelectableTransition::None;
    Text* loading = Label("LoadingText", canvas, "Loading", 44, kSoftWhite);
    // Centred 70 above the bar, which leaves a gap of 13 between the label's box and the track.
    Place(loading->sceneObject(), {0.5f, 0.5f}, {0, -350}, {720, 70})->SetPivot({0.5f, 0.5f});

    SceneObject* fade = UI("FadePanel", canvas);
    fade->rectTransform()->Stretch();
    Image* fadeImage = fade->AddComponent<Image>();
    // Starts fully opaque, so the panel is black until its alpha is lowered.
    fadeImage->color = Color(0, 0, 0, 1);

    auto* home = SceneObject::Create("LoadHomeScreen")->AddComponent<LoadHomeScreen>();
    home->slider = slider;
    home->fadePanel = fadeImage;
}

}  // namespace MenuScenes
