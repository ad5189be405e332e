/*
 * Owns the scenes and drives everything in them: object lifetime, component hooks, sequences,
 * scheduled calls and the clocks. Frame is the centre: it advances time, runs fixed steps,
 * updates, resumes waiting work, renders, and then destroys and tidies up. Work done by hooks may
 * change any list while it is being walked, so removals leave null slots or stopped marks, and the
 * compacting steps at the end of the frame clear them. Components carry their own positions in
 * these lists, which must be updated whenever an entry moves. Destroy normally just marks and
 * queues; the objects are freed in ProcessDestroys.
 */
#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

namespace vx {

namespace {
// Slack for rounding in summed times, so that a wait due at 1.0 still ends when the clock has
// reached 0.99999999.
constexpr double kEpsilon = 1e-7;

// The test for per-frame hooks. A component that fails it is taken off the hook's list by
// ForEachRunningIn until Relist puts it back.
bool Runs(const Component* c) {
    return c && c->enabled() && !c->IsDestroying() && c->sceneObject()->activeInHierarchy() &&
           c->sceneObject()->scene()->isLoaded();
}
}  // namespace

Engine& Engine::Get() {
    static Engine engine;
    return engine;
}

Engine::Engine()
    : active_(std::make_unique<Scene>("")), runLong_(std::make_unique<Scene>("DontDestroyOnLoad")) {
    active_->loaded_ = true;
    runLong_->loaded_ = true;
}

Scene& Engine::TargetScene() {
    // Builds may nest; new objects go to the innermost scene being built.
    return buildTargets_.empty() ? *active_ : *buildTargets_.back();
}

// ---------------------------------------------------------------- hooks

int Engine::AddHook(Phase phase, int order, std::function<void()> fn) {
    int id = nextHookId_++;
    Hook h{id, phase, order, std::move(fn)};
    // upper_bound places a hook after those of equal order, so ties run in the order they were
    // added.
    auto pos = std::upper_bound(hooks_.begin(), hooks_.end(), h,
                                [](const Hook& a, const Hook& b) { return a.order < b.order; });
    hooks_.insert(pos, std::move(h));
    return id;
}

void Engine::RemoveHook(int id) {
    hooks_.erase(
        std::remove_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; }),
        hooks_.end());
}

void Engine::RunHooks(Phase phase) {
    // A hook may add or remove hooks (the first tween made by an animation event), so run
    // copies. A hook may also run hooks itself (a reset from inside a frame): a buffer for
    // each depth, kept from call to call, so a frame allocates nothing here.
    if (hookDepth_ == hookScratch_.size()) hookScratch_.emplace_back();
    std::vector<std::function<void()>>& due = hookScratch_[hookDepth_++];
    for (auto& h : hooks_)
        if (h.phase == phase) due.push_back(h.fn);
    for (auto& fn : due) fn();
    due.clear();
    --hookDepth_;
}

// ---------------------------------------------------------------- objects

void Engine::AdoptObject(Scene* scene, std::unique_ptr<SceneObject> owned, SceneObject* parent) {
    SceneObject* o = owned.get();
    if (o->transform_->AsRect()) Transform::NoteLayoutChange();
    o->scene_ = scene;
    // sceneIndex_ must match the object's place in objects_, as moving and freeing use it to find
    // the owner pointer without a search.
    o->sceneIndex_ = scene->objects_.size();
    scene->objects_.push_back(std::move(owned));
    if (parent) {
        o->transform_->parent_ = parent->transform();
        // The cached world values were worked out without this parent.
        o->transform_->DropCachedWorld();
        parent->transform()->children_.push_back(o->transform());
        o->activeInHierarchy_ = parent->activeInHierarchy();
    } else {
        scene->AddRoot(o);
        o->activeInHierarchy_ = true;
    }
}

