// Particle emitters as the effects use them: bursts and continuous emission, where new
// particles start (sphere, box), the colour over a particle's life, and spread of speeds and
// lifetimes within the asked fractions.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"

using namespace vx;

namespace {

// Each test builds emitters in an emptied engine and reads their particles right after Emit, or
// after stepping frames by hand, so ages and counts depend only on the frame times passed in. The
// engine is one shared instance, hence the reset on both sides of a test.
class Particles : public ::testing::Test {
protected:
    void SetUp() override { Engine::Get().Reset(); }
    void TearDown() override { Engine::Get().Reset(); }

    ParticleSystem* Make(const Vector3& at) {
        SceneObject* o = SceneObject::Create("Fx");
        o->transform()->SetPosition(at);
        auto* ps = o->AddComponent<ParticleSystem>();
        // Leaves it to the test when particles appear, through Emit or Play. Clear then drops
        // whatever adding the component may already have emitted.
        ps->playOnAwake = false;
        ps->Clear();
        return ps;
    }
};

TEST_F(Particles, BoxShapeStartsInsideTheBoxAndSphereGoesEveryWay) {
    ParticleSystem* rain = Make(Vector3(1, 5, -2));
    rain->shape = EmitShape::Box;
    // Centred on the emitter at (1, 5, -2): x runs 1 ± 2, so -1 to 3, and z runs -2 ± 3, so -5 to
    // 1. The zero height puts every start at y = 5.
    rain->boxSize = Vector3(4, 0, 6);
    rain->spread = 0.0f;
    rain->Emit(300);
    ASSERT_EQ(rain->particles().size(), 300u);
    Vector3 lo(1e9f), hi(-1e9f);
    for (const auto& p : rain->particles()) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
        EXPECT_NEAR(glm::normalize(p.velocity).y, 1.0f, 1e-5f);  // no spread: straight up
    }
    EXPECT_GE(lo.x, -1.0f);
    EXPECT_LE(hi.x, 3.0f);
    EXPECT_GE(lo.z, -5.0f);
    EXPECT_LE(hi.z, 1.0f);
    EXPECT_FLOAT_EQ(lo.y, 5.0f);
    EXPECT_GT(hi.x - lo.x, 3.0f);  // spread over the box, not in a corner

    ParticleSystem* burst = Make(Vector3(0));
    burst->shape = EmitShape::Sphere;
    burst->Emit(400);
    int down = 0;
    for (const auto& p : burst->particles()) {
        // Holds only while the default speed randomness adds nothing, as the test does not set it.
        EXPECT_NEAR(glm::length(p.velocity), burst->startSpeed, 1e-4f);
        down += p.velocity.y < 0 ? 1 : 0;
    }
    // Of 400 even directions about 200 point down, with a standard deviation of 10, so a margin of
    // 80 each way hardly ever fails by chance.
    EXPECT_GT(down, 120);  // about half
    EXPECT_LT(down, 280);
}

TEST_F(Particles, SpeedAndLifetimeVaryWithinTheirFractions) {
    ParticleSystem* ps = Make(Vector3(0));
    ps->startSpeed = 2.0f;
    ps->startLifetime = 1.0f;
    // A fraction widens both ways: speed 2 x (1 ± 0.5) is 1 to 3, and lifetime 1 x (1 ± 0.25) is
    // 0.75 to 1.25.
    ps->speedRandomness = 0.5f;
    ps->lifetimeRandomness = 0.25f;
    ps->Emit(300);
    float minSpeed = 1e9f, maxSpeed = 0, minLife = 1e9f, maxLife = 0;
    for (const auto& p : ps->particles()) {
        float s = glm::length(p.velocity);
        minSpeed = std::min(minSpeed, s);
        maxSpeed = std::max(maxSpeed, s);
        minLife = std::min(minLife, p.lifetime);
        maxLife = std::max(maxLife, p.lifetime);
    }
    EXPECT_GE(minSpeed, 1.0f - 1e-4f);
    EXPECT_LE(maxSpeed, 3.0f + 1e-4f);
    // Equal speeds would pass both bounds above; this one fails if the fraction is ignored.
    EXPECT_GT(maxSpeed - minSpeed, 1.0f);
    EXPECT_GE(minLife, 0.75f - 1e-4f);
    EXPECT_LE(maxLife, 1.25f + 1e-4f);
}

TEST_F(Particles, ColourAndSizeFollowTheLife) {
    ParticleSystem* ps = Make(Vector3(0));
    ps->startColor = Color(1, 0.8f, 0.2f, 1);
    ps->endColor = Color(1, 0.8f, 0.2f, 0);
    ps->startSize = 0.4f;
    ps->endSize = 0.0f;
    ps->startLifetime = 1.0f;
    ps->gravity = 0;
    ps->Emit(1);
    // A quarter of the life: alpha goes from 1 to 0.75 and size from 0.4 to 0.4 x 0.75 = 0.3.
    Engine::Get().Frame(0.25);
    ASSERT_EQ(ps->particles().size(), 1u);
    // Refers into the emitter's own list, so it must not be used after a later Frame has removed
    // the particle.
    const auto& p = ps->particles()[0];
    EXPECT_NEAR(p.age, 0.25f, 1e-5f);
    EXPECT_NEAR(ps->ColorAt(p).a, 0.75f, 1e-4f);
    EXPECT_NEAR(p.size, 0.3f, 1e-4f);
    Engine::Get().Frame(0.25);
    Engine::Get().Frame(0.25);
    // The age is 0.75 before this step and 1.05 after it, clearly past the lifetime of 1 and not
    // on the edge, where rounding would decide.
    Engine::Get().Frame(0.3);
    EXPECT_TRUE(ps->particles().empty());  // past its life
}

TEST_F(Particles, ContinuousEmissionFollowsTheRateAndStopsAfterItsDuration) {
    ParticleSystem* ps = Make(Vector3(0));
    ps->emissionRate = 20.0f;
    ps->duration = 1.0f;
    // Longer than the 1.5 seconds simulated, so no particle dies before the last check.
    ps->startLifetime = 5.0f;
    ps->Play();
    for (int i = 0; i < 30; ++i) Engine::Get().Frame(1.0 / 60);  // half a second
    EXPECT_NEAR(ps->emittedTotal(), 10, 1);
    // Takes the clock to 1.5 seconds, past the duration, so the total stops at 20 x 1 = 20 and
    // does not reach 30.
    for (int i = 0; i < 60; ++i) Engine::Get().Frame(1.0 / 60);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_NEAR(ps->emittedTotal(), 20, 1);
    EXPECT_TRUE(ps->IsAlive());  // the particles live on
}

}  // namespace
