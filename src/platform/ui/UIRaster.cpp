/*
 * Paints a draw list into a float buffer on the CPU, item by item from the bottom up, and turns
 * the result into an 8-bit sprite. CaptureUI lays the canvases out, builds the list and passes it
 * to RasterizeUI, which tests pixel centres against triangles with Edge, reads textures with
 * Sample and adds the band from ShineAt. Colours stay premultiplied in the buffer until the last
 * step, so sampling and blending have to keep that form. Buffer rows count up from the bottom,
 * while sprite rows count down from the top.
 */
#include "platform/ui/UIRaster.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"

namespace vx {
namespace {

struct Texture {
    const uint8_t* pixels = nullptr;
    int w = 0, h = 0;
    int channels = 4;  // 4: RGBA sprite, 1: coverage
};

// Premultiplied bilinear sample at uv (v down from the top).
Vector4 Sample(const Texture& t, Vector2 uv) {
    // No texture means white, so an untextured item shows its plain vertex colour. A sprite with
    // no pixels ends up here too.
    if (!t.pixels || t.w <= 0 || t.h <= 0) return Vector4(1, 1, 1, 1);
    // Texel centres lie at half positions, hence the 0.5. With width 4, u 0.5 gives 1.5: texels 1
    // and 2 mix equally.
    float fx = uv.x * t.w - 0.5f, fy = uv.y * t.h - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float ax = fx - x0, ay = fy - y0;
    auto texel = [&](int x, int y) {
        // Neighbours past the border repeat the edge texel, so the filter never reads outside the
        // pixel array.
        x = std::clamp(x, 0, t.w - 1);
        y = std::clamp(y, 0, t.h - 1);
        if (t.channels == 1) {
            float a = t.pixels[static_cast<size_t>(y) * t.w + x] / 255.0f;
            return Vector4(a, a, a, a);
        }
        const uint8_t* p = &t.pixels[(static_cast<size_t>(y) * t.w + x) * 4];
        float a = p[3] / 255.0f;
        return Vector4(p[0] / 255.0f * a, p[1] / 255.0f * a, p[2] / 255.0f * a, a);
    };
    Vector4 top = glm::mix(texel(x0, y0), texel(x0 + 1, y0), ax);
    Vector4 bottom = glm::mix(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), ax);
    return glm::mix(top, bottom, ay);
}

// Strength of the band at a point, 0 to 1 with smoothstep edges. The centre runs from -width to 1
// + width: with width 0.3, location 0.5 puts it at -0.3 + 0.5 * 1.6 = 0.5, and the band fades to
// nothing 0.15 to either side.
float ShineAt(const UIShine& s, Vector2 local) {
    if (!s.active) return 0;
    float t = local.x + (local.y - 0.5f) * std::tan(s.angle * Mathf::Deg2Rad);
    float centre = -s.width + s.location * (1 + 2 * s.width);
    float k = Mathf::Clamp01(1 - std::fabs(t - centre) / (s.width * 0.5f));
    return k * k * (3 - 2 * k);
}

// Twice the signed area of a, b, p: positive when p lies left of the line from a to b, with y up.
float Edge(Vector2 a, Vector2 b, Vector2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

Sprite RasterizeUI(const UIDrawList& list, int W, int H, Color bg) {
    std::vector<Vector4> px(static_cast<size_t>(W) * H,
                            Vector4(bg.r * bg.a, bg.g * bg.a, bg.b * bg.a, bg.a));
    const GlyphAtlas& atlas = GlyphAtlas::Get();
    for (const UIDrawItem& it : list.items) {
        Texture tex;
        if (it.texture == UITextureKind::Sprite && it.sprite && !it.sprite->pixels.empty()) {
            tex = {it.sprite->pixels.data(), it.sprite->width, it.sprite->height, 4};
        } else if (it.texture == UITextureKind::GlyphAtlas) {
            tex = {atlas.pixels().data(), atlas.width(), atlas.height(), 1};
        }
        float cx0 = 0, cy0 = 0, cx1 = float(W), cy1 = float(H);
        // The clip can only shrink the screen rectangle. A clip wholly off screen leaves an empty
        // range, and the item draws nothing.
        if (it.clipped) {
            cx0 = std::max(cx0, it.clipRect.x);
            cy0 = std::max(cy0, it.clipRect.y);
            cx1 = std::min(cx1, it.clipRect.x + it.clipRect.width);
            cy1 = std::min(cy1, it.clipRect.y + it.clipRect.height);
        }
        for (uint32_t k = 0; k + 2 < it.indexCount; k += 3) {
            const UIVertex* v[3] = {&list.vertices[list.indices[it.firstIndex + k]],
                                    &list.vertices[list.indices[it.firstIndex + k + 1]],
                                    &list.vertices[list.indices[it.firstIndex + k + 2]]};
            Vector2 a = v[0]->position, b = v[1]->position, c = v[2]->position;
            float area = Edge(a, b, c);
            // Skips triangles without area, which would otherwise divide the weights by about
            // zero.
            if (std::fabs(area) < 1e-8f) continue;
            // The inside test needs counter-clockwise corners. UIMesh::Quad emits lower left,
            // upper left, upper right, which is clockwise, so its triangles are turned here;
            // vertices and positions must swap together.
            if (area < 0) {
                std::swap(v[1], v[2]);
                std::swap(b, c);
                area = -area;
            }
            int x0 = std::max(static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))),
                              static_cast<int>(cx0));
            int x1 = std::min(static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))),
                              static_cast<int>(std::ceil(cx1)));
            int y0 = std::max(static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))),
                              static_cast<int>(cy0));
            int y1 = std::min(static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))),
                              static_cast<int>(std::ceil(cy1)));
            // Top-left rule, so the two triangles of a quad never both cover a pixel.
            auto owns = [](Vector2 p, Vector2 q) { return (p.y == q.y && q.x < p.x) || q.y < p.y; };
            const bool tl0 = owns(b, c), tl1 = owns(c, a), tl2 = owns(a, b);
            for (int y = std::max(y0, 0); y < std::min(y1, H); ++y)
                for (int x = std::max(x0, 0); x < std::min(x1, W); ++x) {
                    Vector2 p(x + 0.5f, y + 0.5f);
                    // The bounds above are rounded outwards, so the exact clip is tested at the
                    // pixel centre, half open: a clip from 10.5 to 20.5 keeps pixels 10 to 19.
                    if (p.x < cx0 || p.x >= cx1 || p.y < cy0 || p.y >= cy1) continue;
                    float w0 = Edge(b, c, p), w1 = Edge(c, a, p), w2 = Edge(a, b, p);
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    if ((w0 == 0 && !tl0) || (w1 == 0 && !tl1) || (w2 == 0 && !tl2)) continue;
                    // Divided by the whole area, the three edge values become weights that sum to
                    // 1.
                    w0 /= area;
                    w1 /= area;
                    w2 /= area;
                    Vector2 uv = v[0]->uv * w0 + v[1]->uv * w1 + v[2]->uv * w2;
                    Vector2 local = v[0]->local * w0 + v[1]->local * w1 + v[2]->local * w2;
                    const Color& c0 = v[0]->color;
                    const Color& c1 = v[1]->color;
                    const Color& c2 = v[2]->color;
                    Vector4 col(
                        c0.r * w0 + c1.r * w1 + c2.r * w2, c0.g * w0 + c1.g * w1 + c2.g * w2,
                        c0.b * w0 + c1.b * w1 + c2.b * w2, c0.a * w0 + c1.a * w1 + c2.a * w2);
                    Vector4 t = Sample(tex, uv);  // premultiplied
                    Vector4 src(t.r * col.r * col.a, t.g * col.g * col.a, t.b * col.b * col.a,
                                t.a * col.a);
                    if (it.shine.active) {
                        // The band is scaled by the item's own coverage, so it does not light
                        // transparent parts. It adds light with no alpha, so what lies below is
                        // hidden no further.
                        float s = ShineAt(it.shine, local) * it.shine.color.a * t.a * col.a;
                        src += Vector4(it.shine.color.r * s, it.shine.color.g * s,
                                       it.shine.color.b * s, 0);
                    }
                    Vector4& d = px[static_cast<size_t>(y) * W + x];
                    d = src + d * (1 - src.a);
                }
        }
    }
    Sprite out;
    out.name = "ui";
    out.width = W;
    out.height = H;
    out.pixels.resize(px.size() * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Vector4& p = px[static_cast<size_t>(y) * W + x];
            // Undoes the premultiplying before rounding to bytes. The shine can push channels
            // above 1, hence the clamps, and fully transparent pixels become black rather than
            // dividing by zero.
            float a = Mathf::Clamp01(p.a);
            Vector3 c = a > 0 ? Vector3(p) / a : Vector3(0);
            uint8_t* o = &out.pixels[(static_cast<size_t>(H - 1 - y) * W + x) * 4];
            o[0] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.r) * 255));
            o[1] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.g) * 255));
            o[2] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.b) * 255));
            o[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    return out;
}

Sprite CaptureUI(Color background) {
    // Layout has to come first, because BuildUIDrawList walks the canvases as they stand.
    Canvas::ForceUpdateCanvases();
    const UIDrawList& list = BuildUIDrawList();
    return RasterizeUI(list, std::max(1, Screen::width), std::max(1, Screen::height), background);
}

}  // namespace vx
