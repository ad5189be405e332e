#pragma once
// The game's procedural UI art as RGBA sprites, in one style: round badges with a soft
// drop shadow, a darker rim, a top-lit gradient and a gloss, white pictograms; gold for
// coins and stars. Plain white shapes (rings, arrows, panels) are meant to be tinted with
// the image colour. Every sprite is made once and shared.
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Skin.h"

enum class ArrowDirection { Left, Right, Up, Down };

namespace Icons {

// The six dialog icons (256 x 256).
vx::SpritePtr TvSet();      // "tvSetIcon": watch a video
vx::SpritePtr Warning();    // "warningIcon"
vx::SpritePtr NoNetwork();  // "noNetworkIcon"
vx::SpritePtr Checkmark();  // "checkmarkIcon"
vx::SpritePtr Exit();       // "exitIcon"
vx::SpritePtr Coin();       // "coinIcon" (also the small coin beside prices)

vx::SpritePtr Star(bool filled);                // 160 x 160: gold, or an empty slot
vx::SpritePtr Lock();                           // 192 x 192: a padlock
vx::SpritePtr Arrow(ArrowDirection direction);  // 128 x 128, white
vx::SpritePtr RadialRing();                     // 256 x 256 white ring for radial fills
vx::SpritePtr Circle();                         // 128 x 128 white disc
vx::SpritePtr Pause();                          // 128 x 128 white pause bars
vx::SpritePtr SlowMotion();                     // 128 x 128 white hourglass
vx::SpritePtr Replay();                         // 128 x 128 white circling arrow
vx::SpritePtr Menu();                           // 128 x 128 three white bars

vx::NineSlice Panel();        // white rounded panel, radius 40 (the toolkit's own)
vx::NineSlice ButtonShape();  // white rounded button with a darker lower lip
vx::NineSlice PanelShadow();  // soft black shadow to lay under panels (the toolkit's own)

// The game's application icon, size x size pixels: a ball rolling towards the goal on a
// wooden board floating in space. Made anew on each call (the desktop icons are made once
// at build time).
vx::SpritePtr AppIcon(int size);

// Sets a sliced panel on an image.
void UsePanel(vx::Image* image, const vx::NineSlice& panel, float pixelsPerUnit = 1.0f);

// By name: the six dialog icon names above, "starFilled", "starEmpty", "lock", "arrowLeft",
// "arrowRight", "arrowUp", "arrowDown", "radialRing", "circle", "pause", "slowMotion",
// "panel", "button", "panelShadow". Null for an unknown name.
vx::SpritePtr ByName(std::string_view name);
std::vector<std::string> Names();

}  // namespace Icons
