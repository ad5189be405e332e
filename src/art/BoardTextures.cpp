/*
 * Paints square board tiles pixel by pixel, mixing two tones by layers of noise. For picks the
 * painter from the surface: stone and metal are drawn here, wood goes to the engine's own texture
 * code. Both painters start from Blank and hand every pixel to Put as a mix amount and a
 * brightness. They keep no state, so each call paints a new sprite.
 */
#include "art/BoardTextures.h"

#include <cmath>
#include <memory>

#include "platform/render/Textures.h"

using namespace vx;

namespace BoardTextures {
namespace {

std::shared_ptr<Sprite> Blank(const char* name, int size) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->width = s->height = size;
    s->pixels.assign(static_cast<size_t>(size) * size * 4, 255);
    return s;
}

// The mix t is clamped before blending, but k scales the result afterwards, so each channel is
// clamped again before it becomes a byte. Adding 0.5 rounds: 0.5 gives 128.
void Put(Sprite& s, int x, int y, const Color& light, const Color& dark, float t, float k) {
    t = Mathf::Clamp01(t);
    uint8_t* p = &s.pixels[(static_cast<size_t>(y) * s.width + x) * 4];
    const float rgb[3] = {light.r + (dark.r - light.r) * t, light.g + (dark.g - light.g) * t,
                          light.b + (dark.b - light.b) * t};
    for (int i = 0; i < 3; ++i)
        p[i] = static_cast<uint8_t>(Mathf::Clamp01(rgb[i] * k) * 255.0f + 0.5f);
    p[3] = 255;
}

}  // namespace

SpritePtr Stone(int size, const Color& light, const Color& dark, uint32_t seed) {
    auto s = Blank("Stone", size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
            // The scale of u and v matches the third argument in each layer; change them together
            // or the tile edges stop meeting.
            const float cloud = Textures::TileableNoise(u * 3, v * 3, 3, seed) * 0.6f +
                                Textures::TileableNoise(u * 7, v * 7, 7, seed + 1) * 0.3f;
            // Veins: thin lines where a warped noise crosses its middle.
            const float warp = Textures::TileableNoise(u * 4, v * 4, 4, seed + 2);
            // The vein fades to nothing once warp is 1/28, about 0.036, away from 0.5.
            const float vein = 1.0f - Mathf::Clamp01(std::fabs(warp - 0.5f) * 28.0f);
            const float pit = Textures::TileableNoise(u * 40, v * 40, 40, seed + 3);
            const float t = cloud * 0.55f + vein * 0.35f - 0.1f;
            Put(*s, x, y, light, dark, t, 0.95f + pit * 0.08f);
        }
    return s;
}

SpritePtr Metal(int size, const Color& light, const Color& dark, uint32_t seed) {
    auto s = Blank("Metal", size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
            const float brush = Textures::TileableNoise(u * 2, v * 96, 2, seed) * 0.5f +
                                Textures::TileableNoise(u * 4, v * 48, 4, seed + 1) * 0.3f;
            const float mottle = Textures::TileableNoise(u * 3, v * 3, 3, seed + 2);
            // Diamond tread: four raised ridges a tile, lit on one side.
            const float a = std::fmod((u + v) * 4.0f, 1.0f),
                        b = std::fmod((u - v + 1.0f) * 4.0f, 1.0f);
            // The first factor reaches zero at 1/9 from the middle and the second at 1/3, so each
            // ridge is a short, narrow bar.
            const float ridge = std::max(0.0f, 1.0f - std::fabs(a - 0.5f) * 9.0f) *
                                std::max(0.0f, 1.0f - std::fabs(b - 0.5f) * 3.0f);
            const float t = brush * 0.45f + mottle * 0.35f - ridge * 0.5f;
            Put(*s, x, y, light, dark, t, 1.0f + ridge * 0.12f);
        }
    return s;
}

SpritePtr For(BoardSurface surface, int size, const Color& light, const Color& dark, uint32_t seed,
              float woodRings) {
    switch (surface) {
        case BoardSurface::Stone:
            return Stone(size, light, dark, seed);
        case BoardSurface::Metal:
            return Metal(size, light, dark, seed);
        case BoardSurface::Wood:
            break;
    }
    // Only wood uses woodRings.
    return Textures::Wood(size, light, dark, seed, woodRings);
}

}  // namespace BoardTextures
