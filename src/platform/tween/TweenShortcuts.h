#pragma once
// Shortcuts: free functions named DO<What>(target, end, duration) that tween one property
// of an object, tied to that object's life (see Tween.h). Each returns the tween handle
// for further settings. Given a null target they return an ended tween that does nothing.
//
//   transforms      DOMove[X|Y|Z] (world), DOLocalMove[X|Y|Z], DOScale (uniform or vector,
//                   local scale), DORotate / DOLocalRotate (Euler degrees; SetRelative adds
//                   the angles, which is what Incremental loops want), DORotateQuaternion /
//                   DOLocalRotateQuaternion, DOLookAt (optionally turning about Y only)
//   rectangles      DOAnchorPos[X|Y], DOSizeDelta, DOOffsetMin, DOOffsetMax
//   any component   DOColor / DOFade         a public `Color color` member (images, sprites,
//                                            texts); DOFade moves the alpha only
//                   DOVolume                 a public `float volume` member (audio sources)
//                   DOSetFloat               `bool GetFloat(const std::string&, float&)` and
//                                            `bool SetFloat(const std::string&, float)`
//                                            (mixer parameters; a missing one starts at 0)
//                   DOVerticalNormalizedPos  a public `float verticalNormalizedPosition`
//                                            member, or the accessor pair
//                                            `verticalNormalizedPosition()` /
//                                            `SetVerticalNormalizedPosition(float)`
//   no target       DOVirtualFloat(from, to, duration, onValue)
// Plain values with a getter and setter go through Tweening::To.
#include <concepts>
#include <functional>
#include <string>
#include <type_traits>

#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

namespace vx {

// ---------------------------------------------------------------- transforms

TweenPtr DOMove(Transform* t, const Vector3& to, float duration);
TweenPtr DOMoveX(Transform* t, float to, float duration);
TweenPtr DOMoveY(Transform* t, float to, float duration);
TweenPtr DOMoveZ(Transform* t, float to, float duration);
TweenPtr DOLocalMove(Transform* t, const Vector3& to, float duration);
TweenPtr DOLocalMoveX(Transform* t, float to, float duration);
TweenPtr DOLocalMoveY(Transform* t, float to, float duration);
TweenPtr DOLocalMoveZ(Transform* t, float to, float duration);

TweenPtr DOScale(Transform* t, float to, float duration);
TweenPtr DOScale(Transform* t, const Vector3& to, float duration);

// World rotation to Euler angles in degrees (shortest arc), or by them with SetRelative.
TweenPtr DORotate(Transform* t, const Vector3& eulerDegrees, float duration);
TweenPtr DORotateQuaternion(Transform* t, const Quaternion& to, float duration);
TweenPtr DOLocalRotate(Transform* t, const Vector3& eulerDegrees, float duration);
TweenPtr DOLocalRotateQuaternion(Transform* t, const Quaternion& to, float duration);

enum class AxisConstraint {
    None,  // turn freely so that forward points at the point
    Y,     // turn about the world vertical axis only: heading changes, tilt stays
};
// Turns so that forward (+Z) faces `towards`, worked out from where the object is when
// the tween starts.
TweenPtr DOLookAt(Transform* t, const Vector3& towards, float duration,
                  AxisConstraint axis = AxisConstraint::None, const Vector3& up = Vector3(0, 1, 0));

// ---------------------------------------------------------------- rectangles

TweenPtr DOAnchorPos(RectTransform* t, const Vector2& to, float duration);
TweenPtr DOAnchorPosX(RectTransform* t, float to, float duration);
TweenPtr DOAnchorPosY(RectTransform* t, float to, float duration);
TweenPtr DOSizeDelta(RectTransform* t, const Vector2& to, float duration);
TweenPtr DOOffsetMin(RectTransform* t, const Vector2& to, float duration);
TweenPtr DOOffsetMax(RectTransform* t, const Vector2& to, float duration);

// ---------------------------------------------------------------- members of components

template <class T>
concept TweenObject = std::derived_from<T, Object>;

template <class T>
concept HasColorMember = TweenObject<T> && std::same_as<decltype(T::color), Color>;

template <class T>
concept HasVolumeMember = TweenObject<T> && std::same_as<decltype(T::volume), float>;

template <class T>
concept HasFloatParameters = TweenObject<T> && requires(T& t, const std::string& name, float& v) {
    { t.GetFloat(name, v) } -> std::convertible_to<bool>;
    { t.SetFloat(name, 1.0f) } -> std::convertible_to<bool>;
};

template <class T>
concept HasVerticalPositionMember =
    TweenObject<T> && std::same_as<decltype(T::verticalNormalizedPosition), float>;

template <class T>
concept HasVerticalPositionAccessors = TweenObject<T> && requires(T& t) {
    { t.verticalNormalizedPosition() } -> std::convertible_to<float>;
    t.SetVerticalNormalizedPosition(1.0f);
};

template <HasColorMember T>
TweenPtr DOColor(T* target, const Color& to, float duration) {
    if (!target) return Tweening::Ended();
    return Tweening::To([target] { return target->color; },
                        [target](const Color& c) { target->color = c; }, to, duration, target);
}

// The alpha alone, so a colour change made meanwhile keeps its red, green and blue.
template <HasColorMember T>
TweenPtr DOFade(T* target, float alpha, float duration) {
    if (!target) return Tweening::Ended();
    return Tweening::To([target] { return target->color.a; },
                        [target](const float& a) { target->color.a = a; }, alpha, duration, target);
}

template <HasVolumeMember T>
TweenPtr DOVolume(T* target, float volume, float duration) {
    if (!target) return Tweening::Ended();
    return Tweening::To([target] { return target->volume; },
                        [target](const float& v) { target->volume = v; }, volume, duration, target);
}

template <HasFloatParameters T>
TweenPtr DOSetFloat(T* target, const std::string& name, float to, float duration) {
    if (!target) return Tweening::Ended();
    return Tweening::To(
        [target, name] {
            float v = 0.0f;
            if (!target->GetFloat(name, v)) v = 0.0f;
            return v;
        },
        [target, name](const float& v) { target->SetFloat(name, v); }, to, duration, target);
}

template <class T>
concept HasVerticalPosition = HasVerticalPositionMember<T> || HasVerticalPositionAccessors<T>;

template <HasVerticalPosition T>
TweenPtr DOVerticalNormalizedPos(T* target, float to, float duration) {
    if (!target) return Tweening::Ended();
    if constexpr (HasVerticalPositionAccessors<T>) {
        return Tweening::To(
            [target] { return static_cast<float>(target->verticalNormalizedPosition()); },
            [target](const float& v) { target->SetVerticalNormalizedPosition(v); }, to, duration,
            target);
    } else {
        return Tweening::To([target] { return target->verticalNormalizedPosition; },
                            [target](const float& v) { target->verticalNormalizedPosition = v; },
                            to, duration, target);
    }
}

// ---------------------------------------------------------------- no target

// Calls onValue with values from `from` to `to`; tied to no object, so whoever captures
// objects in onValue must kill the tween (or test the objects) when they go.
TweenPtr DOVirtualFloat(float from, float to, float duration, std::function<void(float)> onValue);

}  // namespace vx
