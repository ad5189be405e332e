// Mechanisms as the level builder makes them from a level file: every kind wired to what it
// drives, buttons that work when the ball rolls over them, and silence with sound off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "level/FallInHole.h"
#include "level/LevelFile.h"
#include "mechanisms/CannonBullet.h"
#include "mechanisms/CannonController.h"
#include "mechanisms/ElectricBarrierActivator.h"
#include "mechanisms/GateOpener.h"
#include "mechanisms/HoleLockOpener.h"
#include "mechanisms/LaserActivatedTrigger.h"
#include "mechanisms/LaserButton.h"
#include "mechanisms/LaserFourTrigger.h"
#include "mechanisms/LaserTrigger.h"
#include "mechanisms/MovingPlatform.h"
#include "mechanisms/PlatformMove.h"
#include "mechanisms/Ring4PosMover.h"
#include "mechanisms/RingMover.h"
#include "mechanisms/TriggerParent.h"
#include "mechanisms/WaterSplash.h"
#include "platform/anim/Animator.h"
#include "platform/app/HeadlessHost.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/LevelScene.h"
#include "scenes/Scenes.h"
#include "settings/GlobalSettings.h"
#include "tools/AutoPlayer.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

// Every kind on one board: a 9 x 15 room with a gap of open space for the platform.
const char* const kEveryKind = R"(level 50
name Every Kind
three-star-time 60
map
#########
#...G...#
#.......#
#.......#
#.......#
#.......#
#.......#
#.-----.#
#.......#
#.......#
#~~.....#
#~~.....#
#O..S...#
#########
end
laser id=L at=1,10 to=3,10
laser-button at=1,8 drives=L
laser-slow-button at=2,8 drives=L
laser-reset at=3,8 drives=L
laser id=T at=5,10 to=7,10 cycle=2,1
gate id=G at=3,11
gate-button at=4,8 drives=G
gate id=P at=5,11
plate at=5,9 drives=P
box at=6,9
gate id=F at=1,11
plate4 at=1,12 drives=F
plate4 at=2,12 drives=F
plate4 at=6,12 drives=F
plate4 at=7,12 drives=F
barrier id=B at=4,4 to=7,4
barrier-switch at=7,5 drives=B
trap-tile at=6,5 drives=B
safe-tile at=5,5
platform id=R at=2,6 to=6,6 start=button
mover-button at=5,2 drives=R
turn-gate id=Q at=6,2
turn-button at=7,1 drives=Q
goal-lock at=3,3
cannon at=8,3 dir=west rate=1.5 delay=0.5
)";

// Builds levels from text and plays them without a window. A test calls Play first, which parses,
// registers and loads the scene and waits until the ball is live; BallTo then puts the ball on a
// cell so that mechanisms react to real trigger contacts. BallTo relies on the level data and
// controller that Play leaves behind. Preferences live in a temporary folder that exists for one
// test only.
class LevelDevices : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running side by side out of each other's
        // store.
        dir = fs::temp_directory_path() / ("vexol-devices-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // The old folder is cleared and the new store opened before the engine is reset and the
        // scenes registered, so nothing set up for the test starts from the preferences of an
        // earlier run.
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        Engine::Get().Reset();
        RegisterScenes();
    }
    void TearDown() override {
        Engine::Get().Reset();
        Input::Reset();
        // The store is closed before its folder is deleted, as the database file lies inside it.
        PreferenceStore::CloseInstance();
        fs::remove_all(dir);
    }
    // Builds level text as scene "Level50" and waits out the count-in.
    void Play(const std::string& text, bool sound = true) {
        LevelFileResult r = LevelFile::Parse(text, "devices.txt");
        // A failed ASSERT here leaves only Play, not the test that called it. The parse error is
        // printed because it tells what is wrong in the level text.
        ASSERT_TRUE(r.ok()) << r.error.ToString();
        level = std::make_shared<LevelData>(*r.level);
        // The scene builder holds its own shared pointer, so the data lives as long as the
        // registration does, even after another Play has replaced the member.
        auto data = level;
        SceneManager::Register("Level50", [data](Scene& s) { LevelScene::Build(s, *data); });
        ASSERT_TRUE(SceneManager::LoadScene("Level50"));
        // Set after loading and before the count-in ends, so the chosen value is in force by the
        // time mechanisms can be triggered.
        GlobalSettings::Instance()->isSoundEnabled = sound;
        ASSERT_TRUE(host.RunUntil([] { return !FallInHole::Instance()->countIn; }, 6.0));
    }
    // Puts the ball on a cell, at rest.
    void BallTo(Cell c) {
        FallInHole* fih = FallInHole::Instance();
        fih->transform()->SetPosition(
            LevelScene::ToWorld(level->CellCentre(c) + Vector3(0, 0.3f, 0)));
        // Without this the ball would carry its speed from the last cell and could roll off the
        // new one. The 0.1 s that follows lets it drop the 0.3 units and touch what lies there.
        fih->rb->SetVelocity(Vector3(0.0f));
        host.RunGameSeconds(0.1);
    }
    // Inactive objects are included because several tests look for things that are switched off.
    static SceneObject* Named(const std::string& name) {
        return SceneObject::FindIncludingInactive(name);
    }
    fs::path dir;
    HeadlessHost host;
    std::shared_ptr<LevelData> level;
};

