#pragma once
// A floor switch that toggles a laser platform. The first press always sends "Close", the
// next "Open", and so on, whichever state the scene starts it in.
#include "platform/core/Component.h"

namespace vx {
class Animator;
class AudioSource;
}  // namespace vx

class LaserButton : public vx::Component {
public:
    vx::Ref<vx::Animator> platformAnimator;
    vx::Ref<vx::Animator> ringAnimator;
    bool isOpen = true;
    bool openAtAwake = true;               // isOpen as the scene made it
    vx::Ref<vx::AudioSource> clickSound;   // own object's, before the first frame
    vx::Ref<vx::Animator> buttonAnimator;  // own object's, before the first frame

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(vx::Collider& other) override;
};
