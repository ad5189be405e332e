// Boards with heights: the heights block gives each tile its level and ramps between levels,
// everything placed on the board sits at its tile's height, which way the ball can roll from a
// tile to the next, and bad heights refused with the place and what was expected.
#include <gtest/gtest.h>

#include <string>

#include "level/LevelFile.h"

namespace {

const std::string kHead = "level 1\nname Heights\nthree-star-time 20\n";

LevelData MustParse(const std::string& text) {
    LevelFileResult r = LevelFile::Parse(text, "good.txt");
    EXPECT_TRUE(r.ok()) << r.error.ToString();
    return r.ok() ? *r.level : LevelData{};
}

// A climb from level 0 to level 2: a run of two ramps up column 1; rows 0-1 are level 0, row
// 2 level 1 (a step up from row 1), rows 3-4 level 2. The hole at 3,2 is on level 1.
const std::string kClimb = kHead + R"(map
..G..
..c..
...O.
.....
..S..
end
heights
22222
22222
1^111
0^000
00000
end
)";

TEST(LevelHeights, TilesGetTheirLevelsAndRampsTheLevelOfTheirLowEnd) {
    const LevelData level = MustParse(kClimb);
    EXPECT_TRUE(level.hasHeights);
    EXPECT_EQ(level.LevelAt({0, 0}), 0);
    EXPECT_EQ(level.LevelAt({0, 2}), 1);
    EXPECT_EQ(level.LevelAt({4, 4}), 2);
    EXPECT_EQ(level.SlopeAt({1, 1}), Slope::North);
    EXPECT_EQ(level.LevelAt({1, 1}), 0);
    EXPECT_EQ(level.SlopeAt({1, 2}), Slope::North);
    EXPECT_EQ(level.LevelAt({1, 2}), 1);  // the second ramp of the run climbs on from 1
    EXPECT_EQ(level.SlopeAt({2, 2}), Slope::Flat);

    // The floor rises along the ramp and is level across it.
    const float step = LevelConstants::kStepHeight;
    EXPECT_FLOAT_EQ(level.FloorY({1, 1}, 0.5f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(level.FloorY({1, 1}, 0.5f, 1.0f), step);
    EXPECT_FLOAT_EQ(level.FloorY({1, 2}, 0.0f, 0.25f), step * 1.25f);
    EXPECT_FLOAT_EQ(level.CellCentre({1, 2}).y, step * 1.5f);
    const vx::Vector3 rampCentre = level.CellCentre({1, 1});
    EXPECT_FLOAT_EQ(level.FloorYAt(rampCentre.x, rampCentre.z), step * 0.5f);

    // Everything placed stands on its tile's floor.
    EXPECT_FLOAT_EQ(level.ballStartPosition.y, 0.0f);
    EXPECT_FLOAT_EQ(level.goalPosition.y, 2.0f * step);
    ASSERT_EQ(level.items.size(), 1u);
    EXPECT_FLOAT_EQ(level.items[0].position.y, 2.0f * step);
    ASSERT_EQ(level.holes.size(), 1u);
    EXPECT_FLOAT_EQ(level.holes[0].position.y, step);
    // The hole's respawn point is the way the ball comes: up the ramp and down onto level 1
    // is longer than along level 0 to the tile in front of it.
    EXPECT_EQ(level.holes[0].respawnCell, (Cell{3, 1}));
    EXPECT_FLOAT_EQ(level.holes[0].respawnPosition.y, 0.0f);
}

TEST(LevelHeights, TheBallRollsUpRampsAndDownStepsButNotUpThem) {
    const LevelData level = MustParse(kClimb);
    struct Case {
        Cell from, to;
        bool rolls;
    } cases[] = {
        {{2, 1}, {2, 2}, false},  // a step up is a wall
        {{2, 2}, {2, 1}, true},   // the step down is one way
        {{1, 0}, {1, 1}, true},   // onto the ramp at its foot
        {{1, 1}, {1, 0}, true},   // and back down
        {{1, 2}, {1, 3}, true},   // off its top
        {{1, 3}, {1, 2}, true},
        {{2, 1}, {1, 1}, false},  // the ramp's side rises above the floor beside it
        {{1, 1}, {2, 1}, true},   // off its side is a drop
        {{1, 2}, {2, 2}, true},   // the side of the upper ramp meets level 1 at its foot end
        {{0, 0}, {1, 0}, true},   // flat floor
        {{2, 3}, {2, 4}, true},   // onto the goal
    };
    for (const Case& c : cases)
        EXPECT_EQ(level.CanRoll(c.from, c.to), c.rolls)
            << c.from.col << "," << c.from.row << " -> " << c.to.col << "," << c.to.row;
}

TEST(LevelHeights, FilesWithoutHeightsAreFlatAndPlatformsFloatAtTheLevelOfTheirEnds) {
    const LevelData flat = MustParse(kHead + "map\n#.G.#\n#...#\n#.S.#\nend\n");
    EXPECT_FALSE(flat.hasHeights);
    for (int r = 0; r < flat.height; ++r)
        for (int c = 0; c < flat.width; ++c) {
            EXPECT_EQ(flat.LevelAt({c, r}), 0);
            EXPECT_EQ(flat.SlopeAt({c, r}), Slope::Flat);
        }
    EXPECT_TRUE(flat.CanRoll({1, 0}, {1, 1}));

    const LevelData raised = MustParse(kHead + R"(map
..G..
.---.
..S..
end
heights   # a comment after the word
33333
3---3     # '-' where the map has nothing
33333
end
platform id=P at=1,1 to=3,1
)");
    ASSERT_EQ(raised.mechanisms.size(), 1u);
    const float y = 3.0f * LevelConstants::kStepHeight;
    EXPECT_FLOAT_EQ(raised.mechanisms[0].position.y, y);
    EXPECT_FLOAT_EQ(raised.CellCentre({2, 1}).y, y);
    EXPECT_FLOAT_EQ(raised.ballStartPosition.y, y);
}

struct BadCase {
    const char* what;
    std::string text;
    int line, column;
    std::string says;
};

TEST(LevelHeights, BadHeightsAreRefusedWithThePlaceAndWhatWasExpected) {
    // Lines 4-8.
    const std::string map = "map\n#.G.#\n#.c.#\n#.S.#\nend\n";
    // Lines 4-8: open space at both sides.
    const std::string gapMap = "map\n-.G.-\n-.c.-\n-.S.-\nend\n";
    // Lines 4-8, then heights at 9-13 with a good ramp at 1,1 rising to level 1 at 1,2.
    const std::string rampBoard =
        "map\n#..G.#\n#....#\n#.S..#\nend\nheights\n010000\n0^0110\n000000\nend\n";
    const std::string heights = "heights\n";
    const BadCase cases[] = {
        {"fewer rows than the map", kHead + map + heights + "00000\n00000\nend\n", 9, 1,
         "the heights block has 2 rows but the map has 3; expected one row of heights for each"},
        {"a row shorter than the first", kHead + map + heights + "00000\n0000\n00000\nend\n", 11, 5,
         "this row has 4 heights but the first row has 5"},
        {"narrower than the map", kHead + map + heights + "0000\n0000\n0000\nend\n", 10, 5,
         "this row has 4 heights but the map is 5 tiles wide; expected 5"},
        {"unknown character", kHead + map + heights + "00x00\n00000\n00000\nend\n", 10, 3,
         "unknown height 'x'; expected a floor level from '0' to '9', a ramp"},
        {"'-' on a tile", kHead + map + heights + "-0000\n00000\n00000\nend\n", 10, 1,
         "'-' at 0,2, where the map has a wall ('#'); expected its floor level"},
        {"ramp over nothing", kHead + gapMap + heights + "^0000\n00000\n00000\nend\n", 10, 1,
         "a ramp at 0,2 over nothing"},
        {"ramp under a wall", kHead + map + heights + ">0000\n00000\n00000\nend\n", 10, 1,
         "a ramp at 0,2 under a wall ('#'); expected ramps under floor only"},
        {"ball start on a ramp", kHead + map + heights + "00000\n00000\n00^00\nend\n", 12, 3,
         "the ball start at 2,0 is on a ramp; expected it on a flat tile"},
        {"ramp from nothing", kHead + map + heights + "00000\n00000\n0^000\nend\n", 12, 2,
         "the ramp at 1,0 rising up the screen joins nothing at its low end: at 1,-1 is "
         "nothing"},
        {"ramp into a wall", kHead + map + heights + "00000\n0<000\n00000\nend\n", 11, 2,
         "the ramp at 1,1 rising left reaches level 1, but at its high end, 0,1, is a wall"},
        {"ramp to the wrong level", kHead + map + heights + "00000\n0^000\n00000\nend\n", 11, 2,
         "the ramp at 1,1 rising up the screen reaches level 1, but at its high end, 1,2, is "
         "level 0; expected flat ground at level 1 there"},
        {"ramp onto another ramp",
         kHead + "map\n#..G.#\n#....#\n#.S..#\nend\nheights\n00>100\n00^000\n000000\nend\n", 11, 3,
         "the ramp at 2,1 rising up the screen reaches level 1, but at its high end, 2,2, "
         "is a ramp rising another way"},
        {"ramp above level 9", kHead + map + heights + "09000\n0^000\n09000\nend\n", 11, 2,
         "the ramp at 1,1 rises to level 10; expected at most level 9"},
        {"a second block", kHead + map + heights + "00000\n00000\n00000\nend\nheights\n", 14, 1,
         "a second heights block; expected one per file (the first starts at line 9)"},
        {"no end", kHead + map + heights + "00000\n", 9, 1,
         "the heights block has no 'end'; expected a line 'end'"},
        {"an item line inside", kHead + map + heights + "00000\ncoin at=1,1\n", 11, 1,
         "'coin' inside the heights (it starts at line 9)"},
        {"a mechanism on a ramp", kHead + rampBoard + "safe-tile at=1,1\n", 14, 1,
         "1,1 is a ramp; expected flat floor for the safe tile"},
        {"a fence over two levels", kHead + rampBoard + "gate id=A at=2,1 to=4,1\n", 14, 1,
         "the gate runs over level 0 at 2,1 and level 1 at 3,1; expected one level"},
        {"a turning gate over a ramp", kHead + rampBoard + "turn-gate id=T at=2,1\n", 14, 16,
         "the turning gate at 2,1 would sweep through the floor at 1,1, which is not flat at its "
         "level"},
        {"a platform between levels",
         kHead + "map\n..G..\n.---.\n..S..\nend\nheights\n00000\n0---1\n00000\nend\n" +
             "platform id=P at=1,1 to=3,1\n",
         14, 1, "which are not flat floor at one level; expected both ends flat and level"},
    };
    for (const BadCase& c : cases) {
        LevelFileResult r = LevelFile::Parse(c.text, "bad.txt");
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error.line, c.line) << c.what << ": " << r.error.ToString();
        EXPECT_EQ(r.error.column, c.column) << c.what << ": " << r.error.ToString();
        EXPECT_NE(r.error.message.find(c.says), std::string::npos)
            << c.what << ": " << r.error.ToString();
    }
}

}  // namespace
