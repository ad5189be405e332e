/*
 * Puts the mixer's main pitch back to 1 on waking, then in every late update writes the main
 * theme's volume and pitch from the level's power-up flag, unless music is off.
 */
#include "audio/AudioManager.h"

#include "audio/GameMixer.h"
#include "audio/MusicManager.h"
#include "level/FallInHole.h"
#include "settings/GlobalSettings.h"

void AudioManager::Awake() {
    GameMixer::Get().SetFloat(GameMixer::kMainPitch, 1.0f);
}

void AudioManager::LateUpdate() {
    GlobalSettings* gs = GlobalSettings::Instance();
    MusicManager* mm = MusicManager::Instance();
    if (!gs || !gs->isMusicEnabled || !mm || !mm->mainMusicTheme) return;
    FallInHole* level = FallInHole::Instance();
    // Without a level the power-up counts as off.
    const bool powerup = level && level->isPowerupActive;
    mm->mainMusicTheme->volume = powerup ? kPowerupVolume : kLevelVolume;
    mm->mainMusicTheme->SetPitch(powerup ? kPowerupPitch : 1.0f);
}
