/*
 * The margin is worked out again every frame, so a changed screen size is picked up, but the
 * camera is refitted just when the margin really differs.
 */
#include "ball/HudClearance.h"

#include <cmath>

#include "platform/core/Application.h"

using namespace vx;

float HudClearance::TopMarginFor(float screenWidth, float screenHeight) const {
    if (!canvas || screenHeight <= 0.0f) return 0.0f;
    const float pixels = bandHeight * canvas->ScaleFor({screenWidth, screenHeight});
    // A band of 100 units at scale 2 on a screen 1000 pixels high gives 0.2 + 0.02 = 0.22; the cap
    // leaves at least half the height for the board.
    return std::min(0.5f, pixels / screenHeight + gap);
}

void HudClearance::Start() {
    Apply();
}

void HudClearance::LateUpdate() {
    Apply();
}

void HudClearance::Apply() {
    auto* frame = GetComponent<FrameBounds>();
    if (!frame) return;
    const float top =
        TopMarginFor(static_cast<float>(Screen::width), static_cast<float>(Screen::height));
    if (top <= 0.0f || std::fabs(top - frame->margins.top) < 1e-4f) return;
    frame->margins.top = top;
    frame->Refit();
}
