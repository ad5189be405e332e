/*
 * Rebuilds the frame's UI as one shared vertex and index list plus one item per visible graphic.
 * Each visited graphic fills a scratch mesh in its own space, which is transformed to the screen
 * and appended, with its clip, tint and shine stored in the item. Text coordinates stay in atlas
 * texels until the walk ends, because shaping later labels can still grow the atlas.
 */
#include "platform/ui/UIDrawList.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasWalk.h"
#include "platform/ui/Font.h"
#include "platform/ui/ShineEffect.h"

namespace vx {

const UIDrawList& BuildUIDrawList() {
    // Static, so the vectors keep their capacity between frames. The next call overwrites the list
    // behind the returned reference.
    static UIDrawList list;
    list.vertices.clear();
    list.indices.clear();
    list.items.clear();
    list.screenWidth = Screen::width;
    list.screenHeight = Screen::height;
    std::vector<size_t> glyphItems;
    UIMesh mesh;
    WalkGraphics([&](const GraphicVisit& v) {
        const Graphic* g = v.graphic;
        Color tint = g->tint();
        Color multiplier(tint.r, tint.g, tint.b, tint.a * v.alpha);
        if (multiplier.a <= 0.0f) return;
        mesh.Clear();
        g->PopulateMesh(mesh, v.rect, multiplier, v.canvas ? v.canvas->scaleFactor() : 1.0f);
        if (mesh.indices.empty()) return;

        UIDrawItem it;
        it.object = g->sceneObject();
        it.graphic = g;
        it.canvas = v.canvas;
        it.cameraSpace =
            v.canvas && v.canvas->rootCanvas()->renderMode == RenderMode::ScreenSpaceCamera;
        it.sortingOrder = v.sortingOrder;
        const Rect& r = v.rect;
        Vector2 local[4] = {{r.x, r.y},
                            {r.x, r.y + r.height},
                            {r.x + r.width, r.y + r.height},
                            {r.x + r.width, r.y}};
        // Starts inverted so the first corner sets both bounds. For a turned graphic the result is
        // the upright box around its four corners.
        Vector2 lo(1e30f), hi(-1e30f);
        for (int i = 0; i < 4; ++i) {
            it.corners[i] = Vector2(v.matrix * Vector4(local[i], 0, 1));
            lo = glm::min(lo, it.corners[i]);
            hi = glm::max(hi, it.corners[i]);
        }
        it.screenRect = Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        it.color = ColorMul(g->color, multiplier);
        it.texture = g->textureKind();
        it.sprite = g->textureSprite();
        it.clipped = v.clipped;
        it.clipRect = v.clip;
        if (auto* shine = g->sceneObject()->GetComponent<ShineEffect>();
            shine && shine->sweeping()) {
            it.shine.active = true;
            it.shine.location = shine->location();
            it.shine.width = shine->width;
            it.shine.angle = shine->angle;
            it.shine.color = shine->color;
            it.shine.color.a *= multiplier.a;
        }

        // Texts land on whole pixels unless turned or slanted by their transforms.
        Vector2 snap(0, 0);
        const Matrix4& m = v.matrix;
        if (it.texture == UITextureKind::GlyphAtlas && std::fabs(m[0][1]) < 1e-6f &&
            std::fabs(m[1][0]) < 1e-6f) {
            // The whole label moves by one offset, which keeps its glyph spacing: an origin at
            // (10.3, 5.6) gives a snap of (-0.3, 0.4).
            Vector2 origin(m * Vector4(r.x, r.y, 0, 1));
            snap = Vector2(std::round(origin.x), std::round(origin.y)) - origin;
        }
        it.firstVertex = static_cast<uint32_t>(list.vertices.size());
        it.vertexCount = static_cast<uint32_t>(mesh.vertices.size());
        it.firstIndex = static_cast<uint32_t>(list.indices.size());
        it.indexCount = static_cast<uint32_t>(mesh.indices.size());
        for (UIVertex vx : mesh.vertices) {
            vx.position = Vector2(m * Vector4(vx.position, 0, 1)) + snap;
            list.vertices.push_back(vx);
        }
        // Mesh indices start at 0 for each graphic, so they are shifted to its place in the shared
        // list: with firstVertex 8, index 2 becomes 10.
        for (uint32_t idx : mesh.indices) list.indices.push_back(idx + it.firstVertex);
        // Positions are stored rather than pointers, since list.items may reallocate as it grows.
        if (it.texture == UITextureKind::GlyphAtlas) glyphItems.push_back(list.items.size());
        list.items.push_back(std::move(it));
    });
    // Glyph coordinates came in atlas texels: now that the atlas holds every glyph of this
    // frame, make them 0..1.
    const GlyphAtlas& atlas = GlyphAtlas::Get();
    const float aw = static_cast<float>(atlas.width()), ah = static_cast<float>(atlas.height());
    // Only text items are converted; sprite coordinates stay as their graphics wrote them. In an
    // atlas 512 wide, texel 64 becomes 0.125.
    for (size_t i : glyphItems) {
        const UIDrawItem& it = list.items[i];
        for (uint32_t k = 0; k < it.vertexCount; ++k) {
            UIVertex& v = list.vertices[it.firstVertex + k];
            v.uv = Vector2(v.uv.x / aw, v.uv.y / ah);
        }
    }
    list.glyphAtlasVersion = atlas.version();
    return list;
}

}  // namespace vx
