#pragma once
// Keeps a stretched UI rectangle clear of the banner advert at the bottom of the screen and
// of the parts of the screen outside its safe area (notches, rounded corners), so the
// menus' bars are never under either. Follows the banner as it comes and goes.
#include "platform/core/Component.h"

class BannerInset : public vx::Component {
public:
    // Extra room kept free at each edge, canvas units.
    float extraBottom = 0.0f;
    float extraTop = 0.0f;

    void Awake() override { Apply(); }
    void LateUpdate() override { Apply(); }

    // The banner's height on screen now, in pixels (0 while none shows).
    static float BannerPixels();

private:
    void Apply();
};
