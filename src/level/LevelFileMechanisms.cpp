// Mechanism lines: their settings, the cells they take and which button drives what.
#include <cstdio>
#include <cstdlib>

#include "level/LevelFileParser.h"

namespace levelparse {

// Splits at the first comma, so "3,5" gives column 3 and row 5, and a second comma is left in the
// row text for ParseInt. The halves go straight into out, so after a failure it may hold a
// half-read or out-of-board cell; callers must give up on false. The board test comes last because
// it needs both numbers.
bool Parser::ParseCell(const ListedMechanism& m, const Setting& st, Cell& out) {
    std::size_t comma = st.value.find(',');
    if (comma == std::string_view::npos || !ParseInt(st.value.substr(0, comma), out.col) ||
        !ParseInt(st.value.substr(comma + 1), out.row))
        return Fail(m.line, st.column,
                    Quoted(std::string(st.key) + "=" + std::string(st.value)) +
                        " is not a cell; expected " + std::string(st.key) +
                        "=COLUMN,ROW with whole numbers, e.g. " + std::string(st.key) + "=3,5");
    if (!level_.Inside(out))
        return Fail(m.line, st.column,
                    std::string(st.key) + "=" + CellText(out) + " is outside the " +
                        std::to_string(level_.width) + "×" + std::to_string(level_.height) +
                        " board; expected a column from 0 to " + std::to_string(level_.width - 1) +
                        " and a row from 0 to " + std::to_string(level_.height - 1) +
                        " (row 0 is the last row of the map)");
    return true;
}

// Reads the whole value as one number and writes out only on success, so a caller's default
// survives a failure. The message suggests a value a tenth of the way up the range: 3 for a range
// of 0 to 30.
bool Parser::ParseNumber(const ListedMechanism& m, const Setting& st, float lo, float hi,
                         float& out) {
    char* end = nullptr;
    // strtod needs a terminated string, and a string_view into the middle of a line has no
    // terminator of its own, hence the copy.
    const std::string text(st.value);
    const double v = std::strtod(text.c_str(), &end);
    // Empty text needs its own test: strtod would return 0 with end on the terminator, which would
    // pass wherever lo is 0. A leftover character, as in "2s", fails on *end. The range test is
    // written as a negation so that NaN, which strtod accepts as "nan", fails too.
    if (text.empty() || *end != '\0' || !(v >= lo && v <= hi))
        return Fail(m.line, st.column,
                    Quoted(std::string(st.key) + "=" + text) + " is not a number from " + Trim(lo) +
                        " to " + Trim(hi) + "; expected e.g. " + std::string(st.key) + "=" +
                        Trim(lo + (hi - lo) * 0.1f));
    out = static_cast<float>(v);
    return true;
}

// %g keeps six significant digits and drops trailing zeros, so 0.2f prints as 0.2 and not as its
// longer double value, and 60.0f prints as 60.
std::string Parser::Trim(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// What already stands on a cell, for "expected a free floor cell" messages; empty if free.
std::string Parser::Occupant(Cell c, int skip) const {
    // The tile is tested first, so anything but plain floor is reported by its tile, and the later
    // tests only see floor cells.
    if (level_.At(c) != Tile::Floor) return TileWords(level_.At(c));
    if (c == level_.ballStart) return "the ball start";
    for (const LevelItem& item : level_.items)
        if (item.cell == c) return std::string("a ") + ItemWords(item.kind);
    for (int i = 0; i < static_cast<int>(level_.mechanisms.size()); ++i) {
        // The mechanism being checked is already in the list and would otherwise be found standing
        // on its own cell.
        if (i == skip) continue;
        const LevelMechanism& o = level_.mechanisms[i];
        // A mechanism with a run is matched on each cell of the run below; one without a run has
        // only its single cell to compare.
        if (o.cell == c && o.cells.empty())
            return "a mechanism (line " + std::to_string(o.line) + ")";
        for (Cell f : o.cells)
            if (f == c) return "the " + o.id + " fence (line " + std::to_string(o.line) + ")";
    }
    return {};
}

// Reads a two-word setting: out becomes true for the yes word and false for the no word. The words
// are the caller's, such as on/off or button/auto.
bool Parser::Flag(const ListedMechanism& m, std::string_view key, std::string_view yes,
                  std::string_view no, bool& out) {
    const Setting* st = m.Find(key);
    // A missing setting is no fault. It leaves out untouched, so whatever the caller put there is
    // the default.
    if (!st) return true;
    if (st->value != yes && st->value != no)
        return Fail(m.line, st->column,
                    std::string(key) + "=" + std::string(st->value) + " is not " +
                        std::string(yes) + " or " + std::string(no) + "; expected " +
                        std::string(key) + "=" + std::string(yes) + " or " + std::string(key) +
                        "=" + std::string(no));
    out = st->value == yes;
    return true;
}

// Needs out.cell set and out.to equal to it beforehand, as PlaceMechanisms does. Without to= the
// run is then that one cell, with a direction of 0,0.
bool Parser::ParseRun(const ListedMechanism& m, LevelMechanism& out) {
    const std::string label(m.rule->label);
    if (const Setting* to = m.Find("to"))
        if (!ParseCell(m, *to, out.to)) return false;
    // This can only be true when to= was given, since out.to otherwise equals out.cell; that is
    // why the Find result below is used without a null test.
    if (out.to.col != out.cell.col && out.to.row != out.cell.row)
        return Fail(m.line, m.Find("to")->column,
                    "the " + label + " runs from " + CellText(out.cell) + " to " +
                        CellText(out.to) + "; expected a straight line (the same column or row)");
    // The sign of each difference gives a one-cell step: from 2,4 to 5,4 dc is 1 and dr is 0.
    const int dc = (out.to.col > out.cell.col) - (out.to.col < out.cell.col);
    const int dr = (out.to.row > out.cell.row) - (out.to.row < out.cell.row);
    out.dir = {dc, dr};
    // Both ends are included: 2,4 to 5,4 lists four cells. The end test comes after the push so
    // that a one-cell run still gets its cell. The loop ends only because the line is known to be
    // straight; a slanted one would step past out.to.
    for (Cell c = out.cell;; c = {c.col + dc, c.row + dr}) {
        out.cells.push_back(c);
        if (c == out.to) break;
    }
    // The middle of the run, which for a single cell is its own centre.
    out.position = (level_.CellCentre(out.cell) + level_.CellCentre(out.to)) * 0.5f;
    return true;
}

// Fills the fields that belong to one kind only. It runs after ParseRun, and settings left out
// keep the values already in out unless a case sets its own default.
bool Parser::ParseKindSettings(const ListedMechanism& m, LevelMechanism& out) {
    switch (out.kind) {
        case MechanismKind::Laser:
        case MechanismKind::Barrier:
            if (!Flag(m, "start", "on", "off", out.startsOn)) return false;
            // Each half of cycle= goes through ParseNumber as a setting of its own, copied from
            // the original so that faults still point at its column. A laser given a cycle ends
            // with onSeconds above zero, which LinkButtons reads as needing no button.
            if (const Setting* st = m.Find("cycle")) {
                const std::size_t comma = st->value.find(',');
                Setting on = *st, off = *st;
                on.key = "cycle";
                on.value = st->value.substr(0, comma);
                // Without a comma the first half is the whole text and the second is empty, which
                // ParseNumber rejects, so cycle=2 fails here and needs no test of its own.
                off.value = comma == std::string_view::npos ? std::string_view()
                                                            : st->value.substr(comma + 1);
                if (!ParseNumber(m, on, 0.2f, 60.0f, out.onSeconds) ||
                    !ParseNumber(m, off, 0.2f, 60.0f, out.offSeconds))
                    return Fail(m.line, st->column,
                                "cycle=" + std::string(st->value) +
                                    " is not two numbers of seconds; expected "
                                    "cycle=ON,OFF with each from 0.2 to 60, e.g. cycle=2,1.5");
            }
            return true;
        case MechanismKind::Platform: {
            // ParseRun accepts a missing to= as a one-cell run, so the platform has to insist on
            // it here.
            if (!m.Find("to"))
                return Fail(m.line, m.column,
                            "the platform has no to=; expected the cell where it turns back");
            // Flag's yes word is "button", the opposite of autoStart, so the answer is inverted
            // below. With no start= the platform starts by itself.
            bool button = false;
            if (!Flag(m, "start", "button", "auto", button)) return false;
            out.autoStart = !button;
            out.speed = 1.0f;
            if (const Setting* st = m.Find("speed"))
                if (!ParseNumber(m, *st, 0.2f, 10.0f, out.speed)) return false;
            if (const Setting* st = m.Find("pause"))
                if (!ParseNumber(m, *st, 0.0f, 30.0f, out.pause)) return false;
            return true;
        }
        case MechanismKind::TurnGate:
            if (const Setting* st = m.Find("time"))
                if (!ParseNumber(m, *st, 0.1f, 10.0f, out.turnSeconds)) return false;
            return true;
        case MechanismKind::Cannon:
            return ParseCannon(m, out);
        // The remaining kinds have no settings beyond those PlaceMechanisms reads itself, such as
        // at=, id= and drives=.
        default:
            return true;
    }
}

// Turns the listed lines into level_.mechanisms in three steps. This loop builds each entry from
// its own line, PlaceCells then checks the ground and collisions, and LinkButtons turns names into
// indexes. The last two wait for the full list, so a button may name a mechanism from a later
// line. The first fault ends the whole job.
bool Parser::PlaceMechanisms() {
    for (const ListedMechanism& m : listedMechanisms_) {
        LevelMechanism out;
        out.kind = m.rule->kind;
        out.line = m.line;
        const std::string label(m.rule->label);
        const Setting* at = m.Find("at");
        const Setting* with = m.Find("with");
        if (out.kind == MechanismKind::GoalLock && with) {
            // A lid that opens with a gate: it needs no button of its own.
            if (at)
                return Fail(m.line, at->column,
                            "the goal lock has both at= and with=; expected at= for a lock "
                            "with its own button, or with=GATE for one that opens with a gate");
            // The gate's id goes into drives like a button's target, and LinkButtons resolves it
            // the same way. The lock takes the goal's own cell, which is why PlaceCells passes
            // over it.
            out.drives = std::string(with->value);
            out.cell = level_.goal;
            out.to = out.cell;
            out.position = level_.goalPosition;
            level_.mechanisms.push_back(std::move(out));
            continue;
        }
        if (!at)
            return Fail(m.line, m.column,
                        "the " + label + " has no at=; expected " + std::string(m.rule->keys));
        if (!ParseCell(m, *at, out.cell)) return false;
        // The default end of the run, which ParseRun relies on when there is no to=.
        out.to = out.cell;
        out.position = level_.CellCentre(out.cell);
        if (HasId(out.kind)) {
            const Setting* id = m.Find("id");
            if (!id || id->value.empty())
                return Fail(
                    m.line, m.column,
                    "the " + label + " has no id=; expected a name its button drives, e.g. id=A");
            // Ids must be unique across kinds, not just within one. Only earlier lines are in the
            // list yet, so the later of two equal ids is reported. Mechanisms without an id hold
            // an empty one and cannot match, as an empty id= was refused above.
            for (const LevelMechanism& o : level_.mechanisms)
                if (o.id == id->value)
                    return Fail(m.line, id->column,
                                "id=" + std::string(id->value) + " is taken (line " +
                                    std::to_string(o.line) + "); expected a new name");
            out.id = std::string(id->value);
        }
        if (IsRun(out.kind) && !ParseRun(m, out)) return false;
        if (!ParseKindSettings(m, out)) return false;
        if (IsButton(out.kind)) {
            const Setting* drives = m.Find("drives");
            if (!drives || drives->value.empty())
                return Fail(m.line, m.column,
                            "the " + label + " drives nothing; expected drives=NAME, the id " +
                                "of the " + MechanismWords(DrivenKind(out.kind)) + " it switches");
            // Only the name is kept here; the mechanism it refers to may not have been read yet.
            out.drives = std::string(drives->value);
        }
        if (out.kind == MechanismKind::Cannon) {
            const Tile t = level_.At(out.cell);
            if (t != Tile::Floor && t != Tile::Wall)
                return Fail(m.line, at->column,
                            "the cannon at " + CellText(out.cell) + " stands on " + TileWords(t) +
                                "; expected a floor ('.') or wall ('#') cell of the board");
            // A wall cannon that aims and has no dir= picks its own face. An explicit dir=, a
            // floor cell or aim=no leaves the direction as it is.
            if (t == Tile::Wall && out.aim && !m.Find("dir")) {
                // Set in the face that looks over the most of the board.
                int best = -1;
                // The order settles ties, since only a strictly better count replaces the best:
                // east, then west, north and south.
                for (Cell d : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
                    if (level_.At({out.cell.col + d.col, out.cell.row + d.row}) == Tile::Wall)
                        continue;
                    int seen = 0;
                    for (int r = 0; r < level_.height; ++r)
                        for (int c = 0; c < level_.width; ++c) {
                            const Tile g = level_.At({c, r});
                            const int ahead =
                                (c - out.cell.col) * d.col + (r - out.cell.row) * d.row;
                            // The product is positive for cells on the side that d points to. For
                            // a cannon at 0,4 facing east, cell 3,7 gives 3 and counts, while 0,9
                            // gives 0 and does not. It counts that whole side of the board,
                            // whatever walls stand between.
                            if (ahead > 0 && g != Tile::Wall && g != Tile::Empty) ++seen;
                        }
                    // Starting from -1 lets a free side with nothing to see still be chosen; best
                    // stays negative only if all four neighbours are walls.
                    if (seen > best) {
                        best = seen;
                        out.dir = d;
                    }
                }
                if (best < 0)
                    return Fail(m.line, at->column,
                                "the cannon at " + CellText(out.cell) +
                                    " is walled in on every side; expected a wall cell with "
                                    "a free side to be set in");
            }
            // A shot leaves the mouth half a tile out: a wall right in front stops every one.
            const Cell front{out.cell.col + out.dir.col, out.cell.row + out.dir.row};
            // A cannon on floor that aims may have a wall ahead; one set in a wall, or with a
            // fixed direction, may not. A face picked above already has no wall in front, so this
            // catches given and default directions.
            if (level_.At(front) == Tile::Wall && (t == Tile::Wall || !out.aim))
                return Fail(m.line, at->column,
                            "the cannon at " + CellText(out.cell) + " fires into the wall at " +
                                CellText(front) +
                                "; expected floor or open space on the side it fires to");
        }
        // Checks the gate's own cell and its eight neighbours: for a gate at 4,4, columns 3 to 5
        // and rows 3 to 5. Open space passes, as there is no floor there to cut into.
        if (out.kind == MechanismKind::TurnGate)
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const Cell c{out.cell.col + dc, out.cell.row + dr};
                    if (level_.At(c) == Tile::Wall)
                        return Fail(m.line, at->column,
                                    "the turning gate at " + CellText(out.cell) +
                                        " would sweep the wall at " + CellText(c) +
                                        " as it turns; expected no wall ('#') in the 3×3 tiles "
                                        "round it (its bar is three tiles long)");
                    // Its bar turns level: over a ramp or a step it would cut into the floor.
                    if (level_.At(c) != Tile::Empty &&
                        (level_.SlopeAt(c) != Slope::Flat ||
                         level_.LevelAt(c) != level_.LevelAt(out.cell)))
                        return Fail(m.line, at->column,
                                    "the turning gate at " + CellText(out.cell) +
                                        " would sweep through the floor at " + CellText(c) +
                                        ", which is not flat at its level; expected the 3×3 tiles "
                                        "round it flat at one level");
                }
        level_.mechanisms.push_back(std::move(out));
    }
    // PlaceCells goes first, so a fault of position is reported before a fault of linking.
    return PlaceCells() && LinkButtons();
}

// Every mechanism on free floor; a platform's run over open space ('-'), with floor
// before and after it to get on and off.
bool Parser::PlaceCells() {
    for (int i = 0; i < static_cast<int>(level_.mechanisms.size()); ++i) {
        // This reference stays valid because the loop changes entries but never adds or removes
        // one.
        const LevelMechanism& mm = level_.mechanisms[i];
        if (mm.kind == MechanismKind::GoalLock && !mm.drives.empty()) continue;
        if (mm.kind == MechanismKind::Cannon) {
            // Cannons may stand in walls, so the free-floor test below does not suit them and they
            // are compared only with one another. Looking at earlier entries alone puts the fault
            // on the second cannon's line.
            for (int j = 0; j < i; ++j)
                if (level_.mechanisms[j].kind == MechanismKind::Cannon &&
                    level_.mechanisms[j].cell == mm.cell)
                    return Fail(mm.line, 1,
                                "a second cannon at " + CellText(mm.cell) + " (line " +
                                    std::to_string(level_.mechanisms[j].line) +
                                    "); expected one cannon a cell");
            if (!CheckMechanismGround(mm)) return false;
            continue;
        }
        if (mm.kind == MechanismKind::Platform) {
            // Comes before the ground checks because such a platform has a direction of 0,0: the
            // cells before and after it would be its own cell, needed as open space and floor at
            // once.
            if (mm.cell == mm.to)
                return Fail(mm.line, 1,
                            "the platform from " + CellText(mm.cell) + " to " + CellText(mm.to) +
                                " goes nowhere; expected to= another cell of its column or row");
            for (Cell c : mm.cells)
                if (level_.At(c) != Tile::Empty)
                    return Fail(mm.line, 1,
                                CellText(c) + " is " + TileWords(level_.At(c)) +
                                    "; expected open space ('-') under the platform's way");
            // One step beyond each end: a run from 3,5 to 6,5 needs floor at 2,5 and 7,5.
            const Cell before{mm.cell.col - mm.dir.col, mm.cell.row - mm.dir.row};
            const Cell after{mm.to.col + mm.dir.col, mm.to.row + mm.dir.row};
            for (Cell c : {before, after})
                if (level_.At(c) != Tile::Floor)
                    return Fail(mm.line, 1,
                                "the platform from " + CellText(mm.cell) + " to " +
                                    CellText(mm.to) + " has no floor at " + CellText(c) +
                                    "; expected floor ('.') before and after its way, to "
                                    "get on and off");
            if (level_.SlopeAt(before) != Slope::Flat || level_.SlopeAt(after) != Slope::Flat ||
                level_.LevelAt(before) != level_.LevelAt(after))
                return Fail(mm.line, 1,
                            "the platform from " + CellText(mm.cell) + " to " + CellText(mm.to) +
                                " joins " + CellText(before) + " and " + CellText(after) +
                                ", which are not flat floor at one level; expected both ends "
                                "flat and level, as the platform does not climb");
            // It floats at the level of its ends, over the way it travels.
            for (Cell c : mm.cells)
                level_.levels[c.row * level_.width + c.col] =
                    static_cast<std::uint8_t>(level_.LevelAt(before));
            // ParseRun worked out this middle before the run's cells were given the level of the
            // ends, so it is taken again now. A second reference is needed because mm is const.
            LevelMechanism& platform = level_.mechanisms[i];
            platform.position =
                (level_.CellCentre(platform.cell) + level_.CellCentre(platform.to)) * 0.5f;
            // Platforms skip the occupant test, as their cells have to be open space and Occupant
            // would report those as taken.
            continue;
        }
        if (!CheckMechanismGround(mm)) return false;
        const std::vector<Cell> cells = mm.cells.empty() ? std::vector<Cell>{mm.cell} : mm.cells;
        for (Cell c : cells) {
            // Occupant looks at the whole list, so when two mechanisms clash here the earlier line
            // is reported and the message names the later one.
            const std::string taken = Occupant(c, i);
            if (!taken.empty())
                return Fail(mm.line, 1,
                            CellText(c) + " is " + taken + "; expected free floor ('.') for " +
                                "the " + MechanismWords(mm.kind));
        }
    }
    return true;
}

// Each button drives a mechanism of its kind; each one that needs a button has one.
bool Parser::LinkButtons() {
    // Works in two passes: first every drives name becomes an index in target, then each mechanism
    // with an id is checked against all that point to it. The counts are right only once every
    // target is resolved.
    const int n = static_cast<int>(level_.mechanisms.size());
    for (LevelMechanism& mm : level_.mechanisms) {
        if (mm.drives.empty()) continue;
        const MechanismKind want =
            mm.kind == MechanismKind::GoalLock ? MechanismKind::Gate : DrivenKind(mm.kind);
        // The id and the kind must both match, so a laser button naming a gate is a fault even
        // though the id exists. Unique ids leave at most one match; with none, target keeps its
        // negative start value.
        for (int j = 0; j < n; ++j)
            if (level_.mechanisms[j].id == mm.drives && level_.mechanisms[j].kind == want)
                mm.target = j;
        if (mm.target < 0)
            return Fail(mm.line, 1,
                        "the " + std::string(MechanismWords(mm.kind)) + " drives '" + mm.drives +
                            "', which is not a " + MechanismWords(want) +
                            " of this level; expected the id of a " + MechanismWords(want));
    }
    for (int j = 0; j < n; ++j) {
        const LevelMechanism& driven = level_.mechanisms[j];
        if (driven.id.empty()) continue;
        int drivers = 0, plates4 = 0, toggles = 0, gateButtons = 0;
        for (LevelMechanism& b : level_.mechanisms) {
            if (b.target != j) continue;
            if (b.kind == MechanismKind::GateButton) ++gateButtons;
            // A goal lock follows its gate and does not open it, so it does not count as a driver:
            // a gate with only a lock is still reported as having no button.
            if (b.kind == MechanismKind::GoalLock) continue;
            ++drivers;
            // Numbers the gate's plates 1, 2, 3, 4 in the order of their lines, so moving a plate4
            // line in the file changes its order.
            if (b.kind == MechanismKind::Plate4) b.order = ++plates4;
            if (b.kind == MechanismKind::LaserButton) ++toggles;
        }
        // A laser on a cycle and a platform that starts by itself run without a button. A barrier
        // gets no such exception, even with a cycle.
        const bool needsOne = !(driven.kind == MechanismKind::Laser && driven.onSeconds > 0.0f) &&
                              !(driven.kind == MechanismKind::Platform && driven.autoStart);
        if (needsOne && drivers == 0)
            return Fail(driven.line, 1,
                        "no button drives the " + std::string(MechanismWords(driven.kind)) + " " +
                            driven.id + "; expected a " + ButtonWord(driven.kind) +
                            " line with drives=" + driven.id);
        // Any driver satisfies the test above, but a gate with a lock needs a gate-button among
        // them; one opened by four plates alone is refused.
        for (const LevelMechanism& b : level_.mechanisms)
            if (b.target == j && b.kind == MechanismKind::GoalLock && gateButtons == 0)
                return Fail(b.line, 1,
                            "the goal lock opens with the gate " + driven.id +
                                ", which has no gate-button; expected a gate-button line with "
                                "drives=" +
                                driven.id);
        // Counted apart from drivers, because a trap tile alone would pass the general test and
        // leave the barrier with nothing to turn it off.
        int switches = 0;
        for (const LevelMechanism& b : level_.mechanisms)
            switches += b.target == j && b.kind == MechanismKind::BarrierSwitch ? 1 : 0;
        if (driven.kind == MechanismKind::Barrier && switches == 0)
            return Fail(driven.line, 1,
                        "no barrier-switch drives the barrier " + driven.id +
                            "; expected a barrier-switch line with drives=" + driven.id +
                            " (trap tiles only turn it back on)");
        // None is fine for a gate driven by other buttons; one to three, or more than four, is a
        // fault.
        if (plates4 != 0 && plates4 != 4)
            return Fail(driven.line, 1,
                        "the gate " + driven.id + " has " + std::to_string(plates4) +
                            " plate4 lines; expected four plates for a four-plate gate");
        // A reset zone counts as a driver, so a laser with nothing but a zone passes the earlier
        // test and is caught here.
        for (const LevelMechanism& b : level_.mechanisms)
            if (b.target == j && b.kind == MechanismKind::LaserReset && toggles == 0)
                return Fail(b.line, 1,
                            "the laser reset zone drives " + driven.id +
                                ", which has no laser-button; expected a laser-button line "
                                "with drives=" +
                                driven.id + " for the zone to bring back");
    }
    int locks = 0;
    // Counts both forms of lock, with at= and with with=. The increment runs only for goal locks,
    // and the fault falls on the second one.
    for (const LevelMechanism& mm : level_.mechanisms)
        if (mm.kind == MechanismKind::GoalLock && ++locks > 1)
            return Fail(mm.line, 1,
                        "a second goal-lock; expected one button for the level's one goal");
    return true;
}

// Settings left out keep the defaults in LevelMechanism. PlaceMechanisms uses the resulting
// direction and aim afterwards, and looks up dir= again to tell a given direction from a default
// one.
bool Parser::ParseCannon(const ListedMechanism& m, LevelMechanism& out) {
    if (const Setting* st = m.Find("dir")) {
        // Rows count upwards from the last row of the map, so north is a step of +1 in row.
        if (st->value == "north")
            out.dir = {0, 1};
        else if (st->value == "south")
            out.dir = {0, -1};
        else if (st->value == "east")
            out.dir = {1, 0};
        else if (st->value == "west")
            out.dir = {-1, 0};
        else
            return Fail(m.line, st->column,
                        "dir=" + std::string(st->value) +
                            " is not a direction; expected north (up the screen), south, "
                            "east (right) or west");
    }
    if (const Setting* st = m.Find("aim")) {
        if (st->value != "yes" && st->value != "no")
            return Fail(
                m.line, st->column,
                "aim=" + std::string(st->value) + " is not yes or no; expected aim=yes or aim=no");
        out.aim = st->value == "yes";
    }
    // Only the delay may be zero; rate and speed have lower limits above it.
    if (const Setting* st = m.Find("delay"))
        if (!ParseNumber(m, *st, 0.0f, 60.0f, out.delay)) return false;
    if (const Setting* st = m.Find("rate"))
        if (!ParseNumber(m, *st, 0.2f, 60.0f, out.rate)) return false;
    if (const Setting* st = m.Find("speed"))
        if (!ParseNumber(m, *st, 1.0f, 1000.0f, out.speed)) return false;
    return true;
}

}  // namespace levelparse
