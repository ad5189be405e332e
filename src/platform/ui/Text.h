#pragma once
// Text labels. Text is the engine's plain label; RichText also understands a few tags:
// <color=#RRGGBB> (or #RRGGBBAA, or a name: red, green, blue, white, black, yellow, orange,
// cyan, magenta, grey), <b>, <i> and <size=N> (canvas units), each closed by </tag>.
//
// Layout is computed on the CPU with the font's real metrics (Font.h): UTF-8 text, "\n"
// line breaks, word wrapping at the rectangle's width, alignment, line spacing and an
// optional best fit. layout() gives every glyph's rectangle and atlas place, which the
// drawer turns into quads.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

namespace vx {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
using TextAnchor = TextAlignment;

struct TextGlyph {
    uint32_t codepoint = 0;
    size_t byteOffset = 0;  // where the character starts in the text (tags removed or not)
    int line = 0;
    // Rectangle of the glyph's bitmap in the label's rectangle (canvas units, origin at the
    // rectangle's lower left); empty for spaces.
    Rect rect;
    float penX = 0;     // pen position on the line (canvas units from the rectangle's left)
    float advance = 0;  // canvas units
    int atlasX = 0, atlasY = 0, atlasW = 0, atlasH = 0;  // texels in the glyph atlas
    Color color;  // a colour tag's colour (when colored), else white
    bool colored = false;
    bool italic = false;  // drawn slanted when the font has no italic face
    bool visible = false;
};

struct TextLine {
    int firstGlyph = 0;
    int glyphCount = 0;
    float width = 0;     // without trailing spaces, canvas units
    float baseline = 0;  // from the rectangle's bottom, canvas units
    float ascent = 0, descent = 0;
};

struct TextLayout {
    std::vector<TextGlyph> glyphs;
    std::vector<TextLine> lines;
    float width = 0, height = 0;  // the block of lines, canvas units
    float fontSize = 0;           // the size used (best fit may shrink it)
    int pixelSize = 0;
};

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    const std::string& text() const { return text_; }
    void SetText(std::string value);
    float fontSize = 36.0f;
    FontStyle fontStyle = FontStyle::Normal;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    // Wrap at the rectangle's width; otherwise lines run past it.
    bool wrap = true;
    float lineSpacing = 1.0f;
    // Shrink (down to minFontSize) until the text fits the rectangle; fontSize is the largest.
    bool bestFit = false;
    float minFontSize = 10.0f;
    // Null: Font::Default().
    std::shared_ptr<Font> font;

    // Grows on every change of the text, so renderers re-shape only when needed.
    uint64_t version() const { return version_; }
    virtual bool richText() const { return false; }

    // The layout in the current rectangle at the canvas scale (cached until something changes).
    const TextLayout& layout() const;
    // The layout for a given rectangle size and screen pixels per canvas unit.
    const TextLayout& LayoutFor(Vector2 size, float pixelsPerUnit) const;

    void PopulateMesh(UIMesh& mesh, const Rect& rect, const Color& multiplier,
                      float pixelsPerUnit) const override;
    UITextureKind textureKind() const override { return UITextureKind::GlyphAtlas; }
    float preferredWidth() const override;
    float preferredHeight() const override;

private:
    struct CacheKey {
        uint64_t version = 0;
        Vector2 size{-1, -1};
        float ppu = 0, fontSize = 0, lineSpacing = 0, minFontSize = 0;
        int style = 0, alignment = 0;
        bool wrap = false, bestFit = false;
        const Font* font = nullptr;
        bool operator==(const CacheKey&) const = default;
    };
    std::string text_;
    uint64_t version_ = 0;
    mutable CacheKey key_;
    mutable TextLayout layout_;
};

class RichText : public Text {
public:
    // The text without its tags, as a player reads it.
    std::string PlainText() const;
    bool richText() const override { return true; }
};

// Lays out text (tags read when rich) in a rectangle of `size` canvas units, shaping at
// pixelsPerUnit screen pixels per unit. Used by Text; open for tools and tests.
struct TextSettings {
    Font* font = nullptr;
    float fontSize = 36;
    FontStyle style = FontStyle::Normal;
    Color color = Color::White();
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1;
    bool rich = false;
};
TextLayout LayOutText(const std::string& text, const TextSettings& settings, Vector2 size,
                      float pixelsPerUnit);

}  // namespace vx
