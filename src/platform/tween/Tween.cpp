/*
 * Animates values over time by moving running tweens along their timelines each frame and writing
 * eased results through setters. TweenRunner holds the shared list, the live count and a busy
 * depth that decides when ended tweens are removed. Tween keeps the timing and calls virtual hooks
 * that ValueTween and RotationTween fill in: Capture at the start, Apply for a value to show,
 * ReleaseAccessors on removal. Advance and Goto pass through Show, which computes progress,
 * applies it and fires callbacks; Kill computes its own end value. The Tweening functions build
 * tweens and hand them to the runner.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace vx {

namespace {
// Frame times are floats summed in doubles; this much short of the end still counts as the end.
constexpr double kEpsilon = 1e-6;
}  // namespace

// Owns every live tween and advances them each frame. Tweens that end are only marked;
// the list is compacted when no tween code is running, so callbacks may kill anything
// (including the tween that is calling them) and make new tweens without invalidating
// the loop that is advancing them.
class TweenRunner {
public:
    static TweenRunner& Get() {
        static TweenRunner runner;
        return runner;
    }

    // Holds compaction off while tween code (and so user callbacks) runs.
    class Busy {
    public:
        // Scopes nest: a callback under Update that calls Tween::Kill raises the depth to 2, and
        // only the outermost scope to close compacts.
        Busy() { ++Get().busy_; }
        ~Busy() {
            TweenRunner& r = Get();
            if (--r.busy_ == 0 && r.dirty_) r.Compact();
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
    };

    void Add(TweenPtr tween) {
        // Hooking waits for the first tween, so a run without any registers nothing with the
        // engine.
        Hook();
        tweens_.push_back(std::move(tween));
        ++active_;
    }

    // Tween::End calls this once per tween, which keeps the count in step with the active flags.
    // Removal waits for the Busy scope to close.
    void Ended() {
        --active_;
        dirty_ = true;
    }

    static TweenPtr Launch(TweenPtr tween) {
        Get().Add(tween);
        return tween;
    }
    // Clears the flag without calling Ended(), because a tween that was never added was never
    // counted.
    static void MakeInert(Tween& t) { t.active_ = false; }

    int Active() const { return active_; }

    void Update() {
        Busy busy;
        const float scaled = Time::deltaTime;
        const float real = Time::unscaledDeltaTime;
        const int64_t frame = Time::frameCount;
        // Tweens added by callbacks land past n and wait for the next frame.
        const size_t n = tweens_.size();
        for (size_t i = 0; i < n; ++i) {
            // Indexing survives a callback that adds a tween and reallocates the vector. The raw
            // pointer stays good because Busy keeps ended entries in the list until the loop is
            // over.
            Tween* t = tweens_[i].get();
            // The frame check skips tweens made earlier in this same frame, before the animate
            // phase ran.
            if (!t->active_ || t->paused_ || t->createdFrame_ == frame) continue;
            t->Advance(t->independent_ ? real : scaled);
        }
    }

    int Kill(Object* target, bool complete) {
        // Tweens without a target, or whose target is gone, also read as null here, so a null
        // argument would match all of them.
        if (!target) return 0;
        Busy busy;
        int count = 0;
        // The size is fixed up front, so tweens that completion callbacks create for the same
        // target survive this call.
        const size_t n = tweens_.size();
        for (size_t i = 0; i < n; ++i) {
            Tween* t = tweens_[i].get();
            if (!t->active_ || t->target_.get() != target) continue;
            ++count;
            t->Kill(complete);
        }
        return count;
    }

    int KillAll(bool complete) {
        Busy busy;
        int count = 0;
        const size_t n = tweens_.size();
        for (size_t i = 0; i < n; ++i) {
            Tween* t = tweens_[i].get();
            // A tween that an earlier callback in this loop already ended is neither killed again
            // nor counted.
            if (!t->active_) continue;
            ++count;
            t->Kill(complete);
        }
        return count;
    }

    bool IsTweening(Object* target) const {
        if (!target) return false;
        for (const auto& t : tweens_)
            if (t->active_ && t->target_.get() == target) return true;
        return false;
    }

    // Engine reset: every tween goes, no callbacks.
    void DropAll() {
        Busy busy;
        // Flags are cleared directly and the count is zeroed in one step, bypassing End(). When
        // the last Busy closes, compaction destroys the callbacks without calling them.
        for (auto& t : tweens_) t->active_ = false;
        active_ = 0;
        dirty_ = !tweens_.empty();
    }

private:
    TweenRunner() = default;

    void Hook() {
        if (hooked_) return;
        hooked_ = true;
        Engine& e = Engine::Get();
        e.AddHook(Phase::Animate, 0, [] { Get().Update(); });
        e.AddHook(Phase::Reset, 0, [] { Get().DropAll(); });
    }

    void Compact() {
        // Destructors run by ReleaseAll may kill tweens, whose closing Busy scope calls back in
        // here. Returning at once protects the walk over graveyard_; dirty_ stays set, so the
        // outer loop makes another pass.
        if (compacting_) return;
        compacting_ = true;
        while (dirty_) {
            dirty_ = false;
            size_t w = 0;
            // Live tweens slide down in their original order: live A, ended B, live C becomes A, C
            // with w = 2, and B goes to the graveyard.
            for (size_t r = 0; r < tweens_.size(); ++r) {
                if (tweens_[r]->active_) {
                    if (w != r) tweens_[w] = std::move(tweens_[r]);
                    ++w;
                } else {
                    graveyard_.push_back(std::move(tweens_[r]));
                }
            }
            // The cut tail holds only moved-from, null pointers, so no tween is destroyed here.
            tweens_.resize(w);
            // Dropping callbacks may run destructors of whatever they captured, and those
            // may use tweens: the list is whole again by now.
            for (auto& t : graveyard_) t->ReleaseAll();
            graveyard_.clear();
        }
        compacting_ = false;
    }

    std::vector<TweenPtr> tweens_;
    std::vector<TweenPtr> graveyard_;
    int active_ = 0;
    int busy_ = 0;
    bool dirty_ = false;
    bool compacting_ = false;
    bool hooked_ = false;
};

// ---------------------------------------------------------------- Tween

Tween::Tween(float duration, Object* target)
    : duration_(std::max(duration, 0.0f)),
      hasTarget_(target != nullptr),
      target_(target),
      createdFrame_(Time::frameCount) {
    // A transform is never destroyed itself; its object is.
    Object* owner = target;
    // target_ keeps the object the caller passed, which Kill and IsTweening match against, while
    // Alive() watches the owner too. A null target passes through the cast as null.
    if (auto* t = dynamic_cast<Transform*>(target); t && t->sceneObject()) owner = t->sceneObject();
    owner_ = Ref<Object>(owner);
}

Tween::~Tween() = default;

TweenPtr Tween::Launch(TweenPtr tween) {
    return TweenRunner::Launch(std::move(tween));
}

TweenPtr Tween::SetEase(Ease ease) {
    ease_ = ease;
    return shared_from_this();
}

TweenPtr Tween::SetLoops(int count, LoopType type) {
    // Any negative count is stored as -1 and 0 becomes 1, so loops_ is never 0 and later code need
    // only test its sign.
    loops_ = count < 0 ? -1 : std::max(count, 1);
    loopType_ = type;
    return shared_from_this();
}

TweenPtr Tween::SetUpdate(bool independentOfTimeScale) {
    independent_ = independentOfTimeScale;
    return shared_from_this();
}

TweenPtr Tween::SetDelay(float seconds) {
    if (!started_) {
        delay_ = std::max(seconds, 0.0f);
        // Setting a delay again while waiting restarts the wait: 0.4 s into a 1 s delay,
        // SetDelay(1) waits a full second more.
        delayLeft_ = delay_;
    }
    return shared_from_this();
}

TweenPtr Tween::SetRelative(bool relative) {
    if (!started_) relative_ = relative;
    return shared_from_this();
}

TweenPtr Tween::OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return shared_from_this();
}

TweenPtr Tween::OnUpdate(std::function<void()> fn) {
    onUpdate_ = std::move(fn);
    return shared_from_this();
}

bool Tween::Alive() const {
    // A weak handle reads null both for no target and for a destroyed one; hasTarget_ tells them
    // apart, so a plain value tween is not taken for dead.
    if (!hasTarget_) return true;
    Object* target = target_.get();
    Object* owner = owner_.get();
    return target && owner && !target->IsDestroying() && !owner->IsDestroying();
}

void Tween::End() {
    // Makes ending idempotent; a second pass would lower the runner's count twice.
    if (!active_) return;
    active_ = false;
    TweenRunner::Get().Ended();
}

void Tween::ReleaseAll() {
    // The functions move into locals so the members are already empty when captured objects are
    // destroyed on return. A destructor that reaches back to this tween finds nothing half torn
    // down.
    auto complete = std::move(onComplete_);
    auto update = std::move(onUpdate_);
    onComplete_ = nullptr;
    onUpdate_ = nullptr;
    ReleaseAccessors();
}

int Tween::CompletedLoops() const {
    if (!started_) return 0;
    const int loops = loops_ < 0 ? 0 : loops_;
    // Avoids dividing by zero: an instant tween has no loops done while active and all of them
    // once ended, or 0 if endless.
    if (duration_ <= 0.0f) return active_ ? 0 : loops;
    // The epsilon absorbs rounding: with 0.5 s loops, position 1.4999999 counts as 3 loops, not 2.
    auto k = static_cast<int64_t>(std::floor(position_ / duration_ + kEpsilon));
    if (loops_ > 0) k = std::min<int64_t>(k, loops);
    return static_cast<int>(k);
}

// Splits a position into a loop index and a fraction of that loop. With 2 s loops, position 5 is
// loop 2 at 0.5. At the very end of three loops it reports loop 2 at 1, not loop 3 at 0, which
// would snap a Restart tween back to its start.
float Tween::ProgressAt(double position, bool& finished) const {
    const bool forever = loops_ < 0;
    const int loops = forever ? 1 : loops_;
    int64_t loop = 0;
    float local = 1.0f;
    finished = false;
    // With no length, a finite tween finishes at once on its last loop, while an endless one keeps
    // showing the end of loop 0.
    if (duration_ <= 0.0f) {
        finished = !forever;
        loop = forever ? 0 : loops - 1;
    } else if (!forever && position >= static_cast<double>(duration_) * loops - kEpsilon) {
        finished = true;
        loop = loops - 1;
    } else {
        double k = std::floor(position / duration_);
        loop = static_cast<int64_t>(k);
        local = static_cast<float>(std::clamp((position - k * duration_) / duration_, 0.0, 1.0));
    }
    return ProgressOf(loop, local);
}

float Tween::ProgressOf(int64_t loop, float local) const {
    switch (loopType_) {
        case LoopType::Restart:
            return Evaluate(ease_, local);
        case LoopType::Yoyo:
            // Odd loops run the same curve backwards, so an even number of loops finishes on the
            // start value.
            return (loop % 2) ? Evaluate(ease_, 1.0f - local) : Evaluate(ease_, local);
        case LoopType::Incremental:
            // Whole changes pile up: halfway through loop 2 with a linear ease gives 2.5.
            return static_cast<float>(loop) + Evaluate(ease_, local);
    }
    return local;
}

// Call this only inside a Busy scope, as Advance and Goto do, since the setter and callbacks may
// end this tween and it must outlive them.
void Tween::Show(double position) {
    bool finished = false;
    float progress = ProgressAt(position, finished);
    // Trims overshoot, so a 1 s tween whose last frame landed on 1.016 reports 1 s elapsed.
    if (finished) position_ = static_cast<double>(duration_) * std::max(loops_, 1);
    Apply(progress);
    if (!active_) return;  // the setter ended it
    if (onUpdate_) onUpdate_();
    // OnUpdate may have killed the tween, in which case OnComplete must not fire from here.
    if (!finished || !active_) return;
    End();
    // Moved out first, so the callback can set a new OnComplete on this tween without destroying
    // the function that is running.
    auto fn = std::move(onComplete_);
    onComplete_ = nullptr;
    if (fn) fn();
}

void Tween::Advance(double dt) {
    // Checked before anything else, so neither getter nor setter runs for a target that is gone.
    if (!Alive()) {
        End();
        return;
    }
    if (!started_) {
        delayLeft_ -= dt;
        if (delayLeft_ > kEpsilon) return;
        // Time left over from the delay counts as play: with 0.05 s to wait and a 0.08 s frame,
        // the tween starts 0.03 s in. Without a delay the whole frame counts.
        dt = std::max(-delayLeft_, 0.0);
        delayLeft_ = 0.0;
        // Set before Capture so that SetRelative can no longer change anything: Capture and Apply
        // both consult that setting and must agree.
        started_ = true;
        Capture();
        // The getter is user code and may have killed the tween.
        if (!active_) return;
    }
    position_ += dt;
    Show(position_);
}

void Tween::Kill(bool complete) {
    if (!active_) return;
    // Declared before busy so that it is destroyed after it. Closing the scope may compact the
    // list and drop its reference, possibly the last one besides this.
    TweenPtr self = shared_from_this();
    TweenRunner::Busy busy;
    // Completing is pointless once the target is gone, since the setter would write to it, so the
    // tween just ends.
    if (!complete || !Alive()) {
        End();
        return;
    }
    // A tween completed during its delay has no start value or change yet, so they are read now.
    if (!started_) {
        started_ = true;
        delayLeft_ = 0.0;
        Capture();
        if (!active_) return;
    }
    // A finite tween jumps to its last loop. An endless 1 s tween at 2.4 s is in loop 2, so it
    // finishes that loop and position_ becomes 3.
    int64_t loop;
    if (loops_ > 0 || duration_ <= 0.0f) {
        loop = std::max(loops_, 1) - 1;
    } else {
        // Endless: the end of the loop under way.
        loop = static_cast<int64_t>(std::floor(position_ / duration_));
    }
    // Going through ProgressOf respects the loop type: a Yoyo tween of two loops completes at 0,
    // back on its start value.
    const float progress = ProgressOf(loop, 1.0f);
    position_ = static_cast<double>(duration_) * static_cast<double>(loop + 1);
    End();  // first, so a kill or complete from the callbacks below does nothing more
    Apply(progress);
    if (onUpdate_) onUpdate_();
    auto fn = std::move(onComplete_);
    onComplete_ = nullptr;
    if (fn) fn();
}

void Tween::Pause() {
    if (active_) paused_ = true;
}

void Tween::Play() {
    if (active_) paused_ = false;
}

void Tween::Goto(float seconds, bool andPlay) {
    if (!active_) return;
    TweenPtr self = shared_from_this();
    TweenRunner::Busy busy;
    if (!Alive()) {
        End();
        return;
    }
    // Set before Show, so a callback that calls Play or Pause has the last word.
    paused_ = !andPlay;
    if (!started_) {
        started_ = true;
        delayLeft_ = 0.0;
        Capture();
        if (!active_) return;
    }
    // Negative times become 0. A started tween keeps the start value it captured, so jumping back
    // does not read the getter again.
    position_ = std::max(static_cast<double>(seconds), 0.0);
    Show(position_);
}

// ---------------------------------------------------------------- value tweens

namespace {

template <class T>
T Plus(const T& a, const T& b) {
    return a + b;
}
template <class T>
T Minus(const T& a, const T& b) {
    return a - b;
}
template <class T>
T Times(const T& a, float k) {
    return a * k;
}
template <>
Color Plus(const Color& a, const Color& b) {
    return Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
}
// Differences are signed: a channel falling from 1 to 0.25 gives -0.75, and Apply needs that sign
// to move downwards.
template <>
Color Minus(const Color& a, const Color& b) {
    return Color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
}
template <>
Color Times(const Color& a, float k) {
    return Color(a.r * k, a.g * k, a.b * k, a.a * k);
}

template <class T>
class ValueTween final : public Tween {
public:
    ValueTween(TweenGetter<T> getter, TweenSetter<T> setter, const T& end, float duration,
               Object* target)
        : Tween(duration, target),
          getter_(std::move(getter)),
          setter_(std::move(setter)),
          start_(end),
          end_(end),
          change_(end) {}

private:
    void Capture() override {
        // Without a getter, start_ keeps the end value from the constructor, so an absolute tween
        // has no change and holds that value.
        if (getter_) start_ = getter_();
        // From 3 with end value 5, an absolute tween changes by 2 and ends at 5; a relative one
        // changes by 5 and ends at 8.
        change_ = IsRelative() ? end_ : Minus(end_, start_);
    }
    void Apply(float progress) override {
        if (!setter_) return;
        // The exact ends, so a finished tween leaves exactly the value it was given.
        if (progress == 0.0f) {
            setter_(start_);
        } else if (progress == 1.0f && !IsRelative()) {
            // Adding the change back to the start can miss end_ by a rounding error. A relative
            // tween has no stored goal, so it uses the sum below.
            setter_(end_);
        } else {
            // Progress can exceed 1 in incremental loops: start 0, change 10 and progress 2.5 give
            // 25.
            setter_(Plus(start_, Times(change_, progress)));
        }
    }
    void ReleaseAccessors() override {
        auto getter = std::move(getter_);
        auto setter = std::move(setter_);
        getter_ = nullptr;
        setter_ = nullptr;
    }

    TweenGetter<T> getter_;
    TweenSetter<T> setter_;
    T start_, end_, change_;
};

// Rotations turn about one axis by an angle (shortest arc to the goal), or, for relative
// Euler turns, add angles to the start's Euler angles so that turns of any size survive.
class RotationTween final : public Tween {
public:
    enum class Kind { Quaternion, Euler, Goal };

    RotationTween(TweenGetter<Quaternion> getter, TweenSetter<Quaternion> setter, Kind kind,
                  float duration, Object* target)
        : Tween(duration, target),
          getter_(std::move(getter)),
          setter_(std::move(setter)),
          kind_(kind) {}

    // The factory functions fill the one field that matches the kind after construction and before
    // launch; Capture first reads them when the tween starts.
    Quaternion endQuat{1, 0, 0, 0};
    Vector3 endEuler{0, 0, 0};
    std::function<Quaternion(const Quaternion&)> goal;

private:
    // Capture and Apply both branch on this, so the answer must not change between them; relative_
    // is frozen once the tween starts.
    bool EulerAdd() const { return kind_ == Kind::Euler && IsRelative(); }

    void Capture() override {
        // Unit length matters because the conjugate used below is the inverse only for a unit
        // quaternion.
        if (getter_) start_ = glm::normalize(getter_());
        if (EulerAdd()) {
            startEuler_ = ToEulerDegrees(start_);
            return;
        }
        switch (kind_) {
            case Kind::Quaternion:
                goal_ = IsRelative() ? endQuat * start_ : endQuat;
                break;
            case Kind::Euler:
                goal_ = EulerDegrees(endEuler);
                break;
            case Kind::Goal:
                goal_ = goal ? goal(start_) : start_;
                break;
        }
        goal_ = glm::normalize(goal_);
        // The turn d that satisfies d * start_ = goal_, later replayed in part by Apply.
        Quaternion d = glm::normalize(goal_ * glm::conjugate(start_));
        // d and -d are the same rotation, and a negative w means more than 180 degrees. A 270
        // degree turn has w of about -0.707; negated, it becomes 90 degrees the other way.
        if (d.w < 0) d = -d;
        Vector3 v(d.x, d.y, d.z);
        float s = glm::length(v);
        // atan2 stays accurate for tiny angles and tolerates a w slightly above 1, where acos
        // would fail.
        angle_ = 2.0f * std::atan2(s, d.w);
        // With almost no turn the axis is undefined and dividing by s would blow up. Any unit axis
        // serves, as the angle is near 0.
        axis_ = s > 1e-7f ? v / s : Vector3(0, 1, 0);
    }
    void Apply(float progress) override {
        if (!setter_) return;
        if (EulerAdd()) {
            // Angles are scaled before conversion, so a 720 degree turn at progress 0.25 adds 180
            // degrees rather than collapsing to no turn.
            setter_(EulerDegrees(startEuler_ + endEuler * progress));
        } else if (progress == 0.0f) {
            setter_(start_);
        } else if (progress == 1.0f) {
            setter_(goal_);
        } else {
            // Past progress 1, incremental loops keep turning about the same axis: a 90 degree
            // change at 2.5 is 225 degrees from the start.
            setter_(glm::angleAxis(angle_ * progress, axis_) * start_);
        }
    }
    void ReleaseAccessors() override {
        auto getter = std::move(getter_);
        auto setter = std::move(setter_);
        // The goal function may capture objects too, so it is released along with the accessors.
        auto g = std::move(goal);
        getter_ = nullptr;
        setter_ = nullptr;
        goal = nullptr;
    }

    TweenGetter<Quaternion> getter_;
    TweenSetter<Quaternion> setter_;
    Kind kind_;
    Quaternion start_{1, 0, 0, 0};
    Quaternion goal_{1, 0, 0, 0};
    Vector3 startEuler_{0, 0, 0};
    Vector3 axis_{0, 1, 0};
    float angle_ = 0.0f;
};

}  // namespace

// ---------------------------------------------------------------- Tweening

namespace Tweening {

TweenPtr To(TweenGetter<float> getter, TweenSetter<float> setter, float endValue, float duration,
            Object* target) {
    return TweenRunner::Launch(std::make_shared<ValueTween<float>>(
        std::move(getter), std::move(setter), endValue, duration, target));
}

TweenPtr To(TweenGetter<Vector2> getter, TweenSetter<Vector2> setter, const Vector2& endValue,
            float duration, Object* target) {
    return TweenRunner::Launch(std::make_shared<ValueTween<Vector2>>(
        std::move(getter), std::move(setter), endValue, duration, target));
}

TweenPtr To(TweenGetter<Vector3> getter, TweenSetter<Vector3> setter, const Vector3& endValue,
            float duration, Object* target) {
    return TweenRunner::Launch(std::make_shared<ValueTween<Vector3>>(
        std::move(getter), std::move(setter), endValue, duration, target));
}

TweenPtr To(TweenGetter<Color> getter, TweenSetter<Color> setter, const Color& endValue,
            float duration, Object* target) {
    return TweenRunner::Launch(std::make_shared<ValueTween<Color>>(
        std::move(getter), std::move(setter), endValue, duration, target));
}

TweenPtr To(TweenGetter<Quaternion> getter, TweenSetter<Quaternion> setter,
            const Quaternion& endValue, float duration, Object* target) {
    auto t = std::make_shared<RotationTween>(std::move(getter), std::move(setter),
                                             RotationTween::Kind::Quaternion, duration, target);
    t->endQuat = glm::normalize(endValue);
    return TweenRunner::Launch(t);
}

TweenPtr ToEuler(TweenGetter<Quaternion> getter, TweenSetter<Quaternion> setter,
                 const Vector3& endEulerDegrees, float duration, Object* target) {
    auto t = std::make_shared<RotationTween>(std::move(getter), std::move(setter),
                                             RotationTween::Kind::Euler, duration, target);
    // The angles stay raw because SetRelative can only be called on the returned handle, and it
    // decides whether they are a goal or an amount to add.
    t->endEuler = endEulerDegrees;
    return TweenRunner::Launch(t);
}

TweenPtr ToRotation(TweenGetter<Quaternion> getter, TweenSetter<Quaternion> setter,
                    std::function<Quaternion(const Quaternion& start)> goal, float duration,
                    Object* target) {
    auto t = std::make_shared<RotationTween>(std::move(getter), std::move(setter),
                                             RotationTween::Kind::Goal, duration, target);
    // Capture calls this once, so the goal stays fixed from then on even if what it was computed
    // from moves.
    t->goal = std::move(goal);
    return TweenRunner::Launch(t);
}

// Never launched, so the runner neither advances nor counts it. Settings still return the handle,
// while Kill, Goto, Pause and Play stop at their active check.
TweenPtr Ended() {
    auto t = std::make_shared<ValueTween<float>>(nullptr, nullptr, 0.0f, 0.0f, nullptr);
    TweenRunner::MakeInert(*t);
    return t;
}

int Kill(Object* target, bool complete) {
    return TweenRunner::Get().Kill(target, complete);
}
int KillAll(bool complete) {
    return TweenRunner::Get().KillAll(complete);
}
bool IsTweening(Object* target) {
    return TweenRunner::Get().IsTweening(target);
}
// Reads a running count rather than scanning the list, so tweens that have ended but await removal
// are left out.
int ActiveCount() {
    return TweenRunner::Get().Active();
}

}  // namespace Tweening

}  // namespace vx
