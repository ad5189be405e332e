#pragma once
// Where a cannon's turret sits, for the level builder and the automated player alike: on a
// floor cell over its centre, on a wall cell in the face it fires out of (`dir`; for an aiming
// cannon the parser picks the face that looks over the board).
#include "level/LevelConstants.h"
#include "level/LevelData.h"

inline bool CannonInWall(const LevelData& level, const LevelMechanism& cannon) {
    return level.At(cannon.cell) == Tile::Wall;
}

// The point the turret turns about, in level coordinates, at the height its shots fly.
inline vx::Vector3 CannonPivot(const LevelData& level, const LevelMechanism& cannon) {
    using namespace LevelConstants;
    vx::Vector3 p = cannon.position + vx::Vector3(0.0f, kBallRadius, 0.0f);
    if (CannonInWall(level, cannon)) {
        const float out = 0.5f + kWallCannonOut;
        p += vx::Vector3(static_cast<float>(cannon.dir.col) * out, 0.0f,
                         static_cast<float>(cannon.dir.row) * out);
    }
    return p;
}
