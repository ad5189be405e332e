#pragma once
// On a water volume: the ball that falls in stops, splashes, and 0.2 s later can move only
// up and down (the level controller frees it again when it puts a saved ball back).
#include "platform/core/Component.h"
#include "platform/core/Template.h"

namespace vx {
class AudioSource;
class RigidBody;
}  // namespace vx

class WaterSplash : public vx::Component {
public:
    static constexpr float kFreezeDelay = 0.2f;

    vx::Template waterSplashPrefab;
    vx::Ref<vx::AudioSource> audioSource;  // own object's, before the first frame

    void Start() override;
    void OnTriggerEnter(vx::Collider& other) override;

private:
    vx::TimedSequence FreezeSideways(vx::Ref<vx::RigidBody> body);
};