// Moves ownership of each object in the tree to the target scene. Parents, children and component
// registration stay as they are, so hooks keep their calling order.
void Engine::MoveObjectTree(SceneObject* root, Scene* target) {
    Scene* from = root->scene_;
    if (from == target) return;
    startDue_ = true;
    std::vector<SceneObject*> tree;
    root->Walk(true, [&](const SceneObject& o) {
        tree.push_back(const_cast<SceneObject*>(&o));
        return true;
    });
    for (SceneObject* o : tree) {
        auto& list = from->objects_;
        size_t i = o->sceneIndex_;
        std::unique_ptr<SceneObject> owned = std::move(list[i]);
        // The last entry fills the gap: taking A from [A, B, C] leaves [C, B], and C's index
        // becomes 0.
        if (i + 1 != list.size()) {
            list[i] = std::move(list.back());
            list[i]->sceneIndex_ = i;
        }
        list.pop_back();
        o->scene_ = target;
        o->sceneIndex_ = target->objects_.size();
        target->objects_.push_back(std::move(owned));
    }
    if (!root->parent()) {
        from->RemoveRoot(root);
        target->AddRoot(root);
    }
    for (SceneObject* o : tree)
        for (auto& c : o->components_) {
            Relist(c.get());  // its new scene may be loaded where the old was not
            // A component still waiting for Awake may get it now, since the target scene can be
            // loaded.
            if (!c->awakened_) AwakeAndEnable(c.get());
        }
}

void Engine::DontDestroyOnLoad(SceneObject* object) {
    if (!object) return;
    // The whole tree moves, even when a child was passed, because a parent and its children must
    // share a scene.
    SceneObject* root = object->transform()->root()->sceneObject();
    MoveObjectTree(root, runLong_.get());
}

// order_ grows with each registration and, unlike registryIndex_, is not changed by compaction, so
// it can serve as the sort key for hooks.
void Engine::Register(Component* c) {
    c->registryIndex_ = registry_.size();
    c->order_ = nextOrder_++;
    registry_.push_back(c);
    AddToHookLists(c);
    startDue_ = true;
}

void Engine::Unregister(Component* c) {
    if (c->registryIndex_ < registry_.size() && registry_[c->registryIndex_] == c) {
        // The slot is emptied rather than erased, which keeps the indexes of the other components
        // valid until CompactRegistry.
        registry_[c->registryIndex_] = nullptr;
        registryDirty_ = true;
    }
    c->registryIndex_ = SIZE_MAX;
    for (int hook = 0; hook < Component::kFrameHookCount; ++hook) DropFromHookList(c, hook);
}

// Whether a hook's list is where the component belongs while it runs.
bool Engine::Listed(const Component* c, int hook) {
    // Start is wanted until it has run; the other hooks are wanted until the base version has set
    // its bit in notOverridden_.
    return hook == Component::kStartHook ? !c->started_ : !((c->notOverridden_ >> hook) & 1u);
}

// The newest component comes last: appending keeps the lists in registration order.
void Engine::AddToHookLists(Component* c) {
    for (int hook = 0; hook < Component::kFrameHookCount; ++hook) {
        if (!Listed(c, hook)) continue;
        auto& items = hookLists_[hook].items;
        c->hookSlot_[hook] = static_cast<uint32_t>(items.size());
        items.push_back(c);
    }
}

void Engine::Relist(Component* c) {
    if (c->registryIndex_ == SIZE_MAX) return;  // gone from the engine
    for (int hook = 0; hook < Component::kFrameHookCount; ++hook) {
        // A component with a slot, pending or not, is skipped, so repeated calls do not list it
        // twice.
        if (c->hookSlot_[hook] != Component::kNoSlot || !Listed(c, hook)) continue;
        HookList& list = hookLists_[hook];
        // Sorted by order_, so that the merge and a pass already under way can both take it in its
        // place.
        auto at =
            std::lower_bound(list.pending.begin(), list.pending.end(), c->order_,
                             [](const Pending& p, uint64_t order) { return p.order < order; });
        list.pending.insert(at, Pending{c->order_, c});
        c->hookSlot_[hook] = Component::kPendingSlot;
        list.dirty = true;
    }
}

void Engine::DropFromHookList(Component* c, int hook) {
    uint32_t& slot = c->hookSlot_[hook];
    HookList& list = hookLists_[hook];
    if (slot == Component::kPendingSlot) {
        auto at =
            std::lower_bound(list.pending.begin(), list.pending.end(), c->order_,
                             [](const Pending& p, uint64_t order) { return p.order < order; });
        // One component can have several entries of the same order: a drop nulls the old one and a
        // later Relist inserts a new one. The loop therefore looks at all of them.
        for (; at != list.pending.end() && at->order == c->order_; ++at)
            if (at->c == c) at->c = nullptr;
        list.dirty = true;
    } else if (slot < list.items.size() && list.items[slot] == c) {
        list.items[slot] = nullptr;
        list.dirty = true;
    }
    slot = Component::kNoSlot;
}

