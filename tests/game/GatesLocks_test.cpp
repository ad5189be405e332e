// Gate and mover buttons, the quarter-turn gate, goal locks, turning pieces, and a ball
// riding a moving platform.
#include <cmath>

#include "BuiltLevelFixture.h"
#include "MechanismFixture.h"
#include "mechanisms/AttractorActivator.h"
#include "mechanisms/GateOpener.h"
#include "mechanisms/HoleLockOpener.h"
#include "mechanisms/MovingPlatform.h"
#include "mechanisms/Ring4PosMover.h"
#include "mechanisms/RingMover.h"
#include "mechanisms/Rotator.h"
#include "platform/tween/TweenShortcuts.h"

using namespace vx;
using testlevel::MechanismFixture;

namespace {

// Plays one test level per test, puts buttons, locks, gates or a platform into it by hand, and
// checks what the ball's entry does to them. Button tests call OnTriggerEnter directly with the
// ball's collider, while goal and platform tests move the ball and let physics find the overlap.
// Parts are created and wired inside a BuildScope, and frames are then run before their state is
// read. A second fixture at the end loads a whole level from text instead and drives its gate by
// placing the ball on cells.
class GatesLocks : public MechanismFixture {
protected:
    // The goal's pull zone as the level builder makes it: a capsule trigger tagged
    // "HoleAttractorMeta", here at `at`.
    SceneObject* GoalAttractor(const Vector3& at) {
        BuildScope build;
        SceneObject* o = SceneObject::Create("GoalAttractor");
        o->SetTag("HoleAttractorMeta");
        o->transform()->SetPosition(at);
        auto* cap = o->AddComponent<CapsuleCollider>();
        cap->radius = 0.4f;
        cap->height = 0.8f;
        cap->isTrigger = true;
        return o;
    }
    // Angle of the forward vector around the vertical axis: 0 along +z and 90 along +x, since
    // atan2(1, 0) is 90 degrees. The result lies between -180 and 180, so a half turn may read as
    // either sign and callers compare its absolute value.
    static float HeadingDegrees(Transform* t) {
        const Vector3 f = t->forward();
        return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    }
};

TEST_F(GatesLocks, GateAndMoverButtonsReactToTheFirstEntryOnly) {
    StartPlaying();
    SceneObject *gate, *second, *button, *ring, *mover, *moved, *moverRing;
    {
        BuildScope build;
        gate = Watched("Gate");
        second = Watched("Second", false);
        ring = Watched("Ring", false);
        button = Watched("GateButton");
        auto* g = button->AddComponent<GateOpener>();
        g->gateAnimator = gate->GetComponent<Animator>();
        g->ringAnimator = ring->GetComponent<Animator>();
        g->targetAnimator2 = second->GetComponent<Animator>();
        moved = Watched("Ring", false);  // no audio source: only the click sounds
        moverRing = Watched("MoverRing", false);
        mover = Watched("MoverButton");
        auto* m = mover->AddComponent<RingMover>();
        // The trigger name goes to the moved piece only. The checks below expect "Move" there,
        // while the mover button itself and its ring still receive "Open".
        m->moveTrigger = "Move";
        m->gateAnimator = moved->GetComponent<Animator>();
        m->ringAnimator = moverRing->GetComponent<Animator>();
    }
    host.RunFrames(1);
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        button->GetComponent<GateOpener>()->OnTriggerEnter(BallCollider());
        mover->GetComponent<RingMover>()->OnTriggerEnter(BallCollider());
        // The second pass expects an empty set, which holds only if Sent reports what has arrived
        // since it was last asked. Plays is a running total, so the same pass still expects 1
        // there.
        const auto want = entry == 0 ? One("Open") : std::set<std::string>{};
        for (SceneObject* o : {gate, second, button, ring, mover, moverRing})
            EXPECT_EQ(Sent(o), want) << o->name();
        EXPECT_EQ(Sent(moved), entry == 0 ? One("Move") : std::set<std::string>{});
        EXPECT_EQ(Plays(button), 1);
        EXPECT_EQ(Plays(gate), 1);
        EXPECT_EQ(Plays(mover), 1);
    }
    // Something else rolling over a fresh button does nothing.
    SceneObject* fresh;
    {
        // A new button is needed here: the first one is already open and would ignore the box
        // whatever its collider was.
        BuildScope build;
        fresh = Watched("Fresh");
        fresh->AddComponent<GateOpener>()->gateAnimator = gate->GetComponent<Animator>();
    }
    host.RunFrames(1);
    SceneObject* box = Box(Vector3(3, 0.3f, 3));
    fresh->GetComponent<GateOpener>()->OnTriggerEnter(*box->GetComponent<Collider>());
    EXPECT_FALSE(fresh->GetComponent<GateOpener>()->alredyOpen);
}

