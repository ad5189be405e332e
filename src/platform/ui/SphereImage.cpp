/*
 * Shades a ball pixel by pixel into a square RGBA sprite and lays it as a quad centred in the
 * element's rectangle. Picture compares the inputs of the last shading with the current ones and
 * calls ShadeSphere when one differs. ShadeSphere finds the surface normal under each pixel,
 * rotates it into the ball's own frame to look up the texture, lights it in view space, and
 * finally copies rim colours outward into the clear pixels.
 */
#include "platform/ui/SphereImage.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ui/UIMesh.h"

namespace vx {
namespace {

struct Rgb {
    float r, g, b;
};

// Bilinear, wrapping around the equator and clamped at the poles.
Rgb Sample(const Sprite& s, float u, float v) {
    // Texel centres lie at half-integers, hence the 0.5. On a texture 4 wide, u = 0 gives x =
    // -0.5, an even blend of texel -1, wrapped to 3, and texel 0.
    float x = u * s.width - 0.5f, y = v * s.height - 0.5f;
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    auto px = [&](int xi, int yi) {
        // The remainder of a negative number is negative in C++, so the width is added and the
        // remainder taken again.
        xi = ((xi % s.width) + s.width) % s.width;
        yi = std::clamp(yi, 0, s.height - 1);
        const uint8_t* p = &s.pixels[(static_cast<size_t>(yi) * s.width + xi) * 4];
        return Rgb{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    };
    Rgb a = px(x0, y0), b = px(x0 + 1, y0), c = px(x0, y0 + 1), d = px(x0 + 1, y0 + 1);
    auto mix = [](float p, float q, float t) { return p + (q - p) * t; };
    return {mix(mix(a.r, b.r, fx), mix(c.r, d.r, fx), fy),
            mix(mix(a.g, b.g, fx), mix(c.g, d.g, fx), fy),
            mix(mix(a.b, b.b, fx), mix(c.b, d.b, fx), fy)};
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

namespace {

// Returns null when there is nothing to sample, and the ball is then left untextured. Sample
// indexes the pixels without checking, so a buffer shorter than width x height x 4 bytes must be
// turned away here.
const Sprite* UsableTexture(const Material* m) {
    return m && m->texture && m->texture->width > 0 && m->texture->height > 0 &&
                   m->texture->pixels.size() >=
                       static_cast<size_t>(m->texture->width) * m->texture->height * 4
               ? m->texture.get()
               : nullptr;
}

}  // namespace

SpritePtr SphereImage::Picture() const {
    const Material* m = material.get();
    const Sprite* tex = UsableTexture(m);
    const int n = std::clamp(resolution, 8, 1024);
    // The resolution is compared after clamping, so settings of 1024 and 2000 share one picture.
    if (picture_ && m == shadedMaterial_ && tex == shadedTexture_ && turnDegrees == shadedTurn_ &&
        tiltDegrees == shadedTilt_ && n == shadedResolution_)
        return picture_;
    picture_ = ShadeSphere(m, turnDegrees, tiltDegrees, n);
    shadedMaterial_ = m;
    shadedTexture_ = tex;
    shadedTurn_ = turnDegrees;
    shadedTilt_ = tiltDegrees;
    shadedResolution_ = n;
    return picture_;
}

SpritePtr ShadeSphere(const Material* m, float turnDegrees, float tiltDegrees, int size) {
    const Sprite* tex = UsableTexture(m);
    const int n = std::clamp(size, 8, 1024);

    auto out = std::make_shared<Sprite>();
    out->name = "SphereImage";
    out->width = n;
    out->height = n;
    out->pixels.assign(static_cast<size_t>(n) * n * 4, 0);

    const Color base = m ? m->color : Color::White();
    const Color emission = m ? m->emission : Color(0, 0, 0, 1);
    const float smooth = m ? std::clamp(m->smoothness, 0.0f, 1.0f) : 0.5f;
    const float metal = m ? std::clamp(m->metallic, 0.0f, 1.0f) : 0.0f;
    const bool transparent = m && m->transparent;
    const float turn = turnDegrees * Mathf::Deg2Rad, tilt = tiltDegrees * Mathf::Deg2Rad;
    const float ct = std::cos(turn), st = std::sin(turn), cx = std::cos(tilt), sx = std::sin(tilt);
    const Vector3 light = glm::normalize(Vector3(-0.45f, 0.65f, 0.62f));
    // The viewer looks straight along z for every pixel, so one half vector between light and view
    // serves the whole picture.
    const Vector3 half = glm::normalize(light + Vector3(0, 0, 1));
    // The exponent runs from 2^1.5, about 2.8, for a rough ball to 2^10.5, about 1448, for a fully
    // smooth one.
    const float shininess = std::exp2(1.5f + smooth * 9.0f);
    const float edge = 1.5f / n;  // one and a half pixels of soft rim

    for (int py = 0; py < n; ++py)
        for (int px = 0; px < n; ++px) {
            float x = ((px + 0.5f) / n) * 2.0f - 1.0f;
            float y = 1.0f - ((py + 0.5f) / n) * 2.0f;  // rows run from the top
            float r2 = x * x + y * y;
            float r = std::sqrt(r2);
            if (r > 1.0f + edge) continue;
            // Falls from 1 at r = 1 - edge to 0 at r = 1 + edge, passing one half on the rim
            // itself. A pixel is 2/n wide in these units, so the ramp of 3/n covers one and a half
            // pixels.
            float coverage = std::clamp((1.0f + edge - r) / (2.0f * edge), 0.0f, 1.0f);
            float z = std::sqrt(std::max(0.0f, 1.0f - std::min(r2, 1.0f)));
            Vector3 nrm(x, y, z);
            // Soft pixels just outside the disc borrow the normal of the nearest rim point, which
            // keeps it at unit length.
            if (r > 1.0f) nrm = Vector3(x / r, y / r, 0.0f);
            // Into the ball's own frame: undo the tilt about x, then the turn about y.
            Vector3 q(nrm.x, nrm.y * cx - nrm.z * sx, nrm.y * sx + nrm.z * cx);
            q = Vector3(q.x * ct + q.z * st, q.y, -q.x * st + q.z * ct);
            // The mesh maps u to phi = atan2(z, x) and v to theta from the top pole.
            float phi = std::atan2(q.z, q.x);
            // atan2 returns -pi to pi; moving the negative half up makes u run from 0 to 1. A phi
            // of -pi/2 becomes 1.5 pi, so u = 0.75.
            if (phi < 0) phi += 2.0f * Mathf::PI;
            float u = phi / (2.0f * Mathf::PI);
            // Rounding can push q.y slightly past 1, where acos would return NaN.
            float v = std::acos(std::clamp(q.y, -1.0f, 1.0f)) / Mathf::PI;
            Rgb t = tex ? Sample(*tex, u, v) : Rgb{1, 1, 1};
            Rgb albedo{t.r * base.r, t.g * base.g, t.b * base.b};

            float ndl = std::max(0.0f, glm::dot(nrm, light));
            float ambient = 0.34f + 0.14f * nrm.y;
            // The (shininess + 8) / (8 pi) factor brightens the highlight as it narrows, so its
            // total light stays roughly even. At smoothness 0 the term vanishes.
            float specular = std::pow(std::max(0.0f, glm::dot(nrm, half)), shininess) *
                             (shininess + 8.0f) / (8.0f * Mathf::PI) * smooth * 0.12f;
            // z is the cosine between normal and viewer, so this Schlick term is 0 at the centre
            // of the ball and 1 at the rim.
            float fres = std::pow(1.0f - z, 5.0f);
            // Reflection of a bright sky above and a dark floor below (metals show it most).
            float ry = 2.0f * nrm.z * nrm.y;  // reflected view ray's y
            float env = 0.18f + 0.62f * std::clamp(ry * 0.5f + 0.5f, 0.0f, 1.0f);
            float rim = 0.22f * std::pow(1.0f - z, 3.0f);
            auto shade = [&](float a, float e) {
                // Reflectance seen head-on: 0.04 for a non-metal, rising to the albedo itself at
                // metal 1, where the diffuse part below drops to nothing.
                float f0 = 0.04f + (a - 0.04f) * metal;
                float f = f0 + (1.0f - f0) * fres * smooth;
                float c = a * (1.0f - metal) * (ambient + 0.9f * ndl);
                c += f * env * smooth * (0.35f + 0.65f * metal) * (metal > 0.5f ? 1.6f : 1.0f);
                c += specular + e + rim * (0.5f + 0.5f * a);
                // An input of 1 comes out as about 0.87, and the output reaches 1 only at about
                // 1.18, so highlights flatten gradually before Byte clamps them.
                return c / (1.0f + 0.15f * c);  // a soft shoulder instead of a hard clip
            };
            float alpha = coverage * base.a;
            // A transparent ball grows more opaque toward the rim and in the highlight, so its
            // outline stays visible even at a low base alpha.
            if (transparent)
                alpha = coverage * std::clamp(base.a + fres * 0.35f + specular * 0.2f, 0.0f, 1.0f);
            uint8_t* o = &out->pixels[(static_cast<size_t>(py) * n + px) * 4];
            o[0] = Byte(shade(albedo.r, emission.r));
            o[1] = Byte(shade(albedo.g, emission.g));
            o[2] = Byte(shade(albedo.b, emission.b));
            o[3] = Byte(alpha);
        }
    // Transparent pixels take their neighbour's colour so filtering shows no dark fringe.
    for (int py = 0; py < n; ++py)
        for (int px = 0; px < n; ++px) {
            uint8_t* o = &out->pixels[(static_cast<size_t>(py) * n + px) * 4];
            if (o[3] != 0) continue;
            float x = ((px + 0.5f) / n) * 2.0f - 1.0f, y = 1.0f - ((py + 0.5f) / n) * 2.0f;
            float r = std::sqrt(x * x + y * y);
            // Only a ring two pixels wide beyond the rim is filled, since 4/n is two pixels here.
            // The lower bound protects the division by r.
            if (r < 1e-6f || r > 1.0f + 4.0f / n) continue;
            // Pulls the point back along its radius to half a pixel inside the rim, where the
            // first pass has written a colour.
            float k = (1.0f - 1.0f / n) / r;
            int sxp = std::clamp(static_cast<int>(((x * k + 1.0f) * 0.5f) * n), 0, n - 1);
            int syp = std::clamp(static_cast<int>(((1.0f - y * k) * 0.5f) * n), 0, n - 1);
            const uint8_t* s = &out->pixels[(static_cast<size_t>(syp) * n + sxp) * 4];
            o[0] = s[0];
            o[1] = s[1];
            o[2] = s[2];
        }

    return out;
}

void SphereImage::PopulateMesh(UIMesh& mesh, const Rect& rect, const Color& multiplier,
                               float) const {
    // A ball is round: the largest square centred in the rectangle.
    float side = std::min(rect.width, rect.height);
    // A rectangle of 200 by 100 gives a square of 100, moved in by 50 on x.
    Rect r{rect.x + (rect.width - side) * 0.5f, rect.y + (rect.height - side) * 0.5f, side, side};
    mesh.Quad(r, {0, 1}, {1, 0}, ColorMul(color, multiplier), rect);
}

}  // namespace vx
