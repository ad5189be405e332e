// Laser platforms and their buttons, the reset zone, pressure plates, the four-plate gate,
// electric barriers with their path tiles, and the sparks of a solid hazard.
#include <string>

#include "MechanismFixture.h"
#include "mechanisms/ButtonPath.h"
#include "mechanisms/ButtonPathDummy.h"
#include "mechanisms/ElectricBarrierActivator.h"
#include "mechanisms/LaserActivatedTrigger.h"
#include "mechanisms/LaserButton.h"
#include "mechanisms/LaserFourTrigger.h"
#include "mechanisms/LaserTrigger.h"
#include "mechanisms/PlatformMove.h"
#include "mechanisms/ReactivateLaser.h"
#include "mechanisms/SparksGenerator.h"
#include "mechanisms/TriggerParent.h"
#include "platform/render/SpriteRenderer.h"

using namespace vx;
using testlevel::MechanismFixture;

namespace {

// Most tests call the trigger handlers directly with the ball's or a box's collider, so no physics
// has to bring them together. Results are read in two ways: Sent returns the animator triggers
// recorded since the last call and empties the record, while Plays keeps counting the sounds of an
// object. A Sent whose result is ignored is there to discard earlier triggers.
class LasersSwitches : public MechanismFixture {
protected:
    // A laser platform with its toggle button, a one-shot button and a reset zone.
    struct Rig {
        // The laser button and the one-shot button drive the same platform, each with its own
        // ring. The reset zone reaches all of them.
        SceneObject *platform, *ring, *button, *otherButton, *otherRing, *zone;
        LaserButton* laserButton;
        PlatformMove* oneShot;
        LaserActivatedTrigger* reset;
    };
    // Everything is wired inside one BuildScope, so no Awake runs before the animators and the
    // starting state are set. The LaserButton copies isOpen into openAtAwake there, which would
    // miss a value assigned later.
    Rig MakeRig(bool buttonStartsOpen) {
        Rig r{};
        BuildScope build;
        r.platform = Watched("Platform");
        r.ring = Watched("Ring", false);
        r.button = Watched("LaserButton");
        r.laserButton = r.button->AddComponent<LaserButton>();
        r.laserButton->platformAnimator = r.platform->GetComponent<Animator>();
        r.laserButton->ringAnimator = r.ring->GetComponent<Animator>();
        r.laserButton->isOpen = buttonStartsOpen;
        r.otherButton = Watched("PlatformMove");
        r.otherRing = Watched("OtherRing", false);
        r.oneShot = r.otherButton->AddComponent<PlatformMove>();
        r.oneShot->platformAnimator = r.platform->GetComponent<Animator>();
        r.oneShot->ringAnimator = r.otherRing->GetComponent<Animator>();
        r.zone = SceneObject::Create("ResetZone");
        r.reset = r.zone->AddComponent<LaserActivatedTrigger>();
        r.reset->platformAnimator = r.platform->GetComponent<Animator>();
        r.reset->buttonAnimator = r.button->GetComponent<Animator>();
        r.reset->ringAnimator = r.ring->GetComponent<Animator>();
        r.reset->otherButtonAnimator = r.otherButton->GetComponent<Animator>();
        r.reset->otherRingAnimator = r.otherRing->GetComponent<Animator>();
        return r;
    }
    // Uses up the recorded triggers of platform, button and ring, so the next call sees only what
    // was sent in between.
    void ExpectAllThree(const Rig& r, const char* trigger) {
        EXPECT_EQ(Sent(r.platform), One(trigger));
        EXPECT_EQ(Sent(r.button), One(trigger));
        EXPECT_EQ(Sent(r.ring), One(trigger));
    }
};

// The first press sends Close even when the button starts closed. The sequence is therefore
// counted from the starting state and is not read from isOpen alone.
TEST_F(LasersSwitches, LaserButtonSendsCloseOpenCloseWhicheverStateItStartsIn) {
    for (bool startOpen : {true, false}) {
        SCOPED_TRACE(startOpen ? "starts open" : "starts closed");
        StartPlaying();
        Rig r = MakeRig(startOpen);
        host.RunFrames(1);
        EXPECT_EQ(r.laserButton->openAtAwake, startOpen);
        for (const char* want : {"Close", "Open", "Close"}) {
            r.laserButton->OnTriggerEnter(BallCollider());
            ExpectAllThree(r, want);
        }
        // Each press flips the flag, and three presses leave it opposite to its start.
        EXPECT_EQ(r.laserButton->isOpen, !startOpen);
        EXPECT_EQ(Plays(r.button), 3);  // a click each press
        // Anything but the ball leaves it alone.
        SceneObject* box = Box(Vector3(3, 0.3f, 0));
        r.laserButton->OnTriggerEnter(*box->GetComponent<Collider>());
        // The loop above has used up the earlier triggers, so an empty list means the box sent
        // nothing.
        EXPECT_TRUE(Sent(r.platform).empty());
    }
}

// The one-shot button sends Slow to the platform and Open to itself and its ring, then ignores the
// ball until the reset zone clears alredyOpen.
TEST_F(LasersSwitches, PlatformMoveLatchesOnceUntilTheResetClearsIt) {
    StartPlaying();
    Rig r = MakeRig(true);
    host.RunFrames(1);
    r.oneShot->OnTriggerEnter(BallCollider());
    EXPECT_EQ(Sent(r.platform), One("Slow"));
    EXPECT_EQ(Sent(r.otherButton), One("Open"));
    EXPECT_EQ(Sent(r.otherRing), One("Open"));
    // The platform's sound is played at half pitch to go with the slow movement.
    EXPECT_EQ(Source(r.platform)->pitch(), 0.5f);
    EXPECT_EQ(Plays(r.otherButton), 1);

    r.oneShot->OnTriggerEnter(BallCollider());
    EXPECT_TRUE(Sent(r.platform).empty());
    EXPECT_EQ(Plays(r.otherButton), 1);

    r.reset->OnTriggerEnter(BallCollider());
    EXPECT_FALSE(r.oneShot->alredyOpen);
    // The reset has sent triggers of its own; they are dropped so that the check below sees only
    // the new press.
    Sent(r.platform);
    Sent(r.otherButton);
    r.oneShot->OnTriggerEnter(BallCollider());
    EXPECT_EQ(Sent(r.platform), One("Slow"));
}

// Covers a reset after the button has been pressed once and is closed. All three laser parts and
// the one-shot pair get a trigger, unlike in the open case further down.
TEST_F(LasersSwitches, ResetZoneBringsThePlatformBackAndTheNextPressSendsClose) {
    StartPlaying();
    Rig r = MakeRig(true);
    host.RunFrames(1);
    EXPECT_EQ(LaserActivatedTrigger::Instance(), r.reset);
    r.laserButton->OnTriggerEnter(BallCollider());  // Close
    ExpectAllThree(r, "Close");

    r.reset->OnTriggerEnter(BallCollider());
    EXPECT_EQ(Sent(r.platform), One("Reset"));
    // The button and its ring are shown as open again although isOpen stays false. Clearing
    // openAtAwake as well puts the button in the same state as one that starts closed, so the next
    // press sends Close.
    EXPECT_EQ(Sent(r.button), One("Open"));
    EXPECT_EQ(Sent(r.ring), One("Open"));
    EXPECT_EQ(Sent(r.otherButton), One("Reset"));
    EXPECT_EQ(Sent(r.otherRing), One("Reset"));
    EXPECT_FALSE(r.laserButton->isOpen);
    EXPECT_FALSE(r.laserButton->openAtAwake);
    EXPECT_EQ(Plays(r.button), 2);  // the press, then the reset's sound on the button

    r.laserButton->OnTriggerEnter(BallCollider());
    ExpectAllThree(r, "Close");
}

// With the laser button still open there is nothing to undo on it: the platform gets ResetOpen in
// place of Reset, and the button receives neither a trigger nor a sound.
TEST_F(LasersSwitches, ResetAfterAFallWithTheButtonOpenOnlyRewindsThePlatform) {
    StartPlaying();
    Rig r = MakeRig(true);
    host.RunFrames(1);
    // The one-shot button is pressed first, so the reset also has a latch to clear. The three Sent
    // calls after it discard what that press sent.
    r.oneShot->OnTriggerEnter(BallCollider());
    Sent(r.platform);
    Sent(r.otherButton);
    Sent(r.otherRing);
    lv.level->restart = true;
    // The reset is reached through the registered instance without the ball entering the zone.
    LaserActivatedTrigger::Instance()->ResetPlatformPosition();
    EXPECT_EQ(Sent(r.platform), One("ResetOpen"));
    EXPECT_EQ(Sent(r.otherButton), One("Reset"));
    EXPECT_EQ(Sent(r.otherRing), One("Reset"));
    EXPECT_TRUE(Sent(r.button).empty());
    EXPECT_FALSE(r.oneShot->alredyOpen);
    EXPECT_TRUE(r.laserButton->isOpen);
    EXPECT_EQ(Plays(r.button), 0);
}

// A later zone neither replaces the first nor takes its place when the first is destroyed. The
// instance is then null, so callers must be prepared for that.
TEST_F(LasersSwitches, OnlyTheFirstResetZoneIsRegistered) {
    StartPlaying();
    Rig first = MakeRig(true);
    Rig second = MakeRig(true);
    EXPECT_EQ(LaserActivatedTrigger::Instance(), first.reset);
    Destroy(first.zone);
    // Destroy takes effect during the next frame, so the registration is checked after it.
    host.RunFrames(1);
    EXPECT_EQ(LaserActivatedTrigger::Instance(), nullptr);
    (void)second;
}

// Runs each named operation on a fresh platform. The laser operations leave the water as it was
// and play one sound, and the water operations leave the lasers as they were and are silent.
TEST_F(LasersSwitches, PlatformEventsSwitchTheBeamsAndTheWaterWithTheirPitch) {
    struct Case {
        const char* op;
        bool lasersActive, waterActive;
        float pitch;  // 0: no sound
    };
    const Case cases[] = {
        {"ActivateLaser", true, true, 1.0f},
        {"DeactivateLaser", false, true, 1.0f},
        {"ResetLaser", false, true, 4.0f},
        {"DeactivateLaserSlow", false, true, 0.5f},
        {"DeactivateWaterAttractor", true, false, 0.0f},
        {"ActivateWaterAttractor", true, true, 0.0f},
    };
    StartPlaying();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        SceneObject *platform, *lasers, *water;
        {
            BuildScope build;
            platform = Watched("LaserPlatform");
            lasers = SceneObject::Create("Lasers");
            water = SceneObject::Create("WaterAttractor");
            // The object that an operation switches on has to start switched off, or the check
            // would pass without any change.
            if (std::string(c.op) == "ActivateLaser") lasers->SetActive(false);
            if (std::string(c.op) == "ActivateWaterAttractor") water->SetActive(false);
            auto* rl = platform->AddComponent<ReactivateLaser>();
            rl->lasers = lasers;
            rl->waterAttractor = water;
        }
        host.RunFrames(1);
        // The operation is called by its name, as an animation event would do it, and the
        // assertion fails if the name is not known to the component.
        ASSERT_TRUE(platform->GetComponent<ReactivateLaser>()->CallOperation(c.op));
        EXPECT_EQ(lasers->activeSelf(), c.lasersActive);
        EXPECT_EQ(water->activeSelf(), c.waterActive);
        EXPECT_EQ(Plays(platform), c.pitch > 0 ? 1 : 0);
        if (c.pitch > 0) {
            EXPECT_EQ(Source(platform)->pitch(), c.pitch);
        }
    }
}

