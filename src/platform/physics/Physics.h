#pragma once
// World-wide physics settings, queries and the value types that contact and trigger
// events carry.
//
// The simulation runs in the engine's fixed step (Time::fixedDeltaTime): one Bullet step per
// fixed step, no substeps, so two identical runs give identical poses. Each step:
//   1. transforms that game code or tweens moved are pushed into the world: a static
//      collider (no RigidBody) that moves becomes kinematic from then on, a kinematic body
//      follows its transform, a dynamic body whose transform was set is teleported;
//   2. one step;
//   3. dynamic bodies' poses are written back to their transforms;
//   4. trigger enter/exit, then contact enter/stay/exit, to every component of both objects
//      (for a collider on a child of a rigid body: the collider's object and the body's),
//      disabled components included, inactive objects not. Stays stop while the bodies sleep.
// Disabling or destroying a collider ends its contacts at once: the other side gets its exit
// events then (the side being destroyed or deactivated gets none), and a body resting on it
// wakes up.
//
// Something moved by its transform (a kinematic body, a static collider that moves) drags
// what rests on it with the velocity of its move: the distance over the game time the move
// took, so a tween that runs per frame carries a ball as smoothly as a move in FixedUpdate.
// A jump faster than 50 units a second counts as a teleport and drags nothing.
//
// Board geometry: static box and mesh colliders are merged into one triangle mesh whose
// internal edges are known, so a ball rolls across the seams of adjacent tiles without
// bumps. Faces that two boxes share are dropped. Mesh colliders that meet tiles should share
// the tiles' edge vertices (no T-junctions) and wind their triangles outward (right-hand rule).
// The merged mesh is rebuilt in the step after a static box or mesh appears, changes or goes
// (about 3 ms for a 160-tile board); a static collider that moves leaves it for good.
#include <limits>
#include <vector>

#include "platform/core/Math.h"

namespace vx {

class Collider;
class RigidBody;
class SceneObject;
class Transform;

// How AddForce and AddTorque read their vector.
enum class ForceMode {
    Force,           // continuous, mass-dependent: dv = F / m * dt
    Acceleration,    // continuous, mass-independent: dv = a * dt
    Impulse,         // instant, mass-dependent: dv = J / m
    VelocityChange,  // instant, mass-independent: dv = v
};

// Axes a body may not move along or turn about (world axes), as flags.
enum class RigidbodyConstraints : unsigned {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(
        ~static_cast<unsigned>(a) & static_cast<unsigned>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

// Surface of a collider. Two touching surfaces use the average of their values.
struct PhysicMaterial {
    float friction = 0.6f;
    float bounciness = 0.0f;  // 0: no bounce, 1: keeps all its speed
};

struct ContactPoint {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};     // from the other collider towards this one
    float separation = 0.0f;  // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter/Stay/Exit receive, seen from the receiving side.
struct Collision {
    Collider* collider = nullptr;        // the other collider
    RigidBody* rigidbody = nullptr;      // the other collider's body, if any
    SceneObject* sceneObject = nullptr;  // the other collider's object
    Transform* transform = nullptr;
    Collider* thisCollider = nullptr;
    // The other body's velocity minus this one's, as they met (before the step resolved the
    // contact): a ball falling onto the floor sees it pointing up.
    Vector3 relativeVelocity{0.0f};
    // On exit: the points of the last step the two touched.
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

struct RaycastHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    RigidBody* rigidbody = nullptr;
    Transform* transform = nullptr;
};

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

class Physics {
public:
    // Reset to (0, -9.81, 0) when the engine is reset.
    static inline Vector3 gravity{0.0f, -9.81f, 0.0f};
    // Whether queries see trigger colliders when they do not say.
    static inline bool queriesHitTriggers = true;

    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The closest collider along the ray, within maxDistance. The direction need not be unit.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction,
                        float maxDistance = kInfinity,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

}  // namespace vx
