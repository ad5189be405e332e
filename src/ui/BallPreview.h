#pragma once
// A ball skin turning in a UI image: the sphere is shaded on the CPU from the skin's
// material (its texture and colour, lit from the upper left with a highlight) at the
// current angle. Frames are made when first needed, at 10 degree steps, and kept per
// material. The dialog's animator turns it through the "angle" float while its boolean
// "rotate" holds.
#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

class BallPreview : public vx::Component {
public:
    BallPreview();

    vx::MaterialPtr material;
    float angle = 0.0f;  // degrees about the vertical axis

    void LateUpdate() override;

    // The picture of a material at an angle (cached); size in pixels.
    static vx::SpritePtr Frame(const vx::MaterialPtr& material, float angleDegrees, int size = 192);
    static constexpr int kSteps = 36;
};
