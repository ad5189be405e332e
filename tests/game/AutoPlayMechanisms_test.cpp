// The automated player with the mechanisms that need more than a button: boxes pushed onto
// plates, the four-plate gate, the quarter-turn gate and cannons. Each board in boards/ is
// cleared headless with the coins it should take; boards it cannot solve are refused by the
// plan, not played into a wall.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "SavedGameFixture.h"
#include "level/LevelFile.h"
#include "platform/storage/PreferenceStore.h"
#include "settings/SavedKeys.h"
#include "tools/AutoPlanner.h"
#include "tools/AutoPlayRunner.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<const LevelData> Board(const std::string& name) {
    const fs::path path = fs::path(VEXOL_SOURCE_DIR) / "tests/game/boards" / (name + ".txt");
    LevelFileResult r = LevelFile::Load(path);
    EXPECT_TRUE(r.ok()) << r.error.ToString();
    return r.ok() ? std::make_shared<const LevelData>(std::move(*r.level)) : nullptr;
}

int Pushes(const std::vector<AutoRoute>& legs) {
    int n = 0;
    for (const AutoRoute& leg : legs) n += leg.push >= 0 ? 1 : 0;
    return n;
}
// Presses of a quarter-turn gate's button: each is followed by a wait for the turn.
int Turns(const std::vector<AutoRoute>& legs) {
    int n = 0;
    for (const AutoRoute& leg : legs) n += leg.holdSeconds > 0.0f ? 1 : 0;
    return n;
}

using AutoPlayMechanisms = SavedGameFixture;

struct Case {
    const char* board;
    int pushes;  // straight runs the plan pushes boxes along
    int turns;   // presses of a quarter-turn gate's button
    int coins;   // coins the clear takes
};

class ClearsBoard : public AutoPlayMechanisms, public ::testing::WithParamInterface<Case> {};

TEST_P(ClearsBoard, WithTheCoinsItShouldTake) {
    const Case& c = GetParam();
    std::shared_ptr<const LevelData> level = Board(c.board);
    ASSERT_NE(level, nullptr);
    const std::vector<AutoRoute> legs = PlanStages(*level);
    ASSERT_TRUE(legs.back().ok) << legs.back().error;
    EXPECT_EQ(Pushes(legs), c.pushes);
    EXPECT_EQ(Turns(legs), c.turns);
    const AutoPlayResult r = AutoPlay::PlayLevel(level, host);
    SCOPED_TRACE(AutoPlay::FormatLine(r));
    EXPECT_TRUE(r.cleared) << r.outcome;
    EXPECT_EQ(r.falls, 0);
    EXPECT_EQ(r.coinsTaken, c.coins);
    EXPECT_EQ(PreferenceStore::Instance().GetInt(SavedKeys::TotalHitsByCannon), 0)
        << "hit by a cannon";
}

INSTANTIATE_TEST_SUITE_P(
    Boards, ClearsBoard,
    ::testing::Values(Case{"box-straight", 1, 0, 2}, Case{"box-turn", 2, 0, 2},
                      Case{"four-boxes", 4, 0, 2}, Case{"four-plates-ball", 3, 0, 2},
                      Case{"box-and-lock", 1, 0, 2}, Case{"cannon-aiming", 0, 0, 2},
                      Case{"cannon-fixed", 0, 0, 2}, Case{"cannon-in-wall", 0, 0, 2},
                      Case{"turn-gate", 0, 1, 2}, Case{"timed-fences", 0, 0, 2},
                      Case{"platform-far-end", 0, 0, 2}, Case{"coins-before-ride", 0, 0, 3},
                      Case{"switch-before-ride", 0, 0, 2}),
    [](const auto& info) {
        std::string name = info.param.board;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

// A box stuck in a corner, and a four-plate group one box short even with the ball's help.
TEST_F(AutoPlayMechanisms, PlatesThatCannotAllBeHeldAreNoPlan) {
    for (const char* board : {"box-stuck", "four-plates-short"}) {
        SCOPED_TRACE(board);
        std::shared_ptr<const LevelData> level = Board(board);
        ASSERT_NE(level, nullptr);
        const std::vector<AutoRoute> legs = PlanStages(*level);
        EXPECT_FALSE(legs.back().ok);
        EXPECT_FALSE(legs.back().error.empty());
    }
}

}  // namespace