// The first object on the plate becomes its holder and is kept in triggerObject. Others may come
// and go without effect, and only the holder's leaving closes the gate.
TEST_F(LasersSwitches, ABoxOnAPlateHoldsTheGateAndTheBallChangesNothing) {
    StartPlaying();
    SceneObject *gate, *plate;
    LaserTrigger* trigger;
    {
        BuildScope build;
        gate = Watched("Gate");
        plate = SceneObject::Create("Plate");
        trigger = plate->AddComponent<LaserTrigger>();
        trigger->gateAnimator = gate->GetComponent<Animator>();
    }
    SceneObject* box = Box(Vector3(4, 0.3f, 0));
    host.RunFrames(1);
    Collider& boxCollider = *box->GetComponent<Collider>();

    trigger->OnTriggerEnter(boxCollider);
    EXPECT_EQ(Sent(gate), One("Open"));
    // Opening and closing use the same source with different pitches, 1.8 and 1.2.
    EXPECT_EQ(Source(gate)->pitch(), 1.8f);
    trigger->OnTriggerEnter(BallCollider());
    trigger->OnTriggerExit(BallCollider());
    EXPECT_TRUE(Sent(gate).empty());
    EXPECT_EQ(trigger->triggerObject.get(), box);
    // Still one sound: the ball's visit neither moved the gate nor played anything.
    EXPECT_EQ(Plays(gate), 1);

    trigger->OnTriggerExit(boxCollider);
    EXPECT_EQ(Sent(gate), One("Close"));
    EXPECT_EQ(Source(gate)->pitch(), 1.2f);
    EXPECT_FALSE(trigger->triggerObject);
    // Now the ball may hold it.
    trigger->OnTriggerEnter(BallCollider());
    EXPECT_EQ(Sent(gate), One("Open"));
}

