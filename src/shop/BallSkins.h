#pragma once
// The ball skins: every look of the catalogue is a procedural material, a texture wrapped
// around the sphere (u: longitude, v: from the top pole, as the engine's sphere mesh maps
// it) plus the surface settings of its kind (metal, glass, glow ...). Materials are made
// once per look and shared by the shop list, the dialog preview and the ball in a level.
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Material.h"
#include "shop/BallType.h"

namespace BallSkins {

struct PatternInfo {
    std::string_view name;
    int minColors;
    int maxColors;
};

// Every pattern the catalogue may name, with how many colours it takes.
const std::vector<PatternInfo>& Patterns();
const PatternInfo* FindPattern(std::string_view name);

// The material of a look (made on first use, then shared). A look the catalogue check let
// through always has a known pattern and a fitting number of colours. Its texture is painted
// when first needed (Paint), so a screen of 64 balls pays only for the balls it shows.
vx::MaterialPtr MaterialFor(const BallLook& look);
// Paints the texture of a material made by MaterialFor if it has none yet; true when it had
// to. Other materials are left alone.
bool Paint(const vx::MaterialPtr& material);

// The colour of a look at a point of the unit sphere (texture content without lighting).
vx::Color ColorAt(const BallLook& look, const vx::Vector3& p);

}  // namespace BallSkins
