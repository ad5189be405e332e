/*
 * Builds tweens on Transform and RectTransform properties by giving Tweening a getter, a setter,
 * an end value, a duration and the target. The lambdas hold the target as a raw pointer, so the
 * same pointer must also go in as the last argument, which ties the tween to the object's life;
 * DOVirtualFloat alone passes nullptr there. The per-axis functions share three templates that
 * read the whole vector, change one component and write it back. Rotations go through To, ToEuler
 * or ToRotation, depending on whether the end is a quaternion, a set of angles or a function of
 * the starting rotation.
 */
#include "platform/tween/TweenShortcuts.h"

#include <cmath>
#include <utility>

namespace vx {

namespace {

// One axis of a position: the other two are read when each value is set, so two tweens on
// different axes of one object do not fight.
template <int Axis>
TweenPtr MoveAxis(Transform* t, float to, float duration) {
    if (!t) return Tweening::Ended();
    // The getter returns a single component, so the tween runs on a float and knows nothing of the
    // other two axes.
    return Tweening::To([t] { return t->position()[Axis]; },
                        [t](const float& v) {
                            Vector3 p = t->position();
                            p[Axis] = v;
                            t->SetPosition(p);
                        },
                        to, duration, t);
}

// The same scheme in the parent's space. Axis indexes the vector directly, so it must be 0, 1 or
// 2.
template <int Axis>
TweenPtr LocalMoveAxis(Transform* t, float to, float duration) {
    if (!t) return Tweening::Ended();
    return Tweening::To([t] { return t->localPosition()[Axis]; },
                        [t](const float& v) {
                            Vector3 p = t->localPosition();
                            p[Axis] = v;
                            t->SetLocalPosition(p);
                        },
                        to, duration, t);
}

// Anchored positions have two components, so Axis must be 0 or 1. The field is read directly but
// written through its setter, because the canvas update relies on setters to notice that a layout
// has changed.
template <int Axis>
TweenPtr AnchorPosAxis(RectTransform* t, float to, float duration) {
    if (!t) return Tweening::Ended();
    return Tweening::To([t] { return t->anchoredPosition[Axis]; },
                        [t](const float& v) {
                            Vector2 p = t->anchoredPosition;
                            p[Axis] = v;
                            t->SetAnchoredPosition(p);
                        },
                        to, duration, t);
}

// Signed difference b - a in degrees, in [-180, 180].
float DeltaAngle(float a, float b) {
    // fmod keeps the sign of its first argument, so d lies strictly between -360 and 360 and one
    // correction is enough. From 350 to 10 the difference is -340, which becomes 20: the short way
    // across zero.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

}  // namespace

// Writes all three axes at each step, so it would fight with a DOMoveX on the same object. Use the
// per-axis versions when axes need separate tweens.
TweenPtr DOMove(Transform* t, const Vector3& to, float duration) {
    if (!t) return Tweening::Ended();
    return Tweening::To([t] { return t->position(); }, [t](const Vector3& p) { t->SetPosition(p); },
                        to, duration, t);
}
TweenPtr DOMoveX(Transform* t, float to, float duration) {
    return MoveAxis<0>(t, to, duration);
}
TweenPtr DOMoveY(Transform* t, float to, float duration) {
    return MoveAxis<1>(t, to, duration);
}
TweenPtr DOMoveZ(Transform* t, float to, float duration) {
    return MoveAxis<2>(t, to, duration);
}

TweenPtr DOLocalMove(Transform* t, const Vector3& to, float duration) {
    if (!t) return Tweening::Ended();
    return Tweening::To([t] { return t->localPosition(); },
                        [t](const Vector3& p) { t->SetLocalPosition(p); }, to, duration, t);
}
TweenPtr DOLocalMoveX(Transform* t, float to, float duration) {
    return LocalMoveAxis<0>(t, to, duration);
}
TweenPtr DOLocalMoveY(Transform* t, float to, float duration) {
    return LocalMoveAxis<1>(t, to, duration);
}
TweenPtr DOLocalMoveZ(Transform* t, float to, float duration) {
    return LocalMoveAxis<2>(t, to, duration);
}

// Forwards to the vector overload, so the scale ends equal on the three axes even if it starts
// uneven: a target of 2 ends at (2, 2, 2).
TweenPtr DOScale(Transform* t, float to, float duration) {
    return DOScale(t, Vector3(to, to, to), duration);
}

TweenPtr DOScale(Transform* t, const Vector3& to, float duration) {
    if (!t) return Tweening::Ended();
    return Tweening::To([t] { return t->localScale(); },
                        [t](const Vector3& s) { t->SetLocalScale(s); }, to, duration, t);
}

// The angles are passed on as angles instead of being turned into a quaternion here, since a
// relative tween has to add them and a quaternion would lose whole turns.
TweenPtr DORotate(Transform* t, const Vector3& eulerDegrees, float duration) {
    if (!t) return Tweening::Ended();
    return Tweening::ToEuler([t] { return t->rotation(); },
                             [t](const Quaternion& q) { t->SetRotation(q); }, eulerDegrees,
                             duration, t);
}

// For an end that is already a rotation; it goes in as a quaternion, without a detour through
// Euler angles.
TweenPtr DORotateQuaternion(Transform* t, const Quaternion& to, float duration) {
    if (!t) return Tweening::Ended();
    return Tweening::To([t] { return t->rotation(); },
                        [t](const Quaternion& q) { t->SetRotation(q); }, to, duration, t);
}

TweenPtr DOLocalRotate(Transform* t, const Vector3& eulerDegrees, float duration) {
    if (!t) return Tweening::Ended();
    return Tweening::ToEuler([t] { return t->localRotation(); },
                             [t](const Quaternion& q) { t->SetLocalRotation(q); }, eulerDegrees,
                             duration, t);
}

TweenPtr DOLocalRotateQuaternion(Transform* t, const Quaternion& to, float duration) {
    if (!t) return Tweening::Ended();
    return Tweening::To([t] { return t->localRotation(); },
                        [t](const Quaternion& q) { t->SetLocalRotation(q); }, to, duration, t);
}

// The end rotation is not known when this is called: a goal function computes it from the starting
// rotation it is given. The point and the up vector are captured by value, so later changes to the
// caller's variables have no effect.
TweenPtr DOLookAt(Transform* t, const Vector3& towards, float duration, AxisConstraint axis,
                  const Vector3& up) {
    if (!t) return Tweening::Ended();
    auto goal = [t, towards, axis, up](const Quaternion& start) -> Quaternion {
        // The position is read when the goal is evaluated, not when the tween is made, so a move
        // before that point is taken into account.
        Vector3 dir = towards - t->position();
        if (axis == AxisConstraint::Y) {
            // Dropping the height leaves only the heading. A point straight above or below then
            // has no direction, and the starting rotation is kept.
            dir.y = 0.0f;
            if (glm::length(dir) < 1e-6f) return start;
            // Yaw is the outermost Euler angle, so turning about Y by the heading change
            // leaves pitch and roll as they were.
            float heading = std::atan2(dir.x, dir.z) * Mathf::Rad2Deg;
            // The heading is measured from +Z towards +X. With a starting yaw of 350 and a point
            // in direction (1, 0, 1), the heading is 45 and delta is 55, not -305.
            float delta = DeltaAngle(ToEulerDegrees(start).y, heading);
            // Multiplying on the left turns about the world's Y axis; on the right it would turn
            // about the object's own tilted one.
            return AngleAxisDegrees(delta, Vector3(0, 1, 0)) * start;
        }
        // A point at the object's own position gives nothing to normalize, so the rotation stays
        // as it was.
        if (glm::length(dir) < 1e-6f) return start;
        dir = glm::normalize(dir);
        Vector3 u = glm::length(up) > 1e-6f ? glm::normalize(up) : Vector3(0, 1, 0);
        // A look rotation needs an up vector that is not parallel to the direction. With the
        // default up, looking straight up gives a dot product of 1, so +Z stands in as up.
        if (std::fabs(glm::dot(dir, u)) > 0.9999f) u = Vector3(0, 0, 1);
        return glm::quatLookAtLH(dir, u);
    };
    return Tweening::ToRotation([t] { return t->rotation(); },
                                [t](const Quaternion& q) { t->SetRotation(q); }, std::move(goal),
                                duration, t);
}

// Writes both components at each step; DOAnchorPosX and DOAnchorPosY can run side by side instead.
TweenPtr DOAnchorPos(RectTransform* t, const Vector2& to, float duration) {
    if (!t) return Tweening::Ended();
    return Tweening::To([t] { return t->anchoredPosition; },
                        [t](const Vector2& v) { t->SetAnchoredPosition(v); }, to, duration, t);
}
TweenPtr DOAnchorPosX(RectTransform* t, float to, float duration) {
    return AnchorPosAxis<0>(t, to, duration);
}
TweenPtr DOAnchorPosY(RectTransform* t, float to, float duration) {
    return AnchorPosAxis<1>(t, to, duration);
}

// Reads the field but writes through the setter, as the anchored position tweens do, so that the
// layout learns of the change.
TweenPtr DOSizeDelta(RectTransform* t, const Vector2& to, float duration) {
    if (!t) return Tweening::Ended();
    return Tweening::To([t] { return t->sizeDelta; }, [t](const Vector2& v) { t->SetSizeDelta(v); },
                        to, duration, t);
}

TweenPtr DOOffsetMin(RectTransform* t, const Vector2& to, float duration) {
    if (!t) return Tweening::Ended();
    return Tweening::To([t] { return t->offsetMin(); },
                        [t](const Vector2& v) { t->SetOffsetMin(v); }, to, duration, t);
}

TweenPtr DOOffsetMax(RectTransform* t, const Vector2& to, float duration) {
    if (!t) return Tweening::Ended();
    return Tweening::To([t] { return t->offsetMax(); },
                        [t](const Vector2& v) { t->SetOffsetMax(v); }, to, duration, t);
}

// The getter returns the captured start value, so the tween begins at from without any object to
// read it from.
TweenPtr DOVirtualFloat(float from, float to, float duration, std::function<void(float)> onValue) {
    return Tweening::To([from] { return from; },
                        [fn = std::move(onValue)](const float& v) {
                            // Calling an empty std::function throws, so a tween made without a
                            // callback just runs its time.
                            if (fn) fn(v);
                        },
                        to, duration, nullptr);
}

}  // namespace vx
