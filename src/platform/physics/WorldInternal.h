#pragma once
// Internal to the physics module: the world on Bullet, shared by its source files. See
// Physics.h for the step and the event rules.
//
//   PhysicsWorld.cpp  the world's life, the registry of components, the step
//   Shapes.cpp        Bullet shapes of colliders, poses, a body's inertia
//   Placement.cpp     where each collider goes in Bullet, following its changes
//   Bodies.cpp        rigid bodies: creation, compounds, mass, push and pull, kinematic moves
//   StaticBatch.cpp   the one merged mesh of static boxes and meshes, smooth over its seams
//   Contacts.cpp      contact and trigger pairs, their events and dispatch to components
//   Raycast.cpp       ray queries
//
// Placement of a collider in Bullet:
//   - on a body, solid: a child of the body's compound shape;
//   - on a body, trigger: its own no-response object that follows the body;
//   - static box or mesh: triangles of the one static batch mesh (internal edges known, shared
//     faces dropped), so balls roll smoothly over tile seams;
//   - any other static (spheres, capsules, triggers, anything that has moved): its own
//     object, kinematic once it moves so that it drags what rests on it.
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace vx::detail {

// Collision points closer than this count as touching (the usual contact offset); trigger
// overlaps need real penetration.
constexpr float kContactOffset = 0.01f;

inline btVector3 Bt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 Vx(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion Bt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion Vx(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}

// Changes whenever a transform on the chain from t up to (not including) stop changes.
inline uint64_t ChainStamp(const Transform* t, const Transform* stop = nullptr) {
    uint64_t h = 1469598103934665603ull;
    for (; t && t != stop; t = t->parent()) {
        h = (h ^ static_cast<uint64_t>(reinterpret_cast<uintptr_t>(t))) * 1099511628211ull;
        h = (h ^ t->changeStamp()) * 1099511628211ull;
    }
    return h;
}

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

    void Start(uint64_t stamp, const btTransform& pose, double time);
    void Observe(uint64_t stamp, const btTransform& pose, bool scripted, float dt);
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

// What a collider's Bullet shape is built from; a change rebuilds it.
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
ShapeKey KeyOf(const Collider& c);

using Triangle = std::array<btVector3, 3>;

// A triangle mesh with its internal-edge table.
struct TriangleMesh {
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btTriangleInfoMap> edges;

    bool Build(const std::vector<Triangle>& tris);
};

// A tree of the mesh's triangles with its internal-edge table made in `edges` from each
// triangle's neighbours (EdgeInfo.cpp); `quick` tells whether no triangle needed the walk.
std::unique_ptr<btBvhTriangleMeshShape> MeshShapeWithEdges(btStridingMeshInterface* mesh,
                                                           btTriangleInfoMap* edges,
                                                           bool* quick = nullptr);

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
    Transform* watched = nullptr;  // the collider's transform, watched while in the world
    bool queued = false;           // on the list to sync at the next step
    size_t orderIndex = 0;         // in colliderOrder
    int64_t frameStampFrame = -1;  // the frame track.frameStamp was taken in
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
    uint32_t seq = 0;    // the order it was found in
    ContactPoint point;  // as seen from a
};

struct PairState {
    uint64_t a = 0, b = 0;
    bool trigger = false;
    std::vector<ContactPoint> contacts;  // as seen from a
};

enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };

struct ContactEvent {
    EventKind kind;
    uint64_t a, b;
    Ref<Collider> ca, cb;
    Ref<RigidBody> refA, refB;
    Vector3 velA, velB;
    std::vector<ContactPoint> contacts;
};

struct PhysicsWorldImpl {
    PhysicsWorldImpl();
    ~PhysicsWorldImpl();

    static PhysicsWorldImpl& Get();
    static inline PhysicsWorldImpl* current = nullptr;

