// Boards with heights as the level builder makes them: a ramp lifts a ball that comes with a
// run-up and lets one without it roll back, downhill it speeds up, a step stops the ball from
// below and drops it from above; and the automated player clears small boards with ramps,
// raised paths and steps down (tests/game/heights/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ball/BoardFollowCamera.h"
#include "level/FallInHole.h"
#include "level/LevelFile.h"
#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/LevelScene.h"
#include "scenes/Scenes.h"
#include "tools/AutoPlayRunner.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

// A corridor with walls: level 0, a row of ramps up the screen, then level 1.
const char* const kRamp = R"(level 50
name Ramp
three-star-time 60
map
#####
#...#
#...#
#...#
#...#
#...#
#.SG#
end
heights
11111
11111
11111
0^^^0
00000
00000
00000
end
)";

// The same without the ramps: a step of one level across the corridor.
const char* const kStep = R"(level 50
name Step
three-star-time 60
map
#.G.#
#...#
#...#
#...#
#.S.#
#####
end
heights
11111
11111
11111
00000
00000
00000
end
)";

class BoardHeights : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vexol-heights-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        Engine::Get().Reset();
        RegisterScenes();
    }
    void TearDown() override {
        Engine::Get().Reset();
        Input::Reset();
        PreferenceStore::CloseInstance();
        fs::remove_all(dir);
    }
    // Builds the level as scene "Level50" and waits out the count-in.
    void Play(const std::string& text) {
        LevelFileResult r = LevelFile::Parse(text, "heights.txt");
        ASSERT_TRUE(r.ok()) << r.error.ToString();
        level = std::make_shared<LevelData>(*r.level);
        auto data = level;
        SceneManager::Register("Level50", [data](Scene& s) { LevelScene::Build(s, *data); });
        ASSERT_TRUE(SceneManager::LoadScene("Level50"));
        ASSERT_TRUE(host.RunUntil([] { return !FallInHole::Instance()->countIn; }, 6.0));
    }
    // Sets the ball at rest at a level point (on level 0's floor unless `y` says more) and
    // holds the device tilted up or down the screen, as far as the tilt control counts, for
    // `seconds`; gives the highest and last height of its centre over level 0's floor, and
    // its fastest speed.
    struct Roll {
        float highest = -1e9f, last = 0.0f, fastest = 0.0f;
    };
    Roll TiltFrom(float x, float z, float y, float tilt, double seconds) {
        FallInHole* fih = FallInHole::Instance();
        fih->transform()->SetPosition(LevelScene::ToWorld(Vector3(x, y + 0.3f, z)));
        fih->rb->SetVelocity(Vector3(0.0f));
        Input::FeedDeviceType(DeviceType::Handheld);
        Input::FeedAcceleration(Vector3(0.0f, tilt, -1.0f));
        Roll roll;
        for (double t = 0; t < seconds; t += 0.02) {
            host.RunGameSeconds(0.02);
            const float h = fih->transform()->position().y - 0.3f;
            roll.highest = std::max(roll.highest, h);
            roll.last = h;
            roll.fastest = std::max(roll.fastest, glm::length(fih->rb->velocity()));
        }
        Input::FeedAcceleration(Vector3(0.0f, 0.0f, -1.0f));
        return roll;
    }
    fs::path dir;
    HeadlessHost host;
    std::shared_ptr<LevelData> level;
};

// The corridor's ramps run from z = -0.5 to 0.5 (rows 3 of 7); a full tilt pushes about as
// hard as the slope pulls back, so a climb needs speed from a run-up.
TEST_F(BoardHeights, ARampLiftsABallWithARunUpAndLetsOneWithoutItRollBack) {
    Play(kRamp);
    const float step = LevelConstants::kStepHeight;
    const Roll fromRest = TiltFrom(0.0f, -0.8f, 0.0f, 0.25f, 3.0);
    EXPECT_LT(fromRest.highest, step * 0.9f) << "from a stop at its foot, no climb";
    const Roll runUp = TiltFrom(0.0f, -3.0f, 0.0f, 0.25f, 2.5);
    EXPECT_NEAR(runUp.last, step, 0.05f) << "up on level 1 after a run-up";
    EXPECT_FALSE(FallInHole::Instance()->tocoSuelo);
}

TEST_F(BoardHeights, DownhillTheBallSpeedsUp) {
    Play(kRamp);
    const Roll flat = TiltFrom(0.0f, -0.8f, 0.0f, -0.25f, 0.8);
    const Roll down = TiltFrom(0.0f, 1.0f, LevelConstants::kStepHeight, -0.25f, 0.8);
    EXPECT_NEAR(down.last, 0.0f, 0.05f) << "down on level 0";
    EXPECT_GT(down.fastest, flat.fastest + 0.5f) << "the slope gave it speed";
}

