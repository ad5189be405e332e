// The internal-edge table of a triangle mesh, worked out from each triangle's neighbours.
//
// btGenerateInternalEdgeInfo hands every triangle each triangle whose box overlaps its own,
// found by a walk of the mesh's tree, and keeps what those that share an edge with it say.
// On a board of thousands of tiles that walk and the many triangles it meets that share no
// edge were most of a level's build. The same function runs here over a shape that, while
// the table is made, hands each triangle only those with two corners on its corners (found
// in a grid of corner positions), in the order the walk meets them: the table comes out the
// same to the bit, so contacts, and so play, do not change. Anything unexpected (another
// vertex or index type, a triangle out of order, a mesh too far out for the grid) takes the
// walk.
#include "platform/physics/EdgeInfo.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/physics/WorldInternal.h"

namespace vx::detail {

namespace {

// Corners of the grid's cells are 1/1024 apart: the threshold of shared corners (1e-4) is
// a tenth of a cell, so a corner's match lies in its own cell or the next one on each axis.
// Cells are centred on multiples of 1/1024, where boards put their corners, so most corners
// need one cell.
constexpr float kCellsPerUnit = 1024.0f, kCellShift = 0.5f;
constexpr float kNearSide = 0.15f;  // of a cell: closer to a side than this, look across
constexpr float kGridReach = 1024.0f * 1000.0f;  // cell coordinates the key packs (21 bits)

class NeighbourShape final : public btBvhTriangleMeshShape {
public:
    NeighbourShape(btStridingMeshInterface* mesh) : btBvhTriangleMeshShape(mesh, true, true) {}

    // The table, made the quick way where it can be; false when a triangle took the walk.
    bool MakeEdgeInfo(btTriangleInfoMap* map) {
        bool quick = Prepare(map->m_equalVertexThreshold);
        btGenerateInternalEdgeInfo(this, map);
        quick = quick && !walked_;
        Release();
        return quick;
    }

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override {
        if (!preparing_) {
            btBvhTriangleMeshShape::processAllTriangles(callback, aabbMin, aabbMax);
            return;
        }
        // The generator asks for its triangles in order, with each one's box.
        const size_t a = next_++;
        if (a >= tris_.size() || !IsBoxOf(a, aabbMin, aabbMax)) {
            walked_ = true;
            btBvhTriangleMeshShape::processAllTriangles(callback, aabbMin, aabbMax);
            return;
        }
        Neighbours(a, found_);
        for (uint32_t b : found_) {
            btVector3 t[3] = {tris_[b][0], tris_[b][1], tris_[b][2]};
            callback->processTriangle(t, 0, static_cast<int>(b));
        }
    }

private:
    using Tri = std::array<btVector3, 3>;

    struct RankRecorder : btTriangleCallback {
        std::vector<uint32_t>* rank = nullptr;
        uint32_t count = 0;
        bool ok = true;
        void processTriangle(btVector3*, int part, int index) override {
            if (part != 0 || index < 0 || static_cast<size_t>(index) >= rank->size()) {
                ok = false;
                return;
            }
            (*rank)[static_cast<size_t>(index)] = count++;
        }
    };

