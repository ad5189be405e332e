#pragma once
// One level as its file describes it, already checked: the header values, the tile map and
// every placed item, with the world position of each. The level builder turns this into
// scene objects; tools (the automated player, level generators) read it as it is.
//
// Coordinates. The board lies in the world X-Z plane, Y up. +X is right and +Z is forward,
// away from the player who holds the portrait screen at the bottom edge. One tile is one
// world unit and the top of the floor is at y = 0. The board is centred on the world origin:
// cell (col, row) covers x in [col - W/2, col + 1 - W/2] and z in [row - H/2, row + 1 - H/2]
// for a map W columns wide and H rows long. Column 0 is the left edge; row 0 is the row
// nearest the player, which is the LAST row written in the file. Positions given here are
// cell centres on the floor's top; the builder adds heights over it (ball radius, coin hover).
//
// Heights. Each tile has a floor level, 0 to 9, one level being kStepHeight world units up
// (level 0 is y = 0, so a file without heights is flat at y = 0). A ramp rises one level across
// its tile towards its Slope side; its level is that of its low end. A step of a level is
// higher than the ball's radius, so without a ramp it stops the ball like a wall one way and
// drops it the other.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "level/LevelConstants.h"
#include "platform/core/Math.h"

// What a cell of the map is. Ball start, coins and power-ups stand on Floor.
enum class Tile : std::uint8_t {
    Empty,  // nothing: open space, the ball falls off here
    Floor,  // wooden floor
    Wall,   // a wooden wall block standing on the floor
    Hole,   // floor with a hole the ball can fall through ("holeAttractor")
    Water,  // a water pool ("WaterAttractor")
    Goal,   // the goal hole ("HoleAttractorMeta" and the "DetectorMeta" trigger)
};

struct Cell {
    int col = 0;  // X index, 0 = left edge
    int row = 0;  // Z index, 0 = nearest the player
    bool operator==(const Cell&) const = default;
};

// How a tile's floor lies: flat, or a ramp that rises one level towards that side (north is
// +row, up the screen; east is +col, right).
enum class Slope : std::uint8_t { Flat, North, South, East, West };

// The step from a tile to the side a ramp rises to.
inline Cell RiseStep(Slope s) {
    switch (s) {
        case Slope::North:
            return {0, 1};
        case Slope::South:
            return {0, -1};
        case Slope::East:
            return {1, 0};
        case Slope::West:
            return {-1, 0};
        case Slope::Flat:
            break;
    }
    return {0, 0};
}

// Kinds of items placed on floor cells. Later mechanisms join this list; each kind's
// settings become typed fields of LevelItem, checked by the parser.
enum class ItemKind : std::uint8_t {
    Coin,     // "Moneda", carries SpinCoin
    Powerup,  // "Powerup2x"
};

struct LevelItem {
    ItemKind kind = ItemKind::Coin;
    Cell cell;
    vx::Vector3 position{0.0f};  // cell centre on the floor top
    int line = 0;                // line of the file that placed it (map row or item line)
};

// Mechanisms placed by item lines, with their settings. Fences (lasers, gates) cover a
// straight run of floor cells from `cell` to `to`; buttons drive the fence named by `drives`.
enum class MechanismKind : std::uint8_t {
    Laser,            // a laser fence: solid while on; switched by its buttons or timed
    LaserButton,      // LaserButton, toggles its laser
    LaserSlowButton,  // PlatformMove, one-shot: the laser goes off slowly until a reset
    LaserReset,       // LaserActivatedTrigger: brings the laser and its buttons back
    Gate,             // a gate that sinks into the floor once opened
    GateButton,       // GateOpener, one-shot
    Plate,            // LaserTrigger: holds its gate open while something rests on it
    Plate4,           // LaserFourTrigger: four of them open their gate together
    Box,              // a loose box the ball can push (onto a plate)
    GoalLock,         // HoleLockOpener: the goal stays locked until this button is pressed
    Cannon,           // CannonController, firing along `dir` (or at the ball with aim)
    Barrier,          // an electric barrier, solid and crackling while on
    BarrierSwitch,    // ElectricBarrierActivator, toggles its barrier
    TrapTile,         // ButtonPath: turns its barrier back on, glows red
    SafeTile,         // ButtonPathDummy: glows green
    Platform,         // MovingPlatform over open space, carrying the ball
    MoverButton,      // RingMover, one-shot: starts its platform
    TurnGate,         // a bar that turns a quarter about its cell
    TurnButton,       // Ring4PosMover: each press turns its gate 90 degrees
};

struct LevelMechanism {
    MechanismKind kind = MechanismKind::Laser;
    std::string id;      // fences, platforms, turn gates: the name buttons drive
    std::string drives;  // buttons: the driven mechanism's id
    int target = -1;     // buttons: index of the driven mechanism in LevelData::mechanisms
    Cell cell;
    Cell to;                  // runs: the other end (the same cell for one tile)
    std::vector<Cell> cells;  // runs: every cell covered, from `cell` to `to`
    vx::Vector3 position{0.0f};
    bool startsOn = true;      // lasers, barriers: on at the start
    float onSeconds = 0.0f;    // timed lasers: seconds on, then
    float offSeconds = 0.0f;   //   seconds off, over and over (0: not timed)
    Cell dir{1, 0};            // cannons: firing direction; runs: the step from `cell` to `to`
    bool aim = false;          // cannons: turn towards the ball
    float delay = 1.0f;        // cannons: first shot, seconds
    float rate = 2.0f;         // cannons: seconds between shots
    float speed = 100.0f;      // cannons: projectile force; platforms: units a second
    float pause = 1.0f;        // platforms: seconds standing at each end
    bool autoStart = true;     // platforms: move from the start, or wait for a mover button
    float turnSeconds = 0.5f;  // turn gates: seconds a quarter turn takes
    int order = 0;             // four-plate groups: 1 to 4 in file order
    int line = 0;
};

