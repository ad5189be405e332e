#include <gtest/gtest.h>

#include <string>

#include "UiFixture.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"

using namespace vx;

class TextLayoutTest : public vx::test::UiTest {
protected:
    RichText* Label(const std::string& s, float w, float h, float size = 40) {
        SceneObject* o = Box("Label", canvasObject, 540, 960, w, h);
        auto* t = o->AddComponent<RichText>();
        t->SetText(s);
        t->fontSize = size;
        Canvas::ForceUpdateCanvases();
        return t;
    }
};

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    EXPECT_EQ(DecodeUtf8("¿Mañana? ¡Sí! €"),
              (std::vector<uint32_t>{0xBF, 'M', 'a', 0xF1, 'a', 'n', 'a', '?', ' ', 0xA1, 'S', 0xED,
                                     '!', ' ', 0x20AC}));
    EXPECT_EQ(DecodeUtf8(std::string("a\xC3") + "b"), (std::vector<uint32_t>{'a', 0xFFFD, 'b'}));
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), (std::vector<uint32_t>{0xFFFD, 0xFFFD}));  // over-long
    EXPECT_EQ(DecodeUtf8("\xF0\x9F\x8E\xB2"), (std::vector<uint32_t>{0x1F3B2}));
}

// Spanish punctuation and letters are one glyph each, found in the font, with real ink and
// advance; the text lays out on one line of the expected width.
TEST_F(TextLayoutTest, SpanishCharactersAreOneGlyphEach) {
    ASSERT_TRUE(Font::Default().available()) << "no font through fontconfig";
    RichText* t = Label("¿Mañana? ¡Sí! á", 1000, 200);
    const TextLayout& L = t->layout();
    ASSERT_EQ(L.lines.size(), 1u);
    ASSERT_EQ(L.glyphs.size(), 15u);  // code points, not bytes (19)
    const uint32_t special[] = {0xBF, 0xF1, 0xA1, 0xE1};
    for (uint32_t cp : special) {
        SCOPED_TRACE(cp);
        auto it = std::find_if(L.glyphs.begin(), L.glyphs.end(),
                               [cp](const TextGlyph& g) { return g.codepoint == cp; });
        ASSERT_NE(it, L.glyphs.end());
        EXPECT_TRUE(it->visible);
        EXPECT_GT(it->advance, 0.2f * 40);
        EXPECT_TRUE(Font::Default().Glyph(cp, 40, FontStyle::Normal).found);
    }
    // ñ and á carry their marks above the x-height of n and a.
    auto glyph = [&](uint32_t cp) {
        return *std::find_if(L.glyphs.begin(), L.glyphs.end(),
                             [cp](const TextGlyph& g) { return g.codepoint == cp; });
    };
    EXPECT_GT(glyph(0xF1).rect.y + glyph(0xF1).rect.height,
              glyph('n').rect.y + glyph('n').rect.height + 3);
    // ¿ and ¡ hang below the baseline, unlike ? and !.
    EXPECT_LT(glyph(0xBF).rect.y, L.lines[0].baseline - 5);
    EXPECT_GT(glyph('?').rect.y, L.lines[0].baseline - 2);
    float sum = 0;
    for (const TextGlyph& g : L.glyphs) sum += g.advance;
    EXPECT_NEAR(L.width, sum, 0.2f * 40);
    EXPECT_EQ(L.glyphs[3].byteOffset, 4u);  // "¿Ma" is 4 bytes
}

