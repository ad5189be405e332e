#pragma once
// Puts the goal arrows of a level's UI over the goal as the main camera shows it, once,
// before the first frame: the goal detector's screen point, taken back into the world by
// the UI camera at the distance between the canvas and the UI camera. Needs the UI camera
// (tag "UICamera"), the canvas at the root of its hierarchy and the object "DetectorMeta";
// on an overlay canvas without a UI camera the screen point is the position.
#include "platform/core/Component.h"

class RelocateArrows : public vx::Component {
public:
    void Start() override;
};
