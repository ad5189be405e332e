/*
 * Decodes UTF-8, picks font files through fontconfig and rasterises glyphs with FreeType into one
 * shared coverage atlas. Font::Glyph drives the main path: Lookup turns a character and style into
 * a face and glyph index, asking FindFile and LoadFace when its caches miss, and the rendered
 * bitmap then goes through GlyphAtlas::Place and Write. Opened faces and the atlas are shared by
 * all Font objects, while the character and glyph caches belong to each Font. Because a face
 * carries one current pixel size, SetSize has to run before its metrics, glyphs or kerning are
 * read.
 */
#include "platform/ui/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/core/Log.h"

namespace vx {

// ---------------------------------------------------------------- UTF-8

uint32_t DecodeUtf8(const std::string& s, size_t& i) {
    // Bytes are read as unsigned so that values from 0x80 up compare correctly. i must be below
    // s.size() on entry.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte gives the number of continuation bytes: C2..DF one, E0..EF two, F0..F7 three.
    // 80..C1 cannot start a valid sequence and give -1; F8 and above fall into the two-byte case
    // here, so the next test rejects them separately.
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (extra < 0 || c >= 0xF8) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // extra bytes. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
            // Skips the bytes accepted so far but not the offending one, which may itself start a
            // character. As k is at least 1, the caller still moves forward.
            i += k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // The whole sequence is consumed before its value is judged, so a well-formed but forbidden
    // one yields a single U+FFFD.
    i += extra + 1;
    // Over-long forms, surrogates and values past Unicode are not characters.
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0xFFFD;
    return cp;
}

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    // Each call advances i by at least one byte, even on malformed input, which is what ends this
    // loop.
    for (size_t i = 0; i < s.size();) out.push_back(DecodeUtf8(s, i));
    return out;
}

// ---------------------------------------------------------------- atlas

GlyphAtlas& GlyphAtlas::Get() {
    static GlyphAtlas atlas;
    return atlas;
}

// width_ and height_ are declared before pixels_, so they already hold their defaults when the
// buffer is sized from them.
GlyphAtlas::GlyphAtlas() : pixels_(static_cast<size_t>(width_) * height_, 0) {}

