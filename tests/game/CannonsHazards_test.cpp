// Cannons, their aim and projectiles, water, and the removers of short-lived objects.
#include <cmath>
#include <string>

#include "BuiltLevelFixture.h"
#include "MechanismFixture.h"
#include "mechanisms/AimToPlayer.h"
#include "mechanisms/CannonBullet.h"
#include "mechanisms/CannonController.h"
#include "mechanisms/DestroyByHeight.h"
#include "mechanisms/DestroyByTime.h"
#include "mechanisms/DestroyByTimeNoAudio.h"
#include "mechanisms/DestroyByTimeNoSound.h"
#include "mechanisms/DisableAiming.h"
#include "mechanisms/WaterSplash.h"
#include "platform/render/MeshRenderer.h"
#include "settings/SavedKeys.h"

using namespace vx;
using testlevel::MechanismFixture;

namespace {

// Drives cannons, projectiles, water and short-lived objects through game time and checks what
// they leave behind. The tests on the hand-made level place a cannon with the helpers here, run
// the game forward and find its projectiles by searching the scene. The later tests write level
// text instead and check the same behaviour among the walls and pillars the builder makes. Timings
// are mostly checked in pairs, just before and just after the expected moment. The saved hit total
// lives outside the scene, so tests read it before a shot and compare the difference.
class CannonsHazards : public MechanismFixture {
protected:
    // A projectile like the level's: a small sphere on a weightless body, with its clips.
    Template BulletTemplate() {
        AudioClipPtr shot = MakeClip("shot", 0.3f), boom = MakeClip("boom", 0.5f),
                     puff = MakeClip("puff", 0.2f);
        // The clips are captured by value because this function runs later, once for a shot, long
        // after BulletTemplate has returned. The captured pointers also keep the clips alive for
        // as long as the template exists.
        return Template("Bullet", [shot, boom, puff](SceneObject* parent) {
            SceneObject* o = SceneObject::Create("Bullet", parent);
            auto* rb = o->AddComponent<RigidBody>();
            rb->useGravity = false;
            rb->mass = 0.2f;
            o->AddComponent<SphereCollider>()->radius = 0.1f;
            o->AddComponent<MeshRenderer>();
            o->AddComponent<AudioSource>();
            auto* b = o->AddComponent<CannonBullet>();
            b->shotAudioClip = shot;
            b->explosionAudioClip = boom;
            b->puffAudioClip = puff;
            // The explosion is a bare named object. That is enough for the hit test, which looks
            // for a child called "Explosion" under the projectile.
            b->explosion = Template(
                "Explosion", [](SceneObject* p) { return SceneObject::Create("Explosion", p); });
            return o;
        });
    }
    // A cannon at `at` looking along +X (or at the ball when aiming).
    SceneObject* Cannon(const Vector3& at, bool aim, float velocity = 20.0f) {
        BuildScope build;
        SceneObject* c = SceneObject::Create("Cannon");
        c->transform()->SetPosition(at);
        // An unturned object faces +Z, so a quarter turn about Y points the cannon along +X. The
        // firing tests rely on this and put the wall or ball at a larger x with the same z.
        c->transform()->SetRotation(EulerDegrees(0, 90, 0));
        if (aim) c->AddComponent<AimToPlayer>();
        c->AddComponent<DisableAiming>();
        auto* cc = c->AddComponent<CannonController>();
        cc->bullet = BulletTemplate();
        // Only the template and speed are set here. Tests change the delay, firing interval or
        // shooting switch on the returned cannon before they run a frame, which is early enough to
        // affect the first shot.
        cc->bulletVelocity = velocity;
        return c;
    }
    SceneObject* Wall(const Vector3& at) {
        BuildScope build;
        SceneObject* wall = SceneObject::Create("Wall");
        wall->transform()->SetPosition(at);
        // Only 0.5 thick along the line of fire, so a wall at x = 2 has its near face at x = 1.75.
        // It is 1 wide in z, which leaves room for a ball beside it.
        wall->AddComponent<BoxCollider>()->size = Vector3(0.5f, 1.0f, 1.0f);
        return wall;
    }
    // Searches the scene afresh on each call, so a projectile that has been removed drops out of
    // the result and an empty list means none are left.
    static std::vector<CannonBullet*> Bullets() {
        return SceneObject::FindObjectsOfType<CannonBullet>();
    }
};

TEST_F(CannonsHazards, FirstShotOneSecondAfterCreationThenEveryTwo) {
    StartPlaying();
    lv.ball->transform()->SetPosition(Vector3(0, 0.5f, 8));  // out of the line of fire
    SceneObject* c = Cannon(Vector3(-6, 0.5f, 0), false);
    auto* cc = c->GetComponent<CannonController>();
    struct Mark {
        double at;
        int shots;
    };
    // Just before and just after each shot, counted from the cannon's creation.
    const Mark marks[] = {{0.95, 0}, {1.05, 1}, {2.95, 1}, {3.05, 2}, {4.95, 2}, {5.05, 3}};
    // The cannon's clock starts at its creation, not at the start of the level, so the marks are
    // measured from here. Shots are due at 1, 3 and 5 s, and each is bracketed by 0.05 s on both
    // sides.
    const double start = Time::time;
    for (const Mark& m : marks) {
        // Each wait carries on from the previous mark. The marks must therefore stay in rising
        // order, or a later one would already have passed when its turn came.
        host.RunUntil([&] { return Time::time - start >= m.at; }, 30.0);
        EXPECT_EQ(cc->shotsFired(), m.shots) << "at " << m.at << " s";
    }
    // The copy leaves at the cannon's pose, with the cannon's speed.
    ASSERT_FALSE(Bullets().empty());
    EXPECT_EQ(Bullets().front()->bulletSpeed, 20.0f);
}

TEST_F(CannonsHazards, NoShotsWhileTheLevelDoesNotRun) {
    // Pointers to members let one body try each reason for holding fire. Every pass sets a single
    // flag, so a cannon that ignored one of them would fail on that pass.
    for (bool FallInHole::*flag : {&FallInHole::countIn, &FallInHole::gameIsPaused,
                                   &FallInHole::restart, &FallInHole::levelFinished}) {
        // Starting the level again for each flag keeps the flag set by the previous pass from
        // holding the fire in this one.
        StartPlaying();
        SceneObject* c = Cannon(Vector3(-6, 0.5f, 0), false);
        lv.level->*flag = true;
        Time::timeScale = 1.0f;  // the flag alone holds the fire
        // With the default timing, 3.5 s would cover the shots due at 1 and 3 s, so a count of
        // zero cannot come from stopping too early.
        host.RunGameSeconds(3.5);
        EXPECT_EQ(c->GetComponent<CannonController>()->shotsFired(), 0);
        EXPECT_TRUE(Bullets().empty());
    }
    // Silenced by the scene's event: no more shots, no more turning.
    StartPlaying();
    SceneObject* c = Cannon(Vector3(-6, 0.5f, 0), true);
    // Long enough for the shot at 1 s and well short of the one at 3 s, so exactly one shot has
    // been fired when the cannon is silenced.
    host.RunGameSeconds(1.2);
    ASSERT_EQ(c->GetComponent<CannonController>()->shotsFired(), 1);
    ASSERT_TRUE(c->GetComponent<DisableAiming>()->CallOperation("StopAiming"));
    const Quaternion heading = c->transform()->rotation();
    // Seen from the cannon, this spot lies 45 degrees off the +X line, so a cannon that still
    // aimed would have something to turn towards.
    lv.ball->transform()->SetPosition(Vector3(0, 0.5f, 6));
    // Runs on to 5.2 s after creation, past the shots that would have been due at 3 and 5 s.
    host.RunGameSeconds(4.0);
    EXPECT_EQ(c->GetComponent<CannonController>()->shotsFired(), 1);
    // The dot product of two unit quaternions is 1 for equal rotations and falls with half the
    // angle between them. A limit of 0.999 allows a turn of about 5 degrees.
    EXPECT_NEAR(glm::dot(heading, c->transform()->rotation()), 1.0f, 1e-3f);
}

TEST_F(CannonsHazards, AProjectileHittingAWallPuffsAndNeverPushesTheBall) {
    StartPlaying();
    lv.ball->transform()->SetPosition(Vector3(2.0f, 0.5f, 1.3f));  // beside the wall
    Wall(Vector3(2.0f, 0.5f, 0));
    SceneObject* c = Cannon(Vector3(-2, 0.5f, 0), false);
    c->GetComponent<CannonController>()->initialDelay = 0.0f;
    // The rate is the number of seconds between shots, so 100 leaves a single projectile in the
    // scene for the whole test.
    c->GetComponent<CannonController>()->fireRate = 100.0f;
    host.RunGameSeconds(0.5);
    // The ball is stopped after half a second of settling, so any speed found after the impact
    // would have come from the projectile and not from its own landing.
    lv.rb->SetVelocity(Vector3(0.0f));
    host.RunGameSeconds(0.1);
    ASSERT_EQ(Bullets().size(), 1u);
    CannonBullet* b = Bullets().front();
    // The projectile is still in flight here: its last clip is the shot, and the puff comes only
    // when it lands.
    EXPECT_EQ(b->audioSource->LastOneShotName(), "shot");
    const float pitch = b->audioSource->pitch();
    EXPECT_GE(pitch, 0.5f);
    EXPECT_LE(pitch, 1.2f);
    const int hits = Store().GetInt(SavedKeys::TotalHitsByCannon);
    ASSERT_TRUE(host.RunUntil([&] { return b->hit; }, 10.0));
    EXPECT_EQ(b->audioSource->LastOneShotName(), "puff");
    EXPECT_EQ(b->audioSource->pitch(), 1.0f) << "the voice is put back before the puff";
    EXPECT_FALSE(b->sphereCollider->enabled());
    EXPECT_FALSE(b->meshRenderer->enabled());
    EXPECT_TRUE(b->rb->isKinematic());
    // Only the ball counts as a cannon hit. Striking the wall leaves the saved total as it was.
    EXPECT_EQ(Store().GetInt(SavedKeys::TotalHitsByCannon), hits);
    EXPECT_LT(glm::length(lv.rb->velocity()), 0.05f);
    // Gone 5 s later.
    host.RunGameSeconds(4.9);
    EXPECT_EQ(Bullets().size(), 1u);
    host.RunGameSeconds(0.2);
    EXPECT_TRUE(Bullets().empty());
}

TEST_F(CannonsHazards, AHitBlowsTheBallAwayAndCountsIt) {
    StartPlaying();
    lv.ball->transform()->SetPosition(Vector3(1.5f, 0.5f, 0));
    SceneObject* c = Cannon(Vector3(-1.0f, 0.5f, 0), false);
    c->GetComponent<CannonController>()->initialDelay = 0.0f;
    // Read before the projectile can arrive, so the check below asks for one more hit than this
    // and does not depend on the total already saved.
    const int hits = Store().GetInt(SavedKeys::TotalHitsByCannon);
    host.RunGameSeconds(0.05);
    ASSERT_EQ(Bullets().size(), 1u);
    CannonBullet* b = Bullets().front();
    // The pointer stays usable after the impact because a spent projectile remains in the scene
    // for some seconds, with its sound and its explosion child.
    ASSERT_TRUE(host.RunUntil([&] { return b->hit; }, 10.0));
    EXPECT_EQ(Store().GetInt(SavedKeys::TotalHitsByCannon), hits + 1);
    EXPECT_EQ(b->audioSource->LastOneShotName(), "boom");
    EXPECT_NE(b->sceneObject()->FindChild("Explosion"), nullptr);
    host.RunGameSeconds(0.1);
    EXPECT_GT(lv.rb->velocity().x, 0.5f) << "blown away from the projectile";
}

TEST_F(CannonsHazards, AProjectileMadeWithSoundOffStaysSilent) {
    SoundOff();
    StartPlaying();
    SceneObject* c = Cannon(Vector3(-2, 0.5f, 0), false);
    c->GetComponent<CannonController>()->initialDelay = 0.0f;
    c->GetComponent<CannonController>()->fireRate = 100.0f;
    Wall(Vector3(1.0f, 0.5f, 0));
    lv.ball->transform()->SetPosition(Vector3(0, 0.5f, 6));
    host.RunGameSeconds(0.05);
    ASSERT_EQ(Bullets().size(), 1u);
    CannonBullet* b = Bullets().front();
    // Fetched from the object itself because the projectile's own audioSource is expected to be
    // empty. Without this there would be no source on which to count clips.
    AudioSource* source = b->GetComponent<AudioSource>();
    // The setting is read when the projectile is made, so switching sound on in flight must not
    // bring back the puff. The count of zero below covers both the shot and the landing.
    Settings().isSoundEnabled = true;  // switched on before it lands
    ASSERT_TRUE(host.RunUntil([&] { return b->hit; }, 30.0));
    EXPECT_FALSE(b->audioSource);
    EXPECT_EQ(source->OneShotCount(), 0);
}

TEST_F(CannonsHazards, AimingTurnsTheCannonTowardsTheBallAboutTheVerticalOnly) {
    StartPlaying();
    lv.ball->transform()->SetPosition(Vector3(0, 0.5f, 5));
    SceneObject* c = Cannon(Vector3(0, 1.5f, 0), true);
    // Keeps projectiles from striking the ball and moving the target while the cannon turns.
    c->GetComponent<CannonController>()->disableShooting = true;
    host.RunGameSeconds(1.0);
    const Vector3 f = c->transform()->forward();
    EXPECT_NEAR(f.x, 0.0f, 0.02f);
    // The cannon stands 1 above a ball 5 away. Had it followed the height, its forward y would be
    // about -1 / sqrt(26), or -0.2, far outside this tolerance.
    EXPECT_NEAR(f.y, 0.0f, 1e-4f) << "level: the ball's height is not followed";
    EXPECT_NEAR(f.z, 1.0f, 0.02f);
}

TEST_F(CannonsHazards, WaterStopsSidewaysMotionATenthOfASecondAndMoreAfterEntry) {
    StartPlaying();
    SceneObject* water;
    int splashes = 0;
    {
        BuildScope build;
        water = SceneObject::Create("Water");
        water->transform()->SetPosition(Vector3(2.0f, 0.5f, 0));
        auto* box = water->AddComponent<BoxCollider>();
        box->size = Vector3(1.0f, 1.0f, 1.0f);
        // As a trigger the box reports the ball's entry without stopping it. A solid box would
        // halt the ball at x = 1.5 before it got in.
        box->isTrigger = true;
        water->AddComponent<AudioSource>()->clip = MakeClip("splash", 0.5f);
        water->AddComponent<WaterSplash>()->waterSplashPrefab =
            Template("Splash", [&splashes](SceneObject* p) {
                // The counter is captured by reference, so it tells the test the moment of entry.
                // The later waits are measured from that moment.
                ++splashes;
                return SceneObject::Create("Splash", p);
            });
    }
    lv.rb->SetVelocity(Vector3(3, 0, 0));
    ASSERT_TRUE(host.RunUntil([&] { return splashes > 0; }, 5.0));
    EXPECT_EQ(Plays(water), 1);
    EXPECT_EQ(lv.rb->constraints(), RigidbodyConstraints::None);
    // The freeze must fall between 0.15 and 0.25 s after entry: the ball is still free at the
    // first check and held at the second.
    host.RunGameSeconds(0.15);
    EXPECT_EQ(lv.rb->constraints(), RigidbodyConstraints::None);
    host.RunGameSeconds(0.1);
    // The vertical axis is left out of the freeze, so the ball can still sink or float while its
    // sideways motion is held.
    EXPECT_EQ(lv.rb->constraints(),
              RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ);
    const Vector3 p = lv.ball->transform()->position();
    // A strong sideways push shows that the constraints hold the ball in place, and that it did
    // not merely lose its speed once.
    lv.rb->AddForce(Vector3(50, 0, 50), ForceMode::Impulse);
    host.RunGameSeconds(0.3);
    EXPECT_NEAR(lv.ball->transform()->position().x, p.x, 1e-3f);
    EXPECT_NEAR(lv.ball->transform()->position().z, p.z, 1e-3f);
}

TEST_F(CannonsHazards, DestroyByHeightLeavesExactlyOneAndRemovesAbove) {
    StartPlaying();
    struct Case {
        float y;
        bool removed;
    };
    // The limit is exclusive: exactly 1.0 stays and 1.001 goes. The case at 0.2 shows that a low
    // object is left alone.
    for (const Case& c : {Case{1.0f, false}, Case{1.001f, true}, Case{0.2f, false}}) {
        SCOPED_TRACE(c.y);
        // A Ref turns false once its object is destroyed, so the test can ask about the object
        // after its removal. A plain pointer would dangle.
        Ref<SceneObject> o;
        {
            BuildScope build;
            o = SceneObject::Create("Effect");
            o->transform()->SetPosition(Vector3(3, c.y, 3));
            o->AddComponent<DestroyByHeight>();
        }
        const int64_t step = Time::fixedStepCount;
        // Stops at the first physics step or at an early removal, whichever comes first. The count
        // checked below then fails if the object went before any step had run.
        host.RunUntil([&] { return Time::fixedStepCount > step || !o || o->IsDestroying(); }, 1.0);
        EXPECT_EQ(Time::fixedStepCount, step + 1) << "the first physics step decides";
        EXPECT_EQ(!o || o->IsDestroying(), c.removed);
    }
}

TEST_F(CannonsHazards, TimedRemoversGoAfterTheirLifetimeOnlyOneWithSound) {
    StartPlaying();
    struct Case {
        const char* name;
        int plays;
    };
    const Case cases[] = {
        {"DestroyByTime", 1}, {"DestroyByTimeNoAudio", 0}, {"DestroyByTimeNoSound", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* o;
        {
            BuildScope build;
            o = SceneObject::Create(c.name);
            o->AddComponent<AudioSource>()->clip = MakeClip("fx", 0.2f);
            // Made a std::string so that == compares the characters. Comparing two char pointers
            // would compare addresses.
            const std::string n = c.name;
            if (n == "DestroyByTime") o->AddComponent<DestroyByTime>()->lifetime = 0.5f;
            if (n == "DestroyByTimeNoAudio")
                o->AddComponent<DestroyByTimeNoAudio>()->lifetime = 0.5f;
            if (n == "DestroyByTimeNoSound")
                o->AddComponent<DestroyByTimeNoSound>()->lifetime = 0.5f;
        }
        // The lifetime is 0.5 s, so the object is present at 0.4 s and gone at 0.6 s. Its plays
        // are read at the first moment, while the pointer is still valid.
        host.RunGameSeconds(0.4);
        EXPECT_EQ(CountObjectsNamed(c.name), 1);
        EXPECT_EQ(Plays(o), c.plays);
        host.RunGameSeconds(0.2);
        EXPECT_EQ(CountObjectsNamed(c.name), 0);
    }
    SoundOff();
    SceneObject* o;
    {
        BuildScope build;
        o = SceneObject::Create("Quiet");
        o->AddComponent<AudioSource>()->clip = MakeClip("fx", 0.2f);
        // The lifetime keeps its default here. One frame is enough, because only the start of the
        // sound is in question.
        o->AddComponent<DestroyByTime>();
    }
    host.RunFrames(1);
    EXPECT_EQ(Plays(o), 0);
}

TEST_F(CannonsHazards, ACannonSetInAWallTurnsNoFurtherThanItsMountLets) {
    StartPlaying();
    SceneObject* c = Cannon(Vector3(0, 0.5f, 0), true);
    auto* aim = c->GetComponent<AimToPlayer>();
    // The reach is measured from this direction, not from where the cannon happens to point, so
    // the limits stay put while it turns.
    aim->mountForward = Vector3(1, 0, 0);
    aim->maxTurnDegrees = 80.0f;
    c->GetComponent<CannonController>()->disableShooting = true;
    struct Case {
        Vector3 ball;
        float yaw;  // degrees from the mount's forward, to +Z
    };
    // In front it follows the ball; behind the wall it stops at the edge of its reach.
    for (const Case& k : {Case{{3, 0.5f, 3}, 45.0f}, Case{{-3, 0.5f, 0.5f}, 80.0f},
                          Case{{-3, 0.5f, -0.5f}, -80.0f}}) {
        lv.ball->transform()->SetPosition(k.ball);
        lv.rb->SetVelocity(Vector3(0.0f));
        host.RunGameSeconds(1.0);
        const Vector3 f = c->transform()->forward();
        // The yaw is 0 along the mount's +X and grows towards +Z. A ball at (3, 3) gives 45
        // degrees. One at (-3, 0.5) lies at about 170 degrees and is held at 80, and its mirror
        // image is held at -80.
        EXPECT_NEAR(std::atan2(f.z, f.x) * Mathf::Rad2Deg, k.yaw, 2.0f) << k.ball.x;
    }
}

// Cannons as the level builder makes them from a level file, on the floor and set in walls.
class BuiltCannons : public BuiltLevelFixture {
protected:
    // A 7 x 7 room with the given rows; `items` adds the cannon under the map.
    void Play(const std::vector<std::string>& map, const std::string& items) {
        std::string text = "level 50\nname Cannons\nthree-star-time 60\nmap\n";
        for (const std::string& row : map) text += row + "\n";
        // The items follow the "end" that closes the map. The call names the base class because
        // this Play hides the inherited one.
        BuiltLevelFixture::Play(text + "end\n" + items);
    }
};

TEST_F(BuiltCannons, AShotInLineBlowsTheBallAwayAndAPillarBetweenStopsIt) {
    const std::vector<std::string> room = {"#######", "#G....#", "#.....#", "#.....#",
                                           "#.....#", "#....S#", "#######"};
    struct Case {
        const char* what;
        const char* cannon;
        Cell ball;
        Cell pillar;  // {0, 0}: none
        Cell away;    // the way the ball is blown
    };
    // Cells are written as column, row. Cannons set in walls stand on the border, at 0 or 6, and
    // those on the floor one cell further in. The covered cases leave the direction at zero, since
    // it is not read for them.
    const Case cases[] = {
        {"wall, east", "cannon at=0,3 dir=east", {4, 3}, {0, 0}, {1, 0}},
        {"wall, west", "cannon at=6,3 dir=west", {2, 3}, {0, 0}, {-1, 0}},
        {"wall, north", "cannon at=3,0 dir=north", {3, 4}, {0, 0}, {0, 1}},
        {"wall, south", "cannon at=3,6 dir=south", {3, 2}, {0, 0}, {0, -1}},
        {"wall, aiming", "cannon at=6,2 aim=yes", {2, 4}, {0, 0}, {-1, 1}},
        {"floor, east", "cannon at=1,3 dir=east", {4, 3}, {0, 0}, {1, 0}},
        {"floor, west", "cannon at=5,3 dir=west", {2, 3}, {0, 0}, {-1, 0}},
        {"floor, north", "cannon at=3,1 dir=north", {3, 4}, {0, 0}, {0, 1}},
        {"floor, south", "cannon at=3,5 dir=south", {3, 2}, {0, 0}, {0, -1}},
        {"wall, east, pillar between", "cannon at=0,3 dir=east", {4, 3}, {2, 3}, {0, 0}},
        {"wall, aiming, pillar between", "cannon at=6,2 aim=yes", {2, 2}, {4, 2}, {0, 0}},
        {"floor, north, pillar between", "cannon at=3,1 dir=north", {3, 4}, {3, 3}, {0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<std::string> map = room;
        // Column 0 is the room's outer wall, so no pillar inside the room can have it, and it can
        // stand for "none".
        const bool covered = k.pillar.col != 0;
        // Rows are counted from the bottom but the text is written from the top, so the index is
        // turned over. A pillar at {4, 2} in seven rows becomes map[4][4].
        if (covered) map[map.size() - 1 - k.pillar.row][k.pillar.col] = '#';
        // With 20 s between shots and a wait of at most 8 s, one shot decides each case. The
        // one-second delay leaves time to put the ball in place first.
        Play(map, std::string(k.cannon) + " delay=1 rate=20 speed=150\n");
        BallTo(k.ball);
        const int hits = PreferenceStore::Instance().GetInt(SavedKeys::TotalHitsByCannon);
        CannonBullet* shot = nullptr;
        ASSERT_TRUE(host.RunUntil(
            [&] {
                auto shots = SceneObject::FindObjectsOfType<CannonBullet>();
                // Looked up again at every check, so the pointer is null until the cannon has
                // fired and otherwise belongs to a projectile found in that same check.
                shot = shots.empty() ? nullptr : shots.front();
                return shot && shot->hit;
            },
            8.0));
        const Vector3 end = LevelScene::FromWorld(shot->transform()->position());
        // BallTo sets the ball 0.3 above the cell's centre, and the shot must end at that height
        // whether the ball or a pillar stopped it.
        EXPECT_NEAR(end.y, level->CellCentre(k.ball).y + 0.3f, 0.05f) << "at the ball's height";
        host.RunGameSeconds(0.1);
        const Vector3 v = LevelScene::FromWorld(FallInHole::Instance()->rb->velocity());
        const int hitsNow = PreferenceStore::Instance().GetInt(SavedKeys::TotalHitsByCannon);
        if (covered) {
            EXPECT_EQ(hitsNow, hits);
            EXPECT_LT(glm::length(v), 0.05f) << "the ball stays where it was";
            const Vector3 p = level->CellCentre(k.pillar);
            EXPECT_LT(glm::length(Vector2(end.x - p.x, end.z - p.z)), 0.75f) << "at the pillar";
        } else {
            EXPECT_EQ(hitsNow, hits + 1);
            // A cell's column runs along level x and its row along level z, so the two flat
            // vectors can be compared directly.
            const Vector2 flat(v.x, v.z), away(k.away.col, k.away.row);
            // This has to stop the test on failure: normalising a velocity of zero below would
            // give no usable direction.
            ASSERT_GT(glm::length(flat), 0.5f) << "blown away";
            // A dot product of 0.8 allows about 37 degrees. The aiming case needs the room: the
            // line from {6, 2} to {2, 4} is (-4, 2), which gives 0.95 against the diagonal (-1,
            // 1).
            EXPECT_GT(glm::dot(glm::normalize(flat), glm::normalize(away)), 0.8f)
                << "away from the cannon";
        }
    }
}

TEST_F(BuiltCannons, AShotFliesOverAPlateWithoutHoldingIt) {
    // Were a shot to hold the plate, a box rolled onto it meanwhile would not.
    Play({"#######", "#G....#", "#.....#", "#.....#", "#.....#", "#...S.#", "#######"},
         "cannon at=0,3 dir=east delay=0.3 rate=20 speed=150\n"
         "plate at=3,3 drives=D\ngate id=D at=5,5\n");
    // Row 1 is clear of the shot's path along row 3, so the shot flies on over the plate at {3, 3}
    // without meeting the ball.
    BallTo({4, 1});
    SceneObject* gate = SceneObject::Find("Gate_D");
    ASSERT_NE(gate, nullptr);
    const float closed = gate->transform()->position().y;
    float lowest = closed;
    ASSERT_TRUE(host.RunUntil(
        [&] {
            // Sampled at every check during the flight, so a gate that dipped and closed again
            // would still show up in the lowest height.
            lowest = std::min(lowest, gate->transform()->position().y);
            auto shots = SceneObject::FindObjectsOfType<CannonBullet>();
            return !shots.empty() && shots.front()->hit;
        },
        8.0));
    host.RunGameSeconds(0.5);
    EXPECT_NEAR(lowest, closed, 1e-3f) << "the gate never moved";
}

}  // namespace
