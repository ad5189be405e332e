// Level files: good data lands in the right cells and world positions, bad data is refused
// with the file, the place and what was expected, and no input crashes the parser.
#include "level/LevelFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// Lines 1-3.
const std::string kHead = "level 1\nname Test\nthree-star-time 20\n";
// Lines 4-8: a 5x3 map, coin at 2,1, ball start at 2,0, goal at 2,2.
const std::string kMap = "map\n#.G.#\n#.c.#\n#.S.#\nend\n";

// For texts that have to be accepted. EXPECT is used because gtest's ASSERT returns nothing and
// cannot stand in a function that returns a value. After a failure the caller gets an empty level
// and goes on.
LevelData MustParse(const std::string& text) {
    LevelFileResult r = LevelFile::Parse(text, "good.txt");
    EXPECT_TRUE(r.ok()) << r.error.ToString();
    return r.ok() ? *r.level : LevelData{};
}

// Compares each axis on its own, so a failure names the coordinate that is off. EXPECT_FLOAT_EQ
// allows a few units of rounding in the last place.
void ExpectNear(vx::Vector3 got, vx::Vector3 want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z);
}

TEST(LevelFileParse, GoodLevelLandsInTheRightCellsAndPositions) {
    const LevelData level = MustParse(R"(# a test level
level 7
name   Pools and Holes    # trailing spaces and comment dropped
three-star-time 30
interactable no

map
-#####-
-#.G.#-
-#~~.#-   # a pool of two
-#.O.#-
..c.p..
---S---
end
coin at=5,1
coin at=1,1
)");
    EXPECT_EQ(level.source, "good.txt");
    EXPECT_EQ(level.number, 7);
    EXPECT_EQ(level.name, "Pools and Holes");
    EXPECT_EQ(level.maxTimeFor3Stars, 30);
    // This is level 7 and the text has no unlocked line, so the default applies.
    EXPECT_FALSE(level.unlocked);  // only level 1 starts open unless the file says so
    EXPECT_FALSE(level.isInteractable);
    ASSERT_EQ(level.width, 7);
    ASSERT_EQ(level.height, 6);

    // The last row written is row 0, nearest the player; the board is centred on the origin.
    EXPECT_EQ(level.ballStart, (Cell{3, 0}));
    // A tile is one unit wide, and a cell's centre is its column minus (width - 1) / 2 and its row
    // minus (height - 1) / 2. For cell 3,0 on the 7 by 6 board that gives x = 3 - 3 = 0 and z = 0
    // - 2.5 = -2.5.
    ExpectNear(level.ballStartPosition, {0.0f, 0.0f, -2.5f});
    EXPECT_EQ(level.goal, (Cell{3, 4}));
    ExpectNear(level.goalPosition, {0.0f, 0.0f, 1.5f});
    ExpectNear(level.CellCentre({0, 5}), {-3.0f, 0.0f, 2.5f});
    // The ball start is kept apart from the tiles; the cell under the 'S' is plain floor. The
    // goal, in contrast, has a tile of its own.
    EXPECT_EQ(level.At({3, 0}), Tile::Floor);
    EXPECT_EQ(level.At({0, 0}), Tile::Empty);
    EXPECT_EQ(level.At({1, 5}), Tile::Wall);
    EXPECT_EQ(level.At({-1, 2}), Tile::Empty);  // beyond the edge is open space
    EXPECT_EQ(level.At({7, 2}), Tile::Empty);
    EXPECT_EQ(level.At({2, 1}), Tile::Floor);  // a coin stands on floor

    ASSERT_EQ(level.holes.size(), 1u);
    EXPECT_EQ(level.holes[0].cell, (Cell{3, 2}));
    ExpectNear(level.holes[0].position, {0.0f, 0.0f, -0.5f});
    // The respawn cell is found by the parser, not written in the file. Here it is the floor
    // behind the hole, one row nearer the player.
    EXPECT_EQ(level.holes[0].respawnCell, (Cell{3, 1}));
    ExpectNear(level.holes[0].respawnPosition, {0.0f, 0.0f, -1.5f});

    ASSERT_EQ(level.water.size(), 2u);
    // waterPools is a count while pool is a number from 0, so the only pool here is number 0.
    EXPECT_EQ(level.waterPools, 1);
    // Water cells come in reading order, from the top row down and from left to right.
    EXPECT_EQ(level.water[0].cell, (Cell{2, 3}));
    EXPECT_EQ(level.water[1].cell, (Cell{3, 3}));
    EXPECT_EQ(level.water[1].pool, 0);

    // Map items in file order, then listed ones.
    ASSERT_EQ(level.items.size(), 4u);
    EXPECT_EQ(level.items[0].kind, ItemKind::Coin);
    EXPECT_EQ(level.items[0].cell, (Cell{2, 1}));
    EXPECT_EQ(level.items[0].line, 12);
    EXPECT_EQ(level.items[1].kind, ItemKind::Powerup);
    ExpectNear(level.items[1].position, {1.0f, 0.0f, -1.5f});
    EXPECT_EQ(level.items[2].cell, (Cell{5, 1}));
    EXPECT_EQ(level.items[2].line, 15);
    EXPECT_EQ(level.items[3].cell, (Cell{1, 1}));
    // One coin from the map and two listed ones; both sources count alike.
    EXPECT_EQ(level.totalCoins, 3);
    EXPECT_EQ(level.Count(ItemKind::Powerup), 1);
}

