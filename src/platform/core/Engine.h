#pragma once
// The frame loop and the object world. One thread. Each frame, in order:
//   1. input hooks;
//   2. fixed steps while the accumulated game time holds fixedDeltaTime: FixedUpdate of
//      every active component, then the physics hooks (step and contact events), then
//      sequences waiting on the fixed step;
//   3. Start of components not yet started, then Update;
//   4. sequences whose wait is over; due scheduled calls; due delayed destroys;
//   5. animate hooks (tweens, animators);
//   6. LateUpdate;
//   7. render hooks, OnPostRender, end-of-frame sequence steps;
//   8. destroy what was destroyed; scene loads and activations.
// Hosts (headless and windowed) only call Frame with the real time that passed.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"

namespace vx {

// Reset runs when the engine is reset, so modules drop per-run state.
enum class Phase { Input, Physics, Animate, Render, EndFrame, Reset };

class Engine {
public:
    static Engine& Get();

    // Runs one frame in which realDelta seconds of real time passed.
    void Frame(double realDelta);
    bool InFrame() const { return inFrame_; }

    // A driver takes over the frames hosts ask for: Frame(realDelta) then calls it once,
    // and it calls Frame as often as it likes, with whatever times (replay playback runs
    // recorded frames, several or none in a display frame). Null gives the frames back.
    void SetFrameDriver(std::function<void(double realDelta)> driver);
    bool HasFrameDriver() const { return static_cast<bool>(frameDriver_); }

    // The clocks between frames, so a run can start again from the very same ones: game and
    // real time decide when scheduled calls and waits fall due, to the last bit.
    struct Clocks {
        double time = 0.0, fixedTime = 0.0, realtime = 0.0, fixedAccumulator = 0.0;
        float timeScale = 1.0f;
        int64_t frameCount = 0, fixedStepCount = 0;
    };
    Clocks SaveClocks() const;
    void RestoreClocks(const Clocks& clocks);

    // Destroys every scene and object, clears hooks' per-run state and the clocks. The
    // hooks registered by modules stay.
    void Reset();

    // Module work at a phase of the frame, run in order of `order`, then registration.
    int AddHook(Phase phase, int order, std::function<void()> fn);
    void RemoveHook(int id);

    Scene& ActiveScene() { return *active_; }
    Scene& RunLongScene() { return *runLong_; }
    // Where new objects go: the scene being built, else the active scene.
    Scene& TargetScene();

    // Building: while a build is open, new components wait for it to end before Awake and
    // OnEnable, so builders can configure them first.
    void BeginBuild();
    void EndBuild();

    void Destroy(Object* target, float delaySeconds = 0.0f);
    void DontDestroyOnLoad(SceneObject* object);
    bool IsBuilding() const { return buildDepth_ > 0; }

    // Scene machinery used by SceneManager.
    std::unique_ptr<Scene> BuildDetached(const std::string& name,
                                         const std::function<void(Scene&)>& builder);
    void ActivateScene(std::unique_ptr<Scene> scene);
    void RequestEndOfFrame(std::function<void()> fn);

    // For benchmarks and tests.
    size_t ComponentCount() const;
    double FixedAccumulator() const { return fixedAccumulator_; }

