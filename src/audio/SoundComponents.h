#pragma once
// Small sound components that designers attach to objects. Each plays only while
// GlobalSettings.isSoundEnabled is true, tested right before it plays.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace vx {
class AudioSource;
}

// Plays its own source at a pitch the caller gives (button animations).
class PlayButtonSoundFX : public vx::Component {
public:
    PlayButtonSoundFX();
    void Start() override;
    void PlaySoundFX(float pitch);

private:
    vx::Ref<vx::AudioSource> audioSource;
};

// An animation event plays its own source, unless the level is finished.
class PlayAudioAnimEvent : public vx::Component {
public:
    PlayAudioAnimEvent();
    void Start() override;
    void PlayAudio();

private:
    vx::Ref<vx::AudioSource> audiosource;
};

// An animation event stops its own source.
class StopSoundAnimEvent : public vx::Component {
public:
    StopSoundAnimEvent();
    void Start() override;
    void StopSoundFx();

private:
    vx::Ref<vx::AudioSource> soundFx;
};

// Plays its own source once, delayTime seconds after its first frame.
class PlayAudioDelayed : public vx::Component {
public:
    float delayTime = 0.0f;
    PlayAudioDelayed();
    void Start() override;
};

// Plays its own source 1.2 s after its first frame. Follows the sound switch (not the music
// switch): it is a jingle of a screen, not the music.
class PlayMusicOnAwake : public vx::Component {
public:
    static constexpr float kDelay = 1.2f;
    void Start() override;

private:
    vx::Ref<vx::AudioSource> music;
    vx::Ref<vx::SceneObject> globalSettings;
};

// Random explosions for fireworks: 3 s after its first frame, then every 2 s of game time,
// each over whatever the source plays. Decided once: with sound off when the fireworks
// start, they stay silent even if sound comes back on.
class FireworksAudioPlay : public vx::Component {
public:
    static constexpr float kFirstDelay = 3.0f;
    static constexpr float kInterval = 2.0f;
    vx::AudioClipPtr explosionClip;
    FireworksAudioPlay();
    void Start() override;
    void PlayExplosionAudio();

private:
    vx::Ref<vx::AudioSource> audioSource;
};
