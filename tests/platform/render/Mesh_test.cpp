// Procedural meshes: closed shapes face outward (the renderer culls back faces, so an
// inward triangle is a hole on screen), normals are unit length and agree with the
// winding, sizes are what was asked for, and merging keeps all of that.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/render/Mesh.h"

using namespace vx;

namespace {

// Every triangle's winding normal points away from `inside(p)`'s reference point.
struct Shape {
    const char* name;
    // A factory rather than a finished mesh, so each shape is built inside the loop, under the
    // trace that names it.
    std::function<MeshPtr()> make;
    Vector3 size;  // expected bounds size
    // The point a surface point's outward normal points away from; null: skip that check.
    std::function<Vector3(const Vector3&)> core;
};

// Reference point for shapes centred on the origin whose whole surface faces away from it. The
// torus needs its own, since the inner side of its ring faces the origin.
Vector3 Centre(const Vector3&) {
    return Vector3(0);
}

// Shared checks that the triangle loops rely on: whole triangles, one normal, uv and colour per
// vertex, and indices in range. A failed ASSERT returns only from this function, so the calling
// test carries on after it.
void ExpectWellFormed(const Mesh& m) {
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    EXPECT_EQ(m.normals.size(), m.vertices.size());
    EXPECT_EQ(m.uv.size(), m.vertices.size());
    EXPECT_EQ(m.colors.size(), m.vertices.size());
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    for (const Vector3& n : m.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
}

TEST(Mesh, ClosedShapesFaceOutward) {
    // Expected sizes follow from the arguments. The torus with ring radius 1 and tube radius 0.25
    // spans 2 * (1 + 0.25) = 2.5 across and 0.5 in height, and a unit box rounded by 0.5, half its
    // side, becomes a sphere of diameter 1.
    const Shape shapes[] = {
        {"box", [] { return Meshes::Box(Vector3(2, 1, 0.5f)); }, {2, 1, 0.5f}, Centre},
        {"rounded box",
         [] { return Meshes::RoundedBox(Vector3(1, 0.6f, 1), 0.1f, 3); },
         {1, 0.6f, 1},
         Centre},
        {"chamfered box",
         [] { return Meshes::ChamferedBox(Vector3(1, 0.6f, 0.8f), 0.05f); },
         {1, 0.6f, 0.8f},
         Centre},
        {"cube-ish sphere",
         [] { return Meshes::RoundedBox(Vector3(1), 0.5f, 4); },
         {1, 1, 1},
         Centre},
        {"sphere", [] { return Meshes::Sphere(0.3f, 24, 12); }, {0.6f, 0.6f, 0.6f}, Centre},
        {"cylinder", [] { return Meshes::Cylinder(0.2f, 0.05f, 20); }, {0.4f, 0.05f, 0.4f}, Centre},
        {"torus",
         [] { return Meshes::Torus(1.0f, 0.25f, 24, 8); },
         {2.5f, 0.5f, 2.5f},
         [](const Vector3& p) {
             // The ring has radius 1, so the normalized horizontal direction is itself the nearest
             // point on the tube's centre line. A point on the axis has no such direction, and the
             // length test avoids dividing by zero there.
             Vector3 flat(p.x, 0, p.z);
             return glm::length(flat) > 1e-6f ? glm::normalize(flat) : Vector3(0);
         }},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        MeshPtr m = s.make();
        ExpectWellFormed(*m);
        Vector3 size = m->bounds().size();
        EXPECT_NEAR(size.x, s.size.x, 1e-3f);
        EXPECT_NEAR(size.y, s.size.y, 1e-3f);
        EXPECT_NEAR(size.z, s.size.z, 1e-3f);
        // Inward triangles are counted, so a wrongly wound shape gives one failure with a number
        // instead of one per triangle.
        int inward = 0;
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
            const Vector3& a = m->vertices[m->indices[i]];
            const Vector3& b = m->vertices[m->indices[i + 1]];
            const Vector3& c = m->vertices[m->indices[i + 2]];
            // The winding decides the sign. With a = (0, 0, 0), b = (0, 0, 1) and c = (1, 0, 0)
            // the product is (0, 1, 0), a triangle facing up; swapping b and c turns it down.
            Vector3 face = glm::cross(b - a, c - a);
            Vector3 mid = (a + b + c) / 3.0f;
            // The test is <= 0 so that a triangle with no area, whose cross product is zero,
            // counts as a failure too.
            if (glm::dot(face, mid - s.core(mid)) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
}

TEST(Mesh, OpenShapesFaceTheirSide) {
    // Quad faces -Z (toward a camera looking along +Z); plane, disc and the tile's top face +Y;
    // the inner tube faces its axis.
    struct Open {
        const char* name;
        MeshPtr mesh;
        // Takes the middle of a triangle and returns the direction it should face; only the inner
        // tube's answer depends on the position.
        std::function<Vector3(const Vector3&)> expected;
    };
    const Open shapes[] = {
        {"quad", Meshes::Quad(2, 1), [](const Vector3&) { return Vector3(0, 0, -1); }},
        {"plane", Meshes::Plane(3, 2, 4, 3), [](const Vector3&) { return Vector3(0, 1, 0); }},
        {"disc", Meshes::Disc(0.4f, 16), [](const Vector3&) { return Vector3(0, 1, 0); }},
        {"inner tube", Meshes::InnerTube(0.3f, 1.0f, 16),
         [](const Vector3& p) { return -glm::normalize(Vector3(p.x, 0, p.z)); }},
    };
    for (const Open& s : shapes) {
        SCOPED_TRACE(s.name);
        ExpectWellFormed(*s.mesh);
        const Mesh& m = *s.mesh;
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const Vector3& a = m.vertices[m.indices[i]];
            const Vector3& b = m.vertices[m.indices[i + 1]];
            const Vector3& c = m.vertices[m.indices[i + 2]];
            // With both vectors at unit length the dot product is a cosine, so above 0.5 means
            // within 60 degrees of the expected side. That leaves room for the tube's flat panels
            // but not for a flipped one.
            Vector3 face = glm::normalize(glm::cross(b - a, c - a));
            EXPECT_GT(glm::dot(face, s.expected((a + b + c) / 3.0f)), 0.5f);
        }
    }
}

TEST(Mesh, TileTopLiesAtZeroWithoutUnderside) {
    // Both builders get the same 0.96 footprint and 0.14 depth and differ only in how the edge is
    // shaped, so one set of expectations covers them.
    for (MeshPtr tile : {Meshes::RoundedTile(0.96f, 0.96f, 0.14f, 0.035f, 1),
                         Meshes::BevelledTile(0.96f, 0.96f, 0.14f, 0.03f)}) {
        SCOPED_TRACE(tile->name);
        ExpectWellFormed(*tile);
        // The walking surface is at y = 0 and the body hangs below it, so the origin of a tile is
        // on its top rather than at its centre.
        EXPECT_NEAR(tile->bounds().max.y, 0.0f, 1e-5f);
        EXPECT_NEAR(tile->bounds().min.y, -0.14f, 1e-5f);
        EXPECT_NEAR(tile->bounds().size().x, 0.96f, 1e-5f);
        for (size_t i = 0; i + 2 < tile->indices.size(); i += 3) {
            const Vector3& a = tile->vertices[tile->indices[i]];
            const Vector3& b = tile->vertices[tile->indices[i + 1]];
            const Vector3& c = tile->vertices[tile->indices[i + 2]];
            // A y of -1 is a face pointing straight down. The limit of -0.99 rejects anything
            // within about 8 degrees of that and still allows vertical sides.
            EXPECT_GT(glm::normalize(glm::cross(b - a, c - a)).y, -0.99f)
                << "a downward face remained";
        }
    }
}

TEST(Mesh, SquareWithHoleLeavesTheHoleOpen) {
    const float r = 0.36f;
    MeshPtr m = Meshes::SquareWithHole(1.0f, r, 0.3f, 32);
    ExpectWellFormed(*m);
    EXPECT_NEAR(m->bounds().size().x, 1.0f, 1e-5f);
    EXPECT_NEAR(m->bounds().max.y, 0.0f, 1e-5f);
    EXPECT_NEAR(m->bounds().min.y, -0.3f, 1e-5f);
    // No triangle reaches into the hole (a sliver of floor over it would hide the fall).
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        Vector3 mid(0);
        for (int k = 0; k < 3; ++k) mid += m->vertices[m->indices[i + k]] / 3.0f;
        // The 2% slack is for the straight sides that stand in for the circle. The middle of a
        // side in a 32-sided ring is at cos(180° / 32), about 0.995 of the radius, or 0.358 here,
        // while the limit is 0.353.
        EXPECT_GE(glm::length(Vector2(mid.x, mid.z)), r * 0.98f);
    }
    // The outer square keeps its corners.
    EXPECT_NEAR(m->bounds().max.x, 0.5f, 1e-5f);
    EXPECT_NEAR(m->bounds().max.z, 0.5f, 1e-5f);
}

TEST(Mesh, AppendCarriesPointsNormalsAndWinding) {
    Mesh merged;
    MeshPtr box = Meshes::Box(Vector3(1));
    // The rightmost matrix acts first, so the box turns about its own centre and is then moved,
    // which leaves that centre at exactly (5, 0, 0).
    const Matrix4 moved = glm::translate(Matrix4(1.0f), Vector3(5, 0, 0)) *
                          glm::rotate(Matrix4(1.0f), 0.5f, Vector3(0, 1, 0));
    // A negative scale on one axis reverses the winding of each triangle. Append has to turn the
    // index order back, or the mirrored copy would be culled from outside.
    const Matrix4 mirrored = glm::scale(Matrix4(1.0f), Vector3(-1, 1, 1));
    merged.Append(*box, moved, Color(1, 0, 0, 1));
    merged.Append(*box, mirrored);
    ExpectWellFormed(merged);
    EXPECT_EQ(merged.vertexCount(), 2 * box->vertexCount());
    EXPECT_EQ(merged.colors.front(), Color(1, 0, 0, 1));
    EXPECT_EQ(merged.colors.back(), Color::White());
    // Both copies still face outward from their own centres, the mirrored one included.
    const Vector3 centres[2] = {Vector3(5, 0, 0), Vector3(0)};
    const size_t half = box->indices.size();
    // Appended indices follow those already there, so the first half belongs to the moved box and
    // the rest to the mirrored one; that is how the right centre is picked.
    for (size_t i = 0; i + 2 < merged.indices.size(); i += 3) {
        const Vector3& a = merged.vertices[merged.indices[i]];
        const Vector3& b = merged.vertices[merged.indices[i + 1]];
        const Vector3& c = merged.vertices[merged.indices[i + 2]];
        Vector3 mid = (a + b + c) / 3.0f;
        Vector3 face = glm::cross(b - a, c - a);
        EXPECT_GT(glm::dot(face, mid - centres[i < half ? 0 : 1]), 0.0f);
        // The stored normal must agree with the winding as well. A mirrored copy could pass the
        // check above and still be lit from the wrong side if only its indices were corrected.
        EXPECT_GT(glm::dot(face, merged.normals[merged.indices[i]]), 0.0f);
    }
    uint64_t before = merged.version();
    merged.MarkChanged();
    EXPECT_GT(merged.version(), before);
}

// Bounds after appends match the bounds of every vertex, however the mesh held its vertices
// before: empty, filled and marked changed, or filled without a mark.
TEST(Mesh, AppendGrowsTheBoundsToEveryVertex) {
    MeshPtr box = Meshes::Box(Vector3(1));
    // The two placements pull the bounds in different directions. The start points at y = 20 and x
    // = -30 lie outside all the boxes appended below, so losing them would show in the result.
    const Matrix4 far = glm::translate(Matrix4(1.0f), Vector3(10, -3, 2));
    const Matrix4 near = glm::translate(Matrix4(1.0f), Vector3(-2, 1, 0));
    struct Case {
        const char* name;
        std::vector<Vector3> start;
        // False means the vertices were written directly with no MarkChanged call, so Append can't
        // take the bounds it may already hold as covering them.
        bool marked;
    };
    const Case cases[] = {
        {"empty", {}, true},
        {"filled and marked", {Vector3(0, 20, 0)}, true},
        {"filled without a mark", {Vector3(0, 20, 0), Vector3(-30, 0, 0)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m;
        m.vertices = c.start;
        if (c.marked) m.MarkChanged();
        uint64_t version = m.version();
        // The third append repeats the first placement. It can't widen the bounds, yet the version
        // must still rise because the mesh has new vertices.
        for (const Matrix4& at : {far, near, far}) {
            m.Append(*box, at);
            EXPECT_GT(m.version(), version);
            version = m.version();
        }
        Bounds all;
        for (const Vector3& v : m.vertices) all.Encapsulate(v);
        // Exact comparison works because the bounds are picked from the same vertex values, with
        // no arithmetic that could round differently.
        EXPECT_EQ(m.bounds().min, all.min);
        EXPECT_EQ(m.bounds().max, all.max);
    }
}

// Dropping the vertices of removed triangles leaves every triangle with the same corners
// (point, normal, uv, colour), each kept vertex used, and the bounds of what is left.
TEST(Mesh, DropUnusedVerticesKeepsWhatIsDrawn) {
    // The mesh is copied out of the pointer so it can be edited freely.
    Mesh m = *Meshes::ChamferedBox(Vector3(1, 2, 1), 0.1f);
    // The red channel cycles through seven values, so neighbouring vertices differ in colour and a
    // vertex moved without its colour is noticed.
    for (size_t i = 0; i < m.colors.size(); ++i)
        m.colors[i] = Color(static_cast<float>(i % 7) / 7.0f, 0.5f, 1.0f, 1.0f);
    std::vector<uint32_t> kept;
    // The normal of a triangle's first vertex decides for all three, so triangles are kept or
    // dropped whole and the index count remains a multiple of three.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        if (m.normals[m.indices[i]].y >= 0.0f)  // the upper half and the sides
            kept.insert(kept.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});
    // Only the index list shrinks here. The vertices of the dropped triangles stay in the arrays
    // until DropUnusedVertices runs, and the copy below keeps that state for comparison.
    m.indices = kept;
    const Mesh before = m;
    m.DropUnusedVertices();
    ExpectWellFormed(m);
    EXPECT_LT(m.vertexCount(), before.vertexCount());
    ASSERT_EQ(m.indices.size(), before.indices.size());
    std::vector<bool> used(m.vertices.size(), false);
    for (size_t i = 0; i < m.indices.size(); ++i) {
        // The same slot in both index lists must lead to the same corner. The index values may
        // change as vertices are packed, but the order of the triangles may not.
        const uint32_t a = m.indices[i], b = before.indices[i];
        used[a] = true;
        EXPECT_EQ(m.vertices[a], before.vertices[b]);
        EXPECT_EQ(m.normals[a], before.normals[b]);
        EXPECT_EQ(m.uv[a], before.uv[b]);
        EXPECT_EQ(m.colors[a], before.colors[b]);
    }
    // No vertex may be left that nothing points to; together with the corner checks this shows
    // that exactly the needed ones were kept.
    EXPECT_TRUE(std::all_of(used.begin(), used.end(), [](bool u) { return u; }));
    Bounds all;
    for (const Vector3& v : m.vertices) all.Encapsulate(v);
    EXPECT_EQ(m.bounds().min, all.min);
    EXPECT_EQ(m.bounds().max, all.max);
}

TEST(Mesh, FacetedHasOneFlatNormalPerTriangle) {
    MeshPtr gem = Meshes::Faceted(*Meshes::Sphere(1.0f, 4, 2));
    ExpectWellFormed(*gem);
    // Flat shading needs three vertices of its own for each triangle, since a shared vertex could
    // hold only one of its neighbours' normals.
    EXPECT_EQ(gem->vertexCount(), gem->triangleCount() * 3);
    for (size_t i = 0; i + 2 < gem->indices.size(); i += 3) {
        EXPECT_EQ(gem->normals[gem->indices[i]], gem->normals[gem->indices[i + 1]]);
        EXPECT_EQ(gem->normals[gem->indices[i]], gem->normals[gem->indices[i + 2]]);
    }
}

TEST(Mesh, BoundsTransformedEnclosesTheTurnedBox) {
    Bounds b;
    b.Encapsulate(Vector3(-1, -1, -1));
    b.Encapsulate(Vector3(1, 1, 1));
    Bounds t = b.Transformed(glm::rotate(Matrix4(1.0f), Mathf::PI / 4, Vector3(0, 1, 0)));
    // After a 45 degree turn about Y, the corner at (1, 1) in x and z lies on an axis at its full
    // distance of sqrt(2), about 1.414. The height is along the turning axis and stays 1.
    EXPECT_NEAR(t.max.x, std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(t.max.y, 1.0f, 1e-5f);
    // Empty bounds must stay empty when transformed, so that a mesh with no vertices doesn't gain
    // a box from being placed somewhere.
    EXPECT_TRUE(Bounds().empty());
    EXPECT_TRUE(Bounds().Transformed(Matrix4(1.0f)).empty());
}

}  // namespace
