/*
 * Computes the colour of a ball look at any point of the unit sphere and bakes it into a texture
 * on demand. The pattern name picks a painter function from one table, and the same name sets
 * gloss, metal and emission. MaterialFor has to come before Paint: it caches a material per look
 * and records the look under the material's address, and Paint uses that record to fill the
 * texture. The cache and the records are static maps without a lock, so calls that touch them must
 * not overlap on different threads.
 */
#include "shop/BallSkins.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "platform/render/Textures.h"

using namespace vx;

namespace BallSkins {
namespace {

constexpr float kPi = Mathf::PI;
constexpr int kTextureWidth = 256;  // longitude; the height is half of it

const Color kWhite(0.96f, 0.96f, 0.94f);
const Color kBlack(0.06f, 0.06f, 0.07f);

float Clamp01(float v) {
    return Mathf::Clamp01(v);
}
float Smoothstep(float a, float b, float x) {
    // The limits a and b must differ, or this divides by zero. Below a the result is 0, above b it
    // is 1, and halfway it is 0.5.
    float t = Clamp01((x - a) / (b - a));
    return t * t * (3.0f - 2.0f * t);
}
Color Mix(const Color& a, const Color& b, float t) {
    return Lerp(a, b, t);
}
Color Scale(const Color& c, float k) {
    return Color(c.r * k, c.g * k, c.b * k, c.a);
}
float Noise(const Vector3& p, uint32_t seed) {
    return Textures::Noise3(p, seed);
}
// Fractal noise in about 0..1.
float Fbm(const Vector3& p, uint32_t seed, int octaves = 4) {
    float n = 0, amp = 0.5f, freq = 1.0f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // A seed of its own for each octave keeps the layers from being scaled copies of one
        // another.
        n += Noise(p * freq, seed + o * 31u) * amp;
        total += amp;
        amp *= 0.5f;
        freq *= 2.03f;
    }
    // Dividing by the summed weights (0.9375 for four octaves) keeps the range of a single Noise
    // call. At least one octave is needed, or this is 0/0.
    return n / total;
}
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
float HashFloat(uint32_t x) {
    // 24 bits are what a float holds exactly, so the result runs from 0 to 1 with both ends
    // possible.
    return static_cast<float>(Hash(x) & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
float Lat(const Vector3& p) {
    // Rounding can push p.y just past 1, where asin would return NaN.
    return std::asin(Mathf::Clamp(p.y, -1.0f, 1.0f));
}
float Lon(const Vector3& p) {
    // Runs from -pi to pi and jumps at the -x side. Patterns built on it need a whole number of
    // repeats around the ball to meet there.
    return std::atan2(p.z, p.x);
}

// Points spread evenly over the sphere (a Fibonacci lattice).
std::vector<Vector3> SpreadPoints(int count) {
    std::vector<Vector3> out;
    const float golden = kPi * (3.0f - std::sqrt(5.0f));
    for (int i = 0; i < count; ++i) {
        // The half step keeps points off the poles: 40 points run from y = 0.975 down to -0.975.
        float y = 1.0f - (i + 0.5f) * 2.0f / count;
        float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
        float a = golden * i;
        out.push_back({r * std::cos(a), y, r * std::sin(a)});
    }
    return out;
}

// The two largest dot products with a point set: nearest and second nearest.
void Nearest(const std::vector<Vector3>& pts, const Vector3& p, float& d1, float& d2) {
    // -2 lies below any dot product of two unit vectors, so the first point always replaces it.
    // With a single point d2 stays at -2.
    d1 = -2;
    d2 = -2;
    for (const Vector3& q : pts) {
        float d = glm::dot(p, q);
        if (d > d1) {
            d2 = d1;
            d1 = d;
        } else if (d > d2) {
            d2 = d;
        }
    }
}

const std::vector<Vector3>& Icosahedron() {
    static const std::vector<Vector3> v = [] {
        const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
        std::vector<Vector3> r = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                  {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                  {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
        for (Vector3& x : r) x = glm::normalize(x);
        return r;
    }();
    return v;
}

// The truncated icosahedron's faces: 12 pentagon centres and 20 hexagon centres.
const std::vector<Vector3>& SoccerFaces() {
    static const std::vector<Vector3> v = [] {
        // The 12 vertices go in first, so indices 0 to 11 are the pentagons. Soccer tells the two
        // kinds apart by that order.
        std::vector<Vector3> r = Icosahedron();
        const auto& ico = Icosahedron();
        for (size_t a = 0; a < ico.size(); ++a)
            for (size_t b = a + 1; b < ico.size(); ++b)
                for (size_t c = b + 1; c < ico.size(); ++c) {
                    float ab = glm::dot(ico[a], ico[b]), bc = glm::dot(ico[b], ico[c]),
                          ca = glm::dot(ico[c], ico[a]);
                    // Neighbouring vertices have a dot product of about 0.447 and all other pairs
                    // a negative one, so three passes mean a real face. With a < b < c each of the
                    // 20 faces is found once.
                    if (ab > 0.4f && bc > 0.4f && ca > 0.4f)
                        r.push_back(glm::normalize(ico[a] + ico[b] + ico[c]));
                }
        return r;
    }();
    return v;
}

// A wavy seam around the ball (tennis, baseball): distance in radians from the curve.
float SeamDistance(const Vector3& p) {
    float lat = Lat(p), lon = Lon(p);
    // The gap is taken along the meridian and shrunk towards the poles, which approximates the
    // true distance. The factor 2 makes the curve swing up and down twice per turn.
    return std::fabs(lat - 0.55f * std::sin(2.0f * lon)) * std::cos(lat * 0.6f);
}

Color C(const BallLook& look, size_t i) {
    // A missing colour repeats the last one, so painters may ask for any index: colour 1 of a
    // one-colour look is colour 0.
    return look.colors.empty() ? kWhite : look.colors[std::min(i, look.colors.size() - 1)];
}

// Craters of a rocky world: darker floors, brighter rims.
float Craters(const Vector3& p, uint32_t seed) {
    static const std::vector<Vector3> pts = SpreadPoints(40);
    float shade = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        // The hash drops about 45 percent of the 40 points. It depends only on seed and index, so
        // the same craters come back at every sample.
        if (HashFloat(seed + static_cast<uint32_t>(i)) < 0.45f) continue;
        float size = 0.10f + 0.16f * HashFloat(seed * 7u + static_cast<uint32_t>(i));
        // Distance in crater radii: 1 is the edge of the floor, whatever the crater's size.
        float d = std::acos(Mathf::Clamp(glm::dot(p, pts[i]), -1.0f, 1.0f)) / size;
        // The shade is -0.22 at the centre and rises to 0 at the edge, then starts at +0.18 on the
        // rim and fades out at 1.25 radii. Overlapping craters add up.
        if (d < 1.0f)
            shade -= 0.22f * (1.0f - d * d);
        else if (d < 1.25f)
            shade += 0.18f * (1.0f - (d - 1.0f) / 0.25f);
    }
    return shade;
}

Color Hue(float h) {
    // Hue is cyclic: 1.25 becomes 0.25. At 0 the formulas below give pure red, at 1/3 pure green
    // and at 2/3 pure blue.
    h = h - std::floor(h);
    float r = Clamp01(std::fabs(h * 6 - 3) - 1), g = Clamp01(2 - std::fabs(h * 6 - 2)),
          b = Clamp01(2 - std::fabs(h * 6 - 4));
    return Color(r, g, b);
}

using PatternFn = Color (*)(const BallLook&, const Vector3&);

Color Solid(const BallLook& l, const Vector3& p) {
    return Scale(C(l, 0), 0.95f + 0.08f * Noise(p * 5.0f, 3));
}
Color Stripes(const BallLook& l, const Vector3& p) {
    float band = (Lat(p) / kPi + 0.5f) * 7.0f;
    float f = band - std::floor(band);
    // Rises to 1 at f = 0.5 and returns to 0 at f = 1, where the next band starts at 0 again, so
    // both edges are soft.
    float edge = Smoothstep(0.44f, 0.5f, f) - Smoothstep(0.94f, 1.0f, f);
    return Mix(C(l, 0), C(l, 1), edge);
}
Color Gores(const BallLook& l, const Vector3& p) {
    float g = (Lon(p) / (2 * kPi) + 0.5f) * 6.0f;
    // Six sectors, an even number, let the two colours also alternate across the longitude jump.
    bool second = static_cast<int>(std::floor(g)) % 2 == 1;
    Color c = second ? C(l, 1) : C(l, 0);
    // 0 in the middle of a sector and 1 at its borders, so the white lines start at 0.93. The last
    // mix whitens the caps beyond about 68 degrees of latitude.
    float edge = std::fabs(g - std::floor(g) - 0.5f) * 2.0f;
    c = Mix(c, kWhite, Clamp01((edge - 0.93f) * 30.0f) * 0.8f);
    return Mix(c, kWhite, Clamp01((std::fabs(Lat(p)) - 1.18f) * 25.0f));
}
Color Dots(const BallLook& l, const Vector3& p) {
    static const std::vector<Vector3> pts = SpreadPoints(26);
    float d1, d2;
    Nearest(pts, p, d1, d2);
    // Only the nearest point matters. The dot's edge fades between about 17 and 15 degrees from
    // its centre.
    return Mix(C(l, 0), C(l, 1), Smoothstep(0.955f, 0.965f, d1));
}
Color Checks(const BallLook& l, const Vector3& p) {
    int a = static_cast<int>(std::floor((Lon(p) / (2 * kPi) + 0.5f) * 8.0f));
    int b = static_cast<int>(std::floor((Lat(p) / kPi + 0.5f) * 6.0f));
    // Odd sums take the second colour: column 3, row 2 gives 5. Eight columns keep the alternation
    // intact across the longitude jump.
    return ((a + b) & 1) ? C(l, 1) : C(l, 0);
}
Color Melon(const BallLook& l, const Vector3& p) {
    // The 14 whole stripes meet at the longitude jump. The bends come from latitude and from noise
    // at p, neither of which jumps there.
    float w = (Lon(p) / (2 * kPi) + 0.5f) * 14.0f + 0.35f * std::sin(Lat(p) * 9.0f) +
              0.6f * Fbm(p * 3.0f, 11);
    float f = std::fabs(w - std::floor(w) - 0.5f) * 2.0f;
    return Mix(C(l, 0), C(l, 1), Smoothstep(0.35f, 0.6f, f) * (0.8f + 0.2f * Fbm(p * 8.0f, 5)));
}
Color Marble(const BallLook& l, const Vector3& p) {
    float n = Fbm(p * 2.2f, 17, 5);
    float v = std::fabs(std::sin((p.x * 2.0f + p.y * 3.0f + n * 7.0f) * 1.7f));
    // The high power thins the veins: v = 0.1 still gives 0.53, but v = 0.5 only 0.016.
    float vein = std::pow(1.0f - v, 6.0f);
    Color base = Mix(C(l, 0), Scale(C(l, 0), 1.2f), Fbm(p * 4.0f, 23));
    return Mix(base, C(l, 1), vein);
}
Color Metal(const BallLook& l, const Vector3& p) {
    // Noise changes 30 times faster along y than along x and z, which stretches it into fine lines
    // around the ball.
    float brushed = Noise(Vector3(p.x * 2.0f, p.y * 60.0f, p.z * 2.0f), 41);
    return Scale(C(l, 0), 0.92f + 0.12f * brushed);
}
Color Glass(const BallLook& l, const Vector3& p) {
    float swirl = Fbm(p * 1.8f + Vector3(3.1f), 9);
    return Mix(C(l, 0), Scale(C(l, 0), 1.35f), Smoothstep(0.4f, 0.75f, swirl));
}
Color Glow(const BallLook& l, const Vector3& p) {
    float n = Fbm(p * 3.0f, 29);
    return Mix(Scale(C(l, 0), 0.75f), Mix(C(l, 0), kWhite, 0.45f), Smoothstep(0.45f, 0.75f, n));
}
Color Tennis(const BallLook& l, const Vector3& p) {
    Color felt = Scale(C(l, 0), 0.9f + 0.15f * Noise(p * 40.0f, 7));
    return Mix(felt, kWhite, 1.0f - Smoothstep(0.05f, 0.085f, SeamDistance(p)));
}
Color Baseball(const BallLook& l, const Vector3& p) {
    Color c = Scale(kWhite, 0.97f + 0.05f * Noise(p * 20.0f, 13));
    float d = SeamDistance(p);
    // Red stitches across the seam, in short dashes along it.
    float along = Lon(p) * 18.0f;
    float dash = std::fabs(along - std::floor(along) - 0.5f);
    // Measured on both sides of the seam, this gives two rows of stitches. The dash test keeps the
    // middle 36 percent of each step along the longitude.
    if (d > 0.045f && d < 0.11f && dash < 0.18f) c = C(l, 0);
    if (d < 0.02f) c = Scale(c, 0.8f);
    return c;
}
Color EightBall(const BallLook& l, const Vector3& p) {
    Color c = C(l, 0);
    float front = glm::dot(p, glm::normalize(Vector3(0.0f, 0.15f, 1.0f)));
    if (front > 0.86f) c = kWhite;
    // The figure: two small rings, one above the other.
    Vector3 up = glm::normalize(Vector3(0.0f, 0.23f, 0.97f)),
            down = glm::normalize(Vector3(0.0f, 0.07f, 1.0f));
    // The rings come after the white patch so they lie on top. Their centres are about 0.163
    // radians apart, more than twice the outer radius of 0.075, so they don't touch.
    for (const Vector3& ctr : {up, down}) {
        float d = std::acos(Mathf::Clamp(glm::dot(p, ctr), -1.0f, 1.0f));
        if (d > 0.045f && d < 0.075f) c = kBlack;
    }
    return c;
}
Color Billiard(const BallLook& l, const Vector3& p) {
    Color c = std::fabs(p.y) < 0.55f ? C(l, 0) : kWhite;
    // A white disc of about 21 degrees facing +z, drawn over the coloured band.
    if (glm::dot(p, Vector3(0, 0, 1)) > 0.93f) c = kWhite;
    return c;
}
Color Soccer(const BallLook& l, const Vector3& p) {
    const auto& faces = SoccerFaces();
    float best = -2, second = -2;
    size_t bestIndex = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
        // Pentagons are smaller faces: weigh them down so hexagons win their borders.
        float d = glm::dot(p, faces[i]) - (i < 12 ? 0.045f : 0.0f);
        if (d > best) {
            second = best;
            best = d;
            bestIndex = i;
        } else if (d > second) {
            second = d;
        }
    }
    Color c = bestIndex < 12 ? C(l, 1) : C(l, 0);
    // The two best scores are equal on a border, so a difference near 0 draws the dark seam.
    return Mix(Scale(C(l, 1), 0.6f), c, Smoothstep(0.0f, 0.012f, best - second));
}
Color Basketball(const BallLook& l, const Vector3& p) {
    Color c = Scale(C(l, 0), 0.9f + 0.15f * Noise(p * 50.0f, 19));
    // Distance to the nearest of three lines: the equator, the circle x = 0, and a curve mirrored
    // to both sides, at |z| = 0.72 on the equator and 0.40 at |y| = 0.8.
    float line = std::min(
        {std::fabs(p.y), std::fabs(p.x), std::fabs(std::fabs(p.z) - 0.72f + 0.5f * p.y * p.y)});
    return Mix(C(l, 1), c, Smoothstep(0.025f, 0.04f, line));
}
Color Volleyball(const BallLook& l, const Vector3& p) {
    Vector3 a = glm::abs(p);
    float along;
    int axis;
    // The largest component picks one of three pairs of opposite cube faces, and ties go to x,
    // then y. The bands of a face are then cut along another axis.
    if (a.x >= a.y && a.x >= a.z) {
        axis = 0;
        along = p.y;
    } else if (a.y >= a.z) {
        axis = 1;
        along = p.z;
    } else {
        axis = 2;
        along = p.x;
    }
    float band = (along + 1.0f) * 1.5f;
    int i = static_cast<int>(std::floor(band));
    // Adding the axis shifts the colour order between neighbouring faces: band 2 on axis 2 takes
    // colour 1. The sum is never negative, as band starts at 0.
    Color c = C(l, static_cast<size_t>((i + axis) % 3));
    float f = band - std::floor(band);
    return Mix(Scale(c, 0.7f), c, Smoothstep(0.0f, 0.06f, std::min(f, 1.0f - f)));
}
Color Bowling(const BallLook& l, const Vector3& p) {
    // Marble reads nothing but the colours, so a temporary look is enough. The vein colour may
    // pass 1 here; ColorAt clamps the result.
    Color c = Marble(BallLook{"", {C(l, 0), Scale(C(l, 0), 1.8f)}}, p);
    const Vector3 holes[] = {glm::normalize(Vector3(0.0f, 0.95f, 0.32f)),
                             glm::normalize(Vector3(-0.22f, 0.9f, -0.12f)),
                             glm::normalize(Vector3(0.22f, 0.9f, -0.12f))};
    for (const Vector3& h : holes) {
        float d = std::acos(Mathf::Clamp(glm::dot(p, h), -1.0f, 1.0f));
        // Fully black up to 0.08 radians, then blended back into the marble by 0.12.
        if (d < 0.12f) c = Mix(kBlack, c, Smoothstep(0.08f, 0.12f, d));
    }
    return c;
}
Color Golf(const BallLook& l, const Vector3& p) {
    static const std::vector<Vector3> pts = SpreadPoints(320);
    float d1, d2;
    Nearest(pts, p, d1, d2);
    // Shading deepens from about 0.084 radians to 0.032 radians from a dimple's centre, where the
    // colour loses 16 percent.
    float dimple = Smoothstep(0.9965f, 0.9995f, d1);
    return Scale(C(l, 0), 1.0f - 0.16f * dimple);
}
Color Rocky(const BallLook& l, const Vector3& p) {
    float n = Fbm(p * 3.0f, 37, 5);
    Color c = Mix(C(l, 0), C(l, 1), Smoothstep(0.35f, 0.7f, n));
    return Scale(c, 1.0f + Craters(p, 101));
}
Color Earth(const BallLook&, const Vector3& p) {
    float n = Fbm(p * 1.8f, 53, 5);
    Color ocean =
        Mix(Color::FromBytes(18, 58, 140), Color::FromBytes(32, 102, 186), Fbm(p * 4.0f, 3));
    Color land = Mix(Color::FromBytes(58, 140, 52), Color::FromBytes(160, 132, 80),
                     Smoothstep(0.5f, 0.7f, Fbm(p * 5.0f, 61)));
    // The hard threshold gives a sharp coast. Ice and then clouds are mixed in afterwards, so
    // clouds also cover the poles.
    Color c = n > 0.52f ? land : ocean;
    c = Mix(c, kWhite, Smoothstep(0.78f, 0.86f, std::fabs(p.y)));
    float cloud = Smoothstep(0.55f, 0.75f, Fbm(p * 3.2f + Vector3(7.0f), 71));
    return Mix(c, kWhite, cloud * 0.75f);
}
Color Bands(const BallLook& l, const Vector3& p) {
    float t = p.y * 5.0f + 0.8f * Fbm(p * 3.0f, 83);
    float s = 0.5f + 0.5f * std::sin(t * 3.0f);
    Color c = Mix(C(l, 0), C(l, 1), s);
    // The storm spot needs a real third colour; C would otherwise repeat the second one.
    if (l.colors.size() > 2) {
        float storm = glm::dot(p, glm::normalize(Vector3(0.7f, -0.3f, 0.6f)));
        c = Mix(c, C(l, 2), Smoothstep(0.95f, 0.975f, storm));
    }
    return c;
}
Color Eye(const BallLook& l, const Vector3& p) {
    // Angle from +z, the direction the eye looks in. The tests below overwrite one another, so
    // their order matters: veins, iris, pupil, then the dark outline of the iris.
    float d = std::acos(Mathf::Clamp(p.z, -1.0f, 1.0f));
    Color c = Scale(kWhite, 1.0f);
    // The 20th power leaves only hairlines where the sine is near 0. The next line fades them in
    // from 0.6 radians, clear of the iris.
    float vein = std::pow(1.0f - std::fabs(std::sin(Lon(p) * 9.0f + Fbm(p * 4.0f, 5) * 6.0f)), 20);
    c = Mix(c, Color::FromBytes(210, 60, 60), vein * Smoothstep(0.6f, 1.6f, d) * 0.7f);
    if (d < 0.5f) c = Mix(C(l, 0), Scale(C(l, 0), 0.5f), d / 0.5f);
    if (d < 0.22f) c = kBlack;
    if (std::fabs(d - 0.5f) < 0.02f) c = Scale(C(l, 0), 0.35f);
    return c;
}
Color Disco(const BallLook& l, const Vector3& p) {
    float u = (Lon(p) / (2 * kPi) + 0.5f) * 24.0f, v = (Lat(p) / kPi + 0.5f) * 12.0f;
    float fu = u - std::floor(u), fv = v - std::floor(v);
    // The row number stays far below 131, so no two tiles share a cell number and each gets its
    // own steady brightness.
    uint32_t cell =
        static_cast<uint32_t>(std::floor(u)) * 131u + static_cast<uint32_t>(std::floor(v));
    Color c = Scale(C(l, 0), 0.7f + 0.5f * HashFloat(cell));
    if (fu < 0.08f || fv < 0.08f) c = Scale(C(l, 0), 0.3f);
    return c;
}
Color Galaxy(const BallLook& l, const Vector3& p) {
    float n = Fbm(p * 2.5f, 97, 5);
    Color c = Mix(C(l, 0), C(l, 1), Smoothstep(0.45f, 0.8f, n));
    Vector3 q = p * 60.0f;
    uint32_t cell = static_cast<uint32_t>(static_cast<int>(std::floor(q.x)) * 73856093) ^
                    static_cast<uint32_t>(static_cast<int>(std::floor(q.y)) * 19349663) ^
                    static_cast<uint32_t>(static_cast<int>(std::floor(q.z)) * 83492791);
    if (HashFloat(cell) > 0.985f) c = kWhite;
    return c;
}
Color Rainbow(const BallLook&, const Vector3& p) {
    // Before the wave is added the hue makes one full turn from the bottom pole to the top, so
    // both ends are red. Three whole waves around close without a break.
    return Mix(Hue(p.y * 0.5f + 0.5f + 0.08f * std::sin(Lon(p) * 3.0f)), kWhite, 0.1f);
}
Color Camo(const BallLook& l, const Vector3& p) {
    float a = Fbm(p * 2.5f, 101), b = Fbm(p * 3.0f + Vector3(4.0f), 103);
    // Tested first, so the third colour lies over the other two.
    if (b > 0.58f) return C(l, 2);
    return a > 0.5f ? C(l, 1) : C(l, 0);
}
Color Star(const BallLook& l, const Vector3& p) {
    float cells = Fbm(p * 7.0f, 107, 3);
    float spots = Fbm(p * 2.0f, 109, 3);
    Color c = Mix(C(l, 0), C(l, 1), Smoothstep(0.35f, 0.7f, cells));
    return Scale(c, spots < 0.32f ? 0.75f : 1.0f);
}
Color Swirl(const BallLook& l, const Vector3& p) {
    float n = Fbm(p * 2.0f, 113, 5);
    // Noise inside the sine winds the lines: a change of about 0.45 in n makes one full wave.
    float s = 0.5f + 0.5f * std::sin(n * 14.0f + p.y * 3.0f);
    return Mix(C(l, 0), C(l, 1), Smoothstep(0.2f, 0.8f, s));
}
Color Lava(const BallLook& l, const Vector3& p) {
    static const std::vector<Vector3> pts = SpreadPoints(70);
    float d1, d2;
    // Moving the sample point a little by noise bends the otherwise straight cell borders.
    Nearest(pts, p + (Vector3(Fbm(p * 4.0f, 3), Fbm(p * 4.0f, 5), Fbm(p * 4.0f, 7)) - 0.5f) * 0.12f,
            d1, d2);
    // The two nearest points tie on a cell border, so a small difference marks a crack.
    float crack = 1.0f - Smoothstep(0.0f, 0.02f, d1 - d2);
    Color crust = Scale(C(l, 1), 0.8f + 0.4f * Fbm(p * 9.0f, 11));
    return Mix(crust, C(l, 0), crack);
}
Color Tiger(const BallLook& l, const Vector3& p) {
    float w = Lon(p) * 5.0f + 2.0f * Fbm(p * 2.5f, 127);
    float s = std::fabs(std::sin(w));
    // The second factor fades the stripes out in patches, so they break off instead of running
    // from pole to pole.
    return Mix(C(l, 0), C(l, 1),
               Smoothstep(0.82f, 0.9f, s) * Smoothstep(0.2f, 0.5f, Fbm(p * 3.0f, 7)));
}
Color BlackHole(const BallLook& l, const Vector3& p) {
    // Height above a slightly tilted plane through the centre. The disk is whitest at 0 and its
    // glow ends by 0.2.
    float ring = std::fabs(p.y + 0.12f * p.x);
    Color disk = Mix(C(l, 1), kWhite, 1.0f - Smoothstep(0.0f, 0.05f, ring));
    float glow = 1.0f - Smoothstep(0.02f, 0.2f, ring + 0.05f * Fbm(p * 6.0f, 131));
    return Mix(C(l, 0), disk, glow);
}

struct PatternEntry {
    PatternInfo info;
    PatternFn fn;
};

// The numbers are the least and most colours a pattern takes. Painters don't check them. The table
// is built once and never changed, so pointers into it stay valid.
const std::vector<PatternEntry>& Table() {
    static const std::vector<PatternEntry> table = {
        {{"solid", 1, 1}, Solid},
        {{"stripes", 2, 2}, Stripes},
        {{"gores", 2, 2}, Gores},
        {{"dots", 2, 2}, Dots},
        {{"checks", 2, 2}, Checks},
        {{"melon", 2, 2}, Melon},
        {{"marble", 2, 2}, Marble},
        {{"metal", 1, 1}, Metal},
        {{"glass", 1, 1}, Glass},
        {{"glow", 1, 1}, Glow},
        {{"tennis", 1, 1}, Tennis},
        {{"baseball", 1, 1}, Baseball},
        {{"eightball", 1, 1}, EightBall},
        {{"billiard", 1, 1}, Billiard},
        {{"soccer", 2, 2}, Soccer},
        {{"basketball", 2, 2}, Basketball},
        {{"volleyball", 3, 3}, Volleyball},
        {{"bowling", 1, 1}, Bowling},
        {{"golf", 1, 1}, Golf},
        {{"rocky", 2, 2}, Rocky},
        {{"earth", 0, 0}, Earth},
        {{"bands", 2, 3}, Bands},
        {{"eye", 1, 1}, Eye},
        {{"disco", 1, 1}, Disco},
        {{"galaxy", 2, 2}, Galaxy},
        {{"rainbow", 0, 0}, Rainbow},
        {{"camo", 3, 3}, Camo},
        {{"star", 2, 2}, Star},
        {{"swirl", 2, 2}, Swirl},
        {{"lava", 2, 2}, Lava},
        {{"tiger", 2, 2}, Tiger},
        {{"blackhole", 2, 2}, BlackHole},
    };
    return table;
}

const PatternEntry* Entry(std::string_view name) {
    for (const PatternEntry& e : Table())
        if (e.info.name == name) return &e;
    return nullptr;
}

// Surface settings of each kind of look.
void Surface(const BallLook& look, Material& m) {
    const std::string& k = look.pattern;
    Color c0 = C(look, 0);
    // The default for kinds without a value of their own below, such as solid, marble and glow.
    m.smoothness = 0.82f;
    if (k == "metal" || k == "disco") {
        m.metallic = 0.92f;
        m.smoothness = k == "disco" ? 0.95f : 0.88f;
    } else if (k == "glass") {
        m.smoothness = 0.97f;
        m.transparent = true;
        // The painted texture is opaque, so the see-through effect has to come from this alpha.
        m.color = Color(1, 1, 1, 0.78f);
    } else if (k == "glow") {
        m.emission = Scale(c0, 0.55f);
    } else if (k == "star") {
        m.emission = Scale(Mix(c0, C(look, 1), 0.5f), 0.7f);
        m.smoothness = 0.3f;
    } else if (k == "lava") {
        m.emission = Scale(c0, 0.25f);
        m.smoothness = 0.4f;
    } else if (k == "galaxy" || k == "swirl" || k == "blackhole") {
        m.emission = Scale(Mix(c0, C(look, 1), 0.5f), 0.25f);
    } else if (k == "tennis" || k == "rocky" || k == "earth" || k == "bands" || k == "camo" ||
               k == "basketball") {
        m.smoothness = 0.35f;
    } else if (k == "bowling" || k == "eightball" || k == "billiard") {
        m.smoothness = 0.95f;
    }
}

// Colours are compared by their hex text, so two looks whose colours give the same text share one
// material.
struct LookKey {
    std::string pattern;
    std::vector<std::string> colors;
    bool operator<(const LookKey& o) const {
        return std::tie(pattern, colors) < std::tie(o.pattern, o.colors);
    }
};

}  // namespace

const std::vector<PatternInfo>& Patterns() {
    static const std::vector<PatternInfo> infos = [] {
        std::vector<PatternInfo> v;
        for (const PatternEntry& e : Table()) v.push_back(e.info);
        return v;
    }();
    return infos;
}

const PatternInfo* FindPattern(std::string_view name) {
    const PatternEntry* e = Entry(name);
    // Points into Table, not into the copy that Patterns returns; null for an unknown name.
    return e ? &e->info : nullptr;
}

Color ColorAt(const BallLook& look, const Vector3& p) {
    const PatternEntry* e = Entry(look.pattern);
    // An unknown pattern falls back to the plain first colour.
    Color c = e ? e->fn(look, p) : C(look, 0);
    // Painters may brighten past 1. PaintTexture relies on this clamp when it turns the channels
    // into bytes.
    return Color(Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), 1.0f);
}

namespace {

// Keeps a copy of the look for painting later. The weak pointer leaves ownership to the cache in
// MaterialFor.
struct Made {
    BallLook look;
    std::weak_ptr<Material> material;
};
std::map<const Material*, Made>& MadeMaterials() {
    static std::map<const Material*, Made> made;
    return made;
}

SpritePtr PaintTexture(const BallLook& look) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "Ball_" + look.pattern;
    sprite->width = kTextureWidth;
    sprite->height = kTextureWidth / 2;
    sprite->pixels.resize(static_cast<size_t>(sprite->width) * sprite->height * 4);
    for (int y = 0; y < sprite->height; ++y)
        for (int x = 0; x < sprite->width; ++x) {
            // Samples pixel centres, so no sample falls exactly on a pole or on the longitude jump
            // at u = 0.
            float u = (x + 0.5f) / sprite->width, v = (y + 0.5f) / sprite->height;
            // Row 0 is the top of the ball. Longitude starts at +x and turns towards +z, the same
            // direction as Lon.
            float lat = (0.5f - v) * kPi, lon = u * 2.0f * kPi;
            Vector3 p(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
            Color c = ColorAt(look, p);
            uint8_t* px = &sprite->pixels[(static_cast<size_t>(y) * sprite->width + x) * 4];
            // Adding 0.5 rounds to the nearest byte: 0.5 becomes 128, and 1 gives 255.5, which is
            // cut to 255.
            px[0] = static_cast<uint8_t>(c.r * 255.0f + 0.5f);
            px[1] = static_cast<uint8_t>(c.g * 255.0f + 0.5f);
            px[2] = static_cast<uint8_t>(c.b * 255.0f + 0.5f);
            px[3] = 255;
        }
    return sprite;
}

}  // namespace

MaterialPtr MaterialFor(const BallLook& look) {
    // Holds strong references, so a material made here lives until the program ends and its
    // address stays a valid key in MadeMaterials.
    static std::map<LookKey, MaterialPtr> cache;
    LookKey key{look.pattern, {}};
    for (const Color& c : look.colors) key.colors.push_back(c.ToHex());
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto m = std::make_shared<Material>();
    m->name = "Ball_" + look.pattern;
    Surface(look, *m);
    cache[key] = m;
    MadeMaterials()[m.get()] = Made{look, m};
    return m;
}

bool Paint(const MaterialPtr& material) {
    if (!material || material->texture) return false;
    auto it = MadeMaterials().find(material.get());
    // Comparing the owner as well as the address makes sure the record belongs to this very
    // material.
    if (it == MadeMaterials().end() || it->second.material.lock() != material) return false;
    // The material is shared, so everyone who holds it gets the texture from this one call.
    material->texture = PaintTexture(it->second.look);
    return true;
}

}  // namespace BallSkins
