#pragma once
// Tweens: a value driven from its current state to an end value over time, with an ease,
// loops, a delay and callbacks. Handles are shared pointers; every setting returns the
// handle so a tween is configured in one chain:
//
//   DOScale(panel, 1.0f, 0.5f)->SetEase(Ease::OutBounce)->SetUpdate(true)->OnComplete(fn);
//
// Timing. Tweens advance in the engine's animate phase, by the frame's game time or, after
// SetUpdate(true), by its real time. A tween made during a frame first moves on the next
// frame; its start value is read on that first update (after the delay), so settings made
// right after creation always apply, and a tween on a moving object starts from where the
// object is when it begins.
//
// Targets. A tween made for an object (a transform, a component, ...) holds a weak handle
// to it. Once the object is destroyed, or marked for destruction, the tween ends quietly:
// no setter call, no OnComplete. Tweening::Kill(target) ends every tween of one target.
//
// Callbacks and kills may run anything, including killing this or any other tween and
// making new ones; new tweens wait for the next frame. An engine reset drops every tween
// without callbacks.
//
// Tweening::To is the generic form (getter, setter, end, duration); the DO* shortcuts for
// transforms, rectangles, colours, volumes, mixer parameters and scroll views are in
// TweenShortcuts.h.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/tween/Ease.h"

namespace vx {

enum class LoopType {
    Restart,      // each loop starts over from the start value
    Yoyo,         // every other loop plays backwards; each leg counts as one loop
    Incremental,  // each loop goes on from where the last ended, adding the change again
};

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Settings. Delay and relative take effect only before the tween starts.
    TweenPtr SetEase(Ease ease);
    // count: loops in all (0 or 1 plays once; -1 forever). With Yoyo, 2 goes there and back.
    TweenPtr SetLoops(int count, LoopType type = LoopType::Restart);
    // true: advance by real time, so the tween runs while the game's time scale is 0.
    TweenPtr SetUpdate(bool independentOfTimeScale);
    TweenPtr SetDelay(float seconds);
    // The end value is an offset added to the start value (for rotations: Euler angles
    // added to the start angles, so turns beyond 180 degrees are kept).
    TweenPtr SetRelative(bool relative = true);
    // Fires once, after the last value is applied. Never for endless loops, unless the
    // tween is killed with complete = true.
    TweenPtr OnComplete(std::function<void()> fn);
    // Fires after every application of a value. It may kill anything, but must not
    // replace itself (OnUpdate on the same tween) while it runs.
    TweenPtr OnUpdate(std::function<void()> fn);

    // Ends the tween. complete = true first jumps to the end value and fires OnComplete
    // (for endless loops: the end of the loop under way). Does nothing once ended.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause();
    void Play();
    // Jumps to `seconds` after the start (delay skipped, loops counted: with a 1 s tween,
    // 2.5 is halfway through the third loop) and applies that value. Paused afterwards
    // unless andPlay. A time at or past the end of the last loop completes the tween.
    void Goto(float seconds, bool andPlay = false);

    bool IsActive() const { return active_; }
    bool IsPlaying() const { return active_ && !paused_; }
    // The start value has been read (the delay is over).
    bool IsStarted() const { return started_; }
    // Seconds played since the start (after the delay), loops counted.
    float Elapsed() const { return static_cast<float>(position_); }
    // Length of one loop.
    float Duration() const { return duration_; }
    // Loops played to their end so far.
    int CompletedLoops() const;
    int Loops() const { return loops_; }
    LoopType GetLoopType() const { return loopType_; }
    Ease GetEase() const { return ease_; }
    float Delay() const { return delay_; }
    bool IsIndependentUpdate() const { return independent_; }
    bool IsRelative() const { return relative_; }
    // The object given when the tween was made (null once it is gone, or for none).
    Object* Target() const { return target_.get(); }

protected:
    // target may be null for a tween of plain values. A duration of 0 (or less) jumps to
    // the end on the first update.
    Tween(float duration, Object* target);

    // Reads the start value and works out the change. Called once, when the tween starts.
    virtual void Capture() = 0;
    // Sets the value at `progress` changes from the start: 0 is the start, 1 the end; an
    // incremental loop k gives k + eased progress.
    virtual void Apply(float progress) = 0;
    // Drops getters and setters once the tween is over, so captured objects go.
    virtual void ReleaseAccessors() = 0;

    // Hands a new tween to the runner, which advances it from the next frame.
    static TweenPtr Launch(TweenPtr tween);

private:
    friend class TweenRunner;

    bool Alive() const;
    void Advance(double dt);
    void Show(double position);
    float ProgressAt(double position, bool& finished) const;
    float ProgressOf(int64_t loop, float local) const;
    void End();
    void ReleaseAll();

    float duration_;
    float delay_ = 0.0f;
    Ease ease_ = Ease::Default;
    int loops_ = 1;  // -1: forever
    LoopType loopType_ = LoopType::Restart;
    bool independent_ = false;
    bool relative_ = false;

    bool hasTarget_;
    Ref<Object> target_;
    Ref<Object> owner_;  // whose destruction ends the tween: the object of a transform
    int64_t createdFrame_;

    bool active_ = true;
    bool paused_ = false;
    bool started_ = false;
    double delayLeft_ = 0.0;
    double position_ = 0.0;

    std::function<void()> onComplete_;
    std::function<void()> onUpdate_;
};

template <class T>
using TweenGetter = std::function<T()>;
template <class T>
using TweenSetter = std::function<void(const T&)>;

namespace Tweening {

// The generic tween: reads the start through getter when it starts, then writes through
// setter. target (optional) ties the tween to an object's life. Quaternions turn along
// the shortest arc.
TweenPtr To(TweenGetter<float> getter, TweenSetter<float> setter, float endValue, float duration,
            Object* target = nullptr);
TweenPtr To(TweenGetter<Vector2> getter, TweenSetter<Vector2> setter, const Vector2& endValue,
            float duration, Object* target = nullptr);
TweenPtr To(TweenGetter<Vector3> getter, TweenSetter<Vector3> setter, const Vector3& endValue,
            float duration, Object* target = nullptr);
TweenPtr To(TweenGetter<Color> getter, TweenSetter<Color> setter, const Color& endValue,
            float duration, Object* target = nullptr);
TweenPtr To(TweenGetter<Quaternion> getter, TweenSetter<Quaternion> setter,
            const Quaternion& endValue, float duration, Object* target = nullptr);

// A turn to Euler angles in degrees: along the shortest arc to those angles or, with
// SetRelative, adding the angles to the start's (so 360 is a full turn).
TweenPtr ToEuler(TweenGetter<Quaternion> getter, TweenSetter<Quaternion> setter,
                 const Vector3& endEulerDegrees, float duration, Object* target = nullptr);
// A turn along the shortest arc to a goal worked out from the start rotation when the
// tween starts (look-at turns use it: the goal depends on where things are by then).
TweenPtr ToRotation(TweenGetter<Quaternion> getter, TweenSetter<Quaternion> setter,
                    std::function<Quaternion(const Quaternion& start)> goal, float duration,
                    Object* target = nullptr);

// An ended tween that never touches anything: what shortcuts return when given no object,
// so a chain of settings on it stays harmless.
TweenPtr Ended();

// Ends every tween of target; returns how many. complete = true: each jumps to its end
// and fires its OnComplete.
int Kill(Object* target, bool complete = false);
int KillAll(bool complete = false);
// Whether target has a tween that has not ended.
bool IsTweening(Object* target);
// Tweens that have not ended (paused and delayed ones included).
int ActiveCount();

}  // namespace Tweening

}  // namespace vx
