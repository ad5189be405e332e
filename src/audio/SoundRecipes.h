#pragma once
// The recipes of the game's sounds, registered with the sound bank by RegisterGameSounds.
#include "platform/audio/Instruments.h"

namespace sounds {
using vx::synth::Samples;

// One-shot effects and loops; each returns normalized samples.
Samples MakeRollingLoop();
Samples MakeWoodImpact();
Samples MakeClick();
Samples MakeError();
Samples MakeCoin();
Samples MakePowerup();
Samples MakeGoal();
Samples MakeSuccess();
Samples MakeWinJingle();
Samples MakeLose();
Samples MakePause();
Samples MakeCountInBeep();
Samples MakeCountInGo();
Samples MakeSplash();
Samples MakeSparkCrackle();
Samples MakeLaserHum();
Samples MakeBarrierHum();
Samples MakeGate();
Samples MakePlatform();
Samples MakeCannonShot();
Samples MakeExplosion();
Samples MakePuff();
Samples MakeFireworks();
Samples MakeCounterTick();
Samples MakeWhoosh();

// The main theme as stage 1 plays it; the others are its stages' arrangements (another key,
// tempo and band).
Samples MakeMainTheme();
Samples MakeMainThemeStage2();
Samples MakeMainThemeStage3();
Samples MakeMainThemeStage4();
Samples MainThemeFor(int stage);
Samples MakePowerTheme();

}  // namespace sounds