    // The triangles as the generator and the tree read them, their order in the tree, and
    // the grid of their corners.
    bool Prepare(float threshold) {
        threshold_ = threshold;
        btStridingMeshInterface* mi = getMeshInterface();
        if (mi->getNumSubParts() != 1) return false;
        const unsigned char *vertexBase = nullptr, *indexBase = nullptr;
        int numVerts = 0, vertexStride = 0, indexStride = 0, numFaces = 0;
        PHY_ScalarType type, indexType;
        mi->getLockedReadOnlyVertexIndexBase(&vertexBase, numVerts, type, vertexStride, &indexBase,
                                             indexStride, numFaces, indexType, 0);
        bool ok = type == PHY_FLOAT && indexType == PHY_INTEGER && numFaces > 0;
        const btVector3& scale = mi->getScaling();
        if (ok) {
            tris_.resize(static_cast<size_t>(numFaces));
            for (int f = 0; f < numFaces; ++f) {
                auto* idx = reinterpret_cast<const unsigned int*>(indexBase + f * indexStride);
                for (int j = 2; j >= 0; --j) {
                    auto* v = reinterpret_cast<const float*>(vertexBase + idx[j] * vertexStride);
                    tris_[static_cast<size_t>(f)][static_cast<size_t>(j)] =
                        btVector3(v[0] * scale.getX(), v[1] * scale.getY(), v[2] * scale.getZ());
                }
            }
        }
        mi->unLockReadOnlyVertexBase(0);
        if (!ok) return Fail();

        rank_.assign(tris_.size(), UINT32_MAX);
        RankRecorder rec;
        rec.rank = &rank_;
        btBvhTriangleMeshShape::processAllTriangles(&rec, m_localAabbMin, m_localAabbMax);
        if (!rec.ok || rec.count != tris_.size()) return Fail();

        // One chain of corners a cell, in a table of twice as many heads as corners.
        const size_t corners = tris_.size() * 3;
        size_t heads = 1;
        while (heads < corners * 2) heads <<= 1;
        head_.assign(heads, UINT32_MAX);
        chain_.resize(corners);
        cellOf_.resize(corners);
        for (size_t c = 0; c < corners; ++c) {
            const btVector3& p = tris_[c / 3][c % 3];
            int64_t cell[3];
            for (int k = 0; k < 3; ++k) {
                const float g = std::floor(p[k] * kCellsPerUnit + kCellShift);
                if (!(std::fabs(g) < kGridReach)) return Fail();
                cell[k] = static_cast<int64_t>(g);
            }
            cellOf_[c] = Key(cell);
            const size_t h = Slot(cellOf_[c]);
            chain_[c] = head_[h];
            head_[h] = static_cast<uint32_t>(c);
        }
        preparing_ = true;
        next_ = 0;
        walked_ = false;
        return true;
    }

    bool Fail() {
        Release();
        return false;
    }

    void Release() {
        preparing_ = false;
        tris_ = {};
        rank_ = {};
        head_ = {};
        chain_ = {};
        cellOf_ = {};
        found_ = {};
    }

    static uint64_t Key(const int64_t cell[3]) {
        const uint64_t mask = (1u << 21) - 1;
        return (static_cast<uint64_t>(cell[0]) & mask) |
               (static_cast<uint64_t>(cell[1]) & mask) << 21 |
               (static_cast<uint64_t>(cell[2]) & mask) << 42;
    }

    size_t Slot(uint64_t key) const {
        // Every bit of the key stirred into the low ones (corners on a board lie 1024 cells
        // apart, so the cells' low bits alone say little).
        key ^= key >> 33;
        key *= 0xFF51AFD7ED558CCDull;
        key ^= key >> 33;
        key *= 0xC4CEB9FE1A85EC53ull;
        key ^= key >> 33;
        return static_cast<size_t>(key) & (head_.size() - 1);
    }

    bool IsBoxOf(size_t a, const btVector3& aabbMin, const btVector3& aabbMax) const {
        btVector3 mn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), mx = -mn;
        for (const btVector3& v : tris_[a]) {
            mn.setMin(v);
            mx.setMax(v);
        }
        return mn == aabbMin && mx == aabbMax;
    }

