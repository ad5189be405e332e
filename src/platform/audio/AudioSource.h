#pragma once
// Plays clips. Playback state follows the engine's real-time clock (scaled by pitch), so
// isPlaying is right in headless runs and tests whether or not a sound device exists.
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace vx {

class AudioMixer;

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    float volume = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    AudioMixer* outputMixer = nullptr;  // its "MainPitch" multiplies this source's pitch

    float pitch() const { return pitch_; }
    void SetPitch(float p);

    void Play();
    void PlayDelayed(float seconds);
    // Plays a clip over whatever plays now, without changing the source's own clip.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    void Pause();
    void UnPause();
    void Stop();
    bool isPlaying() const;
    float time() const;  // seconds into the clip

    // One-shots still sounding (for tests and the mixer).
    int ActiveOneShots() const;
    const std::string& LastOneShotName() const { return lastOneShot_; }
    int OneShotCount() const { return oneShots_; }
    int PlayCount() const { return plays_; }

    void Awake() override;

private:
    double Elapsed() const;  // clip seconds played since Play, at the current pitch
    float EffectivePitch() const;

    float pitch_ = 1.0f;
    bool playing_ = false;
    bool paused_ = false;
    double startReal_ = 0.0;    // real time at which the clip starts (after a delay)
    double baseElapsed_ = 0.0;  // clip seconds before the last rebase
    double pausedElapsed_ = 0.0;
    struct OneShot {
        double endReal;
    };
    std::vector<OneShot> shots_;
    std::string lastOneShot_;
    int oneShots_ = 0;
    int plays_ = 0;
};

// A mixer with named float parameters; "MainPitch" scales the pitch of the sources
// routed through it.
class AudioMixer {
public:
    bool SetFloat(const std::string& name, float value);
    bool GetFloat(const std::string& name, float& value) const;

private:
    std::vector<std::pair<std::string, float>> params_{{"MainPitch", 1.0f}};
};

}  // namespace vx
