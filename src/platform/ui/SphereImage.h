#pragma once
// A lit ball in the user interface: a sphere wearing a material (its colour, texture,
// smoothness, metal, glow and transparency), drawn as a picture shaded on the CPU, so it
// lies in the UI's own drawing order (inside scroll views, masks and dialogs) like any
// image. turnDegrees spins it about its vertical axis; the picture is shaded again only
// when the material, the turn or the resolution changed.
//
// The sphere's texture is read the way the engine's sphere mesh maps it: u runs around the
// equator, v from the top pole to the bottom one, so a ball looks the same here and in 3D.
#include "platform/render/Material.h"
#include "platform/ui/Graphic.h"

namespace vx {

// A ball wearing the material, lit from the upper left, as a square picture of size pixels
// (straight alpha, clear outside the disc), turned by turnDegrees about its vertical axis
// and tipped toward the viewer by tiltDegrees. A null material gives a white ball.
SpritePtr ShadeSphere(const Material* material, float turnDegrees, float tiltDegrees, int size);

class SphereImage : public Graphic {
public:
    MaterialPtr material;
    float turnDegrees = 0.0f;   // about the vertical axis
    float tiltDegrees = 20.0f;  // top tipped toward the viewer
    int resolution = 160;       // pixels across the picture

    // The shaded picture, square, straight alpha (transparent outside the disc).
    SpritePtr Picture() const;

    void PopulateMesh(UIMesh& mesh, const Rect& rect, const Color& multiplier,
                      float pixelsPerUnit) const override;
    UITextureKind textureKind() const override { return UITextureKind::Sprite; }
    SpritePtr textureSprite() const override { return Picture(); }

private:
    mutable SpritePtr picture_;
    mutable const Material* shadedMaterial_ = nullptr;
    mutable const Sprite* shadedTexture_ = nullptr;
    mutable float shadedTurn_ = 0.0f, shadedTilt_ = 0.0f;
    mutable int shadedResolution_ = 0;
};

}  // namespace vx
