#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"

namespace vx {

void AudioSource::Awake() {
    if (playOnAwake) Play();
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
    return baseElapsed_ + since * EffectivePitch();
}

void AudioSource::SetPitch(float p) {
    if (playing_ && !paused_ && Time::realtimeSinceStartup >= startReal_) {
        baseElapsed_ = Elapsed();
        startReal_ = Time::realtimeSinceStartup;
    }
    pitch_ = p;
}

void AudioSource::Play() { PlayDelayed(0.0f); }

void AudioSource::PlayDelayed(float seconds) {
    if (!clip) return;
    playing_ = true;
    paused_ = false;
    baseElapsed_ = 0.0;
    startReal_ = Time::realtimeSinceStartup + std::max(seconds, 0.0f);
    ++plays_;
}

void AudioSource::PlayOneShot(const AudioClipPtr& c, float) {
    if (!c) return;
    float p = std::max(EffectivePitch(), 0.01f);
    double now = Time::realtimeSinceStartup;
    shots_.erase(std::remove_if(shots_.begin(), shots_.end(),
                                [now](const OneShot& s) { return s.endReal <= now; }),
                 shots_.end());
    shots_.push_back({Time::realtimeSinceStartup + c->length / p});
    lastOneShot_ = c->name;
    ++oneShots_;
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    pausedElapsed_ = std::max(Elapsed(), 0.0);
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    baseElapsed_ = pausedElapsed_;
    startReal_ = Time::realtimeSinceStartup;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    baseElapsed_ = pausedElapsed_ = 0.0;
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
