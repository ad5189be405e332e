// The board's colliders: the floor with its cliffs, the walls and the fall detector under it.
#include <cmath>
#include <unordered_map>

#include "level/LevelConstants.h"
#include "platform/physics/Collider.h"
#include "scenes/LevelScene.h"
#include "scenes/level/LevelParts.h"
#include "settings/ObjectNames.h"

using namespace vx;
using namespace LevelConstants;

namespace LevelParts {

SceneObject* Make(std::string_view name, SceneObject* parent, const Vector3& levelPos,
                  std::string_view tag) {
    SceneObject* o = SceneObject::Create(std::string(name), parent);
    o->transform()->SetPosition(LevelScene::ToWorld(levelPos));
    if (!tag.empty()) o->SetTag(std::string(tag));
    return o;
}

namespace {

// One triangle mesh of every cell's top, so the ball rolls over cell edges as over one
// surface, and of the cliffs where a tile stands higher than the tile beside it. Corners that
// meet at one height share a vertex.
void BuildFloor(const LevelData& level, SceneObject* board) {
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
    std::unordered_map<uint64_t, uint32_t> shared;
    // The corners at level 0 first, one a grid point, so a flat board needs nothing else.
    for (int row = 0; row <= level.height; ++row)
        for (int col = 0; col <= level.width; ++col)
            vertices.push_back(
                LevelScene::ToWorld(Vector3(static_cast<float>(col) - level.width * 0.5f, 0.0f,
                                            static_cast<float>(row) - level.height * 0.5f)));
    // A board corner at a height: corners on one grid point differ only by height.
    auto corner = [&](int col, int row, float y) {
        if (y == 0.0f) return static_cast<uint32_t>(row * (level.width + 1) + col);
        const auto key = (static_cast<uint64_t>(row * (level.width + 1) + col) << 32) |
                         static_cast<uint32_t>(std::lround(y * 1000.0f));
        auto [it, added] = shared.try_emplace(key, static_cast<uint32_t>(vertices.size()));
        if (added)
            vertices.push_back(
                LevelScene::ToWorld(Vector3(static_cast<float>(col) - level.width * 0.5f, y,
                                            static_cast<float>(row) - level.height * 0.5f)));
        return it->second;
    };
    // A point partway along a cell side, for cliffs whose top and foot cross.
    auto between = [&](const Vector3& a, const Vector3& b, float t) {
        vertices.push_back(a + (b - a) * t);
        return static_cast<uint32_t>(vertices.size() - 1);
    };
    constexpr float kSame = 0.01f;
    for (int row = 0; row < level.height; ++row)
        for (int col = 0; col < level.width; ++col) {
            const Cell cell{col, row};
            const Tile t = level.At(cell);
            if (t == Tile::Empty) continue;
            if (t == Tile::Floor || t == Tile::Wall) {
                uint32_t a = corner(col, row, level.FloorY(cell, 0, 0)),
                         b = corner(col + 1, row, level.FloorY(cell, 1, 0)),
                         c = corner(col + 1, row + 1, level.FloorY(cell, 1, 1)),
                         d = corner(col, row + 1, level.FloorY(cell, 0, 1));
                // Wound so the normal points up (+Y).
                indices.insert(indices.end(), {a, d, c, a, c, b});
            }
            // Cliffs on the sides where this tile's floor is above its neighbour's; a tile
            // beside open space keeps an open edge.
            if (!level.hasHeights) continue;
            for (Cell dir : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
                const Cell next{col + dir.col, row + dir.row};
                if (level.At(next) == Tile::Empty) continue;
                const auto [top0, top1] = level.EdgeY(cell, dir);
                const auto [foot0, foot1] = level.EdgeY(next, {-dir.col, -dir.row});
                const float d0 = top0 - foot0, d1 = top1 - foot1;
                if (d0 <= kSame && d1 <= kSame) continue;
                // The side's two ends, in increasing X or Z, on the grid.
                const int c0 = col + (dir.col > 0 ? 1 : 0), r0 = row + (dir.row > 0 ? 1 : 0);
                const int c1 = dir.col != 0 ? c0 : c0 + 1, r1 = dir.col != 0 ? r0 + 1 : r0;
                const uint32_t ft0 = corner(c0, r0, foot0), ft1 = corner(c1, r1, foot1);
                const uint32_t tp0 = corner(c0, r0, top0), tp1 = corner(c1, r1, top1);
                std::vector<uint32_t> face;
                if (d0 > kSame && d1 > kSame) {
                    face = {ft0, ft1, tp1, tp0};
                } else if (d0 > kSame) {  // the top comes down to the foot partway along
                    face = {ft0, between(vertices[ft0], vertices[ft1], d0 / (d0 - d1)), tp0};
                } else {
                    face = {between(vertices[ft0], vertices[ft1], d0 / (d0 - d1)), ft1, tp1};
                }
                for (size_t i = 1; i + 1 < face.size(); ++i)
                    indices.insert(indices.end(), {face[0], face[i], face[i + 1]});
            }
        }
    SceneObject* floor = Make("Floor", board, Vector3(0), Tags::Wood);
    floor->AddComponent<MeshCollider>()->SetTriangles(std::move(vertices), std::move(indices));
}

void BuildWalls(const LevelData& level, SceneObject* board) {
    for (int row = 0; row < level.height; ++row)
        for (int col = 0; col < level.width; ++col) {
            if (level.At({col, row}) != Tile::Wall) continue;
            Vector3 p = level.CellCentre({col, row});
            SceneObject* w = Make("Wall", board, p + Vector3(0, kWallHeight * 0.5f, 0), Tags::Wood);
            w->AddComponent<BoxCollider>()->size = Vector3(1.0f, kWallHeight, 1.0f);
        }
}

}  // namespace

SceneObject* BuildBoard(const LevelData& level) {
    SceneObject* board = SceneObject::Create("Board");
    BuildFloor(level, board);
    BuildWalls(level, board);
    SceneObject* fall =
        Make(Tags::DetectorCaida, nullptr, Vector3(0, kFallDetectorDepth, 0), Tags::DetectorCaida);
    Trigger<BoxCollider>(fall)->size =
        Vector3(level.width + kFallDetectorBorder, 1.0f, level.height + kFallDetectorBorder);
    return board;
}

}  // namespace LevelParts
