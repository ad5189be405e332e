/*
 * Turns a label's string into positioned glyphs and then into quads. Parse strips the tags and
 * gives each character its own style, size and colour; LayOutChars measures those characters in
 * screen pixels, breaks them into lines, places the lines by alignment and divides by ppu to
 * return canvas units. LayoutFor keeps one such layout per label and shapes again only when its
 * key changes, while LayOutText and the preferred sizes built on it compute a fresh one on every
 * call. PopulateMesh applies the label's colour to the kept layout, so a colour change needs no
 * new shaping.
 */
#include "platform/ui/Text.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"

namespace vx {
namespace {

// One character left after tag parsing, with its formatting already resolved, so the layout code
// never looks at tags. byte is its offset in the source string, which lets PlainText copy the
// original bytes.
struct Char {
    uint32_t cp;
    size_t byte;
    Color color;
    bool hasColor;
    FontStyle style;
    float size;  // canvas units
};

FontStyle Combine(bool bold, bool italic) {
    return static_cast<FontStyle>((bold ? 1 : 0) | (italic ? 2 : 0));
}

bool NamedColor(std::string_view name, Color& out) {
    struct N {
        const char* name;
        Color c;
    };
    static const N kNames[] = {
        {"red", Color(1, 0, 0)},
        {"green", Color(0, 0.5f, 0)},
        {"lime", Color(0, 1, 0)},
        {"blue", Color(0, 0, 1)},
        {"white", Color(1, 1, 1)},
        {"black", Color(0, 0, 0)},
        {"yellow", Color(1, 0.92f, 0.016f)},
        {"orange", Color(1, 0.65f, 0)},
        {"cyan", Color(0, 1, 1)},
        {"magenta", Color(1, 0, 1)},
        {"grey", Color(0.5f, 0.5f, 0.5f)},
        {"gray", Color(0.5f, 0.5f, 0.5f)},
    };
    for (const N& n : kNames)
        if (name == n.name) {
            out = n.c;
            return true;
        }
    return false;
}

// Reads the tag starting at text[i] == '<'; on success applies it and returns the index of
// its closing '>'.
struct TagState {
    // Open tags nest as stacks: the last entry applies, and closing a tag brings back the one
    // before it. An empty stack means the label's own value.
    std::vector<Color> colors;
    std::vector<float> sizes;
    // Counts rather than flags, so text inside two nested bold tags stays bold until both are
    // closed.
    int bold = 0, italic = 0;
};

// A false result leaves st unchanged, and Parse then shows the '<' as ordinary text. This covers
// unknown names, bad values and a closing tag with nothing open. Tag names must match exactly, so
// an upper-case B is not a tag.
bool ReadTag(const std::string& t, size_t i, TagState& st, float baseSize, size_t& close) {
    close = t.find('>', i);
    if (close == std::string::npos) return false;
    std::string_view tag = std::string_view(t).substr(i + 1, close - i - 1);
    if (tag == "b") return ++st.bold, true;
    if (tag == "i") return ++st.italic, true;
    if (tag == "/b") return st.bold > 0 ? (--st.bold, true) : false;
    if (tag == "/i") return st.italic > 0 ? (--st.italic, true) : false;
    if (tag == "/color") return st.colors.empty() ? false : (st.colors.pop_back(), true);
    if (tag == "/size") return st.sizes.empty() ? false : (st.sizes.pop_back(), true);
    if (tag.starts_with("color=")) {
        std::string_view v = tag.substr(6);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        Color c;
        if (!Color::TryParseHex(v, c) && !NamedColor(v, c)) return false;
        st.colors.push_back(c);
        return true;
    }
    if (tag.starts_with("size=")) {
        std::string v(tag.substr(5));
        char* end = nullptr;
        float n = std::strtof(v.c_str(), &end);
        if (end == v.c_str()) return false;
        // A percentage is relative to the innermost open size, else to the base size: at base 36,
        // 50% gives 18, and another 50% nested inside it gives 9.
        if (*end == '%') {
            n = (st.sizes.empty() ? baseSize : st.sizes.back()) * n / 100.0f;
            ++end;
        }
        // Anything left after the number rejects the tag. Written as !(n > 0) so that NaN is
        // refused along with zero and negative sizes.
        if (*end != '\0' || !(n > 0)) return false;
        st.sizes.push_back(n);
        return true;
    }
    return false;
}

// Walks the string once, carrying the open tags in st. DecodeUtf8 moves i past the character it
// reads, so at has to be saved first.
std::vector<Char> Parse(const std::string& t, const TextSettings& s) {
    std::vector<Char> out;
    TagState st;
    bool baseBold = s.style == FontStyle::Bold || s.style == FontStyle::BoldAndItalic;
    bool baseItalic = s.style == FontStyle::Italic || s.style == FontStyle::BoldAndItalic;
    for (size_t i = 0; i < t.size();) {
        if (s.rich && t[i] == '<') {
            size_t close;
            if (ReadTag(t, i, st, s.fontSize, close)) {
                i = close + 1;
                continue;
            }
        }
        size_t at = i;
        uint32_t cp = DecodeUtf8(t, i);
        // Dropped so that "\r\n" gives a single line break.
        if (cp == '\r') continue;
        Char c;
        c.cp = cp == '\t' ? ' ' : cp;
        c.byte = at;
        c.hasColor = !st.colors.empty();
        c.color = c.hasColor ? st.colors.back() : s.color;
        c.style = Combine(baseBold || st.bold > 0, baseItalic || st.italic > 0);
        c.size = st.sizes.empty() ? s.fontSize : st.sizes.back();
        out.push_back(c);
    }
    return out;
}

bool IsSpace(uint32_t cp) {
    return cp == ' ' || cp == 0x3000 || cp == 0xA0;
}

// Works in pixels with y counted up from the rectangle's bottom. scale multiplies each character's
// size, so best fit can try other sizes on the same parsed characters, and text resized by tags
// shrinks in proportion.
TextLayout LayOutChars(const std::vector<Char>& chars, const TextSettings& s, Vector2 size,
                       float ppu, float scale) {
    TextLayout L;
    Font& font = s.font ? *s.font : Font::Default();
    ppu = ppu > 0 ? ppu : 1.0f;
    L.fontSize = s.fontSize * scale;
    L.pixelSize = std::max(1, static_cast<int>(std::lround(L.fontSize * ppu)));
    auto pxOf = [&](const Char& c) {
        return std::max(1, static_cast<int>(std::lround(c.size * scale * ppu)));
    };

    // Advances (with kerning against the previous character of the same run).
    const size_t n = chars.size();
    std::vector<float> adv(n, 0);
    // Entries for "\n" stay null. That is fine because the line ranges below leave those
    // characters out, so the placement loop never reads one. The other pointers must stay valid
    // while later glyphs are requested.
    std::vector<const GlyphMetrics*> gm(n, nullptr);
    for (size_t i = 0; i < n; ++i) {
        if (chars[i].cp == '\n') continue;
        int px = pxOf(chars[i]);
        gm[i] = &font.Glyph(chars[i].cp, px, chars[i].style);
        adv[i] = gm[i]->advance;
        // Kerning goes into the previous character's advance, so the sums below include it without
        // a special case. It applies only when both characters share a pixel size and style.
        if (i > 0 && chars[i - 1].cp != '\n' && pxOf(chars[i - 1]) == px &&
            chars[i - 1].style == chars[i].style)
            adv[i - 1] += font.Kerning(chars[i - 1].cp, chars[i].cp, px, chars[i].style);
    }

    // Lines: [begin, end) ranges, breaking at "\n" and, when wrapping, at the last space
    // that keeps the line inside the width (or inside a word too long for any line).
    const float maxW = size.x * ppu;
    const bool wrap = s.wrap && maxW > 0;
    std::vector<std::pair<size_t, size_t>> ranges;
    size_t begin = 0;
    float x = 0;
    // Index just after the latest space on the current line; SIZE_MAX means there is none yet.
    size_t lastBreak = SIZE_MAX;
    for (size_t i = 0; i < n; ++i) {
        uint32_t cp = chars[i].cp;
        if (cp == '\n') {
            ranges.push_back({begin, i});
            begin = i + 1;
            x = 0;
            lastBreak = SIZE_MAX;
            continue;
        }
        // A space never starts a new line itself. It may hang past the edge, since trailing spaces
        // are not counted in the line's width.
        if (IsSpace(cp)) {
            x += adv[i];
            lastBreak = i + 1;
            continue;
        }
        // The i > begin test keeps at least one character on each wrapped line, even when that
        // glyph alone is too wide. Example: "ab cd" with advances of 10 and maxW 45 overflows at
        // 'd' (40 + 10), so the line ends at lastBreak = 3 and 'c' moves down.
        if (wrap && i > begin && x + adv[i] > maxW + 0.01f) {
            size_t end = (lastBreak != SIZE_MAX && lastBreak > begin) ? lastBreak : i;
            ranges.push_back({begin, end});
            begin = end;
            while (begin < i && IsSpace(chars[begin].cp)) ++begin;
            x = 0;
            // The characters carried to the new line were already measured on the old one, so
            // their advances are summed again before the current character is added.
            for (size_t k = begin; k < i; ++k) x += adv[k];
            lastBreak = SIZE_MAX;
        }
        x += adv[i];
    }
    // Pushed even when empty, so empty text or a final "\n" still gives a line, and boxes[0] and
    // boxes.back() below always exist.
    ranges.push_back({begin, n});

    // Line metrics and positions, in pixels, then turned into canvas units.
    const FontMetrics base = font.Metrics(L.pixelSize, s.style);
    struct LineBox {
        float width, ascent, descent, height;
    };
    std::vector<LineBox> boxes;
    for (auto [b, e] : ranges) {
        LineBox box{0, 0, 0, 0};
        float pen = 0, lastInk = 0;
        bool any = false;
        for (size_t k = b; k < e; ++k) {
            FontMetrics fm = font.Metrics(pxOf(chars[k]), chars[k].style);
            box.ascent = std::max(box.ascent, fm.ascent);
            box.descent = std::max(box.descent, fm.descent);
            box.height = std::max(box.height, fm.lineHeight);
            any = true;
            pen += adv[k];
            // Width stops at the last character that is not a space, so trailing spaces do not
            // shift centred or right-aligned lines.
            if (!IsSpace(chars[k].cp)) lastInk = pen;
        }
        // An empty line has no characters to measure and takes the label's own metrics, which
        // keeps blank lines at their normal height.
        if (!any) {
            box.ascent = base.ascent;
            box.descent = base.descent;
            box.height = base.lineHeight;
        }
        box.width = lastInk;
        boxes.push_back(box);
    }
    // First ascent, then one spaced line height per further line, then the last descent. Two lines
    // with ascent 30, height 40, descent 8 and spacing 1 give 30 + 40 + 8 = 78.
    float blockH = 0;
    for (size_t l = 0; l < boxes.size(); ++l)
        blockH += l == 0 ? boxes[l].ascent : boxes[l].height * s.lineSpacing;
    blockH += boxes.back().descent;
    float blockW = 0;
    for (auto& b : boxes) blockW = std::max(blockW, b.width);

    const float W = size.x * ppu, H = size.y * ppu;
    int a = static_cast<int>(s.alignment);
    // TextAlignment lists its values row by row, three to a row, so MiddleRight = 5 gives col 2
    // and row 1. Reordering the enum would break this.
    int col = a % 3, row = a / 3;
    // top is the block's upper edge. For a middle row with H 100 and blockH 78 it is 89, which
    // leaves 11 above and 11 below; an ascent of 30 then puts the first baseline at 59.
    float top = row == 0 ? H : row == 1 ? (H + blockH) * 0.5f : blockH;
    float baseline = std::round(top - boxes[0].ascent);
    for (size_t l = 0; l < ranges.size(); ++l) {
        if (l > 0) baseline -= std::round(boxes[l].height * s.lineSpacing);
        const LineBox& box = boxes[l];
        float x0 = col == 0   ? 0.0f
                   : col == 1 ? std::round((W - box.width) * 0.5f)
                              : std::round(W - box.width);
        TextLine line;
        line.firstGlyph = static_cast<int>(L.glyphs.size());
        line.width = box.width / ppu;
        line.baseline = baseline / ppu;
        line.ascent = box.ascent / ppu;
        line.descent = box.descent / ppu;
        float pen = 0;
        for (size_t k = ranges[l].first; k < ranges[l].second; ++k) {
            const Char& c = chars[k];
            const GlyphMetrics& g = *gm[k];
            TextGlyph tg;
            tg.codepoint = c.cp;
            tg.byteOffset = c.byte;
            tg.line = static_cast<int>(l);
            tg.penX = (x0 + pen) / ppu;
            tg.advance = adv[k] / ppu;
            tg.color = c.color;
            tg.italic = c.style == FontStyle::Italic || c.style == FontStyle::BoldAndItalic;
            tg.visible = g.width > 0 && g.height > 0;
            if (tg.visible) {
                // g.top is the height of the bitmap's upper edge above the baseline, so
                // subtracting g.height gives the lower edge that Rect starts from.
                float gx = x0 + pen + g.left, gy = baseline + g.top - g.height;
                tg.rect = Rect{gx / ppu, gy / ppu, g.width / ppu, g.height / ppu};
                tg.atlasX = g.atlasX;
                tg.atlasY = g.atlasY;
                tg.atlasW = g.width;
                tg.atlasH = g.height;
            }
            tg.colored = c.hasColor;
            L.glyphs.push_back(tg);
            pen += adv[k];
        }
        line.glyphCount = static_cast<int>(L.glyphs.size()) - line.firstGlyph;
        L.lines.push_back(line);
    }
    L.width = blockW / ppu;
    L.height = blockH / ppu;
    return L;
}

}  // namespace

TextLayout LayOutText(const std::string& text, const TextSettings& s, Vector2 size, float ppu) {
    return LayOutChars(Parse(text, s), s, size, ppu, 1.0f);
}

// ---------------------------------------------------------------- Text

void Text::SetText(std::string value) {
    // Setting the same text again keeps the version, and with it the cached layout.
    if (value == text_) return;
    text_ = std::move(value);
    ++version_;
    // Its preferred size may have changed, which matters where a layout reads it.
    if (!sceneObject() || LayoutUtility::ContentSizeIsRead(sceneObject()))
        Transform::NoteLayoutChange();
}

namespace {
// Gathers the label's fields for one layout. Since the colour is fixed to white here, the cache
// key can leave the label's colour out.
TextSettings SettingsOf(const Text& t) {
    TextSettings s;
    s.font = t.font ? t.font.get() : &Font::Default();
    s.fontSize = t.fontSize;
    s.style = t.fontStyle;
    s.color = Color::White();  // the label's colour is applied when drawn
    s.alignment = t.alignment;
    s.wrap = t.wrap;
    s.lineSpacing = t.lineSpacing;
    s.rich = t.richText();
    return s;
}

float PixelsPerUnitOf(const Text& t) {
    Canvas* c = t.canvas();
    return c ? c->scaleFactor() : 1.0f;
}
}  // namespace

// The returned reference is to the label's single cache slot, so a later call with another size,
// scale or setting overwrites what it refers to.
const TextLayout& Text::LayoutFor(Vector2 size, float ppu) const {
    CacheKey k;
    k.version = version_;
    k.size = size;
    k.ppu = ppu;
    k.fontSize = fontSize;
    k.lineSpacing = lineSpacing;
    k.minFontSize = minFontSize;
    k.style = static_cast<int>(fontStyle);
    k.alignment = static_cast<int>(alignment);
    k.wrap = wrap;
    k.bestFit = bestFit;
    k.font = font ? font.get() : &Font::Default();
    // A finished layout has a pixelSize of at least 1, so 0 means nothing has been computed yet.
    if (k == key_ && layout_.pixelSize > 0) return layout_;
    key_ = k;
    TextSettings s = SettingsOf(*this);
    std::vector<Char> chars = Parse(text_, s);
    layout_ = LayOutChars(chars, s, size, ppu, 1.0f);
    // Best fit searches only when the full size overflows. Width matters only without wrapping,
    // because wrapped lines are already broken to the width.
    if (bestFit && fontSize > 0 &&
        (layout_.height > size.y + 0.01f || (!wrap && layout_.width > size.x + 0.01f))) {
        // Largest whole pixel size that fits.
        int hi = layout_.pixelSize,
            lo = std::max(1, static_cast<int>(std::lround(minFontSize * ppu)));
        // The minimum is taken without a test, so it is the result even if the text still
        // overflows there. In the search lo is the best size so far and hi one known to be too
        // big: from 10 and 36 the first try is 23, with scale 23/36.
        TextLayout best = LayOutChars(chars, s, size, ppu, lo / (fontSize * ppu));
        while (lo + 1 < hi) {
            int mid = (lo + hi) / 2;
            TextLayout t = LayOutChars(chars, s, size, ppu, mid / (fontSize * ppu));
            bool fits = t.height <= size.y + 0.01f && (wrap || t.width <= size.x + 0.01f);
            if (fits) {
                lo = mid;
                best = std::move(t);
            } else {
                hi = mid;
            }
        }
        layout_ = std::move(best);
    }
    return layout_;
}

const TextLayout& Text::layout() const {
    RectTransform* rt = rectTransform();
    return LayoutFor(rt ? rt->Size() : Vector2(0, 0), PixelsPerUnitOf(*this));
}

// Measured on one unwrapped line per "\n", at the full fontSize even when bestFit is on.
float Text::preferredWidth() const {
    TextSettings s = SettingsOf(*this);
    s.wrap = false;
    return LayOutText(text_, s, {0, 0}, PixelsPerUnitOf(*this)).width;
}

// Wraps at the rectangle's present width, so the width has to be settled before this is read.
float Text::preferredHeight() const {
    RectTransform* rt = rectTransform();
    TextSettings s = SettingsOf(*this);
    return LayOutText(text_, s, rt ? rt->Size() : Vector2(0, 0), PixelsPerUnitOf(*this)).height;
}

void Text::PopulateMesh(UIMesh& mesh, const Rect& rect, const Color& m, float ppu) const {
    const TextLayout& L = LayoutFor({rect.width, rect.height}, ppu);
    for (const TextGlyph& g : L.glyphs) {
        if (!g.visible) continue;
        // A tag's colour replaces the label's, but the alphas multiply, so fading the label also
        // fades its tagged words.
        Color c = g.colored ? g.color.WithAlpha(g.color.a * color.a) : color;
        Rect q{rect.x + g.rect.x, rect.y + g.rect.y, g.rect.width, g.rect.height};
        // Atlas texels; the draw list turns them into 0..1 once the atlas stops growing.
        mesh.Quad(q, {float(g.atlasX), float(g.atlasY + g.atlasH)},
                  {float(g.atlasX + g.atlasW), float(g.atlasY)}, ColorMul(c, m), rect);
    }
}

// ---------------------------------------------------------------- RichText

std::string RichText::PlainText() const {
    TextSettings s;
    s.rich = true;
    std::vector<Char> chars = Parse(text(), s);
    std::string out;
    const std::string& t = text();
    for (const Char& c : chars) {
        // Decoding again only finds where the character ends. Copying source bytes instead of cp
        // keeps a tab, which Parse turns into a space.
        size_t i = c.byte;
        DecodeUtf8(t, i);
        out.append(t, c.byte, i - c.byte);
    }
    return out;
}

}  // namespace vx