TEST(LevelFileParse, SeparatePoolsAreNumberedApart) {
    const LevelData level = MustParse(kHead + "map\n~.G.~\n~.O.~\n..S..\nend\n");
    // Two columns of two cells. In reading order the left column holds entries 0 and 2, the right
    // one entries 1 and 3.
    ASSERT_EQ(level.water.size(), 4u);
    // Cells belong to one pool when they touch. The two columns are kept apart by the floor and
    // the hole between them, so there are two.
    EXPECT_EQ(level.waterPools, 2);
    EXPECT_EQ(level.water[0].pool, level.water[2].pool);  // left column, top and below
    EXPECT_NE(level.water[0].pool, level.water[1].pool);
}

// Level 1 is open by default and others are closed, but a line in the file wins in both
// directions: "unlocked no" closes level 1 and "unlocked yes" opens level 9.
TEST(LevelFileParse, LevelOneStartsOpenAndUnlockedCanBeSet) {
    EXPECT_TRUE(MustParse(kHead + kMap).unlocked);
    EXPECT_FALSE(MustParse(kHead + "unlocked no\n" + kMap).unlocked);
    EXPECT_TRUE(MustParse("level 9\nname T\nthree-star-time 5\nunlocked yes\n" + kMap).unlocked);
}

// The respawn cell is the floor next to the hole that takes the fewest steps from the ball start.
// Ties go by a fixed order: behind, left, right, ahead. In the second case the start itself is
// next to the hole, at 0 steps, and beats the side cells, which take 2.
TEST(LevelFileParse, RespawnPointIsTheFloorBesideTheHoleNearestTheWayIn) {
    struct Case {
        const char* what;
        std::string rows;
        Cell respawn;
    };
    // In the last case walls shut the start in, so no distance exists and the fixed order alone
    // decides. Behind lies outside the map and left is a wall, so right, at 4,0, comes before the
    // floor ahead at 3,1.
    const Case cases[] = {
        // Behind and left are both one step from the start: behind wins the tie.
        {"tie goes behind", "#.G.#\n#.O.#\n#S..#\n", {2, 0}},
        // Behind is the goal; the start lies ahead, so the ball comes from there.
        {"nearest by walking", "#.S.#\n#.O.#\n#.G.#\n", {2, 2}},
        // Only left and right, equally far: left.
        {"left before right", "#.S.#\n#.G.#\n#.O.#\n#.#.#\n", {1, 1}},
        // No floor beside the hole can be walked to from the start: the first in order.
        {"unreachable floor", "S#G..\n###O.\n", {4, 0}},
    };
    for (const Case& c : cases) {
        // Each case gives just its rows. The lowest one is row 0, so the cells expected above
        // count upwards from the last string.
        const LevelData level = MustParse(kHead + "map\n" + c.rows + "end\n");
        ASSERT_EQ(level.holes.size(), 1u) << c.what;
        EXPECT_EQ(level.holes[0].respawnCell, c.respawn) << c.what;
        ExpectNear(level.holes[0].respawnPosition, level.CellCentre(c.respawn));
    }
}

TEST(LevelFileParse, WindowsLineEndsTabsAndByteOrderMarkAreAccepted) {
    // Combines the three in one text: a byte order mark before the first word, tabs in front of
    // the rows, and a tab between a row and its comment.
    std::string text = "\xEF\xBB\xBF" + kHead + "map\n\t#.G.#\t# row\n\t#.c.#\n\t#.S.#\nend\n";
    std::string crlf;
    // Puts a carriage return before every line feed. Both branches build a string so that the
    // conditional has a single type.
    for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    const LevelData level = MustParse(crlf);
    // A tab or a carriage return taken for a tile would make the rows wider than 5 or have them
    // refused.
    EXPECT_EQ(level.width, 5);
    EXPECT_EQ(level.totalCoins, 1);
}

// One text that must be refused and the place to be blamed. Lines and columns count from 1. The
// message is compared in part only, so a case pins the words that matter and leaves the rest free.
struct BadCase {
    const char* what;
    std::string text;
    int line;
    int column;
    std::string says;  // part of the message
};

