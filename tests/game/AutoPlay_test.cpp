// The automated player on the shipped levels (each is cleared headless with two thirds of its
// coins inside its three-star time, so a change to physics, control or a level that makes one
// unsolvable fails here), on small boards that show how it plans, and behind the command line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SavedGameFixture.h"
#include "level/FallInHole.h"
#include "level/LevelConstants.h"
#include "level/LevelFile.h"
#include "level/StageThemes.h"
#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/LevelScene.h"
#include "scenes/Scenes.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"
#include "tools/AutoPlanner.h"
#include "tools/AutoPlayFigures.h"
#include "tools/AutoPlayRunner.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

// A level may score this share of the level ten before it and no less.
constexpr float kRampFloor = 0.6f;

int TwoThirds(int coins) {
    return (2 * coins + 2) / 3;
}

class AutoPlayTest : public SavedGameFixture {
protected:
    static std::shared_ptr<const LevelData> Parse(const std::string& text) {
        LevelFileResult r = LevelFile::Parse(text, "test-level.txt");
        EXPECT_TRUE(r.ok()) << r.error.ToString();
        return r.ok() ? std::make_shared<const LevelData>(std::move(*r.level)) : nullptr;
    }
    static std::string Level(int number, const std::string& map, const std::string& items = "") {
        return "level " + std::to_string(number) + "\nname Test\nthree-star-time 60\nmap\n" + map +
               "end\n" + items;
    }
    // A copy of the shipped data holding only these levels, for runs of the game on it.
    fs::path ShippedDataWith(const std::vector<int>& levels) const {
        const fs::path source(VEXOL_SOURCE_DATA_DIR), shipped = dir / "shipped";
        fs::create_directories(shipped / "levels");
        for (const auto& e : fs::directory_iterator(source))
            if (e.path().filename() != "levels")
                fs::copy(e.path(), shipped / e.path().filename(), fs::copy_options::recursive);
        for (int n : levels) {
            const fs::path file = LevelFile::PathForLevel(n).filename();
            fs::copy_file(source / "levels" / file, shipped / "levels" / file);
        }
        return shipped;
    }
};

// ---------------------------------------------------------------- the shipped levels

class ShippedLevel : public AutoPlayTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedLevel, ClearedWithTwoThirdsOfItsCoinsWithinItsThreeStarTime) {
    const AutoPlayResult r = AutoPlay::PlayLevel(GetParam(), host);
    SCOPED_TRACE(AutoPlay::FormatLine(r));
    EXPECT_TRUE(r.cleared) << r.outcome;
    EXPECT_EQ(r.falls, 0);
    EXPECT_EQ(r.cannonHits, 0);
    EXPECT_GE(r.coinsTaken, TwoThirds(r.totalCoins));
    EXPECT_LE(r.seconds, static_cast<float>(r.threeStarTime));
}

// The ramp climbs: by the measured difficulty (time weighted by hazards passed, mechanisms
// used and the narrowest path), no level is far easier than the level ten before it in its
// stage. A stage opens by teaching its own things again, below the last set pieces of the
// stage before.
TEST_P(ShippedLevel, NotFarEasierThanTheLevelTenBefore) {
    const int n = GetParam();
    const std::vector<int> shipped = LevelFile::ShippedLevels();
    if (std::find(shipped.begin(), shipped.end(), n - 10) == shipped.end())
        GTEST_SKIP() << "no level " << n - 10;
    if (StageThemes::StageOf(n - 10) != StageThemes::StageOf(n))
        GTEST_SKIP() << "level " << n - 10 << " is in the stage before";
    const AutoPlayResult before = AutoPlay::PlayLevel(n - 10, host);
    const AutoPlayResult now = AutoPlay::PlayLevel(n, host);
    ASSERT_TRUE(before.cleared && now.cleared);
    const float was = before.figures.Difficulty(before.seconds);
    const float is = now.figures.Difficulty(now.seconds);
    EXPECT_GE(is, kRampFloor * was)
        << "level " << n << " scores " << is << ", level " << n - 10 << " scored " << was;
}

