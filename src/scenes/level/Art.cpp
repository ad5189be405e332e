// The level's art: the board floats in space: a wooden parquet on a thick base, walls of
// darker wood, round holes and the glowing goal cut through it, water pools, gold coins, a
// violet power-up gem, the ball with its shadow and halo, a sun with a shadow map, and a
// camera rig that frames the whole board for the screen and sways with the tilt.
#include <array>
#include <optional>

#include "art/BoardTextures.h"
#include "ball/Billboard.h"
#include "ball/BoardFollowCamera.h"
#include "ball/CameraMovement.h"
#include "ball/sombraBola.h"
#include "ball/spriteBola.h"
#include "level/LevelConstants.h"
#include "level/SpinCoin.h"
#include "level/StageThemes.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Framing.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Textures.h"
#include "scenes/LevelScene.h"
#include "scenes/level/LevelParts.h"
#include "settings/ObjectNames.h"
#include "shop/MaterialManager.h"

using namespace vx;
using namespace LevelConstants;
using LevelScene::ToWorld;

namespace LevelParts {
namespace {

constexpr float kTileThickness = 0.14f;
constexpr float kBaseThickness = 0.3f;
constexpr float kHoleRadius = 0.36f;
constexpr float kWaterLevel = -0.11f;
constexpr int kHoleSides = 24;
// A board larger than kWholeBoardColumns x kWholeBoardRows shows a window of this size.
constexpr int kWindowColumns = 10, kWindowRows = 16;
constexpr float kGoalBeamHeight = 0.8f * kWallHeight;

// A five-pointed star in the XZ plane, its middle raised by `height` and its facets flat, so
// the light picks it out of a coin's face as an embossed star.
MeshPtr StarRelief(float outer, float inner, float height) {
    Mesh star;
    Vector3 rim[10];
    for (int i = 0; i < 10; ++i) {
        const float a = Mathf::PI * 0.5f + static_cast<float>(i) * Mathf::PI / 5.0f;
        const float r = i % 2 ? inner : outer;
        rim[i] = Vector3(r * std::cos(a), 0.0f, r * std::sin(a));
    }
    const Vector3 apex(0.0f, height, 0.0f);
    for (int i = 0; i < 10; ++i) {
        Vector3 a = rim[i], b = rim[(i + 1) % 10];
        if (glm::cross(a - apex, b - apex).y < 0.0f) std::swap(a, b);
        for (const Vector3& v : {apex, a, b}) {
            star.indices.push_back(static_cast<uint32_t>(star.vertices.size()));
            star.vertices.push_back(v);
            star.normals.push_back(Vector3(0, 1, 0));
            star.uv.push_back(Vector2(0.5f + v.x, 0.5f + v.z));
            star.colors.push_back(Color::White());
        }
    }
    return Meshes::Faceted(star);
}

// The mesh without its triangles that face downward.
MeshPtr WithoutUnderside(const Mesh& src) {
    auto m = std::make_shared<Mesh>(src);
    std::vector<uint32_t> kept;
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        const Vector3 n = m->normals[m->indices[i]] + m->normals[m->indices[i + 1]] +
                          m->normals[m->indices[i + 2]];
        if (n.y > -0.5f * glm::length(n))
            kept.insert(kept.end(), {m->indices[i], m->indices[i + 1], m->indices[i + 2]});
    }
    m->indices = std::move(kept);
    m->DropUnusedVertices();
    m->MarkChanged();
    return m;
}

// A column's side toward a neighbour cell, as a bit of a mask. Columns stand unturned, so a
// neighbour's direction on the map is a world direction (ToWorld: +col is +Z, +row is -X).
constexpr int kSideCount = 4;
constexpr Cell kSides[kSideCount] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// The mesh without its flat faces that face one of the masked sides (the bevels between
// faces stay: they show in the gaps between tiles).
MeshPtr WithoutSides(const Mesh& src, int mask) {
    auto m = std::make_shared<Mesh>(src);
    std::vector<uint32_t> kept;
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
        bool covered = false;
        for (int k = 0; k < kSideCount && !covered; ++k) {
            if (!(mask & (1 << k))) continue;
            const Vector3 out = ToWorld(Vector3(static_cast<float>(kSides[k].col), 0.0f,
                                                static_cast<float>(kSides[k].row)));
            covered = m->normals[m->indices[i]] == out && m->normals[m->indices[i + 1]] == out &&
                      m->normals[m->indices[i + 2]] == out;
        }
        if (!covered)
            kept.insert(kept.end(), {m->indices[i], m->indices[i + 1], m->indices[i + 2]});
    }
    m->indices = std::move(kept);
    m->DropUnusedVertices();
    m->MarkChanged();
    return m;
}