// Refused as a whole, with the file, line and column, and what was wrong.
void ExpectRefused(const BadCase& c) {
    LevelFileResult r = LevelFile::Parse(c.text, "bad.txt");
    // Leaves only this helper, so one text that is wrongly accepted does not stop the rest of its
    // table.
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error.line, c.line) << c.what << ": " << r.error.ToString();
    EXPECT_EQ(r.error.column, c.column) << c.what << ": " << r.error.ToString();
    const std::string prefix =
        "bad.txt:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ";
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the prefix.
    EXPECT_EQ(r.error.ToString().rfind(prefix, 0), 0u) << c.what << ": " << r.error.ToString();
    EXPECT_NE(r.error.message.find(c.says), std::string::npos)
        << c.what << ": " << r.error.ToString();
}

// Each message has to say what is wrong and, where something else was wanted, what was expected,
// so that whoever edits the level can mend it from the message alone.
TEST(LevelFileParse, BadDataNamesTheFileThePlaceAndWhatWasExpected) {
    const BadCase cases[] = {
        // Tiles and rows.
        {"unknown tile", kHead + "map\n#.G.#\n#.Q.#\n#.S.#\nend\n", 6, 3,
         "unknown tile 'Q'; expected one of '.' floor, '-' nothing, '#' wall"},
        {"unprintable tile", kHead + "map\n#.G.#\n#.\xC3.#\n#.S.#\nend\n", 6, 3,
         "unknown tile \\xC3"},
        {"short row", kHead + "map\n#.G.#\n#.#\n#.S.#\nend\n", 6, 4,
         "this row has 3 tiles but the first row has 5; expected every row to have 5"},
        {"long row", kHead + "map\n#.G.#\n#....#\n#.S.#\nend\n", 6, 6,
         "this row has 6 tiles but the first row has 5"},
        {"space in a row", kHead + "map\n#.G.#\n#. .#\n#.S.#\nend\n", 6, 4,
         "after the map row; expected a comment starting with '#'"},
        {"blank line in the map", kHead + "map\n#.G.#\n\n#.S.#\nend\n", 6, 1,
         "blank line inside the map; expected a row of tiles or 'end'"},
        {"map without end", kHead + "map\n#.G.#\n#.S.#\n", 4, 1,
         "the map has no 'end'; expected a line 'end'"},
        {"item line inside the map", kHead + "map\n#.G.#\n#.S.#\n  coin at=1,1\nend\n", 7, 3,
         "'coin' inside the map (it starts at line 4); expected 'end'"},
        {"empty map", kHead + "map\nend\n", 5, 1, "the map has no rows; expected rows"},
        {"second map", kHead + kMap + "map\n", 9, 1,
         "a second map; expected one map per file (the first starts at line 4)"},
        {"end without map", kHead + "end\n", 4, 1, "'end' without a map; expected 'map'"},
        {"map too wide", kHead + "map\n" + std::string(70, '.') + "\nend\n", 5, 65,
         "more than 64 tiles wide; expected at most 64"},
        {"control character", kHead + "na\x01me x\n", 4, 3,
         "unexpected control character \\x01; expected plain text"},
        // What the map must hold.
        {"two ball starts", kHead + "map\n#SG.#\n#...#\n#.S.#\nend\n", 7, 3,
         "a second ball start 'S' (the first is at line 5, column 2); expected exactly one"},
        {"no ball start", kHead + "map\n#.G.#\n#...#\nend\n", 4, 1,
         "the map has no ball start; expected one 'S'"},
        {"two goals", kHead + "map\n#GG.#\n#.S.#\nend\n", 5, 3, "a second goal 'G'"},
        {"no goal", kHead + "map\n#...#\n#.S.#\nend\n", 4, 1,
         "the map has no goal; expected one 'G'"},
        {"hole without floor beside it", kHead + "map\n#.G.#\n#.#.#\n##O##\n#.#S#\nend\n", 7, 3,
         "the hole at 2,1 has no floor beside it for its respawn point; expected floor"},
        {"water without a hole", kHead + "map\n#.G.#\n#~..#\n#.S.#\nend\n", 6, 2,
         "water but no hole in the level; expected at least one hole 'O'"},
        // Header.
        {"no level line", "name T\nthree-star-time 20\n" + kMap, 1, 1,
         "no 'level' line; expected the level number"},
        {"no name", "level 1\nthree-star-time 20\n" + kMap, 1, 1, "no 'name' line; expected"},
        {"no three-star time", "level 1\nname T\n" + kMap, 1, 1,
         "no 'three-star-time' line; expected the whole seconds"},
        {"no map", kHead, 1, 1, "no map; expected a line 'map'"},
        {"empty file", "", 1, 1, "no 'level' line"},
        {"level out of range", "level 161\nname T\nthree-star-time 20\n" + kMap, 1, 7,
         "level '161' is not a level number; expected a whole number from 1 to 160"},
        {"level zero", "level 0\nname T\nthree-star-time 20\n" + kMap, 1, 7, "from 1 to 160"},
        {"level twice", "level 1\nlevel 2\n", 2, 1,
         "a second 'level' line; expected it once (the first is at line 1)"},
        {"level without value", "level\n", 1, 6, "'level' has no value; expected e.g. 'level 1'"},
        {"level with two values", "level 1 2\n", 1, 9, "'level' takes one value"},
        {"fractional three-star time", "level 1\nname T\nthree-star-time 12.5\n", 3, 17,
         "three-star-time '12.5' is not a positive whole number of seconds; expected 1 to 3600"},
        {"zero three-star time", "level 1\nname T\nthree-star-time 0\n", 3, 17,
         "is not a positive whole number"},
        {"negative three-star time", "level 1\nname T\nthree-star-time -5\n", 3, 17,
         "is not a positive whole number"},
        {"huge three-star time", "level 1\nname T\nthree-star-time 99999999999\n", 3, 17,
         "is not a positive whole number"},
        {"empty name", "level 1\nname   # nothing\n", 2, 5, "the name is empty; expected"},
        {"flag not yes or no", kHead + "unlocked maybe\n", 4, 10,
         "unlocked 'maybe' is not yes or no; expected 'unlocked yes' or 'unlocked no'"},
        {"unknown line", kHead + "gravity 3\n", 4, 1,
         "unknown line 'gravity'; expected a header (level, name, three-star-time"},
        // Items.
        {"item without at", kHead + kMap + "coin\n", 9, 1,
         "the coin has no at=; expected at=COLUMN,ROW"},
        {"item outside the map", kHead + kMap + "coin at=12,3\n", 9, 6,
         "at=12,3 is outside the 5×3 map; expected a column from 0 to 4 and a row from 0 to 2"},
        {"item at a negative cell", kHead + kMap + "powerup at=-1,0\n", 9, 9, "is outside"},
        {"item not a cell", kHead + kMap + "coin at=3\n", 9, 6,
         "'at=3' is not a cell; expected at=COLUMN,ROW with whole numbers"},
        {"item cell with letters", kHead + kMap + "coin at=a,b\n", 9, 6, "is not a cell"},
        {"item token not a setting", kHead + kMap + "coin 3,1\n", 9, 6,
         "'3,1' is not a setting; expected KEY=VALUE"},
        {"unknown setting", kHead + kMap + "coin at=1,1 speed=3\n", 9, 13,
         "unknown setting 'speed=' for the coin; expected at=COLUMN,ROW"},
        {"setting twice", kHead + kMap + "coin at=1,1 at=3,1\n", 9, 13, "at= is given twice"},
        {"item on a wall", kHead + kMap + "coin at=0,0\n", 9, 6,
         "at=0,0 is a wall ('#'); expected a floor cell ('.') for the coin"},
        {"item on the goal", kHead + kMap + "powerup at=2,2\n", 9, 9,
         "at=2,2 is the goal ('G'); expected a floor cell ('.') for the power-up"},
        {"item on the ball start", kHead + kMap + "powerup at=2,0\n", 9, 9,
         "at=2,0 is the ball start; expected a free floor cell"},
        {"item on a map coin", kHead + kMap + "powerup at=2,1\n", 9, 9,
         "at=2,1 already holds a coin (line 6); expected a free floor cell"},
        {"two listed items on one cell", kHead + kMap + "coin at=1,1\ncoin at=1,1\n", 10, 6,
         "already holds a coin (line 9)"},
    };
    for (const BadCase& c : cases) ExpectRefused(c);
}

