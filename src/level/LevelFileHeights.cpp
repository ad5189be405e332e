// The board's shape from the heights block: a floor level for each tile and the ramps between
// levels. A ramp's level comes from the ground at its low end (a run of ramps rising the same
// way climbs a level a tile), and its high end must meet flat ground one level up, so a file
// never holds a ramp that leads nowhere.
#include "level/LevelFileParser.h"

namespace levelparse {
namespace {

// Gives each tile a floor level and a slope, and refuses boards whose ramps do not join up.
// ShapeBoard, called from BuildMap once tiles and ball start are known, reads the heights rows in
// one sweep and then has ResolveRamp work out each ramp's level from the flat ground below it.
// CheckMechanismGround is a separate test on the finished shape: it holds a mechanism to flat
// tiles of one level. SideWord supplies the directions for the messages.
const char* SideWord(Slope s) {
    switch (s) {
        case Slope::North:
            return "up the screen";
        case Slope::South:
            return "down the screen";
        case Slope::East:
            return "right";
        case Slope::West:
            return "left";
        case Slope::Flat:
            break;
    }
    return "flat";
}

}  // namespace

// Fills levels and slopes, one entry a tile in the same order as tiles. It works in two sweeps:
// the first stores digits and marks ramps, the second gives the ramps their levels.
bool Parser::ShapeBoard() {
    const std::size_t n = level_.tiles.size();
    // Set even without a heights block, so that later code can read both for any tile; the board
    // is then flat at level 0.
    level_.levels.assign(n, 0);
    level_.slopes.assign(n, Slope::Flat);
    if (heights_.startLine == 0) return true;
    level_.hasHeights = true;
    if (heightRows_.size() != rows_.size())
        return Fail(heights_.startLine, 1,
                    "the heights block has " + std::to_string(heightRows_.size()) +
                        " rows but the map has " + std::to_string(rows_.size()) +
                        "; expected one row of heights for each row of the map");
    for (int i = 0; i < level_.height; ++i) {
        const MapRow& row = heightRows_[i];
        const int have = static_cast<int>(row.tiles.size());
        // BlockLine compared the heights rows only with each other, so their width still has to be
        // matched with the map's. The column is the first missing or extra height, whichever
        // applies.
        if (have != level_.width)
            return Fail(row.line, row.column + std::min(have, level_.width),
                        "this row has " + std::to_string(have) + " heights but the map is " +
                            std::to_string(level_.width) + " tiles wide; expected " +
                            std::to_string(level_.width) + ", one a tile");
        const int r = level_.height - 1 - i;
        for (int c = 0; c < level_.width; ++c) {
            const char ch = row.tiles[c];
            const Cell cell{c, r};
            const Tile tile = level_.At(cell);
            const int index = r * level_.width + c;
            const int column = row.column + c;
            if (ch >= '0' && ch <= '9') {
                // A digit is accepted over any tile, even an empty one: '7' - '0' gives level 7.
                level_.levels[index] = static_cast<std::uint8_t>(ch - '0');
                continue;
            }
            // Means no floor, so it is allowed only where the map is empty too. The level stays 0.
            if (ch == '-') {
                if (tile != Tile::Empty)
                    return Fail(row.line, column,
                                "'-' at " + CellText(cell) + ", where the map has " +
                                    TileWords(tile) +
                                    "; expected its floor level ('0' to '9') or a ramp ('^', "
                                    "'v', '>', '<')");
                continue;
            }
            // Anything that is neither a digit nor '-' is treated as a ramp from here on.
            if (tile == Tile::Empty)
                return Fail(row.line, column,
                            "a ramp at " + CellText(cell) +
                                " over nothing ('-' on the map); expected '-' or a level there");
            if (tile != Tile::Floor)
                return Fail(row.line, column,
                            "a ramp at " + CellText(cell) + " under " + TileWords(tile) +
                                "; expected ramps under floor only ('.', 'c' or 'p'), with "
                                "walls, holes, water and the goal on flat tiles");
            // The start counts as floor and so passes the test above.
            if (cell == level_.ballStart)
                return Fail(row.line, column,
                            "the ball start at " + CellText(cell) +
                                " is on a ramp; expected it on a flat tile");
            // The ramp's level remains 0 until the second sweep.
            level_.slopes[index] = SlopeOf(ch);
        }
    }
    // Has to wait until all rows are read, because a ramp may rise from ground that is written
    // further down.
    for (int r = level_.height - 1; r >= 0; --r)  // file order, top row first
        for (int c = 0; c < level_.width; ++c)
            if (level_.SlopeAt({c, r}) != Slope::Flat && !ResolveRamp({c, r})) return false;
    return true;
}

// Sets the level of one ramp tile and checks both its ends. It relies only on slopes and on flat
// ground, not on other ramps' levels, so ramps can be resolved in any order. Take ground at level
// 1, three ramps rising right, then ground at level 4. The middle ramp has one ramp below it, so
// it gets level 1 + 1 = 2 and leads up to 3; the last gets 3 and must meet level 4.
bool Parser::ResolveRamp(Cell cell) {
    const Slope s = level_.SlopeAt(cell);
    // One step towards the high end; subtracting it leads downhill.
    const Cell up = RiseStep(s);
    // Down the run of ramps rising this way to the ground it starts from.
    Cell foot = cell;
    int climbed = 0;
    // Each pass moves one cell the same way, so the walk ends at the edge of the board at the
    // latest, provided At() does not answer Floor there.
    while (level_.SlopeAt({foot.col - up.col, foot.row - up.row}) == s &&
           level_.At({foot.col - up.col, foot.row - up.row}) == Tile::Floor) {
        foot = {foot.col - up.col, foot.row - up.row};
        ++climbed;
    }
    const Cell below{foot.col - up.col, foot.row - up.row};
    const Tile belowTile = level_.At(below);
    const std::string where = "the ramp at " + CellText(foot) + " rising " + SideWord(s);
    // After the loop, a slope here can only be one that rises another way. Holes, water and the
    // goal are accepted as ground, as long as they are flat.
    if (belowTile == Tile::Empty || belowTile == Tile::Wall || level_.SlopeAt(below) != Slope::Flat)
        return Fail(HeightLineOf(foot), HeightColumnOf(foot),
                    where + " joins nothing at its low end: at " + CellText(below) + " is " +
                        (level_.SlopeAt(below) != Slope::Flat && belowTile == Tile::Floor
                             ? std::string("a ramp rising another way")
                             : std::string(TileWords(belowTile))) +
                        "; expected flat ground there that the ramp rises from");
    // The level at the ramp's low edge; its high edge is one higher, and it is that higher one
    // which must stay within the limit below.
    const int low = level_.LevelAt(below) + climbed;
    if (low + 1 > LevelConstants::kMaxFloorLevel)
        return Fail(HeightLineOf(cell), HeightColumnOf(cell),
                    "the ramp at " + CellText(cell) + " rises to level " + std::to_string(low + 1) +
                        "; expected at most level " +
                        std::to_string(LevelConstants::kMaxFloorLevel));
    level_.levels[cell.row * level_.width + cell.col] = static_cast<std::uint8_t>(low);
    const Cell above{cell.col + up.col, cell.row + up.row};
    // The next ramp in the run checks its own high end, so only the last one is compared with flat
    // ground.
    if (level_.SlopeAt(above) == s && level_.At(above) == Tile::Floor) return true;  // climbs on
    const Tile aboveTile = level_.At(above);
    // Stays empty when the high end fits. The tests go from tile to slope to level, so the message
    // names the most basic obstacle.
    std::string found;
    if (aboveTile == Tile::Empty || aboveTile == Tile::Wall)
        found = TileWords(aboveTile);
    else if (level_.SlopeAt(above) != Slope::Flat)
        found = "a ramp rising another way";
    else if (level_.LevelAt(above) != low + 1)
        found = "level " + std::to_string(level_.LevelAt(above));
    if (found.empty()) return true;
    return Fail(HeightLineOf(cell), HeightColumnOf(cell),
                "the ramp at " + CellText(cell) + " rising " + SideWord(s) + " reaches level " +
                    std::to_string(low + 1) + ", but at its high end, " + CellText(above) +
                    ", is " + found + "; expected flat ground at level " + std::to_string(low + 1) +
                    " there");
}

// Tests the ground under a mechanism. One that has no list of cells stands on its single cell,
// which is treated as a run of length one.
bool Parser::CheckMechanismGround(const LevelMechanism& mm) {
    const std::vector<Cell> cells = mm.cells.empty() ? std::vector<Cell>{mm.cell} : mm.cells;
    for (Cell c : cells) {
        if (level_.SlopeAt(c) != Slope::Flat)
            return Fail(mm.line, 1,
                        CellText(c) + " is a ramp; expected flat floor for the " +
                            MechanismWords(mm.kind) + " (mechanisms stand on flat tiles)");
        // Each cell is compared with the first, so levels 2, 2, 3 fail at the third cell. Without
        // a heights block all levels are 0 and this passes.
        if (level_.LevelAt(c) != level_.LevelAt(cells.front()))
            return Fail(mm.line, 1,
                        "the " + std::string(MechanismWords(mm.kind)) + " runs over level " +
                            std::to_string(level_.LevelAt(cells.front())) + " at " +
                            CellText(cells.front()) + " and level " +
                            std::to_string(level_.LevelAt(c)) + " at " + CellText(c) +
                            "; expected one level along its run");
    }
    return true;
}

}  // namespace levelparse
