// One builder per mechanism kind, side by side because they share the parts of a device
// (button bases, ring lights, beams, lids) and its wiring; it is longer than our other files
// for that reason. The switchable mechanisms of a level file: laser fences and their buttons,
// gates and their buttons, the goal lock and the splash of water (cannons: Cannons.cpp). Each
// is built with its colliders, its components, the animations its triggers play and its look,
// so that a first-time player reads it: beams that glow and flicker, buttons that press down,
// gates that sink into the floor, water that splashes.
#include <cmath>
#include <string>

#include "art/BoardTextures.h"
#include "level/LevelConstants.h"
#include "level/StageThemes.h"
#include "mechanisms/AttractorActivator.h"
#include "mechanisms/ButtonPath.h"
#include "mechanisms/ButtonPathDummy.h"
#include "mechanisms/DestroyByTimeNoAudio.h"
#include "mechanisms/ElectricBarrierActivator.h"
#include "mechanisms/GateOpener.h"
#include "mechanisms/HoleLockOpener.h"
#include "mechanisms/LaserActivatedTrigger.h"
#include "mechanisms/LaserButton.h"
#include "mechanisms/LaserFourTrigger.h"
#include "mechanisms/LaserTrigger.h"
#include "mechanisms/MovingPlatform.h"
#include "mechanisms/PlatformMove.h"
#include "mechanisms/ReactivateLaser.h"
#include "mechanisms/Ring4PosMover.h"
#include "mechanisms/RingMover.h"
#include "mechanisms/SparksGenerator.h"
#include "mechanisms/TriggerParent.h"
#include "mechanisms/WaterSplash.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Textures.h"
#include "scenes/LevelScene.h"
#include "scenes/level/DeviceKit.h"
#include "scenes/level/LevelParts.h"
#include "settings/ObjectNames.h"

using namespace vx;
using namespace LevelConstants;

namespace LevelParts {
namespace DeviceKit {

MaterialPtr Mat(const char* name, Color color, Color emission, float smoothness) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    m->emission = emission;
    m->smoothness = smoothness;
    return m;
}
MaterialPtr Glowing(const char* name, Color color) {
    auto m = Mat(name, color);
    m->shading = Shading::Unlit;
    m->additive = true;
    m->doubleSided = true;
    return m;
}

SceneObject* Drawn(std::string_view name, SceneObject* parent, MeshPtr mesh, MaterialPtr mat,
                   const Vector3& local, bool shadows) {
    SceneObject* o = SceneObject::Create(std::string(name), parent);
    o->transform()->SetLocalPosition(local);
    auto* r = o->AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
    r->castShadows = shadows;
    return o;
}

AudioSource* Sound(SceneObject* o, const char* clip, bool loop, float volume) {
    auto* a = o->AddComponent<AudioSource>();
    a->clip = SoundBank::Get(clip);
    a->loop = loop;
    a->volume = volume;
    return a;
}

// A world heading (yaw in degrees) for a step along the level's columns or rows.
float YawOf(Cell dir) {
    const Vector3 w = LevelScene::ToWorld(
        Vector3(static_cast<float>(dir.col), 0.0f, static_cast<float>(dir.row)));
    return std::atan2(w.x, w.z) * Mathf::Rad2Deg;
}

// Burst of particles that cleans itself up.
Template Burst(const char* name, int count, Color from, Color to, float speed, float gravity,
               bool additive, float size) {
    return Template(name, [=](SceneObject* parent) {
        SceneObject* o = SceneObject::Create(name, parent);
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->burstCount = count;
        ps->startLifetime = 0.45f;
        ps->lifetimeRandomness = 0.4f;
        ps->startSpeed = speed;
        ps->speedRandomness = 0.6f;
        ps->gravity = gravity;
        ps->startColor = from;
        ps->endColor = to;
        ps->startSize = size;
        ps->endSize = 0.0f;
        ps->additive = additive;
        o->AddComponent<DestroyByTimeNoAudio>()->lifetime = 1.5f;
        return o;
    });
}

}  // namespace DeviceKit

using namespace DeviceKit;