// Lines 4-10: a 7x5 room; ball start at 3,0, goal at 3,4, a row of floor across at row 2.
const std::string kRoom = "map\n#..G..#\n#.....#\n#.....#\n#.....#\n#..S..#\nend\n";

// Checks that each setting reaches its field and that links by name become links by index:
// drives=A turns into the position of laser A in the list of mechanisms.
TEST(LevelFileMechanisms, FencesButtonsAndCannonsLandWithTheirSettings) {
    LevelData d = MustParse(kHead + kRoom +
                            "laser id=A at=1,2 to=5,2 start=off\n"
                            "laser-button at=1,1 drives=A\n"
                            "gate id=B at=3,3\n"
                            "gate-button at=5,1 drives=B\n"
                            "goal-lock at=1,3\n"
                            "cannon at=6,3 dir=west rate=2.5 delay=0.5 speed=120 aim=yes\n");
    // One entry for each line, in file order, so the numbers used below are the places of the
    // lines in the text.
    ASSERT_EQ(d.mechanisms.size(), 6u);
    const LevelMechanism& laser = d.mechanisms[0];
    EXPECT_EQ(laser.kind, MechanismKind::Laser);
    // Both ends belong to the fence: columns 1 to 5 make five cells.
    EXPECT_EQ(laser.cells.size(), 5u);
    EXPECT_EQ(laser.cells.back(), (Cell{5, 2}));
    EXPECT_FALSE(laser.startsOn);
    // A fence is placed by its middle, here column 3, and not by the cell of its at= setting.
    ExpectNear(laser.position, d.CellCentre({3, 2}));
    EXPECT_EQ(d.mechanisms[1].target, 0);
    // The target is the gate's index in the whole list, 2, and not its place among the gates,
    // which would be 0.
    EXPECT_EQ(d.mechanisms[3].target, 2);
    // Without to= a gate covers just its own cell.
    EXPECT_EQ(d.mechanisms[2].cells.size(), 1u);
    const LevelMechanism& cannon = d.mechanisms[5];
    // Directions are steps in cells: west is one column less, and north is one row more, away from
    // the player.
    EXPECT_EQ(cannon.dir, (Cell{-1, 0}));
    EXPECT_TRUE(cannon.aim);
    EXPECT_FLOAT_EQ(cannon.rate, 2.5f);
    EXPECT_FLOAT_EQ(cannon.delay, 0.5f);
    EXPECT_FLOAT_EQ(cannon.speed, 120.0f);
    // Defaults: one shot a second after the start, then every two.
    LevelData plain = MustParse(kHead + kRoom + "cannon at=0,2\n");
    EXPECT_FLOAT_EQ(plain.mechanisms[0].delay, 1.0f);
    EXPECT_FLOAT_EQ(plain.mechanisms[0].rate, 2.0f);
    EXPECT_FALSE(plain.mechanisms[0].aim);
    // One that aims from a wall is set in the face that looks over the board, unless told.
    struct Face {
        const char* line;
        Cell dir;
    };
    // The cannon in the right wall looks west and the one in the left wall looks east. The third
    // stands in a corner and is told to face north, off the board; the written direction wins over
    // the one the parser would pick.
    for (const Face& f :
         {Face{"cannon at=6,1 aim=yes\n", {-1, 0}}, Face{"cannon at=0,3 aim=yes\n", {1, 0}},
          Face{"cannon at=6,4 aim=yes dir=north\n", {0, 1}}}) {
        SCOPED_TRACE(f.line);
        EXPECT_EQ(MustParse(kHead + kRoom + f.line).mechanisms[0].dir, f.dir);
    }
}