struct Art {
    MaterialPtr holeInside, goalRim, goalInside, goalCup, goalBeam, water, coin, gem, gemRing, ball;
    MeshPtr floorTile, wallBlock, baseBlock, holeTop, holeBase, holeTube, goalRing, goalTube,
        goalCupDisc, goalBeamTube, waterCell, poolFloor, coinMesh, gemMesh, gemRingMesh, ballMesh;
    SpritePtr shadowSprite, glowSprite, haloSprite;
    // Under a tile of each floor level: the column from the board's underside up to the tile,
    // and for holes and the goal the same with the hole through it and its inside.
    std::array<MeshPtr, kMaxFloorLevel + 1> column, holeColumn, holeColumnTube;
    // The column without the flat sides that neighbouring columns cover, by a mask of
    // SideBit()s: inside a board most columns show their top only.
    std::array<std::array<MeshPtr, 16>, kMaxFloorLevel + 1> coveredColumn;
    // Two chevrons painted on a ramp, pointing up it (+Z), so a slope reads at a glance.
    MeshPtr rampMark;
    MaterialPtr rampPaint;
};

// A chevron of two flat strips, its point at (0, tipZ), wings `span` to each side.
void AddChevron(Mesh& m, float tipZ, float span, float drop, float width) {
    auto strip = [&](Vector2 a, Vector2 b) {
        const Vector2 d = glm::normalize(b - a);
        const Vector2 side = Vector2(-d.y, d.x) * (width * 0.5f);
        const uint32_t base = static_cast<uint32_t>(m.vertices.size());
        for (Vector2 p : {a - side, b - side, b + side, a + side}) {
            m.vertices.push_back(Vector3(p.x, 0.0f, p.y));
            m.normals.push_back(Vector3(0, 1, 0));
            m.uv.push_back(Vector2(0));
        }
        m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    };
    const Vector2 tip(0.0f, tipZ);
    strip(Vector2(-span, tipZ - drop), tip);
    strip(tip, Vector2(span, tipZ - drop));
}

MaterialPtr NewMaterial(const char* name, Color color, float smoothness = 0.3f) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    m->smoothness = smoothness;
    return m;
}

