// The physics world on Bullet. See Physics.h for the step and the event rules.
//
// Placement of a collider in Bullet:
//   - on a body, solid: a child of the body's compound shape;
//   - on a body, trigger: its own no-response object that follows the body;
//   - static box or mesh: triangles of the one static batch mesh (internal edges known, shared
//     faces dropped), so balls roll smoothly over tile seams;
//   - any other static (spheres, capsules, triggers, anything that has moved): its own
//     object, kinematic once it moves so that it drags what rests on it.
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace vx::detail {

namespace {

// Collision points closer than this count as touching (the usual contact offset); trigger
// overlaps need real penetration.
constexpr float kContactOffset = 0.01f;

btVector3 Bt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vector3 Vx(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
btQuaternion Bt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Quaternion Vx(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}

// Changes whenever a transform on the chain from t up to (not including) stop changes.
uint64_t ChainStamp(const Transform* t, const Transform* stop = nullptr) {
    uint64_t h = 1469598103934665603ull;
    for (; t && t != stop; t = t->parent()) {
        h = (h ^ static_cast<uint64_t>(reinterpret_cast<uintptr_t>(t))) * 1099511628211ull;
        h = (h ^ t->changeStamp()) * 1099511628211ull;
    }
    return h;
}

Matrix4 LocalMatrix(const Transform& t) {
    return glm::translate(Matrix4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(Matrix4(1.0f), t.localScale());
}

Quaternion RotationOf(const Matrix4& m) {
    glm::mat3 r(m);
    for (int i = 0; i < 3; ++i) {
        float len = glm::length(r[i]);
        r[i] = len > 0.0f ? r[i] / len : glm::vec3(0.0f);
    }
    return glm::normalize(glm::quat_cast(r));
}

float MaxAbs(const Vector3& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// Bullet damps by (1 - d)^dt; the engine divides by (1 + drag dt) each step.
float BulletDamping(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    float keep = 1.0f / (1.0f + drag * dt);
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

bool NearlySame(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

// Faster than this, a kinematic move is taken for a jump (a reset), not a motion.
constexpr float kTeleportSpeed = 50.0f;

// The velocity of something that game code, a tween or MovePosition moves: how far it went
// since the last step over how long that took. A move made in the frame's update or animation
// took the frames' game time since the last step (at 60 frames a second a step sees one frame
// or two); a move made inside the fixed step took one step.
struct KinematicTrack {
    bool started = false;
    uint64_t frameStamp = 0;  // at the start of the frame
    uint64_t stepStamp = 0;   // at the last step
    double stepTime = 0.0;
    btTransform stepPose;
    btVector3 linear{0, 0, 0};
    btVector3 angular{0, 0, 0};

    void Start(uint64_t stamp, const btTransform& pose, double time) {
        started = true;
        stepStamp = stamp;
        stepPose = pose;
        stepTime = time;
        linear = angular = btVector3(0, 0, 0);
    }

    void Observe(uint64_t stamp, const btTransform& pose, bool scripted, float dt) {
        if (!started) Start(stamp, pose, Time::time);
        float elapsed = dt;
        bool movedInFrame = stamp != stepStamp && stamp == frameStamp;
        if (!scripted && movedInFrame && Time::time - stepTime > 1e-6)
            elapsed = static_cast<float>(Time::time - stepTime);
        btTransformUtil::calculateVelocity(stepPose, pose, elapsed, linear, angular);
        if (linear.length2() > kTeleportSpeed * kTeleportSpeed)
            linear = angular = btVector3(0, 0, 0);
        stepStamp = stamp;
        stepPose = pose;
        stepTime = Time::time;
    }
};

enum class Placement { None, Compound, AttachedTrigger, Batch, Standalone };

struct ColliderEntry;
struct BodyEntry;

// What each Bullet object's user pointer names.
struct ObjectInfo {
    enum class Kind { Body, Batch, Single } kind = Kind::Single;
    ColliderEntry* entry = nullptr;  // Single
    BodyEntry* body = nullptr;       // Body, or the body an attached trigger follows
    bool trigger = false;
    bool dynamic = false;
};

struct ShapeKey {
    Collider::Kind kind = Collider::Kind::Sphere;
    bool trigger = false;
    Vector3 a{0.0f};
    Vector3 center{0.0f};
    uint64_t meshVersion = 0;
    bool operator==(const ShapeKey& o) const {
        return kind == o.kind && trigger == o.trigger && a == o.a && center == o.center &&
               meshVersion == o.meshVersion;
    }
};

ShapeKey KeyOf(const Collider& c) {
    ShapeKey k;
    k.kind = c.kind();
    k.trigger = c.isTrigger;
    switch (c.kind()) {
        case Collider::Kind::Sphere: {
            auto& s = static_cast<const SphereCollider&>(c);
            k.a = Vector3(s.radius, 0, 0);
            k.center = s.center;
            break;
        }
        case Collider::Kind::Box: {
            auto& b = static_cast<const BoxCollider&>(c);
            k.a = b.size;
            k.center = b.center;
            break;
        }
        case Collider::Kind::Capsule: {
            auto& p = static_cast<const CapsuleCollider&>(c);
            k.a = Vector3(p.radius, p.height, static_cast<float>(p.direction));
            k.center = p.center;
            break;
        }
        case Collider::Kind::Mesh:
            k.meshVersion = static_cast<const MeshCollider&>(c).version();
            break;
    }
    return k;
}

// A triangle mesh with its internal-edge table.
struct TriangleMesh {
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btTriangleInfoMap> edges;

    bool Build(const std::vector<std::array<btVector3, 3>>& tris) {
        if (tris.empty()) return false;
        mesh = std::make_unique<btTriangleMesh>(true, false);
        for (auto& t : tris) mesh->addTriangle(t[0], t[1], t[2], false);
        shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true, true);
        edges = std::make_unique<btTriangleInfoMap>();
        btGenerateInternalEdgeInfo(shape.get(), edges.get());
        return true;
    }
};

struct ColliderEntry {
    uint64_t id = 0;
    Collider* collider = nullptr;
    std::shared_ptr<Liveness> life;
    Placement placement = Placement::None;
    BodyEntry* body = nullptr;  // the body it is placed with
    ShapeKey key;
    uint64_t chain = 0;
    uint64_t previousChain = 0;
    Vector3 scale{1.0f};
    bool moving = false;  // a static collider that has moved: kinematic from then on
    bool hasPose = false;
    btTransform pose;      // last world pose given to Bullet (static placements)
    KinematicTrack track;  // once moving
    btTransform local;     // pose in the body's frame (compound child, attached trigger)
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<TriangleMesh> mesh;
    std::unique_ptr<btCollisionObject> object;  // standalone or attached trigger
    ObjectInfo info;
};

struct BodyEntry {
    uint64_t id = 0;
    RigidBody* rb = nullptr;
    std::shared_ptr<Liveness> life;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<ColliderEntry*> members;   // solid colliders, by id
    std::vector<ColliderEntry*> childMap;  // compound child index -> collider (null: filler)
    std::vector<ColliderEntry*> triggers;
    ObjectInfo info;
    bool inWorld = false;
    bool kinematic = false;
    bool compoundDirty = true;
    bool scaleChanged = false;
    float massApplied = -1.0f;
    Vector3 scale{1.0f};
    uint64_t chain = 0;
    Vector3 velocityBefore{0.0f};
    btVector3 positionBefore;
    bool pendingMove = false;
    btTransform moveTarget;
    btTransform written;   // the pose last written to the transform
    KinematicTrack track;  // while kinematic
};

struct PairContact {
    uint64_t a = 0, b = 0;
    bool trigger = false;
    ContactPoint point;  // as seen from a
};

struct PairState {
    uint64_t a = 0, b = 0;
    bool trigger = false;
    std::vector<ContactPoint> contacts;  // as seen from a
};

enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };

struct Event {
    EventKind kind;
    uint64_t a, b;
    Ref<Collider> ca, cb;
    Ref<RigidBody> refA, refB;
    Vector3 velA, velB;
    std::vector<ContactPoint> contacts;
};

// Keys a face by its corner positions so that the two faces of touching boxes match.
template <size_t N>
std::array<int64_t, N * 3> FaceKey(const std::array<btVector3, N>& v) {
    std::array<std::array<int64_t, 3>, N> q;
    for (size_t i = 0; i < N; ++i)
        for (int k = 0; k < 3; ++k) q[i][static_cast<size_t>(k)] = std::llround(v[i][k] * 1e4);
    std::sort(q.begin(), q.end());
    std::array<int64_t, N * 3> key;
    for (size_t i = 0; i < N; ++i)
        for (size_t k = 0; k < 3; ++k) key[i * 3 + k] = q[i][k];
    return key;
}

// Drops faces that another face covers from the other side (inside a merged solid) and
// repeats of the same face.
template <size_t N>
std::vector<bool> CullShared(const std::vector<std::array<btVector3, N>>& faces) {
    std::map<std::array<int64_t, N * 3>, std::vector<size_t>> groups;
    for (size_t i = 0; i < faces.size(); ++i) groups[FaceKey(faces[i])].push_back(i);
    std::vector<bool> keep(faces.size(), false);
    auto normal = [&](size_t i) {
        return (faces[i][1] - faces[i][0]).cross(faces[i][2] - faces[i][0]);
    };
    for (auto& [key, list] : groups) {
        bool opposite = false;
        for (size_t j = 1; j < list.size(); ++j)
            if (normal(list[0]).dot(normal(list[j])) < 0) opposite = true;
        if (!opposite) keep[list[0]] = true;
    }
    return keep;
}

}  // namespace

struct PhysicsWorldImpl {
    PhysicsWorldImpl() {
        Engine::Get().AddHook(Phase::Input, 0, [this] { FrameStart(); });
        Engine::Get().AddHook(Phase::Physics, 0, [this] { Step(); });
        Engine::Get().AddHook(Phase::Reset, 0, [this] { Reset(); });
        gContactAddedCallback = &PhysicsWorldImpl::OnContactAdded;
    }
    ~PhysicsWorldImpl() {
        DestroyWorld();
        current = nullptr;
    }

    static PhysicsWorldImpl& Get() {
        static PhysicsWorldImpl instance;
        current = &instance;
        return instance;
    }
    static inline PhysicsWorldImpl* current = nullptr;

    // ------------------------------------------------------------ Bullet world

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            auto* a = Info(static_cast<btCollisionObject*>(p0->m_clientObject));
            auto* b = Info(static_cast<btCollisionObject*>(p1->m_clientObject));
            if (!a || !b) return false;
            if (a->body && a->body == b->body) return false;  // parts of one body
            if (!a->body && !b->body) return false;           // static against static
            // Kinematic against static or kinematic: only triggers care.
            if (!a->dynamic && !b->dynamic && !a->trigger && !b->trigger) return false;
            return true;
        }
    } filter;

    static ObjectInfo* Info(const btCollisionObject* o) {
        return o ? static_cast<ObjectInfo*>(o->getUserPointer()) : nullptr;
    }

    void CreateWorld() {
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

    // Where transforms stood when the frame began, to tell moves made in the fixed step from
    // moves made in the frame (see KinematicTrack).
    void FrameStart() {
        for (auto& [id, b] : bodies) b->track.frameStamp = ChainStamp(b->rb->transform());
        for (auto& [id, e] : colliders)
            if (e->placement == Placement::Batch || e->placement == Placement::Standalone)
                e->track.frameStamp = ChainStamp(e->collider->transform());
    }

    // Bullet has just derived kinematic velocities from the pose change over one step; ours
    // know how long the change really took.
    static void PreTick(btDynamicsWorld* w, btScalar) {
        auto* self = static_cast<PhysicsWorldImpl*>(w->getWorldUserInfo());
        for (auto& [id, b] : self->bodies) {
            if (!b->kinematic || !b->body) continue;
            b->body->setLinearVelocity(b->track.linear);
            b->body->setAngularVelocity(b->track.angular);
        }
        for (auto& [id, e] : self->colliders) {
            if (e->placement != Placement::Standalone || !e->moving) continue;
            auto* r = static_cast<btRigidBody*>(e->object.get());
            r->setLinearVelocity(e->track.linear);
            r->setAngularVelocity(e->track.angular);
        }
    }

    void DestroyWorld() {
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

    void Reset() {
        DestroyWorld();
        nextId = 1;
        lastStepTime = 0.0;
        attachDirty = true;
        Physics::gravity = Vector3(0.0f, -9.81f, 0.0f);
        Physics::queriesHitTriggers = true;
    }

    // ------------------------------------------------------------ registry

    std::map<uint64_t, std::unique_ptr<ColliderEntry>> colliders;
    std::map<uint64_t, std::unique_ptr<BodyEntry>> bodies;
    uint64_t nextId = 1;
    bool attachDirty = true;
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    std::vector<std::unique_ptr<btCollisionObject>> retiredObjects;
    std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;
    std::vector<std::unique_ptr<TriangleMesh>> retiredMeshes;

    struct Batch {
        TriangleMesh mesh;
        std::unique_ptr<btCollisionObject> object;
        std::vector<uint64_t> owner;  // triangle -> collider id
        ObjectInfo info{ObjectInfo::Kind::Batch, nullptr, nullptr, false, false};
        bool dirty = false;
    } batch;

    ColliderEntry* FindCollider(uint64_t id) {
        auto it = colliders.find(id);
        return it == colliders.end() ? nullptr : it->second.get();
    }

    void AddCollider(Collider* c) {
        if (c->physicsId_ && FindCollider(c->physicsId_)) return;
        auto e = std::make_unique<ColliderEntry>();
        e->id = nextId++;
        e->collider = c;
        e->life = c->Life();
        c->physicsId_ = e->id;
        colliders[e->id] = std::move(e);
    }

    void RemoveCollider(Collider* c) {
        ColliderEntry* e = FindCollider(c->physicsId_);
        if (!e) return;
        std::vector<Event> exits = EndPairsOf(*e);
        Unplace(*e);
        RebuildDirtyCompounds();
        ClearRetired();
        c->physicsId_ = 0;
        colliders.erase(e->id);
        Dispatch(exits);
    }

    void AddBody(RigidBody* rb) {
        if (rb->physicsId_ && bodies.count(rb->physicsId_)) return;
        auto b = std::make_unique<BodyEntry>();
        b->id = nextId++;
        b->rb = rb;
        b->life = rb->Life();
        rb->physicsId_ = b->id;
        bodies[b->id] = std::move(b);
        attachDirty = true;
    }

    void RemoveBody(RigidBody* rb) {
        auto it = bodies.find(rb->physicsId_);
        if (it == bodies.end()) return;
        rb->physicsId_ = 0;
        DropBody(it);
        ClearRetired();
    }

    // Its colliders become static until the next step places them again.
    std::map<uint64_t, std::unique_ptr<BodyEntry>>::iterator DropBody(
        std::map<uint64_t, std::unique_ptr<BodyEntry>>::iterator it) {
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
    void DropVanished() {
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

    BodyEntry* FindBody(const Collider& c) {
        RigidBody* rb = c.attachedRigidbody();
        if (!rb || !rb->physicsId_) return nullptr;
        auto it = bodies.find(rb->physicsId_);
        return it == bodies.end() ? nullptr : it->second.get();
    }

    void ClearRetired() {
        retired.clear();
        retiredObjects.clear();
        retiredCompounds.clear();
        retiredMeshes.clear();
    }

    // ------------------------------------------------------------ shapes and placement

    static btTransform StaticPose(const Collider& c) {
        const Transform& t = *c.transform();
        Vector3 origin = t.position();
        if (c.kind() == Collider::Kind::Sphere)
            origin = t.TransformPoint(static_cast<const SphereCollider&>(c).center);
        if (c.kind() == Collider::Kind::Box)
            origin = t.TransformPoint(static_cast<const BoxCollider&>(c).center);
        if (c.kind() == Collider::Kind::Capsule)
            origin = t.TransformPoint(static_cast<const CapsuleCollider&>(c).center);
        return btTransform(Bt(t.rotation()), Bt(origin));
    }

    static Vector3 CenterOf(const Collider& c) {
        switch (c.kind()) {
            case Collider::Kind::Sphere:
                return static_cast<const SphereCollider&>(c).center;
            case Collider::Kind::Box:
                return static_cast<const BoxCollider&>(c).center;
            case Collider::Kind::Capsule:
                return static_cast<const CapsuleCollider&>(c).center;
            case Collider::Kind::Mesh:
                break;
        }
        return Vector3(0.0f);
    }

    // Pose of a collider's shape in its body's frame (origin at the body's transform).
    static btTransform RelativePose(const Collider& c, const BodyEntry& b) {
        const Transform* bodyT = b.rb->transform();
        Matrix4 m(1.0f);
        for (const Transform* t = c.transform(); t && t != bodyT; t = t->parent())
            m = LocalMatrix(*t) * m;
        m = glm::scale(Matrix4(1.0f), bodyT->lossyScale()) * m;
        Vector3 origin(m * Vector4(CenterOf(c), 1.0f));
        return btTransform(Bt(RotationOf(m)), Bt(origin));
    }

    // The shape at the collider's scale; a mesh on a body becomes its convex hull.
    void CreateShape(ColliderEntry& e, bool onBody) {
        const Collider& c = *e.collider;
        Vector3 s = glm::abs(e.scale);
        switch (c.kind()) {
            case Collider::Kind::Sphere: {
                float r = static_cast<const SphereCollider&>(c).radius * MaxAbs(s);
                e.shape = std::make_unique<btSphereShape>(std::max(r, 1e-4f));
                break;
            }
            case Collider::Kind::Box: {
                Vector3 half = glm::max(
                    glm::abs(static_cast<const BoxCollider&>(c).size) * s * 0.5f, Vector3(1e-4f));
                auto box = std::make_unique<btBoxShape>(Bt(half));
                box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
                e.shape = std::move(box);
                break;
            }
            case Collider::Kind::Capsule: {
                auto& cap = static_cast<const CapsuleCollider&>(c);
                int axis = std::clamp(cap.direction, 0, 2);
                float r =
                    std::max(cap.radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]), 1e-4f);
                float cyl = std::max(0.0f, cap.height * s[axis] - 2.0f * r);
                if (axis == 0) e.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
                if (axis == 1) e.shape = std::make_unique<btCapsuleShape>(r, cyl);
                if (axis == 2) e.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
                break;
            }
            case Collider::Kind::Mesh: {
                auto& mc = static_cast<const MeshCollider&>(c);
                if (onBody) {
                    auto hull = std::make_unique<btConvexHullShape>();
                    for (const Vector3& v : mc.vertices()) hull->addPoint(Bt(v * e.scale), false);
                    hull->recalcLocalAabb();
                    hull->setMargin(0.005f);
                    if (mc.vertices().empty()) {
                        e.shape = std::make_unique<btEmptyShape>();
                    } else {
                        e.shape = std::move(hull);
                    }
                } else {
                    auto tris = MeshTriangles(mc, Matrix4(glm::scale(Matrix4(1.0f), e.scale)));
                    e.mesh = std::make_unique<TriangleMesh>();
                    if (!e.mesh->Build(tris)) {
                        e.mesh.reset();
                        e.shape = std::make_unique<btEmptyShape>();
                    }
                }
                break;
            }
        }
    }

    btCollisionShape* ShapeOf(ColliderEntry& e) {
        return e.mesh ? static_cast<btCollisionShape*>(e.mesh->shape.get()) : e.shape.get();
    }

    static std::vector<std::array<btVector3, 3>> MeshTriangles(const MeshCollider& mc,
                                                               const Matrix4& m) {
        std::vector<std::array<btVector3, 3>> tris;
        const auto& v = mc.vertices();
        const auto& idx = mc.indices();
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
            std::array<btVector3, 3> t;
            for (size_t k = 0; k < 3; ++k) t[k] = Bt(Vector3(m * Vector4(v[idx[i + k]], 1.0f)));
            if ((t[1] - t[0]).cross(t[2] - t[0]).length2() < 1e-14f) continue;
            tris.push_back(t);
        }
        return tris;
    }

    static Placement Decide(const Collider& c, BodyEntry* body, bool moving) {
        if (body) return c.isTrigger ? Placement::AttachedTrigger : Placement::Compound;
        bool batchable = c.kind() == Collider::Kind::Box || c.kind() == Collider::Kind::Mesh;
        return (!c.isTrigger && batchable && !moving) ? Placement::Batch : Placement::Standalone;
    }

    static int FilterGroup() { return btBroadphaseProxy::DefaultFilter; }
    static int FilterMask() { return btBroadphaseProxy::AllFilter; }

    void Place(ColliderEntry& e, Placement p, BodyEntry* body) {
        Collider& c = *e.collider;
        e.placement = p;
        e.body = body;
        e.scale = c.transform()->lossyScale();
        switch (p) {
            case Placement::None:
                break;
            case Placement::Compound: {
                CreateShape(e, true);
                auto pos = std::lower_bound(
                    body->members.begin(), body->members.end(), &e,
                    [](const ColliderEntry* a, const ColliderEntry* b) { return a->id < b->id; });
                body->members.insert(pos, &e);
                body->compoundDirty = true;
                break;
            }
            case Placement::AttachedTrigger: {
                CreateShape(e, true);
                e.local = RelativePose(c, *body);
                e.info = ObjectInfo{ObjectInfo::Kind::Single, &e, body, true, !body->kinematic};
                auto obj = std::make_unique<btCollisionObject>();
                obj->setCollisionShape(e.shape.get());
                obj->setUserPointer(&e.info);
                obj->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                       btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
                obj->forceActivationState(DISABLE_DEACTIVATION);
                obj->setWorldTransform(body->body->getWorldTransform() * e.local);
                world->addCollisionObject(obj.get(), FilterGroup(), FilterMask());
                e.object = std::move(obj);
                body->triggers.push_back(&e);
                break;
            }
            case Placement::Batch:
                batch.dirty = true;
                break;
            case Placement::Standalone: {
                CreateShape(e, false);
                btTransform now = StaticPose(c);
                btTransform start = (e.moving && e.hasPose) ? e.pose : now;
                btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, ShapeOf(e));
                info.m_startWorldTransform = start;
                info.m_friction = c.material.friction;
                info.m_restitution = c.material.bounciness;
                auto rigid = std::make_unique<btRigidBody>(info);
                e.info = ObjectInfo{ObjectInfo::Kind::Single, &e, nullptr, c.isTrigger, false};
                rigid->setUserPointer(&e.info);
                int flags =
                    rigid->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
                if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
                rigid->setCollisionFlags(flags);
                if (e.moving) MakeKinematic(*rigid);
                world->addRigidBody(rigid.get(), FilterGroup(), FilterMask());
                if (e.moving) {
                    rigid->forceActivationState(DISABLE_DEACTIVATION);
                    rigid->setWorldTransform(now);
                    if (!e.track.started) e.track.Start(e.previousChain, start, lastStepTime);
                }
                e.pose = now;
                e.hasPose = true;
                e.object = std::move(rigid);
                break;
            }
        }
    }

    static void MakeKinematic(btRigidBody& r) {
        r.setMassProps(0.0f, btVector3(0, 0, 0));
        int flags = r.getCollisionFlags();
        flags &= ~btCollisionObject::CF_STATIC_OBJECT;
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        r.setCollisionFlags(flags);
    }

    void Unplace(ColliderEntry& e) {
        switch (e.placement) {
            case Placement::None:
                break;
            case Placement::Compound: {
                auto& m = e.body->members;
                m.erase(std::remove(m.begin(), m.end(), &e), m.end());
                e.body->compoundDirty = true;
                break;
            }
            case Placement::AttachedTrigger: {
                auto& t = e.body->triggers;
                t.erase(std::remove(t.begin(), t.end(), &e), t.end());
                world->removeCollisionObject(e.object.get());
                break;
            }
            case Placement::Batch:
                batch.dirty = true;
                break;
            case Placement::Standalone:
                world->removeRigidBody(static_cast<btRigidBody*>(e.object.get()));
                break;
        }
        if (e.object) retiredObjects.push_back(std::move(e.object));
        if (e.shape) retired.push_back(std::move(e.shape));
        if (e.mesh) retiredMeshes.push_back(std::move(e.mesh));
        e.placement = Placement::None;
        e.body = nullptr;
    }

    // ------------------------------------------------------------ bodies

    static btVector3 Inertia(const BodyEntry& b, float mass) {
        if (b.members.empty()) return btVector3(0.4f, 0.4f, 0.4f) * mass;
        // Mass spread over the solid colliders by volume.
        std::vector<float> vol;
        float total = 0.0f;
        for (ColliderEntry* e : b.members) {
            btCollisionShape* s = e->shape.get();
            float v = 0.0f;
            switch (s->getShapeType()) {
                case SPHERE_SHAPE_PROXYTYPE: {
                    float r = static_cast<btSphereShape*>(s)->getRadius();
                    v = 4.18879f * r * r * r;
                    break;
                }
                case CAPSULE_SHAPE_PROXYTYPE: {
                    auto* c = static_cast<btCapsuleShape*>(s);
                    float r = c->getRadius();
                    v = 3.14159f * r * r * 2.0f * c->getHalfHeight() + 4.18879f * r * r * r;
                    break;
                }
                default: {
                    btVector3 lo, hi;
                    s->getAabb(btTransform::getIdentity(), lo, hi);
                    btVector3 d = hi - lo;
                    v = d.x() * d.y() * d.z();
                }
            }
            vol.push_back(v);
            total += v;
        }
        btVector3 inertia(0, 0, 0);
        for (size_t i = 0; i < b.members.size(); ++i) {
            ColliderEntry* e = b.members[i];
            float m = total > 0.0f ? mass * vol[i] / total : mass / b.members.size();
            btVector3 local(0, 0, 0);
            e->shape->calculateLocalInertia(m, local);
            const btMatrix3x3& r = e->local.getBasis();
            btVector3 d = e->local.getOrigin();
            for (int j = 0; j < 3; ++j) {
                float sum = 0.0f;
                for (int k = 0; k < 3; ++k) sum += r[j][k] * r[j][k] * local[k];
                inertia[j] += sum + m * (d.length2() - d[j] * d[j]);
            }
        }
        return inertia;
    }

    void ApplyMass(BodyEntry& b) {
        btRigidBody& r = *b.body;
        if (b.kinematic) {
            MakeKinematic(r);
        } else {
            float m = std::max(b.rb->mass, 1e-7f);
            r.setCollisionFlags(r.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                                          btCollisionObject::CF_KINEMATIC_OBJECT));
            r.setMassProps(m, Inertia(b, m));
        }
        r.updateInertiaTensor();
        b.massApplied = b.rb->mass;
    }

    void CreateBody(BodyEntry& b) {
        b.empty = std::make_unique<btEmptyShape>();
        b.compound = std::make_unique<btCompoundShape>();
        b.compound->addChildShape(btTransform::getIdentity(), b.empty.get());
        b.childMap.assign(1, nullptr);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b.compound.get());
        Transform* t = b.rb->transform();
        info.m_startWorldTransform = btTransform(Bt(t->rotation()), Bt(t->position()));
        b.body = std::make_unique<btRigidBody>(info);
        b.info = ObjectInfo{ObjectInfo::Kind::Body, nullptr, &b, false, false};
        b.body->setUserPointer(&b.info);
        b.body->setCollisionFlags(b.body->getCollisionFlags() |
                                  btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.body->setSleepingThresholds(0.1f, 0.1f);
        b.chain = ChainStamp(t);
        b.written = b.body->getWorldTransform();
        b.scale = t->lossyScale();
        b.compoundDirty = true;
    }

    // Re-adds the body with a fresh compound of its members; pairs and manifolds of the old
    // shape go with it.
    void RebuildCompound(BodyEntry& b) {
        if (b.inWorld) world->removeRigidBody(b.body.get());
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.members.size()));
        b.childMap.clear();
        for (ColliderEntry* e : b.members) {
            e->local = RelativePose(*e->collider, b);
            compound->addChildShape(e->local, e->shape.get());
            b.childMap.push_back(e);
        }
        if (b.members.empty()) {
            compound->addChildShape(btTransform::getIdentity(), b.empty.get());
            b.childMap.push_back(nullptr);
        }
        b.body->setCollisionShape(compound.get());
        if (b.compound) retiredCompounds.push_back(std::move(b.compound));
        b.compound = std::move(compound);
        ApplyMass(b);
        // Sweep fast bodies so that they do not pass through thin walls; a body without
        // colliders touches nothing.
        btVector3 lo, hi;
        b.compound->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 d = hi - lo;
        float smallest = std::max(std::min({d.x(), d.y(), d.z()}), 1e-3f);
        b.body->setCcdMotionThreshold(b.members.empty() ? 0.0f : 0.5f * smallest);
        b.body->setCcdSweptSphereRadius(0.4f * smallest);
        AddBodyToWorld(b);
        b.compoundDirty = false;
    }

    void AddBodyToWorld(BodyEntry& b) {
        b.info.dynamic = !b.kinematic;
        for (ColliderEntry* t : b.triggers) t->info.dynamic = !b.kinematic;
        world->addRigidBody(b.body.get(), FilterGroup(), FilterMask());
        if (b.kinematic) {
            b.body->forceActivationState(DISABLE_DEACTIVATION);
        } else if (b.body->getActivationState() == DISABLE_DEACTIVATION) {
            b.body->forceActivationState(ACTIVE_TAG);
        }
        b.inWorld = true;
    }

    void RebuildDirtyCompounds() {
        for (auto& [id, b] : bodies)
            if (b->compoundDirty && b->body) RebuildCompound(*b);
    }

    void SyncBody(BodyEntry& b) {
        RigidBody& rb = *b.rb;
        if (!b.body) {
            b.kinematic = rb.kinematic_;
            CreateBody(b);
        }
        if (rb.kinematic_ != b.kinematic) {
            if (b.inWorld) world->removeRigidBody(b.body.get());
            b.inWorld = false;
            b.kinematic = rb.kinematic_;
            b.track.started = false;
            ApplyMass(b);
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
            if (b.compoundDirty) {
                RebuildCompound(b);
            } else {
                AddBodyToWorld(b);
            }
            if (!b.kinematic) b.body->activate(true);
        }
        if (rb.mass != b.massApplied && !b.compoundDirty) ApplyMass(b);
        Vector3 s = rb.transform()->lossyScale();
        b.scaleChanged = s != b.scale;
        b.scale = s;
    }

    // ------------------------------------------------------------ sync

    void SyncCollider(ColliderEntry& e) {
        Collider& c = *e.collider;
        Transform* t = c.transform();
        bool placed = e.placement != Placement::None;
        uint64_t stamp = ChainStamp(t, e.body ? e.body->rb->transform() : nullptr);
        bool moved = !placed || stamp != e.chain;
        BodyEntry* want = e.body;
        if (moved || attachDirty) want = FindBody(c);
        if (want != e.body) stamp = ChainStamp(t, want ? want->rb->transform() : nullptr);
        ShapeKey key = KeyOf(c);
        bool reshaped = !placed || !(key == e.key) || want != e.body;
        if (!reshaped && (moved || (want && want->scaleChanged)))
            reshaped = t->lossyScale() != e.scale;
        bool wasStatic = e.placement == Placement::Batch || e.placement == Placement::Standalone;
        if (placed && wasStatic && !want && moved) e.moving = true;
        Placement p = Decide(c, want, e.moving);
        e.key = key;
        e.previousChain = e.chain;
        e.chain = stamp;
        if (reshaped || p != e.placement) {
            Unplace(e);
            Place(e, p, want);
        } else if (moved) {
            Move(e);
        }
    }

    void Move(ColliderEntry& e) {
        switch (e.placement) {
            case Placement::Compound: {
                btTransform local = RelativePose(*e.collider, *e.body);
                if (NearlySame(local, e.local)) break;
                e.local = local;
                BodyEntry& b = *e.body;
                auto at = std::find(b.childMap.begin(), b.childMap.end(), &e);
                if (at == b.childMap.end() || b.compoundDirty) {
                    b.compoundDirty = true;
                    break;
                }
                b.compound->updateChildTransform(static_cast<int>(at - b.childMap.begin()), local);
                ApplyMass(b);
                break;
            }
            case Placement::AttachedTrigger:
                e.local = RelativePose(*e.collider, *e.body);
                break;
            case Placement::Standalone: {
                auto* r = static_cast<btRigidBody*>(e.object.get());
                if (!r->isKinematicObject()) {
                    world->removeRigidBody(r);
                    MakeKinematic(*r);
                    world->addRigidBody(r, FilterGroup(), FilterMask());
                    r->forceActivationState(DISABLE_DEACTIVATION);
                }
                if (!e.track.started) e.track.Start(e.previousChain, e.pose, lastStepTime);
                e.pose = StaticPose(*e.collider);
                r->setWorldTransform(e.pose);
                break;
            }
            default:
                break;
        }
    }

    // Brings Bullet up to date with the components: new, changed and moved colliders, body
    // modes, compounds and the static batch.
    void Sync() {
        if (!world) CreateWorld();
        DropVanished();
        for (auto& [id, b] : bodies) SyncBody(*b);
        for (auto& [id, e] : colliders) SyncCollider(*e);
        attachDirty = false;
        RebuildDirtyCompounds();
        if (batch.dirty) RebuildBatch();
        ClearRetired();
    }

    void RebuildBatch() {
        batch.dirty = false;
        if (batch.object) {
            world->removeCollisionObject(batch.object.get());
            batch.object.reset();
        }
        if (batch.mesh.mesh)
            retiredMeshes.push_back(std::make_unique<TriangleMesh>(std::move(batch.mesh)));
        batch.mesh = TriangleMesh{};
        batch.owner.clear();

        std::vector<std::array<btVector3, 4>> quads;
        std::vector<uint64_t> quadOwner;
        std::vector<std::array<btVector3, 3>> tris;
        std::vector<uint64_t> triOwner;
        for (auto& [id, e] : colliders) {
            if (e->placement != Placement::Batch) continue;
            const Collider& c = *e->collider;
            Matrix4 m = c.transform()->localToWorldMatrix();
            if (c.kind() == Collider::Kind::Box) {
                auto& box = static_cast<const BoxCollider&>(c);
                AddBoxFaces(m, box.center, box.size, quads);
                quadOwner.resize(quads.size(), id);
            } else {
                for (auto& t : MeshTriangles(static_cast<const MeshCollider&>(c), m)) {
                    tris.push_back(t);
                    triOwner.push_back(id);
                }
            }
        }
        std::vector<std::array<btVector3, 3>> out;
        std::vector<bool> keepQuad = CullShared(quads);
        for (size_t i = 0; i < quads.size(); ++i) {
            if (!keepQuad[i]) continue;
            const auto& q = quads[i];
            out.push_back({q[0], q[1], q[2]});
            out.push_back({q[0], q[2], q[3]});
            batch.owner.push_back(quadOwner[i]);
            batch.owner.push_back(quadOwner[i]);
        }
        std::vector<bool> keepTri = CullShared(tris);
        for (size_t i = 0; i < tris.size(); ++i) {
            if (!keepTri[i]) continue;
            out.push_back(tris[i]);
            batch.owner.push_back(triOwner[i]);
        }
        if (!batch.mesh.Build(out)) return;
        batch.object = std::make_unique<btCollisionObject>();
        batch.object->setCollisionShape(batch.mesh.shape.get());
        batch.object->setUserPointer(&batch.info);
        batch.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                        btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        world->addCollisionObject(batch.object.get(), FilterGroup(), FilterMask());
    }

    // The six faces of a box, each wound outward.
    static void AddBoxFaces(const Matrix4& m, const Vector3& center, const Vector3& size,
                            std::vector<std::array<btVector3, 4>>& quads) {
        Vector3 h = glm::abs(size) * 0.5f;
        auto corner = [&](int i) {
            Vector3 p =
                center + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
            return Bt(Vector3(m * Vector4(p, 1.0f)));
        };
        btVector3 mid = Bt(Vector3(m * Vector4(center, 1.0f)));
        static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                        {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        for (auto& f : faces) {
            std::array<btVector3, 4> q = {corner(f[0]), corner(f[1]), corner(f[2]), corner(f[3])};
            btVector3 n = (q[1] - q[0]).cross(q[2] - q[0]);
            btVector3 out = (q[0] + q[1] + q[2] + q[3]) * 0.25f - mid;
            if (n.length2() < 1e-14f) continue;
            if (n.dot(out) < 0) std::swap(q[1], q[3]);
            quads.push_back(q);
        }
    }

    // ------------------------------------------------------------ step

    void Step() {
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
    double lastStepTime = 0.0;

    void PushBodies(float dt) {
        btVector3 g = Bt(Physics::gravity);
        for (auto& [id, bp] : bodies) {
            BodyEntry& b = *bp;
            RigidBody& rb = *b.rb;
            btRigidBody& r = *b.body;
            Transform* t = rb.transform();
            uint64_t chain = ChainStamp(t);
            btTransform pose = r.getWorldTransform();
            bool teleport = chain != b.chain;
            if (teleport) pose = btTransform(Bt(t->rotation()), Bt(t->position()));
            b.pendingMove = rb.hasMovePosition_ || rb.hasMoveRotation_;
            if (rb.hasMovePosition_) pose.setOrigin(Bt(rb.movePosition_));
            if (rb.hasMoveRotation_) pose.setRotation(Bt(rb.moveRotation_));
            rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
            b.moveTarget = pose;
            b.chain = chain;
            if (b.kinematic) {
                b.track.Observe(chain, pose, b.pendingMove, dt);
                if (teleport || b.pendingMove) r.setWorldTransform(pose);
            } else {
                PushDynamic(b, pose, teleport || b.pendingMove, dt, g);
            }
            for (ColliderEntry* e : b.triggers)
                e->object->setWorldTransform(r.getWorldTransform() * e->local);
        }
    }

    void PushDynamic(BodyEntry& b, const btTransform& pose, bool teleport, float dt,
                     const btVector3& g) {
        RigidBody& rb = *b.rb;
        btRigidBody& r = *b.body;
        if (teleport) {
            r.setCenterOfMassTransform(pose);
            r.activate(true);
        }
        r.setDamping(BulletDamping(rb.drag, dt), BulletDamping(rb.angularDrag, dt));
        r.setGravity(rb.useGravity ? g : btVector3(0, 0, 0));
        auto c = rb.constraints_;
        using RC = RigidbodyConstraints;
        btVector3 lin(HasFlag(c, RC::FreezePositionX) ? 0.f : 1.f,
                      HasFlag(c, RC::FreezePositionY) ? 0.f : 1.f,
                      HasFlag(c, RC::FreezePositionZ) ? 0.f : 1.f);
        btVector3 ang(HasFlag(c, RC::FreezeRotationX) ? 0.f : 1.f,
                      HasFlag(c, RC::FreezeRotationY) ? 0.f : 1.f,
                      HasFlag(c, RC::FreezeRotationZ) ? 0.f : 1.f);
        r.setLinearFactor(lin);
        r.setAngularFactor(ang);

        // Inertia in world space, for torque given as angular acceleration or impulse.
        btMatrix3x3 basis = r.getWorldTransform().getBasis();
        btVector3 invLocal = r.getInvInertiaDiagLocal();
        auto inertiaTimes = [&](const btVector3& v) {
            btVector3 l = v * basis;  // to local
            btVector3 s(invLocal.x() > 0 ? l.x() / invLocal.x() : 0.f,
                        invLocal.y() > 0 ? l.y() / invLocal.y() : 0.f,
                        invLocal.z() > 0 ? l.z() / invLocal.z() : 0.f);
            return basis * s;
        };
        btVector3 v = Bt(rb.velocity_ + rb.deltaVelocity_) * lin;
        btVector3 w = Bt(rb.angularVelocity_ + rb.deltaAngularVelocity_) +
                      r.getInvInertiaTensorWorld() * Bt(rb.angularImpulse_);
        w *= ang;
        float maxW = std::max(rb.maxAngularVelocity, 0.0f);
        if (w.length2() > maxW * maxW) w *= maxW / w.length();
        r.setLinearVelocity(v);
        r.setAngularVelocity(w);
        r.applyCentralForce(Bt(rb.force_));
        r.applyTorque(Bt(rb.torque_) + inertiaTimes(Bt(rb.angularAcceleration_)));
        if (rb.sleepRequest_) {
            r.setActivationState(ISLAND_SLEEPING);
            r.setLinearVelocity(btVector3(0, 0, 0));
            r.setAngularVelocity(btVector3(0, 0, 0));
        }
        if (rb.wakeRequest_) r.activate(true);
        rb.force_ = rb.deltaVelocity_ = rb.torque_ = Vector3(0.0f);
        rb.angularAcceleration_ = rb.angularImpulse_ = rb.deltaAngularVelocity_ = Vector3(0.0f);
        rb.sleepRequest_ = rb.wakeRequest_ = false;
        b.velocityBefore = Vx(r.getLinearVelocity());
        b.positionBefore = r.getWorldTransform().getOrigin();
    }

    void PullBodies() {
        for (auto& [id, bp] : bodies) {
            BodyEntry& b = *bp;
            RigidBody& rb = *b.rb;
            btRigidBody& r = *b.body;
            Transform* t = rb.transform();
            if (b.kinematic) {
                b.velocityBefore = Vx(r.getLinearVelocity());
                if (b.pendingMove) {
                    t->SetPositionAndRotation(Vx(b.moveTarget.getOrigin()),
                                              Vx(b.moveTarget.getRotation()));
                    b.chain = ChainStamp(t);
                }
                b.pendingMove = false;
                continue;
            }
            btTransform pose = r.getWorldTransform();
            // Frozen axes stay exactly where they were.
            btVector3 lin = r.getLinearFactor();
            btVector3 o = pose.getOrigin();
            for (int k = 0; k < 3; ++k)
                if (lin[k] == 0.0f) o[k] = b.positionBefore[k];
            pose.setOrigin(o);
            if (!(pose.getOrigin() == b.written.getOrigin() &&
                  pose.getRotation() == b.written.getRotation()) ||
                b.pendingMove) {
                if (o != r.getWorldTransform().getOrigin()) r.setCenterOfMassTransform(pose);
                t->SetPositionAndRotation(Vx(pose.getOrigin()), Vx(pose.getRotation()));
                b.written = pose;
                b.chain = ChainStamp(t);
            }
            b.pendingMove = false;
            btVector3 w = r.getAngularVelocity();
            float maxW = std::max(rb.maxAngularVelocity, 0.0f);
            if (w.length2() > maxW * maxW) {
                w *= maxW / w.length();
                r.setAngularVelocity(w);
            }
            rb.velocity_ = Vx(r.getLinearVelocity());
            rb.angularVelocity_ = Vx(w);
            rb.sleeping_ = r.getActivationState() == ISLAND_SLEEPING;
        }
    }

    // ------------------------------------------------------------ contacts and events

    std::vector<PairState> pairs;  // by (a, b)
    std::vector<PairContact> found;

    ColliderEntry* Resolve(const btCollisionObject* o, int index) {
        ObjectInfo* info = Info(o);
        if (!info) return nullptr;
        switch (info->kind) {
            case ObjectInfo::Kind::Single:
                return info->entry;
            case ObjectInfo::Kind::Body: {
                auto& map = info->body->childMap;
                if (index >= 0 && static_cast<size_t>(index) < map.size()) return map[index];
                return map.size() == 1 ? map[0] : nullptr;
            }
            case ObjectInfo::Kind::Batch:
                if (index < 0 || static_cast<size_t>(index) >= batch.owner.size()) return nullptr;
                return FindCollider(batch.owner[static_cast<size_t>(index)]);
        }
        return nullptr;
    }

    // A sphere touching an internal edge, its normal turned to the face's: the contact moves
    // to where the sphere meets the face's plane. Left at the edge, the point sits ahead of the
    // sphere's lowest point and a rolling sphere's spin drives it into the face: a hop at
    // every seam.
    static void SnapSphereContact(btManifoldPoint& cp, const btCollisionObjectWrapper* sphere,
                                  const btCollisionObjectWrapper* triangle) {
        auto* tri = static_cast<const btTriangleShape*>(triangle->getCollisionShape());
        btVector3 n = cp.m_normalWorldOnB;
        btVector3 face;
        tri->calcNormal(face);
        face = triangle->getWorldTransform().getBasis() * face;
        if (std::fabs(face.dot(n)) < 0.9999f) return;  // clamped between faces, not flat
        btVector3 c = sphere->getWorldTransform().getOrigin();
        float r = static_cast<const btSphereShape*>(sphere->getCollisionShape())->getRadius();
        btVector3 v0 = triangle->getWorldTransform() * tri->m_vertices1[0];
        float d = (c - v0).dot(n) - r;
        btVector3 a = c - n * r;
        btVector3 b = a - n * d;
        cp.m_positionWorldOnA = a;
        cp.m_positionWorldOnB = b;
        cp.m_distance1 = d;
        cp.m_localPointA = sphere->getCollisionObject()->getWorldTransform().invXform(a);
        cp.m_localPointB = triangle->getCollisionObject()->getWorldTransform().invXform(b);
    }

    static bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                               int index0, const btCollisionObjectWrapper* w1, int part1,
                               int index1) {
        // Contacts on a mesh edge between two flat triangles take the face's normal.
        if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
            btVector3 before = cp.m_normalWorldOnB;
            btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
            if (cp.m_normalWorldOnB != before &&
                w0->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
                SnapSphereContact(cp, w0, w1);
        }
        if (PhysicsWorldImpl* self = current) {
            ColliderEntry* a = self->Resolve(w0->getCollisionObject(), index0);
            ColliderEntry* b = self->Resolve(w1->getCollisionObject(), index1);
            if (a && b) {
                const PhysicMaterial& ma = a->collider->material;
                const PhysicMaterial& mb = b->collider->material;
                cp.m_combinedFriction = 0.5f * (ma.friction + mb.friction);
                cp.m_combinedRestitution = 0.5f * (ma.bounciness + mb.bounciness);
            }
        }
        return true;
    }

    Vector3 VelocityOf(const ColliderEntry& e) const {
        if (e.body) return e.body->velocityBefore;
        if (e.placement == Placement::Standalone && e.moving)
            return Vx(static_cast<const btRigidBody*>(e.object.get())->getLinearVelocity());
        return Vector3(0.0f);
    }

    // Awake enough to report a staying contact: a kinematic or awake dynamic body.
    static bool Awake(const ColliderEntry& e) {
        return e.body && (e.body->kinematic || e.body->body->isActive());
    }

    Event MakeEvent(EventKind kind, const ColliderEntry& a, const ColliderEntry& b,
                    std::vector<ContactPoint> contacts) {
        RigidBody* ra = a.body ? a.body->rb : nullptr;
        RigidBody* rbb = b.body ? b.body->rb : nullptr;
        return Event{kind,
                     a.id,
                     b.id,
                     Ref<Collider>(a.collider),
                     Ref<Collider>(b.collider),
                     Ref<RigidBody>(ra),
                     Ref<RigidBody>(rbb),
                     VelocityOf(a),
                     VelocityOf(b),
                     std::move(contacts)};
    }

    // The pairs of a collider that leaves the world, as exit events.
    std::vector<Event> EndPairsOf(const ColliderEntry& e) {
        std::vector<Event> out;
        std::vector<PairState> kept;
        for (auto& p : pairs) {
            if (p.a != e.id && p.b != e.id) {
                kept.push_back(std::move(p));
                continue;
            }
            ColliderEntry* a = FindCollider(p.a);
            ColliderEntry* b = FindCollider(p.b);
            // What rested on it must notice that it is gone.
            for (ColliderEntry* x : {a, b})
                if (x && x != &e && x->body && !x->body->kinematic && x->body->body)
                    x->body->body->activate(true);
            if (a && b)
                out.push_back(
                    MakeEvent(p.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, *a, *b,
                              std::move(p.contacts)));
        }
        pairs = std::move(kept);
        return out;
    }

    void Events() {
        found.clear();
        int n = dispatcher->getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                ColliderEntry* c0 = Resolve(m->getBody0(), pt.m_index0);
                ColliderEntry* c1 = Resolve(m->getBody1(), pt.m_index1);
                if (!c0 || !c1 || c0 == c1) continue;
                bool trigger = c0->key.trigger || c1->key.trigger;
                if (pt.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
                bool swap = c1->id < c0->id;
                PairContact pc;
                pc.a = swap ? c1->id : c0->id;
                pc.b = swap ? c0->id : c1->id;
                pc.trigger = trigger;
                pc.point.point = Vx((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                // Bullet's normal points from body 1 to body 0.
                pc.point.normal = Vx(swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
                pc.point.separation = pt.getDistance();
                found.push_back(pc);
            }
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const PairContact& x, const PairContact& y) {
                             return x.a != y.a ? x.a < y.a : x.b < y.b;
                         });
        std::vector<PairState> now;
        for (auto& pc : found) {
            if (now.empty() || now.back().a != pc.a || now.back().b != pc.b)
                now.push_back(PairState{pc.a, pc.b, pc.trigger, {}});
            now.back().contacts.push_back(pc.point);
        }

        std::vector<Event> events;
        auto emit = [&](EventKind kind, const PairState& p) {
            ColliderEntry* a = FindCollider(p.a);
            ColliderEntry* b = FindCollider(p.b);
            if (!a || !b) return;
            if (kind == EventKind::CollisionStay && !Awake(*a) && !Awake(*b)) return;
            events.push_back(MakeEvent(kind, *a, *b, p.contacts));
        };
        auto less = [](const PairState& x, const PairState& y) {
            return x.a != y.a ? x.a < y.a : x.b < y.b;
        };
        size_t i = 0, j = 0;
        while (i < pairs.size() || j < now.size()) {
            bool takeOld = j >= now.size() || (i < pairs.size() && less(pairs[i], now[j]));
            bool takeNew = i >= pairs.size() || (j < now.size() && less(now[j], pairs[i]));
            if (takeOld) {
                const PairState& p = pairs[i++];
                emit(p.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, p);
            } else if (takeNew) {
                const PairState& p = now[j++];
                emit(p.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, p);
            } else {
                const PairState& old = pairs[i++];
                const PairState& p = now[j++];
                if (old.trigger != p.trigger) {
                    emit(old.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, old);
                    emit(p.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, p);
                } else if (!p.trigger) {
                    emit(EventKind::CollisionStay, p);
                }
            }
        }
        pairs = std::move(now);
        // Triggers first, then contacts; each in pair order.
        std::stable_partition(events.begin(), events.end(), [](const Event& e) {
            return e.kind == EventKind::TriggerEnter || e.kind == EventKind::TriggerExit;
        });
        Dispatch(events);
    }

    static Collision MakeCollision(const Event& ev, bool toA) {
        Collision c;
        Collider* self = toA ? ev.ca.get() : ev.cb.get();
        Collider* other = toA ? ev.cb.get() : ev.ca.get();
        c.collider = other;
        c.rigidbody = (toA ? ev.refB : ev.refA).get();
        c.sceneObject = other->sceneObject();
        c.transform = other->transform();
        c.thisCollider = self;
        c.relativeVelocity = toA ? ev.velB - ev.velA : ev.velA - ev.velB;
        c.contacts = ev.contacts;
        for (auto& p : c.contacts) {
            if (!toA) p.normal = -p.normal;
            p.thisCollider = self;
            p.otherCollider = other;
        }
        return c;
    }

    void Dispatch(const std::vector<Event>& events) {
        for (const Event& ev : events) {
            bool exit = ev.kind == EventKind::TriggerExit || ev.kind == EventKind::CollisionExit;
            for (int side = 0; side < 2; ++side) {
                Collider* a = ev.ca.get();
                Collider* b = ev.cb.get();
                if (!a || !b) break;
                // An enter or stay is void once either collider left the world meanwhile.
                if (!exit && (a->physicsId_ != ev.a || b->physicsId_ != ev.b)) break;
                bool toA = side == 0;
                Collider* self = toA ? a : b;
                Collider* other = toA ? b : a;
                RigidBody* body = (toA ? ev.refA : ev.refB).get();
                SceneObject* own = self->sceneObject();
                SceneObject* bodyObject = body ? body->sceneObject() : nullptr;
                Collision collision;
                bool built = false;
                for (SceneObject* target : {own, bodyObject != own ? bodyObject : nullptr}) {
                    if (!target || target->IsDestroying() || !target->activeInHierarchy() ||
                        !target->scene()->isLoaded())
                        continue;
                    std::vector<Ref<Component>> comps;
                    for (auto& c : target->components()) comps.emplace_back(c.get());
                    for (auto& ref : comps) {
                        Component* comp = ref.get();
                        if (!comp || comp->IsDestroying()) continue;
                        if (!ev.ca || !ev.cb) break;
                        switch (ev.kind) {
                            case EventKind::TriggerEnter:
                                comp->OnTriggerEnter(*other);
                                break;
                            case EventKind::TriggerExit:
                                comp->OnTriggerExit(*other);
                                break;
                            default: {
                                if (!built) {
                                    collision = MakeCollision(ev, toA);
                                    built = true;
                                }
                                if (ev.kind == EventKind::CollisionEnter) {
                                    comp->OnCollisionEnter(collision);
                                } else if (ev.kind == EventKind::CollisionStay) {
                                    comp->OnCollisionStay(collision);
                                } else {
                                    comp->OnCollisionExit(collision);
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // ------------------------------------------------------------ queries

    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                 float maxDistance, bool hitTriggers) {
        if (colliders.empty() && !world) return false;
        float len = glm::length(direction);
        if (len < 1e-9f || !(maxDistance > 0.0f)) return false;
        Sync();
        world->updateAabbs();
        Vector3 dir = direction / len;
        float reach = std::min(maxDistance, 1e6f);
        btVector3 from = Bt(origin), to = Bt(origin + dir * reach);

        struct Callback : btCollisionWorld::ClosestRayResultCallback {
            Callback(const btVector3& f, const btVector3& t, bool triggers)
                : ClosestRayResultCallback(f, t), hitTriggers(triggers) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
                ObjectInfo* info = Info(static_cast<btCollisionObject*>(proxy->m_clientObject));
                return info && (hitTriggers || !info->trigger);
            }
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                                     bool normalInWorld) override {
                index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
                return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
            }
            bool hitTriggers;
            int index = -1;
        } cb(from, to, hitTriggers);
        world->rayTest(from, to, cb);
        if (!cb.hasHit()) return false;
        ColliderEntry* e = Resolve(cb.m_collisionObject, cb.index);
        if (!e) return false;
        if (hit) {
            hit->point = Vx(cb.m_hitPointWorld);
            hit->normal = glm::normalize(Vx(cb.m_hitNormalWorld));
            hit->distance = cb.m_closestHitFraction * reach;
            hit->collider = e->collider;
            hit->rigidbody = e->body ? e->body->rb : nullptr;
            hit->transform = e->collider->transform();
        }
        return true;
    }
};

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

namespace vx {

namespace {
bool HitsTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}
}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, QueryTriggerInteraction triggers) {
    return detail::Raycast(origin, direction, &hit, maxDistance, HitsTriggers(triggers));
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      QueryTriggerInteraction triggers) {
    return detail::Raycast(origin, direction, nullptr, maxDistance, HitsTriggers(triggers));
}

}  // namespace vx