// Packs areas left to right on shelves as tall as their tallest glyph. A first 10 x 12 glyph lands
// at (1, 1), the next starts at x = 12, and a following shelf would start at y = 14.
bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
    constexpr int kPad = 1;
    constexpr int kMaxHeight = 4096;
    if (w + 2 * kPad > width_) return false;
    if (shelfX_ + w + kPad > width_) {  // next shelf
        shelfY_ += shelfH_ + kPad;
        shelfX_ = kPad;
        shelfH_ = 0;
    }
    // Only the height grows, by doubling up to kMaxHeight. With the width fixed, row offsets stay
    // the same, so resize keeps earlier glyphs in place and appends zeroed rows.
    while (shelfY_ + h + kPad > height_) {
        if (height_ >= kMaxHeight) return false;
        height_ *= 2;
        pixels_.resize(static_cast<size_t>(width_) * height_, 0);
        ++version_;
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kPad;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

// Copies row by row because the source pitch may exceed w, while atlas rows are width_ bytes
// apart. The area must be one that Place returned; bounds are not checked here.
void GlyphAtlas::Write(int x, int y, int w, int h, const uint8_t* rows, int pitch) {
    for (int r = 0; r < h; ++r)
        std::memcpy(&pixels_[static_cast<size_t>(y + r) * width_ + x], rows + r * pitch,
                    static_cast<size_t>(w));
    ++version_;
}

// ---------------------------------------------------------------- faces

namespace {

FT_Library Library() {
    // Runs once for the process. A failed start is remembered as null, and LoadFace then fails for
    // each new path.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Log::Error("Font: FreeType did not start");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

// An open font file with the pixel size last set on it. Every size change must go through SetSize,
// or the cached size no longer matches FreeType's and a needed change is skipped.
struct Face {
    FT_Face face = nullptr;
    std::string path;
    int id = 0;
    int size = -1;
    void SetSize(int px) {
        if (size != px) {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
            size = px;
        }
    }
};

// Opens each path once. The map owns the faces and drops none, so the returned pointers can be
// kept by every Font.
Face* LoadFace(const std::string& path) {
    static std::map<std::string, std::unique_ptr<Face>> faces;
    auto it = faces.find(path);
    if (it != faces.end()) return it->second.get();
    auto f = std::make_unique<Face>();
    f->path = path;
    // Ids start at 1 and rise with the map, which also counts failed paths. Id 0 is left for "no
    // face" in the glyph cache key.
    f->id = static_cast<int>(faces.size()) + 1;
    if (!Library() || FT_New_Face(Library(), path.c_str(), 0, &f->face) != 0) {
        Log::Warning("Font: cannot open " + path);
        // Remembering the failure as null keeps later calls from reopening the file and logging
        // again.
        faces[path] = nullptr;
        return nullptr;
    }
    Face* raw = f.get();
    faces[path] = std::move(f);
    return raw;
}

// An empty path means that no suitable file was found.
struct Match {
    std::string path;
    bool bold = false, italic = false;  // what the matched file really is
};

// fontconfig's best file for a family and style, optionally one that has `codepoint`.
Match FindFile(const std::string& family, FontStyle style, uint32_t codepoint = 0) {
    Match out;
    static bool ready = [] {
        if (!FcInit()) return false;
        // Frees fontconfig's caches at exit, so leak checkers see a clean run.
        std::atexit([] { FcFini(); });
        return true;
    }();
    if (!ready) return out;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pat) return out;
    bool bold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
    bool italic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcCharSet* cs = nullptr;
    // Code point 0 stands for "no particular character" and leaves the coverage out of the
    // request.
    if (codepoint) {
        cs = FcCharSetCreate();
        FcCharSetAddChar(cs, codepoint);
        FcPatternAddCharSet(pat, FC_CHARSET, cs);
    }
    // Both substitutions must come before FcFontMatch: the first applies the user's configuration
    // rules, the second fills in the properties still unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* m = FcFontMatch(nullptr, pat, &result);
    if (m) {
        FcChar8* file = nullptr;
        FcCharSet* has = nullptr;
        // fontconfig returns its nearest font even when that lacks the character, so the coverage
        // of the match is checked before its file is accepted.
        bool covers = !codepoint || (FcPatternGetCharSet(m, FC_CHARSET, 0, &has) == FcResultMatch &&
                                     FcCharSetHasChar(has, codepoint));
        if (covers && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
            // The string belongs to the matched pattern, so it is copied before FcPatternDestroy
            // frees it.
            out.path = reinterpret_cast<const char*>(file);
            int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(m, FC_SLANT, 0, &slant);
            // Demi-bold and heavier count as bold, and any slant but roman, oblique included,
            // counts as italic. Such files get no synthetic styling on top.
            out.bold = weight >= FC_WEIGHT_DEMIBOLD;
            out.italic = slant != FC_SLANT_ROMAN;
        }
        FcPatternDestroy(m);
    }
    if (cs) FcCharSetDestroy(cs);
    FcPatternDestroy(pat);
    return out;
}

}  // namespace

struct Font::Impl {
    // The family's own face for one style. `tried` tells a lookup that found nothing from one not
    // made yet, so a missing font is searched for once.
    struct Styled {
        Face* face = nullptr;
        bool synthBold = false, synthItalic = false;
        bool tried = false;
    };
    // The face and glyph index chosen for a character; index 0 means that no glyph was found.
    struct CharFace {
        Face* face;
        FT_UInt index;
        bool synthBold, synthItalic;
    };
    Styled styles[4];
    // The style sits above the low 32 bits, so bold "A" has the key 0x100000041.
    std::unordered_map<uint64_t, CharFace> chars;       // style, code point
    // Glyph hands out references into this map. They survive rehashing, as unordered_map does not
    // move its elements, but erasing an entry would leave them dangling.
    std::unordered_map<uint64_t, GlyphMetrics> glyphs;  // face, synth, size, glyph index
    std::map<std::string, Face*> fallbacks;

    static bool WantsBold(FontStyle s) {
        return s == FontStyle::Bold || s == FontStyle::BoldAndItalic;
    }
    static bool WantsItalic(FontStyle s) {
        return s == FontStyle::Italic || s == FontStyle::BoldAndItalic;
    }

    Styled& StyleFace(const std::string& family, FontStyle style) {
        Styled& st = styles[static_cast<int>(style)];
        if (st.tried) return st;
        st.tried = true;
        Match m = FindFile(family, style);
        if (!m.path.empty()) st.face = LoadFace(m.path);
        // Styling is synthesised only where the matched file lacks it: asking for bold italic and
        // getting a bold upright file sets synthItalic alone.
        st.synthBold = WantsBold(style) && !m.bold;
        st.synthItalic = WantsItalic(style) && !m.italic;
        return st;
    }

    CharFace Lookup(const std::string& family, uint32_t cp, FontStyle style) {
        uint64_t key = (static_cast<uint64_t>(style) << 32) | cp;
        auto it = chars.find(key);
        if (it != chars.end()) return it->second;
        Styled& st = StyleFace(family, style);
        CharFace cf{st.face, 0, st.synthBold, st.synthItalic};
        if (st.face) cf.index = FT_Get_Char_Index(st.face->face, cp);
        // Control characters and U+FFFD skip the fallback search. For others a second fontconfig
        // query names the character, and its answer replaces the primary face only if the opened
        // file really has the glyph.
        if (cf.index == 0 && cp >= 0x20 && cp != 0xFFFD) {
            Match m = FindFile(family, style, cp);
            if (!m.path.empty()) {
                Face* f = LoadFace(m.path);
                FT_UInt gi = f ? FT_Get_Char_Index(f->face, cp) : 0;
                if (gi != 0)
                    cf = {f, gi, WantsBold(style) && !m.bold, WantsItalic(style) && !m.italic};
            }
        }
        // Misses are cached too, so a character that no font has costs one search per style.
        chars[key] = cf;
        return cf;
    }
};

Font::Font(std::string family) : family_(std::move(family)), impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

Font& Font::Default() {
    static std::shared_ptr<Font> font = [] {
        auto f = Find("DejaVu Sans");
        if (!f->available())
            Log::Warning("Font: no font found through fontconfig; texts show boxes");
        return f;
    }();
    return *font;
}

std::shared_ptr<Font> Font::Find(const std::string& family) {
    static std::map<std::string, std::shared_ptr<Font>> fonts;
    auto& slot = fonts[family];
    // The constructor is private, which std::make_shared cannot reach. The map keeps a reference,
    // so fonts live until exit and equal names share their caches.
    if (!slot) slot = std::shared_ptr<Font>(new Font(family));
    return slot;
}

std::string Font::Path(FontStyle style) const {
    // The first request for a style runs the fontconfig lookup and may open the file, even from
    // this const method.
    Face* f = impl_->StyleFace(family_, style).face;
    return f ? f->path : std::string();
}

bool Font::available() const {
    return impl_->StyleFace(family_, FontStyle::Normal).face != nullptr;
}

FontMetrics Font::Metrics(int px, FontStyle style) {
    FontMetrics m;
    Face* f = impl_->StyleFace(family_, style).face;
    if (!f) {
        // Without a face, plausible proportions keep layouts working: at 20 pixels the ascent is
        // 16, the descent 4 and the line height 23.
        m.ascent = px * 0.8f;
        m.descent = px * 0.2f;
        m.lineHeight = px * 1.15f;
        return m;
    }
    f->SetSize(px);
    const FT_Size_Metrics& sm = f->face->size->metrics;
    // FreeType gives these in 1/64 pixel. Its descender is negative below the baseline, hence the
    // sign change.
    m.ascent = sm.ascender / 64.0f;
    m.descent = -sm.descender / 64.0f;
    m.lineHeight = sm.height / 64.0f;
    return m;
}

// Returns the cached glyph or renders it now. The reference points into this Font's cache and
// stays valid as more glyphs are added.
const GlyphMetrics& Font::Glyph(uint32_t cp, int px, FontStyle style) {
    px = std::clamp(px, 1, 1000);
    Impl::CharFace cf = impl_->Lookup(family_, cp, style);
    bool found = cf.index != 0;
    if (!found) {  // the primary face's missing-glyph box
        Impl::Styled& st = impl_->StyleFace(family_, style);
        cf = {st.face, 0, st.synthBold, st.synthItalic};
    }
    // The clamp above keeps px within bits 32 to 53, clear of the style flags. Face 1 at 16 pixels
    // with glyph 36 gives 0x0100001000000024. Missing characters all have index 0, so they share
    // one entry per face, styling and size.
    uint64_t key = (static_cast<uint64_t>(cf.face ? cf.face->id : 0) << 56) |
                   (static_cast<uint64_t>(cf.synthBold) << 55) |
                   (static_cast<uint64_t>(cf.synthItalic) << 54) |
                   (static_cast<uint64_t>(px) << 32) | cf.index;
    auto it = impl_->glyphs.find(key);
    if (it != impl_->glyphs.end()) return it->second;
    // The entry exists before rendering starts, so a glyph that fails to load or render is cached
    // as it stands and not tried again.
    GlyphMetrics& g = impl_->glyphs[key];
    g.found = found;
    if (!cf.face) {
        g.advance = std::round(px * 0.6f);
        return g;
    }
    cf.face->SetSize(px);
    FT_Face face = cf.face->face;
    if (FT_Load_Glyph(face, cf.index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0) return g;
    // Emboldening and slanting work on the loaded outline, so they must come after the load and
    // before the render.
    if (cf.synthBold) FT_GlyphSlot_Embolden(face->glyph);
    if (cf.synthItalic) FT_GlyphSlot_Oblique(face->glyph);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    g.advance = std::round(slot->advance.x / 64.0f);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(slot->bitmap.width);
    g.height = static_cast<int>(slot->bitmap.rows);
    // Blank glyphs such as the space have an advance but no bitmap, and take no room in the atlas.
    if (g.width > 0 && g.height > 0) {
        GlyphAtlas& atlas = GlyphAtlas::Get();
        if (atlas.Place(g.width, g.height, g.atlasX, g.atlasY)) {
            atlas.Write(g.atlasX, g.atlasY, g.width, g.height, slot->bitmap.buffer,
                        slot->bitmap.pitch);
        } else {
            Log::Warning("Font: the glyph atlas is full");
            // A zero size marks that there is nothing to draw, while the advance stays, so the
            // text keeps its spacing.
            g.width = g.height = 0;
        }
    }
    return g;
}

float Font::Kerning(uint32_t left, uint32_t right, int px, FontStyle style) {
    Impl::CharFace a = impl_->Lookup(family_, left, style);
    Impl::CharFace b = impl_->Lookup(family_, right, style);
    // Kerning pairs exist within one face only, so a pair split between the primary and a fallback
    // font gets none, nor does a missing glyph.
    if (!a.face || a.face != b.face || !a.index || !b.index || !FT_HAS_KERNING(a.face->face))
        return 0;
    a.face->SetSize(px);
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(a.face->face, a.index, b.index, FT_KERNING_DEFAULT, &delta) != 0) return 0;
    // Converts 1/64 pixel to pixels: -64 becomes -1, which pulls the right glyph closer.
    return static_cast<float>(delta.x) / 64.0f;
}

}  // namespace vx
