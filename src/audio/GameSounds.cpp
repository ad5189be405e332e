/*
 * Fills the sound bank from a table that pairs each sound's name with the function that makes its
 * samples and with its loop and music flags. Other code asks for sounds by these names, so a
 * renamed row has to be renamed there too.
 */
#include "audio/GameSounds.h"

#include "audio/SoundRecipes.h"
#include "platform/audio/SoundBank.h"

void RegisterGameSounds() {
    using vx::SoundBank;
    using namespace sounds;
    // The effects marked as loops are the ones whose recipes end in FoldLoop rather than Finish.
    // The stage rows must match MusicManager::MainThemeOf, which appends the number for stages 2
    // to 4 and uses plain "music_main" for stage 1.
    static const struct {
        const char* name;
        SoundBank::Recipe make;
        bool loop;
        bool music;
    } kRecipes[] = {
        {"rolling_loop", MakeRollingLoop, true, false},
        {"wood_impact", MakeWoodImpact, false, false},
        {"click", MakeClick, false, false},
        {"error", MakeError, false, false},
        {"coin", MakeCoin, false, false},
        {"powerup", MakePowerup, false, false},
        {"goal", MakeGoal, false, false},
        {"success", MakeSuccess, false, false},
        {"win_jingle", MakeWinJingle, false, false},
        {"lose", MakeLose, false, false},
        {"pause", MakePause, false, false},
        {"countin_beep", MakeCountInBeep, false, false},
        {"countin_go", MakeCountInGo, false, false},
        {"splash", MakeSplash, false, false},
        {"spark_crackle", MakeSparkCrackle, true, false},
        {"laser_hum", MakeLaserHum, true, false},
        {"barrier_hum", MakeBarrierHum, true, false},
        {"gate", MakeGate, false, false},
        {"platform", MakePlatform, false, false},
        {"cannon_shot", MakeCannonShot, false, false},
        {"explosion", MakeExplosion, false, false},
        {"puff", MakePuff, false, false},
        {"fireworks", MakeFireworks, false, false},
        {"counter_tick", MakeCounterTick, false, false},
        {"whoosh", MakeWhoosh, false, false},
        {"music_main", MakeMainTheme, true, true},
        {"music_main_stage2", MakeMainThemeStage2, true, true},
        {"music_main_stage3", MakeMainThemeStage3, true, true},
        {"music_main_stage4", MakeMainThemeStage4, true, true},
        {"music_power", MakePowerTheme, true, true},
    };
    static bool done = false;
    if (done) return;
    // Set before the loop, so a nested call returns at once too.
    done = true;
    for (const auto& r : kRecipes) SoundBank::Register(r.name, r.make, r.loop, r.music);
}