// Drops the null slots and merges the pending components in, keeping registration order.
void Engine::CompactHookLists() {
    // Positions shift here, so this must not run while ForEachRunningIn is walking a list. Frame
    // calls it after its last pass.
    for (int hook = 0; hook < Component::kFrameHookCount; ++hook) {
        HookList& list = hookLists_[hook];
        if (!list.dirty) continue;
        // With nothing to merge, the live entries are moved down in place and nothing is
        // allocated.
        if (list.pending.empty()) {
            size_t w = 0;
            for (Component* c : list.items) {
                if (!c) continue;
                c->hookSlot_[hook] = static_cast<uint32_t>(w);
                list.items[w++] = c;
            }
            list.items.resize(w);
        } else {
            std::vector<Component*> merged;
            merged.reserve(list.items.size() + list.pending.size());
            size_t p = 0;
            // Takes the pending components that belong before the given order: items 1, 4, 7 with
            // pending 2, 5 become 1, 2, 4, 5, 7.
            auto takePending = [&](uint64_t before) {
                for (; p < list.pending.size() && list.pending[p].order < before; ++p)
                    if (Component* c = list.pending[p].c) merged.push_back(c);
            };
            for (Component* c : list.items) {
                if (!c) continue;
                takePending(c->order_);
                merged.push_back(c);
            }
            // The pending components newer than the last item go at the end.
            takePending(UINT64_MAX);
            for (size_t i = 0; i < merged.size(); ++i)
                merged[i]->hookSlot_[hook] = static_cast<uint32_t>(i);
            list.items = std::move(merged);
            list.pending.clear();
        }
        list.dirty = false;
    }
}

size_t Engine::ComponentCount() const {
    return static_cast<size_t>(std::count_if(registry_.begin(), registry_.end(),
                                             [](Component* c) { return c != nullptr; }));
}

// Brings a component as far as its scene and object allow: relisted for the frame hooks, then
// awoken, then enabled. The flags make each step happen once, so it may be called again whenever
// something changes.
void Engine::AwakeAndEnable(Component* c) {
    SceneObject* o = c->object_;
    Scene* s = o->scene_;
    startDue_ = true;
    Relist(c);  // whatever it was waiting for may have come
    if (c->IsDestroying()) return;
    if (!s->loaded_ || buildDepth_ > 0) {
        // Held by Ref because the component may be gone before the build ends; EndBuild tests each
        // one.
        s->pendingAwake_.push_back(Ref<Component>(c));
        return;
    }
    if (!o->activeInHierarchy()) return;  // awoken when first activated
    if (!c->awakened_) {
        c->awakened_ = true;
        c->Awake();
    }
    // Everything is tested again, as Awake may have disabled the component, deactivated its object
    // or destroyed it.
    if (c->enabled_ && !c->enableCalled_ && o->activeInHierarchy() && !c->IsDestroying()) {
        c->enableCalled_ = true;
        c->OnEnable();
    }
}

void Engine::OnActivationChanged(SceneObject* o, bool nowActive) {
    std::vector<Component*> comps;
    // A copy, since hooks may add components to the object while this loop runs.
    for (auto& c : o->components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (nowActive) {
            if (!o->activeInHierarchy()) return;  // a hook turned it off again
            AwakeAndEnable(c);
        } else {
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
            // Deactivating the object stops its sequences. Disabling just the component, as
            // SetEnabled does, leaves them running.
            StopSequencesOf(c);
        }
    }
}

void Engine::BeginBuild() {
    ++buildDepth_;
}

void Engine::EndBuild() {
    // An EndBuild without its BeginBuild is ignored.
    if (buildDepth_ <= 0) return;
    if (--buildDepth_ > 0) return;
    // Only the outermost EndBuild gets here. A scene still being built apart is neither of these
    // two, so its components wait until ActivateScene has made it the active one.
    for (Scene* s : {runLong_.get(), active_.get()}) {
        while (!s->pendingAwake_.empty()) {
            // The list is moved out first because an Awake may add to it; the outer loop then
            // takes another round.
            auto pending = std::move(s->pendingAwake_);
            s->pendingAwake_.clear();
            for (auto& ref : pending)
                if (Component* c = ref.get()) AwakeAndEnable(c);
        }
    }
}

// ---------------------------------------------------------------- destroy