TEST_F(GatesLocks, QuarterTurnGateTurnsOncePerEntryAndIgnoresEntriesDuringATurn) {
    StartPlaying();
    SceneObject *gate, *button;
    {
        BuildScope build;
        gate = SceneObject::Create("TurnGate");
        button = SceneObject::Create("TurnButton");
        button->AddComponent<AudioSource>()->clip = MakeClip("click", 0.1f);
        auto* r = button->AddComponent<Ring4PosMover>();
        r->Gate = gate->transform();
        // The waits below are built around this half second: 0.1 s lands inside a turn, and 0.7 s
        // outlasts one.
        r->rotationTime = 0.5f;
    }
    host.RunFrames(1);
    auto* mover = button->GetComponent<Ring4PosMover>();
    mover->OnTriggerEnter(BallCollider());
    host.RunGameSeconds(0.1);
    mover->OnTriggerEnter(BallCollider());  // during the turn
    EXPECT_TRUE(mover->isRotating);
    host.RunGameSeconds(0.6);
    // At 0.7 s the first turn is over. Had the entry at 0.1 s been queued rather than dropped, a
    // second turn would be running now and the heading would be past 90.
    EXPECT_FALSE(mover->isRotating);
    EXPECT_NEAR(HeadingDegrees(gate->transform()), 90.0f, 0.5f);
    EXPECT_EQ(Plays(button), 1);
    mover->OnTriggerEnter(BallCollider());
    host.RunGameSeconds(0.7);
    EXPECT_NEAR(std::fabs(HeadingDegrees(gate->transform())), 180.0f, 0.5f);
    // Two more turns take the gate from 180 through 270 to 360, which reads as 0 again. Five
    // entries were made in total and one fell inside a turn, hence the count of four.
    for (int i = 0; i < 2; ++i) {
        mover->OnTriggerEnter(BallCollider());
        host.RunGameSeconds(0.7);
    }
    EXPECT_NEAR(HeadingDegrees(gate->transform()), 0.0f, 0.5f) << "four turns: back at the start";
    EXPECT_EQ(mover->turnsStarted(), 4);
}

TEST_F(GatesLocks, ALockedGoalCannotCatchTheBallUntilItsButtonIsPressed) {
    StartPlaying();
    // The goal has to exist before the first frame runs. The opener is handed only the lock's
    // animator and no reference to the goal, yet the goal is expected to be inactive after that
    // frame.
    SceneObject* attractor = GoalAttractor(Vector3(3, 0.5f, 0));
    SceneObject *button, *lock;
    {
        BuildScope build;
        lock = Watched("GoalLock");
        button = Watched("GoalLockButton");
        button->AddComponent<HoleLockOpener>()->gateAnimator = lock->GetComponent<Animator>();
    }
    host.RunFrames(1);
    EXPECT_FALSE(attractor->activeSelf());
    // The ball rolls through where the pull would be: nothing catches it.
    lv.ball->transform()->SetPosition(Vector3(3, 0.5f, 0));
    StepPhysics(3);
    EXPECT_FALSE(lv.level->tocoHoyo);

    // The ball is taken out of the goal and physics is stepped before the button is pressed, so
    // the catch at the end comes from a new entry into the pull zone and not from a ball already
    // standing there.
    lv.ball->transform()->SetPosition(Vector3(-3, 0.5f, 0));
    StepPhysics(2);
    button->GetComponent<HoleLockOpener>()->OnTriggerEnter(BallCollider());
    EXPECT_TRUE(attractor->activeSelf());
    EXPECT_EQ(Sent(lock), One("Open"));
    EXPECT_EQ(Sent(button), One("Open"));
    EXPECT_EQ(Plays(button), 1);
    EXPECT_EQ(Plays(lock), 1);
    // A repeated press must change nothing; the click count stays at 1.
    button->GetComponent<HoleLockOpener>()->OnTriggerEnter(BallCollider());
    EXPECT_EQ(Plays(button), 1);
    lv.ball->transform()->SetPosition(Vector3(3, 0.5f, 0));
    StepPhysics(2);
    EXPECT_TRUE(lv.level->tocoHoyo);
}

