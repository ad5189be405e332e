/*
 * Ties colliders to the physics world and answers closest-point queries from their own fields and
 * transform. Enabling and disabling a collider adds it to and takes it from the world, and its
 * destructor has the world forget it if an id remains. Sphere and capsule queries end in a
 * world-space sphere test, box and mesh queries in a clamp in local space.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace vx {

namespace {
float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

Vector3 ClampToBox(const Transform& t, const Vector3& p, const Vector3& lo, const Vector3& hi) {
    Vector3 local = t.InverseTransformPoint(p);
    return t.TransformPoint(glm::clamp(local, lo, hi));
}

Vector3 TowardsSphere(const Vector3& c, float r, const Vector3& p) {
    Vector3 d = p - c;
    float len = glm::length(d);
    // A point inside comes back unchanged, which also spares the centre a division by zero.
    return len <= r ? p : c + d * (r / len);
}
}  // namespace

void Collider::OnEnable() {
    detail::AddCollider(this);
}
void Collider::OnDisable() {
    detail::RemoveCollider(this);
}
Collider::~Collider() {
    if (physicsId_) detail::ForgetCollider(this);
}

RigidBody* Collider::attachedRigidbody() const {
    // The collider's own object comes first, then its parents; disabled and dying bodies are
    // passed over.
    for (const SceneObject* o = sceneObject(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* rb = dynamic_cast<RigidBody*>(c.get());
                rb && rb->enabled() && !rb->IsDestroying())
                return rb;
    return nullptr;
}

Vector3 SphereCollider::ClosestPoint(const Vector3& p) const {
    Vector3 s = transform()->lossyScale();
    return TowardsSphere(transform()->TransformPoint(center),
                         radius * std::max(MaxAbs(s.x, s.y), std::fabs(s.z)), p);
}

Vector3 BoxCollider::ClosestPoint(const Vector3& p) const {
    Vector3 half = glm::abs(size) * 0.5f;
    return ClampToBox(*transform(), p, center - half, center + half);
}

Vector3 CapsuleCollider::ClosestPoint(const Vector3& p) const {
    int axis = std::clamp(direction, 0, 2);
    Vector3 s = glm::abs(transform()->lossyScale());
    float r = radius * MaxAbs(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    // Height includes the caps: height 2 and radius 0.5 leave 0.5 each way from the centre. Too
    // short a height gives 0, a sphere.
    float half = std::max(0.0f, height * s[axis] * 0.5f - r);
    Vector3 dir(0.0f);
    dir[axis] = 1.0f;
    dir = transform()->rotation() * dir;
    Vector3 c = transform()->TransformPoint(center);
    float along = std::clamp(glm::dot(p - c, dir), -half, half);
    return TowardsSphere(c + dir * along, r, p);
}

void MeshCollider::SetTriangles(std::vector<Vector3> vertices, std::vector<uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    // Drops an incomplete last triangle: 8 indices become 6.
    indices_.resize(indices_.size() / 3 * 3);
    ++version_;
}

Vector3 MeshCollider::ClosestPoint(const Vector3& p) const {
    // Without vertices there are no bounds, so the object's position stands in.
    if (vertices_.empty()) return transform()->position();
    Vector3 lo = vertices_[0], hi = vertices_[0];
    for (const Vector3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    return ClampToBox(*transform(), p, lo, hi);
}

}  // namespace vx
