#pragma once
// A safe path tile: it lights green while the ball is on it and drives nothing.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace vx {
class SpriteRenderer;
}

class ButtonPathDummy : public vx::Component {
public:
    vx::Color buttonIDLEColor = vx::Color::White();  // the sprite's own, before the first frame
    vx::Ref<vx::SpriteRenderer> buttonSprite;        // own object's, before the first frame

    void Start() override;
    void OnTriggerEnter(vx::Collider& other) override;
    void OnTriggerExit(vx::Collider& other) override;
};