// Here the engine itself reports the contacts, so this covers the collider setup that the direct
// calls in the previous test pass over.
TEST_F(LasersSwitches, APlateIsHeldByABoxThatPhysicallyRestsOnIt) {
    StartPlaying();
    SceneObject* gate;
    {
        BuildScope build;
        gate = Watched("Gate");
        SceneObject* plate = SceneObject::Create("Plate");
        plate->transform()->SetPosition(Vector3(5, 0.2f, 0));
        auto* box = plate->AddComponent<BoxCollider>();
        box->size = Vector3(0.9f, 0.3f, 0.9f);
        box->isTrigger = true;
        plate->AddComponent<LaserTrigger>()->gateAnimator = gate->GetComponent<Animator>();
    }
    // The floor under it does not count as a holder.
    host.RunGameSeconds(0.2);
    EXPECT_TRUE(Sent(gate).empty());
    // The box is dropped from above and needs time to fall and settle, hence the full second.
    SceneObject* box = Box(Vector3(5, 1.0f, 0));
    host.RunGameSeconds(1.0);
    EXPECT_EQ(Sent(gate), One("Open"));
    // The box is moved away in one jump without sliding off, and the plate must still notice that
    // it has left.
    box->transform()->SetPosition(Vector3(8, 0.3f, 0));
    host.RunGameSeconds(0.2);
    EXPECT_EQ(Sent(gate), One("Close"));
}

