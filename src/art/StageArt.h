#pragma once
// A stage's look for the screens around its levels: its sky and its board, painted from its
// theme, so the level list's page of a stage looks like the place its levels are played in.
// Each picture is made once a stage and kept for the run.
#include "level/StageThemes.h"
#include "platform/render/Sprite.h"

namespace StageArt {

// The sky as the stage's levels show it: the colour overhead sinking into the band along the
// horizon (as strong as the theme's haze), soft clouds in its two colours and its stars.
vx::SpritePtr Sky(const StageTheme& theme);
// The stage's board: its floor laid as parquet, 8 tiles by 2, each tile a
// little lighter or darker, with a groove between them.
vx::SpritePtr Deck(const StageTheme& theme);

}  // namespace StageArt
