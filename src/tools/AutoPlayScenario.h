#pragma once
// The scenario command `autoplay [SECONDS]`: the automated player takes over the level on
// screen (from wherever its count-in or play stands) and the line passes once it cleared the
// level; a fall, no route or SECONDS of real time (default 120) without a clear fail it. The
// player goes straight for the goal: it does not detour for coins.
namespace AutoPlay {

void RegisterScenarioCommand();

}  // namespace AutoPlay
