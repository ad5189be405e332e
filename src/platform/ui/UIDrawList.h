#pragma once
// What the drawer needs to draw every canvas: triangles in screen pixels (origin lower
// left) with colours that already include tints and CanvasGroup alphas, grouped in items
// in draw order (first item at the bottom). Each item says what its triangles sample and
// the clipping rectangle of any RectMask2D above it (a scroll view's viewport).
//
//   const UIDrawList& list = BuildUIDrawList();   // after the render-phase layout
//   for (const UIDrawItem& it : list.items) {
//       bind(it.texture == UITextureKind::Sprite ? it.sprite : ...);   // GlyphAtlas: coverage
//       scissor(it.clipped ? it.clipRect : whole screen);
//       draw(list.vertices, list.indices, it.firstIndex, it.indexCount);
//       if (it.shine.active) ... see ShineEffect.h
//   }
//
// Texture coordinates run u right, v down from the top row, 0..1, for sprites and for the
// glyph atlas alike (GlyphAtlas::Get(); re-upload when its version changes). Texts are
// snapped to whole pixels when not rotated, so glyphs map texel to pixel.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIMesh.h"

namespace vx {

class Canvas;
class SceneObject;

struct UIShine {
    bool active = false;
    float location = 0;  // see ShineEffect.h for the formula
    float width = 0.3f;
    float angle = 20;
    Color color = Color(1, 1, 1, 0.6f);
};

struct UIDrawItem {
    SceneObject* object = nullptr;
    const Graphic* graphic = nullptr;
    const Canvas* canvas = nullptr;  // the canvas the item draws with
    bool cameraSpace = false;        // drawn with the canvas's camera, under overlays
    int sortingOrder = 0;
    std::array<Vector2, 4> corners;  // the graphic's rectangle: lower left, upper left,
                                     // upper right, lower right (screen pixels)
    Rect screenRect;                 // their bounds
    Color color;                     // colour x tint x group alpha (also in the vertices)
    UITextureKind texture = UITextureKind::None;
    SpritePtr sprite;  // when texture is Sprite
    bool clipped = false;
    Rect clipRect;  // screen pixels
    UIShine shine;
    uint32_t firstVertex = 0, vertexCount = 0;
    uint32_t firstIndex = 0, indexCount = 0;  // into indices; indices address vertices directly
};

struct UIDrawList {
    int screenWidth = 0, screenHeight = 0;
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UIDrawItem> items;
    uint64_t glyphAtlasVersion = 0;
};

// Walks every active canvas now (without laying out again) and fills the list, which stays
// valid until the next call.
const UIDrawList& BuildUIDrawList();

}  // namespace vx
