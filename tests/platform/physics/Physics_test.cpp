/*
 * Drives the physics through engine frames and checks the outcome against numbers worked out by
 * hand: motion, contact events, rolling over seams, ray queries and repeatability. The engine is
 * one shared instance, so the fixture resets it around each test, and tests that loop over cases
 * reset it again per case; object pointers from one case must not be used in the next. A test
 * builds a scene with the small helpers, lets time pass in frames or in single physics steps, then
 * reads transforms, bodies, or a component that logs the callbacks it received. Settings such as
 * gravity go in after the reset, since the reset puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"

using namespace vx;

namespace {

// A frame is 16.7 ms while a physics step is 20 ms, so frames and steps do not line up here. Tests
// that need an exact number of steps use Steps instead of Run.
constexpr double kFrame = 1.0 / 60.0;

// What one object's components were told.
struct Recorder : Component {
    // Name and tag are copied as strings, so they stay readable after the other object is gone.
    // The collision holds plain pointers, which are only good while the objects they point to
    // live.
    struct Entry {
        std::string kind, other, otherTag;
        Collision collision;
    };
    std::vector<Entry> events;
    // Optional reaction of the game code under test; left empty, the component only logs.
    std::function<void(const std::string&, Collider&)> react;

    // Trigger callbacks carry a collider and no contact data, so their entry gets an empty
    // collision. The contact callbacks below take the other side from the collision's collider and
    // need it to be set.
    void OnTriggerEnter(Collider& o) override { Add("TriggerEnter", o, {}); }
    void OnTriggerExit(Collider& o) override { Add("TriggerExit", o, {}); }
    void OnCollisionEnter(const Collision& c) override { Add("Enter", *c.collider, c); }
    void OnCollisionStay(const Collision& c) override { Add("Stay", *c.collider, c); }
    void OnCollisionExit(const Collision& c) override { Add("Exit", *c.collider, c); }

    // Logs first and reacts second, so the event is on record even when the reaction switches off
    // or destroys an object, this recorder's own included.
    void Add(const std::string& kind, Collider& o, const Collision& c) {
        events.push_back({kind, o.sceneObject()->name(), o.tag(), c});
        if (react) react(kind, o);
    }
    // Compares the whole word, so "Enter" does not count "TriggerEnter" entries.
    int Count(const std::string& kind) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [&](const Entry& e) { return e.kind == kind; }));
    }
    // The pointer leads into the events vector, so it goes stale once another event is logged:
    // read it before running on. Null when no such event came.
    const Entry* First(const std::string& kind) const {
        for (auto& e : events)
            if (e.kind == kind) return &e;
        return nullptr;
    }
};

// Pushes its body each fixed step, as the player's controller does.
struct Pusher : Component {
    Vector3 force{0.0f};
    // Added again in each step because a force acts for one step only. The body has to sit on the
    // same object, as the lookup is not checked.
    void FixedUpdate() override { GetComponent<RigidBody>()->AddForce(force); }
};

// Resets before as well as after, so a test neither inherits objects and settings from an earlier
// one nor leaves its own behind.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }

    // Advances by whole frames: 0.2 s is 12 of them, 0.5 s is 30. Rounding, rather than cutting,
    // keeps a product that lands a hair below a whole number from losing a frame.
    static void Run(double seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60)); i < n; ++i)
            Engine::Get().Frame(kFrame);
    }
    // Exactly n physics steps.
    static void Steps(int n) {
        // The frame lasts exactly one step, so 50 calls make one second of simulated time at 0.02
        // s a step.
        for (int i = 0; i < n; ++i) Engine::Get().Frame(static_cast<double>(Time::fixedDeltaTime));
    }

    // A box without a body, hence static. The defaults put its top at y = 0 (centre -0.5 plus half
    // the height of 1), which the rest heights in these tests count from. Other centres and sizes
    // turn it into a wall.
    static SceneObject* Floor(Vector3 center = {0, -0.5f, 0}, Vector3 size = {40, 1, 40}) {
        SceneObject* o = SceneObject::Create("Floor");
        o->SetTag("Wood");
        o->transform()->SetPosition(center);
        o->AddComponent<BoxCollider>()->size = size;
        return o;
    }
    // The position is the centre of the ball, so with radius 0.5 a ball placed at y = 0.5 just
    // touches the default floor. Callers that need a particular state set it on the body before
    // the first step.
    static SceneObject* Ball(Vector3 pos, float mass = 1.0f) {
        SceneObject* o = SceneObject::Create("Ball");
        o->SetTag("Player");
        o->transform()->SetPosition(pos);
        o->AddComponent<SphereCollider>()->radius = 0.5f;
        o->AddComponent<RigidBody>()->mass = mass;
        return o;
    }
    // Null for an object without a body; the callers use the result unchecked.
    static RigidBody* Body(SceneObject* o) { return o->GetComponent<RigidBody>(); }
};

// ---------------------------------------------------------------- motion

TEST_F(PhysicsTest, FreeFallFollowsGravity) {
    struct Case {
        const char* name;
        Vector3 gravity;
        bool useGravity;
    };
    // The list is built once, before the first pass, so the "off" case holds the default gravity
    // even though the "custom" case changes the global in between.
    for (const Case& c : {Case{"default", Physics::gravity, true}, Case{"custom", {1, -2, 0}, true},
                          Case{"off", Physics::gravity, false}}) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        // Has to follow the reset, which would otherwise put the default back over it.
        Physics::gravity = c.gravity;
        SceneObject* ball = Ball({0, 100, 0});
        Body(ball)->useGravity = c.useGravity;
        // 50 steps of 0.02 s make one second, so the speed gained equals g itself and the distance
        // is g / 2.
        Steps(50);
        Vector3 g = c.useGravity ? c.gravity : Vector3(0.0f);
        Vector3 v = Body(ball)->velocity();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], g[k] * 1.0f, 1e-3f);
        // Adding up 50 steps at the speed reached at the end of each gives 0.51 g instead of 0.5
        // g. For 9.81 that is 0.098 too far, within the allowed 0.245.
        Vector3 moved = ball->transform()->position() - Vector3(0, 100, 0);
        // Half g t squared, within what a step of 0.02 s integrates (2 %).
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(moved[k], 0.5f * g[k], 0.025f * std::fabs(g[k]) + 1e-4f);
    }
    Engine::Get().Reset();
    EXPECT_EQ(Physics::gravity, Vector3(0, -9.81f, 0)) << "reset restores gravity";
}

// Force and Impulse divide by mass or inertia, the other two modes do not; Force and Acceleration
// are also spread over the step of 0.02 s. So 10 on 2 kg gives 0.1 as a force and 5 as an impulse,
// and a torque of 1 on inertia 0.2 gives 0.1 and 5 in the same way.
TEST_F(PhysicsTest, ForceModesChangeVelocityOfTwoKilogramBody) {
    struct Case {
        ForceMode mode;
        bool torque;
        float amount;
        float expected;  // speed or spin after one step
    };
    // Sphere of radius 0.5 and 2 kg: inertia 0.4 m r^2 = 0.2.
    const Case cases[] = {
        {ForceMode::Force, false, 10, 10.0f / 2 * 0.02f},
        {ForceMode::Acceleration, false, 10, 10.0f * 0.02f},
        {ForceMode::Impulse, false, 10, 10.0f / 2},
        {ForceMode::VelocityChange, false, 10, 10.0f},
        {ForceMode::Force, true, 1, 1.0f / 0.2f * 0.02f},
        {ForceMode::Acceleration, true, 1, 1.0f * 0.02f},
        {ForceMode::Impulse, true, 1, 1.0f / 0.2f},
        {ForceMode::VelocityChange, true, 1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + (c.torque ? " torque" : " force"));
        Engine::Get().Reset();
        RigidBody* rb = Body(Ball({0, 10, 0}, 2.0f));
        rb->useGravity = false;
        // Drag would take part of the spin away within the very step that is measured.
        rb->angularDrag = 0.0f;
        // The body goes through a step before it is pushed, so the checks below look at one that
        // is already being simulated.
        Steps(1);
        if (c.torque) {
            rb->AddTorque({0, c.amount, 0}, c.mode);
        } else {
            rb->AddForce({c.amount, 0, 0}, c.mode);
        }
        EXPECT_EQ(rb->velocity(), Vector3(0.0f)) << "applies at the next step";
        Steps(1);
        Vector3 got = c.torque ? rb->angularVelocity() : rb->velocity();
        // Forces push along x (index 0) and torques turn about y (index 1). The tolerance grows
        // with the expected value, 0.01 for a speed of 10, but never drops below 0.001.
        EXPECT_NEAR(got[c.torque ? 1 : 0], c.expected, 1e-3f * std::max(1.0f, c.expected));
    }
}

// Strength falls in a straight line with the distance to the ball's surface, not to its centre. A
// centre at 1.5 has its surface at 1, giving 10 * (1 - 1/3) = 6.67; at 3.5 the surface lies
// exactly on the radius of 3 and nothing is left.
TEST_F(PhysicsTest, ExplosionFallsOffToZeroAtRadiusAndLiftsWithUpwardModifier) {
    struct Case {
        float centreDistance;  // ball centre from the blast; its surface is 0.5 nearer
        // Lowers the point the push comes from without changing its strength, so the first and
        // last cases expect the same speed and differ only in direction.
        float upwards;
        float expectedSpeed;
    };
    // Strength 10 as an impulse on 1 kg, radius 3.
    const Case cases[] = {{1.5f, 0, 10 * (1 - 1.0f / 3)},
                          {2.5f, 0, 10 * (1 - 2.0f / 3)},
                          {3.5f, 0, 0},
                          {6.0f, 0, 0},
                          {1.5f, 1, 10 * (1 - 1.0f / 3)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.centreDistance) + " up " + std::to_string(c.upwards));
        Engine::Get().Reset();
        RigidBody* rb = Body(Ball({c.centreDistance, 10, 0}));
        // Without gravity the velocity after one step is the blast's alone.
        rb->useGravity = false;
        rb->AddExplosionForce(10, {0, 10, 0}, 3, c.upwards, ForceMode::Impulse);
        Steps(1);
        Vector3 v = rb->velocity();
        EXPECT_NEAR(glm::length(v), c.expectedSpeed, 1e-3f);
        if (c.expectedSpeed > 0) {
            EXPECT_GT(v.x, 0) << "pushed away from the blast";
        }
        if (c.upwards > 0) {
            // With the blast seen from 1 unit lower, the ball lies 1.5 across and 1 up from it, so
            // the velocity must have the slope 1 / 1.5 = 0.67.
            EXPECT_NEAR(v.y / v.x, c.upwards / c.centreDistance, 1e-3f) << "aimed from below";
        } else {
            EXPECT_NEAR(v.y, 0, 1e-5f);
        }
    }
}

TEST_F(PhysicsTest, ConstraintsFreezeAxes) {
    using RC = RigidbodyConstraints;
    struct Case {
        const char* name;
        RC constraints;
    };
    for (const Case& c :
         {Case{"position x z", RC::FreezePositionX | RC::FreezePositionZ},
          Case{"position y", RC::FreezePositionY}, Case{"rotation", RC::FreezeRotation}}) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        SceneObject* ball = Ball({0, 10, 0});
        RigidBody* rb = Body(ball);
        // These speeds and the forces below are picked so that no free axis ends where it began.
        // On z the ball starts at -2 and gains about 3 in 0.6 s, which leaves it roughly 0.3 short
        // of its start.
        rb->SetVelocity({2, 1, -2});
        Steps(1);  // already moving when frozen
        rb->SetConstraints(c.constraints);
        // Taken after the first step and after freezing, because the ball has moved by then.
        Vector3 start = ball->transform()->position();
        Quaternion startRot = ball->transform()->rotation();
        for (int i = 0; i < 30; ++i) {
            // Pushes on frozen and free axes alike in each step, so a frozen one has to hold
            // against a lasting force and not just against its old speed.
            rb->AddForce({5, 5, 5});
            rb->AddTorque({1, 2, 3});
            Steps(1);
        }
        Vector3 end = ball->transform()->position();
        const RC axes[3] = {RC::FreezePositionX, RC::FreezePositionY, RC::FreezePositionZ};
        for (int k = 0; k < 3; ++k) {
            if (HasFlag(c.constraints, axes[k])) {
                // Compared exactly: a frozen axis may not drift even by a rounding error.
                EXPECT_EQ(end[k], start[k]) << "axis " << k;
            } else {
                EXPECT_NE(end[k], start[k]) << "axis " << k;
            }
        }
        bool rotFrozen = HasFlag(c.constraints, RC::FreezeRotation);
        // Comparing the outcome with the flag tests both directions in one line: a frozen rotation
        // must be exactly the old one, and a free one must have changed.
        EXPECT_EQ(ball->transform()->rotation() == startRot, rotFrozen);
        EXPECT_EQ(rb->angularVelocity() == Vector3(0.0f), rotFrozen);
    }
}

// Shapes at their scaled sizes, and colliders on children joining their parent's body.
TEST_F(PhysicsTest, ShapesRestOnTheFloorAtTheirScaledSize) {
    struct Case {
        const char* name;
        std::function<SceneObject*()> make;
        float restY;  // of the object's origin
    };
    // Frozen rotation keeps the shape from tipping over, so the rest height depends on its size
    // alone; an upright capsule or an off-centre child box could topple otherwise. The caller adds
    // the collider, and the object starts 3 above the floor's top.
    auto body = [](const char* name, Vector3 scale) {
        SceneObject* o = SceneObject::Create(name);
        o->transform()->SetPosition({0, 3, 0});
        o->transform()->SetLocalScale(scale);
        o->AddComponent<RigidBody>()->SetConstraints(RigidbodyConstraints::FreezeRotation);
        return o;
    };
    const Case cases[] = {
        {"sphere",
         [&] {
             auto* o = body("s", {1, 1, 1});
             o->AddComponent<SphereCollider>();
             return o;
         },
         0.5f},
        {"sphere scaled",
         [&] {
             // The x scale widens the whole sphere although y stays 1: radius 0.5 * 2, so the
             // centre rests at 1.0.
             auto* o = body("s", {2, 1, 1});
             o->AddComponent<SphereCollider>();
             return o;
         },
         1.0f},
        {"box scaled",
         [&] {
             // A unit box stretched to a height of 3 rests with its centre at 1.5.
             auto* o = body("b", {1, 3, 1});
             o->AddComponent<BoxCollider>();
             return o;
         },
         1.5f},
        {"box with centre",
         [&] {
             auto* o = body("b", {1, 1, 1});
             // The box reaches from 0.5 to 1.5 above the origin, so the origin ends half a unit
             // below the floor's top.
             o->AddComponent<BoxCollider>()->center = {0, 1, 0};
             return o;
         },
         -0.5f},
        {"capsule upright",
         [&] {
             auto* o = body("c", {1, 1, 1});
             // The height is left at its default of 2, ends included, which puts the centre of the
             // upright capsule at 1.0.
             auto* c = o->AddComponent<CapsuleCollider>();
             c->radius = 0.25f;
             return o;
         },
         1.0f},
        {"capsule along z",
         [&] {
             auto* o = body("c", {1, 1, 1});
             auto* c = o->AddComponent<CapsuleCollider>();
             c->radius = 0.25f;
             // Direction 2 is the z axis. The capsule lies down, and only its radius of 0.25 holds
             // it off the floor.
             c->direction = 2;
             return o;
         },
         0.25f},
        {"collider on a child",
         [&] {
             auto* o = body("parent", {1, 1, 1});
             // Has no body of its own, so its box counts as part of the parent's. The box's centre
             // is 1 above the parent and half its height is 1, so its bottom is level with the
             // parent's origin, which rests at 0.
             SceneObject* child = SceneObject::Create("child", o);
             child->transform()->SetLocalPosition({2, 1, 0});
             child->AddComponent<BoxCollider>()->size = {1, 2, 1};
             return o;
         },
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        Floor();
        SceneObject* o = c.make();
        // Falling 3 units takes about 0.8 s; the rest of the time lets the object settle.
        Run(2);
        EXPECT_NEAR(o->transform()->position().y, c.restY, 0.01f);
        EXPECT_NEAR(o->transform()->position().x, 0.0f, 1e-3f);
    }
}

// A platform moved by game code or a tween: a kinematic body, or a collider without a body
// (static until it first moves).
TEST_F(PhysicsTest, MovingPlatformCarriesWhatRestsOnIt) {
    for (bool withBody : {true, false}) {
        SCOPED_TRACE(withBody ? "kinematic body" : "collider without a body");
        Engine::Get().Reset();
        SceneObject* platform = SceneObject::Create("Platform");
        platform->transform()->SetPosition({0, -0.25f, 0});
        platform->AddComponent<BoxCollider>()->size = {8, 0.5f, 8};
        // Null stands for the platform without a body, and the checks on this pointer below choose
        // how the platform is moved.
        RigidBody* prb = withBody ? platform->AddComponent<RigidBody>() : nullptr;
        if (prb) prb->SetIsKinematic(true);
        SceneObject* crate = SceneObject::Create("Crate");
        // The platform's top is at -0.25 + 0.25 = 0, so this crate, with half a side of 0.25, and
        // the ball at 0.5 start out touching it.
        crate->transform()->SetPosition({-2, 0.25f, 0});
        crate->AddComponent<BoxCollider>()->size = Vector3(0.5f);
        crate->AddComponent<RigidBody>();
        SceneObject* ball = Ball({1, 0.5f, 0});
        Run(1);
        ASSERT_NEAR(ball->transform()->position().y, 0.5f, 0.01f);

        // Moved each frame, as a tween does: 1 unit per second for 2 s.
        for (int i = 0; i < 120; ++i) {
            // 120 moves of 1/60 take the platform 2 units along x; a crate that rides along goes
            // from -2 to about 0.
            platform->transform()->Translate({1.0f / 60, 0, 0}, Space::World);
            Engine::Get().Frame(kFrame);
        }
        if (prb) {
            EXPECT_EQ(prb->position(), platform->transform()->position());
        }
        // The crate slips only while friction takes it from rest to the platform's speed.
        EXPECT_NEAR(crate->transform()->position().x, 0.0f, 0.1f) << "the crate rode along";
        EXPECT_NEAR(Body(crate)->velocity().x, 1.0f, 0.03f);
        // Friction drags the ball and spins it; a rolling ball keeps 2/7 of the platform's speed.
        EXPECT_NEAR(Body(ball)->velocity().x, 2.0f / 7, 0.05f);
        EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.01f);
        EXPECT_NEAR(ball->transform()->position().z, 0.0f, 1e-3f);

        // Lifted half a unit: both ride up.
        for (int i = 1; i <= 50; ++i) {
            if (prb) {
                // The target is absolute, so x has to repeat the 2.0 the platform has reached.
                // Over 50 steps y climbs from -0.25 to 0.25, the same path the relative moves of
                // 0.01 in the other branch make.
                prb->MovePosition({2.0f, -0.25f + 0.01f * i, 0});
                Steps(1);
            } else {
                platform->transform()->Translate({0, 0.01f, 0}, Space::World);
                Steps(1);
            }
        }
        Run(0.2);
        EXPECT_NEAR(platform->transform()->position().y, 0.25f, 1e-5f);
        // The platform's top is now at 0.5, so the crate's centre belongs at 0.5 + 0.25 and the
        // ball's at 0.5 + 0.5.
        EXPECT_NEAR(crate->transform()->position().y, 0.75f, 0.01f);
        EXPECT_NEAR(ball->transform()->position().y, 1.0f, 0.01f);
    }
}

TEST_F(PhysicsTest, KinematicBodyHoldsStillUntilMadeDynamic) {
    SceneObject* ball = Ball({0, 5, 0});
    RigidBody* rb = Body(ball);
    // Lets the ball pick up speed first, so that there is real motion to stop.
    Run(0.2);
    rb->SetVelocity({0, 0, 0});
    rb->Sleep();
    rb->SetIsKinematic(true);
    float y = ball->transform()->position().y;
    Run(1);
    // Exact, since a kinematic body that nobody moves must not sink at all in a second of gravity.
    EXPECT_EQ(ball->transform()->position().y, y);
    rb->AddForce({0, 1000, 0});  // ignored while kinematic
    rb->SetIsKinematic(false);
    Run(0.5);
    // A free fall of 0.5 s covers about 1.2 units. Had the force been kept until now, it would
    // have thrown the ball up at 1000 * 0.02 = 20 units per second.
    EXPECT_LT(ball->transform()->position().y, y - 0.5f) << "falls again";
}

TEST_F(PhysicsTest, SleepingBodyWakesOnForce) {
    Floor();
    SceneObject* ball = Ball({0, 0.5f, 0});
    RigidBody* rb = Body(ball);
    Run(0.5);
    rb->Sleep();
    Run(0.5);
    EXPECT_TRUE(rb->IsSleeping());
    // Acts for one step and gives 1 kg a speed of about 1 unit per second, plenty to pass 0.1 in
    // half a second.
    rb->AddForce({50, 0, 0});
    Run(0.5);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_GT(ball->transform()->position().x, 0.1f);
    // At rest it falls asleep by itself.
    rb->SetVelocity({0, 0, 0});
    rb->SetAngularVelocity({0, 0, 0});
    Run(3);
    EXPECT_TRUE(rb->IsSleeping());
}

// Touching surfaces use the average of their frictions and of their bounciness.
TEST_F(PhysicsTest, MaterialsSetBounceAndGrip) {
    // A material lists friction, then bounciness. A ball dropped from 2.5 falls 2 units to its
    // rest height of 0.5. With bounciness 0.5 it comes back at half the speed, so to a quarter of
    // the height: 0.5 + 0.5 = 1.0, between the limits of 0.8 and 1.4. On ice the crate keeps its 3
    // m/s for 1.5 s and covers 4.5.
    struct Case {
        const char* name;
        PhysicMaterial floor, thing;
        bool sliding;     // a crate shoved at 3 m/s, or a ball dropped 2 m
        float low, high;  // how far it slid, or how high it came back
    };
    // Sliding distance v^2 / (2 friction g): 0.92 for friction 0.5.
    const Case cases[] = {
        {"no bounce", {0.6f, 0}, {0.6f, 0}, false, 0.0f, 0.52f},
        {"full bounce", {0.6f, 1}, {0.6f, 1}, false, 2.0f, 2.7f},
        {"half bounce (average of 1 and 0)", {0.6f, 1}, {0.6f, 0}, false, 0.8f, 1.4f},
        {"ice", {0, 0}, {0, 0}, true, 4.4f, 4.6f},
        {"grip", {0.5f, 0}, {0.5f, 0}, true, 0.8f, 1.05f},
        {"grip (average of 1 and 0)", {1, 0}, {0, 0}, true, 0.8f, 1.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        Floor()->GetComponent<BoxCollider>()->material = c.floor;
        SceneObject* o = SceneObject::Create("Thing");
        o->transform()->SetPosition({0, c.sliding ? 0.1f : 2.5f, 0});
        Collider* col = nullptr;
        if (c.sliding) {
            auto* box = o->AddComponent<BoxCollider>();
            box->size = {1, 0.2f, 1};
            col = box;
        } else {
            col = o->AddComponent<SphereCollider>();
        }
        col->material = c.thing;
        RigidBody* rb = o->AddComponent<RigidBody>();
        if (c.sliding) {
            // The crate settles on the floor first, so the slide is measured with steady contact
            // from its start.
            Run(0.5);
            rb->SetVelocity({3, 0, 0});
            // With friction 0.5 the crate stops after 3 / (0.5 * 9.81) = 0.61 s, well within this
            // time.
            Run(1.5);
            EXPECT_GE(o->transform()->position().x, c.low);
            EXPECT_LE(o->transform()->position().x, c.high);
        } else {
            float top = 0;
            bool landed = false;
            for (int i = 0; i < 100; ++i) {
                Steps(1);
                // The height counts only once the ball has moved upwards; before that, the drop
                // height of 2.5 would pass for the rebound. A ball that never rises leaves the top
                // at 0, which the "no bounce" case accepts. The 100 steps last 2 s, while fall and
                // full rebound take about 1.3 s.
                landed = landed || rb->velocity().y > 0;
                if (landed) top = std::max(top, o->transform()->position().y);
            }
            EXPECT_GE(top, c.low);
            EXPECT_LE(top, c.high);
        }
    }
}

// ---------------------------------------------------------------- events

TEST_F(PhysicsTest, TriggerEntersAndExitsOnceWithTags) {
    for (bool onChild : {false, true}) {
        SCOPED_TRACE(onChild ? "collider on a child of the body" : "collider on the body");
        Engine::Get().Reset();
        SceneObject* coin = SceneObject::Create("Coin");
        coin->SetTag("Moneda");
        coin->transform()->SetPosition({3, 0, 0});
        auto* trigger = coin->AddComponent<SphereCollider>();
        trigger->isTrigger = true;
        auto* coinLog = coin->AddComponent<Recorder>();

        SceneObject* ball = SceneObject::Create("Ball");
        ball->SetTag("Player");
        RigidBody* rb = ball->AddComponent<RigidBody>();
        rb->useGravity = false;
        // In the first pass shell and ball are the same object, and the separate log for the shell
        // stays null so that it is not checked twice.
        SceneObject* shell = onChild ? SceneObject::Create("Shell", ball) : ball;
        shell->SetTag("Player");
        shell->AddComponent<SphereCollider>();
        auto* ballLog = ball->AddComponent<Recorder>();
        auto* shellLog = onChild ? shell->AddComponent<Recorder>() : nullptr;

        // At 3 units per second for 3 s the ball travels 9 units. It overlaps the coin between x =
        // 2 and x = 4, the two radii adding up to 1.
        rb->SetVelocity({3, 0, 0});
        Run(3);
        EXPECT_GT(ball->transform()->position().x, 6.0f) << "passed through";
        // The object with the body and the child with the collider must both hear of the trigger,
        // exactly once.
        for (Recorder* log : {ballLog, shellLog}) {
            if (!log) continue;
            EXPECT_EQ(log->Count("TriggerEnter"), 1);
            EXPECT_EQ(log->Count("TriggerExit"), 1);
            ASSERT_TRUE(log->First("TriggerEnter"));
            EXPECT_EQ(log->First("TriggerEnter")->otherTag, "Moneda");
            EXPECT_EQ(log->Count("Enter"), 0) << "a trigger makes no contact";
        }
        EXPECT_EQ(coinLog->Count("TriggerEnter"), 1);
        EXPECT_EQ(coinLog->Count("TriggerExit"), 1);
        EXPECT_EQ(coinLog->First("TriggerEnter")->otherTag, "Player");
        // The coin is told of the object that holds the collider, which is the shell when there is
        // one, and not of the body's object.
        EXPECT_EQ(coinLog->First("TriggerEnter")->other, shell->name());
    }
}

TEST_F(PhysicsTest, ContactEnterStayExitReachBothSides) {
    SceneObject* floor = Floor();
    auto* floorLog = floor->AddComponent<Recorder>();
    SceneObject* ball = Ball({0, 2.5f, 0});  // falls 2 m onto the floor
    auto* ballLog = ball->AddComponent<Recorder>();
    Run(2);

    ASSERT_EQ(ballLog->Count("Enter"), 1) << "one touch, no flicker while resting";
    ASSERT_EQ(floorLog->Count("Enter"), 1);
    // Refers to an entry inside the log, so it may only be read until the simulation runs on.
    const Collision& hit = ballLog->First("Enter")->collision;
    EXPECT_EQ(hit.collider, floor->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.sceneObject, floor);
    EXPECT_EQ(hit.rigidbody, nullptr);
    // Speed after falling 2 units: the root of 2 * 9.81 * 2, about 6.26. Relative velocity is the
    // other side's minus one's own, so the ball sees plus 6.26 on y although it is falling.
    float impact = std::sqrt(2 * 9.81f * 2.0f);
    EXPECT_NEAR(hit.relativeVelocity.y, impact, 0.1f * impact) << "floor rushing up at the ball";
    ASSERT_GE(hit.contactCount(), 1);
    EXPECT_NEAR(hit.GetContact(0).point.y, 0.0f, 0.1f) << "sunk in by up to a step of fall";
    EXPECT_NEAR(hit.GetContact(0).point.x, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.GetContact(0).normal.y, 1.0f, 1e-3f);
    EXPECT_EQ(hit.GetContact(0).thisCollider, ball->GetComponent<SphereCollider>());

    const Collision& seen = floorLog->First("Enter")->collision;
    EXPECT_EQ(seen.sceneObject, ball);
    EXPECT_EQ(seen.rigidbody, Body(ball));
    // The two sides get the same contact mirrored, with the sign turned and nothing computed anew,
    // hence the exact comparison.
    EXPECT_EQ(seen.relativeVelocity, -hit.relativeVelocity);
    EXPECT_NEAR(seen.GetContact(0).normal.y, -1.0f, 1e-3f);
    // The fall takes 0.64 s, which leaves about 68 steps on the floor; the limit lies well below
    // that.
    EXPECT_GT(ballLog->Count("Stay"), 20);
    // The newest entry shows the ball after it has settled, so its contact point has to be ten
    // times closer to the surface than at the impact.
    const Collision& resting = ballLog->events.back().collision;
    ASSERT_GE(resting.contactCount(), 1);
    EXPECT_NEAR(resting.GetContact(0).point.y, 0.0f, 0.01f);
    EXPECT_EQ(ballLog->Count("Stay"), floorLog->Count("Stay"));

    // At 8 units per second the ball would come back down after about 1.6 s, so half a second
    // holds one exit and no second touch. The references taken above must not be used past this
    // point, as the logs grow.
    Body(ball)->SetVelocity({0, 8, 0});
    Run(0.5);
    EXPECT_EQ(ballLog->Count("Exit"), 1);
    EXPECT_EQ(floorLog->Count("Exit"), 1);
    EXPECT_GE(ballLog->First("Exit")->collision.contactCount(), 1) << "where they last touched";
}

// Leaving the world mid-contact ends the contact, and nobody touches what is gone.
TEST_F(PhysicsTest, ContactsEndWhenAPartLeavesMidContact) {
    struct Case {
        const char* name;
        std::function<void(SceneObject* floor, SceneObject* ball)> act;
        // A value of -1 means "do not look": that object is destroyed, and its recorder with it.
        // The deactivated floor expects 0, because an inactive object gets no callbacks.
        int ballExits, floorExits;
        bool ballFalls;
    };
    const Case cases[] = {
        {"floor destroyed", [](SceneObject* f, SceneObject*) { Destroy(f); }, 1, -1, true},
        {"floor collider disabled",
         [](SceneObject* f, SceneObject*) { f->GetComponent<BoxCollider>()->SetEnabled(false); }, 1,
         1, true},
        {"floor deactivated", [](SceneObject* f, SceneObject*) { f->SetActive(false); }, 1, 0,
         true},
        {"ball destroyed", [](SceneObject*, SceneObject* b) { Destroy(b); }, -1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        SceneObject* floor = Floor();
        auto* floorLog = floor->AddComponent<Recorder>();
        SceneObject* ball = Ball({0, 0.5f, 0});
        auto* ballLog = ball->AddComponent<Recorder>();
        Run(3);
        ASSERT_EQ(ballLog->Count("Enter"), 1);
        // The ball has to be asleep here, since the point is that losing its support wakes it. An
        // awake ball would fall anyway.
        ASSERT_TRUE(Body(ball)->IsSleeping()) << "resting";
        c.act(floor, ball);
        Run(1);
        if (c.ballExits >= 0) {
            EXPECT_EQ(ballLog->Count("Exit"), c.ballExits);
        }
        if (c.floorExits >= 0) {
            EXPECT_EQ(floorLog->Count("Exit"), c.floorExits);
        }
        if (c.ballFalls) {
            // One second of free fall covers about 4.9 units, so -1 is passed with plenty to
            // spare.
            EXPECT_LT(ball->transform()->position().y, -1.0f) << "woken and falling";
            EXPECT_EQ(ballLog->Count("Enter"), 1) << "no contact with what is gone";
        }
    }
}

// A static wall that is switched on and off over and over (a laser fence) holds the ball
// while on and lets it through while off, however often it was switched; the floor it
// shares the merged static mesh with keeps holding the ball throughout.
TEST_F(PhysicsTest, AWallSwitchedOnAndOffAgainAndAgainStillStopsTheBall) {
    struct Case {
        const char* name;
        int switches;  // off-on pairs before the ball arrives
        bool onAtTheEnd;
    };
    const Case cases[] = {
        {"never switched", 0, true},
        {"switched once", 1, true},
        {"switched often", 5, true},
        {"switched often, left off", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        Floor();
        // The wall fills x from 2.5 to 3.5 and stands on the floor's top, reaching up to y = 2.
        SceneObject* wall = Floor({3, 1, 0}, {1, 2, 6});
        SceneObject* ball = Ball({0, 0.5f, 0});
        Run(0.5);
        for (int i = 0; i < c.switches; ++i) {
            wall->SetActive(false);
            // Time passes between the switches, so the simulation gets to see each state; flipped
            // back within one frame, the wall might seem unchanged to it.
            Run(0.1);
            wall->SetActive(true);
            Run(0.1);
        }
        if (!c.onAtTheEnd) wall->SetActive(false);
        Body(ball)->SetVelocity({6, 0, 0});
        Run(2);
        const Vector3 at = ball->transform()->position();
        if (c.onAtTheEnd) {
            // With its radius of 0.5 the ball is stopped with its centre near 2.0; reaching 2.5
            // would put that centre on the wall's face.
            EXPECT_LT(at.x, 2.5f) << "held by the wall";
        } else {
            EXPECT_GT(at.x, 4.0f) << "through where the wall was";
        }
        EXPECT_NEAR(at.y, 0.5f, 0.05f) << "on the floor";
    }
}

// Game code reacting inside an event: collect a coin by switching it off, and a projectile
// that removes itself when it hits.
TEST_F(PhysicsTest, HandlersMayRemoveWhatTheyTouch) {
    Floor();
    SceneObject* coin = SceneObject::Create("Coin");
    coin->SetTag("Moneda");
    coin->transform()->SetPosition({2, 0.5f, 0});
    coin->AddComponent<BoxCollider>()->isTrigger = true;
    auto* coinLog = coin->AddComponent<Recorder>();

    SceneObject* ball = Ball({0, 0.5f, 0});
    auto* ballLog = ball->AddComponent<Recorder>();
    // Switches off the coin while its own trigger event is being delivered. The ball must still
    // get the matching exit, and the coin, now inactive, must not.
    ballLog->react = [](const std::string& kind, Collider& other) {
        if (kind == "TriggerEnter" && other.CompareTag("Moneda"))
            other.sceneObject()->SetActive(false);
    };
    Body(ball)->SetVelocity({3, 0, 0});

    SceneObject* shot = Ball({-3, 3, 0}, 0.1f);
    // Renamed because the helper calls it "Ball" like the other one, and the last check looks it
    // up by name.
    shot->SetName("Shot");
    auto* shotLog = shot->AddComponent<Recorder>();
    // Destroys the very object whose callback is running. The shot and its log must not be touched
    // after the run, which is why the outcome is checked by searching for the name.
    shotLog->react = [shot](const std::string& kind, Collider&) {
        if (kind == "Enter") Destroy(shot);
    };
    Run(2);
    EXPECT_EQ(ballLog->Count("TriggerEnter"), 1);
    EXPECT_EQ(ballLog->Count("TriggerExit"), 1) << "the coin went away";
    EXPECT_EQ(coinLog->Count("TriggerEnter"), 1);
    EXPECT_EQ(coinLog->Count("TriggerExit"), 0) << "an inactive object hears nothing";
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_EQ(SceneObject::Find("Shot"), nullptr);
}

// Putting the ball back: stopped, collider off, moved, collider on, all in one frame.
TEST_F(PhysicsTest, RespawnMovesTheBallAndRestartsItsContacts) {
    SceneObject* floor = Floor();
    SceneObject* zone = SceneObject::Create("Hole");
    zone->transform()->SetPosition({5, 0.5f, 0});
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    SceneObject* ball = Ball({5, 0.5f, 0});
    auto* log = ball->AddComponent<Recorder>();
    RigidBody* rb = Body(ball);
    rb->SetVelocity({0, 0, 2});
    // The ball drifts 0.6 along z and is still inside the zone, which it would leave at 0.5 + 0.5
    // = 1. It thus touches zone and floor when it is moved away.
    Run(0.3);
    ASSERT_EQ(log->Count("TriggerEnter"), 1);
    ASSERT_EQ(log->Count("Enter"), 1);

    rb->SetVelocity(Vector3(0.0f));
    rb->SetAngularVelocity(Vector3(0.0f));
    rb->SetConstraints(RigidbodyConstraints::None);
    auto* sphere = ball->GetComponent<SphereCollider>();
    // Switching the collider off has to end its contacts at once: the exits are counted below
    // before another frame runs. It comes on again only at the new place, so the ball does not
    // sweep through what lies between.
    sphere->SetEnabled(false);
    ball->transform()->SetPosition({-5, 0.5f, 0});
    sphere->SetEnabled(true);
    EXPECT_EQ(log->Count("TriggerExit"), 1);
    EXPECT_EQ(log->Count("Exit"), 1);
    Run(0.5);
    EXPECT_NEAR(ball->transform()->position().x, -5.0f, 1e-3f);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.01f);
    EXPECT_EQ(log->Count("TriggerEnter"), 1) << "away from the hole";
    // The counts run over the whole test: one touch before the move and one after it.
    EXPECT_EQ(log->Count("Enter"), 2) << "on the floor again";
    EXPECT_EQ(log->events.back().collision.collider, floor->GetComponent<BoxCollider>());
}

// ---------------------------------------------------------------- board

// A ball rolled straight over a row of tiles keeps its height and its line at every seam.
TEST_F(PhysicsTest, BallRollsSmoothlyOverTileSeams) {
    struct Case {
        const char* name;
        std::function<void()> build;
    };
    // Twenty separate boxes, each 1 wide, from x = -0.5 to 19.5, with their tops at -0.1 + 0.1 =
    // 0.
    auto boxTiles = [] {
        for (int i = 0; i < 20; ++i) {
            SceneObject* t = SceneObject::Create("Tile" + std::to_string(i));
            t->transform()->SetPosition({static_cast<float>(i), -0.1f, 0});
            t->transform()->SetLocalScale({1, 0.2f, 1});
            t->AddComponent<BoxCollider>();
        }
    };
    auto meshStrip = [] {
        // One mesh of twenty separate tile quads with their sides, as a board builder makes.
        std::vector<Vector3> v;
        std::vector<uint32_t> idx;
        // Adds four corners of its own per quad, so neighbouring tiles share positions but no
        // indices. The first index has to be taken before the corners go in. Corners run so that
        // (b - a) x (c - a) points outwards: for the top, (0, 0, 1) x (1, 0, 1) = (0, 1, 0).
        auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
            uint32_t base = static_cast<uint32_t>(v.size());
            v.insert(v.end(), {a, b, c, d});
            idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        };
        for (int i = 0; i < 20; ++i) {
            float x0 = i - 0.5f, x1 = i + 0.5f;
            quad({x0, 0, -0.5f}, {x0, 0, 0.5f}, {x1, 0, 0.5f}, {x1, 0, -0.5f});            // top
            quad({x0, 0, 0.5f}, {x0, -0.2f, 0.5f}, {x1, -0.2f, 0.5f}, {x1, 0, 0.5f});      // +z
            quad({x0, 0, -0.5f}, {x1, 0, -0.5f}, {x1, -0.2f, -0.5f}, {x0, -0.2f, -0.5f});  // -z
        }
        SceneObject* board = SceneObject::Create("Board");
        board->AddComponent<MeshCollider>()->SetTriangles(v, idx);
    };
    for (const Case& c : {Case{"box tiles", boxTiles}, Case{"mesh", meshStrip}}) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        c.build();
        SceneObject* ball = Ball({0, 0.5f, 0});
        RigidBody* rb = Body(ball);
        Run(1);
        // Measured rather than taken as 0.5, so that the small gap or sinking of a resting contact
        // does not count as a bump.
        float rest = ball->transform()->position().y;
        ASSERT_NEAR(rest, 0.5f, 0.01f);
        rb->SetVelocity({3, 0, 0});
        // Speed divided by radius, 3 / 0.5 = 6; the minus sign about z goes with rolling towards
        // +x.
        rb->SetAngularVelocity({0, 0, -6});  // rolling, not sliding
        float worstHeight = 0, worstSide = 0;
        // Stops one unit before the end of the row. The way takes about 310 steps at full speed,
        // and the cap of 600 ends the loop when the ball gets stuck.
        for (int i = 0; i < 600 && ball->transform()->position().x < 18.5f; ++i) {
            Steps(1);
            Vector3 p = ball->transform()->position();
            worstHeight = std::max(worstHeight, std::fabs(p.y - rest));
            worstSide = std::max(worstSide, std::fabs(p.z));
        }
        EXPECT_GE(ball->transform()->position().x, 18.5f) << "crossed every seam";
        EXPECT_LT(worstHeight, 0.001f);
        EXPECT_LT(worstSide, 0.01f);
    }
}

TEST_F(PhysicsTest, RaycastFindsTheNearestCollider) {
    SceneObject* floor = Floor();
    SceneObject* zone = SceneObject::Create("Zone");
    zone->transform()->SetPosition({0, 2, 0});
    zone->AddComponent<SphereCollider>()->isTrigger = true;
    SceneObject* ball = Ball({3, 0.5f, 0});

    RaycastHit hit;
    // No frame has run since the objects were made, so the query must find colliders that were
    // only just placed. The direction is not of unit length, and the trigger is hit because
    // nothing asks to ignore it.
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -2, 0}, hit));
    EXPECT_EQ(hit.collider->sceneObject(), zone);
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 100, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, floor->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit.rigidbody, nullptr);
    // A ray of 2.5 from y = 5 ends at 2.5, short of the floor, and the zone that begins there is
    // ignored.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 2.5f, QueryTriggerInteraction::Ignore));
    ASSERT_TRUE(
        Physics::Raycast({-5, 0.5f, 0}, {1, 0, 0}, hit, 100, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.rigidbody, Body(ball));
    // The ball's near side: centre 3 minus radius 0.5.
    EXPECT_NEAR(hit.point.x, 2.5f, 1e-3f);
}

// The world follows whatever changes a static collider after it was placed: a move of the
// object, of a parent or grandparent, a new parent, a changed size, a different shape on a
// child. Each case changes one thing between two steps; a ray down at x then finds the top.
TEST_F(PhysicsTest, StaticCollidersFollowChangesAfterTheyArePlaced) {
    struct Case {
        const char* name;
        std::function<void(SceneObject* root, SceneObject* mid, SceneObject* tile)> change;
        float x;    // where the ray looks down
        float top;  // the top it finds there, NAN for none
    };
    const Case cases[] = {
        {"nothing changes", [](SceneObject*, SceneObject*, SceneObject*) {}, 0.0f, 0.5f},
        {"the object moves",
         [](SceneObject*, SceneObject*, SceneObject* t) {
             t->transform()->SetPosition({6, 0, 0});
         },
         6.0f, 0.5f},
        {"the parent moves",
         [](SceneObject*, SceneObject* m, SceneObject*) {
             // The tile is only moved through its parent: its own local position stays as it was,
             // and its top rises from 0.5 to 2.5.
             m->transform()->SetLocalPosition({0, 2, 0});
         },
         0.0f, 2.5f},
        {"the grandparent moves",
         [](SceneObject* r, SceneObject*, SceneObject*) {
             r->transform()->SetLocalPosition({-6, 0, 0});
         },
         -6.0f, 0.5f},
        {"the box grows",
         [](SceneObject*, SceneObject*, SceneObject* t) {
             t->GetComponent<BoxCollider>()->size = {1, 3, 1};
         },
         0.0f, 1.5f},
        {"it moves under a raised parent",
         [](SceneObject*, SceneObject*, SceneObject* t) {
             SceneObject* high = SceneObject::Create("High");
             high->transform()->SetPosition({3, 4, 0});
             // With false the tile keeps its local position, so it jumps to the new parent at (3,
             // 4, 0) and has its top at 4.5.
             t->transform()->SetParent(high->transform(), false);
         },
         3.0f, 4.5f},
        {"its new parent moves later",
         [](SceneObject*, SceneObject*, SceneObject* t) {
             SceneObject* carrier = SceneObject::Create("Carrier");
             t->transform()->SetParent(carrier->transform(), false);
             // The step lets the world take in the new parent first, so the move after it is a
             // change of its own.
             Steps(1);
             carrier->transform()->SetPosition({0, -3, 5});
         },
         0.0f, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Get().Reset();
        SceneObject* root = SceneObject::Create("Root");
        SceneObject* mid = SceneObject::Create("Mid", root);
        SceneObject* tile = SceneObject::Create("Tile", mid);
        tile->AddComponent<BoxCollider>();
        // Places the tile in the world before the change; without this step the case would only
        // test where it is first placed.
        Steps(1);
        c.change(root, mid, tile);
        Steps(1);
        RaycastHit hit;
        bool found = Physics::Raycast({c.x, 10, 0}, {0, -1, 0}, hit);
        // NAN marks a miss and has to be tested with isnan, since it compares unequal even to
        // itself.
        ASSERT_EQ(found, !std::isnan(c.top));
        if (found) {
            EXPECT_NEAR(hit.point.y, c.top, 1e-4f);
        }
        // Where it stood before the change nothing is left, unless it is still there.
        if (c.x != 0.0f || c.top != 0.5f) {
            bool old = Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit);
            EXPECT_TRUE(!old || std::fabs(hit.point.y - 0.5f) > 1e-3f);
        }
    }
}

TEST_F(PhysicsTest, IdenticalRunsGiveIdenticalPoses) {
    // Starts from a reset and returns plain numbers only, so nothing of the first run is needed
    // once the second one wipes the scene.
    auto run = [] {
        Engine::Get().Reset();
        Floor();
        for (int i = 0; i < 6; ++i) {
            SceneObject* o = SceneObject::Create("Crate" + std::to_string(i));
            // Tilted crates of growing mass, set one above the other and slightly off line, tumble
            // into many contacts at once, where a change in the order of solving would show.
            o->transform()->SetPosition({0.3f * i, 1.0f + 1.1f * i, 0.2f * (i % 2)});
            o->transform()->SetEulerAngles({10.0f * i, 20.0f * i, 0});
            o->AddComponent<BoxCollider>();
            o->AddComponent<RigidBody>()->mass = 1 + i;
        }
        SceneObject* ball = Ball({-3, 0.5f, 0});
        ball->AddComponent<Pusher>()->force = {4, 0, 0.5f};
        SceneObject* coin = SceneObject::Create("Coin");
        coin->transform()->SetPosition({-1, 0.5f, 0});
        coin->AddComponent<SphereCollider>()->isTrigger = true;
        auto* log = ball->AddComponent<Recorder>();
        Run(4);
        std::vector<float> out;
        // Poses are compared by index, so the bodies have to be listed in the same order in both
        // runs. Seven bodies with seven numbers each, plus the event count, make 50 values.
        for (auto* rb : SceneObject::FindObjectsOfType<RigidBody>()) {
            Vector3 p = rb->transform()->position();
            Quaternion q = rb->transform()->rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        out.push_back(static_cast<float>(log->events.size()));
        return out;
    };
    std::vector<float> first = run();
    std::vector<float> second = run();
    ASSERT_EQ(first.size(), second.size());
    // Exact on purpose: a difference in the last bit is already a failure, because it would grow
    // with each further step.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
}

}  // namespace
