// The physics world's life, the registry of components and the step. The rest of the world
// is spread by concept over the files WorldInternal.h lists.
#include <algorithm>

#include "platform/physics/WorldInternal.h"

namespace vx::detail {

// No Bullet world is made here: Sync creates it when a step first needs one. Bullet's
// contact-added callback is one global function pointer, so it can only take a static member,
// which finds its way back to the instance by other means.
PhysicsWorldImpl::PhysicsWorldImpl() {
    Engine::Get().AddHook(Phase::Input, 0, [this] { FrameStart(); });
    Engine::Get().AddHook(Phase::Physics, 0, [this] { Step(); });
    Engine::Get().AddHook(Phase::Reset, 0, [this] { Reset(); });
    gContactAddedCallback = &PhysicsWorldImpl::OnContactAdded;
}

// Clearing current turns the removal functions at the end of the file into no-ops, so components
// that die after this static object do not reach into it.
PhysicsWorldImpl::~PhysicsWorldImpl() {
    DestroyWorld();
    current = nullptr;
}

// Built on first use, and current is set on every call. Adding and raycasting come through here;
// removing and forgetting read current instead, so tearing a component down never brings the world
// into being.
PhysicsWorldImpl& PhysicsWorldImpl::Get() {
    static PhysicsWorldImpl instance;
    current = &instance;
    return instance;
}

// Bullet asks this when two boxes start to overlap; false keeps the pair out of the cache, so it
// gets neither contacts nor trigger overlap. A null body means a collider without a RigidBody.
// Example: a kinematic body's trigger over a static tile passes the two body tests, and its
// trigger flag saves it from the last one; without that flag the pair is dropped.
bool PhysicsWorldImpl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                       btBroadphaseProxy* p1) const {
    auto* a = Info(static_cast<btCollisionObject*>(p0->m_clientObject));
    auto* b = Info(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    if (a->body && a->body == b->body) return false;  // parts of one body
    // This comes before the trigger test, so two colliders without bodies never pair, even when
    // one is a trigger.
    if (!a->body && !b->body) return false;           // static against static
    // Kinematic against static or kinematic: only triggers care.
    if (!a->dynamic && !b->dynamic && !a->trigger && !b->trigger) return false;
    return true;
}

void PhysicsWorldImpl::CreateWorld() {
    // Bullet's default pools hold 4096 contact manifolds and as many pair algorithms, laid
    // out in advance (4 MB resident); a level has a few dozen at a time, and past its pool
    // Bullet allocates each one.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    // Bullet's debug builds print a warning when two static or kinematic objects are tested
    // together unless this flag is already set, and the filter lets such pairs through for
    // triggers.
    dispatcher->setDispatcherFlags(dispatcher->getDispatcherFlags() |
                                   btCollisionDispatcher::CD_STATIC_STATIC_REPORTED);
    broadphase = std::make_unique<btDbvtBroadphase>();
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get());
    // Only active objects get their boxes refreshed by the step, which spares a large static
    // board. Code that moves an inactive object has to update its box itself.
    world->setForceUpdateAllAabbs(false);
    // Pairs are sorted before they are processed, so the order of contacts does not hang on the
    // layout of the pair cache, and identical runs stay identical.
    world->getDispatchInfo().m_deterministicOverlappingPairs = true;
    world->setGravity(Bt(Physics::gravity));
    // The last argument asks for the call before the tick rather than after it; this travels as
    // the world's user pointer, as the callback is a plain function.
    world->setInternalTickCallback(&PhysicsWorldImpl::PreTick, this, true);
}