    // The triangles with at least two corner pairs closer than the threshold to triangle a's
    // corners (those that can share an edge with it), in the tree's order.
    void Neighbours(size_t a, std::vector<uint32_t>& out) const {
        pairs_.clear();
        for (const btVector3& p : tris_[a]) {
            int64_t lo[3], hi[3];
            for (int k = 0; k < 3; ++k) {
                const float g = p[k] * kCellsPerUnit + kCellShift, f = std::floor(g);
                lo[k] = static_cast<int64_t>(f) - (g - f < kNearSide ? 1 : 0);
                hi[k] = static_cast<int64_t>(f) + (g - f > 1.0f - kNearSide ? 1 : 0);
            }
            int64_t cell[3];
            for (cell[0] = lo[0]; cell[0] <= hi[0]; ++cell[0])
                for (cell[1] = lo[1]; cell[1] <= hi[1]; ++cell[1])
                    for (cell[2] = lo[2]; cell[2] <= hi[2]; ++cell[2]) {
                        const uint64_t key = Key(cell);
                        for (uint32_t c = head_[Slot(key)]; c != UINT32_MAX; c = chain_[c]) {
                            if (cellOf_[c] != key || c / 3 == a) continue;
                            if ((p - tris_[c / 3][c % 3]).length2() < threshold_)
                                pairs_.push_back(c / 3);
                        }
                    }
        }
        std::sort(pairs_.begin(), pairs_.end());
        out.clear();
        for (size_t i = 0; i + 1 < pairs_.size(); ++i)
            if (pairs_[i] == pairs_[i + 1] && (out.empty() || out.back() != pairs_[i]))
                out.push_back(pairs_[i]);
        std::sort(out.begin(), out.end(),
                  [&](uint32_t x, uint32_t y) { return rank_[x] < rank_[y]; });
    }

    std::vector<Tri> tris_;
    std::vector<uint32_t> rank_, head_, chain_;
    std::vector<uint64_t> cellOf_;
    float threshold_ = 0.0f;
    bool preparing_ = false;
    mutable size_t next_ = 0;
    mutable bool walked_ = false;
    mutable std::vector<uint32_t> found_, pairs_;
};

bool SameTables(const btTriangleInfoMap& a, const btTriangleInfoMap& b, size_t& different) {
    different = 0;
    const int n = std::max(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        if (i >= a.size() || i >= b.size()) {
            ++different;
            continue;
        }
        const btTriangleInfo &x = *a.getAtIndex(i), &y = *b.getAtIndex(i);
        const bool same = a.getKeyAtIndex(i).getUid1() == b.getKeyAtIndex(i).getUid1() &&
                          x.m_flags == y.m_flags &&
                          std::memcmp(&x.m_edgeV0V1Angle, &y.m_edgeV0V1Angle, sizeof(float)) == 0 &&
                          std::memcmp(&x.m_edgeV1V2Angle, &y.m_edgeV1V2Angle, sizeof(float)) == 0 &&
                          std::memcmp(&x.m_edgeV2V0Angle, &y.m_edgeV2V0Angle, sizeof(float)) == 0;
        if (!same) ++different;
    }
    return different == 0;
}

std::unique_ptr<btTriangleMesh> MeshOf(const std::vector<std::array<Vector3, 3>>& triangles) {
    auto mesh = std::make_unique<btTriangleMesh>(true, false);
    for (const auto& t : triangles) mesh->addTriangle(Bt(t[0]), Bt(t[1]), Bt(t[2]), false);
    return mesh;
}

}  // namespace

std::unique_ptr<btBvhTriangleMeshShape> MeshShapeWithEdges(btStridingMeshInterface* mesh,
                                                           btTriangleInfoMap* edges, bool* quick) {
    auto shape = std::make_unique<NeighbourShape>(mesh);
    const bool q = shape->MakeEdgeInfo(edges);
    if (quick) *quick = q;
    return shape;
}

EdgeInfoComparison CompareEdgeInfo(const std::vector<std::array<Vector3, 3>>& triangles) {
    EdgeInfoComparison out;
    auto walkedMesh = MeshOf(triangles), quickMesh = MeshOf(triangles);
    btBvhTriangleMeshShape walkedShape(walkedMesh.get(), true, true);
    btTriangleInfoMap walked, quick;
    btGenerateInternalEdgeInfo(&walkedShape, &walked);
    auto shape = MeshShapeWithEdges(quickMesh.get(), &quick, &out.quick);
    out.entries = static_cast<size_t>(walked.size());
    SameTables(walked, quick, out.different);
    return out;
}

}  // namespace vx::detail
