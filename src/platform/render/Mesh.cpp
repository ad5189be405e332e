/*
 * Holds the geometry side of rendering: boxes around points, upkeep of a mesh's vertex streams,
 * and builders for basic shapes. A builder pushes positions, normals and coordinates, adds indices
 * without caring about winding, and hands the mesh to Finish, which turns the triangles to match
 * the normals, fills missing streams and updates bounds and version. Tiles are made by appending a
 * box to an empty mesh and cutting its underside away. The version is what tells the GPU cache to
 * upload again, so code that edits the streams directly has to end with MarkChanged.
 */
#include "platform/render/Mesh.h"

#include <algorithm>

#include <cmath>

namespace vx {

// The bits of i choose the side on each axis, bit 0 for x, bit 1 for y and bit 2 for z: corner 5
// is max.x, min.y, max.z.
void Bounds::Corners(Vector3 out[8]) const {
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
}

// Boxes the eight moved corners, so under a rotation the result can be larger than the tightest
// box around the contents. The matrix is taken as affine, since w is dropped. An empty box stays
// empty, because its corners stand for no points.
Bounds Bounds::Transformed(const Matrix4& m) const {
    Bounds out;
    if (empty()) return out;
    Vector3 c[8];
    Corners(c);
    for (const Vector3& p : c) out.Encapsulate(Vector3(m * Vector4(p, 1.0f)));
    return out;
}

// Adds up face normals per vertex. The cross product is as long as twice the triangle's area, so
// large faces weigh more. Indices must lie within the vertices.
void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3(0));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals) {
        float len = glm::length(n);
        // A vertex that no triangle uses, or whose faces cancel out, has no direction to normalise
        // and gets up instead of NaN.
        n = len > 0 ? n / len : Vector3(0, 1, 0);
    }
}

void Mesh::RecalculateBounds() {
    bounds_ = Bounds();
    for (const Vector3& v : vertices) bounds_.Encapsulate(v);
    // Remembers how many vertices the box covers, which lets Append extend it instead of scanning
    // the whole mesh.
    boundedVertices_ = vertices.size();
}

void Mesh::MarkChanged() {
    RecalculateBounds();
    ++version_;
}

// Brings the streams to the length of the vertices. Normals of the wrong count are all recomputed
// from the triangles, while coordinates and colours keep what they have and are padded or cut.
void Mesh::FillMissing() {
    if (normals.size() != vertices.size()) RecalculateNormals();
    uv.resize(vertices.size(), Vector2(0));
    colors.resize(vertices.size(), Color::White());
}

// Adds a transformed copy of another mesh, tinting its colours and shifting its coordinates. The
// other mesh must not be this one, because the arrays grow before they are read.
void Mesh::Append(const Mesh& other, const Matrix4& m, const Color& tint, const Vector2& uvShift) {
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    // The streams must be equally long before they grow, as one base offset is used to write into
    // all four.
    FillMissing();
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    const size_t count = other.vertices.size(), firstIndex = indices.size();
    // Grow by doubling, not to the exact size: boards append thousands of pieces.
    auto grow = [](auto& v, size_t more) {
        // With 90 used of 100 and 20 more to come, this reserves 200 rather than 110, so repeated
        // appends copy old data rarely.
        if (v.size() + more > v.capacity()) v.reserve(std::max(v.size() + more, v.capacity() * 2));
        v.resize(v.size() + more);
    };
    grow(vertices, count);
    grow(normals, count);
    grow(uv, count);
    grow(colors, count);
    grow(indices, other.indices.size());
    // Taken after the last resize, since growing may move the storage and leave earlier pointers
    // dangling.
    Vector3* pos = vertices.data() + base;
    Vector3* nor = normals.data() + base;
    Vector2* tex = uv.data() + base;
    Color* col = colors.data() + base;
    for (size_t i = 0; i < count; ++i) {
        pos[i] = Vector3(m * Vector4(other.vertices[i], 1.0f));
        const Vector3 n = i < other.normals.size() ? other.normals[i] : Vector3(0, 1, 0);
        nor[i] = glm::normalize(nm * n);
        tex[i] = (i < other.uv.size() ? other.uv[i] : Vector2(0)) + uvShift;
        const Color c = i < other.colors.size() ? other.colors[i] : Color::White();
        col[i] = Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
    }
    uint32_t* idx = indices.data() + firstIndex;
    // Indices of the other mesh count from its own first vertex: with 4 vertices already here, its
    // index 2 becomes 6.
    for (size_t i = 0; i < other.indices.size(); ++i) idx[i] = base + other.indices[i];
    // A mirroring transform turns the winding inside out.
    if (glm::determinant(glm::mat3(m)) < 0)
        for (size_t i = firstIndex; i + 2 < indices.size(); i += 3)
            std::swap(indices[i + 1], indices[i + 2]);
    // Boards are built by thousands of appends: grow the bounds by the new vertices only.
    if (boundedVertices_ != base) {
        // The counts differ when vertices were added without a bounds update; extending the old
        // box would then miss them.
        RecalculateBounds();
    } else {
        for (size_t i = base; i < vertices.size(); ++i) bounds_.Encapsulate(vertices[i]);
        boundedVertices_ = vertices.size();
    }
    // Raises the version directly, as MarkChanged would scan the vertices again.
    ++version_;
}