void PhysicsWorldImpl::DestroyWorld() {
    if (world) {
        auto& objs = world->getCollisionObjectArray();
        // Backwards, because Bullet fills the gap of a removed object with the last one. It is
        // done while broadphase and dispatcher still live, as removal frees the object's proxy and
        // pairs through them.
        for (int i = objs.size() - 1; i >= 0; --i) world->removeCollisionObject(objs[i]);
    }
    for (auto& [id, e] : colliders)
        if (e->life->target) {
            // Only a component that still exists is written to. With its id back at 0 it can be
            // registered again in a later world.
            e->collider->physicsId_ = 0;
            if (e->watched) e->watched->Unwatch();
        }
    for (auto& b : bodies)
        if (b->life->target) b->rb->physicsId_ = 0;
    colliders.clear();
    bodies.clear();
    colliderOrder.clear();
    colliderOrderHoles = false;
    watchers.clear();
    toSync.clear();
    movers.clear();
    moversDirty = false;
    batch = Batch{};
    builtBatches.clear();
    retired.clear();
    retiredObjects.clear();
    pairs.clear();
    nextPairs.clear();
    // The reverse of the order in CreateWorld: the world holds raw pointers to the four others,
    // and the dispatcher one to the configuration.
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
}

void PhysicsWorldImpl::Reset() {
    DestroyWorld();
    // Ids start at 1 because 0 on a component means it is not registered. Starting over gives a
    // run after a reset the same ids, and so the same processing order, as the first.
    nextId = 1;
    lastStepTime = 0.0;
    attachDirty = true;
    Physics::gravity = Vector3(0.0f, -9.81f, 0.0f);
    Physics::queriesHitTriggers = true;
}

// ------------------------------------------------------------ registry

ColliderEntry* PhysicsWorldImpl::FindCollider(uint64_t id) {
    auto it = colliders.find(id);
    return it == colliders.end() ? nullptr : it->second.get();
}

// Binary search works because AddBody appends with a growing id and erasing keeps the order. An id
// of 0 or of a body already gone gives end().
PhysicsWorldImpl::BodyIt PhysicsWorldImpl::FindBodyById(uint64_t id) {
    auto it =
        std::lower_bound(bodies.begin(), bodies.end(), id,
                         [](const std::unique_ptr<BodyEntry>& b, uint64_t v) { return b->id < v; });
    return it != bodies.end() && (*it)->id == id ? it : bodies.end();
}

BodyEntry* PhysicsWorldImpl::FindBody(const Collider& c) {
    RigidBody* rb = c.attachedRigidbody();
    if (!rb || !rb->physicsId_) return nullptr;
    auto it = FindBodyById(rb->physicsId_);
    return it == bodies.end() ? nullptr : it->get();
}

// The flag keeps an entry in toSync at most once however often it changes between steps; Sync
// clears it when it takes the list.
void PhysicsWorldImpl::Queue(ColliderEntry& e) {
    if (e.queued) return;
    e.queued = true;
    toSync.push_back(&e);
}

void PhysicsWorldImpl::AddCollider(Collider* c) {
    // A second call for a registered collider does nothing, while an id whose entry is gone gets a
    // new entry.
    if (c->physicsId_ && FindCollider(c->physicsId_)) return;
    auto e = std::make_unique<ColliderEntry>();
    e->id = nextId++;
    e->collider = c;
    e->life = c->Life();
    e->watched = c->transform();
    e->watched->Watch();
    watchers[e->watched].push_back(e.get());
    c->physicsId_ = e->id;
    e->orderIndex = colliderOrder.size();
    colliderOrder.push_back(e.get());
    Queue(*e);
    // Moving the pointer into the map leaves the entry at the same address, so the raw pointers
    // already put in watchers, colliderOrder and toSync stay valid.
    colliders[e->id] = std::move(e);
}

// Out of every list; the entry itself goes with the map.
void PhysicsWorldImpl::EraseCollider(ColliderEntry& e, bool unwatch) {
    if (unwatch) e.watched->Unwatch();
    auto w = watchers.find(e.watched);
    if (w != watchers.end()) {
        auto& list = w->second;
        list.erase(std::remove(list.begin(), list.end(), &e), list.end());
        if (list.empty()) watchers.erase(w);
    }
    if (e.queued) toSync.erase(std::remove(toSync.begin(), toSync.end(), &e), toSync.end());
    if (e.orderIndex < colliderOrder.size() && colliderOrder[e.orderIndex] == &e) {
        // A hole instead of an erase keeps every other entry's orderIndex right; Sync closes the
        // holes later.
        colliderOrder[e.orderIndex] = nullptr;
        colliderOrderHoles = true;
    }
    if (e.moving) movers.erase(std::remove(movers.begin(), movers.end(), &e), movers.end());
    // This destroys the entry, so it has to be last: e dangles from here on.
    colliders.erase(e.id);
}

