#pragma once
// Drawing primitives for procedural UI sprites: signed distance fields in a unit square
// (x right, y down; negative inside) and a painter that composites anti-aliased shapes
// into an RGBA sprite. Games draw their icons with these; the toolkit draws its default
// skin with them.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

namespace vx::paint {

float SdCircle(Vector2 p, Vector2 c, float r);
float SdBox(Vector2 p, Vector2 c, Vector2 half, float radius);
float SdSegment(Vector2 p, Vector2 a, Vector2 b, float halfWidth);
float SdPolygon(Vector2 p, const std::vector<Vector2>& v);
// A ring arc around c, opening upwards, spanning halfAngle either side.
float SdArc(Vector2 p, Vector2 c, float r, float halfWidth, float halfAngle);
float SdEllipse(Vector2 p, Vector2 c, Vector2 r);
// The ten corners of a five-pointed star.
std::vector<Vector2> StarPoints(Vector2 c, float outer, float inner, float turn = 0);

inline float Union(float a, float b) {
    return std::min(a, b);
}
inline float Subtract(float a, float b) {
    return std::max(a, -b);
}
inline float Intersect(float a, float b) {
    return std::max(a, b);
}

Color Hex(uint32_t rgb, float a = 1.0f);

// A vertical gradient between two colours over y0..y1.
inline auto Gradient(Color top, Color bottom, float y0 = 0, float y1 = 1) {
    return [=](Vector2 p) { return Lerp(top, bottom, (p.y - y0) / (y1 - y0)); };
}

class Paint {
public:
    Paint(int w, int h);

    // Composites a colour (constant or per point) over the shape, anti-aliased over a pixel.
    template <class Sdf, class Col>
    void Fill(Sdf sdf, Col colorAt, float softness = 0) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                Vector2 p((x + 0.5f) / unit_, (y + 0.5f) / unit_);
                float d = sdf(p);
                float cov;
                if (softness > 0) {
                    float t = Mathf::Clamp01(0.5f - d / (2 * softness));
                    cov = t * t * (3 - 2 * t);
                } else {
                    cov = Mathf::Clamp01(0.5f - d * unit_);
                }
                if (cov <= 0) continue;
                Color c = colorAt(p);
                float a = c.a * cov;
                Vector4& dst = px_[static_cast<size_t>(y) * w_ + x];
                dst = Vector4(c.r * a, c.g * a, c.b * a, a) + dst * (1 - a);
            }
    }
    template <class Sdf>
    void Fill(Sdf sdf, Color c, float softness = 0) {
        Fill(
            sdf, [c](Vector2) { return c; }, softness);
    }
    template <class Sdf>
    void Shadow(Sdf sdf, Vector2 offset, float blur, float alpha) {
        Fill([&](Vector2 p) { return sdf(p - offset); }, Color(0.02f, 0.03f, 0.08f, alpha), blur);
    }

    // The finished sprite. Transparent pixels carry the colour of the shape beside them,
    // so filtered edges show no dark fringe.
    SpritePtr Finish(const std::string& name);

    float pixel() const { return 1.0f / unit_; }

private:
    int w_, h_;
    float unit_;
    std::vector<Vector4> px_;
};

// The sprite made under that name, made once for the run.
SpritePtr Cached(const std::string& name, const std::function<SpritePtr()>& make);

}  // namespace vx::paint