// Each plate reports to the TriggerParent above it by its order number. The gate opens once all
// four are held, and the plate that completed the group is marked with isOpen and becomes the only
// one whose emptying closes it.
TEST_F(LasersSwitches, FourPlatesOpenTheGateAndOnlyTheCompletingPlateClosesIt) {
    StartPlaying();
    SceneObject *gate, *group;
    LaserFourTrigger* plates[4];
    {
        BuildScope build;
        gate = Watched("FourGate");
        group = SceneObject::Create("Plates");
        group->AddComponent<TriggerParent>()->gateAnimator = gate->GetComponent<Animator>();
        for (int i = 0; i < 4; ++i) {
            // The plates are created as children of the group, which carries the TriggerParent.
            // The order counts from 1 while the array counts from 0, so plates[2] is plate 3.
            SceneObject* p = SceneObject::Create("Plate" + std::to_string(i + 1), group);
            plates[i] = p->AddComponent<LaserFourTrigger>();
            plates[i]->order = i + 1;
        }
    }
    SceneObject* boxes[4];
    for (int i = 0; i < 4; ++i) boxes[i] = Box(Vector3(3.0f + i, 0.3f, 3));
    host.RunFrames(1);
    auto* parent = group->GetComponent<TriggerParent>();
    // The return type is spelled out because a lambda would otherwise return the collider by
    // value.
    auto collider = [&](int i) -> Collider& { return *boxes[i]->GetComponent<Collider>(); };

    // Filled in the order 3, 1, 4, 2: the fourth entry (plate 2) opens.
    for (int i : {2, 0, 3}) plates[i]->OnTriggerEnter(collider(i));
    EXPECT_TRUE(Sent(gate).empty());
    EXPECT_FALSE(parent->AllHeld());
    plates[1]->OnTriggerEnter(collider(1));
    EXPECT_EQ(Sent(gate), One("Open"));
    EXPECT_TRUE(plates[1]->isOpen);
    EXPECT_EQ(Plays(gate), 1);

    // Emptying a plate that did not complete the group keeps the gate open.
    plates[0]->OnTriggerExit(collider(0));
    // The parent does record that plate 1 is empty, yet the gate stays open.
    EXPECT_FALSE(parent->trigger1);
    EXPECT_TRUE(Sent(gate).empty());
    // A second object on a held plate changes nothing.
    plates[2]->OnTriggerEnter(BallCollider());
    EXPECT_TRUE(parent->trigger3);
    // The box stays the holder, so the ball on the same plate could leave again without releasing
    // it.
    EXPECT_EQ(plates[2]->triggerObject.get(), boxes[2]);
    // The completing plate's object leaving closes it.
    plates[1]->OnTriggerExit(collider(1));
    EXPECT_EQ(Sent(gate), One("Close"));
    // The mark is cleared on closing, so another plate can be the completing one next time.
    EXPECT_FALSE(plates[1]->isOpen);
    EXPECT_EQ(Plays(gate), 2);
}

