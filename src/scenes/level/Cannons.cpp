// Cannons: a turret on a floor cell, or one set in the face of a wall cell, turning at the
// ball's height and firing glowing iron balls that blow the ball away or puff on a wall.
#include "ball/Billboard.h"
#include "level/CannonMount.h"
#include "level/LevelConstants.h"
#include "mechanisms/AimToPlayer.h"
#include "mechanisms/CannonBullet.h"
#include "mechanisms/CannonController.h"
#include "mechanisms/DestroyByTime.h"
#include "mechanisms/DestroyByTimeNoAudio.h"
#include "mechanisms/DisableAiming.h"
#include "platform/audio/SoundBank.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Textures.h"
#include "scenes/level/DeviceKit.h"
#include "scenes/level/LevelParts.h"

using namespace vx;
using namespace LevelConstants;

namespace LevelParts {
using namespace DeviceKit;

namespace {

// A light shot: what it hits it stops at without shoving (a crate on its plate stays there);
// a hit on the ball blows it away by the shot's explosion. Its force is the level's `speed`
// in proportion, so it flies as fast as a shot of mass 1 pushed by `speed`.
constexpr float kShotMass = 0.02f;

Template BulletTemplate() {
    static const MeshPtr ball = Meshes::Sphere(0.12f, 16, 10);
    static const MaterialPtr iron =
        Mat("CannonBall", Color(0.25f, 0.22f, 0.2f), Color(0.9f, 0.35f, 0.05f), 0.8f);
    const Template blast = Template("Explosion", [](SceneObject* parent) {
        SceneObject* o = SceneObject::Create("Explosion", parent);
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->burstCount = 40;
        ps->startLifetime = 0.5f;
        ps->lifetimeRandomness = 0.4f;
        ps->startSpeed = 3.5f;
        ps->speedRandomness = 0.6f;
        ps->gravity = 2.0f;
        ps->startColor = Color(1.0f, 0.85f, 0.35f, 1.0f);
        ps->endColor = Color(1.0f, 0.25f, 0.05f, 0.0f);
        ps->startSize = 0.3f;
        ps->endSize = 0.05f;
        ps->spread = 1.0f;
        o->AddComponent<DestroyByTime>()->lifetime = 1.2f;
        return o;
    });
    const Template puff = Burst("Puff", 14, Color(0.85f, 0.85f, 0.85f, 0.8f),
                                Color(0.6f, 0.6f, 0.6f, 0.0f), 0.8f, -0.5f, false, 0.2f);
    return Template("CannonBullet", [=](SceneObject* parent) {
        SceneObject* o = SceneObject::Create("CannonBullet", parent);
        auto* rb = o->AddComponent<RigidBody>();
        rb->useGravity = false;
        rb->mass = kShotMass;
        o->AddComponent<SphereCollider>()->radius = 0.12f;
        o->AddComponent<MeshRenderer>(ball, iron);
        // A hot glow round it, so a shot reads against the wood from afar.
        SceneObject* glow = SceneObject::Create("Glow", o);
        auto* sr = glow->AddComponent<SpriteRenderer>();
        sr->sprite = Textures::Glow(64);
        sr->color = Color(1.0f, 0.45f, 0.1f, 0.85f);
        sr->size = Vector2(0.6f);
        sr->additive = true;
        glow->AddComponent<Billboard>();
        o->AddComponent<AudioSource>();
        auto* b = o->AddComponent<CannonBullet>();
        b->shotAudioClip = SoundBank::Get("cannon_shot");
        b->explosionAudioClip = SoundBank::Get("explosion");
        b->puffAudioClip = SoundBank::Get("puff");
        b->explosion = blast;
        b->puffPrefab = puff;
        // One that flies off the board goes after a while.
        o->AddComponent<DestroyByTimeNoAudio>()->lifetime = 15.0f;
        return o;
    });
}

}  // namespace

void BuildCannon(const LevelData& level, const LevelMechanism& m, SceneObject* board) {
    static const MaterialPtr iron =
        Mat("CannonIron", Color(0.22f, 0.23f, 0.28f), Color(0, 0, 0, 1), 0.75f);
    static const MaterialPtr brass =
        Mat("CannonBrass", Color(0.85f, 0.62f, 0.25f), Color(0.1f, 0.06f, 0.0f), 0.8f);
    static const MaterialPtr mouth = Glowing("CannonMouth", Color(1.0f, 0.45f, 0.1f, 0.8f));
    // The turret turns at the ball's height, so its shots hit the ball and stop at walls.
    const Vector3 pivot = CannonPivot(level, m);
    SceneObject* cannon = Make("Cannon", board, Vector3(pivot.x, m.position.y, pivot.z));
    const Quaternion heading = EulerDegrees(0.0f, YawOf(m.dir), 0.0f);
    const Quaternion lying = EulerDegrees(90.0f, 0.0f, 0.0f);
    if (!CannonInWall(level, m)) {
        auto* body = cannon->AddComponent<BoxCollider>();
        body->size = Vector3(0.56f, 0.36f, 0.56f);
        body->center = Vector3(0, 0.18f, 0);
        cannon->AddComponent<MeshRenderer>(Meshes::Cylinder(0.3f, 0.2f, 24), iron);
        Drawn("Ring", cannon, Meshes::Torus(0.3f, 0.03f, 24, 6), brass, Vector3(0, 0.2f, 0), false);
    } else {
        // Set in the wall's face: a brass plate with a hot rim on the face round the dome
        // (it reads against dark walls and space), the dome standing out of the wall far
        // enough to be in the ball's way.
        SceneObject* mount = SceneObject::Create("Mount", cannon);
        mount->transform()->SetRotation(heading);
        const Vector3 face(0, kBallRadius, -kWallCannonOut + 0.02f);
        Drawn("Plate", mount, Meshes::Cylinder(0.3f, 0.04f, 24), brass, face)
            ->transform()
            ->SetLocalRotation(lying);
        Drawn("Rim", mount, Meshes::Torus(0.3f, 0.035f, 24, 6), mouth, face, false)
            ->transform()
            ->SetLocalRotation(lying);
        // A brass collar round the dome and a hatch on the wall's top: what the camera
        // above sees of the mount.
        Drawn("Collar", cannon, Meshes::Torus(0.24f, 0.045f, 24, 6), brass,
              Vector3(0, kBallRadius, 0), false);
        const Vector3 top(0, kWallHeight + 0.005f, -0.5f - kWallCannonOut);
        Drawn("Hatch", mount, Meshes::Disc(0.3f, 24), iron, top, false);
        Drawn("HatchRim", mount, Meshes::Torus(0.3f, 0.035f, 24, 6), brass, top, false);
        Drawn("HatchLight", mount, Meshes::Disc(0.1f, 16), mouth, top + Vector3(0, 0.01f, 0),
              false);
        auto* body = mount->AddComponent<BoxCollider>();
        body->size = Vector3(0.44f, 0.44f, kWallCannonOut + 0.22f);
        body->center = Vector3(0, kBallRadius, (0.22f - kWallCannonOut) * 0.5f);
    }

    SceneObject* turret = SceneObject::Create("Turret", cannon);
    turret->transform()->SetLocalPosition(Vector3(0, kBallRadius, 0));
    turret->transform()->SetRotation(heading);
    Drawn("Dome", turret, Meshes::Sphere(0.22f, 20, 12), iron);
    SceneObject* barrel = SceneObject::Create("Barrel", turret);
    Drawn("Tube", barrel, Meshes::Cylinder(0.1f, 0.5f, 20), iron, Vector3(0, 0, 0.22f))
        ->transform()
        ->SetLocalRotation(lying);
    Drawn("Lip", barrel, Meshes::Torus(0.1f, 0.03f, 20, 6), brass, Vector3(0, 0, 0.47f))
        ->transform()
        ->SetLocalRotation(lying);
    Drawn("Mouth", barrel, Meshes::Disc(0.075f, 16), mouth, Vector3(0, 0, 0.475f), false)
        ->transform()
        ->SetLocalRotation(lying);
    if (m.aim) {
        auto* aim = turret->AddComponent<AimToPlayer>();
        if (CannonInWall(level, m)) {
            aim->mountForward = heading * Vector3(0, 0, 1);
            aim->maxTurnDegrees = kWallCannonTurnDegrees;
        }
    }
    turret->AddComponent<DisableAiming>();
    SceneObject* muzzle = SceneObject::Create("Muzzle", turret);
    muzzle->transform()->SetLocalPosition(Vector3(0, 0, kCannonMuzzle));
    auto* cc = muzzle->AddComponent<CannonController>();
    cc->bullet = BulletTemplate();
    cc->initialDelay = m.delay;
    cc->fireRate = m.rate;
    cc->bulletVelocity = m.speed * kShotMass;
    cc->recoilBarrel = barrel->transform();
}

}  // namespace LevelParts