// A board shows whole on the portrait screen with room round it, or is large enough that the
// camera follows the ball. One just past the first size and not past the second would show
// whole, its tiles too small to read.
TEST_P(ShippedLevel, BoardFitsThePortraitCameraAndTheRouteKeepsItsMargin) {
    LevelFileResult loaded = LevelFile::Load(LevelFile::PathForLevel(GetParam()));
    ASSERT_TRUE(loaded.ok()) << loaded.error.ToString();
    const LevelData& level = *loaded.level;
    const bool fits = level.width <= 9 && level.height <= 20 && level.height > level.width;
    const bool follows = !LevelConstants::ShowsWhole(level.width, level.height);
    EXPECT_TRUE(fits || follows) << level.width << " x " << level.height
                                 << " neither fits the screen nor makes the camera follow";

    // With mechanisms the route comes in legs: to the buttons, rides on platforms, and the
    // last one through the coins into the goal.
    const std::vector<AutoRoute> legs = PlanStages(level);
    int coins = 0;
    for (const AutoRoute& route : legs) {
        ASSERT_TRUE(route.ok) << route.error;
        coins += route.plannedCoins;
        if (route.ride >= 0) continue;  // carried, not rolled
        const Vector2 end = route.samples.back().p;
        // A step down is rolled over on purpose: its edge is no margin to keep where the
        // route crosses it.
        std::vector<float> stepsDown;
        for (size_t k = 1; k < route.samples.size(); ++k) {
            const Vector2 a = route.samples[k - 1].p, b = route.samples[k].p;
            const Cell from = level.CellAt(a.x, a.y), to = level.CellAt(b.x, b.y);
            if (!(from == to) && level.CanRoll(from, to) && !level.CanRoll(to, from))
                stepsDown.push_back(route.samples[k].s);
        }
        for (const AutoRoute::Sample& s : route.samples) {
            if (glm::length(s.p - end) < 0.6f) continue;  // inside the goal's pull, or on a button
            if (std::any_of(stepsDown.begin(), stepsDown.end(),
                            [&](float at) { return std::abs(s.s - at) < 0.5f; }))
                continue;
            ASSERT_GE(s.clearance, 0.29f) << "at " << s.p.x << ", " << s.p.y << " of the route";
        }
    }
    EXPECT_GE(coins, TwoThirds(level.totalCoins));
}

