/*
 * Builds two small scenes in code and registers them by name. Each builder first adds the global
 * settings and the space camera, then its own objects. In the counter scene, button clicks reach
 * one CounterDemo component, which is given the label object and the numbers to work with.
 */
#include "scenes/TestScenes.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "scenes/MenuScenes.h"
#include "scenes/SceneKit.h"
#include "settings/ObjectNames.h"
#include "tools/CounterDemo.h"
#include "tools/LevelPassTimer.h"
#include "ui/SmoothCounterUI.h"
#include "ui/UiKit.h"

using namespace vx;
using namespace UiKit;

namespace TestScenes {
namespace {

void BuildCounterDemo(Scene&) {
    SceneKit::AddGlobalSettings();
    MenuScenes::SpaceCamera();
    SceneObject* canvas = CanvasRoot(std::string(ObjectNames::Canvas), 0);
    Text* number = Label("TextCounter", canvas, "0", 200, kGold);
    Place(number->sceneObject(), {0.5f, 0.5f}, {0, 200}, {900, 260})->SetPivot({0.5f, 0.5f});
    number->sceneObject()->AddComponent<AudioSource>()->clip = SoundBank::Get("counter_tick");
    number->sceneObject()->AddComponent<SmoothCounterUI>();
    auto* demo = SceneObject::Create("CounterDemo")->AddComponent<CounterDemo>();
    demo->textCounter = number->sceneObject();
    // These must suit the button captions, which are fixed text: changing 250 or 1000 here leaves
    // the captions as they are.
    demo->from = 250.0f;
    demo->to = 1000.0f;
    demo->tiempo = 2.0f;
    // Both listeners copy this Ref and test it on each click, so a click does nothing once it is
    // empty.
    Ref<CounterDemo> self(demo);
    SceneObject* send = TextButton("SendNumber", canvas, kGreen, "0 \xE2\x86\x92 1000", {600, 160});
    Place(send, {0.5f, 0.5f}, {0, -150}, {600, 160})->SetPivot({0.5f, 0.5f});
    send->GetComponent<Button>()->AddSceneListener([self] {
        if (self) self->SendNumber();
    });
    SceneObject* add =
        TextButton("AddNumber", canvas, kPurple, "250 \xE2\x86\x92 1000", {600, 160});
    // With centred pivots the buttons span -230 to -70 and -430 to -270, leaving a gap of 40.
    Place(add, {0.5f, 0.5f}, {0, -350}, {600, 160})->SetPivot({0.5f, 0.5f});
    add->GetComponent<Button>()->AddSceneListener([self] {
        if (self) self->AddNumber();
    });
}

void BuildTimerTest(Scene&) {
    SceneKit::AddGlobalSettings();
    MenuScenes::SpaceCamera();
    SceneObject::Create("LevelPass")->AddComponent<timer>();
}

}  // namespace

// Passes the builders on without calling them.
void Register() {
    SceneManager::Register("CounterDemo", BuildCounterDemo);
    SceneManager::Register("TimerTest", BuildTimerTest);
}

}  // namespace TestScenes
