#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioVoice.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace vx {

using namespace audio_detail;

// Every live source, so the end-of-frame pass can keep voices in step with fields that
// game code and tweens set directly (volume, mute, loop, the mixer's pitch).
struct AudioSourceSync {
    // Never destroyed: the engine may destroy its last sources after static destructors.
    static std::vector<AudioSource*>& Live() {
        static auto* live = new std::vector<AudioSource*>;
        return *live;
    }
    static void Hook() {
        static const bool hooked = [] {
            // After LateUpdate, where the game sets its final volumes for the frame.
            Engine::Get().AddHook(Phase::Render, 1000, [] {
                for (AudioSource* s : Live()) s->SyncOutput();
            });
            return true;
        }();
        (void)hooked;
    }
};

AudioSource::AudioSource() {
    AudioSourceSync::Hook();
    AudioSourceSync::Live().push_back(this);
}

AudioSource::~AudioSource() {
    StopVoices();
    auto& live = AudioSourceSync::Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

// A disabled source falls silent and forgets its place, so enabling it again starts over.
void AudioSource::OnDisable() {
    Stop();
}

float AudioSource::EffectivePitch() const {
    float p = pitch_;
    float main = 1.0f;
    if (outputMixer && outputMixer->GetFloat("MainPitch", main)) p *= main;
    return std::max(p, 0.0f);
}

double AudioSource::Elapsed() const {
    if (paused_) return pausedElapsed_;
    double since = Time::realtimeSinceStartup - startReal_;
    if (since < 0) return -1.0;  // still waiting for its delay
    return baseElapsed_ + since * rate_;
}

// Starts a new stretch of playback at the current pitch from where the clip is now.
void AudioSource::Rebase() {
    if (playing_ && !paused_ && Time::realtimeSinceStartup >= startReal_) {
        baseElapsed_ = Elapsed();
        startReal_ = Time::realtimeSinceStartup;
    }
    rate_ = EffectivePitch();
}

void AudioSource::SetPitch(float p) {
    pitch_ = p;
    Rebase();  // the stretch so far ran at the old pitch
}

void AudioSource::Play() {
    PlayDelayed(0.0f);
}

void AudioSource::PlayDelayed(float seconds) {
    if (!clip) return;
    playing_ = true;
    paused_ = false;
    baseElapsed_ = 0.0;
    startReal_ = Time::realtimeSinceStartup + std::max(seconds, 0.0f);
    rate_ = EffectivePitch();
    ++plays_;
    if (voice_) StopVoice(voice_);
    voice_ = 0;
    voicePending_ = true;
    if (seconds <= 0.0f) StartVoice();
}

void AudioSource::StartVoice() {
    voicePending_ = false;
    const float gain = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    voice_ = audio_detail::StartVoice(clip, time(), {gain, EffectivePitch(), loop}, false);
}

void AudioSource::PlayOneShot(const AudioClipPtr& c, float volumeScale) {
    if (!c) return;
    float p = std::max(EffectivePitch(), 0.01f);
    double now = Time::realtimeSinceStartup;
    shots_.erase(std::remove_if(shots_.begin(), shots_.end(),
                                [now](const OneShot& s) {
                                    if (s.endReal > now) return false;
                                    StopVoice(s.voice);
                                    return true;
                                }),
                 shots_.end());
    const float gain = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * std::max(volumeScale, 0.0f);
    OneShot shot{now + c->length / p, volumeScale, 0};
    shot.voice = audio_detail::StartVoice(c, 0.0f, {gain, EffectivePitch(), false}, true);
    shots_.push_back(shot);
    lastOneShot_ = c->name;
    ++oneShots_;
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    pausedElapsed_ = std::max(Elapsed(), 0.0);
    paused_ = true;
    PauseVoice(voice_, true);
}

void AudioSource::UnPause() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    baseElapsed_ = pausedElapsed_;
    startReal_ = Time::realtimeSinceStartup;
    rate_ = EffectivePitch();
    PauseVoice(voice_, false);
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    baseElapsed_ = pausedElapsed_ = 0.0;
    StopVoices();
    shots_.clear();
}

void AudioSource::StopVoices() {
    StopVoice(voice_);
    voice_ = 0;
    voicePending_ = false;
    for (OneShot& s : shots_) {
        StopVoice(s.voice);
        s.voice = 0;
    }
}

bool AudioSource::isPlaying() const {
    if (!playing_ || paused_ || !clip) return false;
    if (loop) return true;
    double e = Elapsed();
    return e < 0.0 || e < clip->length;  // a delayed start counts as playing
}

float AudioSource::time() const {
    if (!playing_ || !clip) return 0.0f;
    double e = std::max(Elapsed(), 0.0);
    if (loop && clip->length > 0) e = std::fmod(e, static_cast<double>(clip->length));
    return static_cast<float>(std::min(e, static_cast<double>(clip->length)));
}

int AudioSource::ActiveOneShots() const {
    return static_cast<int>(std::count_if(shots_.begin(), shots_.end(), [](const OneShot& s) {
        return s.endReal > Time::realtimeSinceStartup;
    }));
}

void AudioSource::SyncOutput() {
    // Most sources of a level are silent most of the time (and every one is listed).
    if (!playing_ && !voice_ && !voicePending_ && shots_.empty()) return;
    const double now = Time::realtimeSinceStartup;
    // A change of the mixer's pitch since the last frame starts a new stretch.
    if (playing_ && !paused_ && EffectivePitch() != rate_) Rebase();

    // The output was closed and opened again: pick the clip up where it is.
    if (voice_ && !VoiceAlive(voice_)) {
        voice_ = 0;
        voicePending_ = playing_;
    }
    const bool due = playing_ && !paused_ && now >= startReal_;
    const bool sounding = due && isPlaying();
    if (voicePending_ && sounding) {
        StartVoice();
    } else if (voice_ && due && !sounding) {
        StopVoice(voice_);  // the clip ended
        voice_ = 0;
    }
    const float pitch = EffectivePitch();
    const float gain = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (voice_) UpdateVoice(voice_, {gain, pitch, loop});

    shots_.erase(std::remove_if(
                     shots_.begin(), shots_.end(),
                     [&](const OneShot& s) {
                         if (s.endReal <= now) {
                             StopVoice(s.voice);
                             return true;
                         }
                         UpdateVoice(s.voice, {gain * std::max(s.volumeScale, 0.0f), pitch, false});
                         return false;
                     }),
                 shots_.end());
}

AudioSource::OutputState AudioSource::Output() const {
    OutputState out;
    VoiceInfo v = InspectVoice(voice_);
    out.voice = v.exists;
    out.playing = v.playing;
    out.paused = v.paused;
    out.looping = v.looping;
    out.gain = v.gain;
    out.pitch = v.pitch;
    for (const OneShot& s : shots_) out.oneShotVoices += InspectVoice(s.voice).exists;
    return out;
}

bool AudioMixer::SetFloat(const std::string& name, float value) {
    for (auto& [n, v] : params_)
        if (n == name) {
            v = value;
            return true;
        }
    params_.emplace_back(name, value);
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& value) const {
    for (auto& [n, v] : params_)
        if (n == name) {
            value = v;
            return true;
        }
    return false;
}

}  // namespace vx
