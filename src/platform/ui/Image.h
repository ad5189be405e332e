#pragma once
// A UI image: a sprite tinted by a colour, optionally filled in part (radial or horizontal).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

namespace vx {

enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Component {
public:
    SpritePtr sprite;
    Color color = Color::White();
    bool raycastTarget = true;
    bool filled = false;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1.0f;
    bool preserveAspect = false;
};

}  // namespace vx
