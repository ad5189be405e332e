#pragma once
// What every mechanism shares: the sound switch, the ball's tag, the animation triggers the
// switches send, and the level controller's stop flags.
#include <string_view>

#include "level/FallInHole.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"

namespace mechanisms {

inline constexpr std::string_view kPlayerTag = Tags::Player;
inline constexpr std::string_view kGoalAttractorTag = Tags::HoleAttractorMeta;

// Animation triggers sent to platforms, gates, buttons and their ring lights.
inline constexpr std::string_view kOpen = "Open";
inline constexpr std::string_view kClose = "Close";
inline constexpr std::string_view kReset = "Reset";
inline constexpr std::string_view kResetOpen = "ResetOpen";
inline constexpr std::string_view kSlow = "Slow";

inline bool SoundOn() {
    GlobalSettings* gs = GlobalSettings::Instance();
    return gs && gs->isSoundEnabled;
}

inline bool IsPlayer(const vx::Collider& other) {
    return other.CompareTag(kPlayerTag);
}

// A trigger to an animator that may be missing (an optional ring light, a gate left out).
inline void Send(const vx::Ref<vx::Animator>& animator, std::string_view trigger) {
    if (animator) animator->SetTrigger(trigger);
}

// Plays a source from its start, when sound is on and the source exists.
inline void PlayFx(const vx::Ref<vx::AudioSource>& source) {
    if (SoundOn() && source) source->Play();
}

// Stop, set the pitch, play: how the gate and platform sounds restart at another pitch.
inline void RestartFx(const vx::Ref<vx::AudioSource>& source, float pitch) {
    if (!SoundOn() || !source) return;
    source->Stop();
    source->SetPitch(pitch);
    source->Play();
}

// The level is paused, fallen or cleared: hazards stand still.
inline bool LevelHalted() {
    FallInHole* level = FallInHole::Instance();
    return level && (level->gameIsPaused || level->restart || level->levelFinished);
}

}  // namespace mechanisms
