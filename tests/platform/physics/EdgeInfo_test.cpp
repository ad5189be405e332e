// The internal-edge table made from each triangle's neighbours matches, entry by entry and in
// order, the one a walk of the mesh's tree makes: contacts on the seams of a board, and so
// every replay, stay as they were.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/EdgeInfo.h"

using namespace vx;
using Tris = std::vector<std::array<Vector3, 3>>;

namespace {

void Quad(Tris& out, Vector3 a, Vector3 b, Vector3 c, Vector3 d, bool otherDiagonal = false) {
    if (otherDiagonal) {
        out.push_back({a, b, d});
        out.push_back({b, c, d});
    } else {
        out.push_back({a, b, c});
        out.push_back({a, c, d});
    }
}

// A grid of cells with the height of each corner from `y`, offset so corners fall on
// cell sides of the neighbour grid and either side of them.
Tris Field(int n, const std::function<float(int, int)>& y, Vector3 offset = Vector3(0)) {
    Tris out;
    auto p = [&](int x, int z) {
        return offset + Vector3(static_cast<float>(x), y(x, z), static_cast<float>(z));
    };
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) Quad(out, p(x, z), p(x, z + 1), p(x + 1, z + 1), p(x + 1, z));
    return out;
}

// Flat tops at two heights in a checkerboard with the cliffs between them: four cliff faces
// meet on each vertical edge.
Tris Checkerboard(int n) {
    Tris out;
    auto h = [](int x, int z) { return (x + z) % 2 ? 0.25f : 0.0f; };
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const float y = h(x, z);
            const float fx = static_cast<float>(x), fz = static_cast<float>(z);
            Quad(out, {fx, y, fz}, {fx, y, fz + 1}, {fx + 1, y, fz + 1}, {fx + 1, y, fz});
            if (x + 1 < n && h(x + 1, z) != y)
                Quad(out, {fx + 1, 0, fz}, {fx + 1, 0.25f, fz}, {fx + 1, 0.25f, fz + 1},
                     {fx + 1, 0, fz + 1});
            if (z + 1 < n && h(x, z + 1) != y)
                Quad(out, {fx, 0, fz + 1}, {fx + 1, 0, fz + 1}, {fx + 1, 0.25f, fz + 1},
                     {fx, 0.25f, fz + 1});
        }
    return out;
}

// A flat floor with boxes standing on some cells, their bottoms split the other way over
// the floor's triangles, as a static batch holds walls on a board.
Tris FloorWithBoxes(int n) {
    Tris out = Field(n, [](int, int) { return 0.0f; });
    for (int z = 1; z < n; z += 3)
        for (int x = 1; x < n; x += 2) {
            const float a = static_cast<float>(x), b = a + 1, c = static_cast<float>(z), d = c + 1;
            const float t = 0.6f;
            Quad(out, {a, 0, c}, {b, 0, c}, {b, 0, d}, {a, 0, d}, true);  // bottom
            Quad(out, {a, t, c}, {a, t, d}, {b, t, d}, {b, t, c});        // top
            Quad(out, {a, 0, c}, {a, t, c}, {b, t, c}, {b, 0, c});
            Quad(out, {a, 0, d}, {b, 0, d}, {b, t, d}, {a, t, d});
            Quad(out, {a, 0, c}, {a, 0, d}, {a, t, d}, {a, t, c});
            Quad(out, {b, 0, c}, {b, t, c}, {b, t, d}, {b, 0, d});
        }
    return out;
}

uint32_t Hash(int x, int z) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// The same corner drawn a little apart in the triangles around it: within the shared-corner
// distance (3e-5) on some corners, beyond it (3e-4) on others, across cell sides of the grid.
Tris Jittered(int n) {
    Tris out = Field(n, [](int x, int z) { return 0.1f * static_cast<float>((x * z) % 3); });
    for (size_t i = 0; i < out.size(); ++i)
        for (size_t k = 0; k < 3; ++k) {
            const uint32_t h = Hash(static_cast<int>(i), static_cast<int>(k));
            const float amount = h % 5 == 0 ? 3e-4f : 3e-5f;
            out[i][k].x += (h & 1 ? amount : -amount);
            out[i][k].z += (h & 2 ? amount : -amount);
        }
    return out;
}

// Slivers, a triangle of no area and a triangle given twice.
Tris Odd() {
    Tris out = Field(4, [](int x, int z) { return 0.05f * static_cast<float>(x + z); });
    out.push_back({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)});
    out.push_back({Vector3(1, 0.05f, 0), Vector3(1, 0.05f, 1e-5f), Vector3(4, 0.2f, 0)});
    out.push_back(out[3]);
    return out;
}

struct Case {
    std::string name;
    Tris triangles;
    bool quick;
};

TEST(EdgeInfo, TheQuickTableIsTheWalkedOne) {
    const std::vector<Case> cases = {
        {"flat grid", Field(12, [](int, int) { return 0.0f; }), true},
        {"slopes, convex and concave",
         Field(10, [](int x, int z) { return 0.01f * static_cast<float>(Hash(x, z) % 40); }), true},
        {"off the grid's cell sides",
         Field(
             8, [](int x, int) { return 0.2f * static_cast<float>(x % 2); },
             Vector3(-3.00001f, 0.5f, -2.99999f)),
         true},
        {"checkerboard cliffs", Checkerboard(9), true},
        {"floor with boxes", FloorWithBoxes(10), true},
        {"corners drawn apart", Jittered(9), true},
        {"slivers and repeats", Odd(), true},
        // Too far out for the grid of corners: the tree is walked, with the same table.
        {"far out",
         Field(
             4, [](int, int) { return 0.0f; }, Vector3(3000.0f, 0, 0)),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const detail::EdgeInfoComparison r = detail::CompareEdgeInfo(c.triangles);
        EXPECT_GT(r.entries, 0u);
        EXPECT_EQ(r.different, 0u);
        EXPECT_EQ(r.quick, c.quick);
    }
}

}  // namespace
