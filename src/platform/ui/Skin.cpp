/*
 * Paints the default panel, shadow and tick from signed distance functions and hands them out
 * through a cache keyed by name, so each is painted on its first request only.
 */
#include "platform/ui/Skin.h"

#include "platform/ui/SpritePaint.h"

namespace vx::Skin {
namespace {
using namespace paint;

const Vector2 kCentre(0.5f, 0.5f);

SpritePtr MakePanel() {
    Paint pt(128, 128);
    float px = pt.pixel();
    // Lengths are multiples of px, which makes the corner radius 40 pixels and stops the box one
    // pixel short of the sprite's edge.
    pt.Fill([=](Vector2 p) { return SdBox(p, kCentre, Vector2(0.5f - px), 40 * px); },
            Color::White());
    return pt.Finish("panel");
}

SpritePtr MakePanelShadow() {
    Paint pt(128, 128);
    float px = pt.pixel();
    pt.Fill([=](Vector2 p) { return SdBox(p, kCentre, Vector2(0.5f - 24 * px), 28 * px); },
            Color(0.02f, 0.03f, 0.08f, 0.55f), 14 * px);
    return pt.Finish("panelShadow");
}

SpritePtr MakeTick() {
    Paint pt(128, 128);
    pt.Fill(
        [](Vector2 p) {
            return Union(SdSegment(p, {0.24f, 0.52f}, {0.42f, 0.70f}, 0.07f),
                         SdSegment(p, {0.42f, 0.70f}, {0.78f, 0.32f}, 0.07f));
        },
        Color::White());
    return pt.Finish("tick");
}

}  // namespace

NineSlice Panel() {
    // The border must contain the whole corner: 1 pixel of inset plus a radius of 40 is 41, within
    // 44, so only straight edges get stretched.
    return {Cached("panel", MakePanel), {44, 44, 44, 44}};
}
NineSlice PanelShadow() {
    // Here the inset of 24 plus the radius of 28 is 52, within 56.
    return {Cached("panelShadow", MakePanelShadow), {56, 56, 56, 56}};
}
SpritePtr Tick() {
    return Cached("tick", MakeTick);
}

void UsePanel(Image* image, const NineSlice& panel, float pixelsPerUnit) {
    if (!image) return;
    image->sprite = panel.sprite;
    image->border = panel.border;
    image->type = ImageType::Sliced;
    image->pixelsPerUnit = pixelsPerUnit;
}

}  // namespace vx::Skin
