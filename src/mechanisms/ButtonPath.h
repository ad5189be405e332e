#pragma once
// A path tile that re-arms an electric barrier: stepping on it turns the barrier back on
// (when it is off) and the tile red until the ball leaves it.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace vx {
class SpriteRenderer;
}
class ElectricBarrierActivator;

class ButtonPath : public vx::Component {
public:
    vx::Ref<ElectricBarrierActivator> electricBarrierButton;
    vx::Color buttonIDLEColor = vx::Color::White();  // the sprite's own, before the first frame
    vx::Ref<vx::SpriteRenderer> buttonSprite;        // own object's, before the first frame

    void Start() override;
    void OnTriggerEnter(vx::Collider& other) override;
    void OnTriggerExit(vx::Collider& other) override;
};
