#pragma once
// A particle emitter: bursts and continuous emission with lifetime, size and colour over
// life and gravity. Particles are simulated on game time (or real time when told), so
// sparkles freeze with the game. The renderer draws each live particle as a camera-facing
// glow or star of its current size and colour.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Renderables.h"

namespace vx {

// Where new particles start and which way they fly.
enum class EmitShape {
    Hemisphere,  // from the emitter, upward within `spread`
    Sphere,      // from the emitter, any direction
    Box,         // anywhere in boxSize around the emitter, upward within `spread` (rain: gravity)
};

// What a particle looks like.
enum class ParticleLook { Glow, Star, Droplet };

class ParticleSystem : public Component {
public:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 0.1f;
    };

    // Configuration.
    float startLifetime = 1.0f;
    float startSpeed = 2.0f;
    float startSize = 0.15f;
    float endSize = 0.0f;
    Color startColor = Color::White();
    Color endColor = Color(1, 1, 1, 0);
    float gravity = 0.0f;       // units per second squared, downward
    float emissionRate = 0.0f;  // particles per second while playing
    int burstCount = 0;         // emitted at each Play
    float spread = 1.0f;        // 0: straight up, 1: any direction of the upper half
    float duration = 1.0f;      // seconds of emission per Play (loop ignores it)
    bool loop = false;
    bool playOnAwake = true;
    bool useRealTime = false;
    int maxParticles = 500;
    EmitShape shape = EmitShape::Hemisphere;
    Vector3 boxSize{1.0f, 0.0f, 1.0f};
    // Each particle's speed and lifetime vary by up to this fraction either way.
    float speedRandomness = 0.0f;
    float lifetimeRandomness = 0.0f;
    ParticleLook look = ParticleLook::Glow;
    bool additive = true;  // glows add light; false blends (splashes, smoke)

    // The colour of a particle at this point of its life.
    Color ColorAt(const Particle& p) const;

    void Play();
    void Stop();  // stops emitting; live particles finish
    void Clear();
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }
    int emittedTotal() const { return emitted_; }

    ~ParticleSystem() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    std::vector<Particle> particles_;
    bool playing_ = false;
    float playTime_ = 0;
    float emitCarry_ = 0;
    int emitted_ = 0;
    RenderSlot renderSlot_;
};

}  // namespace vx