// The barrier is active exactly when isOpen is false, and each press flips both. The animator
// triggers do not follow that state: the first press sends Close and the second Open, whichever
// way the switch starts.
TEST_F(LasersSwitches, BarrierSwitchTogglesTheBarrierAndItsHum) {
    for (bool startOpen : {true, false}) {
        SCOPED_TRACE(startOpen ? "starts off" : "starts on");
        StartPlaying();
        SceneObject *button, *barrier, *ring;
        ElectricBarrierActivator* sw;
        {
            BuildScope build;
            barrier = SceneObject::Create("Barrier");
            auto* hum = barrier->AddComponent<AudioSource>();
            hum->clip = MakeClip("hum", 1.0f);
            hum->loop = true;
            ring = Watched("Ring", false);
            button = Watched("BarrierButton");
            sw = button->AddComponent<ElectricBarrierActivator>();
            sw->barrier = barrier;
            sw->ringAnimator = ring->GetComponent<Animator>();
            sw->isOpen = startOpen;
        }
        // Checked before any frame has run: the switch applies its starting state to the barrier
        // in Awake, at the end of the build scope.
        EXPECT_EQ(barrier->activeSelf(), !startOpen);
        host.RunFrames(1);
        AudioSource* hum = Source(barrier);
        EXPECT_EQ(hum->isPlaying(), !startOpen);

        sw->OnTriggerEnter(BallCollider());
        EXPECT_EQ(Sent(button), One("Close"));
        EXPECT_EQ(Sent(ring), One("Close"));
        EXPECT_EQ(barrier->activeSelf(), startOpen);
        EXPECT_EQ(sw->isOpen, !startOpen);
        sw->OnTriggerEnter(BallCollider());
        EXPECT_EQ(Sent(button), One("Open"));
        EXPECT_EQ(barrier->activeSelf(), !startOpen);
        EXPECT_EQ(Plays(button), 2);
    }
}

