#pragma once
// The game's procedural UI art as RGBA sprites, in one style: round badges with a soft
// drop shadow, a darker rim, a top-lit gradient and a gloss, white pictograms; gold for
// coins and stars. Plain white shapes (rings, arrows, panels) are meant to be tinted with
// the image colour. Edges are anti-aliased from exact distance fields; transparent pixels
// carry the colour of the shape beside them, so filtered edges show no dark fringe.
// Every sprite is made once and shared.
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

namespace vx {

// A sprite meant for a sliced Image, with its border widths in sprite pixels.
struct NineSlice {
    SpritePtr sprite;
    SliceBorder border;
};

enum class ArrowDirection { Left, Right, Up, Down };

namespace Icons {

// The six dialog icons (256 x 256).
SpritePtr TvSet();      // "tvSetIcon": watch a video
SpritePtr Warning();    // "warningIcon"
SpritePtr NoNetwork();  // "noNetworkIcon"
SpritePtr Checkmark();  // "checkmarkIcon"
SpritePtr Exit();       // "exitIcon"
SpritePtr Coin();       // "coinIcon" (also the small coin beside prices)

SpritePtr Star(bool filled);                // 160 x 160: gold, or an empty slot
SpritePtr Lock();                           // 192 x 192: a padlock
SpritePtr Arrow(ArrowDirection direction);  // 128 x 128, white
SpritePtr RadialRing();                     // 256 x 256 white ring for radial fills
SpritePtr Circle();                         // 128 x 128 white disc
SpritePtr Pause();                          // 128 x 128 white pause bars
SpritePtr SlowMotion();                     // 128 x 128 white hourglass

NineSlice Panel();        // white rounded panel, radius 40
NineSlice ButtonShape();  // white rounded button with a darker lower lip
NineSlice PanelShadow();  // soft black shadow to lay under panels

// Sets a sliced panel on an image.
void UsePanel(Image* image, const NineSlice& panel, float pixelsPerUnit = 1.0f);

// By name: the six dialog icon names above, "starFilled", "starEmpty", "lock", "arrowLeft",
// "arrowRight", "arrowUp", "arrowDown", "radialRing", "circle", "pause", "slowMotion",
// "panel", "button", "panelShadow". Null for an unknown name.
SpritePtr ByName(std::string_view name);
std::vector<std::string> Names();

}  // namespace Icons
}  // namespace vx
