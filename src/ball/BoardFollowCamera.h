#pragma once
// A board larger than the screen: the camera rig glides after the ball over the board, so the
// camera (framing a window of the board about the rig) shows the ball and the board around it.
// The rig's centre stays where the window keeps inside the board, so no more open space shows
// past an edge than the window needs. It starts over the ball and follows at `smooth` per
// second of game time, holding still while the game stands still (count-in, pause).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace vx {
class Transform;
}

class BoardFollowCamera : public vx::Component {
public:
    vx::Ref<vx::Transform> target;  // the ball
    vx::Vector3 lowest{0.0f};       // the rig's centre keeps within this box (world x, z)
    vx::Vector3 highest{0.0f};
    float smooth = 4.0f;

    BoardFollowCamera();
    void Start() override;
    void LateUpdate() override;

    // Where the rig's centre goes for a ball at p: over it, held inside the box.
    vx::Vector3 Aim(const vx::Vector3& p) const;
};
