/*
 * Works out which of five visual states a control is in and sends its graphic the matching colour.
 * The pointer handlers, enabling, disabling and the per-frame Update end in ApplyTransition, which
 * derives the state afresh from pressed_, hovered_, flashUntil_ and the EventSystem's selection
 * instead of storing it. Polling in Update picks up changes that reach no handler here, such as a
 * flash running out or focus moving to another object.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace vx {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && GroupStateOf(sceneObject()).interactable;
}

void Selectable::Select() {
    if (isActiveAndEnabled()) EventSystem::SetSelectedGameObject(sceneObject());
}

bool Selectable::IsSelected() const {
    return EventSystem::currentSelectedGameObject() == sceneObject();
}

SelectionState Selectable::currentSelectionState() const {
    // The order of these tests is the precedence: a disabled control never looks pressed, and a
    // hovered one that also has focus shows Highlighted, not Selected.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pressed_ || Time::unscaledTime < flashUntil_) return SelectionState::Pressed;
    if (hovered_) return SelectionState::Highlighted;
    if (IsSelected()) return SelectionState::Selected;
    return SelectionState::Normal;
}

Color Selectable::TargetColor(SelectionState s) const {
    Color c = colors.normalColor;
    switch (s) {
        case SelectionState::Normal:
            c = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            c = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors.pressedColor;
            break;
        case SelectionState::Selected:
            c = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            c = colors.disabledColor;
            break;
    }
    float m = colors.colorMultiplier;
    // The multiplier scales alpha too, and each channel is capped at 1: with a multiplier of 2 the
    // default disabled colour (0.78, 0.78, 0.78, 0.5) comes out as opaque white.
    return Color(std::min(c.r * m, 1.0f), std::min(c.g * m, 1.0f), std::min(c.b * m, 1.0f),
                 std::min(c.a * m, 1.0f));
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    ApplyTransition(true);
}

void Selectable::OnDisable() {
    // Cleared so that a press or hover in progress does not show again when the control is next
    // enabled.
    pressed_ = hovered_ = false;
    if (IsSelected()) EventSystem::SetSelectedGameObject(nullptr);
    ApplyTransition(true);
}

void Selectable::Update() {
    ApplyTransition(false);
}

void Selectable::ApplyTransition(bool instant) {
    if (transition != SelectableTransition::ColorTint) return;
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();  // added after this control
    Graphic* g = targetGraphic.get();
    if (!g || transition != SelectableTransition::ColorTint) return;
    Color want = TargetColor(currentSelectionState());
    // Update comes here every frame, so a fade is requested only when the wanted colour changes.
    // Instant calls go through regardless, because applied_ records the colour asked for, not how
    // far a fade has got.
    if (want == applied_ && !instant) return;
    applied_ = want;
    g->CrossFadeColor(want, instant ? 0.0f : colors.fadeDuration, true, true);
}

void Selectable::FlashPressed() {
    // The deadline uses unscaled time, like the test in currentSelectionState; once it passes, the
    // next Update fades back. A fadeDuration of 0 gives no flash.
    flashUntil_ = Time::unscaledTime + colors.fadeDuration;
    ApplyTransition(true);
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    pressed_ = true;
    Select();
    ApplyTransition(false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
    // Interactability is not tested here, so a control disabled during a press still lets go of
    // pressed_.
    if (e.button != PointerEventData::InputButton::Left) return;
    pressed_ = false;
    ApplyTransition(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    hovered_ = true;
    ApplyTransition(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    hovered_ = false;
    ApplyTransition(false);
}

}  // namespace vx
