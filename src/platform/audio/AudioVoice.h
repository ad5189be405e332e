#pragma once
// Voices: the OpenAL sources behind audio sources. Internal to the audio module.
// A voice id stays valid until the voice is stopped or taken for another sound; a stale
// id is ignored by every call.
#include <cstdint>

#include "platform/audio/AudioClip.h"

namespace vx::audio_detail {

using VoiceId = uint32_t;  // 0: none

struct VoiceParams {
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

// Starts a clip `offset` seconds in. A source's own clip gets a voice of its own; a
// one-shot takes one of a small pool, the oldest when all are busy. 0 when the clip has no
// samples or there is no output.
VoiceId StartVoice(const AudioClipPtr& clip, float offset, const VoiceParams& params, bool oneShot);
void UpdateVoice(VoiceId id, const VoiceParams& params);
void PauseVoice(VoiceId id, bool paused);
void StopVoice(VoiceId id);
// False once the voice was stopped, taken for another sound or the output closed.
bool VoiceAlive(VoiceId id);

struct VoiceInfo {
    bool exists = false;
    bool playing = false;  // OpenAL's state is playing
    bool paused = false;
    bool looping = false;
    float gain = 0.0f;
    float pitch = 0.0f;
};
VoiceInfo InspectVoice(VoiceId id);

}  // namespace vx::audio_detail