    // Internals used by components and objects.
    void Register(Component* c);
    void Unregister(Component* c);
    void AwakeAndEnable(Component* c);
    // Something may have made a component that has not started able to run: the next
    // start pass walks the list of those (otherwise it is skipped, the list holding mostly
    // components of inactive objects).
    void NoteStartDue() { startDue_ = true; }
    // A component was enabled: it goes back on the lists of the hooks it runs.
    void NoteEnabled(Component* c) {
        startDue_ = true;
        Relist(c);
    }
    void OnActivationChanged(SceneObject* o, bool nowActive);
    SequenceId StartSequence(Component* owner, TimedSequence seq);
    void StopSequence(SequenceId id);
    void StopSequencesOf(const Component* owner);
    int SequenceCountOf(const Component* owner) const;
    void Schedule(Component* owner, std::function<void()> fn, float delay, float interval);
    int PendingCallCountOf(const Component* owner) const;
    bool InEndOfFramePhase() const { return inEndOfFrame_; }
    void AdoptObject(Scene* scene, std::unique_ptr<SceneObject> object, SceneObject* parent);
    void MoveObjectTree(SceneObject* root, Scene* target);

private:
    Engine();
    struct Hook {
        int id;
        Phase phase;
        int order;
        std::function<void()> fn;
    };
    struct SequenceEntry {
        uint64_t id;
        TimedSequence::Handle handle;
        const Component* owner;
        bool stopped = false;
    };
    struct Call {
        const Component* owner;
        std::shared_ptr<Liveness> life;
        std::function<void()> fn;
        double due;
        float interval;  // < 0: once
        uint64_t order;
    };
    struct DelayedDestroy {
        std::shared_ptr<Liveness> life;
        double due;
    };

    void RunHooks(Phase phase);
    void FixedStep();
    void ResumeSequences(bool (*ready)(const TimedSequence::promise_type&));
    void ResumeSequencesWhere(WaitKind kind);
    void ResumeDue();
    void RunCalls();
    void ProcessDestroys();
    void DestroyNow(SceneObject* o);
    void DestroyComponentNow(Component* c);
    void UnloadScene(Scene& scene);
    void CompactRegistry();
    void CollectSequences();

    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> runLong_;
    std::vector<Scene*> buildTargets_;
    int buildDepth_ = 0;

    std::vector<Component*> registry_;
    bool registryDirty_ = false;
    // Per frame hook, the components it is called on, in registration order: the ones not
    // started yet for Start, the ones that have not shown the hook to be the base's for the
    // others. A component found not to run (its object inactive, itself disabled, its scene
    // not loaded) leaves the list until something may make it run again (Relist): a level's
    // hidden panels cost nothing per frame. Those that come back wait in `pending`, in
    // order, merged in at the end of the frame; a pass takes them in their place. Null
    // slots are left by components that went or dropped out.
    struct Pending {
        uint64_t order;
        Component* c;
    };
    struct HookList {
        std::vector<Component*> items;
        std::vector<Pending> pending;
        bool dirty = false;
    };
    HookList hookLists_[Component::kFrameHookCount];
    uint64_t nextOrder_ = 1;
    static bool Listed(const Component* c, int hook);
    void AddToHookLists(Component* c);
    void Relist(Component* c);
    void DropFromHookList(Component* c, int hook);
    void CompactHookLists();
    template <class Fn>
    void ForEachRunningIn(int hook, Fn&& fn);
    void StartPending();
    std::vector<Hook> hooks_;
    std::deque<std::vector<std::function<void()>>> hookScratch_;  // by RunHooks depth
    size_t hookDepth_ = 0;
    int nextHookId_ = 1;
    std::vector<SequenceEntry> sequences_;
    uint64_t nextSequenceId_ = 1;
    std::vector<Call> calls_;
    uint64_t nextCallOrder_ = 0;
    // Weak, because a queued object can go earlier with its scene or an ancestor.
    std::vector<std::shared_ptr<Liveness>> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::function<void()>> endOfFrame_;
    double fixedAccumulator_ = 0.0;
    std::function<void(double)> frameDriver_;
    bool inDriver_ = false;
    bool inFrame_ = false;
    bool inEndOfFrame_ = false;
    bool startDue_ = true;
};

// Free-function forms game code uses.
inline void Destroy(Object* target, float delaySeconds = 0.0f) {
    Engine::Get().Destroy(target, delaySeconds);
}
inline void DontDestroyOnLoad(SceneObject* object) {
    Engine::Get().DontDestroyOnLoad(object);
}

// Opens a build for the scope (see Engine::BeginBuild).
class BuildScope {
public:
    BuildScope() { Engine::Get().BeginBuild(); }
    ~BuildScope() { Engine::Get().EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

}  // namespace vx
