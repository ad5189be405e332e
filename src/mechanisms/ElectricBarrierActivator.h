#pragma once
// A floor switch that turns an electric barrier off and on. isOpen means the barrier is off
// (passable). The barrier hums while it is on and the level runs.
#include "platform/core/Component.h"

namespace vx {
class Animator;
class AudioSource;
class SceneObject;
}  // namespace vx

class ElectricBarrierActivator : public vx::Component {
public:
    vx::Ref<vx::SceneObject> barrier;  // with its own audio source, the hum
    vx::Ref<vx::Animator> ringAnimator;
    bool isOpen = true;
    bool openAtAwake = true;
    vx::Ref<vx::AudioSource> clickSound;      // own object's, before the first frame
    vx::Ref<vx::Animator> buttonAnimator;     // own object's, before the first frame
    vx::Ref<vx::AudioSource> barrierSoundFX;  // the barrier's, before the first frame

    void Awake() override;
    void Start() override;
    void LateUpdate() override { StopSound(); }
    void OnTriggerEnter(vx::Collider& other) override;

    void OpenBarrier();
    void CloseBarrier();
    // The hum pauses while the level is paused, fallen or cleared.
    void StopSound();
};
