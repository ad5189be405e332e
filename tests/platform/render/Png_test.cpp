// Screenshot files: what is written reads back pixel for pixel, damaged files are refused
// with a reason, and the resize used for screen grabs keeps flat colours flat.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/render/Png.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Textures.h"

using namespace vx;

namespace {

// Fills a w x h RGBA picture from a different formula of x and y for each channel, so swapped
// rows, columns or channels show up as a mismatch. The casts wrap at 256: x = 40, y = 0 gives 280
// in the first channel, stored as 24.
Sprite Pattern(int w, int h, bool withAlpha) {
    Sprite s;
    s.width = w;
    s.height = h;
    s.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are packed without padding, four bytes a pixel: in a picture 8 wide, pixel (1,
            // 2) starts at byte (2 * 8 + 1) * 4 = 68.
            uint8_t* p = &s.pixels[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 7 + y);
            p[1] = static_cast<uint8_t>(y * 13);
            p[2] = static_cast<uint8_t>((x ^ y) * 5);
            p[3] = withAlpha ? static_cast<uint8_t>(x * 3 + y * 11) : 255;
        }
    return s;
}

TEST(Png, WrittenPixelsReadBack) {
    struct Case {
        const char* name;
        int w, h;
        bool alpha;
    };
    // The thin sizes matter because PNG row filters look at the pixel to the left and the row
    // above, which a single pixel or a single row does not have.
    const Case cases[] = {{"opaque screen", 54, 96, false},
                          {"with alpha", 33, 17, true},
                          {"one pixel", 1, 1, false},
                          {"one row", 200, 1, true}};
    // The process id keeps two runs at the same time from sharing a folder that each of them
    // deletes at the end.
    const auto dir =
        std::filesystem::temp_directory_path() / ("vexol-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The writer makes a missing last folder ("sub"), never a whole missing tree.
    {
        std::string why;
        // Both "no" and "such" are missing here, so the write must fail and leave neither behind.
        EXPECT_FALSE(Png::Write(dir / "no" / "such" / "x.png", Pattern(2, 2, false), &why));
        EXPECT_FALSE(std::filesystem::exists(dir / "no"));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite in = Pattern(c.w, c.h, c.alpha);
        // The first case finds "sub" missing and has the writer make it; the later ones find it
        // there.
        const auto file = dir / "sub" / (std::string(c.name) + ".png");
        std::string why;
        ASSERT_TRUE(Png::Write(file, in, &why)) << why;
        Sprite out;
        ASSERT_TRUE(Png::Read(file, out, &why)) << why;
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        EXPECT_EQ(out.pixels, in.pixels);
    }
    std::filesystem::remove_all(dir);
}

TEST(Png, DamagedDataIsRefusedWithAReason) {
    std::vector<uint8_t> good = Png::Encode(Pattern(8, 8, false));
    ASSERT_FALSE(good.empty());
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    };
    // A PNG ends with a 12 byte end chunk, and the 4 bytes before it are the previous chunk's
    // checksum, so size - 20 hits that chunk's data and its checksum no longer fits. Forty bytes
    // keep the 8 byte signature and the 25 byte header chunk, then break off 7 bytes into the next
    // chunk. Empty data already fails at the signature.
    const Case cases[] = {
        {"not a png", [](std::vector<uint8_t>& d) { d[1] = 'X'; }, "not a PNG"},
        {"flipped data byte", [](std::vector<uint8_t>& d) { d[d.size() - 20] ^= 0x40; },
         "checksum"},
        {"cut short", [](std::vector<uint8_t>& d) { d.resize(40); }, "truncated"},
        {"empty", [](std::vector<uint8_t>& d) { d.clear(); }, "not a PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, since the damage is done in place and must be the only fault
        // the decoder meets.
        std::vector<uint8_t> d = good;
        c.damage(d);
        Sprite out;
        std::string why;
        EXPECT_FALSE(Png::Decode(d, out, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    Sprite out;
    std::string why;
    EXPECT_FALSE(Png::Read("/nonexistent/shot.png", out, &why));
    EXPECT_NE(why.find("cannot read"), std::string::npos);
    // Nothing can be created under /proc, so this fails even when the tests run as root.
    EXPECT_FALSE(Png::Write("/proc/not-here/shot.png", Pattern(2, 2, false), &why));
    // The sprite has had no size or pixels set, so here the picture is refused and not the path.
    EXPECT_FALSE(Png::Write("/tmp/empty.png", Sprite{}, &why));
}

TEST(ScreenCapture, HalfSizeGrabKeepsColours) {
    // A 1081 x 2340 screen grabbed at half size is 540 x 1170 (integer halves).
    Sprite screen;
    screen.width = 1081;
    screen.height = 2340;
    screen.pixels.assign(static_cast<size_t>(screen.width) * screen.height * 4, 0);
    for (size_t i = 0; i < screen.pixels.size(); i += 4) {
        screen.pixels[i] = 200;
        screen.pixels[i + 1] = 40;
        screen.pixels[i + 2] = 90;
        screen.pixels[i + 3] = 255;
    }
    SpritePtr half = ScreenCapture::Resize(screen, screen.width / 2, screen.height / 2);
    ASSERT_EQ(half->width, 540);
    ASSERT_EQ(half->height, 1170);
    // Samples every 997th pixel, about 634 of 631800. The factor 4 keeps i on a red byte, and 997
    // shares no factor with the width of 540, so the samples wander over the columns.
    for (size_t i = 0; i < half->pixels.size(); i += 4 * 997) {
        EXPECT_EQ(half->pixels[i], 200);
        EXPECT_EQ(half->pixels[i + 1], 40);
        EXPECT_EQ(half->pixels[i + 2], 90);
    }
}

TEST(Textures, RepeatingTexturesTileSeamlessly) {
    // Opposite edges of a repeating texture are neighbours on the floor: they must match
    // about as well as two neighbouring columns inside it.
    SpritePtr wood = Textures::Wood(64, Color(0.9f, 0.7f, 0.5f), Color(0.5f, 0.3f, 0.2f), 3);
    // Sums the red, green and blue differences of two columns and averages them over the rows;
    // alpha is left out. The bytes are promoted to int, so a difference can be negative before
    // abs.
    auto columnDiff = [&](int a, int b) {
        double d = 0;
        for (int y = 0; y < wood->height; ++y)
            for (int c = 0; c < 3; ++c)
                d += std::abs(wood->pixels[(y * wood->width + a) * 4 + c] -
                              wood->pixels[(y * wood->width + b) * 4 + c]);
        return d / wood->height;
    };
    double inside = (columnDiff(10, 11) + columnDiff(30, 31) + columnDiff(50, 51)) / 3.0;
    // Column 63 meets column 0 when the texture repeats. The limit follows the contrast of the
    // grain, so an inside mean of 4 allows 14, and the 2 leaves room where neighbouring columns
    // are almost equal.
    EXPECT_LT(columnDiff(63, 0), inside * 3.0 + 2.0);
    // The third argument, 4, is the period, so a shift of 4 in x must give the same value; 5.2
    // starts beyond the first period.
    for (float x : {0.3f, 1.7f, 5.2f})
        EXPECT_NEAR(Textures::TileableNoise(x, 0.4f, 4, 9),
                    Textures::TileableNoise(x + 4, 0.4f, 4, 9), 1e-5f);
}

}  // namespace
