// The static batch: every static box and mesh collider merged into one triangle mesh with
// its internal edges known and the faces two boxes share dropped, and the contact fix that
// lets a ball roll over the seams of that mesh without bumps.
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/WorldInternal.h"

namespace vx::detail {

namespace {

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

bool SameTriangles(const std::vector<Triangle>& a, const std::vector<Triangle>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t k = 0; k < 3; ++k)
            if (a[i][k].x() != b[i][k].x() || a[i][k].y() != b[i][k].y() ||
                a[i][k].z() != b[i][k].z())
                return false;
    return true;
}

}  // namespace

// The mesh built from exactly these triangles, taken out of the kept ones, or null. The same
// triangles build the same tree and edge table, so play goes on to the bit as if built anew.
std::unique_ptr<TriangleMesh> PhysicsWorldImpl::BuiltBefore(const std::vector<Triangle>& tris) {
    for (auto it = builtBatches.begin(); it != builtBatches.end(); ++it)
        if (SameTriangles(it->triangles, tris)) {
            std::unique_ptr<TriangleMesh> mesh = std::move(it->mesh);
            builtBatches.erase(it);
            return mesh;
        }
    return nullptr;
}

void PhysicsWorldImpl::RebuildBatch() {
    batch.dirty = false;
    if (batch.object) {
        world->removeCollisionObject(batch.object.get());
        batch.object.reset();
    }
    if (batch.mesh.mesh) {
        // Kept for a return to these triangles (nothing refers to it once its object is out).
        if (builtBatches.size() >= kBuiltBatchesKept) builtBatches.erase(builtBatches.begin());
        builtBatches.push_back(
            {std::move(batch.triangles), std::make_unique<TriangleMesh>(std::move(batch.mesh))});
    }
    batch.mesh = TriangleMesh{};
    batch.triangles.clear();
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
    if (std::unique_ptr<TriangleMesh> kept = BuiltBefore(out)) {
        batch.mesh = std::move(*kept);
    } else if (!batch.mesh.Build(out)) {
        return;
    }
    batch.triangles = std::move(out);
    batch.object = std::make_unique<btCollisionObject>();
    batch.object->setCollisionShape(batch.mesh.shape.get());
    batch.object->setUserPointer(&batch.info);
    batch.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                    btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    world->addCollisionObject(batch.object.get(), FilterGroup(), FilterMask());
}

// The six faces of a box, each wound outward.
void PhysicsWorldImpl::AddBoxFaces(const Matrix4& m, const Vector3& center, const Vector3& size,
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

// Contacts on a mesh edge between two flat triangles take the face's normal.
void PhysicsWorldImpl::SmoothSeamContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0,
                                         const btCollisionObjectWrapper* w1, int part1,
                                         int index1) {
    if (w1->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE) return;
    btVector3 before = cp.m_normalWorldOnB;
    btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
    if (cp.m_normalWorldOnB != before &&
        w0->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
        SnapSphereContact(cp, w0, w1);
}

// A sphere touching an internal edge, its normal turned to the face's: the contact moves
// to where the sphere meets the face's plane. Left at the edge, the point sits ahead of the
// sphere's lowest point and a rolling sphere's spin drives it into the face: a hop at
// every seam.
void PhysicsWorldImpl::SnapSphereContact(btManifoldPoint& cp,
                                         const btCollisionObjectWrapper* sphere,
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

}  // namespace vx::detail