// Lines 4-12: a gap of open space at rows 2 and 3 between two floors; ball start at 2,0.
const std::string kGap = "map\n#.G.#\n#...#\n#...#\n-----\n-----\n#...#\n#.S.#\nend\n";

// The platform runs over the gap, because its way must be open space. The laser needs no button
// here, since its cycle switches it.
TEST(LevelFileMechanisms, TimedLasersPlatformsAndPlateGroupsLandWithTheirSettings) {
    LevelData d = MustParse(kHead + kGap +
                            "platform id=P at=2,2 to=2,3 speed=0.5 pause=3 start=button\n"
                            "mover-button at=1,1 drives=P\n"
                            "laser id=T at=1,4 to=3,4 cycle=2,1.5\n"
                            "gate id=G at=3,5\n"
                            "plate4 at=3,1 drives=G\nplate4 at=1,5 drives=G\n"
                            "plate4 at=2,5 drives=G\nplate4 at=3,0 drives=G\n");
    const LevelMechanism& p = d.mechanisms[0];
    // start=button makes the platform wait for its mover-button, so the text has to hold one that
    // drives it.
    EXPECT_FALSE(p.autoStart);
    EXPECT_FLOAT_EQ(p.speed, 0.5f);
    EXPECT_FLOAT_EQ(p.pause, 3.0f);
    EXPECT_EQ(d.mechanisms[1].target, 0);
    // The cycle gives the seconds on first and the seconds off second.
    EXPECT_FLOAT_EQ(d.mechanisms[2].onSeconds, 2.0f);
    EXPECT_FLOAT_EQ(d.mechanisms[2].offSeconds, 1.5f);
    // The four plates follow the platform, its button, the laser and the gate, so they are entries
    // 4 to 7. Their order counts from 1 and comes from the order of the lines.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.mechanisms[4 + i].order, i + 1);
}