// The step's corridor: level 0 up to z = 0, then level 1 (the goal is at z = 2.5).
TEST_F(BoardHeights, AStepStopsTheBallFromBelowAndDropsItFromAbove) {
    Play(kStep);
    const float step = LevelConstants::kStepHeight;
    const Roll up = TiltFrom(0.0f, -1.5f, 0.0f, 0.25f, 2.0);
    EXPECT_LT(up.highest, step * 0.5f) << "a step of a level is a wall from below";
    const Roll down = TiltFrom(0.0f, 1.0f, step, -0.25f, 1.5);
    EXPECT_NEAR(down.last, 0.0f, 0.05f) << "rolled off the step onto level 0";
    EXPECT_FALSE(FallInHole::Instance()->tocoSuelo);
}

// A board larger than the screen: the camera rig follows the ball, keeping the window it
// shows inside the board; a board that fits the screen keeps its still camera.
TEST_F(BoardHeights, TheCameraFollowsTheBallOnABoardLargerThanTheScreen) {
    std::string map;
    for (int r = 0; r < 40; ++r)
        map += r == 0 ? "G.............\n" : r == 39 ? "......S.......\n" : "..............\n";
    Play("level 50\nname Big\nthree-star-time 60\nmap\n" + map + "end\n");
    SceneObject* pivot = SceneObject::Find("CameraPivot");
    ASSERT_NE(pivot, nullptr);
    auto* follow = pivot->GetComponent<BoardFollowCamera>();
    ASSERT_NE(follow, nullptr);
    // Level x and z of the rig's centre.
    auto rig = [&] { return LevelScene::FromWorld(pivot->transform()->position()); };
    // The 10 x 16 window about the start is held inside the 14 x 40 board.
    EXPECT_NEAR(rig().z, -20.0f + 8.0f, 0.01f);
    EXPECT_NEAR(rig().x, -0.5f, 0.01f);  // the start's column, far enough from the sides
    // Up the board, the rig glides after the ball and settles over it.
    FallInHole* fih = FallInHole::Instance();
    fih->transform()->SetPosition(LevelScene::ToWorld(Vector3(-2.5f, 0.3f, 3.5f)));
    fih->rb->SetVelocity(Vector3(0.0f));
    host.RunGameSeconds(0.1);
    EXPECT_LT(rig().z, 0.0f) << "gliding, not jumping";
    host.RunGameSeconds(3.0);
    EXPECT_NEAR(rig().z, 3.5f, 0.1f);
    EXPECT_NEAR(rig().x, -2.0f, 0.1f);  // held where the window meets the left edge
}

TEST_F(BoardHeights, ABoardThatFitsTheScreenKeepsItsStillCamera) {
    Play(kRamp);
    EXPECT_EQ(SceneObject::Find("CameraPivot")->GetComponent<BoardFollowCamera>(), nullptr);
}

class AutoPlayHeights : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vexol-heights-play-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        Engine::Get().Reset();
        RegisterScenes();
    }
    void TearDown() override {
        Engine::Get().Reset();
        PreferenceStore::CloseInstance();
        fs::remove_all(dir);
    }
    fs::path dir;
    HeadlessHost host;
};

// Each board asks for something of heights: climbing ramps with a run-up and taking the step
// down to the goal; taking the coin above a step down before the nearer one below it; braking
// down a chute of two ramps for a turn at its foot.
TEST_P(AutoPlayHeights, ClearsTheBoardWithTwoThirdsOfItsCoins) {
    const fs::path file = fs::path(VEXOL_SOURCE_DIR) / "tests/game/heights" / GetParam();
    LevelFileResult r = LevelFile::Load(file);
    ASSERT_TRUE(r.ok()) << r.error.ToString();
    auto level = std::make_shared<const LevelData>(std::move(*r.level));
    const AutoPlayResult played = AutoPlay::PlayLevel(level, host, 60.0f);
    EXPECT_TRUE(played.cleared) << AutoPlay::FormatLine(played);
    EXPECT_EQ(played.falls, 0);
    EXPECT_GE(played.coinsTaken, (2 * level->totalCoins + 2) / 3) << AutoPlay::FormatLine(played);
}

INSTANTIATE_TEST_SUITE_P(Boards, AutoPlayHeights,
                         ::testing::Values("up-and-over.txt", "one-way.txt", "downhill.txt",
                                           "long-way-round.txt"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
