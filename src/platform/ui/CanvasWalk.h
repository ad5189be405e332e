#pragma once
// The order canvases draw in, shared by the draw list and pointer rays: canvases by render
// mode (camera canvases under overlays), sortingOrder, then creation; inside a canvas,
// parents before children and earlier siblings before later ones. Later is on top.
#include <functional>

#include "platform/core/Math.h"

namespace vx {

class Canvas;
class Graphic;

struct GraphicVisit {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the canvas the graphic draws with (a nested one, or the root)
    Matrix4 matrix{1.0f};      // the graphic's own space (canvas units) to screen pixels
    Rect rect;                 // the graphic's rectangle in its own space
    float alpha = 1;           // CanvasGroup alphas multiplied
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip;  // screen pixels, when clipped (RectMask2D above)
    int sortingOrder = 0;
};

// Visits every enabled graphic on an active object of every active canvas, bottom first.
void WalkGraphics(const std::function<void(const GraphicVisit&)>& fn);

}  // namespace vx
