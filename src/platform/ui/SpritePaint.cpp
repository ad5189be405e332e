/*
 * Measures signed distances to simple shapes and turns painted canvases into sprites. The Sd
 * functions return the distance from a point to a shape's edge, negative inside, in the same units
 * as their arguments. Finish converts the premultiplied colour gathered in px_ to 8-bit straight
 * alpha and bleeds colour into clear pixels, and Cached keeps finished sprites by name.
 */
#include "platform/ui/SpritePaint.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace vx::paint {
namespace {
float Len(Vector2 v) {
    return glm::length(v);
}
}  // namespace

float SdCircle(Vector2 p, Vector2 c, float r) {
    return Len(p - c) - r;
}

float SdBox(Vector2 p, Vector2 c, Vector2 half, float radius) {
    // The box is shrunk by the radius here and grown back by the final subtraction, so rounding
    // cuts the corners without enlarging the shape. The length covers points outside the shrunken
    // box, the min term those inside.
    Vector2 q = glm::abs(p - c) - half + Vector2(radius);
    return Len(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float SdSegment(Vector2 p, Vector2 a, Vector2 b, float halfWidth) {
    Vector2 pa = p - a, ba = b - a;
    // The projection of p onto the segment, held to 0..1 so that the ends become round caps. The
    // two end points must differ, as the squared length divides.
    float h = Mathf::Clamp01(glm::dot(pa, ba) / glm::dot(ba, ba));
    return Len(pa - ba * h) - halfWidth;
}

// Keeps the smallest squared distance to an edge and takes one root at the end. The sign flips at
// each edge that a horizontal ray from p crosses, so the winding direction does not matter. The
// list must not be empty and neighbouring points must differ.
float SdPolygon(Vector2 p, const std::vector<Vector2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vector2 e = v[j] - v[i], w = p - v[i];
        Vector2 b = w - e * Mathf::Clamp01(glm::dot(w, e) / glm::dot(e, e));
        d = std::min(d, glm::dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// A ring arc around c, opening symmetric about the direction `up` (unit square y down:
// (0, -1) is up), spanning halfAngle either side.
float SdArc(Vector2 p, Vector2 c, float r, float halfWidth, float halfAngle) {
    Vector2 q = p - c;
    q = Vector2(std::fabs(q.x), -q.y);  // mirror; y up
    Vector2 sc(std::sin(halfAngle), std::cos(halfAngle));
    // sc points at the arc's end. Beyond that angle the distance is measured to the end point,
    // which rounds it; within it, to the circle.
    float d = (sc.y * q.x > sc.x * q.y) ? Len(q - sc * r) : std::fabs(Len(q) - r);
    return d - halfWidth;
}

float SdEllipse(Vector2 p, Vector2 c, Vector2 r) {
    // Good enough near the edge, where anti-aliasing needs it.
    Vector2 q = (p - c) / r;
    // Exact only when both radii are equal. With radii 2 and 1, a point at 3 on the long axis
    // gives (1.5 - 1) * 1 = 0.5, though it is 1 away.
    float k = Len(q);
    return (k - 1.0f) * std::min(r.x, r.y);
}

std::vector<Vector2> StarPoints(Vector2 c, float outer, float inner, float turn) {
    std::vector<Vector2> pts;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, outer and inner in turn; starting at -90 degrees puts the
        // first tip at the top, as y runs down.
        float a = -Mathf::PI / 2 + turn + i * Mathf::PI / 5;
        float r = i % 2 == 0 ? outer : inner;
        pts.push_back(c + Vector2(std::cos(a), std::sin(a)) * r);
    }
    return pts;
}

Color Hex(uint32_t rgb, float a) {
    return Color::FromBytes((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF).WithAlpha(a);
}

Paint::Paint(int w, int h)
    : w_(w),
      h_(h),
      unit_(static_cast<float>(std::min(w, h))),
      px_(static_cast<size_t>(w) * h, Vector4(0)) {}

SpritePtr Paint::Finish(const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->width = w_;
    s->height = h_;
    s->pixels.resize(px_.size() * 4);
    std::vector<Vector3> rgb(px_.size());
    std::vector<uint8_t> known(px_.size());
    for (size_t i = 0; i < px_.size(); ++i) {
        const Vector4& p = px_[i];
        // An alpha of 1/512 or less rounds to 0 in a byte, so such a pixel counts as clear; the
        // test also keeps the division away from zero.
        if (p.w > 1.0f / 512) {
            rgb[i] = Vector3(p) / p.w;
            known[i] = 1;
        }
    }
    // Transparent pixels take their neighbours' colour (no dark fringe when filtered).
    for (int pass = 0; pass < 4; ++pass) {
        // New pixels are marked in next, not in known, so colour spreads one pixel per pass in
        // every direction instead of running along the scan order.
        std::vector<uint8_t> next = known;
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                size_t i = static_cast<size_t>(y) * w_ + x;
                if (known[i]) continue;
                Vector3 sum(0);
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
                        size_t j = static_cast<size_t>(ny) * w_ + nx;
                        if (known[j]) {
                            sum += rgb[j];
                            ++n;
                        }
                    }
                if (n) {
                    rgb[i] = sum / float(n);
                    next[i] = 1;
                }
            }
        known = std::move(next);
    }
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255)); };
    for (size_t i = 0; i < px_.size(); ++i) {
        // Pixels further than four steps from any colour become white, still with their own alpha.
        Vector3 c = known[i] ? rgb[i] : Vector3(1);
        s->pixels[i * 4 + 0] = byte(c.r);
        s->pixels[i * 4 + 1] = byte(c.g);
        s->pixels[i * 4 + 2] = byte(c.b);
        s->pixels[i * 4 + 3] = byte(px_[i].w);
    }
    return s;
}

// The name alone is the key: a later call with the same name returns the first sprite and never
// runs make. Callers share that sprite, so changing its pixels changes it for all of them.
SpritePtr Cached(const std::string& name, const std::function<SpritePtr()>& make) {
    static std::map<std::string, SpritePtr> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    return cache[name] = make();
}

}  // namespace vx::paint