// Removes vertices that no index refers to, keeping the order of the rest. With indices using 0, 2
// and 3 of four vertices, the table becomes 0, unused, 1, 2, and an index of 3 turns into 2.
void Mesh::DropUnusedVertices() {
    FillMissing();
    std::vector<uint32_t> to(vertices.size(), UINT32_MAX);
    for (uint32_t i : indices) {
        if (i >= to.size()) return;  // not a mesh to renumber
        // Any value other than the marker will do here: it just means "used" until the next loop
        // writes the new number.
        to[i] = 0;
    }
    uint32_t kept = 0;
    for (size_t i = 0; i < to.size(); ++i) {
        if (to[i] == UINT32_MAX) continue;
        to[i] = kept;
        // Moving within the same array works because kept does not run ahead of i, so no vertex is
        // overwritten before it has been read.
        vertices[kept] = vertices[i];
        normals[kept] = normals[i];
        uv[kept] = uv[i];
        colors[kept] = colors[i];
        ++kept;
    }
    // With all vertices in use the new numbers equal the old ones, so the indices are right as
    // they are and the version need not rise.
    if (kept == vertices.size()) return;
    vertices.resize(kept);
    normals.resize(kept);
    uv.resize(kept);
    colors.resize(kept);
    for (uint32_t& i : indices) i = to[i];
    MarkChanged();
}

// Swaps two corners where the face points against the sum of its vertex normals. Does nothing
// without a full set of normals, and leaves the version alone, so the caller must report the
// change.
void Mesh::OrientToNormals() {
    if (normals.size() != vertices.size()) return;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        Vector3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        if (glm::dot(face, normals[a] + normals[b] + normals[c]) < 0)
            std::swap(indices[i + 1], indices[i + 2]);
    }
}