// Made once: every level shares the meshes, textures and materials.
const Art& LevelArt() {
    static const Art art = [] {
        Art a;
        a.holeInside = NewMaterial("HoleInside", Color(0.06f, 0.045f, 0.04f), 0.1f);
        a.goalRim = NewMaterial("GoalRim", Color(0.55f, 1.0f, 0.55f), 0.8f);
        a.goalRim->emission = Color(0.25f, 0.85f, 0.35f);
        a.goalInside = NewMaterial("GoalInside", Color(0.1f, 0.35f, 0.15f), 0.3f);
        a.goalInside->emission = Color(0.05f, 0.3f, 0.12f);
        a.goalInside->doubleSided = true;
        a.goalCup = NewMaterial("GoalCup", Color(0.7f, 1.0f, 0.6f), 0.5f);
        a.goalCup->emission = Color(0.35f, 0.9f, 0.4f);
        a.goalBeam = NewMaterial("GoalBeam", Color(0.45f, 1.0f, 0.55f, 0.45f));
        a.goalBeam->shading = Shading::Unlit;
        a.goalBeam->additive = true;
        a.goalBeam->doubleSided = true;
        a.water = NewMaterial("Water", Color(0.07f, 0.34f, 0.62f, 0.78f), 0.92f);
        a.water->shading = Shading::Water;
        a.water->transparent = true;
        // Less metal than real gold: a metal face mirrors the dark of space and reads brown.
        a.coin = NewMaterial("Gold", Color(1.0f, 0.8f, 0.25f), 0.7f);
        a.coin->metallic = 0.55f;
        a.coin->emission = Color(0.36f, 0.24f, 0.04f);
        a.gem = NewMaterial("Gem", Color(0.80f, 0.50f, 1.0f), 0.9f);
        a.gem->emission = Color(0.45f, 0.16f, 0.80f);
        a.gemRing = NewMaterial("GemRing", Color(1.0f, 0.85f, 0.4f), 0.8f);
        a.gemRing->metallic = 0.8f;
        a.gemRing->emission = Color(0.2f, 0.14f, 0.03f);
        a.ball = NewMaterial("Ball", Color::White(), 0.85f);
        a.ball->texture = Textures::BallSkin(256, Color::FromBytes(36, 118, 232),
                                             Color::FromBytes(235, 64, 64), 5);

        // Tiles and walls stand on their base and the camera is always well above the
        // board, so nothing facing downward is ever seen.
        a.floorTile = WithoutUnderside(*Meshes::BevelledTile(0.96f, 0.96f, kTileThickness, 0.03f));
        a.wallBlock =
            WithoutUnderside(*Meshes::ChamferedBox(Vector3(1.0f, kWallHeight, 1.0f), 0.05f));
        a.baseBlock = WithoutUnderside(*Meshes::Box(Vector3(1.0f, kBaseThickness, 1.0f)));
        // A hole is at most about 70 px across on a phone: 24 sides are smooth there.
        a.holeTop = Meshes::SquareWithHole(0.96f, kHoleRadius, kTileThickness, kHoleSides);
        a.holeBase = Meshes::SquareWithHole(1.0f, kHoleRadius, kBaseThickness, kHoleSides);
        a.holeTube =
            Meshes::InnerTube(kHoleRadius - 0.005f, kTileThickness + kBaseThickness, kHoleSides);
        a.goalRing = Meshes::Torus(kHoleRadius + 0.01f, 0.035f, kHoleSides, 6);
        a.goalTube = Meshes::InnerTube(kHoleRadius - 0.005f, 1.0f, kHoleSides);
        a.goalCupDisc = Meshes::Disc(kHoleRadius, kHoleSides);
        // The beam stays lower than a wall: a taller one, seen from the camera, lies over the
        // wall behind the goal as if the light shone through it. It fades out upward.
        a.goalBeamTube = Meshes::InnerTube(kHoleRadius - 0.02f, kGoalBeamHeight, kHoleSides);
        for (size_t i = 0; i < a.goalBeamTube->vertices.size(); ++i)
            a.goalBeamTube->colors[i] =
                Color(1, 1, 1, a.goalBeamTube->vertices[i].y < -0.5f * kGoalBeamHeight ? 1 : 0);
        a.goalBeamTube->MarkChanged();
        for (int lv = 0; lv <= kMaxFloorLevel; ++lv) {
            const float h = kBaseThickness + static_cast<float>(lv) * kStepHeight;
            a.column[static_cast<size_t>(lv)] =
                lv == 0 ? a.baseBlock
                        : WithoutUnderside(*Meshes::ChamferedBox(Vector3(1.0f, h, 1.0f), 0.02f));
            a.holeColumn[static_cast<size_t>(lv)] =
                lv == 0 ? a.holeBase : Meshes::SquareWithHole(1.0f, kHoleRadius, h, kHoleSides);
            a.holeColumnTube[static_cast<size_t>(lv)] =
                lv == 0 ? a.holeTube
                        : Meshes::InnerTube(kHoleRadius - 0.005f, kTileThickness + h, kHoleSides);
            auto& covered = a.coveredColumn[static_cast<size_t>(lv)];
            for (int mask = 0; mask < 16; ++mask)
                covered[static_cast<size_t>(mask)] =
                    mask == 0 ? a.column[static_cast<size_t>(lv)]
                              : WithoutSides(*a.column[static_cast<size_t>(lv)], mask);
        }
        a.rampMark = std::make_shared<Mesh>();
        AddChevron(*a.rampMark, 0.3f, 0.22f, 0.16f, 0.07f);
        AddChevron(*a.rampMark, 0.0f, 0.22f, 0.16f, 0.07f);
        a.rampMark->OrientToNormals();
        a.rampMark->MarkChanged();
        a.rampPaint = NewMaterial("RampPaint", Color(1.0f, 0.96f, 0.86f), 0.4f);
        a.rampPaint->emission = Color(0.22f, 0.2f, 0.16f);
        a.waterCell = Meshes::Plane(1.0f, 1.0f, 6, 6);
        a.poolFloor = Meshes::Box(Vector3(1.0f, 0.14f, 1.0f));

        // A coin stands on its edge facing +Z: two faces under a rim, an embossed star on
        // each. The rim hides the disc's edge, so the faces need few sides and no band; a
        // coin is at most about 50 px across, where 20 sides of rim read as round.
        const Matrix4 upright = glm::rotate(Matrix4(1.0f), Mathf::PI * 0.5f, Vector3(1, 0, 0));
        const Matrix4 flipped = glm::rotate(Matrix4(1.0f), Mathf::PI, Vector3(1, 0, 0));
        const Matrix4 halfCoin = glm::translate(Matrix4(1.0f), Vector3(0, 0.025f, 0));
        MeshPtr face = Meshes::Disc(0.24f, 12);
        MeshPtr star = StarRelief(0.15f, 0.065f, 0.03f);
        a.coinMesh = std::make_shared<Mesh>();
        for (const Matrix4& side : {upright, upright * flipped}) {
            a.coinMesh->Append(*face, side * halfCoin);
            a.coinMesh->Append(*star, side * halfCoin);
        }
        a.coinMesh->Append(*Meshes::Torus(0.23f, 0.032f, 20, 6), upright);
        a.coinMesh->name = "Coin";
        a.gemMesh = Meshes::Faceted(*Meshes::Sphere(0.23f, 4, 2));
        for (Vector3& v : a.gemMesh->vertices) v.y *= 1.45f;
        a.gemMesh->MarkChanged();
        a.gemRingMesh = Meshes::Torus(0.34f, 0.025f, 24, 6);
        // The ball is at most about 70 px across: 24 by 16 keeps its outline round.
        a.ballMesh = Meshes::Sphere(kBallRadius, 24, 16);

        a.shadowSprite = Textures::SoftDisc(64, 0.7f);
        a.glowSprite = Textures::Glow(64);
        a.haloSprite = Textures::Halo(128, 0.62f, 0.12f);
        return a;
    }();
    return art;
}

