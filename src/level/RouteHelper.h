#pragma once
// The route helper. A level the player keeps failing offers a hint in the pause panel (and in
// its fail form): the way through, as a faint dotted line on the board from the ball to the
// goal, with numbers over the floor buttons in the order to press them.
//
// A failed attempt is a fall that is not saved: the count of the level goes up when the ball
// falls and back down when a save-me puts it back, so leaving or replaying after a fall (or
// closing the game on the fail panel) counts once. Replaying or leaving from the pause panel
// without a fall is no failure. A clear sets the count back to 0. The count is saved per
// level ("Level" + n + "_failsInRow"), so it carries over a restart of the game.
//
// The hint is offered from the third failed attempt in a row on. Taking it counts in the
// statistics ("HintsUsed") and draws the route until the level is cleared or another level
// is played; stars and records are earned as always.
//
// It reads the level controller's flags as the other level components do, so the controller
// knows nothing of it.
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace vx {
class Camera;
class SceneObject;
}  // namespace vx

class FallInHole;

// The planned way through a level, in world positions on the floor's plan (y is found on
// the board when drawn).
struct HintRoute {
    bool ok = false;
    // Runs of the line; a ride on a moving platform leaves a gap between two runs.
    std::vector<std::vector<vx::Vector3>> strokes;
    // The buttons to press, in order.
    std::vector<vx::Vector3> presses;
    // Places no dot may cover: holes, water and the goal.
    struct Clear {
        vx::Vector3 at{0.0f};
        float radius = 0.0f;
    };
    std::vector<Clear> keepClear;
};

class RouteHelper : public vx::Component {
public:
    static constexpr int kFailsBeforeHint = 3;
    static constexpr float kDotSpacing = 0.26f;  // world units between dots
    static constexpr float kDotRadius = 0.065f;
    static constexpr float kDotRim = 0.03f;   // the dark rim that keeps a dot seen on light wood
    static constexpr float kDotLift = 0.02f;  // over the floor, clear of it in depth
    static constexpr float kClearAtStart = 0.4f;  // no dots under the ball at its start

    // Configured by the level builder.
    vx::Ref<FallInHole> controller;
    vx::Ref<vx::SceneObject> hintButton;     // on the pause panel, shown while offered
    vx::Ref<vx::SceneObject> pauseFormMark;  // shown only in the panel's pause form (its logo)
    vx::Vector2 pauseFormAt{0.0f};           // the button's anchored position in each form
    vx::Vector2 failFormAt{0.0f};
    vx::Ref<vx::SceneObject> markerCanvas;  // where the button numbers are put
    std::function<HintRoute()> plan;        // asked once, when the hint is first taken
    std::function<vx::SceneObject*(int order, vx::SceneObject* parent)> makeMarker;

    int CurrentLevel() const { return level_; }
    int failsInRow() const { return failsInRow_; }
    bool routeShown() const { return static_cast<bool>(dots_); }
    // The planned route (planned on first use); `ok` false when the planner found none.
    const HintRoute& Route();
    // Where each dot of the line is drawn (world), in order along the route.
    const std::vector<vx::Vector3>& Dots() const { return dotPositions_; }
    const std::vector<vx::Ref<vx::SceneObject>>& Markers() const { return markers_; }

    // The hint button's click.
    void TakeHint();

    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void SetFails(int n);
    void ShowRoute();
    void PlaceMarkers();
    bool Offered();

    int level_ = 0;
    int failsInRow_ = 0;
    bool wasFallen_ = false;
    bool wasCleared_ = false;
    std::optional<HintRoute> route_;
    vx::Ref<vx::SceneObject> dots_;
    std::vector<vx::Vector3> dotPositions_;
    std::vector<vx::Ref<vx::SceneObject>> markers_;
    std::vector<vx::Vector3> markerWorld_;
};
