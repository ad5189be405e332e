#pragma once
// Fitting a box into a camera's view: the camera is placed along a viewing direction so
// that the whole box shows with margins, centred between them. Works in the camera's
// parent space, so a rig that sways the parent keeps the framing.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

namespace vx {

struct Framing {
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    float distance = 0;  // from the box's centre
};

struct FramingMargins {
    float left = 0.04f, right = 0.04f, top = 0.06f, bottom = 0.06f;  // fractions of the view
};

// viewDirection points from the camera toward the box; up sets the roll (screen up).
Framing FrameBox(const Bounds& box, const Vector3& viewDirection, const Vector3& up,
                 float fieldOfViewDegrees, float aspect, const FramingMargins& margins);

// Keeps its object's camera framing `bounds` (given in the parent's space): at its first
// frame and whenever the screen's shape changes.
class FrameBounds : public Component {
public:
    Bounds bounds;
    Vector3 viewDirection{0, -1, 0};
    Vector3 up{0, 0, 1};
    FramingMargins margins;

    void Start() override;
    void LateUpdate() override;
    void Refit();

private:
    float fittedAspect_ = -1;
};

}  // namespace vx
