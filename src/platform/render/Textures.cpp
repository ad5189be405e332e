/*
 * Fills RGBA8 sprites pixel by pixel from formulas and hashed value noise. Each generator takes an
 * opaque white sprite from Make, turns every pixel into a surface, disc or sphere coordinate, and
 * stores a colour through SetPixel, which clamps and rounds it to bytes. No state is shared:
 * variation comes from the seed arguments alone, so equal arguments give equal pictures.
 * TileableNoise wraps its lattice for flat patterns, while Noise3 does not wrap and is sampled on
 * the sphere instead.
 */
#include "platform/render/Textures.h"

#include <cmath>
#include <memory>

namespace vx::Textures {
namespace {

// Every step can be undone (xor-shifts and odd multipliers), so different inputs never collide
// here. Zero stays zero.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

float Lattice(int x, int y, int z, uint32_t seed) {
    // The casts make negative coordinates wrap modulo 2^32 and keep the multiplications in
    // unsigned arithmetic, where overflow is defined.
    uint32_t h = Hash(static_cast<uint32_t>(x) * 73856093U ^ static_cast<uint32_t>(y) * 19349663U ^
                      static_cast<uint32_t>(z) * 83492791U ^ seed * 2654435761U);
    // 24 bits is the most a float holds exactly, so both 0 and 1 can be reached and nothing lies
    // outside them.
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// The slope is zero at 0 and 1, so neighbouring noise cells meet without a crease. For example
// 0.25 becomes 0.15625.
float Smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// The % operator keeps the sign of v: -1 % 3 is -1, which becomes 2. The period must be positive.
int Wrap(int v, int period) {
    int r = v % period;
    return r < 0 ? r + period : r;
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);
}

std::shared_ptr<Sprite> Make(const char* name, int w, int h) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->width = w;
    s->height = h;
    s->pixels.assign(static_cast<size_t>(w) * h * 4, 255);
    return s;
}

}  // namespace

void SetPixel(Sprite& s, int x, int y, const Color& c) {
    // Rows are stored top first without padding: in a sprite 4 wide, x = 1, y = 2 starts at byte
    // 36. The caller keeps x and y inside the sprite.
    uint8_t* p = &s.pixels[(static_cast<size_t>(y) * s.width + x) * 4];
    p[0] = Byte(c.r);
    p[1] = Byte(c.g);
    p[2] = Byte(c.b);
    p[3] = Byte(c.a);
}

Color PixelAt(const Sprite& s, int x, int y) {
    const uint8_t* p = &s.pixels[(static_cast<size_t>(y) * s.width + x) * 4];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

float TileableNoise(float x, float y, int period, uint32_t seed) {
    // Wrap would divide by zero with a period of 0.
    period = std::max(1, period);
    // A plain cast would round -0.3 up to cell 0 and leave a negative fraction; floor gives cell
    // -1 and fraction 0.7.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = Smooth(x - xi), fy = Smooth(y - yi);
    float a = Lattice(Wrap(xi, period), Wrap(yi, period), 0, seed);
    // The right-hand corner wraps too: with period 3, x = 2.5 blends column 2 with column 0, so
    // the pattern runs on into its own start.
    float b = Lattice(Wrap(xi + 1, period), Wrap(yi, period), 0, seed);
    float c = Lattice(Wrap(xi, period), Wrap(yi + 1, period), 0, seed);
    float d = Lattice(Wrap(xi + 1, period), Wrap(yi + 1, period), 0, seed);
    return Mathf::LerpUnclamped(Mathf::LerpUnclamped(a, b, fx), Mathf::LerpUnclamped(c, d, fx), fy);
}

float Noise3(const Vector3& p, uint32_t seed) {
    int xi = static_cast<int>(std::floor(p.x)), yi = static_cast<int>(std::floor(p.y)),
        zi = static_cast<int>(std::floor(p.z));
    float fx = Smooth(p.x - xi), fy = Smooth(p.y - yi), fz = Smooth(p.z - zi);
    // Indexed z, y, x, then collapsed along x, y and z in turn.
    float v[2][2][2];
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) v[k][j][i] = Lattice(xi + i, yi + j, zi + k, seed);
    auto lx = [&](int k, int j) { return Mathf::LerpUnclamped(v[k][j][0], v[k][j][1], fx); };
    float y0 = Mathf::LerpUnclamped(lx(0, 0), lx(0, 1), fy);
    float y1 = Mathf::LerpUnclamped(lx(1, 0), lx(1, 1), fy);
    return Mathf::LerpUnclamped(y0, y1, fz);
}

SpritePtr Wood(int size, const Color& light, const Color& dark, uint32_t seed, float rings) {
    auto s = Make("Wood", size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
            // Grain runs along v: lines across u, bent gently by low-frequency noise, as in a
            // plank sawn along the trunk.
            float warp = TileableNoise(u * 3, v * 2, 3, seed) * 0.55f +
                         TileableNoise(u * 6, v * 3, 6, seed + 1) * 0.15f;
            // Adds up to 0.7 of a ring of bend. Across u the noise calls span exactly their
            // period, so the left and right edges meet when rings is a whole number.
            float ring = u * rings + warp;
            float band = 0.5f + 0.5f * std::sin(ring * 2.0f * Mathf::PI);
            // The sixth power leaves only the peaks: a band of 0.9 gives about 0.53, but 0.5 gives
            // under 0.02.
            float late = std::pow(band, 6.0f);  // the dark late-wood lines
            float streak = TileableNoise(u * 48, v * 3, 48, seed + 2);
            float broad = TileableNoise(u * 2, v * 2, 2, seed + 4);
            float t =
                Mathf::Clamp01(late * 0.7f + band * 0.15f + streak * 0.3f + broad * 0.25f - 0.1f);
            Color c = Lerp(light, dark, t);
            float speck = TileableNoise(u * 32, v * 32, 32, seed + 3);
            float k = 0.96f + speck * 0.06f;
            SetPixel(*s, x, y, Color(c.r * k, c.g * k, c.b * k, 1.0f));
        }
    return s;
}

