#pragma once
// The parent of a four-plate group: which plates are held, and the gate they open together.
#include "platform/core/Component.h"

namespace vx {
class Animator;
}

class TriggerParent : public vx::Component {
public:
    vx::Ref<vx::Animator> gateAnimator;
    bool trigger1 = false;
    bool trigger2 = false;
    bool trigger3 = false;
    bool trigger4 = false;

    void Awake() override;

    // Plate n (1 to 4); other numbers are ignored.
    void SetHeld(int order, bool held);
    bool AllHeld() const { return trigger1 && trigger2 && trigger3 && trigger4; }
};
