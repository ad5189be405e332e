#pragma once
// Draws a UI draw list into a picture on the CPU: headless screenshots of UI states (the
// scenario runner's screenshot-ui) and a reference for what the GPU drawer should show.
// Straight-alpha "over" blending, bilinear sampling, the shine band, clipping rectangles.
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"
#include "platform/ui/UIDrawList.h"

namespace vx {

// A width x height picture (rows from the top) of the list over `background`.
Sprite RasterizeUI(const UIDrawList& list, int width, int height,
                   Color background = Color(0.06f, 0.07f, 0.12f, 1));

// Lays out every canvas and draws it at the current Screen size.
Sprite CaptureUI(Color background = Color(0.06f, 0.07f, 0.12f, 1));

}  // namespace vx
