#pragma once
// Plays clips. Playback state follows the engine's real-time clock (scaled by pitch), so
// isPlaying is right in headless runs and tests whether or not a sound device exists.
// What is heard comes from the sound output (AudioOutput.h): a playing source with a clip
// that has samples holds a voice, kept in step with its volume, mute, pitch (times its
// mixer's "MainPitch"), loop, pause and stop at the end of every frame. One-shots take
// voices of their own. A source whose object or component is disabled stops, as does a
// destroyed one; playOnAwake plays it each time it is enabled.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace vx {

class AudioMixer;

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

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

    // What the sound output does for this source's own clip (tests, diagnostics).
    struct OutputState {
        bool voice = false;    // holds a voice
        bool playing = false;  // the voice is sounding
        bool paused = false;
        bool looping = false;
        float gain = 0.0f;
        float pitch = 0.0f;
        int oneShotVoices = 0;
    };
    OutputState Output() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct AudioSourceSync;
    double Elapsed() const;  // clip seconds played since Play
    float EffectivePitch() const;
    void Rebase();
    void StartVoice();
    void StopVoices();
    void SyncOutput();  // end of frame: bring the voices in line with the logical state

    float pitch_ = 1.0f;
    bool playing_ = false;
    bool paused_ = false;
    double startReal_ = 0.0;    // real time at which the clip starts (after a delay)
    double baseElapsed_ = 0.0;  // clip seconds before the last rebase
    double pausedElapsed_ = 0.0;
    float rate_ = 1.0f;  // clip seconds per real second since startReal_
    uint32_t voice_ = 0;
    bool voicePending_ = false;  // to start once a delay is over
    struct OneShot {
        double endReal;
        float volumeScale = 1.0f;
        uint32_t voice = 0;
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
