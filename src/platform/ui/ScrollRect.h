#pragma once
// A scroll view: content larger than its viewport, moved by dragging or the wheel, with
// inertia after a drag (velocity in canvas units per second, multiplied by decelerationRate
// every second) and an elastic pull back at the ends. Works in real time, so a paused game
// scrolls. The viewport defaults to the scroll view's own rectangle; give it a RectMask2D to
// clip the content.
//
// Normalised positions run 0..1: vertical 1 shows the top of the content, 0 its bottom.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UIEvent.h"

namespace vx {

class RectTransform;

class ScrollRect : public Component, public UIEventHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to settle back inside
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 40.0f;  // canvas units per wheel step
    Vector2 velocity{0, 0};

    UIEvent<Vector2> onValueChanged;  // the normalised position, when the content moved
    UIEvent<> onBeginDrag;
    UIEvent<> onEndDrag;

    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value) { SetNormalized(value, 1); }
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value) { SetNormalized(value, 0); }
    Vector2 normalizedPosition() const {
        return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
    }
    bool dragging() const { return dragging_; }
    void StopMovement() { velocity = {0, 0}; }

    void LateUpdate() override;
    void OnDisable() override;

    bool HandlesPointer() const override { return true; }
    uint32_t HandledEvents() const override {
        return PointerEvents::Dragging | PointerEvents::Scroll;
    }
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

private:
    struct Box {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
    };
    RectTransform* View() const;
    Box ViewBounds() const;
    Box ContentBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentPosition(Vector2 position);
    void SetNormalized(float value, int axis);
    float Normalized(int axis) const;

    bool dragging_ = false;
    Vector2 pointerStart_{0, 0};
    Vector2 contentStart_{0, 0};
    Vector2 prevPosition_{0, 0};
    bool havePrev_ = false;
};

}  // namespace vx
