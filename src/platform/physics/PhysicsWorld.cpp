// The physics world's life, the registry of components and the step. The rest of the world
// is spread by concept over the files WorldInternal.h lists.
#include <algorithm>

#include "platform/physics/WorldInternal.h"

namespace vx::detail {

PhysicsWorldImpl::PhysicsWorldImpl() {
    Engine::Get().AddHook(Phase::Input, 0, [this] { FrameStart(); });
    Engine::Get().AddHook(Phase::Physics, 0, [this] { Step(); });
    Engine::Get().AddHook(Phase::Reset, 0, [this] { Reset(); });
    gContactAddedCallback = &PhysicsWorldImpl::OnContactAdded;
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
    DestroyWorld();
    current = nullptr;
}

PhysicsWorldImpl& PhysicsWorldImpl::Get() {
    static PhysicsWorldImpl instance;
    current = &instance;
    return instance;
}

bool PhysicsWorldImpl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                       btBroadphaseProxy* p1) const {
    auto* a = Info(static_cast<btCollisionObject*>(p0->m_clientObject));
    auto* b = Info(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    if (a->body && a->body == b->body) return false;  // parts of one body
    if (!a->body && !b->body) return false;           // static against static
    // Kinematic against static or kinematic: only triggers care.
    if (!a->dynamic && !b->dynamic && !a->trigger && !b->trigger) return false;
    return true;
}

void PhysicsWorldImpl::CreateWorld() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    dispatcher->setDispatcherFlags(dispatcher->getDispatcherFlags() |
                                   btCollisionDispatcher::CD_STATIC_STATIC_REPORTED);
    broadphase = std::make_unique<btDbvtBroadphase>();
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get());
    world->setForceUpdateAllAabbs(false);
    world->getDispatchInfo().m_deterministicOverlappingPairs = true;
    world->setGravity(Bt(Physics::gravity));
    world->setInternalTickCallback(&PhysicsWorldImpl::PreTick, this, true);
}

void PhysicsWorldImpl::DestroyWorld() {
    if (world) {
        auto& objs = world->getCollisionObjectArray();
        for (int i = objs.size() - 1; i >= 0; --i) world->removeCollisionObject(objs[i]);
    }
    for (auto& [id, e] : colliders)
        if (e->life->target) e->collider->physicsId_ = 0;
    for (auto& [id, b] : bodies)
        if (b->life->target) b->rb->physicsId_ = 0;
    colliders.clear();
    bodies.clear();
    batch = Batch{};
    retired.clear();
    retiredObjects.clear();
    pairs.clear();
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
}

void PhysicsWorldImpl::Reset() {
    DestroyWorld();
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

BodyEntry* PhysicsWorldImpl::FindBody(const Collider& c) {
    RigidBody* rb = c.attachedRigidbody();
    if (!rb || !rb->physicsId_) return nullptr;
    auto it = bodies.find(rb->physicsId_);
    return it == bodies.end() ? nullptr : it->second.get();
}

void PhysicsWorldImpl::AddCollider(Collider* c) {
    if (c->physicsId_ && FindCollider(c->physicsId_)) return;
    auto e = std::make_unique<ColliderEntry>();
    e->id = nextId++;
    e->collider = c;
    e->life = c->Life();
    c->physicsId_ = e->id;
    colliders[e->id] = std::move(e);
}

void PhysicsWorldImpl::RemoveCollider(Collider* c) {
    ColliderEntry* e = FindCollider(c->physicsId_);
    if (!e) return;
    std::vector<ContactEvent> exits = EndPairsOf(*e);
    Unplace(*e);
    RebuildDirtyCompounds();
    ClearRetired();
    c->physicsId_ = 0;
    colliders.erase(e->id);
    Dispatch(exits);
}

void PhysicsWorldImpl::AddBody(RigidBody* rb) {
    if (rb->physicsId_ && bodies.count(rb->physicsId_)) return;
    auto b = std::make_unique<BodyEntry>();
    b->id = nextId++;
    b->rb = rb;
    b->life = rb->Life();
    rb->physicsId_ = b->id;
    bodies[b->id] = std::move(b);
    attachDirty = true;
}

void PhysicsWorldImpl::RemoveBody(RigidBody* rb) {
    auto it = bodies.find(rb->physicsId_);
    if (it == bodies.end()) return;
    rb->physicsId_ = 0;
    DropBody(it);
    ClearRetired();
}

// Its colliders become static until the next step places them again.
PhysicsWorldImpl::BodyIt PhysicsWorldImpl::DropBody(BodyIt it) {
    BodyEntry& b = *it->second;
    for (ColliderEntry* e : std::vector<ColliderEntry*>(b.members)) Unplace(*e);
    for (ColliderEntry* e : std::vector<ColliderEntry*>(b.triggers)) Unplace(*e);
    if (b.inWorld) world->removeRigidBody(b.body.get());
    retiredObjects.push_back(std::move(b.body));
    retiredCompounds.push_back(std::move(b.compound));
    if (b.empty) retired.push_back(std::move(b.empty));
    attachDirty = true;
    return bodies.erase(it);
}

// Components freed without leaving the world first (never expected) are dropped, so no
// entry points at freed memory.
void PhysicsWorldImpl::DropVanished() {
    for (auto it = bodies.begin(); it != bodies.end();) {
        it = it->second->life->target ? std::next(it) : DropBody(it);
    }
    for (auto it = colliders.begin(); it != colliders.end();) {
        if (it->second->life->target) {
            ++it;
            continue;
        }
        Unplace(*it->second);
        uint64_t id = it->first;
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                   [id](const PairState& p) { return p.a == id || p.b == id; }),
                    pairs.end());
        it = colliders.erase(it);
    }
    RebuildDirtyCompounds();
}

void PhysicsWorldImpl::ClearRetired() {
    retired.clear();
    retiredObjects.clear();
    retiredCompounds.clear();
    retiredMeshes.clear();
}

// ------------------------------------------------------------ step

// Brings Bullet up to date with the components: new, changed and moved colliders, body
// modes, compounds and the static batch.
void PhysicsWorldImpl::Sync() {
    if (!world) CreateWorld();
    DropVanished();
    for (auto& [id, b] : bodies) SyncBody(*b);
    for (auto& [id, e] : colliders) SyncCollider(*e);
    attachDirty = false;
    RebuildDirtyCompounds();
    if (batch.dirty) RebuildBatch();
    ClearRetired();
}

void PhysicsWorldImpl::Step() {
    if (colliders.empty() && bodies.empty() && !world) return;
    float dt = Time::fixedDeltaTime;
    if (dt <= 0.0f) return;
    Sync();
    PushBodies(dt);
    for (auto& [id, e] : colliders)
        if (e->placement == Placement::Standalone && e->moving)
            e->track.Observe(e->chain, e->pose, false, dt);
    world->stepSimulation(dt, 0, dt);
    lastStepTime = Time::time;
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

bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
             bool hitTriggers) {
    return PhysicsWorldImpl::Get().Raycast(origin, direction, hit, maxDistance, hitTriggers);
}

}  // namespace vx::detail