// The materials that change with the stage, made once a stage from its theme.
struct BoardLook {
    MaterialPtr floor, base, wall, pool;
};

const BoardLook& LookFor(int levelNumber) {
    static std::array<std::optional<BoardLook>, kStageCount> looks;
    const StageTheme& t = StageThemes::ForLevel(levelNumber);
    std::optional<BoardLook>& look = looks[static_cast<size_t>(t.stage - 1)];
    if (look) return *look;
    BoardLook l;
    l.floor = NewMaterial("Floor", Color::White(), t.gloss);
    l.floor->texture = BoardTextures::For(t.surface, 128, t.floorLight, t.floorDark, 11, 6.0f);
    l.floor->metallic = t.shine * 0.5f;
    l.base = NewMaterial("BoardBase", Color::White(), 0.2f);
    l.base->texture = BoardTextures::For(t.surface, 128, t.baseLight, t.baseDark, 23, 9.0f);
    l.base->metallic = t.shine * 0.5f;
    l.wall = NewMaterial("Wall", Color::White(), std::min(1.0f, t.gloss + 0.05f));
    l.wall->texture = BoardTextures::For(t.surface, 128, t.wallLight, t.wallDark, 37, 6.0f);
    l.wall->metallic = t.shine;
    l.wall->emission = t.glow;
    l.pool = NewMaterial("PoolFloor", Color(0.30f, 0.50f, 0.55f), 0.2f);
    l.pool->texture = l.base->texture;
    look = std::move(l);
    return *look;
}

