#pragma once
// Surface look of a mesh. Swapping a renderer's material at run time (ball skins) is a
// pointer change.
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

namespace vx {

// How a surface is lit. Water is lit with moving ripples and a bright rim.
enum class Shading { Lit, Unlit, Water };

class Material {
public:
    std::string name;
    Color color = Color::White();
    Color emission = Color(0, 0, 0, 1);
    float smoothness = 0.5f;
    float metallic = 0.0f;
    bool transparent = false;
    SpritePtr texture;

    Shading shading = Shading::Lit;
    // Light adds onto what is behind instead of covering it (glows, beams).
    bool additive = false;
    // Both sides drawn; the back side is lit as if it faced the viewer.
    bool doubleSided = false;
    // Texture coordinates are multiplied by scale, then offset added.
    Vector2 textureScale{1.0f, 1.0f};
    Vector2 textureOffset{0.0f, 0.0f};

    bool blended() const { return transparent || additive; }
};
using MaterialPtr = std::shared_ptr<Material>;

}  // namespace vx