namespace Meshes {
namespace {

// Each builder ends here. Orienting comes before filling, because normals that FillMissing
// computes follow the winding and could not correct it. MarkChanged comes last, once the streams
// are complete.
MeshPtr Finish(std::shared_ptr<Mesh> m, const char* name) {
    m->name = name;
    m->OrientToNormals();
    m->FillMissing();
    m->MarkChanged();
    return m;
}

// Two triangles over a grid cell; Finish sets the winding from the normals.
void GridIndices(Mesh& m, uint32_t base, int cols, int rows) {
    // A row of cells has one more vertex than cells. With 3 columns and base 0, the cell at i = 1,
    // j = 2 uses vertices 9, 10, 13 and 14. Vertices must have been pushed row by row.
    const uint32_t stride = static_cast<uint32_t>(cols + 1);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            uint32_t a = base + j * stride + i, b = a + 1, c = a + stride, d = c + 1;
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
}

// Grid coordinates along one axis of a rounded box: dense in the rounded zones so the
// projected points spread evenly over the quarter circles.
std::vector<float> RoundedAxis(float h, float r, int segments) {
    std::vector<float> out;
    // Without rounding, the two ends are enough.
    if (r <= 0) return {-h, h};
    const float inner = h - r;
    for (int k = segments; k >= 1; --k)
        out.push_back(-inner - r * std::tan(k * Mathf::PI * 0.25f / segments));
    out.push_back(-inner);
    // When the radius takes up the whole half size, both inner ends meet at 0, and a second point
    // there would make a strip of no width.
    if (inner > 1e-6f) out.push_back(inner);
    for (int k = 1; k <= segments; ++k)
        out.push_back(inner + r * std::tan(k * Mathf::PI * 0.25f / segments));
    return out;
}

}  // namespace

// Builds six grids, one per face, and pulls their points onto the rounded surface. Faces do not
// share vertices, though along the rounded edges their positions and normals meet.
MeshPtr RoundedBox(const Vector3& size, float radius, int segments) {
    auto m = std::make_shared<Mesh>();
    const Vector3 h = size * 0.5f;
    // A radius above the smallest half size would turn the inner box inside out, so it is limited
    // to that; a negative one counts as 0.
    const float r = std::max(0.0f, std::min(radius, std::min(h.x, std::min(h.y, h.z))));
    segments = std::max(1, segments);
    std::vector<float> axis[3] = {RoundedAxis(h.x, r, segments), RoundedAxis(h.y, r, segments),
                                  RoundedAxis(h.z, r, segments)};
    const Vector3 inner = h - Vector3(r);
    for (int k = 0; k < 3; ++k) {
        // The other two axes in cyclic order: for k = 1 (y) they are z and x.
        const int u = (k + 1) % 3, v = (k + 2) % 3;
        for (float s : {-1.0f, 1.0f}) {
            const uint32_t base = static_cast<uint32_t>(m->vertices.size());
            const auto& au = axis[u];
            const auto& av = axis[v];
            for (float cv : av)
                for (float cu : au) {
                    Vector3 p(0);
                    p[k] = s * h[k];
                    p[u] = cu;
                    p[v] = cv;
                    // The nearest point of the inner box is the centre of the rounding. For a size
                    // of 2 and radius 0.25, the point (1, 1, 0.5) has its core at (0.75, 0.75,
                    // 0.5) and moves to about (0.927, 0.927, 0.5). On the flat part the offset
                    // runs straight along the face's axis, so the point stays put.
                    Vector3 core = glm::clamp(p, -inner, inner);
                    Vector3 d = p - core;
                    Vector3 n(0);
                    n[k] = s;
                    if (r > 0 && glm::length(d) > 1e-7f) {
                        n = glm::normalize(d);
                        p = core + n * r;
                    }
                    m->vertices.push_back(p);
                    m->normals.push_back(n);
                    // Coordinates are in units of length, not 0 to 1, so a repeating texture keeps
                    // its scale on boxes of different sizes.
                    m->uv.push_back(Vector2(cu, -cv));
                }
            GridIndices(*m, base, static_cast<int>(au.size()) - 1, static_cast<int>(av.size()) - 1);
        }
    }
    return Finish(m, "RoundedBox");
}

// A radius of 0 leaves four vertices per face, 24 in all, with flat normals and sharp edges.
MeshPtr Box(const Vector3& size) {
    MeshPtr m = RoundedBox(size, 0.0f, 1);
    m->name = "Box";
    return m;
}

// Assembles 6 inset faces, 12 edge strips and 8 corner triangles, 44 triangles in all. Each piece
// has its own vertices, so the bevels shade flat.
MeshPtr ChamferedBox(const Vector3& size, float bevel) {
    auto m = std::make_shared<Mesh>();
    const Vector3 h = size * 0.5f;
    // Staying just below the smallest half size keeps the inset faces from shrinking to nothing.
    const float b = std::max(0.0f, std::min(bevel, std::min(h.x, std::min(h.y, h.z)) * 0.999f));
    const Vector3 in = h - Vector3(b);
    auto uvOf = [](const Vector3& p, const Vector3& n) {
        // Planar by the face's main direction.
        if (std::fabs(n.y) >= std::fabs(n.x) && std::fabs(n.y) >= std::fabs(n.z))
            return Vector2(p.x, -p.z);
        if (std::fabs(n.x) >= std::fabs(n.z)) return Vector2(p.z, -p.y);
        return Vector2(p.x, -p.y);
    };
    // Cuts a convex polygon into a fan, so the points must go round its outline: four points give
    // 0, 1, 2 and 0, 2, 3. Either direction works, as Finish sets the winding.
    auto poly = [&](std::initializer_list<Vector3> pts, const Vector3& normal) {
        const uint32_t base = static_cast<uint32_t>(m->vertices.size());
        const Vector3 n = glm::normalize(normal);
        for (const Vector3& p : pts) {
            m->vertices.push_back(p);
            m->normals.push_back(n);
            m->uv.push_back(uvOf(p, n));
        }
        for (uint32_t i = 1; i + 1 < pts.size(); ++i)
            m->indices.insert(m->indices.end(), {base, base + i, base + i + 1});
    };
    for (int k = 0; k < 3; ++k) {
        const int u = (k + 1) % 3, v = (k + 2) % 3;
        for (float s : {-1.0f, 1.0f}) {
            // The face, inset by the bevel.
            Vector3 c[4];
            for (int i = 0; i < 4; ++i) {
                c[i][k] = s * h[k];
                // The two conditions walk round the face, (-,-), (+,-), (+,+), (-,+), instead of
                // crossing it.
                c[i][u] = ((i == 1 || i == 2) ? 1.0f : -1.0f) * in[u];
                c[i][v] = (i >= 2 ? 1.0f : -1.0f) * in[v];
            }
            Vector3 n(0);
            n[k] = s;
            poly({c[0], c[1], c[2], c[3]}, n);
            // The cut along each edge shared with the next axis' faces (each edge once).
            for (float t : {-1.0f, 1.0f}) {
                // Pairing each axis with the next one covers x-y, y-z and z-x, with four sign
                // combinations each, so the 12 edges come up once. The a points lie on the face of
                // k and the b points on the face of u.
                Vector3 a0, a1, b0, b1, en(0);
                a0[k] = a1[k] = s * h[k];
                a0[u] = a1[u] = t * in[u];
                a0[v] = -in[v];
                a1[v] = in[v];
                b0[k] = b1[k] = s * in[k];
                b0[u] = b1[u] = t * h[u];
                b0[v] = -in[v];
                b1[v] = in[v];
                en[k] = s;
                en[u] = t;
                poly({a0, a1, b1, b0}, en);
            }
        }
    }
    // Corners: one triangle each.
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                const Vector3 sg(sx, sy, sz);
                poly({sg * Vector3(h.x, in.y, in.z), sg * Vector3(in.x, h.y, in.z),
                      sg * Vector3(in.x, in.y, h.z)},
                     sg);
            }
    return Finish(m, "ChamferedBox");
}

