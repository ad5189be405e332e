/*
 * Computes the tint of graphics and builds the triangles for plain, image and raw image graphics.
 * A colour fade is stored as two colours, a start time and a duration, and tint() works out the
 * current value when asked, so nothing has to update it each frame. The PopulateMesh methods
 * append to the mesh they are given, with Image choosing between a nine-slice grid, a partial fill
 * from FillPolygon and a single quad. Rectangles have y upwards while texture v runs downwards, so
 * v is flipped throughout.
 */
#include "platform/ui/Image.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"

namespace vx {

// ---------------------------------------------------------------- Graphic

Color Graphic::tint() const {
    // A zero duration marks that no fade is running. A finished fade also returns the target,
    // without its fields being reset.
    if (fadeDuration_ <= 0) return tintTo_;
    double now = fadeUnscaled_ ? Time::unscaledTime : Time::time;
    float t = static_cast<float>((now - fadeStart_) / fadeDuration_);
    if (t >= 1) return tintTo_;
    return Lerp(tintFrom_, tintTo_, t < 0 ? 0 : t);
}

void Graphic::SetTint(const Color& c) {
    tintFrom_ = tintTo_ = c;
    fadeDuration_ = 0;
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale,
                             bool useAlpha) {
    // The new fade starts from the colour shown now, so interrupting a running fade causes no
    // jump. It must be read before the fade fields are overwritten.
    Color now = tint();
    // Without useAlpha, the alpha stays at its present value, even if a running fade was taking it
    // elsewhere.
    Color to = useAlpha ? target : target.WithAlpha(now.a);
    if (duration <= 0) {
        SetTint(to);
        return;
    }
    tintFrom_ = now;
    tintTo_ = to;
    fadeUnscaled_ = ignoreTimeScale;
    // Must be the same clock that tint() selects through fadeUnscaled_, or the elapsed time is
    // meaningless.
    fadeStart_ = ignoreTimeScale ? Time::unscaledTime : Time::time;
    fadeDuration_ = duration;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // Builds on the target colour, not the current one, so a colour fade under way still reaches
    // its red, green and blue, now over the new duration.
    CrossFadeColor(tintTo_.WithAlpha(alpha), duration, ignoreTimeScale, true);
}

RectTransform* Graphic::rectTransform() const {
    return sceneObject() ? sceneObject()->rectTransform() : nullptr;
}

Canvas* Graphic::canvas() const {
    // The search starts at the graphic's own object, so a canvas on the same object is the
    // nearest.
    for (SceneObject* o = sceneObject(); o; o = o->parent())
        if (Canvas* c = o->GetComponent<Canvas>()) return c;
    return nullptr;
}

void Graphic::PopulateMesh(UIMesh& mesh, const Rect& rect, const Color& m, float) const {
    mesh.Quad(rect, {0, 1}, {1, 0}, ColorMul(color, m), rect);
}

// ---------------------------------------------------------------- fills

namespace {

// The point where a ray from the centre of the square [-1, 1]^2 at angle a leaves it.
Vector2 SquareEdge(float a) {
    Vector2 d(std::cos(a), std::sin(a));
    // Scaling by the larger component puts the point on the border: at 45 degrees (0.707, 0.707)
    // becomes (1, 1). That component is never below about 0.707, so the division is well defined.
    float t = 1.0f / std::max(std::fabs(d.x), std::fabs(d.y));
    return d * t;
}

Vector2 ToUnit(const Vector2& p) {
    return (p + Vector2(1, 1)) * 0.5f;
}

}  // namespace

// Returns the covered part of the unit square, empty for an amount of 0. Straight fills give
// exactly four corners; radial ones give the centre followed by points along the border, ready to
// be drawn as a fan.
std::vector<Vector2> FillPolygon(FillMethod method, float amount, int origin, bool clockwise) {
    amount = Mathf::Clamp01(amount);
    if (amount <= 0) return {};
    if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
        // Origin 1 fills from the far end: an amount of 0.25 covers 0.75 to 1.
        float lo = origin == 1 ? 1 - amount : 0, hi = origin == 1 ? 1 : amount;
        if (method == FillMethod::Horizontal) return {{lo, 0}, {lo, 1}, {hi, 1}, {hi, 0}};
        return {{0, lo}, {0, hi}, {1, hi}, {1, lo}};
    }
    // Radial: a fan around the centre, from the origin's edge point along the square's
    // border, turning through amount x 360 degrees. Angles are measured in the unit square,
    // so a quarter fill covers a quarter of any rectangle.
    const float quarter = Mathf::PI * 0.5f;
    // Origins 0 to 3 map to 270, 0, 90 and 180 degrees.
    const float start = quarter * static_cast<float>((origin + 3) % 4);  // bottom, right, top, left
    const float dir = clockwise ? -1.0f : 1.0f;
    const float sweep = amount * 2 * Mathf::PI;
    std::vector<Vector2> pts;
    pts.push_back({0.5f, 0.5f});
    pts.push_back(ToUnit(SquareEdge(start)));
    // Corners lie at 45 + k * 90 degrees; visit those strictly inside the sweep.
    float k = std::floor((start - quarter * 0.5f) / quarter);
    // Visits corners in the turning direction. Half a clockwise fill from the top starts at 90
    // degrees and has a sweep of 180: the corners at 45 and -45 lie 45 and 135 along and are
    // added, and the one at -135 lies 225 along and ends the loop. A full turn passes four
    // corners, so six steps are enough.
    for (int i = 0; i < 6; ++i) {
        float corner = quarter * 0.5f + quarter * (dir < 0 ? k - i : k + 1 + i);
        if (dir < 0 && corner >= start) continue;
        float travelled = (corner - start) * dir;
        if (travelled <= 0) continue;
        if (travelled >= sweep) break;
        pts.push_back(ToUnit(SquareEdge(corner)));
    }
    // At an amount of 1 this point falls back on the starting one and closes the fan.
    pts.push_back(ToUnit(SquareEdge(start + dir * sweep)));
    return pts;
}

