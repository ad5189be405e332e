/*
 * Emits particles and ages them in one vector that the renderer can read through particles().
 * Enabling and disabling adds and removes the system in the shared particle list through
 * renderSlot_. Play restarts the emission clock and fires the burst, and Update then turns elapsed
 * time into Emit calls and moves, resizes and drops particles. Stop ends only the emission, so
 * Update goes on ageing what is alive.
 */
#include "platform/render/ParticleSystem.h"

#include <cmath>

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace vx {

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

ParticleSystem::~ParticleSystem() {
    Renderables::Particles().Remove(renderSlot_);
}
void ParticleSystem::OnEnable() {
    Renderables::Particles().Add(this, renderSlot_);
}
void ParticleSystem::OnDisable() {
    Renderables::Particles().Remove(renderSlot_);
}

// Particles still alive from an earlier Play are kept; only the clock and the fractional carry
// start again.
void ParticleSystem::Play() {
    playing_ = true;
    playTime_ = 0;
    emitCarry_ = 0;
    if (burstCount > 0) Emit(burstCount);
}

void ParticleSystem::Stop() {
    playing_ = false;
}
void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    Vector3 origin = transform() ? transform()->position() : Vector3(0);
    // Scales a value by a random factor: 2 with a fraction of 0.25 lands between 1.5 and 2.5.
    auto vary = [](float value, float fraction) {
        return fraction > 0 ? value * (1.0f + Random::Range(-fraction, fraction)) : value;
    };
    // At maxParticles the rest of the request is dropped, not queued for later.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        float angle = Random::Range(0.0f, 2.0f * Mathf::PI);
        // Tilt is measured from straight up. Taking acos of an even cosine spreads directions
        // evenly over the sphere; an even angle would crowd the poles. Otherwise a spread of 0.5
        // tilts up to 45 degrees.
        float tilt = shape == EmitShape::Sphere ? std::acos(Random::Range(-1.0f, 1.0f))
                                                : Random::Range(0.0f, spread) * Mathf::PI * 0.5f;
        Vector3 dir(std::sin(tilt) * std::cos(angle), std::cos(tilt),
                    std::sin(tilt) * std::sin(angle));
        Vector3 start = origin;
        if (shape == EmitShape::Box)
            start += Vector3(Random::Range(-0.5f, 0.5f) * boxSize.x,
                             Random::Range(-0.5f, 0.5f) * boxSize.y,
                             Random::Range(-0.5f, 0.5f) * boxSize.z);
        // The floor of 0.01 keeps the division by lifetime in Update defined.
        particles_.push_back({start, dir * vary(startSpeed, speedRandomness), 0.0f,
                              std::max(0.01f, vary(startLifetime, lifetimeRandomness)), startSize});
        ++emitted_;
    }
}

Color ParticleSystem::ColorAt(const Particle& p) const {
    return Lerp(startColor, endColor, p.lifetime > 0 ? p.age / p.lifetime : 1.0f);
}

void ParticleSystem::Update() {
    float dt = useRealTime ? Time::unscaledDeltaTime : Time::deltaTime;
    if (dt <= 0) return;
    if (playing_) {
        playTime_ += dt;
        // The carry keeps fractions of a particle between frames: at 30 per second and 0.016 s, it
        // grows 0.48, 0.96, 1.44, then one is emitted and 0.44 stays.
        emitCarry_ += emissionRate * dt;
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        if (n > 0) Emit(n);
        if (!loop && playTime_ >= duration) playing_ = false;
    }
    // Survivors are packed to the front in place, keeping their order; w never passes the element
    // being read, so nothing unread is overwritten.
    size_t w = 0;
    for (auto& p : particles_) {
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        float t = p.age / p.lifetime;
        p.size = startSize + (endSize - startSize) * t;
        particles_[w++] = p;
    }
    particles_.resize(w);
}

}  // namespace vx