TEST_F(GatesLocks, AnAnimatedLockSwitchesThePullOnOnceItsAnimatorSaysOpen) {
    StartPlaying();
    SceneObject* attractor = GoalAttractor(Vector3(3, 0.5f, 0));
    SceneObject* lock;
    {
        BuildScope build;
        lock = SceneObject::Create("AnimatedLock");
        // This lock has no button. The test sets the animator's "Open" flag itself, and the
        // activator has to notice the change within the next frame.
        lock->AddComponent<Animator>()->AddBool("Open", false);
        lock->AddComponent<AttractorActivator>();
    }
    host.RunFrames(1);
    auto* cap = attractor->GetComponent<CapsuleCollider>();
    EXPECT_TRUE(attractor->activeSelf()) << "the object stays, its volume goes";
    // Unlike the button lock, which deactivates the whole goal object, this one disables only the
    // collider. Code that looks for the goal by its active state would therefore still see it.
    EXPECT_FALSE(cap->enabled());
    lv.ball->transform()->SetPosition(Vector3(3, 0.5f, 0));
    StepPhysics(2);
    EXPECT_FALSE(lv.level->tocoHoyo);

    lock->GetComponent<Animator>()->SetBool("Open", true);
    host.RunFrames(1);
    EXPECT_TRUE(cap->enabled());
    EXPECT_TRUE(lock->GetComponent<AttractorActivator>()->alredyActivated);
    // Clearing the flag checks that activation is one-way: the volume stays enabled although the
    // animator no longer says open.
    lock->GetComponent<Animator>()->SetBool("Open", false);
    host.RunFrames(1);
    EXPECT_TRUE(cap->enabled()) << "never switched off again";
    // The ball has been resting inside the volume since before it was enabled, so the catch must
    // also work when the trigger appears around a ball that is already there.
    StepPhysics(2);
    EXPECT_TRUE(lv.level->tocoHoyo);
}

TEST_F(GatesLocks, TurningPieceSoundsWhenTheBallTouchesIt) {
    for (bool sound : {true, false}) {
        // The setting is changed before the level starts, and each pass starts the level and
        // builds its own piece, so a play count from the first pass cannot leak into the second.
        Settings().isSoundEnabled = sound;
        StartPlaying();
        SceneObject* piece;
        {
            BuildScope build;
            piece = SceneObject::Create("Rotator");
            piece->AddComponent<AudioSource>()->clip = MakeClip("whirr", 0.4f);
            piece->AddComponent<Rotator>();
        }
        host.RunFrames(1);
        piece->GetComponent<Rotator>()->OnTriggerEnter(BallCollider());
        EXPECT_EQ(Plays(piece), sound ? 1 : 0);
    }
}

TEST_F(GatesLocks, APlatformWaitsForItsStartThenCarriesTheBallThereAndBack) {
    StartPlaying();
    SceneObject* platform;
    MovingPlatform* mover;
    {
        BuildScope build;
        platform = SceneObject::Create("MovingPlatform");
        platform->AddComponent<RigidBody>()->SetIsKinematic(true);
        platform->AddComponent<BoxCollider>()->size = Vector3(2.0f, 0.2f, 2.0f);
        SceneObject* top = SceneObject::Create("Top", platform);
        // The platform is centred at y 0.1 and is 0.2 thick, so its top is at 0.2. The trigger is
        // centred at 0.1 + 0.4 = 0.5 and is 0.6 high, covering 0.2 to 0.8: it begins exactly at
        // the deck. It is 0.1 narrower on each side.
        top->transform()->SetLocalPosition(Vector3(0, 0.4f, 0));
        auto* zone = top->AddComponent<BoxCollider>();
        zone->size = Vector3(1.8f, 0.6f, 1.8f);
        zone->isTrigger = true;
        mover = platform->AddComponent<MovingPlatform>();
        // Two legs of 4 and 3 units, 7 in total. The corner matters: the ball has to follow a
        // change of direction, not just a straight push.
        mover->path = {Vector3(0, 0.1f, 0), Vector3(4, 0.1f, 0), Vector3(4, 0.1f, 3)};
        mover->speed = 1.5f;
        mover->pause = 0.5f;
    }
    lv.ball->transform()->SetPosition(Vector3(0, 0.7f, 0));
    host.RunGameSeconds(1.0);
    EXPECT_NEAR(platform->transform()->position().x, 0.0f, 1e-4f) << "waits";
    ASSERT_TRUE(mover->CallOperation("StartMoving"));
    // 0.5 s pause, 7 units at 1.5 a second: at the far end after about 5.2 s.
    host.RunGameSeconds(5.3);
    // Arrival is at 0.5 + 7 / 1.5 = 5.17 s and the far pause lasts until 5.67 s, so the reading at
    // 5.3 s finds the platform standing still.
    EXPECT_NEAR(platform->transform()->position().x, 4.0f, 0.05f);
    EXPECT_NEAR(platform->transform()->position().z, 3.0f, 0.05f);
    Vector3 p = lv.ball->transform()->position();
    EXPECT_NEAR(p.x, 4.0f, 0.3f);
    EXPECT_NEAR(p.z, 3.0f, 0.3f);
    EXPECT_GT(p.y, 0.6f) << "still on top";
    // And back to the start.
    host.RunGameSeconds(5.2);
    // 10.5 s after the start: the way back begins at 5.67 s and ends at 10.33 s, and the next
    // pause lasts until 10.83 s. Changing speed, pause or path moves these windows, and the waits
    // must move with them.
    p = lv.ball->transform()->position();
    EXPECT_NEAR(platform->transform()->position().x, 0.0f, 0.05f);
    EXPECT_NEAR(p.x, 0.0f, 0.3f);
    EXPECT_NEAR(p.z, 0.0f, 0.3f);
    EXPECT_GT(p.y, 0.6f);
    // The path is known ahead: where the platform is at a given time.
    EXPECT_NEAR(mover->PositionAt(0.25).x, 0.0f, 1e-4f);
    EXPECT_NEAR(mover->PositionAt(0.5 + 2.0).x, 3.0f, 1e-4f);
    EXPECT_NEAR(mover->PositionAt(0.5 + 4.0 / 1.5 + 1.0 / 1.5).z, 1.0f, 1e-4f);
}