// These faults show only when a mechanism is held against the map or against the other lines, so
// the place blamed is worth as much as the message.
TEST(LevelFileMechanisms, BadPlacementsAreRefusedWithTheLineAndWhy) {
    // Added lines start at 11 after kRoom and at 13 after kGap. A fault in one setting is blamed
    // at that setting: in "laser id=A at=1,1 to=2,2" the bent end is at column 19. A fault of the
    // whole mechanism gets column 1. A gate that no button drives, or that has three plates of
    // four, is blamed on the gate's line, as the missing line has no place.
    const BadCase cases[] = {
        {"button that drives nothing", kHead + kRoom + "gate-button at=1,1\n", 11, 1,
         "the gate button drives nothing; expected drives=NAME"},
        {"button that drives a missing gate",
         kHead + kRoom + "gate id=B at=3,3\ngate-button at=1,1 drives=C\n", 12, 1,
         "drives 'C', which is not a gate of this level"},
        {"laser button driving a gate",
         kHead + kRoom +
             "gate id=B at=3,3\ngate-button at=5,1 drives=B\nlaser-button at=1,1 drives=B\n",
         13, 1, "which is not a laser of this level"},
        {"gate no button opens", kHead + kRoom + "gate id=B at=3,3\n", 11, 1,
         "no button drives the gate B; expected a gate-button, plate or plate4 line with drives=B"},
        {"cannon outside the board", kHead + kRoom + "cannon at=9,2\n", 11, 8,
         "at=9,2 is outside the 7×5 board"},
        {"cannon on the goal", kHead + kRoom + "cannon at=3,4\n", 11, 8,
         "stands on the goal ('G'); expected a floor ('.') or wall ('#') cell"},
        // Its shots leave the mouth half a tile out: a wall there stops every one.
        {"cannon in a wall facing a wall", kHead + kRoom + "cannon at=0,2 dir=north\n", 11, 8,
         "the cannon at 0,2 fires into the wall at 0,3; expected floor or open space on the "
         "side it fires to"},
        {"cannon on the floor facing a wall", kHead + kRoom + "cannon at=1,2 dir=west\n", 11, 8,
         "fires into the wall at 0,2"},
        {"aiming cannon walled in",
         kHead + "map\n#####\n#####\n#####\n#.G.#\n#.S.#\nend\ncannon at=2,3 aim=yes\n", 11, 8,
         "the cannon at 2,3 is walled in on every side"},
        {"turning gate against a wall",
         kHead + kRoom + "turn-gate id=Q at=1,2\nturn-button at=4,1 drives=Q\n", 11, 16,
         "would sweep the wall at 0,1 as it turns; expected no wall"},
        {"bent fence", kHead + kRoom + "laser id=A at=1,1 to=2,2\nlaser-button at=5,1 drives=A\n",
         11, 19, "expected a straight line"},
        {"fence over the ball start",
         kHead + kRoom + "laser id=A at=1,0 to=5,0\nlaser-button at=1,1 drives=A\n", 11, 1,
         "3,0 is the ball start; expected free floor"},
        {"button on a fence",
         kHead + kRoom + "laser id=A at=1,2 to=5,2\nlaser-button at=2,2 drives=A\n", 11, 1,
         "2,2 is a mechanism (line 12); expected free floor"},
        {"fence without id", kHead + kRoom + "gate at=3,3\n", 11, 1, "the gate has no id="},
        {"id taken twice", kHead + kRoom + "gate id=B at=3,3\ngate id=B at=2,3\n", 12, 6,
         "id=B is taken (line 11)"},
        {"unknown setting", kHead + kRoom + "cannon at=1,1 fire=3\n", 11, 15,
         "unknown setting 'fire=' for the cannon"},
        {"bad direction", kHead + kRoom + "cannon at=0,2 dir=up\n", 11, 15,
         "dir=up is not a direction"},
        {"rate out of range", kHead + kRoom + "cannon at=0,2 rate=0\n", 11, 15,
         "'rate=0' is not a number from 0.2 to 60"},
        {"two goal locks", kHead + kRoom + "goal-lock at=1,1\ngoal-lock at=5,1\n", 12, 1,
         "a second goal-lock"},
        {"three plates for a four-plate gate",
         kHead + kRoom +
             "gate id=B at=3,3\nplate4 at=1,1 drives=B\nplate4 at=2,1 drives=B\n"
             "plate4 at=4,1 drives=B\n",
         11, 1, "has 3 plate4 lines; expected four plates"},
        {"barrier with trap tiles only",
         kHead + kRoom + "barrier id=E at=1,2 to=5,2\ntrap-tile at=1,1 drives=E\n", 11, 1,
         "no barrier-switch drives the barrier E"},
        {"reset zone for a laser without a toggle",
         kHead + kRoom +
             "laser id=A at=1,2 to=5,2\nlaser-slow-button at=1,1 drives=A\n"
             "laser-reset at=5,1 drives=A\n",
         13, 1, "which has no laser-button"},
        {"platform over floor", kHead + kRoom + "platform id=P at=1,2 to=5,2\n", 11, 1,
         "1,2 is floor ('.'); expected open space ('-') under the platform's way"},
        {"platform without to", kHead + kRoom + "platform id=P at=1,2\n", 11, 1,
         "the platform has no to="},
        {"waiting platform without a button",
         kHead + kGap + "platform id=P at=2,2 to=2,3 start=button\n", 13, 1,
         "no button drives the platform P; expected a mover-button line"},
        {"platform that goes nowhere", kHead + kGap + "platform id=P at=2,2 to=2,2\n", 13, 1,
         "the platform from 2,2 to 2,2 goes nowhere"},
        {"goal lock with a button and a gate",
         kHead + kRoom + "gate id=B at=3,3\ngate-button at=1,1 drives=B\ngoal-lock at=5,1 with=B\n",
         13, 11, "has both at= and with="},
        {"goal lock with a gate no button opens",
         kHead + kRoom + "gate id=B at=3,3\nplate at=1,1 drives=B\ngoal-lock with=B\n", 13, 1,
         "the goal lock opens with the gate B, which has no gate-button"},
        {"bad cycle", kHead + kRoom + "laser id=A at=1,2 to=5,2 cycle=2\n", 11, 26,
         "cycle=2 is not two numbers of seconds"},
    };
    for (const BadCase& c : cases) ExpectRefused(c);
}