void Engine::Destroy(Object* target, float delaySeconds) {
    if (!target) return;
    // Life is kept instead of the pointer, so ResumeDue can tell when the object has gone before
    // its time.
    if (delaySeconds > 0.0f) {
        delayedDestroys_.push_back({target->Life(), Time::time + delaySeconds});
        return;
    }
    // The mark also keeps an object from being queued twice.
    if (target->destroying_) return;
    if (dynamic_cast<Transform*>(target)) {
        VX_ASSERT(false, "a transform cannot be destroyed; destroy its object");
        return;
    }
    target->destroying_ = true;
    destroyQueue_.push_back(target->Life());
    if (auto* o = dynamic_cast<SceneObject*>(target)) {
        std::vector<SceneObject*> stack{o};
        // The whole subtree is marked at once, so its components stop getting frame hooks and
        // report themselves inactive, although the memory stays until ProcessDestroys.
        while (!stack.empty()) {
            SceneObject* d = stack.back();
            stack.pop_back();
            d->destroying_ = true;
            d->transform_->destroying_ = true;
            for (auto& c : d->components_) c->destroying_ = true;
            for (Transform* t : d->transform_->children_) stack.push_back(t->sceneObject());
        }
    }
}

// The order matters: OnDisable comes before OnDestroy, and both run while the component is still
// registered. One that never awoke gets no OnDestroy. Its sequences are stopped before the
// component is freed, so none resumes with a dangling owner.
void Engine::DestroyComponentNow(Component* c) {
    if (c->object_->transform()->AsRect()) Transform::NoteLayoutChange();
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
    }
    if (c->awakened_) c->OnDestroy();
    StopSequencesOf(c);
    Unregister(c);
}

void Engine::DestroyNow(SceneObject* root) {
    std::vector<SceneObject*> tree;
    // Walk skips objects marked for destruction, so gather by hand.
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        tree.push_back(o);
        auto& ch = o->transform_->children_;
        // Children are pushed in reverse so that they are popped in their own order, each parent
        // ahead of its children.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->sceneObject());
    }
    // The hooks of the whole tree run before anything is freed, so an OnDestroy can still reach
    // its parent, children and neighbours.
    for (SceneObject* o : tree) {
        o->destroying_ = true;
        // By index with the size read each time, as a hook may add a component and so reallocate
        // the list.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            c->destroying_ = true;
            DestroyComponentNow(c);
        }
    }
    // Detach the root, then free the whole tree.
    if (Transform* p = root->transform_->parent_) {
        // The subtree's count leaves with it, so it is taken off the ancestors while the parent
        // link still exists.
        p->AddWatchedBelow(-static_cast<int64_t>(root->transform_->watchedBelow_));
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), root->transform()), sib.end());
        root->transform_->parent_ = nullptr;
        root->transform_->DropCachedWorld();
    } else {
        root->scene_->RemoveRoot(root);
    }
    for (SceneObject* o : tree) {
        Scene* s = o->scene_;
        // Read afresh for each object, because an earlier removal may have moved this one into a
        // gap.
        size_t i = o->sceneIndex_;
        std::unique_ptr<SceneObject> owned = std::move(s->objects_[i]);
        if (i + 1 != s->objects_.size()) {
            s->objects_[i] = std::move(s->objects_.back());
            s->objects_[i]->sceneIndex_ = i;
        }
        s->objects_.pop_back();
        owned.reset();
    }
}

void Engine::ProcessDestroys() {
    // Each round takes what OnDestroy of the round before destroyed; a thousand rounds
    // means objects that destroy each other for ever.
    for (int guard = 0; !destroyQueue_.empty(); ++guard) {
        VX_ASSERT(guard < 1000, "OnDestroy keeps destroying objects without end");
        if (guard >= 1000) break;
        // The queue is taken as a batch, so whatever OnDestroy queues lands in an empty queue and
        // makes the next round.
        std::vector<std::shared_ptr<Liveness>> batch = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& life : batch) {
            Object* target = life->target;
            if (!target) continue;  // went with an ancestor
            if (auto* o = dynamic_cast<SceneObject*>(target)) {
                DestroyNow(o);
            } else if (auto* c = dynamic_cast<Component*>(target)) {
                // The owner is read first, since erasing the component from its list frees it.
                SceneObject* owner = c->object_;
                DestroyComponentNow(c);
                auto& list = owner->components_;
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [c](const auto& p) { return p.get() == c; }),
                           list.end());
            }
        }
    }
}

void Engine::UnloadScene(Scene& scene) {
    // Cleared first, so that components created by the hooks below are put on the scene's waiting
    // list instead of being awoken.
    scene.loaded_ = false;
    // A copy, because DestroyNow removes each root from roots_. A root that a hook has meanwhile
    // moved to another scene is spared.
    for (SceneObject* root : std::vector<SceneObject*>(scene.roots_)) {
        if (root->scene_ == &scene) DestroyNow(root);
    }
}

