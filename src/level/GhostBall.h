#pragma once
// The ghost of a level's best run: a translucent ball that rolls the saved run alongside the
// player's attempt, at the same played time, and a split by the timer at each coin both runs
// took and at the goal: "-1.2" in green when the attempt is ahead of the best run, "+0.8" in
// red when behind. Splits at checkpoints read better than a running difference, which
// jumps whenever the two balls take different ways.
//
// The ghost is only a picture: it has no collider and no body, so it touches nothing and
// changes nothing in the simulation (a replay of the attempt stays exact). It is hidden when
// the player switched ghosts off, when no best run is saved, and while a replay is watched.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace vx {
class RichText;
class SceneObject;
}  // namespace vx

class FallInHole;

class GhostBall : public vx::Component {
public:
    static constexpr float kSplitSeconds = 3.0f;      // of played time a split stays shown
    static constexpr float kCoinReach = 0.55f;        // ball centre to coin centre at a pick-up
    static constexpr float kTrackStep = 0.05f;        // seconds between looks along the run
    static constexpr float kGoneAfterSeconds = 0.4f;  // the ghost drops into the goal, then goes

    // Configured by the level builder.
    vx::Ref<FallInHole> controller;
    vx::Ref<vx::SceneObject> look;    // the translucent ball
    vx::Ref<vx::RichText> splitText;  // by the timer
    // The saved run: where its ball was at a played time (false without a run), and its
    // played time at the goal.
    std::function<bool(float seconds, vx::Vector3& position)> trackAt;
    float runSeconds = 0.0f;
    std::vector<vx::Ref<vx::SceneObject>> coins;  // the level's coins, checkpoints

    bool shown() const;
    bool hasSplit() const { return splitShownAt_ >= 0.0f; }
    float split() const { return split_; }
    // "-1.2", "+0.8", "0.0": seconds ahead (minus) or behind, to a tenth.
    static std::string FormatSplit(float seconds);

    void Start() override;
    void LateUpdate() override;

private:
    struct Checkpoint {
        vx::Ref<vx::SceneObject> coin;
        float ghostSeconds = -1.0f;  // when the run took it; -1: it did not
        bool passed = false;
    };
    void ShowSplit(float seconds);

    std::vector<Checkpoint> checkpoints_;
    bool finished_ = false;
    float split_ = 0.0f;
    float splitShownAt_ = -1.0f;
};