// The top lies at y = 0 and the body hangs below it, hence the shift by half the thickness.
MeshPtr BevelledTile(float width, float depth, float thickness, float bevel) {
    MeshPtr box = ChamferedBox(Vector3(width, thickness, depth), bevel);
    auto m = std::make_shared<Mesh>();
    m->Append(*box, glm::translate(Matrix4(1.0f), Vector3(0, -thickness * 0.5f, 0)));
    std::vector<uint32_t> kept;
    // Checking one corner is enough here, because the three corners of a triangle from
    // ChamferedBox share a normal.
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3)
        if (m->normals[m->indices[i]].y > -0.999f)
            kept.insert(kept.end(), {m->indices[i], m->indices[i + 1], m->indices[i + 2]});
    m->indices = std::move(kept);
    // Removing triangles leaves their vertices behind, and those would still count towards the
    // bounds and the upload.
    m->DropUnusedVertices();
    return Finish(m, "BevelledTile");
}

MeshPtr RoundedTile(float width, float depth, float thickness, float radius, int segments) {
    MeshPtr box = RoundedBox(Vector3(width, thickness, depth), radius, segments);
    auto m = std::make_shared<Mesh>();
    m->Append(*box, glm::translate(Matrix4(1.0f), Vector3(0, -thickness * 0.5f, 0)));
    // A tile lies on something: its flat underside is never seen.
    std::vector<uint32_t> kept;
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        bool under = true;
        for (int k = 0; k < 3; ++k) {
            uint32_t v = m->indices[i + k];
            // Here normals vary within a triangle, so all three corners must lie on the bottom and
            // face down. Triangles that run into the rounding are kept.
            under = under && m->vertices[v].y < -thickness + 1e-5f && m->normals[v].y < -0.999f;
        }
        if (!under) kept.insert(kept.end(), {m->indices[i], m->indices[i + 1], m->indices[i + 2]});
    }
    m->indices = std::move(kept);
    m->DropUnusedVertices();
    return Finish(m, "RoundedTile");
}

