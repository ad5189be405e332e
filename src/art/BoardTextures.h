#pragma once
// The board's surfaces for the stages that are not wood: a pale flagstone and a brushed
// metal plate. Both tile seamlessly, so a board shifts them per cell without seams.
#include <cstdint>

#include "level/StageThemes.h"
#include "platform/render/Sprite.h"

namespace BoardTextures {

// Cloudy stone between the two tones, with fine veins and pits.
vx::SpritePtr Stone(int size, const vx::Color& light, const vx::Color& dark, uint32_t seed);
// Brushed metal: fine streaks along u over slow mottling, with a raised diamond tread.
vx::SpritePtr Metal(int size, const vx::Color& light, const vx::Color& dark, uint32_t seed);
// The surface a theme names, in its two tones (wood through the engine's grain).
vx::SpritePtr For(BoardSurface surface, int size, const vx::Color& light, const vx::Color& dark,
                  uint32_t seed, float woodRings);

}  // namespace BoardTextures
