// The board's colliders: the floor, the walls and the fall detector under it.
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
// surface.
void BuildFloor(const LevelData& level, SceneObject* board) {
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;
    auto vertexIndex = [&](int col, int row) {
        return static_cast<uint32_t>(row * (level.width + 1) + col);
    };
    for (int row = 0; row <= level.height; ++row)
        for (int col = 0; col <= level.width; ++col)
            vertices.push_back(
                LevelScene::ToWorld(Vector3(static_cast<float>(col) - level.width * 0.5f, 0.0f,
                                            static_cast<float>(row) - level.height * 0.5f)));
    for (int row = 0; row < level.height; ++row)
        for (int col = 0; col < level.width; ++col) {
            Tile t = level.At({col, row});
            if (t != Tile::Floor && t != Tile::Wall) continue;
            uint32_t a = vertexIndex(col, row), b = vertexIndex(col + 1, row),
                     c = vertexIndex(col + 1, row + 1), d = vertexIndex(col, row + 1);
            // Wound so the normal points up (+Y).
            indices.insert(indices.end(), {a, d, c, a, c, b});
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