SpritePtr SoftDisc(int size, float softness) {
    auto s = Make("SoftDisc", size, size);
    // Keeps the division below away from zero.
    softness = Mathf::Clamp(softness, 0.001f, 1.0f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples pixel centres on a -1..1 square, which keeps the disc symmetric: at size 4
            // the columns lie at -0.75, -0.25, 0.25 and 0.75.
            float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float a = Mathf::Clamp01((1.0f - r) / softness);
            SetPixel(*s, x, y, Color(1, 1, 1, Smooth(a)));
        }
    return s;
}

SpritePtr Glow(int size) {
    auto s = Make("Glow", size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            float r2 = dx * dx + dy * dy;
            // The exponential is still about 0.007 at the rim, enough to show as a faint edge, so
            // the second factor takes the last quarter of the radius down to zero.
            float a = std::exp(-r2 * 5.0f) * Mathf::Clamp01((1.0f - std::sqrt(r2)) * 4.0f);
            SetPixel(*s, x, y, Color(1, 1, 1, a));
        }
    return s;
}

SpritePtr Halo(int size, float radius, float width) {
    auto s = Make("Halo", size, size);
    width = std::max(width, 0.001f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float d = (r - radius) / width;
            // One width away from the radius the light is down to about 0.14. The second factor
            // fades the last eighth before the rim, so a wide halo is not cut off by the sprite's
            // border.
            float a = std::exp(-d * d * 2.0f) * Mathf::Clamp01((1.0f - r) * 8.0f);
            SetPixel(*s, x, y, Color(1, 1, 1, a));
        }
    return s;
}

SpritePtr BallSkin(int width, const Color& base, const Color& band, uint32_t seed) {
    // Latitude spans half the angle of longitude, hence a 2:1 map.
    const int height = std::max(2, width / 2);
    auto s = Make("BallSkin", width, height);
    constexpr int kGores = 6;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
            float lat = (0.5f - v) * Mathf::PI;  // +pi/2 at the top
            float lon = u * 2.0f * Mathf::PI;
            Vector3 p(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
            // Gores of the two colours meeting at white caps, like a beach ball: the ball's
            // roll shows at a glance.
            float g = u * kGores;
            float edge = std::fabs(g - std::floor(g) - 0.5f) * 2.0f;  // 1 at a seam
            // Odd gores take the band colour. The gore count must stay even, or two equal colours
            // would meet where u wraps from 1 to 0.
            bool second = static_cast<int>(std::floor(g)) % 2 == 1;
            Color c = second ? band : base;
            float seam = Mathf::Clamp01((edge - 0.93f) * 30.0f);
            c = Lerp(c, Color(0.96f, 0.96f, 0.94f), seam * 0.8f);
            float cap = Mathf::Clamp01((std::fabs(lat) - 1.18f) * 25.0f);
            c = Lerp(c, Color(0.97f, 0.97f, 0.95f), cap);
            // Sampling by direction on the sphere, not by u and v, leaves no seam at the wrap and
            // no pinching at the poles.
            float grain = Noise3(p * 6.0f, seed) * 0.08f;
            SetPixel(
                *s, x, y,
                Color(c.r * (0.96f + grain), c.g * (0.96f + grain), c.b * (0.96f + grain), 1.0f));
        }
    return s;
}

SpritePtr Nebula(int width, int height, const StarFieldSettings& st) {
    auto s = Make("Nebula", width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
            float lat = (0.5f - v) * Mathf::PI;
            float lon = u * 2.0f * Mathf::PI;
            Vector3 d(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
            float n = 0, amp = 0.5f, freq = 1.5f;
            for (int o = 0; o < 5; ++o) {
                // Each octave has its own seed, half the strength and 2.1 times the frequency of
                // the one before. The strengths add up to just under 1.
                n += Noise3(d * freq, st.seed + o) * amp;
                amp *= 0.5f;
                freq *= 2.1f;
            }
            float m = Noise3(d * 1.1f + Vector3(5.3f), st.seed + 17);
            // Noise below 0.36 leaves clear sky, and squaring thins the cloud edges: n = 0.61
            // gives 0.5, then 0.25 before the strength is applied.
            float cloud = Mathf::Clamp01((n - 0.36f) * 2.0f);
            cloud = cloud * cloud * st.nebulaStrength;
            Color neb =
                Lerp(st.nebulaColorA, st.nebulaColorB, Smooth(Mathf::Clamp01(m * 1.6f - 0.3f)));
            // The haze peaks at latitude -0.5 radians, below the horizon, and has fallen to about
            // 0.55 of its peak at the horizon itself.
            const float band = (lat + 0.5f) / 0.65f;
            const Color deep = Lerp(st.deepColor, st.horizonColor,
                                    Mathf::Clamp01(st.haze) * std::exp(-band * band));
            Color c(deep.r + neb.r * cloud, deep.g + neb.g * cloud, deep.b + neb.b * cloud, 1.0f);
            SetPixel(*s, x, y, c);
        }
    return s;
}

}  // namespace vx::Textures
