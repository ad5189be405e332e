#pragma once
// The four stages' looks, data/themes.txt: one theme a stage, one line each.
//
//   theme stage=1 name="Evening Workshop" surface=wood floor=#e2b47a,#9e683a ...
//
// Keys (all required):
//   stage    1 to 4; each stage exactly once. Level N belongs to stage (N - 1) / 40 + 1.
//   name     what the theme is called, 1 to 32 characters.
//   surface  the board's material: wood, stone or metal.
//   floor, wall, base   two colours each, light and dark tone of the texture.
//   gloss    the floor's smoothness, 0 to 1.   shine   the walls' metalness, 0 to 1.
//   glow     the walls' emission colour (#000000 for none), a neon trim.
//   sky      two colours: the sky overhead and the band of light along the horizon.
//   haze     how strongly the horizon band shows, 0 (none) to 1.
//   clouds   two colours and a strength 0 to 3: the soft clouds over the sky.
//   stars    how many stars, 0 to 5000.
//   sun      a colour and an intensity 0 to 4.
//   ambient  two colours: the light from the sky and from the ground.
//   rim      a colour and a strength 0 to 1: the light that lifts silhouettes.
// Bad data is refused whole, with the first fault as "FILE:LINE: what was wrong; expected what".
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

enum class BoardSurface { Wood, Stone, Metal };

struct StageTheme {
    int stage = 0;
    std::string name;
    BoardSurface surface = BoardSurface::Wood;
    vx::Color floorLight, floorDark, wallLight, wallDark, baseLight, baseDark;
    float gloss = 0.35f, shine = 0.0f;
    vx::Color glow;
    vx::Color skyDeep, skyHorizon;
    float haze = 0.0f;
    vx::Color cloudsA, cloudsB;
    float clouds = 1.5f;
    int stars = 1800;
    vx::Color sun;
    float sunIntensity = 1.6f;
    vx::Color ambientSky, ambientGround, rim;
    float rimStrength = 0.3f;
};

constexpr int kStageCount = 4;
constexpr int kLevelsPerStage = 40;

struct StageThemesResult {
    std::array<StageTheme, kStageCount> themes;  // by stage - 1
    std::string error;                           // empty when the data was good
    bool ok() const { return error.empty(); }
};

namespace StageThemes {

// The stage a level number belongs to, 1 to 4 (numbers past the last stage stay in it).
int StageOf(int levelNumber);

StageThemesResult Parse(std::string_view text, std::string_view sourceName);
StageThemesResult Load(const std::filesystem::path& path);
// DataDir()/themes.txt, read once.
const StageThemesResult& Shipped();
// The shipped theme of a level's stage; the built-in look of stage 1 if the file is bad (the
// fault is logged once).
const StageTheme& ForLevel(int levelNumber);

}  // namespace StageThemes