// Any one of the three level flags is enough to silence the hum, and clearing it brings the sound
// back without another press of the switch.
TEST_F(LasersSwitches, BarrierHumPausesWhileTheLevelStands) {
    StartPlaying();
    SceneObject* barrier;
    {
        BuildScope build;
        barrier = SceneObject::Create("Barrier");
        auto* hum = barrier->AddComponent<AudioSource>();
        hum->clip = MakeClip("hum", 1.0f);
        hum->loop = true;
        SceneObject* button = Watched("BarrierButton");
        auto* sw = button->AddComponent<ElectricBarrierActivator>();
        sw->barrier = barrier;
        sw->isOpen = false;
    }
    host.RunFrames(2);
    AudioSource* hum = Source(barrier);
    ASSERT_TRUE(hum->isPlaying());
    // Goes through the flags by pointer to member, setting and clearing one at a time, so each is
    // tested alone.
    for (bool FallInHole::*flag :
         {&FallInHole::gameIsPaused, &FallInHole::restart, &FallInHole::levelFinished}) {
        lv.level->*flag = true;
        host.RunFrames(1);
        // Either a paused or a stopped source will do; the test asks only for silence.
        EXPECT_TRUE(hum->Output().paused || !hum->isPlaying());
        lv.level->*flag = false;
        host.RunFrames(1);
        EXPECT_TRUE(hum->isPlaying());
    }
}

// Both tiles change colour under the ball, but only the ButtonPath acts on the barrier. It turns
// red and switches the barrier on, while the ButtonPathDummy turns green and does nothing else.
TEST_F(LasersSwitches, PathTilesReArmTheBarrierAndTintWhileTheBallIsOnThem) {
    StartPlaying();
    SceneObject *trap, *safe, *barrier;
    ElectricBarrierActivator* sw;
    // The idle colour differs from the red and green tints and from plain white, so both the
    // change and the way back are visible.
    const Color idle(0.3f, 0.4f, 0.5f, 1.0f);
    {
        BuildScope build;
        barrier = SceneObject::Create("Barrier");
        sw = Watched("BarrierButton")->AddComponent<ElectricBarrierActivator>();
        sw->barrier = barrier;
        // The switch starts with the barrier off, so the trap tile has something to switch on.
        sw->isOpen = true;
        trap = SceneObject::Create("Trap");
        trap->AddComponent<SpriteRenderer>()->color = idle;
        trap->AddComponent<ButtonPath>()->electricBarrierButton = sw;
        safe = SceneObject::Create("Safe");
        safe->AddComponent<SpriteRenderer>()->color = idle;
        safe->AddComponent<ButtonPathDummy>();
    }
    host.RunFrames(1);
    // The tile takes its idle colour from the renderer at start-up, so the colour must be set
    // inside the build scope.
    EXPECT_EQ(trap->GetComponent<ButtonPath>()->buttonIDLEColor, idle);

    trap->GetComponent<ButtonPath>()->OnTriggerEnter(BallCollider());
    safe->GetComponent<ButtonPathDummy>()->OnTriggerEnter(BallCollider());
    EXPECT_TRUE(barrier->activeSelf());
    EXPECT_FALSE(sw->isOpen);
    // The tint fades over time; after 0.4 seconds of game time it must have reached the full
    // colour.
    host.RunGameSeconds(0.4);
    EXPECT_EQ(trap->GetComponent<SpriteRenderer>()->color, Color(1, 0, 0, 1));
    EXPECT_EQ(safe->GetComponent<SpriteRenderer>()->color, Color(0, 1, 0, 1));

    // Leaving halfway through going back, then entering again, starts from where it stood.
    trap->GetComponent<ButtonPath>()->OnTriggerExit(BallCollider());
    host.RunGameSeconds(0.4);
    EXPECT_EQ(trap->GetComponent<SpriteRenderer>()->color, idle);
    // A barrier that is on stays on.
    trap->GetComponent<ButtonPath>()->OnTriggerEnter(BallCollider());
    EXPECT_FALSE(sw->isOpen);
    // The single sound is from the first entry. Entering with the barrier already on must neither
    // toggle it nor play again.
    EXPECT_EQ(Plays(sw->sceneObject()), 1);
}