void Engine::CompactRegistry() {
    if (!registryDirty_) return;
    // Moves live entries down and corrects their indexes: [A, null, B] becomes [A, B], and B's
    // index goes from 2 to 1.
    size_t w = 0;
    for (size_t r = 0; r < registry_.size(); ++r) {
        if (!registry_[r]) continue;
        registry_[w] = registry_[r];
        registry_[w]->registryIndex_ = w;
        ++w;
    }
    registry_.resize(w);
    registryDirty_ = false;
}

// ---------------------------------------------------------------- sequences

SequenceId Engine::StartSequence(Component* owner, TimedSequence seq) {
    // release hands over the coroutine, so from here it must be either destroyed or stored in
    // sequences_.
    TimedSequence::Handle h = seq.release();
    if (!h) return {};
    if (!owner || owner->IsDestroying() || !owner->sceneObject()->activeInHierarchy()) {
        Log::Warning("a sequence cannot start on an inactive or destroyed object");
        h.destroy();
        return {};
    }
    uint64_t id = nextSequenceId_++;
    // Stored before the first resume, so the body can already be found by StopSequencesOf and
    // SequenceCountOf. It then runs at once up to its first wait.
    sequences_.push_back({id, h, owner});
    h.resume();
    if (h.promise().done) {
        // Looked up by id, since the body may have started other sequences and moved the entries.
        for (auto& e : sequences_)
            if (e.id == id) e.stopped = true;
    }
    return SequenceId{id};
}

// Stopping just sets a mark. A sequence may stop itself, and a coroutine must not be destroyed
// while it is running; CollectSequences does that later.
void Engine::StopSequence(SequenceId id) {
    for (auto& e : sequences_)
        if (e.id == id.value) e.stopped = true;
}

void Engine::StopSequencesOf(const Component* owner) {
    for (auto& e : sequences_)
        if (e.owner == owner) e.stopped = true;
}

int Engine::SequenceCountOf(const Component* owner) const {
    int n = 0;
    for (auto& e : sequences_)
        if (e.owner == owner && !e.stopped) ++n;
    return n;
}

namespace {
// Tells whether a wait of this kind is over. The strict test against mark means that a wait marked
// with frame 10 ends in frame 11 at the earliest, however short its time.
bool Ready(const TimedSequence::promise_type& p, WaitKind phaseKind) {
    if (p.wait != phaseKind) return false;
    switch (p.wait) {
        case WaitKind::GameSeconds:
            return Time::frameCount > p.mark && Time::time + kEpsilon >= p.until;
        case WaitKind::RealSeconds:
            return Time::frameCount > p.mark && Time::realtimeSinceStartup + kEpsilon >= p.until;
        case WaitKind::NextFrame:
            return Time::frameCount > p.mark;
        case WaitKind::Until:
            // The condition is called last, once per pass, and not in the marked frame.
            return Time::frameCount > p.mark && p.condition && p.condition();
        case WaitKind::EndOfFrame:
            // With until at 0.0 the wait may end in the very frame it began; otherwise it needs a
            // later one.
            return p.until == 0.0 || Time::frameCount > p.mark;
        case WaitKind::FixedStep:
            return Time::fixedStepCount > p.mark;
        default:
            return false;
    }
}
}  // namespace

void Engine::ResumeSequencesWhere(WaitKind kind) {
    // The count is fixed up front, so sequences started during this pass are not visited in it.
    // Indexes are used because such a start can reallocate the vector.
    size_t n = sequences_.size();
    for (size_t i = 0; i < n; ++i) {
        if (sequences_[i].stopped) continue;
        TimedSequence::Handle root = sequences_[i].handle;
        // A sequence waiting for a child has its real wait in the innermost one, so that is the
        // coroutine to test and resume.
        TimedSequence::Handle leaf = root;
        while (leaf.promise().child) leaf = leaf.promise().child;
        if (!Ready(leaf.promise(), kind)) continue;
        // Cleared before resuming, because the body sets its next wait while it runs.
        leaf.promise().wait = WaitKind::None;
        leaf.resume();
        if (root.promise().done) sequences_[i].stopped = true;
    }
}

void Engine::CollectSequences() {
    auto it = std::remove_if(sequences_.begin(), sequences_.end(), [](SequenceEntry& e) {
        if (!e.stopped) return false;
        // The coroutine's frame is freed here, after the passes that might still hold its handle.
        e.handle.destroy();
        return true;
    });
    sequences_.erase(it, sequences_.end());
}

