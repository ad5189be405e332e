#include "tools/AutoPlanCannons.h"

#include <cmath>

#include "level/CannonMount.h"
#include "level/LevelConstants.h"

namespace AutoPlan::Cannons {
namespace {

constexpr float kShotRadius = 0.12f;  // the builder's projectile
constexpr float kStep = 0.05f;
// A shot's force of 100 moves it 2 units a second (the projectile's mass and the step).
constexpr float kSpeedPerForce = 2.0f / 100.0f;

Cell CellAt(const LevelData& level, vx::Vector2 q) {
    return {static_cast<int>(std::floor(q.x + static_cast<float>(level.width) * 0.5f)),
            static_cast<int>(std::floor(q.y + static_cast<float>(level.height) * 0.5f))};
}

bool Clear(const LevelData& level, const LevelMechanism& cannon, vx::Vector2 a, vx::Vector2 b) {
    const vx::Vector2 d = b - a;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const int steps = static_cast<int>(std::ceil(length / kStep));
    for (int i = 1; i < steps; ++i) {
        const Cell c = CellAt(level, a + d * (static_cast<float>(i) / static_cast<float>(steps)));
        if (c == cannon.cell) continue;  // the cannon may stand on a wall
        if (level.At(c) == Tile::Wall) return false;
    }
    return true;
}

}  // namespace

bool InSight(const LevelData& level, const LevelMechanism& cannon, vx::Vector2 q) {
    const vx::Vector3 pivot = CannonPivot(level, cannon);
    const vx::Vector2 from(pivot.x, pivot.z);
    const vx::Vector2 out(static_cast<float>(cannon.dir.col), static_cast<float>(cannon.dir.row));
    vx::Vector2 d = q - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length < 1e-3f) return true;
    d /= length;
    // One set in a wall turns only so far out of it: past that it fires along the limit.
    vx::Vector2 line = out;
    bool fixed = !cannon.aim;
    if (cannon.aim && CannonInWall(level, cannon)) {
        const float limit = LevelConstants::kWallCannonTurnDegrees * vx::Mathf::Deg2Rad;
        if (d.x * out.x + d.y * out.y < std::cos(limit)) {
            const float side = out.x * d.y - out.y * d.x >= 0.0f ? 1.0f : -1.0f;
            const float c = std::cos(limit), s = std::sin(limit) * side;
            line = vx::Vector2(out.x * c - out.y * s, out.x * s + out.y * c);
            fixed = true;
        }
    }
    if (fixed) {
        // Along its line of fire, up to the first wall.
        const vx::Vector2 rel = q - from;
        const float along = rel.x * line.x + rel.y * line.y;
        const float across = std::fabs(rel.x * line.y - rel.y * line.x);
        if (along < 0.0f || across > kShotRadius + LevelConstants::kBallRadius + 0.1f) return false;
        return Clear(level, cannon, from, from + line * along);
    }
    const vx::Vector2 across = vx::Vector2(-d.y, d.x) * (kShotRadius + LevelConstants::kBallRadius);
    return Clear(level, cannon, from, q) || Clear(level, cannon, from + across, q + across) ||
           Clear(level, cannon, from - across, q - across);
}

float ShotSpeed(const LevelMechanism& cannon) {
    return cannon.speed * kSpeedPerForce;
}

}  // namespace AutoPlan::Cannons
