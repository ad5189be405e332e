#pragma once
// Triangles of UI graphics, as the drawer receives them.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace vx {

struct UIVertex {
    Vector2 position;  // canvas units in a graphic's own space; screen pixels in a draw list
    Vector2 uv;        // texture coordinates: u to the right, v down from the top row
    Color color;       // straight alpha, every multiplier applied
    Vector2 local;     // 0..1 across the graphic's rectangle (lower left 0,0): for the shine
};

struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;  // triangles

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    uint32_t Add(const UIVertex& v) {
        vertices.push_back(v);
        return static_cast<uint32_t>(vertices.size() - 1);
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    // An axis-aligned quad: pos and uv of the lower-left and upper-right corners.
    void Quad(const Rect& pos, const Vector2& uvLowerLeft, const Vector2& uvUpperRight,
              const Color& color, const Rect& frame);
};

// Channel by channel.
inline Color ColorMul(const Color& a, const Color& b) {
    return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

// Where a point lies across a frame rectangle, 0..1.
inline Vector2 LocalIn(const Rect& frame, const Vector2& p) {
    return {frame.width != 0 ? (p.x - frame.x) / frame.width : 0.0f,
            frame.height != 0 ? (p.y - frame.y) / frame.height : 0.0f};
}

inline void UIMesh::Quad(const Rect& r, const Vector2& uvLL, const Vector2& uvUR, const Color& c,
                         const Rect& frame) {
    Vector2 p0(r.x, r.y), p1(r.x, r.y + r.height), p2(r.x + r.width, r.y + r.height),
        p3(r.x + r.width, r.y);
    uint32_t a = Add({p0, {uvLL.x, uvLL.y}, c, LocalIn(frame, p0)});
    uint32_t b = Add({p1, {uvLL.x, uvUR.y}, c, LocalIn(frame, p1)});
    uint32_t d = Add({p2, {uvUR.x, uvUR.y}, c, LocalIn(frame, p2)});
    uint32_t e = Add({p3, {uvUR.x, uvLL.y}, c, LocalIn(frame, p3)});
    Triangle(a, b, d);
    Triangle(a, d, e);
}

}  // namespace vx
