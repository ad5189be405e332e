/*
 * Turns a pointer position into a clamped value, and the value into anchors or a fill amount.
 * Every change of value goes through Set, which clamps, updates the visuals and then notifies;
 * pointer input gets there by way of SetFromPointer and SetNormalizedValue. Readers use value(),
 * which clamps value_ again, because the range fields can be changed directly at any time.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace vx {

float Slider::Clamp(float v) const {
    // Sorting the bounds allows a minValue above maxValue, which makes the slider count down.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero below, so it reads as 0. A descending range needs no
    // special case: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    if (maxValue == minValue) return 0.0f;
    return Mathf::Clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) {
    SetValue(Mathf::LerpUnclamped(minValue, maxValue, n));
}

void Slider::Set(float v, bool notify) {
    float before = value();
    value_ = Clamp(v);
    UpdateVisuals();
    // Both sides of the comparison are clamped and rounded, so with wholeNumbers a move from 2.2
    // to 2.4 stays at 2 and raises no event. Listeners run after the visuals have been updated.
    if (notify && value() != before) onValueChanged.Invoke(value());
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::Update() {
    Selectable::Update();
    UpdateVisuals();  // minValue and maxValue are plain fields: follow them
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    if (RectTransform* fill = fillRect.get()) {
        Image* img = fill->sceneObject()->GetComponent<Image>();
        if (img && img->drawType() == ImageType::Filled) {
            img->fillAmount = n;
        } else {
            Vector2 lo(0, 0), hi(1, 1);
            // A reversed fill grows from the far end: at n = 0.25 it spans 0.75 to 1 along the
            // axis, where a normal one spans 0 to 0.25. The other axis keeps its full 0 to 1.
            if (reversed) {
                lo[axis] = 1 - n;
            } else {
                hi[axis] = n;
            }
            if (fill->anchorMin != lo || fill->anchorMax != hi) fill->SetAnchors(lo, hi);
        }
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 lo = handle->anchorMin, hi = handle->anchorMax;
        // Both anchors meet at one point on the sliding axis, while the cross axis keeps whatever
        // the layout gave it.
        lo[axis] = hi[axis] = reversed ? 1 - n : n;
        if (handle->anchorMin != lo || handle->anchorMax != hi) handle->SetAnchors(lo, hi);
    }
}

void Slider::SetFromPointer(Vector2 screen) {
    RectTransform* area = nullptr;
    // The parent is measured because the fill's own rectangle changes with the value. The handle's
    // parent, then the slider's own rectangle, serve when there is no such parent.
    if (RectTransform* fill = fillRect.get()) area = dynamic_cast<RectTransform*>(fill->parent());
    if (!area && handleRect) area = dynamic_cast<RectTransform*>(handleRect->parent());
    if (!area) area = sceneObject()->rectTransform();
    Vector2 local;
    if (!area || !RectTransformUtility::ScreenPointToLocalPointInRectangle(area, screen, local))
        return;
    Rect r = area->rect();
    const bool vertical =
        direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    float n = vertical ? (r.height > 0 ? (local.y - r.y) / r.height : 0)
                       : (r.width > 0 ? (local.x - r.x) / r.width : 0);
    n = Mathf::Clamp01(n);
    // Mirrors the position the same way UpdateVisuals does, so the handle lands where the pointer
    // is.
    SetNormalizedValue(reversed ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable() && e.button == PointerEventData::InputButton::Left)
        SetFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable() && e.button == PointerEventData::InputButton::Left)
        SetFromPointer(e.position);
}

}  // namespace vx
