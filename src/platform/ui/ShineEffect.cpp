/*
 * Moves a sweep position from 0 to 1 on an unscaled clock, then either stops or holds it at 1 for
 * the interval before looping.
 */
#include "platform/ui/ShineEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"

namespace vx {

void ShineEffect::Play() {
    playing_ = true;
    inSweep_ = true;
    clock_ = 0;
    location_ = 0;
}

void ShineEffect::Stop() {
    playing_ = false;
    inSweep_ = false;
    location_ = 0;
}

void ShineEffect::OnEnable() {
    if (playOnEnable) Play();
}

void ShineEffect::OnDisable() {
    inSweep_ = false;
}

void ShineEffect::Update() {
    if (!playing_) return;
    clock_ += Time::unscaledDeltaTime;
    float d = duration > 0 ? duration : 0.001f;
    if (clock_ < d) {
        inSweep_ = true;
        location_ = clock_ / d;
        return;
    }
    if (!loop) {
        Stop();
        return;
    }
    float cycle = d + std::max(0.0f, interval);
    if (clock_ >= cycle) {
        // The remainder is kept so that a late frame does not shift the rhythm: with the defaults
        // a cycle is 3.4 s, and a clock of 3.5 resumes at 0.1, a location of about 0.11.
        clock_ = std::fmod(clock_, cycle);
        inSweep_ = clock_ < d;
        location_ = inSweep_ ? clock_ / d : 1.0f;
        return;
    }
    inSweep_ = false;
    location_ = 1.0f;
}

}  // namespace vx