// Rows run from the top pole down, and each has one vertex more than it has segments: the last
// repeats the first position, so the texture can end at 1 where it also starts at 0. With 16
// segments and 8 rings that makes 17 * 9 = 153 vertices.
MeshPtr Sphere(float radius, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    for (int r = 0; r <= rings; ++r) {
        float theta = Mathf::PI * r / rings;
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.0f * Mathf::PI * s / segments;
            Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                      std::sin(theta) * std::sin(phi));
            m->vertices.push_back(n * radius);
            m->normals.push_back(n);
            m->uv.push_back(
                Vector2(static_cast<float>(s) / segments, static_cast<float>(r) / rings));
        }
    }
    GridIndices(*m, 0, segments, rings);
    // Drop the degenerate triangles at the poles.
    std::vector<uint32_t> kept;
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        const Vector3& a = m->vertices[m->indices[i]];
        const Vector3& b = m->vertices[m->indices[i + 1]];
        const Vector3& c = m->vertices[m->indices[i + 2]];
        if (glm::length(glm::cross(b - a, c - a)) < 1e-9f) continue;
        kept.insert(kept.end(), {m->indices[i], m->indices[i + 1], m->indices[i + 2]});
    }
    m->indices = std::move(kept);
    return Finish(m, "Sphere");
}

