#pragma once
// On a laser platform, beside its animator: the platform's animation calls these at set
// moments to switch its beams and a water attractor, each beam change with the platform
// sound at its own pitch.
#include "platform/core/Component.h"

namespace vx {
class AudioSource;
class SceneObject;
}  // namespace vx

class ReactivateLaser : public vx::Component {
public:
    vx::Ref<vx::SceneObject> lasers;           // the group of beams
    vx::Ref<vx::SceneObject> waterAttractor;   // optional
    vx::Ref<vx::AudioSource> platformSoundFx;  // own object's, before the first frame

    void Awake() override;
    void Start() override;

    void ActivateLaser();
    void DeactivateLaser();
    void ResetLaser();
    void DeactivateLaserSlow();
    void ActivateWaterAttractor();
    void DeactivateWaterAttractor();

private:
    void SetLasers(bool active, float pitch);
    void PlaySoundFx(float pitch);
};
