/*
 * Small components that play or stop the AudioSource on their own object. Each looks its source up
 * in Start, so an operation called earlier finds none and does nothing. The sound switch is read
 * again at each call, and a missing GlobalSettings counts as sound off.
 */
#include "audio/SoundComponents.h"

#include "level/FallInHole.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"

using namespace vx;

namespace {
bool SoundOn() {
    GlobalSettings* gs = GlobalSettings::Instance();
    return gs && gs->isSoundEnabled;
}
}  // namespace

PlayButtonSoundFX::PlayButtonSoundFX() {
    // The exposed operation takes no argument, so it plays at normal pitch; code calls the method
    // with its own.
    ExposeOperation("PlaySoundFX", [this] { PlaySoundFX(1.0f); });
}

void PlayButtonSoundFX::Start() {
    audioSource = GetComponent<AudioSource>();
}

void PlayButtonSoundFX::PlaySoundFX(float pitch) {
    if (!SoundOn() || !audioSource) return;
    audioSource->SetPitch(pitch);
    audioSource->Play();
}

PlayAudioAnimEvent::PlayAudioAnimEvent() {
    ExposeOperation("PlayAudio", &PlayAudioAnimEvent::PlayAudio);
}

void PlayAudioAnimEvent::Start() {
    audiosource = GetComponent<AudioSource>();
}

void PlayAudioAnimEvent::PlayAudio() {
    FallInHole* level = FallInHole::Instance();
    // Without a level nothing counts as finished, so the sound also plays on screens outside
    // levels.
    if (SoundOn() && audiosource && !(level && level->levelFinished)) audiosource->Play();
}

StopSoundAnimEvent::StopSoundAnimEvent() {
    ExposeOperation("StopSoundFx", &StopSoundAnimEvent::StopSoundFx);
}

void StopSoundAnimEvent::Start() {
    soundFx = GetComponent<AudioSource>();
}

void StopSoundAnimEvent::StopSoundFx() {
    if (SoundOn() && soundFx) soundFx->Stop();
}

PlayAudioDelayed::PlayAudioDelayed() {
    ExposeField("delayTime", delayTime);
}

void PlayAudioDelayed::Start() {
    auto* source = GetComponent<AudioSource>();
    if (SoundOn() && source) source->PlayDelayed(delayTime);
}

void PlayMusicOnAwake::Start() {
    // Finds the settings by object name, inactive objects included, rather than through
    // GlobalSettings::Instance().
    globalSettings = SceneObject::FindIncludingInactive(ObjectNames::GlobalSettings);
    music = GetComponent<AudioSource>();
    GlobalSettings* gs = globalSettings ? globalSettings->GetComponent<GlobalSettings>() : nullptr;
    if (gs && gs->isSoundEnabled && music) music->PlayDelayed(kDelay);
}

FireworksAudioPlay::FireworksAudioPlay() {
    ExposeOperation("PlayExplosionAudio", &FireworksAudioPlay::PlayExplosionAudio);
}

void FireworksAudioPlay::Start() {
    audioSource = GetComponent<AudioSource>();
    // Sound off here means the repeat is never set up.
    if (SoundOn()) InvokeRepeating(&FireworksAudioPlay::PlayExplosionAudio, kFirstDelay, kInterval);
}

void FireworksAudioPlay::PlayExplosionAudio() {
    // Tested again at each burst: switching sound off silences a running show, and switching it on
    // again brings the bursts back, because the repeat keeps going.
    if (!SoundOn() || !audioSource) return;
    audioSource->SetPitch(Random::Range(0.3f, 0.8f));
    audioSource->volume = Random::Range(0.3f, 0.7f);
    audioSource->PlayOneShot(explosionClip);
}