namespace {

constexpr float kFenceHeight = 0.62f;
constexpr float kBeamThickness = 0.14f;
constexpr float kGateThickness = 0.34f;
constexpr float kPadRadius = 0.3f;
constexpr float kGateSinkSeconds = 0.8f;

// The flicker of a laser beam's light: its brightness wavers a few times a second.
class BeamFlicker : public Component {
public:
    MaterialPtr material;
    Color base;
    float phase = 0.0f;
    void Start() override {
        if (material) base = material->color;
        phase = Random::Range(0.0f, 6.28f);
    }
    void Update() override {
        if (!material) return;
        const float t = static_cast<float>(Time::unscaledTime) * 23.0f + phase;
        const float f = 0.78f + 0.14f * std::sin(t) + 0.08f * std::sin(t * 2.7f + 1.3f);
        material->color = Color(base.r, base.g, base.b, base.a * f);
    }
};

// ---------------------------------------------------------------- buttons

// A round pad on a cell with a trigger over it, a click, and the press animation on its
// own animator: "Close" and "Open" of a toggle press it down and let it up again; a one-shot
// button's "Open" leaves it down. The ring light on the floor around it lights up when the
// button has fired. Returns the button's object; its ring animator through `ring`.
SceneObject* BuildPad(const LevelMechanism& m, SceneObject* board, const char* name, Color light,
                      bool toggle, Animator*& ring) {
    SceneObject* o = Make(name, board, m.position);
    auto* zone = Trigger<BoxCollider>(o);
    zone->size = Vector3(0.62f, 0.3f, 0.62f);
    zone->center = Vector3(0, 0.18f, 0);
    Sound(o, "click");

    SceneObject* pad =
        Drawn("Pad", o, Meshes::Cylinder(kPadRadius, 0.07f, 28),
              Mat("ButtonPad", light, Color(light.r * 0.5f, light.g * 0.5f, light.b * 0.5f)),
              Vector3(0, 0.035f, 0));
    Drawn("PadBase", o, Meshes::Cylinder(kPadRadius + 0.06f, 0.03f, 28),
          Mat("ButtonBase", Color(0.25f, 0.26f, 0.3f)), Vector3(0, 0.015f, 0), false);
    (void)pad;
    auto* anim = o->AddComponent<Animator>();
    auto up = std::make_shared<AnimationClip>("Up", 0.15f);
    up->LocalPosition("Pad", {{0.0f, Vector3(0, 0.0f, 0)}, {0.15f, Vector3(0, 0.035f, 0)}});
    auto down = std::make_shared<AnimationClip>("Down", 0.12f);
    down->LocalPosition("Pad", {{0.0f, Vector3(0, 0.035f, 0)}, {0.12f, Vector3(0, 0.0f, 0)}});
    anim->AddState("Up", up);
    anim->AddState("Down", down);
    anim->AddAnyStateTransition("Down").WhenTrigger(toggle ? "Close" : "Open");
    if (toggle) anim->AddAnyStateTransition("Up").WhenTrigger("Open");
    anim->AddAnyStateTransition("Up").WhenTrigger("Reset");
    anim->Play("Up", 1.0f);

    // The ring light: dim until the button has done its work, then bright.
    SceneObject* r = SceneObject::Create("Ring", o);
    r->transform()->SetLocalPosition(Vector3(0, 0.012f, 0));
    r->transform()->SetLocalRotation(EulerDegrees(90.0f, 0.0f, 0.0f));
    auto* sr = r->AddComponent<SpriteRenderer>();
    sr->sprite = Textures::Halo(128, 0.72f, 0.16f);
    sr->size = Vector2(1.0f);
    sr->additive = true;
    sr->color = light.WithAlpha(0.35f);
    ring = r->AddComponent<Animator>();
    auto setAlpha = [](SceneObject& so, float a) {
        if (auto* s = so.GetComponent<SpriteRenderer>()) s->color.a = a;
    };
    auto getAlpha = [](const SceneObject& so) {
        auto* s = so.GetComponent<SpriteRenderer>();
        return s ? s->color.a : 0.0f;
    };
    auto dim = std::make_shared<AnimationClip>("Dim", 0.3f);
    dim->Float("", {{0.0f, 0.9f}, {0.3f, 0.35f}}, setAlpha, getAlpha);
    auto lit = std::make_shared<AnimationClip>("Lit", 0.3f);
    lit->Float("", {{0.0f, 0.35f}, {0.3f, 0.95f}}, setAlpha, getAlpha);
    ring->AddState("Dim", dim);
    ring->AddState("Lit", lit);
    ring->AddAnyStateTransition("Lit").WhenTrigger(toggle ? "Close" : "Open");
    if (toggle) ring->AddAnyStateTransition("Dim").WhenTrigger("Open");
    ring->AddAnyStateTransition("Dim").WhenTrigger("Reset");
    ring->Play("Dim", 1.0f);
    return o;
}

// ---------------------------------------------------------------- laser fences

struct LaserArt {
    MeshPtr post = Meshes::ChamferedBox(Vector3(0.16f, kFenceHeight + 0.1f, 0.16f), 0.03f);
    MeshPtr cap = Meshes::Sphere(0.07f, 12, 8);
    MaterialPtr metal = Mat("LaserPost", Color(0.32f, 0.33f, 0.38f), Color(0, 0, 0, 1), 0.8f);
    MaterialPtr lamp = Mat("LaserLamp", Color(1.0f, 0.3f, 0.25f), Color(1.0f, 0.2f, 0.15f));
};

// One fence: a platform object with the animator and ReactivateLaser, beams under
// "Lasers", one solid hazard a cell, glowing lines and posts at both ends.
Animator* BuildLaser(const LevelData& level, const LevelMechanism& m, SceneObject* board) {
    static const LaserArt art;
    SceneObject* platform = Make("LaserPlatform_" + m.id, board, m.position);
    Sound(platform, "platform", false, 0.6f);
    SceneObject* lasers = SceneObject::Create("Lasers", platform);
    auto* rl = platform->AddComponent<ReactivateLaser>();
    rl->lasers = lasers;
    lasers->SetActive(m.startsOn);

    const bool alongCols = m.cell.row == m.to.row;  // the fence runs left to right
    const Template sparks = Burst("Sparks", 14, Color(1.0f, 0.9f, 0.5f, 1.0f),
                                  Color(1.0f, 0.3f, 0.1f, 0.0f), 2.6f, 6.0f, true, 0.09f);
    auto beamMat = Glowing("LaserBeam", Color(1.0f, 0.18f, 0.12f, 0.9f));
    auto haloMat = Glowing("LaserHalo", Color(1.0f, 0.25f, 0.15f, 0.28f));
    for (Cell c : m.cells) {
        const Vector3 at = level.CellCentre(c);
        SceneObject* beam = Make("LaserBeam", lasers, at + Vector3(0, kFenceHeight * 0.5f, 0));
        // Level x along the fence when it runs left to right; the world swaps the axes.
        const Vector3 size = alongCols ? Vector3(1.0f, kFenceHeight, kBeamThickness)
                                       : Vector3(kBeamThickness, kFenceHeight, 1.0f);
        const Vector3 worldSize(size.z, size.y, size.x);
        beam->AddComponent<BoxCollider>()->size = worldSize;
        auto* crackle = Sound(beam, "spark_crackle", true, 0.7f);
        auto* sg = beam->AddComponent<SparksGenerator>();
        sg->sparksPrefab = sparks;
        sg->sparksSoundFx = crackle;
        for (float y : {-0.2f, 0.0f, 0.2f}) {
            Drawn("Line", beam,
                  Meshes::Box(Vector3(worldSize.x > 0.5f ? 1.0f : 0.03f, 0.03f,
                                      worldSize.z > 0.5f ? 1.0f : 0.03f)),
                  beamMat, Vector3(0, y, 0), false);
        }
        Drawn("Glow", beam,
              Meshes::Box(Vector3(worldSize.x > 0.5f ? 1.0f : 0.12f, kFenceHeight - 0.1f,
                                  worldSize.z > 0.5f ? 1.0f : 0.12f)),
              haloMat, Vector3(0.0f), false);
    }
    SceneObject* flicker = SceneObject::Create("Flicker", platform);
    flicker->AddComponent<BeamFlicker>()->material = beamMat;
    flicker->AddComponent<BeamFlicker>()->material = haloMat;
    // Posts just inside the run's two ends.
    const Vector3 a = level.CellCentre(m.cell), b = level.CellCentre(m.to);
    Vector3 along = b - a;
    const float len = glm::length(along);
    along = len > 0.0f ? along / len : (alongCols ? Vector3(1, 0, 0) : Vector3(0, 0, 1));
    for (const Vector3& end : {a - along * 0.5f, b + along * 0.5f}) {
        SceneObject* post =
            Make("LaserPost", platform, end + Vector3(0, (kFenceHeight + 0.1f) * 0.5f, 0));
        post->AddComponent<MeshRenderer>(art.post, art.metal);
        Drawn("Lamp", post, art.cap, art.lamp, Vector3(0, (kFenceHeight + 0.1f) * 0.5f, 0), false);
    }

    // The platform's animation: the first press flips the fence, the next brings it back.
    const char* startOp = m.startsOn ? "ActivateLaser" : "DeactivateLaser";
    const char* flipOp = m.startsOn ? "DeactivateLaser" : "ActivateLaser";
    auto* anim = platform->AddComponent<Animator>();
    auto idle = std::make_shared<AnimationClip>("Idle", 0.1f);
    auto start = std::make_shared<AnimationClip>("Start", 0.1f);
    start->AddEvent(0.0f, startOp);
    auto flipped = std::make_shared<AnimationClip>("Flipped", 0.1f);
    flipped->AddEvent(0.0f, flipOp);
    auto slow = std::make_shared<AnimationClip>("Slow", 0.1f);
    slow->AddEvent(0.0f, m.startsOn ? "DeactivateLaserSlow" : "ActivateLaser");
    auto reset = std::make_shared<AnimationClip>("Reset", 0.1f);
    reset->AddEvent(0.0f, "ResetLaser");
    if (m.startsOn) reset->AddEvent(0.05f, "ActivateLaser");
    anim->AddState("Idle", idle);
    anim->AddState("Start", start);
    anim->AddState("Flipped", flipped);
    anim->AddState("Reset", reset);
    anim->AddState("Slow", slow);
    if (m.onSeconds > 0.0f) {
        // A timed fence: on, then off, over and over, from the start of play.
        auto cycle = std::make_shared<AnimationClip>("Cycle", m.onSeconds + m.offSeconds, true);
        cycle->AddEvent(0.0f, "ActivateLaser");
        cycle->AddEvent(m.onSeconds, "DeactivateLaser");
        anim->AddState("Cycle", cycle);
        anim->SetDefaultState("Cycle");
    }
    anim->AddAnyStateTransition("Flipped").WhenTrigger("Close");
    anim->AddAnyStateTransition("Start").WhenTrigger("Open");
    anim->AddAnyStateTransition("Slow").WhenTrigger("Slow");
    anim->AddAnyStateTransition("Reset").WhenTrigger("Reset");
    anim->AddAnyStateTransition("Start").WhenTrigger("ResetOpen");
    return anim;
}

// ---------------------------------------------------------------- gates

Animator* BuildGate(const LevelData& level, const LevelMechanism& m, SceneObject* board) {
    static const MaterialPtr body =
        Mat("GateBody", Color(0.95f, 0.72f, 0.16f), Color(0.12f, 0.08f, 0.0f), 0.6f);
    static const MaterialPtr stripe = Mat("GateStripe", Color(0.12f, 0.12f, 0.14f));
    static const MaterialPtr light = Glowing("GateLight", Color(1.0f, 0.55f, 0.1f, 0.9f));
    SceneObject* gate = Make("Gate_" + m.id, board, m.position);
    Sound(gate, "gate");
    const bool alongCols = m.cell.row == m.to.row;
    for (Cell c : m.cells) {
        SceneObject* part =
            Make("GatePart", gate, level.CellCentre(c) + Vector3(0, kWallHeight * 0.5f, 0));
        const Vector3 size = alongCols ? Vector3(kGateThickness, kWallHeight, 1.0f)
                                       : Vector3(1.0f, kWallHeight, kGateThickness);
        part->AddComponent<BoxCollider>()->size = size;
        part->AddComponent<MeshRenderer>(Meshes::ChamferedBox(size, 0.04f), body);
        const Vector3 band = alongCols ? Vector3(kGateThickness + 0.01f, 0.08f, 0.98f)
                                       : Vector3(0.98f, 0.08f, kGateThickness + 0.01f);
        for (float y : {-0.15f, 0.12f})
            Drawn("Stripe", part, Meshes::Box(band), stripe, Vector3(0, y, 0), false);
        Drawn("Light", part, Meshes::Sphere(0.06f, 10, 6), light,
              Vector3(0, kWallHeight * 0.5f + 0.03f, 0), false);
    }
    auto* anim = gate->AddComponent<Animator>();
    auto closed = std::make_shared<AnimationClip>("Closed", 0.1f);
    auto open = std::make_shared<AnimationClip>("Opened", kGateSinkSeconds);
    open->LocalPosition("", {{0.0f, LevelScene::ToWorld(m.position), Ease::InQuad},
                             {kGateSinkSeconds, LevelScene::ToWorld(m.position) +
                                                    Vector3(0, -kWallHeight - 0.05f, 0)}});
    // A plate lets it rise again when its object leaves.
    auto close = std::make_shared<AnimationClip>("Closing", kGateSinkSeconds);
    close->LocalPosition(
        "", {{0.0f, LevelScene::ToWorld(m.position) + Vector3(0, -kWallHeight - 0.05f, 0),
              Ease::OutQuad},
             {kGateSinkSeconds, LevelScene::ToWorld(m.position)}});
    anim->AddState("Closed", closed);
    anim->AddState("Opened", open);
    anim->AddState("Closing", close);
    anim->AddAnyStateTransition("Opened").WhenTrigger("Open");
    anim->AddAnyStateTransition("Closing").WhenTrigger("Close");
    return anim;
}

// ---------------------------------------------------------------- the goal lock

// The lid over the goal. A lid that opens with a gate says so, when its animation ends, on
// the bool "Open" of a child's animator, which the AttractorActivator there waits for.
Animator* BuildGoalLid(const LevelData& level, SceneObject* board, bool withGate) {
    SceneObject* lid = Make("GoalLock", board, level.goalPosition);
    // The plate itself shrinks away and goes; the lock's animator stays to say so.
    SceneObject* plate = SceneObject::Create("LidPlate", lid);
    plate->AddComponent<BoxCollider>()->size = Vector3(0.98f, 0.04f, 0.98f);
    plate->AddComponent<MeshRenderer>(
        Meshes::RoundedBox(Vector3(0.96f, 0.05f, 0.96f), 0.02f, 2),
        Mat("GoalLid", Color(0.35f, 0.36f, 0.42f), Color(0, 0, 0, 1), 0.85f));
    Drawn("LockLight", plate, Meshes::Torus(0.26f, 0.03f, 28, 6),
          Mat("LockLight", Color(1.0f, 0.35f, 0.3f), Color(0.9f, 0.15f, 0.1f)),
          Vector3(0, 0.03f, 0), false);
    Sound(lid, "gate");
    auto* anim = lid->AddComponent<Animator>();
    auto closed = std::make_shared<AnimationClip>("Locked", 0.1f);
    auto open = std::make_shared<AnimationClip>("Unlocked", 0.6f);
    open->LocalScale("LidPlate",
                     {{0.0f, Vector3(1.0f), Ease::InQuad}, {0.6f, Vector3(0.05f, 1.0f, 0.05f)}});
    open->Active("LidPlate", {{0.0f, true}, {0.6f, false}});
    if (withGate) {
        // The animated lock: its own animator's bool "Open" (a parameter apart from the
        // lid's trigger of the same name) goes on as the lid has gone.
        SceneObject* state = SceneObject::Create("LockState", lid);
        state->AddComponent<Animator>()->AddBool("Open", false);
        state->AddComponent<AttractorActivator>();
        open->Float("LockState", {{0.0f, 0.0f}, {0.55f, 0.0f}, {0.56f, 1.0f}},
                    [](SceneObject& o, float v) {
                        if (v > 0.5f)
                            if (auto* a = o.GetComponent<Animator>()) a->SetBool("Open", true);
                    });
    }
    anim->AddState("Locked", closed);
    anim->AddState("Unlocked", open);
    anim->AddAnyStateTransition("Unlocked").WhenTrigger("Open");
    return anim;
}

// ---------------------------------------------------------------- electric barriers

// The barrier's live part (on while the object is active): solid cells that crackle and
// throw the ball back, blue arcs and a hum. Its posts stay when it is off.
SceneObject* BuildBarrier(const LevelData& level, const LevelMechanism& m, SceneObject* board) {
    static const MaterialPtr post =
        Mat("BarrierPost", Color(0.2f, 0.24f, 0.34f), Color(0, 0, 0, 1), 0.8f);
    static const MaterialPtr coil =
        Mat("BarrierCoil", Color(0.5f, 0.85f, 1.0f), Color(0.3f, 0.7f, 1.0f));
    SceneObject* barrier = Make("Barrier_" + m.id, board, m.position);
    Sound(barrier, "barrier_hum", true, 0.5f);
    const bool alongCols = m.cell.row == m.to.row;
    const Template sparks = Burst("Sparks", 16, Color(0.8f, 0.95f, 1.0f, 1.0f),
                                  Color(0.3f, 0.6f, 1.0f, 0.0f), 3.0f, 5.0f, true, 0.08f);
    auto arcMat = Glowing("BarrierArc", Color(0.45f, 0.8f, 1.0f, 0.85f));
    auto sheetMat = Glowing("BarrierSheet", Color(0.35f, 0.6f, 1.0f, 0.22f));
    for (Cell c : m.cells) {
        SceneObject* cell =
            Make("BarrierCell", barrier, level.CellCentre(c) + Vector3(0, kFenceHeight * 0.5f, 0));
        const Vector3 worldSize = alongCols ? Vector3(kBeamThickness, kFenceHeight, 1.0f)
                                            : Vector3(1.0f, kFenceHeight, kBeamThickness);
        cell->AddComponent<BoxCollider>()->size = worldSize;
        auto* crackle = Sound(cell, "spark_crackle", true, 0.7f);
        auto* sg = cell->AddComponent<SparksGenerator>();
        sg->sparksPrefab = sparks;
        sg->sparksSoundFx = crackle;
        const bool x = worldSize.x > 0.5f;
        Drawn("Sheet", cell,
              Meshes::Box(Vector3(x ? 1.0f : 0.04f, kFenceHeight - 0.06f, x ? 0.04f : 1.0f)),
              sheetMat, Vector3(0.0f), false);
        // Jagged arcs: short bars at alternating heights, zig-zagging along the cell.
        for (int k = 0; k < 5; ++k) {
            const float along = -0.4f + 0.2f * static_cast<float>(k);
            const float y = (k % 2 ? 0.12f : -0.12f) + 0.05f * static_cast<float>(k % 3 - 1);
            SceneObject* arc = Drawn(
                "Arc", cell, Meshes::Box(Vector3(x ? 0.26f : 0.025f, 0.025f, x ? 0.025f : 0.26f)),
                arcMat, x ? Vector3(along, y, 0) : Vector3(0, y, along), false);
            arc->transform()->SetLocalRotation(EulerDegrees(
                x ? 0.0f : (k % 2 ? 35.0f : -35.0f), 0.0f, x ? (k % 2 ? 35.0f : -35.0f) : 0.0f));
        }
        SceneObject* fizz = SceneObject::Create("Fizz", cell);
        auto* ps = fizz->AddComponent<ParticleSystem>();
        ps->loop = true;
        ps->emissionRate = 14.0f;
        ps->shape = EmitShape::Box;
        ps->boxSize = x ? Vector3(1.0f, kFenceHeight * 0.8f, 0.02f)
                        : Vector3(0.02f, kFenceHeight * 0.8f, 1.0f);
        ps->startSpeed = 0.8f;
        ps->speedRandomness = 0.8f;
        ps->startLifetime = 0.25f;
        ps->startSize = 0.07f;
        ps->startColor = Color(0.85f, 0.95f, 1.0f, 1.0f);
        ps->endColor = Color(0.3f, 0.6f, 1.0f, 0.0f);
        ps->useRealTime = true;
    }
    SceneObject* flicker = SceneObject::Create("Flicker", barrier);
    flicker->AddComponent<BeamFlicker>()->material = arcMat;
    flicker->AddComponent<BeamFlicker>()->material = sheetMat;
    // Posts, on the board itself so they stay while the barrier is off.
    const Vector3 a = level.CellCentre(m.cell), b = level.CellCentre(m.to);
    Vector3 along = b - a;
    const float len = glm::length(along);
    along = len > 0.0f ? along / len : (alongCols ? Vector3(1, 0, 0) : Vector3(0, 0, 1));
    for (const Vector3& end : {a - along * 0.5f, b + along * 0.5f}) {
        SceneObject* p =
            Make("BarrierPost", board, end + Vector3(0, (kFenceHeight + 0.1f) * 0.5f, 0));
        p->AddComponent<MeshRenderer>(
            Meshes::ChamferedBox(Vector3(0.18f, kFenceHeight + 0.1f, 0.18f), 0.03f), post);
        for (float y : {-0.15f, 0.05f, 0.25f})
            Drawn("Coil", p, Meshes::Torus(0.1f, 0.025f, 16, 6), coil, Vector3(0, y, 0), false);
    }
    return barrier;
}

// A flat tile of the floor that tints while the ball is on it.
SceneObject* BuildPathTile(const LevelMechanism& m, SceneObject* board, const char* name,
                           Color idle) {
    SceneObject* o = Make(name, board, m.position + Vector3(0, 0.006f, 0));
    o->transform()->SetRotation(EulerDegrees(90.0f, 0.0f, 0.0f));
    auto* zone = Trigger<BoxCollider>(o);
    zone->size = Vector3(0.8f, 0.8f, 0.6f);  // the tile lies flat: its depth is up
    zone->center = Vector3(0, 0, -0.3f);
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->sprite = Textures::SoftDisc(64, 0.95f);
    sr->size = Vector2(0.9f);
    sr->color = idle;
    return o;
}

// ---------------------------------------------------------------- plates and boxes

SceneObject* BuildPlate(const LevelMechanism& m, SceneObject* parent, Color light) {
    static const MaterialPtr steel =
        Mat("Plate", Color(0.55f, 0.57f, 0.62f), Color(0, 0, 0, 1), 0.85f);
    SceneObject* o = Make("Plate", parent, m.position);
    // Over the floor, clear of it, and low, so only what rests on the plate holds it: a
    // cannon's shot flies over it (a shot holding the plate would keep a box from it).
    auto* zone = Trigger<BoxCollider>(o);
    zone->size = Vector3(0.7f, 0.12f, 0.7f);
    zone->center = Vector3(0, 0.11f, 0);
    Drawn("PlateTop", o, Meshes::ChamferedBox(Vector3(0.78f, 0.04f, 0.78f), 0.015f), steel,
          Vector3(0, 0.02f, 0), false);
    Drawn("PlateLight", o, Meshes::Box(Vector3(0.5f, 0.01f, 0.5f)),
          Mat("PlateLight", light, Color(light.r * 0.6f, light.g * 0.6f, light.b * 0.6f)),
          Vector3(0, 0.045f, 0), false);
    return o;
}

void BuildBox(const LevelMechanism& m, SceneObject* board) {
    static const MaterialPtr crate = [] {
        auto mat = Mat("Crate", Color::White(), Color(0, 0, 0, 1), 0.3f);
        mat->texture = Textures::Wood(64, Color::FromBytes(196, 140, 80),
                                      Color::FromBytes(130, 82, 44), 5, 4.0f);
        return mat;
    }();
    SceneObject* box =
        Make("Box", board, m.position + Vector3(0, kBoxSide * 0.5f + 0.01f, 0), Tags::Wood);
    // Light and slippery enough that the strongest tilt pushes it at a walk, heavy enough
    // that it stops when the ball stops pushing.
    auto* rb = box->AddComponent<RigidBody>();
    rb->mass = 0.45f;
    rb->drag = 0.5f;
    rb->angularDrag = 2.0f;
    auto* collider = box->AddComponent<BoxCollider>();
    collider->size = Vector3(kBoxSide);
    collider->material.friction = 0.1f;
    box->AddComponent<MeshRenderer>(Meshes::ChamferedBox(Vector3(kBoxSide), 0.04f), crate);
}

// ---------------------------------------------------------------- moving platforms

Animator* BuildPlatform(const LevelData& level, const LevelMechanism& m, SceneObject* board) {
    // The deck is made of the stage's board, a shade lighter so it stands out as moving.
    static MaterialPtr decks[kStageCount];
    const StageTheme& theme = StageThemes::ForLevel(level.number);
    MaterialPtr& deck = decks[theme.stage - 1];
    if (!deck) {
        deck = Mat("PlatformDeck", Color::White(), Color(0, 0, 0, 1), 0.4f);
        const Color light = Lerp(theme.floorLight, Color::White(), 0.15f),
                    dark = Lerp(theme.floorDark, theme.floorLight, 0.2f);
        deck->texture = BoardTextures::For(theme.surface, 128, light, dark, 17, 6.0f);
        deck->metallic = theme.shine * 0.5f;
    }
    static const MaterialPtr rim =
        Mat("PlatformRim", Color(0.3f, 0.9f, 1.0f), Color(0.15f, 0.6f, 0.8f));
    static const MaterialPtr dot = Glowing("PlatformTrack", Color(0.3f, 0.9f, 1.0f, 0.5f));
    const Vector3 start = LevelScene::ToWorld(level.CellCentre(m.cell) + Vector3(0, -0.06f, 0));
    const Vector3 end = LevelScene::ToWorld(level.CellCentre(m.to) + Vector3(0, -0.06f, 0));
    SceneObject* platform = Make("Platform_" + m.id, board,
                                 level.CellCentre(m.cell) + Vector3(0, -0.06f, 0), Tags::Wood);
    auto* rb = platform->AddComponent<RigidBody>();
    rb->SetIsKinematic(true);
    platform->AddComponent<BoxCollider>()->size = Vector3(0.96f, 0.12f, 0.96f);
    platform->AddComponent<MeshRenderer>(Meshes::BevelledTile(0.96f, 0.96f, 0.12f, 0.03f), deck)
        ->castShadows = true;
    Drawn("Rim", platform, Meshes::Box(Vector3(0.98f, 0.03f, 0.98f)), rim, Vector3(0, -0.05f, 0),
          false);
    // A glowing frame round its top, so at rest it reads as something that moves, not floor.
    for (int side = 0; side < 4; ++side) {
        const bool alongX = side < 2;
        const float off = side % 2 ? 0.45f : -0.45f;
        Drawn("Edge", platform,
              Meshes::Box(alongX ? Vector3(0.9f, 0.015f, 0.04f) : Vector3(0.04f, 0.015f, 0.9f)),
              dot, alongX ? Vector3(0, 0.008f, off) : Vector3(off, 0.008f, 0), false);
    }
    SceneObject* top = SceneObject::Create("RideZone", platform);
    top->transform()->SetLocalPosition(Vector3(0, 0.3f, 0));
    auto* zone = Trigger<BoxCollider>(top);
    zone->size = Vector3(0.9f, 0.5f, 0.9f);
    Sound(platform, "platform", false, 0.6f);
    auto* mover = platform->AddComponent<MovingPlatform>();
    mover->path = {start, end};
    mover->speed = m.speed;
    mover->pause = m.pause;
    mover->moving = m.autoStart;
    // Faint dots along its way, so the player sees where it goes.
    for (Cell c : m.cells) {
        SceneObject* d = Make("PlatformTrack", board, level.CellCentre(c) + Vector3(0, -0.45f, 0));
        d->AddComponent<MeshRenderer>(Meshes::Sphere(0.05f, 8, 6), dot)->castShadows = false;
    }
    auto* anim = platform->AddComponent<Animator>();
    auto idle = std::make_shared<AnimationClip>("Waiting", 0.1f);
    auto go = std::make_shared<AnimationClip>("Moving", 0.1f);
    go->AddEvent(0.0f, "StartMoving");
    anim->AddState("Waiting", idle);
    anim->AddState("Moving", go);
    anim->AddAnyStateTransition("Moving").WhenTrigger("Move");
    return anim;
}

// ---------------------------------------------------------------- the quarter-turn gate

Transform* BuildTurnGate(const LevelMechanism& m, SceneObject* board) {
    static const MaterialPtr bar =
        Mat("TurnBar", Color(0.85f, 0.3f, 0.75f), Color(0.2f, 0.04f, 0.18f), 0.6f);
    static const MaterialPtr hub =
        Mat("TurnHub", Color(0.3f, 0.3f, 0.36f), Color(0, 0, 0, 1), 0.8f);
    SceneObject* gate =
        Make("TurnGate_" + m.id, board, m.position + Vector3(0, kWallHeight * 0.5f, 0));
    // Along the map's row at the start (the world's z, see LevelScene::ToWorld), so in a
    // gap of a wall row it closes the gap until turned. A bar only as long as its cell would
    // block the cell in every heading, leaving nothing to turn it for.
    const Vector3 size(kTurnBarThickness, kWallHeight, kTurnBarLength);
    gate->AddComponent<BoxCollider>()->size = size;
    gate->AddComponent<MeshRenderer>(Meshes::ChamferedBox(size, 0.04f), bar);
    Drawn("Hub", gate, Meshes::Cylinder(0.16f, kWallHeight + 0.06f, 20), hub);
    return gate->transform();
}

}  // namespace

