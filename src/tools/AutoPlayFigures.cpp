/*
 * Turns one clear into the numbers behind a level's difficulty score. The constructor works out
 * each fixed cannon's line of fire once. After that, Sample takes the ball's position frame by
 * frame, adds to the distance, lowers the narrowest width and puts nearby hazards and mechanisms
 * into sets, so lingering beside one counts it once. The figures are refreshed at the end of each
 * Sample and can be read at any time. The recorder keeps a reference to the level, which must
 * outlive it.
 */
#include "tools/AutoPlayFigures.h"

#include <algorithm>
#include <cmath>

#include "tools/AutoPlanCannons.h"

namespace {

constexpr int kWidthCap = 9;

bool Rollable(Tile t) {
    return t == Tile::Floor || t == Tile::Goal;
}

bool Hazard(Tile t) {
    return t == Tile::Hole || t == Tile::Water || t == Tile::Empty;
}

// The board is centred on the origin, so half its size shifts a position into cell numbers: on a
// board 10 wide, x = -4.3 becomes 0.7 and column 0. Flooring matters left of the board, where x =
// -5.2 gives column -1; a bare cast would give 0.
Cell CellAt(const LevelData& level, const vx::Vector3& p) {
    return {static_cast<int>(std::floor(p.x + level.width * 0.5f)),
            static_cast<int>(std::floor(p.z + level.height * 0.5f))};
}

}  // namespace

RouteRecorder::RouteRecorder(const LevelData& level)
    : level_(level), fire_(level.mechanisms.size()) {
    // A fixed cannon is met beside its line of fire as well as beside the cannon: the cells
    // it fires over up to the first wall.
    for (size_t m = 0; m < level.mechanisms.size(); ++m) {
        const LevelMechanism& mech = level.mechanisms[m];
        // Aiming cannons have no fixed line, so their entry in fire_ stays empty and Sample tests
        // their sight instead.
        if (mech.kind != MechanismKind::Cannon || mech.aim) continue;
        for (Cell c{mech.cell.col + mech.dir.col, mech.cell.row + mech.dir.row};
             level.Inside(c) && level.At(c) != Tile::Wall;
             c = {c.col + mech.dir.col, c.row + mech.dir.row})
            fire_[m].push_back(c);
    }
}

// The factors multiply: 20 seconds with a narrowest width of 2, 5 hazards and 1 mechanism gives 20
// * 1.5 * 1.4 * 1.15 = 48.3. A width of 0 means none was measured and adds no weight.
float RouteFigures::Difficulty(float seconds) const {
    const float narrow =
        narrowestWidth > 0 ? 1.0f + 1.0f / static_cast<float>(narrowestWidth) : 1.0f;
    return seconds * narrow * (1.0f + 0.08f * static_cast<float>(hazardsPassed)) *
           (1.0f + 0.15f * static_cast<float>(mechanismsUsed));
}

// Each run counts the cell itself and then extends both ways until something unrollable or the
// cap. A corridor one tile wide and twelve long has runs of 9 and 1, so its width is 1.
int RouteRecorder::PathWidth(const LevelData& level, Cell c) {
    if (!Rollable(level.At(c))) return 0;
    auto run = [&](int dc, int dr) {
        int n = 1;
        for (Cell k{c.col + dc, c.row + dr}; n < kWidthCap && Rollable(level.At(k));
             k = {k.col + dc, k.row + dr})
            ++n;
        for (Cell k{c.col - dc, c.row - dr}; n < kWidthCap && Rollable(level.At(k));
             k = {k.col - dc, k.row - dr})
            ++n;
        return n;
    };
    return std::min(run(1, 0), run(0, 1));
}

void RouteRecorder::Sample(const vx::Vector3& p) {
    if (started_) {
        const float dx = p.x - last_.x, dz = p.z - last_.z;
        figures_.routeLength += std::sqrt(dx * dx + dz * dz);
    }
    started_ = true;
    last_ = p;
    const Cell here = CellAt(level_, p);
    const int width = PathWidth(level_, here);
    if (width > 0 && (figures_.narrowestWidth == 0 || width < figures_.narrowestWidth))
        figures_.narrowestWidth = width;
    // Within a tile: the eight cells around the ball and its own, near enough to fall in.
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            const Cell c{here.col + dc, here.row + dr};
            const vx::Vector3 centre = level_.CellCentre(c);
            const float ex = centre.x - p.x, ez = centre.z - p.z;
            // The reach is 1.5 tiles to a cell's centre (2.25 is its square). From the middle of a
            // tile all eight neighbours count, the diagonal ones at 1.41; with the ball 0.4 to the
            // right, the left neighbour at 1.4 still counts but the left diagonals at 1.72 do not.
            if (ex * ex + ez * ez > 2.25f) continue;
            if (Hazard(level_.At(c))) hazards_.insert({c.col, c.row});
            for (size_t m = 0; m < level_.mechanisms.size(); ++m) {
                const LevelMechanism& mech = level_.mechanisms[m];
                const bool covers =
                    mech.cell == c ||
                    std::find(mech.cells.begin(), mech.cells.end(), c) != mech.cells.end() ||
                    std::find(fire_[m].begin(), fire_[m].end(), c) != fire_[m].end();
                if (covers) mechanisms_.insert(m);
            }
        }
    // A cannon that aims costs the player wherever its shots can reach the ball, however far.
    const vx::Vector2 q(p.x, p.z);
    for (size_t m = 0; m < level_.mechanisms.size(); ++m) {
        const LevelMechanism& mech = level_.mechanisms[m];
        // A mechanism already in the set is skipped, which saves repeating the sight test every
        // frame.
        if (mech.kind != MechanismKind::Cannon || !mech.aim || mechanisms_.count(m)) continue;
        if (AutoPlan::Cannons::InSight(level_, mech, q)) mechanisms_.insert(m);
    }
    figures_.hazardsPassed = static_cast<int>(hazards_.size());
    figures_.mechanismsUsed = static_cast<int>(mechanisms_.size());
}
