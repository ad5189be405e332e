#pragma once
// The game's one audio mixer. Every source of the game is routed through it; slow motion
// lowers its "MainPitch" so that music and effects slow down with the game. A level sets it
// back to 1 when it starts, so leaving a level in slow motion does not keep the low pitch.
#include "platform/audio/AudioSource.h"

namespace GameMixer {
inline constexpr const char* kMainPitch = "MainPitch";
vx::AudioMixer& Get();
// Routes a source through the mixer and returns it.
vx::AudioSource* Route(vx::AudioSource* source);
}  // namespace GameMixer
