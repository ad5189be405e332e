#pragma once
// Procedural pictures: the game's art is made in code. Every texture that repeats over a
// surface (wood, marble) tiles seamlessly.
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/render/Light.h"
#include "platform/render/Sprite.h"

namespace vx::Textures {

// Wood grain running along v, between a light and a dark tone, with fine fibres.
SpritePtr Wood(int size, const Color& light, const Color& dark, uint32_t seed, float rings = 6.0f);
// A white disc whose alpha fades out over the outer `softness` part of its radius.
SpritePtr SoftDisc(int size, float softness);
// A round glow: bright centre, smooth falloff to nothing at the edge.
SpritePtr Glow(int size);
// A wide ring of light fading inward and outward (halos).
SpritePtr Halo(int size, float radius, float width);
// A ball's skin around a sphere's texture coordinates: six gores alternating the two colours
// between white caps at the poles, so the roll shows.
SpritePtr BallSkin(int width, const Color& base, const Color& band, uint32_t seed);
// The sky behind a scene as an equirectangular map (u: longitude, v: from the zenith).
SpritePtr Nebula(int width, int height, const StarFieldSettings& settings);

// Value noise with a period of `period` lattice cells in x and y, in 0..1.
float TileableNoise(float x, float y, int period, uint32_t seed);
// Smooth 3D value noise in 0..1.
float Noise3(const Vector3& p, uint32_t seed);

// One pixel of an RGBA8 sprite (x from the left, y from the top), written from or read as a
// colour with channels in 0..1.
void SetPixel(Sprite& s, int x, int y, const Color& c);
Color PixelAt(const Sprite& s, int x, int y);

}  // namespace vx::Textures