namespace {

// A ring of vertices at height y with the given normal, or radial normals when n is zero.
void Ring(Mesh& m, float radius, float y, int segments, const Vector3& n, float sign = 1.0f,
          float angleOffset = 0.0f) {
    // Pushes segments + 1 vertices, the last closing the ring with its own texture coordinate. Two
    // rings pushed one after the other form the two rows that GridIndices expects. A sign of -1
    // turns the radial normals towards the axis.
    for (int s = 0; s <= segments; ++s) {
        float a = angleOffset + 2.0f * Mathf::PI * s / segments;
        Vector3 dir(std::cos(a), 0, std::sin(a));
        m.vertices.push_back(dir * radius + Vector3(0, y, 0));
        m.normals.push_back(glm::length(n) > 0 ? n : dir * sign);
        m.uv.push_back(Vector2(static_cast<float>(s) / segments, y));
    }
}

// A fan round a centre vertex. It adds vertices of its own instead of sharing a wall's rim, so the
// edge between them stays sharp. ny, 1 or -1, decides which way Finish turns the triangles.
void Cap(Mesh& m, float radius, float y, int segments, float ny) {
    const uint32_t centre = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back(Vector3(0, y, 0));
    m.normals.push_back(Vector3(0, ny, 0));
    m.uv.push_back(Vector2(0.5f, 0.5f));
    for (int s = 0; s <= segments; ++s) {
        float a = 2.0f * Mathf::PI * s / segments;
        m.vertices.push_back(Vector3(std::cos(a) * radius, y, std::sin(a) * radius));
        m.normals.push_back(Vector3(0, ny, 0));
        m.uv.push_back(Vector2(0.5f + 0.5f * std::cos(a), 0.5f - 0.5f * std::sin(a)));
    }
    for (int s = 0; s < segments; ++s)
        m.indices.insert(m.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
}

}  // namespace

// Centred on the origin. The two wall rings must be pushed first, as GridIndices is told that they
// start at vertex 0.
MeshPtr Cylinder(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    segments = std::max(3, segments);
    const float h = height * 0.5f;
    Ring(*m, radius, -h, segments, Vector3(0));
    Ring(*m, radius, h, segments, Vector3(0));
    GridIndices(*m, 0, segments, 1);
    Cap(*m, radius, h, segments, 1.0f);
    Cap(*m, radius, -h, segments, -1.0f);
    return Finish(m, "Cylinder");
}

// The radius reaches to the middle of the tube: with 2 and 0.5 the ring spans from 1.5 to 2.5.
// Angle a runs round the ring and b round the tube, and both repeat their first position at the
// end for the texture seam.
MeshPtr Torus(float radius, float tube, int segments, int sides) {
    auto m = std::make_shared<Mesh>();
    segments = std::max(3, segments);
    sides = std::max(3, sides);
    for (int j = 0; j <= sides; ++j) {
        float b = 2.0f * Mathf::PI * j / sides;
        for (int i = 0; i <= segments; ++i) {
            float a = 2.0f * Mathf::PI * i / segments;
            Vector3 dir(std::cos(a), 0, std::sin(a));
            Vector3 n = dir * std::cos(b) + Vector3(0, std::sin(b), 0);
            m->vertices.push_back(dir * radius + n * tube);
            m->normals.push_back(n);
            m->uv.push_back(
                Vector2(static_cast<float>(i) / segments, static_cast<float>(j) / sides));
        }
    }
    GridIndices(*m, 0, segments, sides);
    return Finish(m, "Torus");
}

// Stands in x and y and faces -Z. Texture row 0 is at the top edge.
MeshPtr Quad(float width, float height) {
    auto m = std::make_shared<Mesh>();
    const float w = width * 0.5f, h = height * 0.5f;
    m->vertices = {{-w, h, 0}, {w, h, 0}, {-w, -h, 0}, {w, -h, 0}};
    m->normals.assign(4, Vector3(0, 0, -1));
    m->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    m->indices = {0, 1, 3, 0, 3, 2};
    return Finish(m, "Quad");
}

// Lies in x and z, centred and facing up. The cells give inner vertices to move, and at least one
// is made per axis.
MeshPtr Plane(float width, float depth, int cellsX, int cellsZ) {
    auto m = std::make_shared<Mesh>();
    cellsX = std::max(1, cellsX);
    cellsZ = std::max(1, cellsZ);
    for (int j = 0; j <= cellsZ; ++j)
        for (int i = 0; i <= cellsX; ++i) {
            float u = static_cast<float>(i) / cellsX, v = static_cast<float>(j) / cellsZ;
            m->vertices.push_back(Vector3((u - 0.5f) * width, 0, (v - 0.5f) * depth));
            m->normals.push_back(Vector3(0, 1, 0));
            m->uv.push_back(Vector2(u, 1.0f - v));
        }
    GridIndices(*m, 0, cellsX, cellsZ);
    return Finish(m, "Plane");
}

// The top lies at y = 0 and the body reaches down to -height. The hole's radius is expected to
// stay within half the size, or the rings would fold over the outline.
MeshPtr SquareWithHole(float size, float holeRadius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    // Rounds up, so 10 becomes 12 and 4 stays 4. Starting at 45 degrees, a quarter of the steps
    // then leads exactly from one corner to the next.
    segments = std::max(4, (segments + 3) / 4 * 4);  // a multiple of 4 hits the corners
    const float half = size * 0.5f;
    const float offset = Mathf::PI * 0.25f;
    // Top and bottom rings between the circle and the square's outline.
    for (float y : {0.0f, -height}) {
        const Vector3 n(0, y == 0.0f ? 1.0f : -1.0f, 0);
        const uint32_t base = static_cast<uint32_t>(m->vertices.size());
        for (int s = 0; s <= segments; ++s) {
            float a = offset + 2.0f * Mathf::PI * s / segments;
            Vector2 d(std::cos(a), std::sin(a));
            // Dividing by the larger component pushes the direction out to the square: 45 degrees
            // lands on the corner (half, half), and 0 degrees on (half, 0).
            Vector2 outer = d / std::max(std::fabs(d.x), std::fabs(d.y)) * half;
            Vector2 inner = d * holeRadius;
            m->vertices.push_back(Vector3(inner.x, y, inner.y));
            m->vertices.push_back(Vector3(outer.x, y, outer.y));
            m->normals.insert(m->normals.end(), {n, n});
            m->uv.push_back(Vector2(inner.x, -inner.y));
            m->uv.push_back(Vector2(outer.x, -outer.y));
        }
        for (int s = 0; s < segments; ++s) {
            // Vertices alternate between hole and outline, so a and c lie on the hole, b and d on
            // the square.
            uint32_t a = base + 2 * s, b = a + 1, c = a + 2, d = a + 3;
            m->indices.insert(m->indices.end(), {a, b, d, a, d, c});
        }
    }
    // The hole's wall, facing the axis.
    const uint32_t wall = static_cast<uint32_t>(m->vertices.size());
    // The same segments and starting angle as the flat rings put the wall's vertices exactly on
    // the hole's edge, leaving no cracks.
    Ring(*m, holeRadius, 0.0f, segments, Vector3(0), -1.0f, offset);
    Ring(*m, holeRadius, -height, segments, Vector3(0), -1.0f, offset);
    GridIndices(*m, wall, segments, 1);
    // The four outer sides.
    for (int side = 0; side < 4; ++side) {
        Vector3 n = side == 0   ? Vector3(1, 0, 0)
                    : side == 1 ? Vector3(-1, 0, 0)
                    : side == 2 ? Vector3(0, 0, 1)
                                : Vector3(0, 0, -1);
        Vector3 t(n.z, 0, -n.x);  // along the side
        const uint32_t base = static_cast<uint32_t>(m->vertices.size());
        for (float y : {0.0f, -height})
            for (float s : {-1.0f, 1.0f}) {
                m->vertices.push_back(n * half + t * (s * half) + Vector3(0, y, 0));
                m->normals.push_back(n);
                m->uv.push_back(Vector2(s * half, -y));
            }
        m->indices.insert(m->indices.end(), {base, base + 1, base + 3, base, base + 3, base + 2});
    }
    return Finish(m, "SquareWithHole");
}

// An open tube seen from inside, reaching from y = 0 down to -height; the normals of sign -1 make
// Finish turn its triangles towards the axis.
MeshPtr InnerTube(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    segments = std::max(3, segments);
    Ring(*m, radius, 0.0f, segments, Vector3(0), -1.0f);
    Ring(*m, radius, -height, segments, Vector3(0), -1.0f);
    GridIndices(*m, 0, segments, 1);
    return Finish(m, "InnerTube");
}

MeshPtr Disc(float radius, int segments) {
    auto m = std::make_shared<Mesh>();
    Cap(*m, radius, 0.0f, std::max(3, segments), 1.0f);
    return Finish(m, "Disc");
}

// Gives each triangle three vertices of its own with the face normal, so shading breaks at each
// edge; 100 triangles become 300 vertices. The normal comes from the source's winding, so Finish
// leaves that winding as it is.
MeshPtr Faceted(const Mesh& src) {
    auto m = std::make_shared<Mesh>();
    for (size_t i = 0; i + 2 < src.indices.size(); i += 3) {
        uint32_t idx[3] = {src.indices[i], src.indices[i + 1], src.indices[i + 2]};
        Vector3 n = glm::cross(src.vertices[idx[1]] - src.vertices[idx[0]],
                               src.vertices[idx[2]] - src.vertices[idx[0]]);
        float len = glm::length(n);
        n = len > 0 ? n / len : Vector3(0, 1, 0);
        for (uint32_t k : idx) {
            m->indices.push_back(static_cast<uint32_t>(m->vertices.size()));
            m->vertices.push_back(src.vertices[k]);
            m->normals.push_back(n);
            m->uv.push_back(k < src.uv.size() ? src.uv[k] : Vector2(0));
            m->colors.push_back(k < src.colors.size() ? src.colors[k] : Color::White());
        }
    }
    return Finish(m, "Faceted");
}

}  // namespace Meshes
}  // namespace vx