// "\n" starts a line; wrapping breaks at spaces inside the width and keeps words whole;
// a word longer than the width breaks where it must; no wrap lets a line run past.
TEST_F(TextLayoutTest, LineBreaksAndWrapping) {
    RichText* t = Label("uno\ndos\n\ntres", 600, 600);
    EXPECT_EQ(t->layout().lines.size(), 4u);
    EXPECT_EQ(t->layout().lines[2].glyphCount, 0);
    float lineStep = t->layout().lines[0].baseline - t->layout().lines[1].baseline;
    EXPECT_NEAR(lineStep, 40 * 1.16f, 4);

    const float width = 300;
    RichText* w = Label("el rápido murciélago hindú comía feliz cardillo y kiwi", width, 800);
    const TextLayout& L = w->layout();
    ASSERT_GT(L.lines.size(), 2u);
    std::string rebuilt;
    for (const TextLine& line : L.lines) {
        EXPECT_LE(line.width, width + 0.01f);
        for (int i = 0; i < line.glyphCount; ++i) {
            const TextGlyph& g = L.glyphs[line.firstGlyph + i];
            if (i == 0) {
                EXPECT_NE(g.codepoint, ' ') << "a line does not start with a space";
            }
            EXPECT_LE(g.penX + (g.codepoint == ' ' ? 0 : g.advance), width + 0.5f);
        }
        const TextGlyph& last = L.glyphs[line.firstGlyph + line.glyphCount - 1];
        size_t end = last.byteOffset + 1;
        while (end < w->text().size() && (w->text()[end] & 0xC0) == 0x80) ++end;
        rebuilt += w->text().substr(L.glyphs[line.firstGlyph].byteOffset,
                                    end - L.glyphs[line.firstGlyph].byteOffset) +
                   "|";
    }
    // Every break is at a space: no word is cut.
    for (const char* word : {"rápido", "murciélago", "hindú", "cardillo"})
        EXPECT_NE(rebuilt.find(word), std::string::npos) << rebuilt;

    RichText* longWord = Label("Supercalifragilisticoespialidoso", 200, 800);
    EXPECT_GT(longWord->layout().lines.size(), 1u);
    for (const TextLine& line : longWord->layout().lines) EXPECT_LE(line.width, 200.01f);
    longWord->wrap = false;
    EXPECT_EQ(longWord->layout().lines.size(), 1u);
    EXPECT_GT(longWord->layout().width, 200);
}

// Alignment puts the block in the rectangle's corners and centre.
TEST_F(TextLayoutTest, AlignmentPlacesTheBlock) {
    RichText* t = Label("Nivel", 600, 300);
    struct Case {
        TextAlignment a;
        float left;  // where the line starts, as a share of the free width
        float top;   // where the block's top is, as a share of the free height
    } cases[] = {{TextAlignment::UpperLeft, 0, 0},
                 {TextAlignment::MiddleCenter, 0.5f, 0.5f},
                 {TextAlignment::LowerRight, 1, 1}};
    for (const Case& c : cases) {
        t->alignment = c.a;
        const TextLayout& L = t->layout();
        float freeW = 600 - L.width, freeH = 300 - L.height;
        EXPECT_NEAR(L.glyphs[0].penX, freeW * c.left, 1.0f) << static_cast<int>(c.a);
        float top = L.lines[0].baseline + L.lines[0].ascent;
        EXPECT_NEAR(300 - top, freeH * c.top, 1.0f) << static_cast<int>(c.a);
    }
}

// Tags colour, embolden and resize runs; they take no glyph. Plain Text shows tags as text.
TEST_F(TextLayoutTest, RichTagsStyleRuns) {
    RichText* t = Label("a<color=#FF0000>b</color><b>c</b><size=80>d</size>", 800, 300);
    const TextLayout& L = t->layout();
    ASSERT_EQ(L.glyphs.size(), 4u);
    EXPECT_FALSE(L.glyphs[0].colored);
    EXPECT_TRUE(L.glyphs[1].colored);
    EXPECT_EQ(L.glyphs[1].color, Color(1, 0, 0, 1));
    EXPECT_GT(L.glyphs[3].rect.height, 1.6f * L.glyphs[0].rect.height);
    EXPECT_GT(Font::Default().Glyph('c', 40, FontStyle::Bold).advance,
              Font::Default().Glyph('c', 40, FontStyle::Normal).advance);
    auto* plain = t->sceneObject()->AddComponent<Text>();
    plain->SetText("<b>x</b>");
    EXPECT_EQ(plain->LayoutFor({800, 300}, 1).glyphs.size(), 8u);
}

// Best fit shrinks to the largest size that fits; the layout follows the canvas scale in
// pixels but stays the same in canvas units.
TEST_F(TextLayoutTest, BestFitAndCanvasScale) {
    RichText* t = Label("Bienvenido al nivel", 300, 60, 80);
    t->wrap = false;
    EXPECT_GT(t->layout().width, 300);
    t->bestFit = true;
    t->minFontSize = 10;
    const TextLayout& L = t->layout();
    EXPECT_LE(L.width, 300.01f);
    EXPECT_LT(L.fontSize, 80);
    EXPECT_GT(L.width, 300 * 0.85f);

    t->bestFit = false;
    float full = t->layout().width;
    Screen::SetSize(540, 960);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(t->layout().pixelSize, 40);
    EXPECT_NEAR(t->layout().width, full, 0.05f * full);
}
