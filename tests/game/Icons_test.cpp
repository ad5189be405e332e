/*
 * Checks the icon set by its pixels and writes it out as PNG files for viewing. One test walks the
 * names from Icons::Names, fetches each sprite through Icons::ByName and judges it by counting
 * alpha values; it also holds the nine-slice borders against the sprite sizes. The other saves
 * each sprite and then a contact sheet, which Sheet composes by alpha blending. Both rely on the
 * same pixel layout: four bytes per pixel with alpha last, and rows packed without padding.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "art/Icons.h"
#include "platform/ui/SpriteFile.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

// There is no range check, so x and y must lie inside the sprite. The cast comes before the
// multiplication so that the index is computed in size_t.
int Alpha(const Sprite& s, int x, int y) {
    return s.pixels[(static_cast<size_t>(y) * s.width + x) * 4 + 3];
}

// Every icon on a dark and on a light backdrop, tinted icons tinted, for a person to look at.
Sprite Sheet(const std::vector<std::string>& names) {
    // Sprites are centred in their cell, so none may be wider or higher than 272; a larger one
    // would get a negative offset and spill out of its cell.
    const int cell = 272, cols = 5;
    // Rounds up, so a last row that is only partly filled still gets its space: 11 names give (11
    // + 4) / 5 = 3 rows.
    const int rows = static_cast<int>((names.size() + cols - 1) / cols);
    Sprite sheet;
    sheet.width = cols * cell;
    sheet.height = rows * cell * 2;
    // Filling with 255 also sets alpha. The loops below write only the three colour bytes, so the
    // sheet stays opaque.
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 255);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) {
            bool dark = y < rows * cell;
            uint8_t* p = &sheet.pixels[(static_cast<size_t>(y) * sheet.width + x) * 4];
            p[0] = dark ? 21 : 236;
            p[1] = dark ? 26 : 238;
            p[2] = dark ? 46 : 244;
        }
    // Half 0 is the dark upper part and half 1 the light lower part. Tints apply only in the lower
    // one; above, the icons keep their own colours.
    for (int half = 0; half < 2; ++half)
        for (size_t i = 0; i < names.size(); ++i) {
            SpritePtr s = Icons::ByName(names[i]);
            int ox = static_cast<int>(i % cols) * cell + (cell - s->width) / 2;
            int oy =
                half * rows * cell + static_cast<int>(i / cols) * cell + (cell - s->height) / 2;
            bool tint = names[i].starts_with("arrow") || names[i] == "radialRing" ||
                        names[i] == "circle" || names[i] == "panel" || names[i] == "button" ||
                        names[i] == "pause" || names[i] == "slowMotion";
            float tr = tint && half == 1 ? 0.25f : 1, tg = tint && half == 1 ? 0.55f : 1,
                  tb = tint && half == 1 ? 0.95f : 1;
            for (int y = 0; y < s->height; ++y)
                for (int x = 0; x < s->width; ++x) {
                    const uint8_t* src = &s->pixels[(static_cast<size_t>(y) * s->width + x) * 4];
                    uint8_t* dst =
                        &sheet.pixels[(static_cast<size_t>(oy + y) * sheet.width + ox + x) * 4];
                    float a = src[3] / 255.0f;
                    float c[3] = {src[0] * tr, src[1] * tg, src[2] * tb};
                    // Source-over blending, with 0.5 added so that the cast rounds. White at alpha
                    // 128 over a backdrop value of 21 gives 128 + 10.5, stored as 138.
                    for (int k = 0; k < 3; ++k)
                        dst[k] = static_cast<uint8_t>(c[k] * a + dst[k] * (1 - a) + 0.5f);
                }
        }
    return sheet;
}

}  // namespace

// Icons are the look of every dialog: each must be there by name, sized, with a see-through
// surround, a solid body and soft (anti-aliased) edges; panels must carry usable borders.
TEST(Icons, EveryIconHasSoftEdgesAndATransparentSurround) {
    for (const std::string& name : Icons::Names()) {
        SCOPED_TRACE(name);
        SpritePtr s = Icons::ByName(name);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->name, name);
        ASSERT_GT(s->width, 0);
        ASSERT_EQ(s->pixels.size(), static_cast<size_t>(s->width) * s->height * 4);
        EXPECT_LT(Alpha(*s, 0, 0), 8) << "corner should be see-through";
        // Alpha values from 235 to 249 count as neither partial nor solid, so a nearly opaque body
        // cannot pass for a soft edge.
        int partial = 0, solid = 0;
        for (size_t i = 3; i < s->pixels.size(); i += 4) {
            int a = s->pixels[i];
            partial += a > 20 && a < 235;
            solid += a >= 250;
        }
        if (name != "panelShadow") {
            // Two percent of the area is enough, which leaves room for thin shapes. The shadow is
            // exempt from needing an opaque body.
            EXPECT_GT(solid, s->width * s->height / 50) << "body should be opaque";
        }
        EXPECT_GT(partial, s->width / 2) << "edges should be anti-aliased";
        // Compares the pointers, so a second request must return the same sprite object and not an
        // equal copy.
        EXPECT_EQ(Icons::ByName(name), s) << "made once";
    }
    EXPECT_FALSE(Icons::ByName("noSuchIcon"));
    for (const NineSlice& p : {Icons::Panel(), Icons::ButtonShape(), Icons::PanelShadow()}) {
        // Opposite borders must add up to less than the sprite's size, or no middle part would be
        // left to stretch.
        EXPECT_GT(p.border.left, 0);
        EXPECT_LT(p.border.left + p.border.right, p.sprite->width);
        EXPECT_LT(p.border.top + p.border.bottom, p.sprite->height);
    }
}

// Writes every icon and a contact sheet as PNG to $VEXOL_ICON_DIR (or a temporary folder).
TEST(Icons, DumpPngs) {
    const char* env = std::getenv("VEXOL_ICON_DIR");
    fs::path dir = env ? fs::path(env) : fs::path(::testing::TempDir()) / "vexol-icons";
    std::string why;
    for (const std::string& name : Icons::Names())
        ASSERT_TRUE(SavePng(*Icons::ByName(name), dir / (name + ".png"), &why)) << why;
    Sprite sheet = Sheet(Icons::Names());
    ASSERT_TRUE(SavePng(sheet, dir / "icon-sheet.png", &why)) << why;
    // The sheet is mostly flat colour, which compression would shrink far below its raw size, so a
    // file larger than the raw pixels means they are written uncompressed.
    EXPECT_GT(fs::file_size(dir / "icon-sheet.png"),
              static_cast<uintmax_t>(sheet.width * sheet.height * 4));
}