TEST_F(LevelDevices, EveryKindIsBuiltWiredToWhatItDrives) {
    Play(kEveryKind);
    SceneObject* laser = Named("LaserPlatform_L");
    ASSERT_NE(laser, nullptr);
    // Finding by type is enough for the buttons, as the text holds one of each such kind. Gates
    // occur three times and are therefore looked up by their id.
    auto* toggle = SceneObject::FindObjectOfType<LaserButton>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->platformAnimator.get(), laser->GetComponent<Animator>());
    EXPECT_EQ(SceneObject::FindObjectOfType<PlatformMove>()->platformAnimator.get(),
              laser->GetComponent<Animator>());
    LaserActivatedTrigger* reset = LaserActivatedTrigger::Instance();
    ASSERT_NE(reset, nullptr);
    // One reset zone on laser L must know both of its buttons, the normal one and the slow one,
    // though the text names only the laser.
    EXPECT_EQ(reset->buttonAnimator.get(), toggle->GetComponent<Animator>());
    EXPECT_EQ(reset->otherButtonAnimator->GetComponent<PlatformMove>(),
              SceneObject::FindObjectOfType<PlatformMove>());
    EXPECT_EQ(SceneObject::FindObjectOfType<GateOpener>()->gateAnimator.get(),
              Named("Gate_G")->GetComponent<Animator>());
    EXPECT_EQ(SceneObject::FindObjectOfType<LaserTrigger>()->gateAnimator.get(),
              Named("Gate_P")->GetComponent<Animator>());
    auto* group = Named("FourPlates_F")->GetComponent<TriggerParent>();
    EXPECT_EQ(group->gateAnimator.get(), Named("Gate_F")->GetComponent<Animator>());
    // The four plate4 lines share the id F and so must end up under one common parent, which opens
    // the gate.
    EXPECT_EQ(Named("FourPlates_F")->GetComponentsInChildren<LaserFourTrigger>().size(), 4u);
    auto* sw = SceneObject::FindObjectOfType<ElectricBarrierActivator>();
    EXPECT_EQ(sw->barrier.get(), Named("Barrier_B"));
    EXPECT_TRUE(Named("Barrier_B")->activeSelf());
    auto* mover = SceneObject::FindObjectOfType<RingMover>();
    EXPECT_EQ(mover->gateAnimator.get(), Named("Platform_R")->GetComponent<Animator>());
    // The platform is declared with start=button, so it has to wait for its mover button.
    EXPECT_FALSE(Named("Platform_R")->GetComponent<MovingPlatform>()->moving);
    EXPECT_EQ(SceneObject::FindObjectOfType<Ring4PosMover>()->Gate.get(),
              Named("TurnGate_Q")->transform());
    EXPECT_NE(SceneObject::FindObjectOfType<HoleLockOpener>(), nullptr);
    auto* cannon = SceneObject::FindObjectOfType<CannonController>();
    EXPECT_FLOAT_EQ(cannon->fireRate, 1.5f);
    EXPECT_FLOAT_EQ(cannon->initialDelay, 0.5f);
    // One splash per water cell: the map has two rows of two.
    EXPECT_EQ(SceneObject::FindObjectsOfType<WaterSplash>().size(), 4u);
    EXPECT_NE(Named("Box"), nullptr);
}