// ---------------------------------------------------------------- scheduled calls

void Engine::Schedule(Component* owner, std::function<void()> fn, float delay, float interval) {
    if (interval >= 0.0f && interval < 1e-4f) interval = 1e-4f;  // a zero interval would spin
    // A negative delay counts as zero. Life shows later whether the owner still exists.
    calls_.push_back({owner, owner->Life(), std::move(fn), Time::time + std::max(delay, 0.0f),
                      interval, nextCallOrder_++});
}

int Engine::PendingCallCountOf(const Component* owner) const {
    int n = 0;
    for (auto& c : calls_)
        if (c.owner == owner && c.life->target) ++n;
    return n;
}

void Engine::RunCalls() {
    // Calls scheduled by the calls below get an order from here on and are left for the next run,
    // so a call that schedules itself with no delay does not loop.
    uint64_t existing = nextCallOrder_;
    for (int guard = 0;; ++guard) {
        // A repeating call catches up at most this often in one frame.
        VX_ASSERT(guard < 100000, "a repeating call never falls due in the future");
        if (guard >= 100000) return;
        calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                                    [](const Call& c) { return !c.life->target; }),
                     calls_.end());
        // The earliest due call is searched anew each time, ties going to the one scheduled first,
        // because any call may change the list.
        Call* next = nullptr;
        for (auto& c : calls_) {
            if (c.order >= existing || c.due > Time::time + kEpsilon) continue;
            if (!next || c.due < next->due || (c.due == next->due && c.order < next->order))
                next = &c;
        }
        if (!next) return;
        // A copy, since the entry may be erased below or moved when the function schedules
        // something.
        std::function<void()> fn = next->fn;
        // An owner marked for destruction still has its calls used up, but they are not run.
        bool live = !static_cast<const Object*>(next->owner)->IsDestroying();
        if (next->interval < 0.0f) {
            calls_.erase(calls_.begin() + (next - calls_.data()));
        } else {
            // Counted from the due time, not from now, so no beat is lost: due at 1.0 with
            // interval 0.25 and the clock at 1.6, it runs for 1.0, 1.25 and 1.5, then waits for
            // 1.75.
            next->due += next->interval;
        }
        if (live) fn();
    }
}

void Engine::ResumeDue() {
    for (size_t i = 0; i < delayedDestroys_.size();) {
        auto& d = delayedDestroys_[i];
        if (!d.life->target) {
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
        } else if (d.due <= Time::time + kEpsilon) {
            Object* t = d.life->target;
            // Erased first, since d refers into the vector; t stays valid because Destroy without
            // a delay just queues it.
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
            Destroy(t);
        } else {
            ++i;
        }
    }
}

// ---------------------------------------------------------------- frame

// In registration order, the listed components with the pending ones in their places: one
// that comes back during the pass is called in it when its place is still ahead, as it would
// be had it never left. Components added meanwhile wait for the next pass.
template <class Fn>
void Engine::ForEachRunningIn(int hook, Fn&& fn) {
    HookList& list = hookLists_[hook];
    // The two limits keep out newcomers: n for those appended to items, and limit for those that
    // reached the pending list.
    const size_t n = list.items.size();
    const uint64_t limit = nextOrder_;
    uint64_t passed = 0;  // the order of the last component reached
    size_t i = 0;
    for (;;) {
        Component* c = nullptr;
        if (list.pending.empty()) {
            if (i >= n) break;
            c = list.items[i++];
            if (!c) continue;
        } else {
            // Searched again at every step, as the last callback may have inserted entries. Null
            // entries are those dropped again.
            auto p =
                std::upper_bound(list.pending.begin(), list.pending.end(), passed,
                                 [](uint64_t order, const Pending& e) { return order < e.order; });
            while (p != list.pending.end() && !p->c) ++p;
            Component* next = i < n ? list.items[i] : nullptr;
            if (i < n && !next) {
                ++i;
                continue;
            }
            // The lower order goes first: with 1 passed, 4 next in items and 3 pending, the
            // pending one is called before 4.
            const bool fromPending =
                p != list.pending.end() && p->order < limit && (!next || p->order < next->order_);
            if (fromPending) {
                c = p->c;
            } else if (next) {
                c = next;
                ++i;
            } else {
                break;
            }
        }
        // Set before the test below, so a rejected pending component is not found again.
        passed = c->order_;
        if (!Runs(c) || !c->awakened_) {
            DropFromHookList(c, hook);  // until Relist
            continue;
        }
        fn(c);
        // Start leaves its list once it has run, and a frame hook leaves after its base version
        // has been called once.
        if (!Listed(c, hook)) DropFromHookList(c, hook);
    }
}

