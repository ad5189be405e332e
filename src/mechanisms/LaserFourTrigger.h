#pragma once
// One plate of a four-plate gate. The plate whose entry completes the group opens the gate,
// and only that plate closes it again when its object leaves.
#include "platform/core/Component.h"

namespace vx {
class AudioSource;
class SceneObject;
}  // namespace vx

class TriggerParent;

class LaserFourTrigger : public vx::Component {
public:
    int order = 1;                         // which plate of the group, 1 to 4
    vx::Ref<TriggerParent> triggerParent;  // the parent object's, before the first frame
    vx::Ref<vx::AudioSource> gateSoundFX;  // the group gate's object's, before the first frame
    vx::Ref<vx::SceneObject> triggerObject;
    bool isOpen = false;  // this plate completed the group and opened the gate

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(vx::Collider& other) override;
    void OnTriggerExit(vx::Collider& other) override;
};
