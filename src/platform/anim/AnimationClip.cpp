/*
 * Stores keyframed tracks and timed events, and computes, reads and writes the values of a track
 * on a scene object. The building methods widen their keys to Vector3 and go through Add, so
 * Evaluate, Read and Write handle one key type and pick the meaning from the track's property.
 * LocalTime maps running playback time into the clip, Evaluate turns such a time into a value, and
 * Write puts that value on the target. Keys and events are kept sorted by time, which the binary
 * searches depend on.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"

namespace vx {

// A negative length becomes zero, and LocalTime then returns 0 for any playback time.
AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(std::max(length, 0.0f)), loop_(loop) {}

AnimationClip& AnimationClip::Add(std::string path, AnimatedProperty property,
                                  std::vector<Keyframe<Vector3>> keys) {
    // The stable sort keeps keys with equal times in the order given, which allows a jump. With
    // keys at 0, 1, 1 and 2, values run towards the first key at 1 just before that time and start
    // from the second one at it.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    tracks_.push_back({std::move(path), property, std::move(keys), nullptr, nullptr});
    return *this;
}

namespace {
// Copies time and ease unchanged and converts only the value.
template <class T, class Fn>
std::vector<Keyframe<Vector3>> Widen(const std::vector<Keyframe<T>>& keys, Fn&& widen) {
    std::vector<Keyframe<Vector3>> out;
    out.reserve(keys.size());
    for (const auto& k : keys) out.push_back({k.time, widen(k.value), k.ease});
    return out;
}
Vector3 FromVector2(const Vector2& v) {
    return {v.x, v.y, 0.0f};
}
}  // namespace

AnimationClip& AnimationClip::LocalPosition(std::string path, std::vector<Keyframe<Vector3>> keys) {
    return Add(std::move(path), AnimatedProperty::LocalPosition, std::move(keys));
}

AnimationClip& AnimationClip::LocalScale(std::string path, std::vector<Keyframe<Vector3>> keys) {
    return Add(std::move(path), AnimatedProperty::LocalScale, std::move(keys));
}

AnimationClip& AnimationClip::LocalEulerAngles(std::string path,
                                               std::vector<Keyframe<Vector3>> keys) {
    return Add(std::move(path), AnimatedProperty::LocalEulerAngles, std::move(keys));
}

AnimationClip& AnimationClip::AnchoredPosition(std::string path,
                                               std::vector<Keyframe<Vector2>> keys) {
    return Add(std::move(path), AnimatedProperty::AnchoredPosition, Widen(keys, FromVector2));
}

AnimationClip& AnimationClip::SizeDelta(std::string path, std::vector<Keyframe<Vector2>> keys) {
    return Add(std::move(path), AnimatedProperty::SizeDelta, Widen(keys, FromVector2));
}

AnimationClip& AnimationClip::Active(std::string path, std::vector<Keyframe<bool>> keys) {
    // Stored as 1 or 0 in x; Write turns it back into a bool with a threshold of 0.5.
    return Add(std::move(path), AnimatedProperty::Active,
               Widen(keys, [](bool b) { return Vector3(b ? 1.0f : 0.0f, 0, 0); }));
}

AnimationClip& AnimationClip::Float(std::string path, std::vector<Keyframe<float>> keys,
                                    FloatSetter setter, FloatGetter getter) {
    Add(std::move(path), AnimatedProperty::Float,
        Widen(keys, [](float f) { return Vector3(f, 0, 0); }));
    // Add has just appended this track, so back() is the right one. Without a setter Write returns
    // false, and without a getter Read does.
    tracks_.back().setter = std::move(setter);
    tracks_.back().getter = std::move(getter);
    return *this;
}

AnimationClip& AnimationClip::AddEvent(float time, std::string operation) {
    // Clamping keeps the event within the clip: in a clip of length 2, an event at 3 is stored at
    // 2.
    Event e{Mathf::Clamp(time, 0.0f, length_), std::move(operation)};
    // upper_bound places the new event after those with the same time, so they stay in the order
    // they were added.
    auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](float t, const Event& x) { return t < x.time; });
    events_.insert(at, std::move(e));
    return *this;
}

Vector3 AnimationClip::Evaluate(const Track& track, float time) {
    const auto& keys = track.keys;
    // A track without keys yields zero, and times outside the keys hold the first or last value.
    // Past these returns, time lies strictly between the first and last key.
    if (keys.empty()) return Vector3(0);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The first key after time; the one before it starts the segment.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe<Vector3>& k) { return t < k.time; });
    // Both iterators are valid because of the returns above: next is neither the first key nor the
    // end.
    const Keyframe<Vector3>& a = *(next - 1);
    const Keyframe<Vector3>& b = *next;
    // On and off must not be blended. With on at 0 and off at 1, a linear blend would give 0.4 at
    // time 0.6, which Write would take as off too early; the earlier key holds until the next one
    // instead.
    if (track.property == AnimatedProperty::Active) return a.value;
    float span = b.time - a.time;
    // For keys at 1 and 3, time 1.5 gives u = 0.25, which the ease of the earlier key then
    // reshapes before mixing.
    float u = span > 0.0f ? (time - a.time) / span : 1.0f;
    // The vx:: is needed, since inside the class the plain name finds the member Evaluate and not
    // the easing function.
    return glm::mix(a.value, b.value, vx::Evaluate(a.ease, u));
}

// Returns false and leaves out untouched when the value cannot be had: a rectangle property on an
// object without a RectTransform, or a Float track without a getter.
bool AnimationClip::Read(const Track& track, const SceneObject& target, Vector3& out) {
    const Transform* t = target.transform();
    const RectTransform* rt = target.rectTransform();
    switch (track.property) {
        case AnimatedProperty::LocalPosition:
            out = t->localPosition();
            return true;
        case AnimatedProperty::LocalScale:
            out = t->localScale();
            return true;
        case AnimatedProperty::LocalEulerAngles:
            out = t->localEulerAngles();
            return true;
        case AnimatedProperty::AnchoredPosition:
            if (!rt) return false;
            out = FromVector2(rt->anchoredPosition);
            return true;
        case AnimatedProperty::SizeDelta:
            if (!rt) return false;
            out = FromVector2(rt->sizeDelta);
            return true;
        case AnimatedProperty::Active:
            out = Vector3(target.activeSelf() ? 1 : 0, 0, 0);
            return true;
        case AnimatedProperty::Float:
            if (!track.getter) return false;
            out = Vector3(track.getter(target), 0, 0);
            return true;
    }
    return false;
}

// A value already in place is not written again: a clip that holds its last key writes the
// same values every frame, and each write would mark the object moved (physics syncs it, a
// canvas lays out again) for nothing.
bool AnimationClip::Write(const Track& track, SceneObject& target, const Vector3& v) {
    Transform* t = target.transform();
    RectTransform* rt = target.rectTransform();
    switch (track.property) {
        case AnimatedProperty::LocalPosition:
            // The comparison is exact, so even a tiny difference is written and slow movement is
            // not lost.
            if (t->localPosition() != v) t->SetLocalPosition(v);
            return true;
        case AnimatedProperty::LocalScale:
            if (t->localScale() != v) t->SetLocalScale(v);
            return true;
        case AnimatedProperty::LocalEulerAngles: {
            // As SetLocalEulerAngles would store it.
            if (t->localRotation() != glm::normalize(EulerDegrees(v))) t->SetLocalEulerAngles(v);
            return true;
        }
        case AnimatedProperty::AnchoredPosition:
            if (!rt) return false;
            if (rt->anchoredPosition != Vector2(v.x, v.y))
                rt->SetAnchoredPosition(Vector2(v.x, v.y));
            return true;
        case AnimatedProperty::SizeDelta:
            if (!rt) return false;
            if (rt->sizeDelta != Vector2(v.x, v.y)) rt->SetSizeDelta(Vector2(v.x, v.y));
            return true;
        case AnimatedProperty::Active:
            target.SetActive(v.x >= 0.5f);
            return true;
        case AnimatedProperty::Float:
            if (!track.setter) return false;
            // Unlike the transform properties, this is called even when the value is unchanged; a
            // Float track may have no getter to compare with.
            track.setter(target, v.x);
            return true;
    }
    return false;
}

float AnimationClip::LocalTime(double playbackTime) const {
    // A zero length must be caught here, because fmod by zero gives NaN.
    if (playbackTime <= 0.0 || length_ <= 0.0f) return 0.0f;
    if (!loop_) return std::min(static_cast<float>(playbackTime), length_);
    // In a looping clip of length 2, playback time 5 gives 1 and exactly 4 gives 0, so the end
    // wraps to the start; without looping both give 2. The remainder is taken in double, so long
    // playback does not lose precision before the result is narrowed.
    return static_cast<float>(std::fmod(playbackTime, static_cast<double>(length_)));
}

}  // namespace vx
