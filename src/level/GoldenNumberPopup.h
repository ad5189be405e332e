#pragma once
// A number of the cleared panel that pops up after a delay, with its own sound.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace vx {
class Animator;
}

class GoldenNumberPopup : public vx::Component {
public:
    float delayTime = 0.0f;  // real seconds before the pop-up

    void Start() override;

private:
    vx::TimedSequence PopUp();
    vx::Ref<vx::Animator> animator;
};
