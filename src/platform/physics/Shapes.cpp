// Bullet shapes of colliders at their transform's scale, the poses they are placed at, and
// the inertia of a body made of several.
#include <algorithm>
#include <cmath>

#include "platform/physics/WorldInternal.h"

namespace vx::detail {

namespace {

// Applied from right to left: a point is scaled, then rotated, then moved.
Matrix4 LocalMatrix(const Transform& t) {
    return glm::translate(Matrix4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(Matrix4(1.0f), t.localScale());
}

Quaternion RotationOf(const Matrix4& m) {
    glm::mat3 r(m);
    for (int i = 0; i < 3; ++i) {
        float len = glm::length(r[i]);
        // Dividing each column by its length takes the scale out. An axis scaled to zero becomes a
        // zero column instead of a division by zero.
        r[i] = len > 0.0f ? r[i] / len : glm::vec3(0.0f);
    }
    return glm::normalize(glm::quat_cast(r));
}

float MaxAbs(const Vector3& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

}  // namespace

// Gathers the values a shape is made from, so that SyncCollider can spot a change by comparing
// keys. Scale is not among them; it is checked separately. A mesh is represented by its version
// alone, so an edit that leaves the version as it was goes unnoticed.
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

bool TriangleMesh::Build(const std::vector<Triangle>& tris) {
    if (tris.empty()) return false;
    mesh = std::make_unique<btTriangleMesh>(true, false);
    // Triangles keep their order, so triangle i of the input has index i in the shape.
    // RebuildBatch relies on this to find the owner of a triangle.
    for (auto& t : tris) mesh->addTriangle(t[0], t[1], t[2], false);
    edges = std::make_unique<btTriangleInfoMap>();
    // The shape refers to the mesh and the edge table, so both must live as long as it does.
    shape = MeshShapeWithEdges(mesh.get(), edges.get());
    return true;
}

// World rotation and origin only, since the shape itself carries the scale. The centre goes
// through TransformPoint and is scaled with the transform; a mesh has its offsets in its vertices
// and uses the plain position.
btTransform PhysicsWorldImpl::StaticPose(const Collider& c) {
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

Vector3 PhysicsWorldImpl::CenterOf(const Collider& c) {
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
btTransform PhysicsWorldImpl::RelativePose(const Collider& c, const BodyEntry& b) {
    const Transform* bodyT = b.rb->transform();
    Matrix4 m(1.0f);
    // Climbs from the collider to the body, putting each parent's matrix on the left. For a
    // collider on the body's own object the loop does not run and the matrix stays the identity.
    for (const Transform* t = c.transform(); t && t != bodyT; t = t->parent())
        m = LocalMatrix(*t) * m;
    // Bullet's body frame has no scale, so the body's own is worked into the offsets: a child at
    // (1, 0, 0) under a body scaled by 2 ends up at (2, 0, 0).
    m = glm::scale(Matrix4(1.0f), bodyT->lossyScale()) * m;
    Vector3 origin(m * Vector4(CenterOf(c), 1.0f));
    return btTransform(Bt(RotationOf(m)), Bt(origin));
}

// The shape at the collider's scale; a mesh on a body becomes its convex hull.
void PhysicsWorldImpl::CreateShape(ColliderEntry& e, bool onBody) {
    const Collider& c = *e.collider;
    Vector3 s = glm::abs(e.scale);
    switch (c.kind()) {
        case Collider::Kind::Sphere: {
            // A sphere cannot be stretched, so the largest axis counts: radius 0.5 at scale (1, 2,
            // 3) gives 1.5.
            float r = static_cast<const SphereCollider&>(c).radius * MaxAbs(s);
            e.shape = std::make_unique<btSphereShape>(std::max(r, 1e-4f));
            break;
        }
        case Collider::Kind::Box: {
            Vector3 half = glm::max(glm::abs(static_cast<const BoxCollider&>(c).size) * s * 0.5f,
                                    Vector3(1e-4f));
            auto box = std::make_unique<btBoxShape>(Bt(half));
            // Keeps the margin small against a thin box: with a smallest half size of 0.05 it is
            // 0.01 instead of 0.04.
            box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
            e.shape = std::move(box);
            break;
        }
        case Collider::Kind::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            int axis = std::clamp(cap.direction, 0, 2);
            float r = std::max(cap.radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]), 1e-4f);
            // Bullet's capsule height leaves out the round ends. Height 2 with radius 0.5 gives a
            // cylinder of 1; a height below twice the radius gives 0, which is a sphere.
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
                // Uses the signed scale, so a mirrored mesh stays mirrored. The false puts off the
                // bounds, which are computed once after the loop.
                for (const Vector3& v : mc.vertices()) hull->addPoint(Bt(v * e.scale), false);
                hull->recalcLocalAabb();
                hull->setMargin(0.005f);
                if (mc.vertices().empty()) {
                    // An empty shape rather than null, because Inertia reads the shape of every
                    // member.
                    e.shape = std::make_unique<btEmptyShape>();
                } else {
                    e.shape = std::move(hull);
                }
            } else {
                auto tris = MeshTriangles(mc, Matrix4(glm::scale(Matrix4(1.0f), e.scale)));
                e.mesh = std::make_unique<TriangleMesh>();
                if (!e.mesh->Build(tris)) {
                    // ShapeOf prefers the mesh whenever there is one, so a mesh that failed to
                    // build must go, or its null shape would be returned.
                    e.mesh.reset();
                    e.shape = std::make_unique<btEmptyShape>();
                }
            }
            break;
        }
    }
}

btCollisionShape* PhysicsWorldImpl::ShapeOf(ColliderEntry& e) {
    return e.mesh ? static_cast<btCollisionShape*>(e.mesh->shape.get()) : e.shape.get();
}

std::vector<std::array<btVector3, 3>> PhysicsWorldImpl::MeshTriangles(const MeshCollider& mc,
                                                                      const Matrix4& m) {
    std::vector<std::array<btVector3, 3>> tris;
    const auto& v = mc.vertices();
    const auto& idx = mc.indices();
    // One or two indices left over at the end are ignored, and a triangle that names a vertex out
    // of range is skipped.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
        std::array<btVector3, 3> t;
        for (size_t k = 0; k < 3; ++k) t[k] = Bt(Vector3(m * Vector4(v[idx[i + k]], 1.0f)));
        // Drops triangles with almost no area, which have no usable normal. The result can
        // therefore be shorter than a third of the index count.
        if ((t[1] - t[0]).cross(t[2] - t[0]).length2() < 1e-14f) continue;
        tris.push_back(t);
    }
    return tris;
}