// Gives each test an empty folder of its own for the checks that need real files: names,
// unreadable paths and listings.
class LevelFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test runs that go on at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("vexol-levelfile-" + std::to_string(::getpid()));
        // A run that was killed before TearDown can leave a folder behind, and process numbers
        // come round again. Old files would spoil the listing test.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Write(const std::string& name, const std::string& text) {
        // Binary mode keeps the bytes as given. The stream is a temporary, so it is closed at the
        // end of this statement and the file is complete when the path is returned.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    fs::path dir;
};

// A name made like level002.txt promises a level number, and the content has to agree with it. Any
// other name promises nothing, so anything.txt may hold level 1.
TEST_F(LevelFileOnDisk, FileNamedForALevelMustHoldThatLevel) {
    EXPECT_TRUE(LevelFile::Load(Write("level001.txt", kHead + kMap)).ok());
    EXPECT_TRUE(LevelFile::Load(Write("anything.txt", kHead + kMap)).ok());
    const fs::path wrong = Write("level002.txt", kHead + kMap);
    LevelFileResult r = LevelFile::Load(wrong);
    ASSERT_FALSE(r.ok());
    // The blame falls on the number in the "level 1" line, column 7, because the parser has read
    // the text and the clash is with that value.
    EXPECT_EQ(r.error.ToString(), wrong.string() +
                                      ":1:7: level 1 in a file named level002.txt; expected "
                                      "level 2");
}

TEST_F(LevelFileOnDisk, UnreadableFilesAreRefusedWithTheirPath) {
    // A file that is not there and a folder in place of a file. Neither gives any text, so the
    // message has the path alone, with no line or column.
    for (const fs::path& p : {dir / "missing.txt", dir}) {
        LevelFileResult r = LevelFile::Load(p);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error.ToString().rfind(p.string() + ": cannot read", 0), 0u)
            << r.error.ToString();
    }
    // 300 KiB is over the limit on the size of a level file. The limit keeps a wrong file from
    // being parsed at length.
    LevelFileResult big = LevelFile::Load(Write("big.txt", std::string(300 * 1024, '#')));
    ASSERT_FALSE(big.ok());
    EXPECT_NE(big.error.message.find("expected at most"), std::string::npos);
}

TEST_F(LevelFileOnDisk, ShippedLevelsListsLevelFilesByNumber) {
    // Only the first two names count. The others have no number, too few digits, a number outside
    // 1 to 160, or an extra ending. The 10 is written before the 2, so the sorted result does not
    // come from the order of writing.
    for (const char* name : {"level010.txt", "level002.txt", "notes.txt", "level1.txt",
                             "level000.txt", "level161.txt", "level003.txt.bak"})
        Write(name, "x");
    fs::create_directories(dir / "level004.txt");  // a folder, not a level
    EXPECT_EQ(LevelFile::ShippedLevels(dir), (std::vector<int>{2, 10}));
    // A folder that does not exist gives an empty list and no exception.
    EXPECT_TRUE(LevelFile::ShippedLevels(dir / "nowhere").empty());
}

// Holds the levels that come with the game to rules the parser does not enforce, such as the
// portrait shape, different names and a way that leads forward. A new level file is covered as
// soon as it is listed.
TEST(LevelFileShipped, TheShippedLevelsLoadAndHoldWhatTheyTeach) {
    const std::vector<int> shipped = LevelFile::ShippedLevels();
    ASSERT_GE(shipped.size(), 3u);
    EXPECT_EQ(LevelFile::FileNameForLevel(3), "level003.txt");
    std::map<std::string, int> named;  // players tell levels apart by name
    for (int n : shipped) {
        const fs::path path = LevelFile::PathForLevel(n);
        EXPECT_EQ(path.filename(), LevelFile::FileNameForLevel(n));
        LevelFileResult r = LevelFile::Load(path);
        ASSERT_TRUE(r.ok()) << r.error.ToString();
        const LevelData& level = *r.level;
        EXPECT_EQ(level.number, n);
        EXPECT_FALSE(level.name.empty());
        // emplace does not replace an entry. When the name is taken, fresh is false and first
        // points to the level that had it before, so the message can name both.
        const auto [first, fresh] = named.emplace(level.name, n);
        EXPECT_TRUE(fresh) << "levels " << first->second << " and " << n << " are both called "
                           << level.name;
        EXPECT_GT(level.maxTimeFor3Stars, 0);
        EXPECT_GT(level.height, level.width) << "level " << n << " must fit a portrait screen";
        EXPECT_GT(level.totalCoins, 0);
        // Row 0 is nearest the player, so a goal in a higher row than the start means that the way
        // leads away from the player.
        EXPECT_GT(level.goal.row, level.ballStart.row) << "level " << n << " runs forward";
        if (n == 1) {
            EXPECT_TRUE(level.unlocked) << "nothing else opens level 1";
        }
    }
    const LevelData two = *LevelFile::Load(LevelFile::PathForLevel(2)).level;
    EXPECT_FALSE(two.holes.empty());
    EXPECT_FALSE(two.water.empty());
    const LevelData three = *LevelFile::Load(LevelFile::PathForLevel(3)).level;
    // Exactly one power-up is required, because the loop below keeps a single row and the coin
    // check measures against it.
    ASSERT_EQ(three.Count(ItemKind::Powerup), 1);
    int powerupRow = 0;
    for (const LevelItem& item : three.items)
        if (item.kind == ItemKind::Powerup) powerupRow = item.cell.row;
    for (const LevelItem& item : three.items) {  // every coin lies beyond the power-up
        if (item.kind == ItemKind::Coin) {
            // Strictly greater: a coin in the same row as the power-up could be taken without it
            // and would fail.
            EXPECT_GT(item.cell.row, powerupRow);
        }
    }
}

