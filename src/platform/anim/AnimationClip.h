#pragma once
// A clip of keyframe tracks and events, built in code by the scene builders.
//
// Each track animates one property of the animator's object or of a descendant named by a
// path ("Child/Grandchild"; empty for the object itself). Keys hold a time in seconds, a
// value and the ease used on the way to the next key. Before the first key a track holds
// the first value, after the last key the last one. The active flag steps: it takes the
// value of the latest key at or before the time.
//
// Events name an operation; when playback passes an event's time the animator calls that
// operation on every component of its own object that exposes it.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/tween/Ease.h"

namespace vx {

class SceneObject;

template <class T>
struct Keyframe {
    float time = 0.0f;
    T value{};
    Ease ease = Ease::Linear;  // toward the next key
};

enum class AnimatedProperty {
    LocalPosition,
    LocalScale,
    LocalEulerAngles,
    AnchoredPosition,  // RectTransform only
    SizeDelta,         // RectTransform only
    Active,
    Float,  // written through a setter, read through an optional getter
};

using FloatSetter = std::function<void(SceneObject&, float)>;
using FloatGetter = std::function<float(const SceneObject&)>;

class AnimationClip {
public:
    struct Track {
        std::string path;
        AnimatedProperty property;
        // Every value is kept as a Vector3: 2D values use x and y, floats and flags use x.
        std::vector<Keyframe<Vector3>> keys;
        FloatSetter setter;
        FloatGetter getter;  // lets a transition blend from the present value
    };
    struct Event {
        float time;
        std::string operation;
    };

    AnimationClip(std::string name, float length, bool loop = false);

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    bool loop() const { return loop_; }

    // Track builders; keys may come in any order.
    AnimationClip& LocalPosition(std::string path, std::vector<Keyframe<Vector3>> keys);
    AnimationClip& LocalScale(std::string path, std::vector<Keyframe<Vector3>> keys);
    AnimationClip& LocalEulerAngles(std::string path, std::vector<Keyframe<Vector3>> keys);
    AnimationClip& AnchoredPosition(std::string path, std::vector<Keyframe<Vector2>> keys);
    AnimationClip& SizeDelta(std::string path, std::vector<Keyframe<Vector2>> keys);
    AnimationClip& Active(std::string path, std::vector<Keyframe<bool>> keys);
    // A property the anim module does not know, such as an image's alpha.
    AnimationClip& Float(std::string path, std::vector<Keyframe<float>> keys, FloatSetter setter,
                         FloatGetter getter = nullptr);
    AnimationClip& AddEvent(float time, std::string operation);

    const std::vector<Track>& tracks() const { return tracks_; }
    // In time order.
    const std::vector<Event>& events() const { return events_; }

    // The value of a track at `time` seconds of the clip (already wrapped or clamped).
    static Vector3 Evaluate(const Track& track, float time);
    // Reads and writes a track's property on its target; false when the target cannot hold
    // it (a rectangle property on a plain transform, a float track without getter).
    static bool Read(const Track& track, const SceneObject& target, Vector3& out);
    static bool Write(const Track& track, SceneObject& target, const Vector3& value);

    // Where a playback time in seconds (growing without bound) falls inside the clip.
    float LocalTime(double playbackTime) const;

private:
    AnimationClip& Add(std::string path, AnimatedProperty property,
                       std::vector<Keyframe<Vector3>> keys);

    std::string name_;
    float length_;
    bool loop_;
    std::vector<Track> tracks_;
    std::vector<Event> events_;
};

}  // namespace vx
