#pragma once
// Every sound of the game, synthesized in code: effects, jingles and the two music loops.
// The same name gives the same samples on every run (noise is seeded from the name).
//
// Effects:  rolling_loop (loop), wood_impact, click, error, coin, powerup, goal (the
//           "tuturin" of the goal), success, win_jingle, lose, pause, countin_beep ("3",
//           "2"), countin_go ("1"), splash, spark_crackle (loop), laser_hum (loop),
//           barrier_hum (loop), gate, platform, cannon_shot, explosion, puff, fireworks,
//           counter_tick, whoosh.
// Music:    music_main (the menus and levels), music_power (the faster power-up theme);
//           both loop without a seam.

// Registers every recipe with the sound bank; calling it again changes nothing.
void RegisterGameSounds();