uint32_t CellHash(int col, int row, uint32_t salt) {
    uint32_t h =
        static_cast<uint32_t>(col) * 73856093u ^ static_cast<uint32_t>(row) * 19349663u ^ salt;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

float CellRandom(int col, int row, uint32_t salt) {
    return static_cast<float>(CellHash(col, row, salt) & 0xFFFF) / 65535.0f;
}

// Appends a piece at a world position, with a tint and its texture shifted so no two
// cells show the same grain.
void Place(Mesh& into, const Mesh& piece, const Vector3& at, float turnDegrees, const Color& tint,
           const Vector2& uvShift) {
    Matrix4 m = glm::translate(Matrix4(1.0f), at) *
                glm::rotate(Matrix4(1.0f), turnDegrees * Mathf::Deg2Rad, Vector3(0, 1, 0));
    into.Append(piece, m, tint, uvShift);
}

// A ramp's tile: the flat tile leaned so it rises one step across the cell towards `rise`.
void PlaceRamp(Mesh& into, const Mesh& piece, const Vector3& at, Cell rise, float turnDegrees,
               const Color& tint, const Vector2& uvShift) {
    const Vector3 w =
        ToWorld(Vector3(static_cast<float>(rise.col), 0.0f, static_cast<float>(rise.row)));
    Matrix4 lean(1.0f);
    lean[0][1] = kStepHeight * w.x;
    lean[2][1] = kStepHeight * w.z;
    into.Append(piece,
                glm::translate(Matrix4(1.0f), at) * lean *
                    glm::rotate(Matrix4(1.0f), turnDegrees * Mathf::Deg2Rad, Vector3(0, 1, 0)),
                tint, uvShift);
}

// The column under a tile of the cell, its top following the cell's floor one tile thickness
// down (a ramp's column is cut along its slope).
void PlaceColumn(Mesh& into, const Mesh& column, const LevelData& level, Cell cell,
                 const Vector2& uvShift, float drop = 0.0f) {
    const float lowTop =
        static_cast<float>(level.LevelAt(cell)) * kStepHeight - kTileThickness - drop;
    const float bottom = -kTileThickness - kBaseThickness - drop;
    Vector3 at = ToWorld(level.CellCentre(cell));
    at.y = (lowTop + bottom) * 0.5f;
    const size_t first = into.vertices.size();
    Place(into, column, at, 0, Color::White(), uvShift);
    if (level.SlopeAt(cell) == Slope::Flat) return;
    const Vector3 corner = level.CellCentre(cell) - Vector3(0.5f, 0.0f, 0.5f);
    const float low = static_cast<float>(level.LevelAt(cell)) * kStepHeight;
    for (size_t i = first; i < into.vertices.size(); ++i) {
        Vector3& v = into.vertices[i];
        if (v.y < lowTop - 0.001f) continue;
        const Vector3 p = LevelScene::FromWorld(v);
        v.y += level.FloorY(cell, Mathf::Clamp01(p.x - corner.x), Mathf::Clamp01(p.z - corner.z)) -
               low;
    }
}

SceneObject* Drawn(const char* name, SceneObject* parent, MeshPtr mesh, MaterialPtr material,
                   bool castShadows = true) {
    SceneObject* o = SceneObject::Create(name, parent);
    auto* r = o->AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
    r->castShadows = castShadows;
    return o;
}

// Whether a flat column under a floor or wall tile of the cell, from the board's underside to
// one tile thickness under its floor, shows nothing of its side toward `next`: the column
// there is as wide, reaches as low and at least as high.
bool SideCovered(const LevelData& level, Cell cell, Cell next) {
    const Tile t = level.At(next);
    const bool full =
        ((t == Tile::Floor || t == Tile::Wall) && level.SlopeAt(next) == Slope::Flat) ||
        t == Tile::Hole || t == Tile::Goal;
    return full && level.LevelAt(next) >= level.LevelAt(cell);
}

// The column under a flat floor or wall tile without the sides its neighbours cover.
const Mesh& ColumnFor(const Art& art, const LevelData& level, Cell cell) {
    const size_t lv = static_cast<size_t>(level.LevelAt(cell));
    if (level.SlopeAt(cell) != Slope::Flat) return *art.column[lv];
    int mask = 0;
    for (int k = 0; k < kSideCount; ++k)
        if (SideCovered(level, cell, {cell.col + kSides[k].col, cell.row + kSides[k].row}))
            mask |= 1 << k;
    return *art.coveredColumn[lv][static_cast<size_t>(mask)];
}

void DrawBoard(const LevelData& level, SceneObject* board) {
    const Art& art = LevelArt();
    const BoardLook& look = LookFor(level.number);
    auto floor = std::make_shared<Mesh>(), base = std::make_shared<Mesh>(),
         walls = std::make_shared<Mesh>(), holes = std::make_shared<Mesh>(),
         water = std::make_shared<Mesh>(), pool = std::make_shared<Mesh>(),
         marks = std::make_shared<Mesh>();
    for (int row = 0; row < level.height; ++row)
        for (int col = 0; col < level.width; ++col) {
            const Cell cell{col, row};
            const Tile t = level.At(cell);
            if (t == Tile::Empty) continue;
            const Vector3 c = ToWorld(level.CellCentre(cell));
            const size_t lv = static_cast<size_t>(level.LevelAt(cell));
            const float shade = 0.9f + 0.16f * CellRandom(col, row, 1);
            const Color tint(shade, shade * (0.97f + 0.05f * CellRandom(col, row, 2)),
                             shade * 0.97f);
            const Vector2 uvShift(CellRandom(col, row, 3), CellRandom(col, row, 4));
            // Parquet: the grain turns from one tile to the next.
            const float turn = (col + row) % 2 ? 90.0f : 0.0f;
            switch (t) {
                case Tile::Floor:
                    if (level.SlopeAt(cell) == Slope::Flat)
                        Place(*floor, *art.floorTile, c, turn, tint, uvShift);
                    else {
                        const Cell rise = RiseStep(level.SlopeAt(cell));
                        PlaceRamp(*floor, *art.floorTile, c, rise, turn, tint, uvShift);
                        // The marks turned to point up the ramp, just over its top.
                        const Vector3 w = ToWorld(Vector3(static_cast<float>(rise.col), 0.0f,
                                                          static_cast<float>(rise.row)));
                        PlaceRamp(*marks, *art.rampMark, c + Vector3(0, 0.004f, 0), rise,
                                  std::atan2(w.x, w.z) * Mathf::Rad2Deg, Color::White(), {});
                    }
                    PlaceColumn(*base, ColumnFor(art, level, cell), level, cell, uvShift);
                    break;
                case Tile::Wall:
                    Place(*walls, *art.wallBlock, c + Vector3(0, kWallHeight * 0.5f, 0), turn, tint,
                          uvShift);
                    PlaceColumn(*base, ColumnFor(art, level, cell), level, cell, uvShift);
                    break;
                case Tile::Hole:
                case Tile::Goal:
                    Place(*floor, *art.holeTop, c, 0, tint, uvShift);
                    Place(*base, *art.holeColumn[lv], c + Vector3(0, -kTileThickness, 0), 0,
                          Color::White(), uvShift);
                    if (t == Tile::Hole)
                        Place(*holes, *art.holeColumnTube[lv], c + Vector3(0, 0.001f, 0), 0,
                              Color::White(), {});
                    break;
                case Tile::Water:
                    Place(*water, *art.waterCell, c + Vector3(0, kWaterLevel, 0), 0, Color::White(),
                          {});
                    Place(*pool, *art.poolFloor, c + Vector3(0, -0.37f, 0), 0, tint, uvShift);
                    PlaceColumn(*base, *art.column[lv], level, cell, uvShift, 0.02f);
                    break;
                case Tile::Empty:
                    break;
            }
        }
    // The flat floor only receives shadows; walls and what stands on the board cast them.
    SceneObject* art3d = SceneObject::Create("BoardArt", board);
    if (!floor->vertices.empty()) Drawn("FloorTiles", art3d, floor, look.floor, false);
    // Raised columns shade the floor below them.
    if (!base->vertices.empty()) Drawn("BoardBase", art3d, base, look.base, level.hasHeights);
    if (!walls->vertices.empty()) Drawn("Walls", art3d, walls, look.wall);
    if (!marks->vertices.empty()) Drawn("RampMarks", art3d, marks, art.rampPaint, false);
    if (!holes->vertices.empty()) Drawn("HoleWalls", art3d, holes, art.holeInside, false);
    if (!pool->vertices.empty()) Drawn("PoolFloor", art3d, pool, look.pool, false);
    if (!water->vertices.empty()) Drawn("Water", art3d, water, art.water, false);

    // The goal: a glowing ring, a lit shaft down to the cup, a beam of light and rising motes.
    const Vector3 g = ToWorld(level.goalPosition);
    SceneObject* goal = SceneObject::Create("GoalArt", art3d);
    goal->transform()->SetPosition(g);
    Drawn("GoalRing", goal, art.goalRing, art.goalRim)
        ->transform()
        ->SetLocalPosition(Vector3(0, 0.005f, 0));
    Drawn("GoalShaft", goal, art.goalTube, art.goalInside, false);
    Drawn("GoalCupTop", goal, art.goalCupDisc, art.goalCup, false)
        ->transform()
        ->SetLocalPosition(Vector3(0, -0.899f, 0));
    Drawn("GoalBeam", goal, art.goalBeamTube, art.goalBeam, false)
        ->transform()
        ->SetLocalPosition(Vector3(0, kGoalBeamHeight, 0));
    SceneObject* motes = SceneObject::Create("GoalMotes", goal);
    auto* ps = motes->AddComponent<ParticleSystem>();
    ps->loop = true;
    ps->emissionRate = 7.0f;
    ps->shape = EmitShape::Box;
    ps->boxSize = Vector3(0.5f, 0.0f, 0.5f);
    ps->startSpeed = 0.35f;
    ps->speedRandomness = 0.5f;
    ps->spread = 0.15f;
    ps->gravity = -0.1f;
    ps->startLifetime = 1.8f;
    ps->lifetimeRandomness = 0.3f;
    ps->startSize = 0.11f;
    ps->endSize = 0.0f;
    ps->startColor = Color(0.65f, 1.0f, 0.6f, 0.9f);
    ps->endColor = Color(0.65f, 1.0f, 0.6f, 0.0f);
    ps->useRealTime = true;
}

void AddGlow(SceneObject* parent, const Color& color, float size) {
    SceneObject* glow = SceneObject::Create("Brillo", parent);
    auto* sr = glow->AddComponent<SpriteRenderer>();
    sr->sprite = LevelArt().glowSprite;
    sr->color = color;
    sr->size = Vector2(size);
    sr->additive = true;
    glow->AddComponent<Billboard>();
}

void DrawItems(const LevelData& level, const Mechanisms& mechanisms) {
    const Art& art = LevelArt();
    for (size_t i = 0; i < level.items.size() && i < mechanisms.items.size(); ++i) {
        SceneObject* o = mechanisms.items[i];
        if (!o) continue;
        switch (level.items[i].kind) {
            case ItemKind::Coin:
                // Its face turned to the camera, whatever the camera's angle.
                Drawn("CaraMoneda", o, art.coinMesh, art.coin)->AddComponent<CoinFace>();
                AddGlow(o, Color(1.0f, 0.8f, 0.3f, 0.4f), 1.0f);
                break;
            case ItemKind::Powerup: {
                o->AddComponent<MeshRenderer>(art.gemMesh, art.gem);
                SceneObject* ring = Drawn("Anillo", o, art.gemRingMesh, art.gemRing);
                ring->transform()->SetLocalRotation(EulerDegrees(70.0f, 0.0f, 0.0f));
                AddGlow(o, Color(0.75f, 0.4f, 1.0f, 0.55f), 1.4f);
                break;
            }
        }
    }
}

void DrawBall(SceneObject* ball) {
    const Art& art = LevelArt();
    ball->AddComponent<MeshRenderer>(art.ballMesh, art.ball);
    // The ball wears the skin chosen in the shop.
    ball->AddComponent<MaterialManager>();
    const Vector3 p = ball->transform()->position();

    // The blob shadow lies on the floor under the ball and follows it down a hole.
    SceneObject* shadow = SceneObject::Create("SombraBola");
    shadow->transform()->SetPosition(p + Vector3(0, -kBallRadius + 0.012f, 0));
    shadow->transform()->SetRotation(EulerDegrees(90.0f, 0.0f, 0.0f));
    auto* sr = shadow->AddComponent<SpriteRenderer>();
    sr->sprite = art.shadowSprite;
    sr->color = Color(0.0f, 0.0f, 0.0f, 0.55f);
    sr->size = Vector2(kBallRadius * 2.4f);
    shadow->AddComponent<sombraBola>();

    // A faint halo keeps the ball readable against the dark of space.
    SceneObject* halo = SceneObject::Create("BrilloBola");
    auto* hr = halo->AddComponent<SpriteRenderer>();
    hr->sprite = art.haloSprite;
    hr->color = Color(0.55f, 0.75f, 1.0f, 0.45f);
    hr->size = Vector2(kBallRadius * 3.3f);
    hr->additive = true;
    halo->AddComponent<spriteBola>()->player = ball->transform();
    halo->transform()->SetPosition(p);
}

SceneObject* DrawSkyLightAndCamera(const LevelData& level, SceneObject* ball) {
    const StageTheme& theme = StageThemes::ForLevel(level.number);
    RenderSettings::ambientSkyColor = theme.ambientSky;
    RenderSettings::ambientGroundColor = theme.ambientGround;
    RenderSettings::ambientIntensity = 1.0f;
    RenderSettings::rimColor = theme.rim;
    RenderSettings::rimStrength = theme.rimStrength;
    StarFieldSettings sky;
    sky.seed = static_cast<uint32_t>(level.number % 4 + 3);
    sky.starCount = theme.stars;
    sky.deepColor = theme.skyDeep;
    sky.horizonColor = theme.skyHorizon;
    sky.haze = theme.haze;
    sky.nebulaColorA = theme.cloudsA;
    sky.nebulaColorB = theme.cloudsB;
    sky.nebulaStrength = theme.clouds;
    // The sky is remade only when it changes: levels of a stage differ only by the seed.
    const StarFieldSettings& now = RenderSettings::starField;
    if (now.seed != sky.seed || now.starCount != sky.starCount || now.deepColor != sky.deepColor ||
        now.horizonColor != sky.horizonColor || now.haze != sky.haze ||
        now.nebulaColorA != sky.nebulaColorA || now.nebulaColorB != sky.nebulaColorB ||
        now.nebulaStrength != sky.nebulaStrength)
        RenderSettings::SetStarField(sky);

    // The sun: high, from the lower left of the screen, so shadows fall up and to the right.
    SceneObject* sun = SceneObject::Create("Sol");
    sun->transform()->LookAt(ToWorld(Vector3(0.85f, -1.0f, 0.6f)));
    auto* light = sun->AddComponent<Light>();
    light->color = theme.sun;
    light->intensity = theme.sunIntensity;
    light->shadows = LightShadows::Soft;
    light->shadowStrength = 0.7f;

    // The rig turns about the board's centre (or, on a board larger than the screen, about
    // the part of it that shows); the camera looks down from the player's side and is placed
    // so that board, or that part, shows on the screen.
    SceneObject* pivot = SceneObject::Create("CameraPivot");
    pivot->AddComponent<CameraMovement>();
    SceneObject* camObj = SceneObject::Create("Main Camera", pivot);
    camObj->SetTag(std::string(Tags::MainCamera));
    auto* cam = camObj->AddComponent<Camera>();
    cam->fieldOfView = 38.0f;
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 200.0f;
    cam->clearFlags = CameraClearFlags::Skybox;
    auto* frame = camObj->AddComponent<FrameBounds>();
    // A board larger than a screen shows a window of it about the ball, and the rig follows
    // the ball; a smaller one shows whole.
    const bool follow = !ShowsWhole(level.width, level.height);
    const float halfX =
        0.5f * static_cast<float>(follow ? std::min(level.width, kWindowColumns) : level.width);
    const float halfZ =
        0.5f * static_cast<float>(follow ? std::min(level.height, kWindowRows) : level.height);
    int highest = 0;
    for (std::uint8_t lv : level.levels) highest = std::max(highest, static_cast<int>(lv));
    Bounds b;
    b.Encapsulate(ToWorld(Vector3(-halfX, -kTileThickness - kBaseThickness, -halfZ)));
    b.Encapsulate(
        ToWorld(Vector3(halfX, kWallHeight + static_cast<float>(highest) * kStepHeight, halfZ)));
    if (follow) {
        auto* follower = pivot->AddComponent<BoardFollowCamera>();
        follower->target = ball->transform();
        const Vector3 a = ToWorld(
                          Vector3(-level.width * 0.5f + halfX, 0.0f, -level.height * 0.5f + halfZ)),
                      c = ToWorld(
                          Vector3(level.width * 0.5f - halfX, 0.0f, level.height * 0.5f - halfZ));
        follower->lowest = glm::min(a, c);
        follower->highest = glm::max(a, c);
    }
    frame->bounds = b;
    const float pitch = 60.0f * Mathf::Deg2Rad;  // below the horizon
    frame->viewDirection = ToWorld(Vector3(0.0f, -std::sin(pitch), std::cos(pitch)));
    frame->up = Vector3(0, 1, 0);
    frame->margins = FramingMargins{0.03f, 0.03f, 0.10f, 0.05f};
    frame->Refit();
    return camObj;
}

}  // namespace

Template SparkleTemplate(const char* name, int burst, Color color) {
    return Template(name, [name, burst, color](SceneObject* parent) {
        SceneObject* o = SceneObject::Create(name, parent);
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->burstCount = burst;
        ps->startLifetime = 0.6f;
        ps->startSpeed = 2.5f;
        ps->gravity = 4.0f;
        ps->startColor = color;
        ps->endColor = color.WithAlpha(0.0f);
        ps->look = ParticleLook::Star;
        ps->startSize = 0.5f;
        ps->endSize = 0.12f;
        ps->speedRandomness = 0.5f;
        ps->lifetimeRandomness = 0.4f;
        Destroy(o, 1.5f);
        return o;
    });
}

SceneObject* DrawLevel(const LevelData& level, SceneObject* board, const Mechanisms& mechanisms,
                       SceneObject* ball) {
    DrawBoard(level, board);
    DrawItems(level, mechanisms);
    DrawBall(ball);
    return DrawSkyLightAndCamera(level, ball);
}

}  // namespace LevelParts
