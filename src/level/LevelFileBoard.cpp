// The map's meaning: ball start and goal, items drawn or listed, holes with their respawn
// points, water pools.
#include <climits>
#include <deque>

#include "level/LevelFileParser.h"

namespace levelparse {

// Gives the recorded rows their meaning on a grid where column 0 is at the left and row 0 is the
// last row written. BuildMap fills the tiles, finds start and goal, adds drawn items and has
// ShapeBoard set the heights before it works out positions. PlaceListedItems then adds the items
// written below the map, PlaceHoles picks a respawn cell beside each hole using the distances from
// WalkingDistances, and PlaceWater groups touching water into pools. Each pass relies on what the
// earlier ones left in level_, and faults are traced back to the text by line and column.
bool Parser::BuildMap() {
    // BlockLine has made sure of at least one row and of equal widths. Sides of at most 64 keep
    // the product at 4096 or less, so the int multiplication cannot overflow.
    level_.width = static_cast<int>(rows_.front().tiles.size());
    level_.height = static_cast<int>(rows_.size());
    level_.tiles.assign(static_cast<std::size_t>(level_.width * level_.height), Tile::Empty);
    // Column -1 means not found yet.
    Cell start{-1, -1}, goal{-1, -1};
    for (int i = 0; i < level_.height; ++i) {
        const MapRow& row = rows_[i];
        // In a map of 3 rows, the first one written (i = 0) becomes row 2 and the last one (i = 2)
        // row 0.
        const int r = level_.height - 1 - i;  // the last row written is row 0
        for (int c = 0; c < level_.width; ++c) {
            const char ch = row.tiles[c];
            const Cell cell{c, r};
            // Tiles are stored row by row from row 0. In a map 7 wide, column 3 of row 2 is at
            // index 2 * 7 + 3 = 17.
            level_.tiles[r * level_.width + c] = TileOf(ch);
            if (ch == 'S' || ch == 'G') {
                // A reference to start or goal, so one check and one assignment serve both
                // letters.
                Cell& seen = ch == 'S' ? start : goal;
                const char* what = ch == 'S' ? "ball start 'S'" : "goal 'G'";
                if (seen.col >= 0)
                    return Fail(row.line, row.column + c,
                                std::string("a second ") + what + " (the first is at line " +
                                    std::to_string(LineOf(seen)) + ", column " +
                                    std::to_string(ColumnOf(seen)) + "); expected exactly one");
                seen = cell;
            } else if (ch == 'c' || ch == 'p') {
                AddItem(ch == 'c' ? ItemKind::Coin : ItemKind::Powerup, cell, row.line);
            }
        }
    }
    if (start.col < 0)
        return Fail(map_.startLine, 1, "the map has no ball start; expected one 'S'");
    if (goal.col < 0) return Fail(map_.startLine, 1, "the map has no goal; expected one 'G'");
    level_.ballStart = start;
    level_.goal = goal;
    // Needs ballStart, which it refuses to have on a ramp, and the tiles. It must run before the
    // positions below, which are taken from the shaped board.
    if (!ShapeBoard()) return false;
    level_.ballStartPosition = level_.CellCentre(start);
    level_.goalPosition = level_.CellCentre(goal);
    // Drawn items got a position while the rows were still being read, before the heights were
    // known, so it is worked out again here.
    for (LevelItem& item : level_.items) item.position = level_.CellCentre(item.cell);
    return true;
}

// Adds an item without checking the cell; callers must have done that. The line is kept so that a
// later item on the same cell can be told where this one was written.
void Parser::AddItem(ItemKind kind, Cell cell, int line) {
    LevelItem item;
    item.kind = kind;
    item.cell = cell;
    item.position = level_.CellCentre(cell);
    item.line = line;
    level_.items.push_back(item);
}

// Checks the items in the order they were written and adds each as it passes, so a later one is
// also tested against earlier listed ones.
bool Parser::PlaceListedItems() {
    for (const ListedItem& li : listed_) {
        const Cell at = li.at;
        const std::string where = std::string(li.atText);
        // In a map 7 wide and 3 high, columns 0 to 6 and rows 0 to 2 are inside, so at=7,0 fails.
        // This comes first because the tests below look at the cell's tile.
        if (!level_.Inside(at))
            return Fail(li.line, li.atColumn,
                        where + " is outside the " + std::to_string(level_.width) + "×" +
                            std::to_string(level_.height) + " map; expected a column from 0 to " +
                            std::to_string(level_.width - 1) + " and a row from 0 to " +
                            std::to_string(level_.height - 1) +
                            " (row 0 is the last row of the map)");
        const Tile tile = level_.At(at);
        if (tile != Tile::Floor)
            return Fail(li.line, li.atColumn,
                        where + " is " + TileWords(tile) +
                            "; expected a floor cell ('.') for "
                            "the " +
                            std::string(li.rule->label));
        // The start is itself a floor tile, so the test above lets it through and it needs its
        // own.
        if (at == level_.ballStart)
            return Fail(li.line, li.atColumn,
                        where + " is the ball start; expected a free floor cell for the " +
                            std::string(li.rule->label));
        for (const LevelItem& other : level_.items)
            if (other.cell == at)
                return Fail(li.line, li.atColumn,
                            where + " already holds a " + ItemWords(other.kind) + " (line " +
                                std::to_string(other.line) + "); expected a free floor cell");
        AddItem(li.rule->kind, at, li.line);
    }
    return true;
}

// Steps over floor from the ball start, for choosing respawn points on the side the
// ball comes from.
std::vector<int> Parser::WalkingDistances() const {
    // INT_MAX marks cells not reached, and stays for floor that the ball cannot get to from the
    // start.
    std::vector<int> dist(level_.tiles.size(), INT_MAX);
    // A breadth-first search: cells leave the queue in order of distance, so the first distance a
    // cell gets is its shortest.
    std::deque<Cell> queue{level_.ballStart};
    dist[level_.ballStart.row * level_.width + level_.ballStart.col] = 0;
    while (!queue.empty()) {
        const Cell c = queue.front();
        queue.pop_front();
        const int d = dist[c.row * level_.width + c.col];
        for (Cell n : {Cell{c.col - 1, c.row}, Cell{c.col + 1, c.row}, Cell{c.col, c.row - 1},
                       Cell{c.col, c.row + 1}}) {
            // At the board's edge n lies outside it. The tile is tested first, and the code counts
            // on At() not answering Floor there, or the index below would be out of range. CanRoll
            // is asked in the direction of travel, from c to n.
            if (level_.At(n) != Tile::Floor || !level_.CanRoll(c, n)) continue;
            int& dn = dist[n.row * level_.width + n.col];
            if (dn != INT_MAX) continue;
            dn = d + 1;
            queue.push_back(n);
        }
    }
    return dist;
}

bool Parser::PlaceHoles() {
    std::vector<int> dist;
    for (int r = level_.height - 1; r >= 0; --r) {  // file order, top row first
        for (int c = 0; c < level_.width; ++c) {
            const Cell cell{c, r};
            if (level_.At(cell) != Tile::Hole) continue;
            // Worked out once, at the first hole, and skipped for levels without holes.
            if (dist.empty()) dist = WalkingDistances();
            // Behind, left, right, ahead: ties go to the cell nearer the player.
            const Cell around[] = {{c, r - 1}, {c - 1, r}, {c + 1, r}, {c, r + 1}};
            const Cell* best = nullptr;
            int bestDist = INT_MAX;
            for (const Cell& n : around) {
                // The ball comes back to rest: never onto a ramp.
                if (level_.At(n) != Tile::Floor || level_.SlopeAt(n) != Slope::Flat) continue;
                const int d = dist[n.row * level_.width + n.col];
                // The first usable neighbour is taken even if its distance is INT_MAX, so a hole
                // beside unreachable floor still gets a respawn cell. The strict '<' keeps the
                // earlier one on a tie: with 4 behind, 3 left, 3 right and 5 ahead, the left cell
                // wins.
                if (!best || d < bestDist) {
                    best = &n;
                    bestDist = d;
                }
            }
            if (!best)
                return Fail(LineOf(cell), ColumnOf(cell),
                            "the hole at " + CellText(cell) +
                                " has no floor beside it for its respawn point; expected "
                                "floor ('.', 'S', 'c' or 'p') left or right of it, in front "
                                "of it or behind it" +
                                (level_.hasHeights ? std::string(", on a flat tile") : ""));
            LevelHole hole;
            hole.cell = cell;
            hole.position = level_.CellCentre(cell);
            hole.respawnCell = *best;
            hole.respawnPosition = level_.CellCentre(*best);
            level_.holes.push_back(hole);
        }
    }
    return true;
}

bool Parser::PlaceWater() {
    // Holds each cell's pool number, with -1 for cells that are not water or not yet visited.
    std::vector<int> pool(level_.tiles.size(), -1);
    for (int r = level_.height - 1; r >= 0; --r) {  // file order, top row first
        for (int c = 0; c < level_.width; ++c) {
            if (level_.At({c, r}) != Tile::Water || pool[r * level_.width + c] >= 0) continue;
            // Tested only when water turns up, so a level without water needs no hole.
            if (level_.holes.empty())
                return Fail(LineOf({c, r}), ColumnOf({c, r}),
                            "water but no hole in the level; expected at least one hole 'O', "
                            "whose respawn point the ball returns to after falling in water");
            // The pool takes the count so far as its number, and the count then goes up by one.
            const int id = level_.waterPools++;
            std::deque<Cell> queue{Cell{c, r}};
            // Cells are marked when they enter the queue, not when they leave it, so none is
            // queued twice.
            pool[r * level_.width + c] = id;
            while (!queue.empty()) {
                const Cell p = queue.front();
                queue.pop_front();
                // Only sides connect: two water cells that touch at a corner belong to different
                // pools.
                for (Cell n : {Cell{p.col - 1, p.row}, Cell{p.col + 1, p.row},
                               Cell{p.col, p.row - 1}, Cell{p.col, p.row + 1}}) {
                    if (level_.At(n) != Tile::Water || pool[n.row * level_.width + n.col] >= 0)
                        continue;
                    pool[n.row * level_.width + n.col] = id;
                    queue.push_back(n);
                }
            }
        }
    }
    // A second sweep, so that level_.water is in the order of the map and not in the order in
    // which the pools were flooded.
    for (int r = level_.height - 1; r >= 0; --r)
        for (int c = 0; c < level_.width; ++c)
            if (pool[r * level_.width + c] >= 0)
                level_.water.push_back(
                    {{c, r}, level_.CellCentre({c, r}), pool[r * level_.width + c]});
    return true;
}

}  // namespace levelparse