void BuildDevices(const LevelData& level, SceneObject* board, const Mechanisms& built) {
    const size_t n = level.mechanisms.size();
    std::vector<Animator*> driven(n, nullptr);  // lasers, gates, platforms
    std::vector<SceneObject*> barriers(n, nullptr);
    std::vector<ElectricBarrierActivator*> switches(n, nullptr);  // by barrier
    std::vector<Transform*> turnGates(n, nullptr);
    std::vector<SceneObject*> plateGroups(n, nullptr);  // by gate, for four-plate gates
    for (size_t i = 0; i < n; ++i) {
        const LevelMechanism& m = level.mechanisms[i];
        switch (m.kind) {
            case MechanismKind::Laser:
                driven[i] = BuildLaser(level, m, board);
                break;
            case MechanismKind::Gate:
                driven[i] = BuildGate(level, m, board);
                break;
            case MechanismKind::Platform:
                driven[i] = BuildPlatform(level, m, board);
                break;
            case MechanismKind::Barrier:
                barriers[i] = BuildBarrier(level, m, board);
                break;
            case MechanismKind::TurnGate:
                turnGates[i] = BuildTurnGate(m, board);
                break;
            case MechanismKind::Cannon:
                BuildCannon(level, m, board);
                break;
            case MechanismKind::Box:
                BuildBox(m, board);
                break;
            default:
                break;
        }
    }
    // Buttons, in file order; a laser's toggle and slow button are kept for its reset zone.
    std::vector<Animator*> toggleOf(n, nullptr), toggleRingOf(n, nullptr), slowOf(n, nullptr),
        slowRingOf(n, nullptr);
    for (const LevelMechanism& m : level.mechanisms) {
        Animator* ring = nullptr;
        const size_t t = m.target >= 0 ? static_cast<size_t>(m.target) : 0;
        switch (m.kind) {
            case MechanismKind::LaserButton: {
                SceneObject* o =
                    BuildPad(m, board, "LaserButton", Color(1.0f, 0.3f, 0.25f), true, ring);
                auto* b = o->AddComponent<LaserButton>();
                b->platformAnimator = driven[t];
                b->ringAnimator = ring;
                if (!toggleOf[t]) {
                    toggleOf[t] = o->GetComponent<Animator>();
                    toggleRingOf[t] = ring;
                }
                break;
            }
            case MechanismKind::LaserSlowButton: {
                SceneObject* o =
                    BuildPad(m, board, "PlatformMove", Color(1.0f, 0.55f, 0.5f), false, ring);
                auto* b = o->AddComponent<PlatformMove>();
                b->platformAnimator = driven[t];
                b->ringAnimator = ring;
                if (!slowOf[t]) {
                    slowOf[t] = o->GetComponent<Animator>();
                    slowRingOf[t] = ring;
                }
                break;
            }
            case MechanismKind::GateButton: {
                SceneObject* o =
                    BuildPad(m, board, "GateButton", Color(1.0f, 0.72f, 0.15f), false, ring);
                auto* g = o->AddComponent<GateOpener>();
                g->gateAnimator = driven[t];
                g->ringAnimator = ring;
                break;
            }
            case MechanismKind::Plate:
                BuildPlate(m, board, Color(1.0f, 0.72f, 0.15f))
                    ->AddComponent<LaserTrigger>()
                    ->gateAnimator = driven[t];
                break;
            case MechanismKind::Plate4: {
                if (!plateGroups[t]) {
                    plateGroups[t] =
                        SceneObject::Create("FourPlates_" + level.mechanisms[t].id, board);
                    plateGroups[t]->AddComponent<TriggerParent>()->gateAnimator = driven[t];
                }
                auto* plate = BuildPlate(m, plateGroups[t], Color(0.95f, 0.5f, 1.0f))
                                  ->AddComponent<LaserFourTrigger>();
                plate->order = m.order;
                break;
            }
            case MechanismKind::BarrierSwitch: {
                SceneObject* o =
                    BuildPad(m, board, "BarrierSwitch", Color(0.35f, 0.75f, 1.0f), true, ring);
                auto* sw = o->AddComponent<ElectricBarrierActivator>();
                sw->barrier = barriers[t];
                sw->ringAnimator = ring;
                sw->isOpen = !level.mechanisms[t].startsOn;
                if (!switches[t]) switches[t] = sw;
                break;
            }
            case MechanismKind::MoverButton: {
                SceneObject* o =
                    BuildPad(m, board, "MoverButton", Color(0.3f, 0.9f, 1.0f), false, ring);
                auto* r = o->AddComponent<RingMover>();
                r->moveTrigger = "Move";
                r->gateAnimator = driven[t];
                r->ringAnimator = ring;
                break;
            }
            case MechanismKind::TurnButton: {
                SceneObject* o =
                    BuildPad(m, board, "TurnButton", Color(0.9f, 0.4f, 0.85f), true, ring);
                auto* r = o->AddComponent<Ring4PosMover>();
                r->Gate = turnGates[t];
                r->rotationTime = level.mechanisms[t].turnSeconds;
                break;
            }
            case MechanismKind::GoalLock: {
                if (m.target >= 0) break;  // opens with a gate, below
                Animator* lid = BuildGoalLid(level, board, false);
                SceneObject* o =
                    BuildPad(m, board, "GoalLockButton", Color(0.35f, 1.0f, 0.45f), false, ring);
                auto* h = o->AddComponent<HoleLockOpener>();
                h->gateAnimator = lid;
                h->ringAnimator = ring;
                break;
            }
            case MechanismKind::SafeTile:
                BuildPathTile(m, board, "SafeTile", Color(0.55f, 0.75f, 0.6f, 0.8f))
                    ->AddComponent<ButtonPathDummy>();
                break;
            default:
                break;
        }
    }
    // What needs the buttons made above: trap tiles re-arm a barrier through its switch; a
    // reset zone brings back a laser with its buttons; a goal lock that opens with a gate is
    // the second thing that gate's buttons open.
    for (const LevelMechanism& m : level.mechanisms) {
        const size_t t = m.target >= 0 ? static_cast<size_t>(m.target) : 0;
        if (m.kind == MechanismKind::GoalLock && m.target >= 0) {
            Animator* lid = BuildGoalLid(level, board, true);
            for (GateOpener* g : board->GetComponentsInChildren<GateOpener>(true))
                if (g->gateAnimator.get() == driven[t]) g->targetAnimator2 = lid;
        }
        if (m.kind == MechanismKind::TrapTile)
            BuildPathTile(m, board, "TrapTile", Color(0.75f, 0.6f, 0.55f, 0.8f))
                ->AddComponent<ButtonPath>()
                ->electricBarrierButton = switches[t];
        if (m.kind == MechanismKind::LaserReset) {
            SceneObject* zone = Make("LaserActivatedTrigger", board, m.position);
            auto* box = Trigger<BoxCollider>(zone);
            box->size = Vector3(0.8f, 0.4f, 0.8f);
            box->center = Vector3(0, 0.2f, 0);
            auto* sr = SceneObject::Create("ZoneMark", zone)->AddComponent<SpriteRenderer>();
            sr->sceneObject()->transform()->SetLocalPosition(Vector3(0, 0.01f, 0));
            sr->sceneObject()->transform()->SetLocalRotation(EulerDegrees(90.0f, 0.0f, 0.0f));
            sr->sprite = Textures::Halo(128, 0.8f, 0.08f);
            sr->size = Vector2(0.95f);
            sr->additive = true;
            sr->color = Color(0.4f, 0.7f, 1.0f, 0.6f);
            auto* r = zone->AddComponent<LaserActivatedTrigger>();
            r->platformAnimator = driven[t];
            r->buttonAnimator = toggleOf[t];
            r->ringAnimator = toggleRingOf[t];
            r->otherButtonAnimator = slowOf[t];
            r->otherRingAnimator = slowRingOf[t];
        }
    }
    // Water splashes and freezes the ball in place.
    const Template splash = Burst("Splash", 26, Color(0.75f, 0.9f, 1.0f, 0.95f),
                                  Color(0.5f, 0.75f, 1.0f, 0.0f), 2.4f, 7.0f, false, 0.16f);
    for (SceneObject* w : built.water) {
        if (!w) continue;
        Sound(w, "splash");
        w->AddComponent<WaterSplash>()->waterSplashPrefab = splash;
    }
}

}  // namespace LevelParts
