#pragma once
// The settings switch of the best run's ghost. Like the sound and music switches it is on
// when the thing is off: on shows the red cross and hides ghosts. Kept in "Ghosts".
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace vx {
class Toggle;
}

class GhostSwitch : public vx::Component {
public:
    void Awake() override;
    void Changed();

private:
    vx::Ref<vx::Toggle> toggle;
};
