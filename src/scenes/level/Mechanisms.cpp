// The mechanisms' colliders and behaviours: holes, water, the goal, coins and power-ups.
// Each kind has its own builder; their looks are drawn by Art.cpp from what these return.
#include "level/LevelConstants.h"
#include "level/SpinCoin.h"
#include "platform/physics/Collider.h"
#include "scenes/level/LevelParts.h"
#include "settings/ObjectNames.h"

using namespace vx;
using namespace LevelConstants;

namespace LevelParts {
namespace {

void BuildHoles(const LevelData& level, SceneObject* board, Mechanisms& out) {
    for (const LevelHole& h : level.holes) {
        SceneObject* a = Make("HoleAttractor", board, h.position, Tags::HoleAttractor);
        Trigger<SphereCollider>(a)->radius = kHoleTriggerRadius;
        Make("HoleRim", a, h.position);              // child 0
        Make("RespawnPoint", a, h.respawnPosition);  // child 1: where the ball comes back
        out.holes.push_back(a);
    }
}

void BuildWater(const LevelData& level, SceneObject* board, Mechanisms& out) {
    for (const LevelWater& w : level.water) {
        SceneObject* a = Make(Tags::WaterAttractor, board,
                              w.position + Vector3(0, -kWaterTriggerDrop, 0), Tags::WaterAttractor);
        Trigger<BoxCollider>(a)->size =
            Vector3(kWaterTriggerSide, kWaterTriggerHeight, kWaterTriggerSide);
        out.water.push_back(a);
    }
}

void BuildGoal(const LevelData& level, SceneObject* board, Mechanisms& out) {
    Vector3 g = level.goalPosition;
    SceneObject* pull = Make("GoalAttractor", board, g, Tags::HoleAttractorMeta);
    // Upright and as tall as it is wide: the reach of a sphere; a capsule, which an animated
    // goal lock switches off and on.
    auto* cap = Trigger<CapsuleCollider>(pull);
    cap->radius = kHoleTriggerRadius;
    cap->height = 2.0f * kHoleTriggerRadius;
    SceneObject* detector = Make(ObjectNames::DetectorMeta, board,
                                 g + Vector3(0, -kGoalDetectorDrop, 0), Tags::DetectorMeta);
    Trigger<BoxCollider>(detector)->size =
        Vector3(kGoalDetectorSide, kGoalDetectorHeight, kGoalDetectorSide);
    // The cup the ball comes to rest in.
    SceneObject* cup = Make("GoalCup", board, g + Vector3(0, -kGoalCupDrop, 0), Tags::Wood);
    cup->AddComponent<BoxCollider>()->size = Vector3(1.0f, kGoalCupHeight, 1.0f);
    out.goal = pull;
}

// Coins and power-ups: a spinning pickup hovering over its cell.
SceneObject* BuildPickup(const LevelItem& item, SceneObject* board, std::string_view tag,
                         float radius) {
    SceneObject* c = Make(tag, board, item.position + Vector3(0, kItemHeight, 0), tag);
    Trigger<SphereCollider>(c)->radius = radius;
    c->AddComponent<SpinCoin>();
    return c;
}

}  // namespace

Mechanisms BuildMechanisms(const LevelData& level, SceneObject* board) {
    Mechanisms out;
    BuildHoles(level, board, out);
    BuildWater(level, board, out);
    BuildGoal(level, board, out);
    for (const LevelItem& item : level.items) {
        SceneObject* o = nullptr;
        switch (item.kind) {
            case ItemKind::Coin:
                o = BuildPickup(item, board, Tags::Moneda, kCoinTriggerRadius);
                break;
            case ItemKind::Powerup:
                o = BuildPickup(item, board, Tags::Powerup2x, kPowerupTriggerRadius);
                break;
        }
        out.items.push_back(o);
    }
    return out;
}

}  // namespace LevelParts
