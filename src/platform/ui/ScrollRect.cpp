/*
 * Moves a content rectangle behind a view by writing its anchoredPosition. A drag positions the
 * content from where pointer and content were at its start, while LateUpdate samples the velocity;
 * after release LateUpdate carries the motion on, slows it and pulls the content back inside.
 * CalculateOffset is the shared rule for the ends: dragging, wheel and LateUpdate use it to learn
 * how far a move would leave a gap in the view. Drag, wheel and glide end in SetContentPosition,
 * which respects the enabled axes and reports changes.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

namespace vx {
namespace {

// How far content follows a pull past its end. The result keeps the sign and nears viewSize
// without reaching it: a pull of 100 in a view of 100 moves it about 35.5.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring step that can't overshoot. velocity is both input and output, so the
// caller must keep it between frames. The polynomial in e approximates exp(-x), which stays stable
// on long frames.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // The step reached or passed the target, so it lands exactly there and the velocity becomes 0.
    if ((original - current > 0) == (out > original)) {
        out = original;
        velocity = dt > 0 ? (out - original) / dt : 0;
    }
    return out;
}

}  // namespace

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.get()) return v;
    return sceneObject()->rectTransform();
}

ScrollRect::Box ScrollRect::ViewBounds() const {
    RectTransform* v = View();
    if (!v) return {{0, 0}, {0, 0}};
    Rect r = v->WorldRect();
    return {r.min(), r.max()};
}

ScrollRect::Box ScrollRect::ContentBounds() const {
    RectTransform* c = content.get();
    if (!c) return {{0, 0}, {0, 0}};
    Rect r = c->WorldRect();
    Box b{r.min(), r.max()};
    // Content smaller than the view counts as view-sized around its pivot.
    Box view = ViewBounds();
    Vector2 size = b.size(), center = (b.min + b.max) * 0.5f;
    Vector2 excess = view.size() - size;
    for (int i = 0; i < 2; ++i)
        if (excess[i] > 0) {
            // Shifts the centre so the pivot keeps its relative place. Content of 40 in a view of
            // 100 with pivot 1 moves its centre by -30, which leaves the top edge where it was and
            // adds the excess below.
            center[i] -= excess[i] * (c->pivot[i] - 0.5f);
            size[i] = view.size()[i];
        }
    return {center - size * 0.5f, center + size * 0.5f};
}

// Returns the correction to add after moving the content by delta so that it covers the view
// again, or zero if it already does. With a view from 0 to 100 and content from 10 to 210 on x,
// the result is -10. Differences up to 0.001 are ignored as rounding.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset(0, 0);
    if (movementType == MovementType::Unrestricted) return offset;
    Box view = ViewBounds(), b = ContentBounds();
    Vector2 min = b.min + delta, max = b.max + delta;
    if (horizontal) {
        float maxOffset = view.max.x - max.x, minOffset = view.min.x - min.x;
        if (minOffset < -0.001f) {
            offset.x = minOffset;
        } else if (maxOffset > 0.001f) {
            offset.x = maxOffset;
        }
    }
    if (vertical) {
        float maxOffset = view.max.y - max.y, minOffset = view.min.y - min.y;
        if (maxOffset > 0.001f) {
            offset.y = maxOffset;
        } else if (minOffset < -0.001f) {
            offset.y = minOffset;
        }
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!horizontal) p.x = c->anchoredPosition.x;
    if (!vertical) p.y = c->anchoredPosition.y;
    // An unchanged position returns early, so listeners hear about real moves alone.
    if (p == c->anchoredPosition) return;
    c->SetAnchoredPosition(p);
    onValueChanged.Invoke(normalizedPosition());
}

float ScrollRect::Normalized(int axis) const {
    if (!content) return 0;
    Box view = ViewBounds(), b = ContentBounds();
    float hidden = b.size()[axis] - view.size()[axis];
    // Nothing is hidden, so there is no range to divide by and the result is just one end or the
    // other.
    if (hidden <= 0.0001f) return view.min[axis] > b.min[axis] + 0.001f ? 1.0f : 0.0f;
    return (view.min[axis] - b.min[axis]) / hidden;
}

float ScrollRect::verticalNormalizedPosition() const {
    return Normalized(1);
}
float ScrollRect::horizontalNormalizedPosition() const {
    return Normalized(0);
}

void ScrollRect::SetNormalized(float value, int axis) {
    RectTransform* c = content.get();
    if (!c) return;
    Box view = ViewBounds(), b = ContentBounds();
    float hidden = b.size()[axis] - view.size()[axis];
    // The inverse of Normalized. With 200 hidden, value 1 puts the content's lower edge 200 below
    // the view's, which shows the top. The value is not clamped, so one outside 0..1 goes past an
    // end.
    float wantMin = view.min[axis] - value * hidden;
    Vector2 p = c->anchoredPosition;
    float target = p[axis] + wantMin - b.min[axis];
    // Moves of 0.01 or less are dropped, with no event and the velocity kept. A real move stops
    // the glide on this axis.
    if (std::fabs(p[axis] - target) > 0.01f) {
        p[axis] = target;
        c->SetAnchoredPosition(p);
        velocity[axis] = 0;
        onValueChanged.Invoke(normalizedPosition());
    }
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    float dt = Time::unscaledDeltaTime;
    Vector2 offset = CalculateOffset({0, 0});
    if (!dragging_ && dt > 0 && (offset != Vector2(0, 0) || velocity != Vector2(0, 0))) {
        Vector2 p = c->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = velocity[axis];
                // The spring starts from the current velocity, so a fling past the end runs out
                // smoothly before it turns back.
                p[axis] = SmoothDamp(p[axis], p[axis] + offset[axis], speed, elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                velocity[axis] = speed;
            } else if (inertia) {
                // The power of dt makes the slowdown independent of the frame rate: two steps of
                // half a second slow it as much as one of a whole second.
                velocity[axis] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity[axis]) < 1) velocity[axis] = 0;
                p[axis] += velocity[axis] * dt;
            } else {
                velocity[axis] = 0;
            }
        }
        // The glide may have run past an end in this step, so the overrun is removed before the
        // position is written.
        if (movementType == MovementType::Clamped) p += CalculateOffset(p - c->anchoredPosition);
        SetContentPosition(p);
    }
    if (dragging_ && inertia && dt > 0 && havePrev_) {
        // Follows the drag speed with a blend, so one uneven frame doesn't decide the fling. A
        // frame of 0.1 seconds or more takes the new speed entirely. havePrev_ keeps the first
        // frame from measuring against an unset position.
        Vector2 now = (c->anchoredPosition - prevPosition_) / dt;
        velocity = glm::mix(velocity, now, std::min(1.0f, dt * 10));
    }
    prevPosition_ = c->anchoredPosition;
    havePrev_ = true;
}

void ScrollRect::OnDisable() {
    // The drag is dropped without onEndDrag, and later OnDrag calls do nothing until a new drag
    // begins.
    dragging_ = false;
    velocity = {0, 0};
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left) velocity = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !content) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(View(), e.position, local))
        return;
    // Measured in the view's space, not the content's, because the content moves during the drag.
    pointerStart_ = local;
    contentStart_ = content->anchoredPosition;
    dragging_ = true;
    onBeginDrag.Invoke();
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !content) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(View(), e.position, local))
        return;
    // Counted from the start of the drag rather than from the last event, so corrections at the
    // ends don't add up and the content meets the pointer again on the way back.
    Vector2 p = contentStart_ + (local - pointerStart_);
    Vector2 offset = CalculateOffset(p - content->anchoredPosition);
    p += offset;
    if (movementType == MovementType::Elastic) {
        Box view = ViewBounds();
        // p now sits exactly at the end, and part of the pull is given back. The offset points
        // inwards, hence the minus: an offset of -100 in a view of 100 leaves the content about
        // 35.5 outside.
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0) p[axis] -= RubberDelta(offset[axis], view.size()[axis]);
    }
    SetContentPosition(p);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !dragging_) return;
    // The velocity is left alone, so LateUpdate continues from it.
    dragging_ = false;
    onEndDrag.Invoke();
}

void ScrollRect::OnScroll(PointerEventData& e) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 d = e.scrollDelta;
    d.y = -d.y;  // the wheel turned up shows what is above
    if (vertical && !horizontal) {
        // With one axis enabled the stronger of the two wheel directions drives it, so a sideways
        // wheel also scrolls a vertical list.
        if (std::fabs(d.x) > std::fabs(d.y)) d.y = d.x;
        d.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(d.y) > std::fabs(d.x)) d.x = d.y;
        d.y = 0;
    }
    Vector2 p = c->anchoredPosition + d * scrollSensitivity;
    // Elastic content may pass its end here; LateUpdate then pulls it back.
    if (movementType == MovementType::Clamped) p += CalculateOffset(p - c->anchoredPosition);
    SetContentPosition(p);
}

}  // namespace vx
