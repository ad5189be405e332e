/*
 * Drives the animation state machine from hooks on the engine's frame phases. Enabled animators
 * sit in one shared list; a frame walks a copy of it and advances those still active. An advance
 * enters the default state if none is entered, tries the transitions, moves the time, fires the
 * events passed and writes the pose, in that order. Two counters tie the steps together: one lets
 * an idle animator skip its transition checks until something changes, the other tells a running
 * pass that a callback replayed or reset the machine.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace vx {

namespace {
// Animators that are enabled on an active object. Weak handles: an animator that goes
// without its OnDisable (a scene torn down without hooks) simply reads empty.
std::vector<Ref<Animator>>& Enabled() {
    static std::vector<Ref<Animator>> list;
    return list;
}
// A clip that loops faster than the frame would spin; past this many loops in one frame
// the remaining ones are skipped.
constexpr int kMaxLoopsPerFrame = 64;
}  // namespace

// ---------------------------------------------------------------- transitions

AnimatorTransition& AnimatorTransition::WhenBool(std::string parameter, bool value) {
    // Must come before the move below, which takes the string's contents. A parameter first named
    // by a condition starts out false.
    owner_->Declare(parameter, Animator::ParamType::Bool);
    conditions_.push_back({std::move(parameter), false, value});
    return *this;
}

AnimatorTransition& AnimatorTransition::WhenTrigger(std::string parameter) {
    owner_->Declare(parameter, Animator::ParamType::Trigger);
    // The first flag marks the condition as a trigger, so that TakeTransition clears it on firing;
    // the second is the value it must have, always true for a trigger.
    conditions_.push_back({std::move(parameter), true, true});
    return *this;
}

AnimatorTransition& AnimatorTransition::AfterExitTime(float normalizedTime) {
    owner_->NoteChange();
    hasExitTime_ = true;
    // Compared with the unwrapped normalizedTime(), so 1.5 on a looping clip means halfway through
    // its second round. Negative values become 0, which holds from the start.
    exitTime_ = std::max(normalizedTime, 0.0f);
    return *this;
}

AnimatorTransition& AnimatorTransition::WithDuration(float seconds) {
    // Needs no NoteChange: the duration shapes the blend but has no say in whether the transition
    // can fire.
    duration_ = std::max(seconds, 0.0f);
    return *this;
}

// ---------------------------------------------------------------- set-up

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::AddState(std::string name, std::shared_ptr<const AnimationClip> clip,
                        float stateSpeed) {
    // A null clip becomes an empty one of length 0, so later code can use the clip without a
    // check. Its normalized time reads 1, so exit times up to 1 are met at once.
    if (!clip) clip = std::make_shared<AnimationClip>(name, 0.0f);
    NoteChange();
    if (int i = StateIndex(name); i >= 0) {
        // Replacing in place keeps the index, so state_ and defaultState_ still point at the right
        // entry.
        states_[static_cast<size_t>(i)] = {std::move(name), std::move(clip), stateSpeed};
        // The new clip may have another number of tracks, so the bindings are rebuilt to match.
        // Played time is kept, but the snapshots go, so a fade under way snaps to the new values.
        if (i == state_)
            bindings_.assign(states_[static_cast<size_t>(i)].clip->tracks().size(), {});
        return;
    }
    states_.push_back({std::move(name), std::move(clip), stateSpeed});
    if (defaultState_ < 0) defaultState_ = 0;
}

void Animator::SetDefaultState(std::string_view name) {
    int i = StateIndex(name);
    if (i < 0) {
        Log::Error("Animator: no state named '" + std::string(name) + "' to make the default");
        return;
    }
    defaultState_ = i;
}

bool Animator::HasState(std::string_view name) const {
    return StateIndex(name) >= 0;
}

const std::string& Animator::defaultState() const {
    static const std::string kNone;
    return defaultState_ >= 0 ? states_[static_cast<size_t>(defaultState_)].name : kNone;
}

int Animator::StateIndex(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

AnimatorTransition& Animator::AddTransition(std::string from, std::string to) {
    NoteChange();
    // The names are not checked here, so transitions may be added before their states; the target
    // is looked up when the transition is about to fire. Adding at the end of a deque leaves
    // references to earlier entries valid.
    transitions_.push_back(AnimatorTransition(this, std::move(from), false, std::move(to)));
    return transitions_.back();
}

AnimatorTransition& Animator::AddAnyStateTransition(std::string to) {
    NoteChange();
    transitions_.push_back(AnimatorTransition(this, "", true, std::move(to)));
    return transitions_.back();
}

// ---------------------------------------------------------------- parameters

void Animator::Declare(const std::string& name, ParamType type) {
    NoteChange();
    for (auto& p : parameters_)
        if (p.name == name) {
            // The first declaration decides the type. A clash is only logged, and later lookups
            // under the other type find nothing.
            if (p.type != type)
                Log::Error("Animator: parameter '" + name + "' is used as a bool and a trigger");
            return;
        }
    parameters_.push_back({name, type, false, false});
}

void Animator::AddBool(std::string name, bool defaultValue) {
    Declare(name, ParamType::Bool);
    // Overwrites the present value as well as the default. If the name already belongs to a
    // trigger, nothing is written.
    for (auto& p : parameters_)
        if (p.name == name && p.type == ParamType::Bool) p.value = p.defaultValue = defaultValue;
}

void Animator::AddTrigger(std::string name) {
    Declare(name, ParamType::Trigger);
}

bool Animator::HasParameter(std::string_view name) const {
    return std::any_of(parameters_.begin(), parameters_.end(),
                       [&](const Parameter& p) { return p.name == name; });
}

bool Animator::WarnOnce(const std::string& key) const {
    // Callers prefix their keys with "param:", "state:" or "event:", so equal names of different
    // kinds do not silence each other.
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return false;
    warned_.push_back(key);
    return true;
}

const Animator::Parameter* Animator::Find(std::string_view name, ParamType type,
                                          const char* action) const {
    for (auto& p : parameters_)
        if (p.name == name) {
            if (p.type == type) return &p;
            // Declare keeps names unique, so a match of the wrong type ends the search and counts
            // as not found.
            break;
        }
    std::string what = type == ParamType::Bool ? "bool" : "trigger";
    if (WarnOnce("param:" + std::string(name)))
        Log::Warning(std::string("Animator on '") + (sceneObject() ? sceneObject()->name() : "") +
                     "': " + action + " found no " + what + " parameter named '" +
                     std::string(name) + "'");
    return nullptr;
}

Animator::Parameter* Animator::Find(std::string_view name, ParamType type, const char* action) {
    // Casting the const away is sound because this overload runs on a non-const animator, which
    // owns the parameter.
    return const_cast<Parameter*>(std::as_const(*this).Find(name, type, action));
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Parameter* p = Find(name, ParamType::Bool, "SetBool")) p->value = value;
    // Counted even when the value stays the same or the name is unknown; the cost is one more pass
    // over the transitions.
    NoteChange();
}

bool Animator::GetBool(std::string_view name) const {
    const Parameter* p = Find(name, ParamType::Bool, "GetBool");
    return p && p->value;
}

void Animator::SetTrigger(std::string_view name) {
    if (Parameter* p = Find(name, ParamType::Trigger, "SetTrigger")) p->value = true;
    NoteChange();
}

void Animator::ResetTrigger(std::string_view name) {
    if (Parameter* p = Find(name, ParamType::Trigger, "ResetTrigger")) p->value = false;
    NoteChange();
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const Parameter* p = Find(name, ParamType::Trigger, "IsTriggerSet");
    return p && p->value;
}

// ---------------------------------------------------------------- playback state

void Animator::Play(std::string_view state, float normalizedTime) {
    int i = StateIndex(state);
    if (i < 0) {
        Log::Error("Animator on '" + (sceneObject() ? sceneObject()->name() : std::string()) +
                   "': Play found no state named '" + std::string(state) + "'");
        return;
    }
    Enter(i, normalizedTime, 0.0f);
}

const std::string& Animator::currentStateName() const {
    if (state_ >= 0) return states_[static_cast<size_t>(state_)].name;
    return defaultState();
}

float Animator::normalizedTime() const {
    if (state_ < 0) return 0.0f;
    float length = states_[static_cast<size_t>(state_)].clip->length();
    if (length <= 0.0f) return 1.0f;  // an empty clip has ended as soon as it starts
    // Not wrapped: 5 seconds into a 2 second clip gives 2.5.
    return static_cast<float>(time_ / length);
}

void Animator::Enter(int state, float normalizedTime, float fadeSeconds) {
    NoteChange();
    state_ = state;
    const AnimationClip& clip = *states_[static_cast<size_t>(state)].clip;
    // A start of 0.5 in a 2 second clip sets the time to 1 second. Events before that point are
    // not fired.
    time_ = std::max(normalizedTime, 0.0f) * static_cast<double>(clip.length());
    freshPass_ = true;
    ++epoch_;
    fadeElapsed_ = 0.0f;
    fadeDuration_ = fadeSeconds;
    // Fresh bindings, one per track, so targets are looked up again and their warnings may appear
    // once more for this entry.
    bindings_.assign(clip.tracks().size(), {});
    if (fadeSeconds <= 0.0f) return;
    // Blend from what the objects show now, whatever put it there.
    for (size_t i = 0; i < bindings_.size(); ++i) {
        // Has to happen before the new clip writes anything. A track whose property cannot be read
        // keeps hasSnapshot false and takes its new value without a blend.
        if (SceneObject* target = Resolve(clip, i))
            bindings_[i].hasSnapshot =
                AnimationClip::Read(clip.tracks()[i], *target, bindings_[i].snapshot);
    }
}

// ---------------------------------------------------------------- enable and the hook

size_t Animator::ActiveCount() {
    auto& list = Enabled();
    // Handles may have gone empty while still in the list, so only live ones count.
    return static_cast<size_t>(
        std::count_if(list.begin(), list.end(), [](const Ref<Animator>& a) { return bool(a); }));
}

void Animator::EnsureHooks() {
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    Engine::Get().AddHook(Phase::Animate, 10, [] { AdvanceAll(); });
    Engine::Get().AddHook(Phase::Reset, 10, [] { Enabled().clear(); });
}

void Animator::Register() {
    EnsureHooks();
    if (registered_) return;
    registered_ = true;
    Enabled().push_back(Ref<Animator>(this));
}

void Animator::Unregister() {
    if (!registered_) return;
    registered_ = false;
    auto& list = Enabled();
    // Also sweeps out handles that have gone empty, whoever they belonged to.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const Ref<Animator>& a) { return !a || a.get() == this; }),
               list.end());
}

void Animator::OnEnable() {
    Register();
}

void Animator::OnDisable() {
    Unregister();
    // The object went inactive (not only this component): start over when it comes back.
    if (!keepStateOnDisable && sceneObject() && !sceneObject()->activeInHierarchy()) {
        state_ = -1;
        time_ = 0.0;
        freshPass_ = true;
        // Stops an event or pose pass that is still running further up the call stack, should one
        // of its callbacks have caused this reset.
        ++epoch_;
        fadeDuration_ = fadeElapsed_ = 0.0f;
        bindings_.clear();
    }
}

void Animator::OnDestroy() {
    Unregister();
}

void Animator::AdvanceAll() {
    // A copy: events and active tracks enable, disable and destroy animators as we go.
    static std::vector<Ref<Animator>> due;
    // The static vector keeps its storage between frames. An animator enabled during the walk is
    // not in the copy and first advances on the next frame.
    due = Enabled();
    for (auto& ref : due) {
        Animator* a = ref.get();
        // An animator earlier in the walk may have destroyed or disabled this one.
        if (!a || !a->isActiveAndEnabled()) continue;
        float dt = a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime
                                                                     : Time::deltaTime;
        a->Advance(dt);
    }
    due.clear();
}

// ---------------------------------------------------------------- a frame of one animator

void Animator::Advance(float seconds) {
    if (states_.empty()) return;
    if (state_ < 0) Enter(defaultState_ >= 0 ? defaultState_ : 0, 0.0f, 0.0f);
    // Runs right after the default state is entered, so a parameter set beforehand can lead away
    // from it before its pose is ever written.
    TakeTransition();

    // Hold the clip: an event may replace the state that owns it.
    std::shared_ptr<const AnimationClip> clip = states_[static_cast<size_t>(state_)].clip;
    // Negative speeds count as 0 here and for the state below, so they hold the clip rather than
    // play it backwards.
    float scale = std::max(speed, 0.0f);
    double from = time_;
    time_ += static_cast<double>(seconds) * scale *
             std::max(states_[static_cast<size_t>(state_)].speed, 0.0f);
    // Read and cleared before the events fire: an event may call Play, whose Enter sets the flag
    // again for the next frame, and clearing it afterwards would lose that.
    bool includeFrom = freshPass_;
    freshPass_ = false;
    // An event that replayed, switched off or destroyed this animator ends its frame.
    if (!FireEvents(*clip, from, time_, includeFrom)) return;
    if (fadeDuration_ > 0.0f) {
        // The fade follows the animator's speed but not the state's. With speed 2, a fade of 0.4
        // seconds is over in 0.2.
        fadeElapsed_ += seconds * scale;
        if (fadeElapsed_ >= fadeDuration_) fadeDuration_ = fadeElapsed_ = 0.0f;
    }
    Apply();
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (auto& c : t.conditions_) {
        auto p = std::find_if(parameters_.begin(), parameters_.end(),
                              [&](const Parameter& x) { return x.name == c.parameter; });
        // A parameter that does not exist fails the condition. An empty list of conditions holds.
        if (p == parameters_.end() || p->value != c.value) return false;
    }
    return true;
}

// A pass that found nothing to take, with no transition waiting for its exit time, holds
// until a parameter, the state or the transitions change: most animators of a level stand in
// a state for good, and the pass compares names.
bool Animator::TakeTransition() {
    if (idleAt_ == changes_) return false;
    bool waiting = false;
    const std::string& current = states_[static_cast<size_t>(state_)].name;
    for (bool anyPass : {true, false}) {
        for (auto& t : transitions_) {
            if (t.anyState_ != anyPass) continue;
            // A from-any-state transition skips the state already playing; otherwise a bool left
            // true would restart it each frame. An ordinary transition may lead back to its own
            // source.
            if (anyPass ? t.to_ == current : t.from_ != current) continue;
            bool waitsForExit = t.hasExitTime_ || t.conditions_.empty();
            if (waitsForExit && normalizedTime() < (t.hasExitTime_ ? t.exitTime_ : 1.0f)) {
                // Noted before the conditions are looked at, because passing time alone can make
                // this transition ready, and no change would be counted to wake an idle animator.
                waiting = true;
                continue;
            }
            if (!ConditionsHold(t)) continue;
            int to = StateIndex(t.to_);
            if (to < 0) {
                if (WarnOnce("state:" + t.to_))
                    Log::Error("Animator on '" + sceneObject()->name() +
                               "': a transition leads to the unknown state '" + t.to_ + "'");
                continue;
            }
            // Triggers are cleared only once the target is known to exist, so a transition to an
            // unknown state does not use them up.
            for (auto& c : t.conditions_)
                if (c.isTrigger)
                    for (auto& p : parameters_)
                        if (p.name == c.parameter) p.value = false;
            Enter(to, 0.0f, t.duration_);
            return true;
        }
    }
    if (!waiting) idleAt_ = changes_;
    return false;
}

bool Animator::FireEvents(const AnimationClip& clip, double from, double to, bool includeFrom) {
    const auto& events = clip.events();
    if (events.empty() || to < from) return true;
    double length = clip.length();
    auto due = [&](float at, double lo, double hi, bool includeLo) {
        // The start is normally left out and the end included, so adjoining frames share no event:
        // one at 0.5 fires in the frame from 0.4 to 0.5, not again in that from 0.5 to 0.6. A
        // frame of zero length fires nothing unless the pass is fresh.
        return (includeLo ? at >= lo : at > lo) && at <= hi;
    };
    if (!clip.loop() || length <= 0.0) {
        for (auto& e : events)
            if (due(e.time, from, to, includeFrom) && !FireEvent(clip, e.operation)) return false;
        return true;
    }
    double first = std::floor(from / length);
    double last = std::floor(to / length);
    int loops = 0;
    // Splits the span into rounds of the clip. With length 2, going from 1.9 to 4.1 checks 1.9 to
    // 2, then 0 to 2, then 0 to 0.1. Later rounds include their start, so events at time 0 fire on
    // each wrap.
    for (double k = first; k <= last; ++k) {
        if (++loops > kMaxLoopsPerFrame) break;
        double lo = k == first ? from - k * length : 0.0;
        double hi = k == last ? to - k * length : length;
        bool includeLo = k != first || includeFrom;
        for (auto& e : events)
            if (due(e.time, lo, hi, includeLo) && !FireEvent(clip, e.operation)) return false;
    }
    return true;
}

bool Animator::FireEvent(const AnimationClip& clip, const std::string& operation) {
    Ref<Animator> self(this);
    uint64_t epoch = epoch_;
    // Gathered before the first call, since an operation may add or remove components while the
    // list is being walked.
    std::vector<Ref<Component>> receivers;
    for (auto& c : sceneObject()->components())
        if (!c->IsDestroying() && c->HasOperation(operation)) receivers.emplace_back(c.get());
    if (receivers.empty()) {
        if (WarnOnce("event:" + operation))
            Log::Warning("Animator on '" + sceneObject()->name() + "': no component exposes '" +
                         operation + "' for an event of clip '" + clip.name() + "'");
        return true;
    }
    for (auto& r : receivers) {
        if (Component* c = r.get(); c && !c->IsDestroying()) c->CallOperation(operation);
        // The handle is tested first: if the call destroyed this animator, its members must not be
        // read.
        if (!self || !isActiveAndEnabled() || epoch_ != epoch) return false;
    }
    return true;
}

SceneObject* Animator::Resolve(const AnimationClip& clip, size_t track) {
    Binding& b = bindings_[track];
    // A found target is kept until it is destroyed, and then the path is searched again, so a
    // replacement object under the same path is picked up.
    if (SceneObject* o = b.target.get(); o && !o->IsDestroying()) return o;
    const std::string& path = clip.tracks()[track].path;
    SceneObject* found = path.empty() ? sceneObject() : sceneObject()->FindChild(path);
    if (found && found->IsDestroying()) found = nullptr;
    b.target = found;
    if (found) {
        // Once a track has had a target, losing it is no longer reported; the warning is for paths
        // that never matched.
        b.everBound = true;
    } else if (!b.everBound && !b.warned) {
        b.warned = true;
        Log::Warning("Animator on '" + sceneObject()->name() + "': clip '" + clip.name() +
                     "' finds no object at '" + path + "'");
    }
    return found;
}

void Animator::Apply() {
    Ref<Animator> self(this);
    uint64_t epoch = epoch_;
    std::shared_ptr<const AnimationClip> clip = states_[static_cast<size_t>(state_)].clip;
    const auto& tracks = clip->tracks();
    float local = clip->LocalTime(time_);
    // With 0.1 seconds gone of a 0.4 second fade the weight is 0.25. Without a fade it is 1 and
    // the snapshots are ignored.
    float blend = fadeDuration_ > 0.0f ? Mathf::Clamp01(fadeElapsed_ / fadeDuration_) : 1.0f;
    // The bindings are checked too because a setter may replace the current state through
    // AddState, which resizes them without raising epoch_.
    for (size_t i = 0; i < tracks.size() && i < bindings_.size(); ++i) {
        const auto& track = tracks[i];
        SceneObject* target = Resolve(*clip, i);
        if (!target) continue;
        Vector3 value = AnimationClip::Evaluate(track, local);
        const Binding& b = bindings_[i];
        bool blending = blend < 1.0f && b.hasSnapshot && track.property != AnimatedProperty::Active;
        // Halfway from 350 to 10 degrees, a plain mix would give 180, while the slerp gives 0.
        if (blending && track.property == AnimatedProperty::LocalEulerAngles) {
            // The short way round, not through the seam at 0/360 degrees.
            target->transform()->SetLocalRotation(
                glm::slerp(EulerDegrees(b.snapshot), EulerDegrees(value), blend));
            continue;
        }
        if (blending) value = glm::mix(b.snapshot, value, blend);
        if (!AnimationClip::Write(track, *target, value)) {
            if (!bindings_[i].warned) {
                bindings_[i].warned = true;
                Log::Warning("Animator on '" + sceneObject()->name() + "': clip '" + clip->name() +
                             "' cannot animate that property of '" + target->name() + "'");
            }
            continue;
        }
        // Flags and setters run other code, which may switch this animator off or replay it.
        bool runsCode =
            track.property == AnimatedProperty::Active || track.property == AnimatedProperty::Float;
        // The handle comes first here as well, before any member is read. Leaving now keeps the
        // old clip's remaining tracks from overwriting what the callback set up.
        if (runsCode && (!self || epoch_ != epoch || !isActiveAndEnabled())) return;
    }
}

}  // namespace vx
