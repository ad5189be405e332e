#pragma once
// One ball of the shop list, made from the shop's entry template. Its ball (ballSphere) is
// drawn only while the entry lies within kVisibleHeight of the list's middle, so a long list
// shades only the balls in view.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace vx {
class Text;
}

class BallPurchaseButton : public vx::Component {
public:
    vx::Ref<vx::Text> priceText, btnMultiplierText, SlowDownTimeText;
    vx::Ref<vx::SceneObject> priceTextObject, lockImage, ballSphere, specialLabel,
        selectedCheckmark;
    vx::Color enabledColor = vx::Color::White();
    vx::Color disabledColor = vx::Color(0.6f, 0.6f, 0.6f, 1.0f);
    vx::Color selectedColor = vx::Color(1.0f, 0.85f, 0.3f, 1.0f);
    int unlocked = 0;
    bool isOutside = false;

    // The height, in world units of the shop's list (100 canvas units each, 0 at the middle
    // of the list's viewport), beyond which the ball is not drawn.
    static constexpr float kVisibleHeight = 10.0f;
    // This entry's height in those units; 0 when it is not in a scroll view.
    float WorldHeight() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
};
