#pragma once
// Base of everything a canvas draws (images, raw images, texts). `color` is what game code
// sets and tweens; the tint is laid over it by controls (colour transitions, a toggle's
// mark) so the two never fight. Drawn colour = color x tint x the CanvasGroup alphas above.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"
#include "platform/ui/UIMesh.h"
#include "platform/ui/UIRoles.h"

namespace vx {

class Canvas;
class RectTransform;

// What a graphic's triangles sample.
enum class UITextureKind {
    None,        // plain colour (a white texel)
    Sprite,      // the graphic's sprite, straight alpha
    GlyphAtlas,  // coverage from the glyph atlas (GlyphAtlas.h) in the alpha channel
};

class Graphic : public Component {
public:
    Graphic() { AddRoles(ui::kRole<Graphic>); }
    Color color = Color::White();
    // Pointer rays stop at this graphic (whatever its alpha) when true.
    bool raycastTarget = true;

    // The transition colour now, fading toward its target.
    Color tint() const;
    void SetTint(const Color& c);
    // Fades the tint in real time (or game time); a zero duration sets it at once.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale = true,
                        bool useAlpha = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale = true);

    RectTransform* rectTransform() const;
    // The nearest canvas up the hierarchy, or null.
    Canvas* canvas() const;

    // Triangles in the rectangle's own space (origin at the pivot, canvas units). `rect` is
    // the rectangle; `multiplier` (tint x group alpha) multiplies into the graphic's colours;
    // pixelsPerUnit is the canvas scale (texts shape at it). The default is one untextured
    // quad of `color`.
    virtual void PopulateMesh(UIMesh& mesh, const Rect& rect, const Color& multiplier,
                              float pixelsPerUnit) const;
    virtual UITextureKind textureKind() const { return UITextureKind::None; }
    virtual SpritePtr textureSprite() const { return nullptr; }

    // Sizes for layout groups and content-size fitters, in canvas units.
    virtual float minWidth() const { return 0; }
    virtual float minHeight() const { return 0; }
    virtual float preferredWidth() const { return 0; }
    virtual float preferredHeight() const { return 0; }

private:
    Color tintFrom_ = Color::White();
    Color tintTo_ = Color::White();
    double fadeStart_ = 0;
    float fadeDuration_ = 0;
    bool fadeUnscaled_ = true;
};

}  // namespace vx