TEST_F(LevelDevices, ButtonsWorkWhenTheBallRollsOverThem) {
    Play(kEveryKind);
    // Fetched while the fence is on, and kept to watch the same object go inactive.
    SceneObject* lasers = Named("LaserPlatform_L")->FindChild("Lasers");
    ASSERT_TRUE(lasers->activeSelf());
    BallTo({1, 8});  // the laser button: the fence goes out
    host.RunGameSeconds(0.2);
    EXPECT_FALSE(lasers->activeSelf());

    // The height is read before the press, as the test asks for a drop of more than 0.5 and not
    // for a fixed end position.
    const float gateY = Named("Gate_G")->transform()->position().y;
    BallTo({4, 8});  // the gate button: the gate sinks into the floor
    host.RunGameSeconds(1.2);
    EXPECT_LT(Named("Gate_G")->transform()->position().y, gateY - 0.5f);

    // The true argument includes inactive objects. The pull is inactive while the goal is locked
    // and would otherwise not be found.
    SceneObject* pull = SceneObject::FindGameObjectsWithTag("HoleAttractorMeta", true).front();
    EXPECT_FALSE(pull->activeSelf()) << "the goal is locked";
    BallTo({3, 3});
    EXPECT_TRUE(pull->activeSelf());

    // The switch has to come before the trap tile: the barrier starts switched on, so turning it
    // back on can only be seen once it is off.
    BallTo({7, 5});  // the barrier switch: the barrier goes off
    EXPECT_FALSE(Named("Barrier_B")->activeSelf());
    BallTo({6, 5});  // a trap tile: back on
    EXPECT_TRUE(Named("Barrier_B")->activeSelf());

    BallTo({5, 2});  // the mover button starts the platform
    host.RunGameSeconds(0.2);
    EXPECT_TRUE(Named("Platform_R")->GetComponent<MovingPlatform>()->moving);
}

TEST_F(LevelDevices, AGoalLockThatOpensWithAGateKeepsThePullOffUntilThen) {
    Play(R"(level 50
name Lock With Gate
three-star-time 60
map
#######
#..G..#
#.....#
###.###
#.....#
#..S..#
#######
end
gate id=D at=3,3
gate-button at=1,1 drives=D
goal-lock with=D
)");
    // A lock tied to a gate works differently from the plain lock: the pull object stays active
    // and only its collider is off until the gate opens.
    SceneObject* pull = SceneObject::FindGameObjectsWithTag("HoleAttractorMeta", true).front();
    auto* cap = pull->GetComponent<CapsuleCollider>();
    EXPECT_TRUE(pull->activeSelf());
    EXPECT_FALSE(cap->enabled());
    BallTo({1, 1});
    host.RunGameSeconds(1.0);
    EXPECT_TRUE(cap->enabled());
    EXPECT_FALSE(Named("LidPlate")->activeSelf());
}

TEST_F(LevelDevices, WithSoundOffNoMechanismMakesASound) {
    // The pass with sound on is the control. It proves that the same walk does cause more than 8
    // sounds, so the 0 in the silent pass is not just a walk that touched nothing.
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        Play(kEveryKind, sound);
        // These cells hold, in order, the three laser controls, the gate button, the barrier
        // switch, the trap tile, the mover button, the turn button and the goal lock.
        for (Cell c : {Cell{1, 8}, Cell{2, 8}, Cell{3, 8}, Cell{4, 8}, Cell{7, 5}, Cell{6, 5},
                       Cell{5, 2}, Cell{7, 1}, Cell{3, 3}})
            BallTo(c);
        host.RunGameSeconds(3.0);  // the cannon fires, the timed laser switches
        int plays = 0;
        for (AudioSource* a : SceneObject::FindObjectsOfType<AudioSource>(true)) {
            if (a->sceneObject()->CompareTag("Player")) continue;  // the ball's own sounds
            // Started clips and one-shots are counted separately by the source, so both are added
            // up.
            plays += a->PlayCount() + a->OneShotCount();
        }
        if (sound)
            EXPECT_GT(plays, 8);
        else
            EXPECT_EQ(plays, 0);
    }
}

