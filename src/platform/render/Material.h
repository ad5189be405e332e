#pragma once
// Surface look of a mesh. Swapping a renderer's material at run time (ball skins) is a
// pointer change.
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

namespace vx {

class Material {
public:
    std::string name;
    Color color = Color::White();
    Color emission = Color(0, 0, 0, 1);
    float smoothness = 0.5f;
    float metallic = 0.0f;
    bool transparent = false;
    SpritePtr texture;
};
using MaterialPtr = std::shared_ptr<Material>;

}  // namespace vx