void PhysicsWorldImpl::RemoveCollider(Collider* c) {
    ColliderEntry* e = FindCollider(c->physicsId_);
    if (!e) return;
    // The exits are collected while the entry and its pairs still exist and sent at the very end,
    // when the registry is consistent again, since handlers may add or remove colliders
    // themselves.
    std::vector<ContactEvent> exits = EndPairsOf(*e);
    c->toggles_ = true;
    Unplace(*e);
    RebuildDirtyCompounds();
    ClearRetired();
    c->physicsId_ = 0;
    EraseCollider(*e, true);
    Dispatch(exits);
}

// The quiet counterpart of RemoveCollider: its pairs are dropped without exit events.
void PhysicsWorldImpl::ForgetCollider(Collider* c) {
    ColliderEntry* e = FindCollider(c->physicsId_);
    if (!e) return;
    Unplace(*e);
    uint64_t id = e->id;
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [id](const PairState& p) { return p.a == id || p.b == id; }),
                pairs.end());
    // The transforms above may be gone already: the watch counts are left as they are.
    EraseCollider(*e, false);
}

void PhysicsWorldImpl::AddBody(RigidBody* rb) {
    if (rb->physicsId_ && FindBodyById(rb->physicsId_) != bodies.end()) return;
    auto b = std::make_unique<BodyEntry>();
    b->id = nextId++;
    b->rb = rb;
    b->life = rb->Life();
    rb->physicsId_ = b->id;
    bodies.push_back(std::move(b));
    // A new body can take over colliders that are already placed, so the next Sync goes through
    // all of them.
    attachDirty = true;
}

void PhysicsWorldImpl::RemoveBody(RigidBody* rb) {
    auto it = FindBodyById(rb->physicsId_);
    if (it == bodies.end()) return;
    rb->physicsId_ = 0;
    DropBody(it);
    ClearRetired();
}

void PhysicsWorldImpl::ForgetBody(RigidBody* rb) {
    auto it = FindBodyById(rb->physicsId_);
    if (it != bodies.end()) DropBody(it);
}

// Its colliders become static until the next step places them again.
void PhysicsWorldImpl::DropBody(BodyIt it) {
    BodyEntry& b = **it;
    // Loops over copies, so Unplace can change the body's own lists without upsetting the
    // iteration.
    for (ColliderEntry* e : std::vector<ColliderEntry*>(b.members)) Unplace(*e);
    for (ColliderEntry* e : std::vector<ColliderEntry*>(b.triggers)) Unplace(*e);
    if (b.inWorld) world->removeRigidBody(b.body.get());
    // Ownership moves to the retired lists, so the Bullet object and its shapes outlive the entry
    // until ClearRetired runs.
    retiredObjects.push_back(std::move(b.body));
    retiredCompounds.push_back(std::move(b.compound));
    if (b.empty) retired.push_back(std::move(b.empty));
    attachDirty = true;
    bodies.erase(it);
}

void PhysicsWorldImpl::ClearRetired() {
    retired.clear();
    retiredObjects.clear();
    retiredCompounds.clear();
    retiredMeshes.clear();
}

// The colliders whose transforms (or a transform above) changed since the last call go on
// the list to sync. A collider listed after the frame began was still where it stood then.
void PhysicsWorldImpl::TakeMoved() {
    // Only transforms with a watcher matter here; one transform can carry several colliders, and
    // each of them is queued.
    Transform::TakeChanged(changed);
    for (Transform* t : changed) {
        auto it = watchers.find(t);
        if (it == watchers.end()) continue;
        for (ColliderEntry* e : it->second) {
            Queue(*e);
            // Only the first move in a frame takes the stamp, from the chain the last sync left.
            // If a collider moves twice in frame 10, the second move finds frameStampFrame at 10
            // and keeps the pose from the frame's start.
            if (e->frameStampFrame != Time::frameCount) {
                e->track.frameStamp = e->chain;
                e->frameStampFrame = Time::frameCount;
            }
        }
    }
}