TEST_F(LevelDevices, ThePlannerPressesWhatOpensTheWayAndAvoidsWhatClosesIt) {
    // The slow button puts the fence out for good; the reset zone beside the way would
    // bring it back, so the route keeps off it.
    LevelFileResult r = LevelFile::Parse(R"(level 50
name Slow Button
three-star-time 60
map
#######
#..G..#
#.....#
#.....#
#.....#
#..S..#
#######
end
laser id=A at=1,3 to=5,3
laser-button at=5,5 drives=A
laser-slow-button at=1,1 drives=A
laser-reset at=3,4 drives=A
)",
                                         "slow.txt");
    ASSERT_TRUE(r.ok()) << r.error.ToString();
    const std::vector<AutoRoute> legs = PlanStages(*r.level);
    // Cell rows count from the bottom of the map, so the start is at {3, 1} and the laser crosses
    // the whole room on row 3. The slow button at {1, 1} is on the start side. One leg leads to it
    // and the second to the goal, while the other button lies beyond the fence.
    ASSERT_EQ(legs.size(), 2u);
    EXPECT_TRUE(legs.back().ok) << legs.back().error;
    const Vector3 button = r.level->CellCentre({1, 1});
    EXPECT_NEAR(legs.front().samples.back().p.x, button.x, 0.05f);
    // Route points are flat: their y is the z of the world, hence the comparison with button.z.
    EXPECT_NEAR(legs.front().samples.back().p.y, button.z, 0.05f);
    const Vector3 zone = r.level->CellCentre({3, 4});
    // The zone at {3, 4} lies straight between start and goal, both in column 3, so a direct route
    // would cross it. Every sample of the last leg must keep more than 0.75 away from its centre.
    for (const AutoRoute::Sample& s : legs.back().samples)
        EXPECT_GT(glm::length(s.p - Vector2(zone.x, zone.z)), 0.75f) << "over the reset zone";
}

// A ball saved after falling into water comes back free to roll (the water held it still)
// and with the laser and its button as they were at the start.
TEST_F(LevelDevices, ASavedBallRollsFreelyAndTheLaserIsReset) {
    Play(R"(level 50
name Saved
three-star-time 60
map
#######
#..G..#
#.....#
#.....#
#~~..O#
#..S..#
#######
end
laser id=L at=1,3 to=5,3
laser-button at=4,1 drives=L
laser-reset at=4,2 drives=L
)");
    // Gives the player enough coins for SaveMe to be paid.
    GlobalSettings::Instance()->currency = 500;
    auto* toggle = SceneObject::FindObjectOfType<LaserButton>();
    ASSERT_NE(toggle, nullptr);
    BallTo({4, 1});  // the laser goes out
    EXPECT_FALSE(toggle->isOpen);
    FallInHole* fih = FallInHole::Instance();
    // Rows count from the bottom, so {1, 2} is the third map line from below, whose second
    // character is water.
    BallTo({1, 2});  // into the water
    ASSERT_TRUE(host.RunUntil([&] { return fih->restart; }, 5.0));
    // Checked before the rescue, since finding no constraints afterwards proves nothing unless
    // there were some to lift.
    EXPECT_NE(fih->rb->constraints(), RigidbodyConstraints::None) << "the water held it";
    host.RunRealSeconds(1.0);
    fih->SaveMe();
    EXPECT_FALSE(fih->restart);
    EXPECT_EQ(fih->rb->constraints(), RigidbodyConstraints::None);
    EXPECT_FALSE(toggle->isOpen);
    EXPECT_FALSE(toggle->openAtAwake) << "the platform reset ran";
    // Saving starts a new count-in, and the ball has to be live before the tilt can move it.
    ASSERT_TRUE(host.RunUntil([&] { return !fih->countIn; }, 6.0));
    // Read after the count-in, so that only the rolling under the tilt is measured.
    const Vector3 from = fih->transform()->position();
    // The device type is switched to handheld so that the acceleration fed next is used for
    // steering.
    Input::FeedDeviceType(DeviceType::Handheld);
    Input::FeedAcceleration(Vector3(0.0f, 0.25f, -0.97f));  // tilted to the left, along the row
    host.RunGameSeconds(1.0);
    const Vector3 to = fih->transform()->position();
    EXPECT_GT(glm::length(Vector2(to.x - from.x, to.z - from.z)), 0.3f)
        << from.x << "," << from.z << " -> " << to.x << "," << to.z;
    EXPECT_FALSE(fih->restart);
}

TEST_F(LevelDevices, EachDemoLevelPlansLegsThatReachTheGoal) {
    for (int n : {11, 12, 13}) {
        SCOPED_TRACE(n);
        LevelFileResult r = LevelFile::Load(LevelFile::PathForLevel(n));
        ASSERT_TRUE(r.ok()) << r.error.ToString();
        std::vector<AutoRoute> legs = PlanStages(*r.level);
        // Stops here if no leg was planned, because back() on an empty vector is undefined.
        ASSERT_FALSE(legs.empty());
        EXPECT_TRUE(legs.back().ok) << legs.back().error;
        // Level 12 may be planned as a single leg, the other two need at least two.
        EXPECT_GT(legs.size(), n == 12 ? 0u : 1u) << "levels with buttons plan in legs";
    }
}

}  // namespace
