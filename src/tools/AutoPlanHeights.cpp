#include "tools/AutoPlanHeights.h"

#include <algorithm>
#include <cmath>

#include "level/LevelConstants.h"

using namespace vx;

namespace AutoPlan::Heights {
namespace {

constexpr float kSame = 0.01f;
constexpr float kGravity = 9.81f;
constexpr float kRolling = 5.0f / 7.0f;  // a rolling ball takes 5/7 of a push as speed

// Distance from q to the segment from a to b, which is parallel to an axis.
float SegmentDistance(Vector2 q, Vector2 a, Vector2 b) {
    const Vector2 lo(std::min(a.x, b.x), std::min(a.y, b.y)),
        hi(std::max(a.x, b.x), std::max(a.y, b.y));
    const float dx = std::max({lo.x - q.x, 0.0f, q.x - hi.x});
    const float dz = std::max({lo.y - q.y, 0.0f, q.y - hi.y});
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

void CliffDistances(const LevelData& level, Vector2 q, float reach, float& drop, float& face) {
    drop = reach;
    face = reach;
    if (!level.hasHeights) return;
    const float hw = static_cast<float>(level.width) * 0.5f,
                hh = static_cast<float>(level.height) * 0.5f;
    const Cell at = level.CellAt(q.x, q.y);
    const int r = static_cast<int>(std::ceil(reach)) + 1;
    for (int dr = -r; dr <= r; ++dr)
        for (int dc = -r; dc <= r; ++dc) {
            const Cell a{at.col + dc, at.row + dr};
            if (level.At(a) == Tile::Empty) continue;
            // Its right side and its far side: each side between two cells once.
            for (Cell d : {Cell{1, 0}, Cell{0, 1}}) {
                const Cell b{a.col + d.col, a.row + d.row};
                if (level.At(b) == Tile::Empty) continue;
                const auto [a0, a1] = level.EdgeY(a, d);
                const auto [b0, b1] = level.EdgeY(b, {-d.col, -d.row});
                const bool aHigher = a0 > b0 + kSame || a1 > b1 + kSame;
                const bool bHigher = b0 > a0 + kSame || b1 > a1 + kSame;
                if (!aHigher && !bHigher) continue;
                // The side, from its end of lower x or z to its other end.
                const float x = static_cast<float>(a.col) - hw + (d.col ? 1.0f : 0.0f);
                const float z = static_cast<float>(a.row) - hh + (d.row ? 1.0f : 0.0f);
                const Vector2 s0(x, z), s1 = d.col ? Vector2(x, z + 1.0f) : Vector2(x + 1.0f, z);
                const float dist = SegmentDistance(q, s0, s1);
                // q on a's side of the line, or on b's.
                const bool onA = d.col ? q.x < x : q.y < z;
                const bool onHigh = onA ? aHigher : bHigher;
                if (onHigh)
                    drop = std::min(drop, dist);
                else
                    face = std::min(face, dist);
            }
        }
}

bool CanCross(const LevelData& level, Vector2 a, Vector2 b) {
    if (!level.hasHeights) return true;
    const float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.05f)));
    Cell from = level.CellAt(a.x, a.y);
    for (int k = 1; k <= steps; ++k) {
        const Vector2 q = a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps));
        const Cell to = level.CellAt(q.x, q.y);
        if (to == from) continue;
        const int dc = to.col - from.col, dr = to.row - from.row;
        if (std::abs(dc) + std::abs(dr) == 1) {
            if (!level.CanRoll(from, to)) return false;
        } else {
            // Through a corner: both ways round must be open.
            const Cell side1{to.col, from.row}, side2{from.col, to.row};
            if (std::abs(dc) > 1 || std::abs(dr) > 1) return false;
            if (!level.CanRoll(from, side1) || !level.CanRoll(side1, to) ||
                !level.CanRoll(from, side2) || !level.CanRoll(side2, to))
                return false;
        }
        from = to;
    }
    return true;
}

float Grade(const LevelData& level, Vector2 q, Vector2 dir) {
    const Cell c = level.CellAt(q.x, q.y);
    const Slope s = level.SlopeAt(c);
    if (s == Slope::Flat || level.At(c) != Tile::Floor) return 0.0f;
    const Cell up = RiseStep(s);
    return LevelConstants::kStepHeight *
           (static_cast<float>(up.col) * dir.x + static_cast<float>(up.row) * dir.y);
}

Vector2 SlopePull(const LevelData& level, Vector2 q) {
    const Cell c = level.CellAt(q.x, q.y);
    const Slope s = level.SlopeAt(c);
    if (s == Slope::Flat || level.At(c) != Tile::Floor) return Vector2(0.0f);
    const Cell up = RiseStep(s);
    const float g = LevelConstants::kStepHeight;  // rise per unit across the ramp
    // Along the incline the pull is g sin(angle); its part along the ground is that times
    // cos(angle): g * rise / (1 + rise^2).
    const float pull = kRolling * kGravity * g / (1.0f + g * g);
    return Vector2(static_cast<float>(-up.col), static_cast<float>(-up.row)) * pull;
}

}  // namespace AutoPlan::Heights
