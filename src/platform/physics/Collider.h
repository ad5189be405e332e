#pragma once
// Colliders: the shapes of the physics world. A collider belongs to the nearest RigidBody on
// its object or above it (colliders of children make one compound body); without one it is
// static, and kinematic once its transform moves. The transform's scale scales the shape.
// Disabling a collider (or its object) takes it out of the world and ends its contacts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"

namespace vx {

namespace detail {
struct PhysicsWorldImpl;
}

class Collider : public Component {
public:
    enum class Kind { Sphere, Box, Capsule, Mesh };

    // Overlaps are reported (OnTriggerEnter/Exit) instead of being resolved.
    bool isTrigger = false;
    PhysicMaterial material;

    Kind kind() const { return kind_; }
    // The body this collider moves with, or null for a static collider.
    RigidBody* attachedRigidbody() const;
    const std::string& tag() const { return sceneObject()->tag(); }
    bool CompareTag(std::string_view t) const { return sceneObject()->CompareTag(t); }

    // The point of the shape closest to p in world space (p itself when inside).
    virtual Vector3 ClosestPoint(const Vector3& p) const = 0;

    void OnEnable() override;
    void OnDisable() override;
    ~Collider() override;

protected:
    explicit Collider(Kind k) : kind_(k) {}

private:
    friend struct detail::PhysicsWorldImpl;
    Kind kind_;
    uint64_t physicsId_ = 0;  // the world's id; 0 while not in the world
    // Has left the world once (turned off): a collider that comes and goes (a laser beam)
    // is placed on its own from then on, so that it does not rebuild the merged static mesh
    // each time.
    bool toggles_ = false;
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(Kind::Sphere) {}
    float radius = 0.5f;  // scaled by the largest axis of the transform's scale
    Vector3 center{0.0f};
    Vector3 ClosestPoint(const Vector3& p) const override;
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(Kind::Box) {}
    Vector3 size{1.0f};
    Vector3 center{0.0f};
    Vector3 ClosestPoint(const Vector3& p) const override;
};

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(Kind::Capsule) {}
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // the axis it lies along: 0 x, 1 y, 2 z
    Vector3 center{0.0f};
    Vector3 ClosestPoint(const Vector3& p) const override;
};

// Triangles in the object's local space, for board geometry. Static (or kinematic) only;
// on a dynamic body it collides as the convex hull of its vertices.
class MeshCollider : public Collider {
public:
    MeshCollider() : Collider(Kind::Mesh) {}
    // Three indices per triangle, wound outward by the right-hand rule.
    void SetTriangles(std::vector<Vector3> vertices, std::vector<uint32_t> indices);
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    uint64_t version() const { return version_; }
    Vector3 ClosestPoint(const Vector3& p) const override;  // of the vertices' bounds

private:
    std::vector<Vector3> vertices_;
    std::vector<uint32_t> indices_;
    uint64_t version_ = 0;
};

}  // namespace vx