struct LevelHole {
    Cell cell;
    vx::Vector3 position{0.0f};
    // Where the ball comes back after falling into this hole (or into water when this is
    // the closest hole): a floor cell beside the hole. The builder puts the attractor's
    // second child here.
    Cell respawnCell;
    vx::Vector3 respawnPosition{0.0f};
};

struct LevelWater {
    Cell cell;
    vx::Vector3 position{0.0f};
    int pool = 0;  // water cells that touch side by side share a pool, numbered from 0
};

struct LevelData {
    std::string source;  // file name the level came from, for messages

    // Header.
    int number = 0;            // level number, 1 to 160
    std::string name;          // a short title for people and tools
    int maxTimeFor3Stars = 0;  // whole seconds within which a clear earns three stars
    bool unlocked = false;     // start state of the level-list entry (level 1 starts open)
    bool isInteractable = true;

    // Tile map, row-major from row 0.
    int width = 0;   // columns, along X
    int height = 0;  // rows, along Z
    std::vector<Tile> tiles;
    // Floor level and slope of each tile, row-major like tiles. Open space has the level of
    // what floats over it (a platform's ends), else 0.
    std::vector<std::uint8_t> levels;
    std::vector<Slope> slopes;
    bool hasHeights = false;  // the file has a heights block

    Cell ballStart;
    vx::Vector3 ballStartPosition{0.0f};
    Cell goal;
    vx::Vector3 goalPosition{0.0f};

    // Lists run in file order: top map row first, left to right; listed items after the
    // ones placed by map characters.
    std::vector<LevelHole> holes;
    std::vector<LevelWater> water;
    int waterPools = 0;
    std::vector<LevelItem> items;
    int totalCoins = 0;
    std::vector<LevelMechanism> mechanisms;  // in file order

    bool Inside(Cell c) const {
        return c.col >= 0 && c.row >= 0 && c.col < width && c.row < height;
    }
    // Empty outside the map, so an edge of the map is an open edge.
    Tile At(Cell c) const { return Inside(c) ? tiles[c.row * width + c.col] : Tile::Empty; }
    int LevelAt(Cell c) const {
        return Inside(c) && !levels.empty() ? levels[c.row * width + c.col] : 0;
    }
    Slope SlopeAt(Cell c) const {
        return Inside(c) && !slopes.empty() ? slopes[c.row * width + c.col] : Slope::Flat;
    }
    // The floor's height at a point of a cell, u and v from 0 to 1 across it along +X and +Z.
    float FloorY(Cell c, float u, float v) const {
        float rise = 0.0f;
        switch (SlopeAt(c)) {
            case Slope::North:
                rise = v;
                break;
            case Slope::South:
                rise = 1.0f - v;
                break;
            case Slope::East:
                rise = u;
                break;
            case Slope::West:
                rise = 1.0f - u;
                break;
            case Slope::Flat:
                break;
        }
        return (static_cast<float>(LevelAt(c)) + rise) * LevelConstants::kStepHeight;
    }
    // The cell under a board point (x, z), which may lie outside the map.
    Cell CellAt(float x, float z) const {
        return {static_cast<int>(std::floor(x + static_cast<float>(width) * 0.5f)),
                static_cast<int>(std::floor(z + static_cast<float>(height) * 0.5f))};
    }
    // The floor's height under a board point, as the cell there has it.
    float FloorYAt(float x, float z) const {
        const Cell c = CellAt(x, z);
        return FloorY(c, x + static_cast<float>(width) * 0.5f - static_cast<float>(c.col),
                      z + static_cast<float>(height) * 0.5f - static_cast<float>(c.row));
    }
    // The centre of a cell on its floor's top.
    vx::Vector3 CellCentre(Cell c) const {
        return {static_cast<float>(c.col) + 0.5f - static_cast<float>(width) * 0.5f,
                FloorY(c, 0.5f, 0.5f),
                static_cast<float>(c.row) + 0.5f - static_cast<float>(height) * 0.5f};
    }
    // The floor's height along the side of cell c that faces its neighbour in direction d
    // (a unit step), at both ends of that side in the order of increasing X or Z.
    std::pair<float, float> EdgeY(Cell c, Cell d) const {
        if (d.col != 0) {
            const float u = d.col > 0 ? 1.0f : 0.0f;
            return {FloorY(c, u, 0.0f), FloorY(c, u, 1.0f)};
        }
        const float v = d.row > 0 ? 1.0f : 0.0f;
        return {FloorY(c, 0.0f, v), FloorY(c, 1.0f, v)};
    }
    // Whether the ball can roll from cell a onto its neighbour b (a unit step away): both
    // are ground (not open space or a wall) and b's floor is nowhere above a's along the side
    // they share. Going down a step is one way: the way back is a wall.
    bool CanRoll(Cell a, Cell b) const {
        const Tile ta = At(a), tb = At(b);
        if (ta == Tile::Empty || ta == Tile::Wall || tb == Tile::Empty || tb == Tile::Wall)
            return false;
        const Cell d{b.col - a.col, b.row - a.row};
        const auto [a0, a1] = EdgeY(a, d);
        const auto [b0, b1] = EdgeY(b, {-d.col, -d.row});
        constexpr float kSame = 0.01f;
        return b0 <= a0 + kSame && b1 <= a1 + kSame;
    }
    int Count(ItemKind kind) const {
        int n = 0;
        for (const LevelItem& item : items) n += item.kind == kind ? 1 : 0;
        return n;
    }
};