void PhysicsWorldImpl::RebuildMovers() {
    movers.clear();
    // Taken in registration order, so movers are handled in the same order on every run.
    for (ColliderEntry* e : colliderOrder)
        if (e && e->placement == Placement::Standalone && e->moving) movers.push_back(e);
    moversDirty = false;
}

// ------------------------------------------------------------ step

// Brings Bullet up to date with the components: new, changed and moved colliders, body
// modes, compounds and the static batch.
void PhysicsWorldImpl::Sync() {
    if (!world) CreateWorld();
    for (auto& b : bodies) SyncBody(*b);
    TakeMoved();
    std::vector<ColliderEntry*>& due = syncDue;
    due.clear();
    if (attachDirty) {
        for (ColliderEntry* e : colliderOrder)
            if (e) due.push_back(e);
    } else {
        // Shape settings are plain fields: read them.
        for (ColliderEntry* e : colliderOrder)
            if (e && !e->queued && !(KeyOf(*e->collider) == e->key)) Queue(*e);
        due.assign(toSync.begin(), toSync.end());
        // Transforms report changes in no fixed order; sorting by id gives the registration order
        // that the full pass above has by itself.
        std::sort(due.begin(), due.end(),
                  [](const ColliderEntry* a, const ColliderEntry* b) { return a->id < b->id; });
    }
    // The list is emptied before the work starts, so an entry queued during SyncCollider is kept
    // for the next step instead of lost.
    for (ColliderEntry* e : toSync) e->queued = false;
    toSync.clear();
    for (ColliderEntry* e : due) {
        Placement before = e->placement;
        bool wasMoving = e->moving;
        SyncCollider(*e);
        if (e->placement != before || e->moving != wasMoving) moversDirty = true;
    }
    attachDirty = false;
    // Compounds and the batch wait until all due colliders are placed, so several changes in one
    // step cost one rebuild each.
    RebuildDirtyCompounds();
    if (batch.dirty) RebuildBatch();
    if (colliderOrderHoles) {
        size_t w = 0;
        for (ColliderEntry* e : colliderOrder)
            if (e) {
                // Slides live entries down over the holes: from A, null, C the entry C goes from
                // index 2 to 1, and its orderIndex with it.
                e->orderIndex = w;
                colliderOrder[w++] = e;
            }
        colliderOrder.resize(w);
        colliderOrderHoles = false;
    }
    if (moversDirty) RebuildMovers();
    ClearRetired();
}

void PhysicsWorldImpl::Step() {
    // Nothing happens until a first component registers; once a world exists it keeps stepping
    // even when emptied.
    if (colliders.empty() && bodies.empty() && !world) return;
    float dt = Time::fixedDeltaTime;
    if (dt <= 0.0f) return;
    Sync();
    PushBodies(dt);
    for (ColliderEntry* e : movers) e->track.Observe(e->chain, e->pose, false, dt);
    // With zero substeps allowed Bullet advances by exactly dt, with no leftover time carried over
    // and no interpolated poses.
    world->stepSimulation(dt, 0, dt);
    lastStepTime = Time::time;
    // Poses are written back before the events go out, so handlers see the transforms of the step
    // that caused them.
    PullBodies();
    Events();
}

void AddCollider(Collider* c) {
    PhysicsWorldImpl::Get().AddCollider(c);
}
void RemoveCollider(Collider* c) {
    if (PhysicsWorldImpl::current) PhysicsWorldImpl::current->RemoveCollider(c);
}
void AddBody(RigidBody* b) {
    PhysicsWorldImpl::Get().AddBody(b);
}
void RemoveBody(RigidBody* b) {
    if (PhysicsWorldImpl::current) PhysicsWorldImpl::current->RemoveBody(b);
}
void ForgetCollider(Collider* c) {
    if (PhysicsWorldImpl::current) PhysicsWorldImpl::current->ForgetCollider(c);
}
void ForgetBody(RigidBody* b) {
    if (PhysicsWorldImpl::current) PhysicsWorldImpl::current->ForgetBody(b);
}

bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
             bool hitTriggers) {
    return PhysicsWorldImpl::Get().Raycast(origin, direction, hit, maxDistance, hitTriggers);
}

}  // namespace vx::detail
