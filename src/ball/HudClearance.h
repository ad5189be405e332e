#pragma once
// Keeps the board out from under the heads-up display's top bar: the camera's framing keeps
// the band's height (as the canvas scales it to this screen) plus a small gap free at the top
// of the view, on every screen shape. The band is measured whole, with room for the
// power-up chip, so the board does not move when the chip appears.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Framing.h"
#include "platform/ui/Canvas.h"

class HudClearance : public vx::Component {
public:
    vx::Ref<vx::Canvas> canvas;  // the canvas the band is on
    float bandHeight = 0.0f;     // the band's height in canvas units
    float gap = 0.02f;           // of the view's height, below the band

    // The top margin (a fraction of the screen's height) for a screen of that size.
    float TopMarginFor(float screenWidth, float screenHeight) const;

    void Start() override;
    void LateUpdate() override;

private:
    void Apply();
};
