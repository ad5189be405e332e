#pragma once
// The game's typeface, found through fontconfig and rasterised with FreeType, and the glyph
// atlas the drawer uploads.
//
// Glyphs are rasterised at whole pixel sizes (a label's size in canvas units times the
// canvas scale), so texts are crisp at any window size. The atlas is one coverage texture
// (one byte a texel, rows from the top) that grows as new glyphs and sizes are needed: the
// drawer re-uploads it when version() changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

struct GlyphMetrics {
    float advance = 0;           // pixels to the next pen position
    int left = 0, top = 0;       // bitmap offset from the pen: right, and up from the baseline
    int width = 0, height = 0;   // bitmap size in pixels
    int atlasX = 0, atlasY = 0;  // bitmap place in the atlas (top-left texel)
    bool found = true;           // false: no font has the character (drawn as a box)
};

struct FontMetrics {
    float ascent = 0;      // pixels above the baseline
    float descent = 0;     // pixels below it (positive)
    float lineHeight = 0;  // baseline to baseline
};

class GlyphAtlas {
public:
    static GlyphAtlas& Get();
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    uint64_t version() const { return version_; }

    // Reserves a w x h area (with a clear border); false when it cannot grow further.
    bool Place(int w, int h, int& x, int& y);
    void Write(int x, int y, int w, int h, const uint8_t* rows, int pitch);

private:
    GlyphAtlas();
    int width_ = 1024, height_ = 512;
    std::vector<uint8_t> pixels_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    uint64_t version_ = 1;
};

class Font {
public:
    // The default game font: "DejaVu Sans", or fontconfig's best sans-serif.
    static Font& Default();
    // A family by name; fontconfig picks the closest installed one.
    static std::shared_ptr<Font> Find(const std::string& family);

    ~Font();
    const std::string& family() const { return family_; }
    // The file used for a style, empty when fontconfig found none.
    std::string Path(FontStyle style) const;
    bool available() const;

    FontMetrics Metrics(int pixelSize, FontStyle style);
    // Rasterises on first use. A character the face lacks comes from a fallback font that
    // fontconfig finds for it.
    const GlyphMetrics& Glyph(uint32_t codepoint, int pixelSize, FontStyle style);
    float Kerning(uint32_t left, uint32_t right, int pixelSize, FontStyle style);

    struct Impl;

private:
    explicit Font(std::string family);
    std::string family_;
    std::unique_ptr<Impl> impl_;
};

// UTF-8: the next code point at i (advancing i); malformed bytes read as U+FFFD.
uint32_t DecodeUtf8(const std::string& s, size_t& i);
std::vector<uint32_t> DecodeUtf8(const std::string& s);

}  // namespace vx
