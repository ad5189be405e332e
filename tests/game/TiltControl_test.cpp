// Tilt control of the ball: the push from the calibrated reading or the keys, the stop
// flags, and the rolling sound; plus the small movers that share the input.
#include <cmath>
#include <string>

#include "LevelFixture.h"
#include "ball/CubeMovement.h"
#include "ball/DotCalibrationMovement.h"
#include "ball/FreeObjectMovement.h"
#include "ball/TestInputAcceleration.h"

using namespace vx;
using testlevel::LevelFixture;

namespace {

class TiltControl : public LevelFixture {
protected:
    // The ball floating free in zero gravity, so the push alone changes its velocity.
    void StartFloating() {
        // Each use starts play again, lifts the ball clear of the floor and runs one step so that
        // the move takes hold. The velocity is cleared a second time because that step may already
        // have pushed the ball with the input of the previous case.
        StartPlaying();
        Physics::gravity = Vector3(0.0f);
        lv.rb->SetVelocity(Vector3(0.0f));
        lv.ball->transform()->SetPosition(Vector3(0, 5, 0));
        StepPhysics();
        lv.rb->SetVelocity(Vector3(0.0f));
    }
    // Velocity that `steps` physics steps of direction d give the floating ball.
    Vector3 Expected(const Vector3& d, int steps) const {
        const float dt = Time::fixedDeltaTime;
        // The step time appears twice: once in the force the player applies, d * speed * dt, and
        // once when the physics turns force over mass into velocity. The sum grows evenly with the
        // steps, which holds only without gravity, contacts or damping.
        return d * lv.player->speed * dt * dt / lv.rb->mass * static_cast<float>(steps);
    }
    static void ExpectNear(const Vector3& got, const Vector3& want) {
        // The tolerance has a fixed part and one that grows with the value: for a wanted 2.0 it is
        // 0.0001 + 0.0002 = 0.0003. The fixed part keeps a wanted zero from demanding an exact
        // match.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-4f + 1e-4f * std::fabs(want[i])) << "axis " << i;
    }
};

TEST_F(TiltControl, PushFollowsCalibratedTiltOrKeys) {
    // d is the expected push before speed is applied. Tilting right (reading x) pushes along +z,
    // and tilting towards the player (negative y) along +x. The vertical key pushes along -x and
    // the horizontal key along +z.
    struct Case {
        const char* name;
        DeviceType device;
        Vector2 calibration;
        Vector3 reading;
        float vertical, horizontal;
        Vector3 d;
    };
    // The calibration is taken off first and each axis is then held to 0.25 either way. For the
    // calibrated rest, 0.3 - 0.2 gives 0.1 on z, and 0.0 - 0.1, with its sign turned, gives 0.1 on
    // x. A plain 0.5 becomes 0.25. Keys are not held to that limit.
    const Case cases[] = {
        {"at the calibrated rest",
         DeviceType::Handheld,
         {0.1f, -0.3f},
         {0.1f, -0.3f, -0.95f},
         0,
         0,
         {0, 0, 0}},
        {"flat, never calibrated", DeviceType::Handheld, {0, 0}, {0, 0, -1}, 0, 0, {0, 0, 0}},
        {"0.25 g right", DeviceType::Handheld, {0, 0}, {0.25f, 0, -1}, 0, 0, {0, 0, 0.25f}},
        {"0.5 g right as hard as 0.25 g",
         DeviceType::Handheld,
         {0, 0},
         {0.5f, 0, -1},
         0,
         0,
         {0, 0, 0.25f}},
        {"0.5 g towards the player",
         DeviceType::Handheld,
         {0, 0},
         {0, -0.5f, -1},
         0,
         0,
         {0.25f, 0, 0}},
        {"0.5 g away, left",
         DeviceType::Handheld,
         {0, 0},
         {-0.5f, 0.5f, -1},
         0,
         0,
         {-0.25f, 0, -0.25f}},
        {"from a calibrated rest",
         DeviceType::Handheld,
         {0.2f, 0.1f},
         {0.3f, 0.0f, -1},
         0,
         0,
         {0.1f, 0, 0.1f}},
        {"keys at full", DeviceType::Desktop, {0, 0}, {0, 0, -1}, 1, 1, {-1, 0, 1}},
        {"keys down", DeviceType::Desktop, {0, 0}, {0, 0, -1}, -1, 0, {1, 0, 0}},
        {"desktop ignores tilt", DeviceType::Desktop, {0, 0}, {0.25f, 0.25f, -1}, 0, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFloating();
        // Each case feeds the device, the calibration, the tilt and both keys, even the unused
        // ones, so nothing is carried over from the case before.
        Input::FeedDeviceType(c.device);
        Settings().calibration = c.calibration;
        Input::FeedAcceleration(c.reading);
        Input::FeedScriptedAxis("Vertical", c.vertical);
        Input::FeedScriptedAxis("Horizontal", c.horizontal);
        // The steps are counted from the engine's own counter, so the expected velocity matches
        // the number that really ran.
        const int64_t first = Time::fixedStepCount;
        StepPhysics(10);
        const int steps = static_cast<int>(Time::fixedStepCount - first);
        ExpectNear(lv.rb->velocity(), Expected(c.d, steps));
        // Read before the step's push: the speed the ball had one step earlier.
        EXPECT_NEAR(lv.player->ballSpeed, glm::length(Expected(c.d, steps - 1)), 1e-4f);
        Input::ClearScriptedAxes();
    }
}

TEST_F(TiltControl, NoPushWhileStoppedButSpeedStillFollows) {
    struct Case {
        const char* name;
        // A pointer to a member lets one loop raise a different stop flag of the level in each
        // case.
        bool FallInHole::*flag;
    };
    const Case cases[] = {{"count-in", &FallInHole::countIn},
                          {"fell", &FallInHole::tocoSuelo},
                          {"goal", &FallInHole::tocoMeta},
                          {"hole", &FallInHole::tocoHoyo}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFloating();
        Input::FeedDeviceType(DeviceType::Handheld);
        // Tilted past the limit on both axes, so a push that slipped through would be plain to
        // see.
        Input::FeedAcceleration(Vector3(0.5f, -0.5f, -1));
        lv.level->holeColliderPos = lv.ball->transform()->position();
        // The flag is not lowered again here; StartFloating at the top of the next pass has to put
        // the level back into play.
        lv.level->*c.flag = true;
        lv.rb->SetVelocity(Vector3(0, 0, -1.5f));
        StepPhysics(5);
        // With no gravity and no push the velocity must stay as it was set. The ball speed must
        // still read 1.5, so it has to be measured before the stop flags cut the push off.
        ExpectNear(lv.rb->velocity(), Vector3(0, 0, -1.5f));
        EXPECT_FLOAT_EQ(lv.player->ballSpeed, 1.5f);
    }
}

TEST_F(TiltControl, PushStartsWhenTheCountInEnds) {
    // Loads the level without skipping ahead to play, because the count-in itself is under test.
    LoadLevel();
    Input::FeedDeviceType(DeviceType::Handheld);
    Input::FeedAcceleration(Vector3(0.25f, 0, -1));
    // The ball must stay at rest for three seconds although the tilt is already there. The
    // count-in then has one more second to end, so a change to its length beyond that range fails
    // here.
    host.RunRealSeconds(3.0);
    EXPECT_EQ(lv.rb->velocity(), Vector3(0.0f));
    ASSERT_TRUE(host.RunUntil([&] { return !lv.level->countIn; }, 1.0));
    host.RunGameSeconds(0.5);
    EXPECT_GT(lv.rb->velocity().z, 0.1f);
    EXPECT_GT(lv.ball->transform()->position().z, 0.0f);
}

TEST_F(TiltControl, RollingSoundOnWoodByBallSpeed) {
    struct Case {
        const char* name;
        bool sound, wood, playing;
        float ballSpeed;
        bool playingAfter;
        float volume, pitch;  // negative: left as it was
    };
    // Only wood starts or pauses the sound, with 0.1 as the first speed that plays. The volumes
    // fit half the ball speed held between 0.1 and 1: speed 1.0 gives 0.5, 3.0 gives 1.0 and 0.05
    // gives 0.1. With sound switched off the handler leaves everything as it was, even a source
    // that is playing.
    const Case cases[] = {
        {"starts at 0.1", true, true, false, 0.1f, true, 0.1f, 0.4f},
        {"pauses at 0.099", true, true, true, 0.099f, false, 0.1f, 0.4f},
        {"stays off below 0.1", true, true, false, 0.099f, false, 0.1f, 0.4f},
        {"keeps rolling", true, true, true, 3.0f, true, 1.0f, 0.6f},
        {"other ground only re-sets", true, false, false, 1.0f, false, 0.5f, 0.4f},
        {"other ground keeps it on", true, false, true, 0.05f, true, 0.1f, 0.4f},
        {"sound off: not started", false, true, false, 3.0f, false, -1, -1},
        {"sound off: not paused", false, true, true, 0.05f, true, -1, -1},
    };
    StartPlaying();
    SceneObject* stone = SceneObject::Create("Stone");
    AudioSource& rolling = *lv.rollingSource;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().isSoundEnabled = c.sound;
        rolling.Stop();
        if (c.playing) rolling.Play();
        // No row expects 0.77, so finding it afterwards proves that the handler did not touch the
        // volume or the pitch.
        rolling.volume = 0.77f;
        rolling.SetPitch(0.77f);
        lv.player->ballSpeed = c.ballSpeed;
        // The contact is made by hand and given straight to the handler. No physics step runs in
        // between, which would measure the ball speed anew and overwrite the one set above.
        Collision contact;
        contact.sceneObject = c.wood ? lv.floor : stone;
        lv.player->OnCollisionStay(contact);
        EXPECT_EQ(rolling.isPlaying(), c.playingAfter);
        EXPECT_FLOAT_EQ(rolling.volume, c.volume < 0 ? 0.77f : c.volume);
        EXPECT_FLOAT_EQ(rolling.pitch(), c.pitch < 0 ? 0.77f : c.pitch);
    }
}

TEST_F(TiltControl, RollingSoundPausesWhenWoodContactEndsOrPlayStops) {
    StartPlaying();
    SceneObject* stone = SceneObject::Create("Stone");
    AudioSource& rolling = *lv.rollingSource;
    struct Case {
        const char* name;
        bool wood;
        bool FallInHole::*flag;  // null: the contact ends
        bool playingAfter;
    };
    const Case cases[] = {
        {"wood contact ends", true, nullptr, false},
        {"other contact ends", false, nullptr, true},
        {"paused", true, &FallInHole::gameIsPaused, false},
        {"fell", true, &FallInHole::restart, false},
        {"cleared", true, &FallInHole::levelFinished, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().isSoundEnabled = false;  // pausing does not depend on the switch
        rolling.Stop();
        rolling.Play();
        if (c.flag) {
            // The level is started only once for all rows, so the flag is raised for a single
            // frame and lowered again. No contact is reported by hand here, so the pause has to
            // come from what the player does in that frame.
            lv.level->*c.flag = true;
            host.RunFrames(1);
            lv.level->*c.flag = false;
        } else {
            Collision contact;
            contact.sceneObject = c.wood ? lv.floor : stone;
            // Leaving other ground must not stop the sound, since the ball may still be rolling on
            // wood.
            lv.player->OnCollisionExit(contact);
        }
        EXPECT_EQ(rolling.isPlaying(), c.playingAfter);
    }
}

TEST_F(TiltControl, RollingSoundFollowsARealRoll) {
    StartPlaying();
    lv.rb->SetVelocity(Vector3(2.0f, 0, 0));
    StepPhysics(3);
    EXPECT_TRUE(lv.rollingSource->isPlaying());
    lv.rb->SetVelocity(Vector3(0.0f));
    // The spin has to go too: a ball that still turns would be set rolling again by friction with
    // the floor, and its speed could pass 0.1.
    lv.rb->SetAngularVelocity(Vector3(0.0f));
    StepPhysics(3);
    EXPECT_FALSE(lv.rollingSource->isPlaying());
}

// --------------------------------------------------------------- the other movers

TEST_F(TiltControl, LooseObjectPushesWithTheWiderClamp) {
    struct Case {
        const char* name;
        DeviceType device;
        Vector3 reading;
        float vertical, horizontal;
        Vector3 d;
    };
    // Unlike the ball, this mover holds each axis to 1 and adds keys and tilt together on a
    // desktop. In the second case x is -0.5 from the key plus 0.25 from the tilt, and z is 0.5 +
    // 0.25. In the third both sums come to 1.5 and are cut to 1.
    const Case cases[] = {
        {"tilt clamps at 1 g", DeviceType::Handheld, {2.0f, -0.5f, 0}, 0, 0, {0.5f, 0, 1}},
        {"keys and tilt add up",
         DeviceType::Desktop,
         {0.25f, -0.25f, 0},
         0.5f,
         0.5f,
         {-0.25f, 0, 0.75f}},
        {"keys and tilt clamp", DeviceType::Desktop, {0.5f, -0.5f, 0}, -1, 1, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFloating();
        FreeObjectMovement* loose;
        RigidBody* body;
        {
            BuildScope build;
            SceneObject* o = SceneObject::Create("Loose");
            // Well away from the ball at (0, 5, 0), so that the two cannot touch and change each
            // other's velocity.
            o->transform()->SetPosition(Vector3(5, 5, 5));
            body = o->AddComponent<RigidBody>();
            o->AddComponent<SphereCollider>();
            loose = o->AddComponent<FreeObjectMovement>();
            loose->speed = 500.0f;
        }
        Input::FeedDeviceType(c.device);
        Input::FeedAcceleration(c.reading);
        Input::FeedScriptedAxis("Vertical", c.vertical);
        Input::FeedScriptedAxis("Horizontal", c.horizontal);
        const int64_t first = Time::fixedStepCount;
        StepPhysics(5);
        const float dt = Time::fixedDeltaTime;
        const float steps = static_cast<float>(Time::fixedStepCount - first);
        // The formula has no mass in it, so it counts on the new body having a mass of 1.
        ExpectNear(body->velocity(), c.d * loose->speed * dt * dt * steps);
        // The level's stop flags hold it too.
        lv.level->countIn = true;
        // With gravity off, a held object keeps its velocity, so this value taken after the flag
        // is raised must not change over the next steps.
        const Vector3 v = body->velocity();
        StepPhysics(3);
        ExpectNear(body->velocity(), v);
        Input::ClearScriptedAxes();
    }
}

TEST_F(TiltControl, LooseObjectKnocksOnWood) {
    StartPlaying();
    auto* source = SceneObject::Create("Loose")->AddComponent<AudioSource>();
    FreeObjectMovement* loose = source->sceneObject()->AddComponent<FreeObjectMovement>();
    host.RunFrames(1);  // takes its source before the first frame
    Collision hit;
    hit.sceneObject = lv.floor;
    hit.relativeVelocity = Vector3(0, 1.2f, 0);
    loose->OnCollisionEnter(hit);
    EXPECT_EQ(source->LastOneShotName(), "impact");
    EXPECT_FLOAT_EQ(source->pitch(), 0.6f * 0.5f);
    lv.level->countIn = true;
    loose->OnCollisionEnter(hit);
    // Still one: the first hit knocked exactly once, and the same hit during the count-in made no
    // sound.
    EXPECT_EQ(source->OneShotCount(), 1);
}

TEST_F(TiltControl, TestMoverUsesTheRawReading) {
    StartFloating();
    RigidBody* body;
    {
        BuildScope build;
        SceneObject* o = SceneObject::Create("Cube");
        o->transform()->SetPosition(Vector3(-5, 5, -5));
        body = o->AddComponent<RigidBody>();
        o->AddComponent<BoxCollider>();
        o->AddComponent<CubeMovement>()->speed = 100.0f;
    }
    Input::FeedDeviceType(DeviceType::Handheld);
    Settings().calibration = Vector2(0.3f, 0.3f);  // ignored
    // The 2.0 must arrive uncut and without the calibration: with it, z would be 1.7. As with the
    // ball, reading x goes to z, and y goes to x with its sign turned.
    Input::FeedAcceleration(Vector3(2.0f, 0.5f, 0));
    lv.level->countIn = true;  // ignored
    const int64_t first = Time::fixedStepCount;
    StepPhysics(5);
    const float dt = Time::fixedDeltaTime;
    const float steps = static_cast<float>(Time::fixedStepCount - first);
    ExpectNear(body->velocity(), Vector3(-0.5f, 0, 2.0f) * 100.0f * dt * dt * steps);
}

TEST_F(TiltControl, CalibrationDotAndTestScreenFollowTheReading) {
    StartPlaying();
    // The dot uses the calibrated reading: 0.6 - 0.1 = 0.5 and -0.3 - 0.2 = -0.5, which at 26
    // units per g puts its goal at (13, -13).
    Settings().calibration = Vector2(0.1f, 0.2f);
    Input::FeedAcceleration(Vector3(0.6f, -0.3f, -0.75f));
    SceneObject* dot = SceneObject::CreateUI("Dot");
    dot->AddComponent<DotCalibrationMovement>();
    SceneObject* marker = SceneObject::CreateUI("Marker");
    auto* screen = SceneObject::Create("TestScreen")->AddComponent<TestInputAcceleration>();
    screen->xText = SceneObject::CreateUI("X")->AddComponent<Text>();
    screen->yText = SceneObject::CreateUI("Y")->AddComponent<Text>();
    screen->zText = SceneObject::CreateUI("Z")->AddComponent<Text>();
    // The test screen moves the object assigned here, while the dot's component moves the object
    // it sits on. The fields are filled in before the first frame runs.
    screen->CalibrationDot = marker->rectTransform();

    host.RunFrames(1);
    EXPECT_EQ(screen->xText->text(), "x : 0.6");
    EXPECT_EQ(screen->yText->text(), "y : -0.3");
    EXPECT_EQ(screen->zText->text(), "z : -0.75");
    // One frame of easing, factor 10 x 1/60 towards 26 x (0.5, -0.5).
    const Vector2 dotPos = dot->rectTransform()->anchoredPosition;
    // The first frame covers 10/60 of the way from the centre, so x is 13 / 6, about 2.17.
    EXPECT_NEAR(dotPos.x, 13.0f * 10.0f / 60.0f, 1e-3f);
    EXPECT_NEAR(dotPos.y, -13.0f * 10.0f / 60.0f, 1e-3f);

    host.RunRealSeconds(2.0);
    EXPECT_NEAR(dot->rectTransform()->anchoredPosition.x, 13.0f, 1e-3f);
    // The marker follows the raw reading and ignores the calibration: 88 * 0.6 = 52.8. Two seconds
    // are enough for the easing to come within the tolerance.
    EXPECT_NEAR(marker->rectTransform()->anchoredPosition.x, 88.0f * 0.6f, 1e-2f);
    // The snapshot makes the present reading the new zero. The tilt stays as it is, so the marker
    // has to ease back to the centre on both axes.
    screen->TakeAccelerometerSnapShot();
    host.RunRealSeconds(3.0);
    EXPECT_NEAR(marker->rectTransform()->anchoredPosition.x, 0.0f, 1e-2f);
    EXPECT_NEAR(marker->rectTransform()->anchoredPosition.y, 0.0f, 1e-2f);
}

}  // namespace