void Engine::StartPending() {
    // Lets a frame in which nothing has changed skip the pass altogether.
    if (!startDue_) return;
    startDue_ = false;  // set again by whatever a Start does that needs another pass
    ForEachRunningIn(Component::kStartHook, [](Component* c) {
        if (!c->started_) {
            // Set before the call, so a pass begun from inside Start does not start the component
            // again.
            c->started_ = true;
            c->Start();
        }
    });
}

void Engine::FixedStep() {
    Time::inFixedTimeStep = true;
    // Code run during the step sees the fixed step length as deltaTime; the frame's own value is
    // put back at the end.
    float frameDelta = Time::deltaTime;
    Time::deltaTime = Time::fixedDeltaTime;
    Time::fixedTime += Time::fixedDeltaTime;
    ++Time::fixedStepCount;
    // Components that appeared since the last pass get their Start ahead of their first
    // FixedUpdate.
    StartPending();
    ForEachRunningIn(Component::kFixedUpdateHook, [](Component* c) { c->FixedUpdate(); });
    RunHooks(Phase::Physics);
    ResumeSequencesWhere(WaitKind::FixedStep);
    Time::deltaTime = frameDelta;
    Time::inFixedTimeStep = false;
}

void Engine::Frame(double realDelta) {
    // A call from inside a running frame does nothing.
    if (inFrame_) return;
    if (frameDriver_ && !inDriver_) {
        // The driver runs this display frame's frames itself, through Frame again.
        auto driver = frameDriver_;
        // While this is set, Frame calls made by the driver pass the test above and run real
        // frames. The driver was copied, so it may replace itself.
        inDriver_ = true;
        driver(realDelta);
        inDriver_ = false;
        return;
    }
    inFrame_ = true;
    if (realDelta < 0) realDelta = 0;
    ++Time::frameCount;
    Time::realtimeSinceStartup += realDelta;
    Time::unscaledTime = Time::realtimeSinceStartup;
    Time::unscaledDeltaTime = static_cast<float>(realDelta);
    float scale = std::max(Time::timeScale, 0.0f);
    Time::realDeltaTime = realDelta;
    Time::frameTimeScale = scale;
    // The limit applies to game time alone. With a maximum of 0.1 and a scale of 0.5, a real delay
    // of 0.3 adds 0.3 to the real clock and 0.05 to game time.
    double clamped = std::min(realDelta, static_cast<double>(Time::maximumDeltaTime));
    double scaled = clamped * scale;
    Time::deltaTime = static_cast<float>(scaled);
    Time::time += scaled;

    // 1. input
    RunHooks(Phase::Input);

    // 2. fixed steps on game time
    fixedAccumulator_ += scaled;
    int steps = 0;
    // What is left over carries into the next frame: with steps of 0.02, an accumulated 0.05 runs
    // two and keeps 0.01. The cap bounds the work of one frame.
    while (fixedAccumulator_ + kEpsilon >= Time::fixedDeltaTime && steps < 1000) {
        fixedAccumulator_ -= Time::fixedDeltaTime;
        FixedStep();
        ++steps;
    }
    // The slack in the loop test can leave a tiny negative rest.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    // 3. start and update
    StartPending();
    ForEachRunningIn(Component::kUpdateHook, [](Component* c) {
        // A component enabled during this pass may not have had its Start yet; its first Update
        // waits for that.
        if (c->started_) c->Update();
    });

    // 4. sequences, scheduled calls, delayed destroys
    ResumeSequencesWhere(WaitKind::GameSeconds);
    ResumeSequencesWhere(WaitKind::RealSeconds);
    // These passes follow Update, so a resumed sequence sees what this frame's updates did.
    ResumeSequencesWhere(WaitKind::NextFrame);
    ResumeSequencesWhere(WaitKind::Until);
    RunCalls();
    ResumeDue();

    // 5. tweens and animators
    RunHooks(Phase::Animate);

    // 6. late update
    ForEachRunningIn(Component::kLateUpdateHook, [](Component* c) {
        if (c->started_) c->LateUpdate();
    });

    // 7. render and end of frame
    RunHooks(Phase::Render);
    ForEachRunningIn(Component::kPostRenderHook, [](Component* c) { c->OnPostRender(); });
    inEndOfFrame_ = true;
    ResumeSequencesWhere(WaitKind::EndOfFrame);
    RunHooks(Phase::EndFrame);
    inEndOfFrame_ = false;

    // 8. destruction and scene changes
    ProcessDestroys();
    // Moved out first, so a request made by one of these functions waits for the end of the next
    // frame.
    auto requests = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto& fn : requests) fn();
    // The requests may have destroyed objects, which should not last into the next frame.
    ProcessDestroys();
    // Tidying comes last, when no pass is using the positions and handles it changes.
    CompactRegistry();
    CompactHookLists();
    CollectSequences();
    inFrame_ = false;
}