INSTANTIATE_TEST_SUITE_P(Data, ShippedLevel, ::testing::ValuesIn(LevelFile::ShippedLevels()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(ShippedLevels, StageOneOpensWithLevelsOneToTen) {
    const std::vector<int> levels = LevelFile::ShippedLevels();
    for (int n = 1; n <= 10; ++n)
        EXPECT_NE(std::find(levels.begin(), levels.end(), n), levels.end()) << "level " << n;
}

// ---------------------------------------------------------------- small boards

TEST_F(AutoPlayTest, PlansAroundHazardsAndForCoinsOrGivesUpWithoutAWay) {
    struct Case {
        const char* name;
        std::string level;
        bool cleared;
        int minCoins;
        const char* outcome;
    };
    const Case cases[] = {
        {"a hole on the straight line",
         Level(1,
               "#######\n#..G..#\n#.....#\n#.....#\n#..O..#\n#.....#\n#.....#\n#..S..#\n"
               "#######\n"),
         true, 0, "cleared"},
        {"water across the straight line",
         Level(1,
               "#########\n#...G...#\n#.......#\n#~~~~~..#\n#.......#\n#...O...#\n#.......#\n"
               "#...S...#\n#########\n"),
         true, 0, "cleared"},
        {"the goal behind a wall", Level(1, "#####\n#.G.#\n#####\n#...#\n#.S.#\n#####\n"), false, 0,
         "no route"},
        {"one coin of three in a far corner",
         Level(1,
               "#######\n#..G..#\n#.....#\n#.....#\n#....c#\n#.....#\n#.c...#\n#..S..#\n"
               "#######\n",
               "coin at=5,5\n"),
         true, 2, "cleared"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto level = Parse(c.level);
        ASSERT_TRUE(level);
        const AutoPlayResult r = AutoPlay::PlayLevel(level, host, 60.0f);
        EXPECT_EQ(r.cleared, c.cleared) << AutoPlay::FormatLine(r);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_GE(r.coinsTaken, c.minCoins);
        EXPECT_EQ(r.falls, 0);
    }
}

// The figures of a roll: path widths through cells, hazards within a tile, mechanisms met.
TEST_F(AutoPlayTest, RouteFiguresMeasureWidthHazardsAndLength) {
    auto level = Parse(Level(1,
                             "#######\n"
                             "#..G..#\n"
                             "#.....#\n"
                             "###.###\n"
                             "#O.S..#\n"
                             "#######\n"));
    ASSERT_TRUE(level);
    struct WidthCase {
        Cell cell;
        int width;
    };
    // Rows count from the bottom of the map: row 1 is the start row, row 2 the gap.
    const WidthCase widths[] = {{{3, 2}, 1}, {{3, 3}, 4}, {{1, 4}, 2}, {{0, 0}, 0}, {{4, 1}, 1}};
    for (const WidthCase& c : widths)
        EXPECT_EQ(RouteRecorder::PathWidth(*level, c.cell), c.width)
            << c.cell.col << "," << c.cell.row;

    RouteRecorder rec(*level);
    // From the start up through the gap: two tiles rolled, nothing hazardous near the middle.
    for (float z : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f})
        rec.Sample(level->CellCentre({3, 1}) + Vector3(0, 0, z));
    RouteFigures f = rec.Figures();
    EXPECT_NEAR(f.routeLength, 2.0f, 1e-4f);
    EXPECT_EQ(f.narrowestWidth, 1);
    EXPECT_EQ(f.hazardsPassed, 0);
    // Beside the hole: it counts once however long the ball stays by it.
    rec.Sample(level->CellCentre({2, 1}));
    rec.Sample(level->CellCentre({2, 1}));
    f = rec.Figures();
    EXPECT_EQ(f.hazardsPassed, 1);
    const RouteFigures wideAndSafe{0.0f, 3, 0, 0};
    EXPECT_GT(f.Difficulty(10.0f), wideAndSafe.Difficulty(10.0f));
}

// A cannon counts as a mechanism met when the route comes within a tile of its line of fire
// (or, for one that aims, enters its sight), however far from the cannon; a wall in between
// keeps it out of the count.
TEST_F(AutoPlayTest, RouteFiguresCountTheCannonsWhoseShotsReachTheRoute) {
    // The ball rolls from the start (4,1) up to (4,2), far from every wall a cannon sits on.
    const std::string map =
        "#########\n"
        "#...G...#\n"
        "#.......#\n"
        "#.....###\n"
        "#.....#.#\n"
        "#...S.#.#\n"
        "#########\n";
    struct CannonCase {
        const char* cannon;
        int counted;
    };
    const CannonCase cases[] = {
        {"cannon at=0,2 dir=east rate=2", 1},  // fires along the row the ball crosses
        {"cannon at=0,3 dir=east rate=2", 1},  // along the row beside it, a tile away
        {"cannon at=0,4 dir=east rate=2", 0},  // two rows off
        {"cannon at=8,2 dir=west rate=2", 0},  // its row, but a wall stops the shots first
        {"cannon at=1,5 aim=yes rate=2", 1},   // aims across the open room
        {"cannon at=7,1 aim=yes rate=2", 0},   // walled in beside the route
    };
    for (const CannonCase& c : cases) {
        auto level = Parse(Level(1, map, std::string(c.cannon) + "\n"));
        ASSERT_TRUE(level) << c.cannon;
        RouteRecorder rec(*level);
        for (float z : {0.0f, 0.5f, 1.0f}) rec.Sample(level->CellCentre({4, 1}) + Vector3(0, 0, z));
        EXPECT_EQ(rec.Figures().mechanismsUsed, c.counted) << c.cannon;
    }
}

TEST_F(AutoPlayTest, TakesThePowerUpBeforeTheCoinsItDoubles) {
    // The power-up is off to the side; the coins lie ahead. Taking it first pays double.
    auto level = Parse(Level(1,
                             "#######\n#..G..#\n#..c..#\n#..c..#\n#..c..#\n#..c..#\n#.....#\n"
                             "#p.S..#\n#######\n"));
    ASSERT_TRUE(level);
    const AutoPlayResult r = AutoPlay::PlayLevel(level, host, 60.0f);
    EXPECT_TRUE(r.cleared) << r.outcome;
    EXPECT_EQ(r.coinsTaken, 4);
    EXPECT_EQ(r.score, 8);
}

TEST_F(AutoPlayTest, TiltsFromThePlayersCalibratedRest) {
    // Held at 0.2 g to the side and 0.15 g back at rest: a player who ignored this would
    // push the ball hard off its line from the first frame.
    PreferenceStore::Instance().SetFloat(SavedKeys::CalibrationX, 0.2f);
    PreferenceStore::Instance().SetFloat(SavedKeys::CalibrationY, -0.15f);
    auto level = Parse(Level(1, "-----\n-.G.-\n-...-\n-...-\n-...-\n-.S.-\n-----\n"));
    ASSERT_TRUE(level);
    const AutoPlayResult r = AutoPlay::PlayLevel(level, host, 30.0f);
    ASSERT_NE(GlobalSettings::Instance(), nullptr);
    EXPECT_FLOAT_EQ(GlobalSettings::Instance()->calibration.x, 0.2f);
    EXPECT_TRUE(r.cleared) << AutoPlay::FormatLine(r);
}

TEST_F(AutoPlayTest, AFallEndsTheAttemptAndIsReported) {
    auto level = Parse(Level(1, "-------\n-..G..-\n-.....-\n-.....-\n-.....-\n-..S..-\n-------\n"));
    ASSERT_TRUE(level);
    // Something other than the player throws the ball off the board mid-run.
    bool thrown = false;
    const AutoPlayResult r = AutoPlay::PlayLevel(level, host, 30.0f, [&] {
        FallInHole* fih = FallInHole::Instance();
        if (thrown || !fih || fih->countIn || fih->playedSeconds < 0.5f) return;
        fih->transform()->SetPosition(fih->transform()->position() + Vector3(0, 0, 6));
        thrown = true;
    });
    EXPECT_TRUE(thrown);
    EXPECT_FALSE(r.cleared);
    EXPECT_EQ(r.outcome, "fell");
    EXPECT_EQ(r.falls, 1);
    EXPECT_EQ(AutoPlay::FormatLine(r).find("level 1: not cleared (fell)"), 0u)
        << AutoPlay::FormatLine(r);
}

// ---------------------------------------------------------------- the command line

struct GameRun {
    int code = -1;
    std::string out;
};

GameRun RunGame(const std::string& args, const std::string& env = "") {
    const std::string cmd = env + " " + std::string(VEXOL_BINARY) + " " + args + " 2>&1";
    GameRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(AutoPlayTest, CommandLinePlaysOneLevelAndRefusesBadArguments) {
    const std::string data = " --data-dir " + dir.string();
    GameRun one = RunGame("--headless --autoplay 1" + data);
    EXPECT_EQ(one.code, 0) << one.out;
    ASSERT_EQ(Lines(one.out).size(), 1u) << one.out;
    EXPECT_EQ(one.out.rfind("level 1: cleared, time ", 0), 0u) << one.out;
    EXPECT_NE(one.out.find(", falls 0"), std::string::npos) << one.out;
    // The run ends on the cleared panel; what the clear saved is in the data folder, as a
    // player's clear would leave it: three stars in the time goal, the coins paid three times.
    EXPECT_NE(one.out.find(", stars 3, coins saved 15"), std::string::npos) << one.out;
    {
        PreferenceStore saved(dir / "prefs.sqlite3");
        EXPECT_EQ(saved.GetInt("Level1_stars"), 3);
        EXPECT_EQ(saved.GetInt("Level1_hiscore"), 5);
        EXPECT_EQ(saved.GetInt("Level2"), 1);
        EXPECT_EQ(saved.GetInt("Total_coins"), 15);
        EXPECT_EQ(saved.GetInt("TotalPlayedLevelsCount"), 1);
    }

    struct Bad {
        const char* args;
        const char* message;
    };
    const Bad bad[] = {
        {"--headless --autoplay", "needs a level number"},
        {"--headless --autoplay 0", "from 1 to 160"},
        {"--headless --autoplay 161", "from 1 to 160"},
        {"--headless --autoplay three", "from 1 to 160"},
        {"--headless --autoplay 1 --frobnicate", "unknown option --frobnicate"},
    };
    for (const Bad& b : bad) {
        GameRun r = RunGame(std::string(b.args) + data);
        EXPECT_EQ(r.code, 2) << b.args << "\n" << r.out;
        EXPECT_NE(r.out.find(b.message), std::string::npos) << b.args << "\n" << r.out;
    }

    // A level number in range whose file is missing: shipped data that holds level 1 only.
    const fs::path shipped = ShippedDataWith({1});
    GameRun missing =
        RunGame("--headless --autoplay 2" + data, "VEXOL_DATA_DIR_SHIPPED=" + shipped.string());
    EXPECT_EQ(missing.code, 2) << missing.out;
    EXPECT_NE(missing.out.find("no level file"), std::string::npos) << missing.out;
}

// `--autoplay all` on each stage's shipped levels alone: CTest runs the stages side by side,
// and together they clear every shipped level through the command line.
class AllOfAStage : public AutoPlayTest, public ::testing::WithParamInterface<int> {};

TEST_P(AllOfAStage, CommandLineClearsEveryLevelAndPrintsItsTable) {
    const int stage = GetParam();
    std::vector<int> levels;
    for (int n : LevelFile::ShippedLevels())
        if (StageThemes::StageOf(n) == stage) levels.push_back(n);
    if (levels.empty()) GTEST_SKIP() << "no level of stage " << stage << " is shipped";

    const fs::path shipped = ShippedDataWith(levels);
    GameRun all = RunGame("--headless --autoplay all --data-dir " + (dir / "data").string(),
                          "VEXOL_DATA_DIR_SHIPPED=" + shipped.string());
    EXPECT_EQ(all.code, 0) << all.out;
    const std::vector<std::string> lines = Lines(all.out);
    ASSERT_EQ(lines.size(), levels.size() + 2) << all.out;  // header, a row a level, summary
    const std::string count = std::to_string(levels.size());
    EXPECT_EQ(lines.back().rfind(count + " of " + count + " cleared", 0), 0u) << all.out;
    EXPECT_NE(lines.back().find("x real time"), std::string::npos);
    EXPECT_NE(lines.back().find("longest clear: level "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Data, AllOfAStage, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) { return "Stage" + std::to_string(info.param); });

TEST_F(AutoPlayTest, AllWithARefusedLevelFilePlaysTheOthersAndExitsTwo) {
    const fs::path shipped = ShippedDataWith({1});
    std::ofstream(shipped / "levels" / "level002.txt") << "level 2\nname Broken\nmap\n#Q#\nend\n";
    GameRun r = RunGame("--headless --autoplay all --data-dir " + (dir / "data").string(),
                        "VEXOL_DATA_DIR_SHIPPED=" + shipped.string());
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("level002.txt:4:2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 of 2 cleared"), std::string::npos) << r.out;
}

// The scratch data folders an automated run makes in TMPDIR.
std::vector<fs::path> ScratchFolders(const fs::path& tmp) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(tmp, ec))
        if (e.path().filename().string().rfind("vexol-autoplay-", 0) == 0)
            found.push_back(e.path());
    return found;
}

TEST_F(AutoPlayTest, AllWithoutADataFolderSavesEachLevelInItsOwnScratchFolderOnly) {
    // Each level gets a fresh folder that is removed after it; nothing may keep writing to
    // the first level's folder once it is gone, and nothing may land in the player's own.
    const fs::path shipped = ShippedDataWith({1, 2, 3}), tmp = dir / "tmp", home = dir / "home";
    fs::create_directories(tmp);
    fs::create_directories(home);
    GameRun r = RunGame("--headless --autoplay all",
                        "env -u VEXOL_DATA_HOME VEXOL_DATA_DIR_SHIPPED=" + shipped.string() +
                            " TMPDIR=" + tmp.string() + " HOME=" + home.string() +
                            " XDG_DATA_HOME=" + (home / "data").string());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("3 of 3 cleared"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("cannot save"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[warning]"), std::string::npos) << r.out;
    EXPECT_TRUE(ScratchFolders(tmp).empty());
    EXPECT_TRUE(fs::is_empty(home)) << fs::directory_iterator(home)->path();
}

TEST_F(AutoPlayTest, ARunStoppedBySignalRemovesItsScratchFolder) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const fs::path tmp = dir / ("tmp" + std::to_string(sig));
        fs::create_directories(tmp);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv("TMPDIR", tmp.c_str(), 1);
            ::freopen("/dev/null", "w", stdout);
            ::execl(VEXOL_BINARY, VEXOL_BINARY, "--headless", "--autoplay", "all", nullptr);
            ::_exit(127);
        }
        bool seen = false;
        for (int i = 0; i < 400 && !seen; ++i) {
            seen = !ScratchFolders(tmp).empty();
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        EXPECT_TRUE(seen) << "the run made no scratch folder";
        ::kill(child, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_TRUE(ScratchFolders(tmp).empty()) << ScratchFolders(tmp).front();
    }
}

TEST_F(AutoPlayTest, ScratchFoldersOfDeadRunsAreSweptAtStart) {
    const fs::path tmp = dir / "tmp";
    fs::create_directories(tmp);
    // A process id that is surely gone: a child that has exited and been waited for.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const fs::path stale = tmp / ("vexol-autoplay-" + std::to_string(gone));
    const fs::path alive = tmp / ("vexol-autoplay-" + std::to_string(::getpid()));
    const fs::path other = tmp / "vexol-autoplay-notes";
    for (const fs::path& p : {stale, alive, other}) {
        fs::create_directories(p / "level-3-0");
        std::ofstream(p / "level-3-0" / "prefs.sqlite3") << "x";
    }
    GameRun r = RunGame("--headless --autoplay 1", "TMPDIR=" + tmp.string());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(fs::exists(stale)) << "a dead run's folder was kept";
    EXPECT_TRUE(fs::exists(alive / "level-3-0")) << "a live run's folder was swept";
    EXPECT_TRUE(fs::exists(other / "level-3-0")) << "a folder not named by a run was swept";
}

TEST_F(AutoPlayTest, WithoutADataFolderNothingOfThePlayersIsTouchedOrLeftBehind) {
    const fs::path home = dir / "home", tmp = dir / "tmp";
    fs::create_directories(home);
    fs::create_directories(tmp);
    GameRun r = RunGame("--headless --autoplay 2", "env -u VEXOL_DATA_HOME -u XDG_DATA_HOME HOME=" +
                                                       home.string() + " TMPDIR=" + tmp.string());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(fs::exists(home / ".local")) << "the player's own data folder was opened";
    EXPECT_TRUE(fs::is_empty(tmp)) << "a scratch folder was left behind";
}

}  // namespace