// ---------------------------------------------------------------- Image

namespace {

// Shrinks one side to the sprite's proportions and shares the spare room by the pivot. A 200 x 100
// sprite in a 100 x 100 rectangle with a centred pivot becomes 50 high and moves up by 25.
Rect PreserveAspect(Rect r, const Sprite& s, const Vector2& pivot) {
    if (s.width <= 0 || s.height <= 0 || r.width <= 0 || r.height <= 0) return r;
    float spriteRatio = float(s.width) / float(s.height);
    float rectRatio = r.width / r.height;
    if (spriteRatio > rectRatio) {
        float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

}  // namespace

// r may shrink to keep the aspect, but positions are still related to the full frame, which is
// passed along with each vertex or quad. A sliced image ignores preserveAspect, since its middle
// is meant to stretch.
void Image::PopulateMesh(UIMesh& mesh, const Rect& frame, const Color& m, float) const {
    const Color c = ColorMul(color, m);
    Rect r = frame;
    ImageType t = drawType();
    if (preserveAspect && sprite && t != ImageType::Sliced)
        r = PreserveAspect(r, *sprite, rectTransform() ? rectTransform()->pivot : Vector2(0.5f));

    if (t == ImageType::Sliced && sprite && sprite->width > 0 && sprite->height > 0 &&
        !border.empty()) {
        float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f;
        float bl = border.left / ppu, br = border.right / ppu;
        float bb = border.bottom / ppu, bt = border.top / ppu;
        // Borders wider than the rectangle are scaled down together: 40 + 40 in a width of 60
        // become 30 + 30, which leaves an empty middle column.
        if (bl + br > r.width && bl + br > 0) {
            float k = r.width / (bl + br);
            bl *= k;
            br *= k;
        }
        if (bb + bt > r.height && bb + bt > 0) {
            float k = r.height / (bb + bt);
            bb *= k;
            bt *= k;
        }
        float sw = float(sprite->width), sh = float(sprite->height);
        float xs[4] = {r.x, r.x + bl, r.x + r.width - br, r.x + r.width};
        float ys[4] = {r.y, r.y + bb, r.y + r.height - bt, r.y + r.height};
        // Texture cuts use the unscaled border in sprite pixels, so a squeezed corner still shows
        // its whole artwork. With a bottom border of 40 in a sprite 100 high, the lowest row runs
        // from v = 1 to 0.6.
        float us[4] = {0, border.left / sw, 1 - border.right / sw, 1};
        float vs[4] = {1, 1 - border.bottom / sh, border.top / sh, 0};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) {
                if (x == 1 && y == 1 && !fillCenter) continue;
                Rect q{xs[x], ys[y], xs[x + 1] - xs[x], ys[y + 1] - ys[y]};
                // Drops cells that have collapsed, such as the middle column between squeezed
                // borders or the side of a zero border.
                if (q.width <= 0 || q.height <= 0) continue;
                mesh.Quad(q, {us[x], vs[y]}, {us[x + 1], vs[y + 1]}, c, frame);
            }
        return;
    }

    if (t == ImageType::Filled) {
        std::vector<Vector2> poly = FillPolygon(fillMethod, fillAmount, fillOrigin, fillClockwise);
        if (poly.empty()) return;
        // The mesh may already hold vertices, so the triangle indices are offset by their count.
        uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
        for (const Vector2& u : poly) {
            Vector2 p(r.x + u.x * r.width, r.y + u.y * r.height);
            // Texture coordinates follow the position in the unit square, so a partial fill
            // uncovers the sprite instead of squeezing it.
            mesh.Add({p, {u.x, 1 - u.y}, c, LocalIn(frame, p)});
        }
        if (fillMethod == FillMethod::Radial360) {
            // A fan from the centre: the five points of a half fill give three triangles.
            for (uint32_t i = 1; i + 1 < poly.size(); ++i)
                mesh.Triangle(base, base + i, base + i + 1);
        } else {
            mesh.Triangle(base, base + 1, base + 2);
            mesh.Triangle(base, base + 2, base + 3);
        }
        return;
    }
    // Also reached by a sliced image that has no sprite or no border.
    mesh.Quad(r, {0, 1}, {1, 0}, c, frame);
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite) return;
    // A non-positive pixelsPerUnit counts as 1, as in the preferred sizes below. A 256-pixel side
    // at 2 pixels per unit becomes 128 units.
    float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f;
    rt->SetSizeDelta({sprite->width / ppu, sprite->height / ppu});
}

float Image::preferredWidth() const {
    return sprite ? sprite->width / (pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f) : 0.0f;
}
float Image::preferredHeight() const {
    return sprite ? sprite->height / (pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f) : 0.0f;
}

// ---------------------------------------------------------------- RawImage

void RawImage::PopulateMesh(UIMesh& mesh, const Rect& r, const Color& m, float) const {
    // The bottom edge takes the larger v, so a uvRect of (0, 0, 1, 1) shows the whole texture
    // upright, like the plain quad.
    mesh.Quad(r, {uvRect.x, uvRect.y + uvRect.height}, {uvRect.x + uvRect.width, uvRect.y},
              ColorMul(color, m), r);
}

}  // namespace vx