btVector3 PhysicsWorldImpl::Inertia(const BodyEntry& b, float mass) {
    // Without solid colliders the body turns like a solid sphere of radius 1, whose inertia is 2/5
    // of its mass.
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
                // Cylinder plus the two round ends, which make one sphere: radius 0.5 and half
                // height 0.5 give about 0.785 + 0.524 = 1.309.
                v = 3.14159f * r * r * 2.0f * c->getHalfHeight() + 4.18879f * r * r * r;
                break;
            }
            // Boxes and hulls count with the volume of their bounding box.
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
        // If no shape has volume, the members share the mass equally.
        float m = total > 0.0f ? mass * vol[i] / total : mass / b.members.size();
        btVector3 local(0, 0, 0);
        e->shape->calculateLocalInertia(m, local);
        const btMatrix3x3& r = e->local.getBasis();
        btVector3 d = e->local.getOrigin();
        for (int j = 0; j < 3; ++j) {
            float sum = 0.0f;
            // Turns the shape's own inertia into the body's axes and keeps just the diagonal.
            for (int k = 0; k < 3; ++k) sum += r[j][k] * r[j][k] * local[k];
            // The parallel axis theorem: a part of mass 2 at (3, 4, 0) adds 2 * (25 - 9) = 32
            // about x, 18 about y and 50 about z.
            inertia[j] += sum + m * (d.length2() - d[j] * d[j]);
        }
    }
    return inertia;
}

}  // namespace vx::detail
