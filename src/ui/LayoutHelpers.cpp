/*
 * Adjusts layout components, panel rectangles and the camera to the screen. The disablers share
 * the Switch, SwitchOn and OffAfter templates, which take the layout type as parameter and do
 * nothing for an object without it. The resizers and the camera helper run once in Start, so a
 * later change of screen shape is not followed.
 */
#include "ui/LayoutHelpers.h"

#include "platform/core/Application.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Layout.h"
#include "settings/GlobalSettings.h"

using namespace vx;

namespace {

template <class C>
void Switch(const Component* on, bool enabled) {
    if (auto* c = on->GetComponent<C>()) c->SetEnabled(enabled);
}

// Switches the layout on; false when the object has none.
template <class C>
bool SwitchOn(const Component* on) {
    if (!on->GetComponent<C>()) return false;
    Switch<C>(on, true);
    return true;
}

// The layout has arranged the children by then: it goes off. The sequence ends with its
// component.
template <class C>
TimedSequence OffAfter(const Component* on, float realSeconds) {
    co_await WaitForRealSeconds(realSeconds);
    Switch<C>(on, false);
}

}  // namespace

// Portrait 1080 x 1920 gives 1.78. With a width of 0 the result is 1.0, which leads to the last
// case of both tables below.
float ScreenRatio() {
    return Screen::width > 0
               ? static_cast<float>(Screen::height) / static_cast<float>(Screen::width)
               : 1.0f;
}

void GridLayoutDisabler::OnEnable() {
    if (SwitchOn<GridLayoutGroup>(this)) StartSequence(OffAfter<GridLayoutGroup>(this, 3.0f));
}
void GridLayoutDisabler::OnDisable() {
    // On again while hidden, so the children are arranged afresh at the next enabling.
    Switch<GridLayoutGroup>(this, true);
}

void ContentSizeFitterDisabler::OnEnable() {
    if (SwitchOn<ContentSizeFitter>(this)) StartSequence(OffAfter<ContentSizeFitter>(this, 0.5f));
}
void ContentSizeFitterDisabler::OnDisable() {
    Switch<ContentSizeFitter>(this, true);
}

void HorizontalLayoutDisabler::Start() {
    StartSequence(OffAfter<HorizontalLayoutGroup>(this, 2.0f));
}

void VerticalLayoutDisabler::Start() {
    StartSequence(OffAfter<VerticalLayoutGroup>(this, 2.0f));
}

void panelAutoResize::Start() {
    GlobalSettings::SetRect(sceneObject()->rectTransform(), 0, admobBannerHeight, 0, 0);
}

void panelAutoResizeBottom::Start() {
    // The banner height counts in both vertical values: with bottom 40 they are 60 and -40 - 60 =
    // -100.
    GlobalSettings::SetRect(sceneObject()->rectTransform(), left, admobBannerHeight, right,
                            -bottom - admobBannerHeight);
}

// Tested from tall to wide, first match wins, so the limits must stay in falling order. 1.78 gives
// 12, 2.17 gives 38.
float MainLevelCanvasAutoResize::TopInsetFor(float r) {
    if (r >= 1.89f) return 38.0f;
    if (r >= 1.72f) return 12.0f;
    if (r >= 1.4f) return 8.0f;
    return 5.0f;
}

void MainLevelCanvasAutoResize::Start() {
    GlobalSettings::SetRect(sceneObject()->rectTransform(), 0, TopInsetFor(ScreenRatio()), 0, 0);
}

// The angle does not rise steadily with the ratio: 1.78 gives 20, but 1.72 gives 21. The last test
// is strict, so exactly 1.5 gives 19.5.
float AspectRatioManager::FieldOfViewFor(float r) {
    if (r >= 2.1f) return 24.0f;
    if (r >= 1.9f) return 23.3f;
    if (r >= 1.75f) return 20.0f;
    if (r >= 1.7f) return 21.0f;
    if (r > 1.5f) return 19.6f;
    return 19.5f;
}

void AspectRatioManager::Start() {
    if (auto* cam = GetComponent<Camera>()) cam->fieldOfView = FieldOfViewFor(ScreenRatio());
}
