#pragma once
// A UI image: a sprite tinted by a colour, drawn whole, nine-sliced (panels with rounded
// corners keep their corners at any size) or filled in part (radial rings, bars).
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace vx {

enum class FillMethod { Horizontal, Vertical, Radial360 };
enum class ImageType { Simple, Sliced, Filled };

// fillOrigin values per method.
enum class OriginHorizontal { Left = 0, Right = 1 };
enum class OriginVertical { Bottom = 0, Top = 1 };
enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

// Border widths of a nine-sliced sprite, in sprite pixels.
struct SliceBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
};

class Image : public Graphic {
public:
    SpritePtr sprite;
    ImageType type = ImageType::Simple;
    // Same as type Filled (older scene code sets this).
    bool filled = false;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1.0f;
    int fillOrigin = 0;  // OriginHorizontal, OriginVertical or Origin360 by method
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Sliced: the sprite's corners and edges (sprite pixels), drawn at border / pixelsPerUnit
    // canvas units; shrunk in proportion when the rectangle is smaller than both borders.
    SliceBorder border;
    float pixelsPerUnit = 1.0f;
    bool fillCenter = true;

    ImageType drawType() const { return filled ? ImageType::Filled : type; }
    // Sizes the rectangle to the sprite (sprite pixels / pixelsPerUnit).
    void SetNativeSize();

    void PopulateMesh(UIMesh& mesh, const Rect& rect, const Color& multiplier,
                      float pixelsPerUnit) const override;
    UITextureKind textureKind() const override {
        return sprite ? UITextureKind::Sprite : UITextureKind::None;
    }
    SpritePtr textureSprite() const override { return sprite; }
    float preferredWidth() const override;
    float preferredHeight() const override;
};

// A UI picture showing part of a texture without sprite rules (a camera's picture, a
// generated pattern). uvRect is in texture coordinates, v down from the top.
class RawImage : public Graphic {
public:
    SpritePtr texture;
    Rect uvRect{0, 0, 1, 1};

    void PopulateMesh(UIMesh& mesh, const Rect& rect, const Color& multiplier,
                      float pixelsPerUnit) const override;
    UITextureKind textureKind() const override {
        return texture ? UITextureKind::Sprite : UITextureKind::None;
    }
    SpritePtr textureSprite() const override { return texture; }
    float preferredWidth() const override { return texture ? float(texture->width) : 0.0f; }
    float preferredHeight() const override { return texture ? float(texture->height) : 0.0f; }
};

// The points of a filled image's visible part, in the unit square (0..1 both ways), as a
// fan around points[0] for the radial method or a rectangle of 4 points otherwise. Empty
// when nothing shows.
std::vector<Vector2> FillPolygon(FillMethod method, float amount, int origin, bool clockwise);

}  // namespace vx