// Uses real physics from approach to rebound. The spark counter marks the moments: it rises once
// the ball touches the hazard and again when the contact ends.
TEST_F(LasersSwitches, TouchingAHazardStopsTheBallPushesItBackAndSparks) {
    StartPlaying();
    SceneObject* hazard;
    int sparks = 0;
    {
        BuildScope build;
        hazard = SceneObject::Create("LaserBeam");
        hazard->transform()->SetPosition(Vector3(1.0f, 0.5f, 0));
        hazard->AddComponent<BoxCollider>()->size = Vector3(0.2f, 1.0f, 1.0f);
        auto* crackle = hazard->AddComponent<AudioSource>();
        crackle->clip = MakeClip("crackle", 2.0f);
        crackle->loop = true;
        auto* sg = hazard->AddComponent<SparksGenerator>();
        sg->sparksSoundFx = crackle;
        // The template's builder runs for each spawned copy and counts it through the captured
        // reference, so sparks has to outlive the hazard's use of it.
        sg->sparksPrefab = Template("Sparks", [&sparks](SceneObject* parent) {
            ++sparks;
            return SceneObject::Create("Sparks", parent);
        });
    }
    Physics::gravity = Vector3(0, -9.81f, 0);
    // The ball starts to the left of the hazard, which stands at x = 1, and moves towards it at
    // speed 3.
    lv.ball->transform()->SetPosition(Vector3(-0.5f, 0.5f, 0));
    lv.rb->SetVelocity(Vector3(3, 0, 0));
    // Roll into it; remember the fastest speed towards it before the touch.
    ASSERT_TRUE(host.RunUntil([&] { return sparks > 0; }, 5.0));
    // The count is kept because the next wait must see a further spawn, not the one from the
    // touch.
    const int atEnter = sparks;
    EXPECT_TRUE(Source(hazard)->isPlaying());
    EXPECT_NEAR(lv.rb->velocity().x, 0.0f, 0.05f) << "stopped dead";
    // Thrown back: the contact ends (sparks again) and the ball rolls away from the hazard.
    ASSERT_TRUE(host.RunUntil([&] { return sparks > atEnter; }, 5.0));
    host.RunGameSeconds(0.2);
    EXPECT_LT(lv.rb->velocity().x, 0.0f);
    // The position is checked along with the speed, since the ball must really have moved clear of
    // the hazard.
    EXPECT_LT(lv.ball->transform()->position().x, 0.4f);
    // The crackle stops 0.3 s of real time after the contact ended.
    host.RunRealSeconds(0.4);
    EXPECT_TRUE(Source(hazard)->Output().paused || !Source(hazard)->isPlaying());
}

// Presses each kind of switch with sound turned off and expects no source to have played,
// including the hum of a barrier that starts switched on.
TEST_F(LasersSwitches, WithSoundOffNoSwitchMakesASound) {
    // Sound is turned off before any object exists, so sounds that begin at start-up are covered
    // too.
    SoundOff();
    StartPlaying();
    Rig r = MakeRig(true);
    SceneObject *barrier, *barrierButton, *gate;
    LaserTrigger* plate;
    {
        BuildScope build;
        barrier = SceneObject::Create("Barrier");
        barrier->AddComponent<AudioSource>()->clip = MakeClip("hum", 1.0f);
        barrierButton = Watched("BarrierButton");
        auto* sw = barrierButton->AddComponent<ElectricBarrierActivator>();
        sw->barrier = barrier;
        sw->isOpen = false;
        gate = Watched("Gate");
        plate = SceneObject::Create("Plate")->AddComponent<LaserTrigger>();
        plate->gateAnimator = gate->GetComponent<Animator>();
    }
    host.RunFrames(1);
    r.laserButton->OnTriggerEnter(BallCollider());
    r.oneShot->OnTriggerEnter(BallCollider());
    r.reset->OnTriggerEnter(BallCollider());
    // Pressed twice, so the barrier is switched off and on again; coming back on must not start
    // the hum.
    barrierButton->GetComponent<ElectricBarrierActivator>()->OnTriggerEnter(BallCollider());
    barrierButton->GetComponent<ElectricBarrierActivator>()->OnTriggerEnter(BallCollider());
    plate->OnTriggerEnter(BallCollider());
    plate->OnTriggerExit(BallCollider());
    for (SceneObject* o : {r.platform, r.button, r.otherButton, barrier, barrierButton, gate})
        EXPECT_EQ(Plays(o), 0) << o->name();
}

}  // namespace