void Engine::SetFrameDriver(std::function<void(double)> driver) {
    frameDriver_ = std::move(driver);
}

Engine::Clocks Engine::SaveClocks() const {
    Clocks c;
    c.time = Time::time;
    c.fixedTime = Time::fixedTime;
    c.realtime = Time::realtimeSinceStartup;
    // The unspent part of a fixed step is saved too, so that after a restore the steps fall at the
    // same moments.
    c.fixedAccumulator = fixedAccumulator_;
    c.timeScale = Time::timeScale;
    c.frameCount = Time::frameCount;
    c.fixedStepCount = Time::fixedStepCount;
    return c;
}

void Engine::RestoreClocks(const Clocks& c) {
    Time::time = c.time;
    Time::fixedTime = c.fixedTime;
    // Both clocks are set from one saved value, as Frame also keeps them equal.
    Time::realtimeSinceStartup = Time::unscaledTime = c.realtime;
    fixedAccumulator_ = c.fixedAccumulator;
    Time::timeScale = c.timeScale;
    Time::frameCount = c.frameCount;
    Time::fixedStepCount = c.fixedStepCount;
}

void Engine::RequestEndOfFrame(std::function<void()> fn) {
    endOfFrame_.push_back(std::move(fn));
}

// ---------------------------------------------------------------- scenes

std::unique_ptr<Scene> Engine::BuildDetached(const std::string& name,
                                             const std::function<void(Scene&)>& builder) {
    auto scene = std::make_unique<Scene>(name);
    // While the builder runs, TargetScene returns this scene.
    buildTargets_.push_back(scene.get());
    BeginBuild();
    builder(*scene);
    // The new scene is not flushed here; its Awake calls come after ActivateScene.
    EndBuild();
    buildTargets_.pop_back();
    return scene;
}

void Engine::ActivateScene(std::unique_ptr<Scene> scene) {
    // The old scene's objects go while it is still the active one, because the assignment below
    // frees the scene itself. Objects moved by DontDestroyOnLoad belong to the other scene and
    // stay.
    UnloadScene(*active_);
    ProcessDestroys();
    CompactRegistry();
    active_ = std::move(scene);
    active_->loaded_ = true;
    startDue_ = true;
    // An empty build used for its flush. Inside an outer build the depth stays above zero and the
    // flush waits for that one's end.
    BeginBuild();
    EndBuild();  // flushes the new scene's pending Awake and OnEnable
}

void Engine::Reset() {
    // Objects go first, so their OnDisable and OnDestroy run while the engine's lists are still in
    // place. Hooks added with AddHook are kept.
    UnloadScene(*active_);
    UnloadScene(*runLong_);
    ProcessDestroys();
    destroyQueue_.clear();
    delayedDestroys_.clear();
    calls_.clear();
    // Marked first, because CollectSequences destroys just the stopped ones.
    for (auto& e : sequences_) e.stopped = true;
    CollectSequences();
    endOfFrame_.clear();
    buildTargets_.clear();
    buildDepth_ = 0;
    active_ = std::make_unique<Scene>("");
    runLong_ = std::make_unique<Scene>("DontDestroyOnLoad");
    active_->loaded_ = true;
    runLong_->loaded_ = true;
    startDue_ = true;
    registry_.clear();
    registryDirty_ = false;
    for (HookList& list : hookLists_) list = HookList{};
    // Orders begin at 1 because ForEachRunningIn starts with passed at 0 and looks for pending
    // orders above it.
    nextOrder_ = 1;
    fixedAccumulator_ = 0.0;
    frameDriver_ = nullptr;
    Time::ResetClocks();
    // Runs last, so these hooks find the new scenes and the reset clocks.
    RunHooks(Phase::Reset);
}

}  // namespace vx
