#include "scenes/MenuScenes.h"

#include <memory>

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
#include "art/Icons.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "scenes/SceneKit.h"
#include "ui/BallPreview.h"
#include "ui/PlainStartMenu.h"
#include "ui/UiKit.h"

using namespace vx;
using namespace UiKit;

namespace MenuScenes {
namespace {

// Space behind the menus: the star field drawn by a camera that sees nothing else.
void SpaceCamera() {
    StarFieldSettings sky;
    sky.seed = 11;
    RenderSettings::SetStarField(sky);
    SceneObject* cam = SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    auto* c = cam->AddComponent<Camera>();
    c->clearFlags = CameraClearFlags::Skybox;
    c->cullingMask = 0;
}

MaterialPtr MenuBall() {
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
        if (auto* p = GetComponent<BallPreview>()) p->angle += 40.0f * Time::unscaledDeltaTime;
    }
};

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

}  // namespace

void BuildSplash(Scene&) {
    SceneKit::AddGlobalSettings();
    SceneKit::AddSceneLoader();
    SceneKit::AddAdMobLoader();
    SpaceCamera();

    SceneObject* canvas = CanvasRoot("Canvas", 0);
    Title(canvas, 260);
    Text* maker = Label("MakerText", canvas, "Talvo Games", 48, Color(1, 1, 1, 0.65f));
    Place(maker->sceneObject(), {0.5f, 0.0f}, {0, 260}, {800, 80})->SetPivot({0.5f, 0.0f});

    // The progress bar: a rounded track and a gold fill that follows the load.
    SceneObject* bar = UI("Slider", canvas);
    Place(bar, {0.5f, 0.5f}, {0, -420}, {720, 44})->SetPivot({0.5f, 0.5f});
    Rounded(bar, Color(1, 1, 1, 0.16f), 0.4f)->raycastTarget = false;
    SceneObject* fill = UI("Fill", bar);
    fill->rectTransform()->Stretch(6, 6, 6, 6);
    Image* fillImage = Rounded(fill, kGold, 0.3f);
    fillImage->filled = true;
    fillImage->fillMethod = FillMethod::Horizontal;
    fillImage->raycastTarget = false;
    auto* slider = bar->AddComponent<Slider>();
    slider->fillRect = fill->rectTransform();
    slider->interactable = false;
    slider->transition = SelectableTransition::None;
    Text* loading = Label("LoadingText", canvas, "Loading", 44, kSoftWhite);
    Place(loading->sceneObject(), {0.5f, 0.5f}, {0, -350}, {720, 70})->SetPivot({0.5f, 0.5f});

    SceneObject* fade = UI("FadePanel", canvas);
    fade->rectTransform()->Stretch();
    Image* fadeImage = fade->AddComponent<Image>();
    fadeImage->color = Color(0, 0, 0, 1);

    auto* home = SceneObject::Create("LoadHomeScreen")->AddComponent<LoadHomeScreen>();
    home->slider = slider;
    home->fadePanel = fadeImage;
}

void BuildStartMenu(Scene&) {
    SceneKit::AddGlobalSettings();
    SceneKit::AddSceneLoader();
    SceneKit::AddAdMobLoader();
    SceneKit::AddDialogCanvas();
    SpaceCamera();

    SceneObject* canvas = CanvasRoot("Canvas", 0);
    canvas->AddComponent<CanvasGroup>();
    Title(canvas, 360);
    auto* menu = canvas->AddComponent<PlainStartMenu>();
    Localization& loc = Localization::Instance();
    SceneObject* play =
        TextButton("ButtonPlay", canvas, kGreen, loc.GetTranslation("PLAY"), {560, 200}, 96);
    Place(play, {0.5f, 0.5f}, {0, -280}, {560, 200})->SetPivot({0.5f, 0.5f});
    Ref<PlainStartMenu> self(menu);
    play->GetComponent<Button>()->AddSceneListener([self] {
        if (self) self->Play();
    });
    SceneObject* quit = UI("ButtonQuit", canvas);
    Place(quit, {0.5f, 0.5f}, {0, -520}, {150, 150})->SetPivot({0.5f, 0.5f});
    Image* body = Rounded(quit, kPurple);
    Icons::UsePanel(body, Icons::ButtonShape());
    quit->AddComponent<Button>()->targetGraphic = body;
    SceneObject* quitIcon = UI("ButtonQuitIcon", quit);
    Place(quitIcon, {0.5f, 0.5f}, {0, 6}, {96, 96})->SetPivot({0.5f, 0.5f});
    Picture(quitIcon, Icons::Exit());
    quit->GetComponent<Button>()->AddSceneListener([self] {
        if (self) self->Quit();
    });
}

}  // namespace MenuScenes
