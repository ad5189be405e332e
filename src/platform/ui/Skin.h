#pragma once
// The toolkit's default skin: plain white shapes meant to be tinted with the image colour,
// used by controls that draw parts of their own (the drop-down list) when the game gives
// them nothing else.
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

namespace vx {

// A sprite meant for a sliced Image, with its border widths in sprite pixels.
struct NineSlice {
    SpritePtr sprite;
    SliceBorder border;
};

namespace Skin {

NineSlice Panel();        // white rounded panel, radius 40
NineSlice PanelShadow();  // soft black shadow to lay under panels
SpritePtr Tick();         // 128 x 128 white tick

// Sets a sliced panel on an image.
void UsePanel(Image* image, const NineSlice& panel, float pixelsPerUnit = 1.0f);

}  // namespace Skin
}  // namespace vx
