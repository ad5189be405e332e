/*
 * Paints each stage's sky and deck on the CPU from the colours and amounts in its theme. Sky
 * blends a gradient, six clouds and scattered stars; Deck lays out shaded copies of one floor
 * tile. Each keeps its finished sprites in a static array with one slot a stage, so later calls
 * only return the stored pointer. The slot depends on the stage number alone: a theme changed
 * after the first call still gets the old picture.
 */
#include "art/StageArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>

#include "art/BoardTextures.h"
#include "platform/render/Textures.h"

using namespace vx;

namespace StageArt {
namespace {

// A stream of numbers from 0 to 1 that is the same on every run, one stream a stage.
class Dice {
public:
    // The unsigned product wraps, which spreads neighbouring stage numbers far apart; adding 1
    // keeps stage 0 from giving a zero seed.
    explicit Dice(int seed) : rng_(static_cast<uint32_t>(seed) * 2654435761u + 1u) {}
    // Both ends can occur, since the remainder runs from 0 to 65535.
    float operator()() { return static_cast<float>(rng_() % 65536u) / 65535.0f; }

private:
    std::minstd_rand rng_;
};

// Eases from 0 at a to 1 at b and stays flat outside; a and b must differ, as their difference is
// the divisor.
float SmoothStep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Stage numbers start at 1. Those out of range are clamped and share the first or last slot.
SpritePtr& Slot(std::array<SpritePtr, kStageCount>& slots, const StageTheme& t) {
    return slots[static_cast<size_t>(std::clamp(t.stage, 1, kStageCount) - 1)];
}

}  // namespace

SpritePtr Sky(const StageTheme& t) {
    static std::array<SpritePtr, kStageCount> made;
    SpritePtr& slot = Slot(made, t);
    if (slot) return slot;
    constexpr int kW = 216, kH = 384;
    auto s = std::make_shared<Sprite>();
    s->name = "StageSky" + std::to_string(t.stage);
    s->width = kW;
    s->height = kH;
    s->pixels.resize(static_cast<size_t>(kW) * kH * 4);
    // A few soft clouds: centre, radius and which of the two colours.
    struct Cloud {
        float x, y, rx, ry;
        bool second;
    };
    Dice dice(t.stage);
    std::array<Cloud, 6> clouds{};
    for (size_t i = 0; i < clouds.size(); ++i) {
        // Separate declarations fix the order of the draws; as arguments of one call their order
        // would be open and the clouds could differ between compilers.
        const float x = dice(), y = 0.15f + 0.7f * dice();
        const float rx = 0.35f + 0.3f * dice(), ry = 0.08f + 0.06f * dice();
        clouds[i] = {x, y, rx, ry, i % 2 == 1};
    }
    // Reaches its full 0.55 from a clouds value of 3 upwards.
    const float cloudStrength = std::min(1.0f, t.clouds / 3.0f) * 0.55f;
    for (int y = 0; y < kH; ++y) {
        const float v = static_cast<float>(y) / (kH - 1);  // 0 at the top
        // The horizon band rises over the lower half, as strong as the haze.
        const float band = t.haze * SmoothStep(0.15f, 0.95f, v);
        Color row = Lerp(t.skyDeep, t.skyHorizon, band);
        for (int x = 0; x < kW; ++x) {
            const float u = static_cast<float>(x) / (kW - 1);
            Color c = row;
            for (const Cloud& cl : clouds) {
                const float dx = (u - cl.x) / cl.rx, dy = (v - cl.y) / cl.ry;
                const float k = std::exp(-(dx * dx + dy * dy)) * cloudStrength;
                c = Lerp(c, cl.second ? t.cloudsB : t.cloudsA, k);
            }
            c.a = 1.0f;
            Textures::SetPixel(*s, x, y, c);
        }
    }
    // Stars over the upper part, fewer where the horizon glows.
    const int stars = std::min(140, t.stars / 16);
    // Stars follow the clouds in the same stream, so changing the number of clouds moves every
    // star.
    for (int i = 0; i < stars; ++i) {
        const int x = static_cast<int>(dice() * (kW - 1));
        const float high = dice() * dice();  // most near the top
        const int y = static_cast<int>(high * (kH - 1) * 0.8f);
        const float bright = 0.45f + 0.55f * dice();
        Textures::SetPixel(*s, x, y, Lerp(Textures::PixelAt(*s, x, y), Color::White(), bright));
    }
    slot = s;
    return slot;
}

SpritePtr Deck(const StageTheme& t) {
    static std::array<SpritePtr, kStageCount> made;
    SpritePtr& slot = Slot(made, t);
    if (slot) return slot;
    constexpr int kTile = 128, kCols = 8, kRows = 2;
    // The floor is painted once and reused for all 16 tiles, which differ only in shade and turn.
    const SpritePtr floor =
        BoardTextures::For(t.surface, kTile, t.floorLight, t.floorDark, 11, 6.0f);
    auto s = std::make_shared<Sprite>();
    s->name = "StageDeck" + std::to_string(t.stage);
    s->width = kTile * kCols;
    s->height = kTile * kRows;
    s->pixels.resize(static_cast<size_t>(s->width) * s->height * 4);
    // The added 100 gives the deck a different stream from the sky of the same stage.
    Dice dice(t.stage + 100);
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) {
            const float shade = 0.86f + 0.14f * dice();
            const bool turned = (row + col) % 2 == 1;  // parquet: the grain turns tile by tile
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x) {
                    // Swapping x and y turns the grain and works only on a square tile, so a
                    // missing or differently sized floor falls back to the flat light colour.
                    Color c = floor && floor->width == kTile && floor->height == kTile
                                  ? (turned ? Textures::PixelAt(*floor, y, x)
                                            : Textures::PixelAt(*floor, x, y))
                                  : t.floorLight;
                    // Distance to the nearest side. The outer two pixels are darkened, so
                    // neighbouring tiles form a joint four pixels wide.
                    const int edge = std::min({x, y, kTile - 1 - x, kTile - 1 - y});
                    const float f = shade * (edge < 2 ? 0.55f : 1.0f);
                    Textures::SetPixel(*s, col * kTile + x, row * kTile + y,
                                       Color(c.r * f, c.g * f, c.b * f, 1));
                }
        }
    slot = s;
    return slot;
}

}  // namespace StageArt
