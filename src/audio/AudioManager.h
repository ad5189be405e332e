#pragma once
// The level's music mix: while a power-up runs, the main theme is held louder and a little
// higher (it carries under the power-up theme until its fade stops it); otherwise it plays
// at the level volume and normal pitch. Runs after all other frame work, so these values
// win over PlayMusic's volume and over a running fade.
//
// A level starts at normal mixer pitch: slow motion left in a previous level ends there.
#include "platform/core/Component.h"

class AudioManager : public vx::Component {
public:
    static constexpr float kPowerupVolume = 0.35f;
    static constexpr float kPowerupPitch = 1.1225f;
    static constexpr float kLevelVolume = 0.15f;

    void Awake() override;
    void LateUpdate() override;
};
