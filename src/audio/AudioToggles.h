#pragma once
// The music and sound switches of a level screen. On means muted. Both click through the
// level controller's click sound.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace vx {
class Toggle;
}

class MusicToggleButton : public vx::Component {
public:
    void Awake() override;
    void MusicToggleOnOff();

private:
    vx::Ref<vx::Toggle> musicToggle;
};

class SoundToggleButton : public vx::Component {
public:
    void Start() override;
    void SoundToggleOnOff();

private:
    vx::Ref<vx::Toggle> soundToggle;
};
