#pragma once
// A band of light that sweeps across an image now and then (highlighted buttons). Enabled
// is on, disabled is off; Play() starts a sweep from the start. It runs in real time.
//
// The drawer adds, over the image's pixels (scaled by their alpha), color.rgb x color.a x
// intensity, where for a point at (x, y) across the image (0..1 each way):
//   t         = x + (y - 0.5) * tan(angle)          (the band leans by angle degrees)
//   centre    = -width + location() * (1 + 2 * width)
//   intensity = smoothstep(0, 1, 1 - |t - centre| / (width / 2)) while sweeping, else 0.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace vx {

class ShineEffect : public Component {
public:
    float duration = 0.9f;  // seconds of one sweep
    float interval = 2.5f;  // seconds between sweeps when looping
    float width = 0.3f;     // band width across the image, 0..1
    float angle = 20.0f;    // degrees the band leans from vertical
    Color color = Color(1, 1, 1, 0.6f);
    bool loop = true;
    bool playOnEnable = true;

    // Starts a sweep from its start.
    void Play();
    void Stop();
    bool playing() const { return playing_; }
    // 0 at the start of a sweep, 1 at its end.
    float location() const { return location_; }
    // A sweep is over the image now.
    bool sweeping() const { return isActiveAndEnabled() && playing_ && inSweep_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool playing_ = false;
    bool inSweep_ = false;
    float clock_ = 0;  // seconds since the sweep started
    float location_ = 0;
};

}  // namespace vx
