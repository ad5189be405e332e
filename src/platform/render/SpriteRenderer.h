#pragma once
// Draws a sprite on a quad in its object's X-Y plane, centred, both sides visible. Used for
// the ball's blob shadow (laid flat), glows and billboards. Sprites blend over what is
// behind them and do not hide what comes later.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Renderables.h"
#include "platform/render/Sprite.h"

namespace vx {

class SpriteRenderer : public Component {
public:
    SpritePtr sprite;  // null: a plain white square
    Color color = Color::White();
    Vector2 size{1.0f, 1.0f};  // world units before the transform's scale
    bool additive = false;
    bool flipX = false;
    bool flipY = false;
    // Among sprites at about the same distance, higher orders draw later (on top).
    int sortingOrder = 0;

    SpriteRenderer() = default;
    ~SpriteRenderer() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    RenderSlot renderSlot_;
};

}  // namespace vx