// The quarter-turn gate as the level builder makes it, in the three-tile gap of a wall row:
// the bar closes the gap, turned once it lets the ball by, turned again it closes it again.
class BuiltTurnGate : public BuiltLevelFixture {};

// Cells are column and row with row 0 at the bottom of the map, so the gap is columns 2 to 4 of
// row 3 with the gate in its middle. The test alternates between pressing the button at 1,1 and
// rolling a ball at the gap, because the turn count alone would not show whether the way is really
// open.
TEST_F(BuiltTurnGate, RolledOverTwiceQuicklyItTurnsOnceAndTwoPressesCloseTheGapAgain) {
    Play(R"(level 50
name Turn Gate
three-star-time 60
map
#######
#....G#
#.....#
#.....#
##...##
#.....#
#.....#
#..S..#
end
turn-gate id=Q at=3,3 time=0.5
turn-button at=1,1 drives=Q
)");
    auto* mover = SceneObject::FindObjectOfType<Ring4PosMover>();
    ASSERT_NE(mover, nullptr);
    // Through the gap beside the bar's cell: does the ball get past the wall row?
    auto passes = [&] {
        BallTo({2, 1}, Vector2(0.0f, 3.0f));
        // The ball starts two rows below the wall and must come within 0.3 of the centre of row 4,
        // which is beyond the wall row. A ball stopped by the bar never gets there and the wait
        // runs out.
        const float beyond = level->CellCentre({2, 4}).z - 0.3f;
        return host.RunUntil([&] { return BallAt().z > beyond; }, 2.0);
    };
    EXPECT_FALSE(passes()) << "at the start the bar closes the gap";
    // On, off and on again within the half-second turn: one turn.
    BallTo({1, 1});
    host.RunGameSeconds(0.1);
    BallTo({1, 2});
    host.RunGameSeconds(0.1);
    BallTo({1, 1});
    host.RunGameSeconds(0.1);
    BallTo({1, 2});
    host.RunGameSeconds(0.8);
    // The presses fall at about 0 and 0.2 s, both inside the 0.5 s turn. The ball then waits off
    // the button for 0.8 s, long enough for a wrongly queued second turn to start and be counted.
    EXPECT_EQ(mover->turnsStarted(), 1);
    EXPECT_FALSE(mover->isRotating);
    EXPECT_TRUE(passes()) << "turned once it lies along the way";
    // The passing check has carried the ball away from the button, so placing it here is a new
    // entry and, with the first turn finished, starts the second.
    BallTo({1, 1});
    host.RunGameSeconds(0.1);
    BallTo({1, 2});
    host.RunGameSeconds(0.8);
    EXPECT_EQ(mover->turnsStarted(), 2);
    EXPECT_FALSE(passes()) << "turned twice it lies along the row again";
}

}  // namespace
