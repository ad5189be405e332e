#pragma once
// A value between minValue and maxValue shown by a fill rectangle (and a handle) that the
// player may drag. Setting the value from code also runs onValueChanged when it changes.
#include "platform/core/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace vx {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
public:
    // The fill stretches from the start of its parent's rectangle to the value (or, for a
    // filled Image, its fillAmount follows); the handle sits at the value.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    UIEvent<float> onValueChanged;

    // Clamped to [minValue, maxValue] (rounded with wholeNumbers).
    float value() const { return Clamp(value_); }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    void OnEnable() override;
    void Update() override;
    uint32_t HandledEvents() const override {
        return Selectable::HandledEvents() | PointerEvents::Dragging;
    }
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

    void UpdateVisuals();

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void SetFromPointer(Vector2 screen);
    float value_ = 0.0f;
};

}  // namespace vx
