/*
 * Binds two switches to the saved audio settings. On waking or starting, each shows the inverse of
 * its enabled flag; when flipped, it writes the preference (0 muted, 1 audible) and the live flag
 * in GlobalSettings. The music switch then fades out or restarts the theme through MusicManager.
 */
#include "audio/AudioToggles.h"

#include "audio/MusicManager.h"
#include "level/FallInHole.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Toggle.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"

using namespace vx;

namespace {
void LevelClick() {
    if (FallInHole* level = FallInHole::Instance()) level->PlayClickSound();
}
}  // namespace

void MusicToggleButton::Awake() {
    ExposeOperation("MusicToggleOnOff", &MusicToggleButton::MusicToggleOnOff);
    musicToggle = GetComponent<Toggle>();
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!musicToggle || !gs) return;
    // Set before the listeners: showing the saved state is not a change by the player.
    musicToggle->SetIsOnWithoutNotify(!gs->isMusicEnabled);
    // The handler ignores the bool it is given and reads isOn() itself, so the exposed operation
    // can share it.
    musicToggle->onValueChanged.AddSceneListener([this](bool) { MusicToggleOnOff(); });
    musicToggle->onClick.AddSceneListener(LevelClick);
}

void MusicToggleButton::MusicToggleOnOff() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!musicToggle || !gs) return;
    MusicManager* mm = MusicManager::Instance();
    if (musicToggle->isOn()) {
        PreferenceStore::Instance().SetInt(SavedKeys::Music, 0);
        gs->isMusicEnabled = false;
        if (mm) mm->StopMusic();
    } else {
        PreferenceStore::Instance().SetInt(SavedKeys::Music, 1);
        // Must come before PlayMusic, which does nothing while the flag is false.
        gs->isMusicEnabled = true;
        if (mm) mm->PlayMusic();
    }
}

void SoundToggleButton::Start() {
    ExposeOperation("SoundToggleOnOff", &SoundToggleButton::SoundToggleOnOff);
    soundToggle = GetComponent<Toggle>();
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!soundToggle || !gs) return;
    soundToggle->SetIsOnWithoutNotify(!gs->isSoundEnabled);
    soundToggle->onValueChanged.AddSceneListener([this](bool) { SoundToggleOnOff(); });
}

void SoundToggleButton::SoundToggleOnOff() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!soundToggle || !gs) return;
    if (!soundToggle->isOn()) {
        PreferenceStore::Instance().SetInt(SavedKeys::Sound, 1);
        gs->isSoundEnabled = true;
        // Clicks only on the way to audible; the muting branch stays silent. The music switch
        // clicks through onClick instead, whichever way it goes.
        LevelClick();
    } else {
        PreferenceStore::Instance().SetInt(SavedKeys::Sound, 0);
        gs->isSoundEnabled = false;
    }
}
