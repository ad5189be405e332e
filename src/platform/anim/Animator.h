#pragma once
// Animation state machine: named states that each play a clip, bool and trigger
// parameters, and transitions between states that those parameters drive.
//
// Animators advance in the engine's Animate phase (after Update and scheduled calls,
// before LateUpdate). Per frame an animator takes at most one transition, then advances
// its state by the frame's time, fires the events it passed and writes the clip's pose.
//
// - Transitions are checked in the order they were added, from-any-state ones first. All
//   conditions of a transition must hold; the triggers among them are consumed when it
//   fires. A transition without conditions waits for the end of its source clip.
// - A trigger stays set until a transition consumes it or ResetTrigger clears it.
// - Parameters keep their values while the animator is off.
// - Switching the component off freezes it: values stay as they are, and switching it on
//   again resumes the same state. Deactivating its object instead starts the machine over
//   at the default state when the object comes back (so a panel's entry animation plays
//   each time it is shown), unless keepStateOnDisable is set.
// - Events call the named operation on every component of the animator's own object that
//   exposes it, in component order.
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace vx {

class Animator;
class SceneObject;

enum class AnimatorUpdateMode {
    Normal,        // game time: stands still while the time scale is 0
    UnscaledTime,  // real time: pause panels animate with the game stopped
};

class AnimatorTransition {
public:
    AnimatorTransition& WhenBool(std::string parameter, bool value);
    AnimatorTransition& WhenTrigger(std::string parameter);
    // Only once the source state reached this normalized time (1: its clip ended).
    AnimatorTransition& AfterExitTime(float normalizedTime = 1.0f);
    // Seconds over which the destination blends in from the values the source left; 0 snaps.
    AnimatorTransition& WithDuration(float seconds);

    bool fromAnyState() const { return anyState_; }
    const std::string& from() const { return from_; }
    const std::string& to() const { return to_; }

private:
    friend class Animator;
    struct Condition {
        std::string parameter;
        bool isTrigger;
        bool value;
    };
    AnimatorTransition(Animator* owner, std::string from, bool anyState, std::string to)
        : owner_(owner), from_(std::move(from)), anyState_(anyState), to_(std::move(to)) {}

    Animator* owner_;
    std::string from_;
    bool anyState_;
    std::string to_;
    std::vector<Condition> conditions_;
    bool hasExitTime_ = false;
    float exitTime_ = 1.0f;
    float duration_ = 0.0f;
};

class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    float speed = 1.0f;  // scales every state
    bool keepStateOnDisable = false;

    // States. The first state added is the default unless SetDefaultState names another.
    void AddState(std::string name, std::shared_ptr<const AnimationClip> clip,
                  float stateSpeed = 1.0f);
    void SetDefaultState(std::string_view name);
    bool HasState(std::string_view name) const;
    const std::string& defaultState() const;

    // Parameters. Transition conditions declare the parameters they name; AddBool gives a
    // bool its starting value.
    void AddBool(std::string name, bool defaultValue = false);
    void AddTrigger(std::string name);
    bool HasParameter(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;

    // Transitions; the returned object stays valid for the animator's life.
    AnimatorTransition& AddTransition(std::string from, std::string to);
    AnimatorTransition& AddAnyStateTransition(std::string to);

    // Enters a state at once (no blend), from the given normalized time.
    void Play(std::string_view state, float normalizedTime = 0.0f);
    // The state playing, or the one that will play first; empty without states.
    const std::string& currentStateName() const;
    // Seconds played in the current state over its clip's length; grows past 1 when the
    // clip ended or looped.
    float normalizedTime() const;
    bool IsInTransition() const { return fadeDuration_ > 0.0f; }

    // Animators enabled now (for tests and tools).
    static size_t ActiveCount();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AnimatorTransition;
    enum class ParamType { Bool, Trigger };
    struct Parameter {
        std::string name;
        ParamType type;
        bool value;
        bool defaultValue;
    };
    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
        float speed;
    };
    struct Binding {
        Ref<SceneObject> target;
        bool everBound = false;
        bool warned = false;
        bool hasSnapshot = false;
        Vector3 snapshot{0};
    };

    static void EnsureHooks();
    static void AdvanceAll();
    void Register();
    void Unregister();

    void Advance(float seconds);
    bool TakeTransition();
    bool ConditionsHold(const AnimatorTransition& t) const;
    void Enter(int state, float normalizedTime, float fadeSeconds);
    // False when an event changed the animator so that this pass must stop.
    bool FireEvents(const AnimationClip& clip, double from, double to, bool includeFrom);
    bool FireEvent(const AnimationClip& clip, const std::string& operation);
    void Apply();
    SceneObject* Resolve(const AnimationClip& clip, size_t track);

    Parameter* Find(std::string_view name, ParamType type, const char* action);
    const Parameter* Find(std::string_view name, ParamType type, const char* action) const;
    void Declare(const std::string& name, ParamType type);
    int StateIndex(std::string_view name) const;
    bool WarnOnce(const std::string& key) const;

    std::vector<State> states_;
    int defaultState_ = -1;
    std::vector<Parameter> parameters_;
    std::deque<AnimatorTransition> transitions_;

    // Grows with every change a transition can depend on (parameters, state, transitions);
    // idleAt_ is its value when a pass found no transition that could fire before the next.
    uint64_t changes_ = 1;
    uint64_t idleAt_ = 0;
    void NoteChange() { ++changes_; }
    int state_ = -1;         // -1: not entered yet; the default state enters first
    double time_ = 0.0;      // seconds played in the state, not wrapped
    bool freshPass_ = true;  // events at the starting time are still due
    uint64_t epoch_ = 0;     // grows on every entry, so a pass notices a Play from an event
    std::vector<Binding> bindings_;
    float fadeElapsed_ = 0.0f;
    float fadeDuration_ = 0.0f;
    bool registered_ = false;
    mutable std::vector<std::string> warned_;
};

}  // namespace vx