// Whatever the bytes, the parser answers: a level that holds together or a located fault.
void ExpectAnswer(const std::string& text) {
    LevelFileResult r = LevelFile::Parse(text, "fuzz.txt");
    if (!r.ok()) {
        // A refusal must point to a place even when the text is empty; that case gives 1:1.
        EXPECT_GE(r.error.line, 1);
        EXPECT_GE(r.error.column, 1);
        // Every message has the form "what is wrong; expected what", whatever the bytes were.
        EXPECT_NE(r.error.message.find("expected"), std::string::npos) << r.error.message;
        return;
    }
    const LevelData& level = *r.level;
    // Asserted first, because the checks below look cells up in this grid and mean nothing if its
    // size does not fit.
    ASSERT_EQ(level.tiles.size(), static_cast<std::size_t>(level.width * level.height));
    EXPECT_EQ(level.At(level.ballStart), Tile::Floor);
    EXPECT_EQ(level.At(level.goal), Tile::Goal);
    EXPECT_EQ(level.totalCoins, level.Count(ItemKind::Coin));
    // A saved ball is put on this cell, so it must be floor and not a wall, the goal or open
    // space.
    for (const LevelHole& h : level.holes) EXPECT_EQ(level.At(h.respawnCell), Tile::Floor);
    for (const LevelItem& item : level.items) EXPECT_EQ(level.At(item.cell), Tile::Floor);
    // Reads as "water only with holes": a level passes if it has no water or if it has at least
    // one hole.
    EXPECT_TRUE(level.water.empty() || !level.holes.empty());
}

TEST(LevelFileFuzz, RandomBytesAndMutatedLevelsNeverCrash) {
    // A fixed seed gives the same texts on every run, so a failure can be repeated. The standard
    // fixes the numbers of mt19937, and plain remainders are used instead of distributions, whose
    // results differ between libraries.
    std::mt19937 rng(20240611);
    // Holds a hole, a pool, map items and a listed coin, so that a small change can break any of
    // the rules that tie them together.
    const std::string good =
        kHead + "map\n-#####-\n-#.G.#-\n-#~~.#-\n-#.O.#-\n..c.p..\n---S---\nend\ncoin at=5,1\n";
    // Characters that level files are made of. Texts drawn from them get past the check for
    // unknown characters more often and reach the later steps.
    const std::string alphabet = ".-#O~GScp \t\n\r=,0123456789atlevmnr";
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        // From 0 to 399 characters, so the empty text turns up as well.
        const int length = static_cast<int>(rng() % 400);
        // Even rounds use any byte, including zeros and broken UTF-8; odd rounds use the alphabet.
        const bool anyByte = i % 2 == 0;
        for (int k = 0; k < length; ++k)
            text += anyByte ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
        ExpectAnswer(text);
        // Bare noise nearly always fails for want of a level line. With a valid header in front
        // the same noise is tried as map, item and mechanism lines.
        ExpectAnswer(kHead + text);

        std::string mutated = good;
        // One to four changes: few enough that many results stay close to a good level, where the
        // finer checks are.
        for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) {
            // The position may equal the length. That is a valid place to insert, at the end, but
            // there is no character there to replace or erase, which is why the other two cases
            // test it first.
            const std::size_t at = rng() % (mutated.size() + 1);
            const char ch =
                i % 3 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
            // Inserting, replacing and erasing are equally likely. Inserting and erasing also
            // shift the rest of a row, which gives rows of the wrong length and joined or split
            // lines.
            switch (rng() % 3) {
                case 0:
                    mutated.insert(at, 1, ch);
                    break;
                case 1:
                    if (at < mutated.size()) mutated[at] = ch;
                    break;
                default:
                    if (at < mutated.size()) mutated.erase(at, 1);
                    break;
            }
        }
        ExpectAnswer(mutated);
    }
}

}  // namespace