    // ------------------------------------------------------------ Bullet world

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    } filter;

    static ObjectInfo* Info(const btCollisionObject* o) {
        return o ? static_cast<ObjectInfo*>(o->getUserPointer()) : nullptr;
    }
    static int FilterGroup() { return btBroadphaseProxy::DefaultFilter; }
    static int FilterMask() { return btBroadphaseProxy::AllFilter; }

    void CreateWorld();
    void DestroyWorld();
    void Reset();

    // ------------------------------------------------------------ registry

    // Entries by id. A step syncs the bodies (few) and only the colliders that are new, were
    // moved (their transforms are watched), changed a property (read each step) or may have
    // changed body (attachDirty: all of them); always in id order, so runs repeat exactly.
    std::map<uint64_t, std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;  // by id
    using BodyIt = std::vector<std::unique_ptr<BodyEntry>>::iterator;
    std::vector<ColliderEntry*> colliderOrder;  // by id; null where one left
    bool colliderOrderHoles = false;
    std::unordered_map<const Transform*, std::vector<ColliderEntry*>> watchers;
    std::vector<ColliderEntry*> toSync;
    // Kept from step to step for their room: the transforms taken as changed, the
    // colliders a sync goes through.
    std::vector<Transform*> changed;
    std::vector<ColliderEntry*> syncDue;
    // Static colliders that have moved (kinematic standalone objects), by id.
    std::vector<ColliderEntry*> movers;
    bool moversDirty = false;
    uint64_t nextId = 1;
    bool attachDirty = true;
    // Bullet objects let go of during a sync, freed once nothing refers to them.
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    std::vector<std::unique_ptr<btCollisionObject>> retiredObjects;
    std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;
    std::vector<std::unique_ptr<TriangleMesh>> retiredMeshes;

    ColliderEntry* FindCollider(uint64_t id);
    BodyIt FindBodyById(uint64_t id);
    BodyEntry* FindBody(const Collider& c);
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(RigidBody* rb);
    void RemoveBody(RigidBody* rb);
    // A component freed without leaving the world first (never expected): its entry goes
    // without events, so no entry points at freed memory.
    void ForgetCollider(Collider* c);
    void ForgetBody(RigidBody* rb);
    void DropBody(BodyIt it);
    void EraseCollider(ColliderEntry& e, bool unwatch);
    void Queue(ColliderEntry& e);
    void TakeMoved();
    void RebuildMovers();
    void ClearRetired();

    // ------------------------------------------------------------ step

    double lastStepTime = 0.0;

    void Sync();
    void Step();

    // ------------------------------------------------------------ shapes

    static btTransform StaticPose(const Collider& c);
    static Vector3 CenterOf(const Collider& c);
    static btTransform RelativePose(const Collider& c, const BodyEntry& b);
    static std::vector<Triangle> MeshTriangles(const MeshCollider& mc, const Matrix4& m);
    static btVector3 Inertia(const BodyEntry& b, float mass);
    void CreateShape(ColliderEntry& e, bool onBody);
    btCollisionShape* ShapeOf(ColliderEntry& e);

    // ------------------------------------------------------------ placement

    static Placement Decide(const Collider& c, BodyEntry* body, bool moving);
    static void MakeKinematic(btRigidBody& r);
    void Place(ColliderEntry& e, Placement p, BodyEntry* body);
    void Unplace(ColliderEntry& e);
    void SyncCollider(ColliderEntry& e);
    void Move(ColliderEntry& e);

    // ------------------------------------------------------------ bodies

    static void PreTick(btDynamicsWorld* w, btScalar);
    void FrameStart();
    void ApplyMass(BodyEntry& b);
    void CreateBody(BodyEntry& b);
    void RebuildCompound(BodyEntry& b);
    void AddBodyToWorld(BodyEntry& b);
    void RebuildDirtyCompounds();
    void SyncBody(BodyEntry& b);
    void PushBodies(float dt);
    void PushDynamic(BodyEntry& b, const btTransform& pose, bool teleport, float dt,
                     const btVector3& g);
    void PullBodies();

    // ------------------------------------------------------------ static batch

    struct Batch {
        TriangleMesh mesh;
        std::vector<Triangle> triangles;  // what mesh was built from
        std::unique_ptr<btCollisionObject> object;
        std::vector<uint64_t> owner;  // triangle -> collider id
        ObjectInfo info{ObjectInfo::Kind::Batch, nullptr, nullptr, false, false};
        bool dirty = false;
    } batch;
    // Meshes of batches built before, newest last: a fence or barrier switched off and on
    // again brings back a set of triangles the board had, and building the tree and the
    // edge table again is the dear part (milliseconds inside one step on a large board).
    struct BuiltBatch {
        std::vector<Triangle> triangles;
        std::unique_ptr<TriangleMesh> mesh;
    };
    std::vector<BuiltBatch> builtBatches;
    static constexpr size_t kBuiltBatchesKept = 4;

    void RebuildBatch();
    std::unique_ptr<TriangleMesh> BuiltBefore(const std::vector<Triangle>& triangles);
    static void AddBoxFaces(const Matrix4& m, const Vector3& center, const Vector3& size,
                            std::vector<std::array<btVector3, 4>>& quads);
    static void SmoothSeamContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0,
                                  const btCollisionObjectWrapper* w1, int part1, int index1);
    static void SnapSphereContact(btManifoldPoint& cp, const btCollisionObjectWrapper* sphere,
                                  const btCollisionObjectWrapper* triangle);

    // ------------------------------------------------------------ contacts and events

    std::vector<PairState> pairs;  // by (a, b)
    // Kept from step to step for their room: the pairs of the step before last, the points
    // found, the events, and a dispatch's components at each depth.
    std::vector<PairState> nextPairs;
    std::vector<PairContact> found;
    std::vector<ContactEvent> triggerEvents, contactEvents;
    std::deque<std::vector<Ref<Component>>> dispatchScratch;
    size_t dispatchDepth = 0;

    ColliderEntry* Resolve(const btCollisionObject* o, int index);
    static bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                               int index0, const btCollisionObjectWrapper* w1, int part1,
                               int index1);
    Vector3 VelocityOf(const ColliderEntry& e) const;
    static bool Awake(const ColliderEntry& e);
    ContactEvent MakeEvent(EventKind kind, const ColliderEntry& a, const ColliderEntry& b,
                           std::vector<ContactPoint> contacts);
    std::vector<ContactEvent> EndPairsOf(const ColliderEntry& e);
    void Events();
    static Collision MakeCollision(const ContactEvent& ev, bool toA);
    void Dispatch(const std::vector<ContactEvent>& events);

    // ------------------------------------------------------------ queries

    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                 float maxDistance, bool hitTriggers);
};

}  // namespace vx::detail
