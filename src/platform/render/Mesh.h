#pragma once
// Triangle meshes in model space and the procedural shapes the game is built from.
//
// Winding: (b - a) x (c - a) of every triangle points out of the surface. The engine is
// left-handed (+X right, +Y up, +Z into the screen), so front faces appear clockwise on
// screen. Texture coordinates have v = 0 at the top row of a sprite.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace vx {

// Axis-aligned box. A default box is empty and grows with Encapsulate.
struct Bounds {
    Vector3 min{1e30f};
    Vector3 max{-1e30f};

    bool empty() const { return min.x > max.x; }
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return empty() ? Vector3(0) : max - min; }
    Vector3 extents() const { return size() * 0.5f; }
    void Encapsulate(const Vector3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    void Encapsulate(const Bounds& b) {
        if (b.empty()) return;
        Encapsulate(b.min);
        Encapsulate(b.max);
    }
    void Expand(float amount) {
        if (empty()) return;
        min -= Vector3(amount);
        max += Vector3(amount);
    }
    bool Contains(const Vector3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
               p.z <= max.z;
    }
    // The eight corners, for projections.
    void Corners(Vector3 out[8]) const;
    // The box around this box carried by m.
    Bounds Transformed(const Matrix4& m) const;
};

class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;   // one per vertex; RecalculateNormals fills them
    std::vector<Vector2> uv;        // empty: all (0, 0)
    std::vector<Color> colors;      // empty: all white
    std::vector<uint32_t> indices;  // three per triangle

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }

    // Smooth normals from the triangles that share each vertex.
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }

    // Call after changing the arrays: bounds are recomputed and the renderer uploads again.
    void MarkChanged();
    uint64_t version() const { return version_; }

    // Appends other, carried by m (normals by its rotation part), tinted and its texture
    // shifted by uvShift; the bounds grow by the new vertices.
    void Append(const Mesh& other, const Matrix4& m = Matrix4(1.0f),
                const Color& tint = Color::White(), const Vector2& uvShift = Vector2(0));
    // Removes the vertices no triangle uses (after triangles were dropped), the others kept
    // in their order: what is drawn stays the same, with fewer vertices to carry.
    void DropUnusedVertices();
    // Turns every triangle whose winding disagrees with its vertex normals.
    void OrientToNormals();
    // Fills missing uv and colour entries so every array has one entry per vertex.
    void FillMissing();

private:
    Bounds bounds_;
    size_t boundedVertices_ = 0;  // how many vertices bounds_ was last computed over
    uint64_t version_ = 1;
};
using MeshPtr = std::shared_ptr<Mesh>;

// Procedural shapes, centred on the origin unless said otherwise.
namespace Meshes {

MeshPtr Box(const Vector3& size);
// A box with rounded edges and corners of the given radius (at most half the smallest side).
MeshPtr RoundedBox(const Vector3& size, float radius, int segments = 3);
// A box with its edges cut at 45 degrees by `bevel` and flat faces: 44 triangles, for the
// many blocks of a board (cheap on a software rasteriser, crisp highlights on the cuts).
MeshPtr ChamferedBox(const Vector3& size, float bevel);
// A floor tile: a chamfered box whose top face lies at y = 0, without its underside.
MeshPtr BevelledTile(float width, float depth, float thickness, float bevel);
// A floor tile: a flat rounded box whose top face lies at y = 0, without its underside.
MeshPtr RoundedTile(float width, float depth, float thickness, float radius, int segments = 2);
MeshPtr Sphere(float radius, int segments = 32, int rings = 16);
// Upright along Y, caps included.
MeshPtr Cylinder(float radius, float height, int segments = 24);
// A ring around the Y axis: radius to the tube's centre, tube radius.
MeshPtr Torus(float radius, float tube, int segments = 32, int sides = 12);
// In the X-Y plane facing -Z, toward a camera that looks along +Z. uv (0,0) at top left.
MeshPtr Quad(float width, float height);
// In the X-Z plane facing +Y, cut into cells (for waves).
MeshPtr Plane(float width, float depth, int cellsX = 1, int cellsZ = 1);
// A square block with a round hole through it along Y: top face at y = 0, bottom at
// -height, the hole's inner wall included. For holes in a board.
MeshPtr SquareWithHole(float size, float holeRadius, float height, int segments = 32);
// An open tube along Y (inner wall facing the axis) from y = 0 down to -height.
MeshPtr InnerTube(float radius, float height, int segments = 32);
// A flat disc facing +Y.
MeshPtr Disc(float radius, int segments = 32);
// The same surface with a flat normal per triangle (gems, crystals).
MeshPtr Faceted(const Mesh& source);

}  // namespace Meshes

}  // namespace vx
