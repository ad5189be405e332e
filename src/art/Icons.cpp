/*
 * Draws the game's icons, buttons and application icon from signed distance shapes, without image
 * files. Each Make function opens a Paint, lays shadows and fills from back to front, and finishes
 * it under a name. The public functions wrap these in Cached under that same name, so an icon is
 * painted on first request and shared afterwards; AppIcon skips the cache. Coordinates run from 0
 * to 1 across the picture with y growing downwards, so the shapes do not depend on the pixel size.
 * ByName and Names offer the same sprites to callers that hold a string.
 */
#include "art/Icons.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/ui/Skin.h"
#include "platform/ui/SpritePaint.h"

namespace Icons {
using namespace vx;
using namespace vx::paint;

namespace {

// The body of a badge runs from light at the top to dark at the bottom; rim colours the wider disc
// behind it.
struct Palette {
    Color light, dark, rim;
};

const Palette kGreen{Hex(0x6BE38A), Hex(0x23A455), Hex(0x16753B)};
const Palette kRed{Hex(0xFF7A7A), Hex(0xE0393E), Hex(0xA51F2A)};
const Palette kOrange{Hex(0xFFC25C), Hex(0xF7881F), Hex(0xBF5A0B)};
const Palette kBlue{Hex(0x8E9CFF), Hex(0x4F5FE0), Hex(0x3140A8)};
const Palette kPurple{Hex(0xC08BFF), Hex(0x8447E0), Hex(0x5B2BA6)};
const Palette kGold{Hex(0xFFE36B), Hex(0xFFAA1A), Hex(0xC46A00)};

const Vector2 kCentre(0.5f, 0.5f);

// A round badge: shadow, rim, lit body, gloss. The pictogram goes on top.
void Badge(Paint& pt, const Palette& pal) {
    // The disc ends at 0.5 + 0.43 = 0.93 and the shadow is moved down by 0.025, which leaves 0.045
    // below it for the soft edge before the picture ends.
    pt.Shadow([](Vector2 p) { return SdCircle(p, kCentre, 0.43f); }, {0, 0.025f}, 0.03f, 0.45f);
    // The last two gradient numbers are heights in the picture: 0.07 and 0.93 are the top and
    // bottom of a disc of radius 0.43 about the centre.
    pt.Fill([](Vector2 p) { return SdCircle(p, kCentre, 0.43f); },
            Gradient(pal.rim, Lerp(pal.rim, Color::Black(), 0.25f), 0.07f, 0.93f));
    pt.Fill([](Vector2 p) { return SdCircle(p, kCentre, 0.395f); },
            Gradient(pal.light, pal.dark, 0.12f, 0.88f));
    // Gloss over the upper half.
    pt.Fill(
        [](Vector2 p) {
            // The radius of 0.37 is smaller than the body's 0.395, so a thin band of body colour
            // stays visible around the gloss.
            return Intersect(SdCircle(p, kCentre, 0.37f),
                             SdEllipse(p, {0.5f, 0.27f}, {0.33f, 0.19f}));
        },
        Gradient(Color(1, 1, 1, 0.32f), Color(1, 1, 1, 0.02f), 0.1f, 0.45f));
}

// A white pictogram with its own small shadow.
template <class Sdf>
void Glyph(Paint& pt, Sdf sdf, Color c = Color::White()) {
    // The shadow goes first because the fill must cover it; both take the same shape, so they
    // cannot drift apart.
    pt.Shadow(sdf, {0, 0.014f}, 0.012f, 0.3f);
    pt.Fill(sdf, c);
}

// ---------------------------------------------------------------- the icons

SpritePtr MakeCheckmark() {
    Paint pt(256, 256);
    Badge(pt, kGreen);
    Glyph(pt, [](Vector2 p) {
        // Both strokes share the point (0.44, 0.66), which joins them into one tick without a
        // notch.
        return Union(SdSegment(p, {0.30f, 0.52f}, {0.44f, 0.66f}, 0.052f),
                     SdSegment(p, {0.44f, 0.66f}, {0.71f, 0.36f}, 0.052f));
    });
    return pt.Finish("checkmarkIcon");
}

SpritePtr MakeWarning() {
    Paint pt(256, 256);
    Badge(pt, kOrange);
    std::vector<Vector2> tri = {{0.5f, 0.27f}, {0.735f, 0.685f}, {0.265f, 0.685f}};
    // Taking 0.04 off a distance pushes the edge outwards by that much and rounds the corners; the
    // other icons use the same trick.
    auto triangle = [tri](Vector2 p) { return SdPolygon(p, tri) - 0.04f; };
    Glyph(pt, triangle);
    // The exclamation mark is painted over the white triangle in the badge's own dark orange, so
    // it looks cut out.
    pt.Fill(
        [](Vector2 p) {
            return Union(SdSegment(p, {0.5f, 0.41f}, {0.5f, 0.54f}, 0.03f),
                         SdCircle(p, {0.5f, 0.625f}, 0.034f));
        },
        kOrange.dark);
    return pt.Finish("warningIcon");
}

SpritePtr MakeNoNetwork() {
    Paint pt(256, 256);
    Badge(pt, kRed);
    const Vector2 c(0.5f, 0.69f);
    // The arcs reach 45 degrees to each side, a fan of 90 degrees in all.
    const float half = Mathf::PI * 0.25f;
    auto waves = [=](Vector2 p) {
        // The arcs lie 0.1 apart, at 0.135, 0.235 and 0.335, about the same centre as the dot.
        float d = SdCircle(p, c, 0.045f);
        d = Union(d, SdArc(p, c, 0.135f, 0.034f, half));
        d = Union(d, SdArc(p, c, 0.235f, 0.034f, half));
        d = Union(d, SdArc(p, c, 0.335f, 0.034f, half));
        return d;
    };
    auto slash = [](Vector2 p) { return SdSegment(p, {0.30f, 0.27f}, {0.70f, 0.75f}, 0.036f); };
    // Same line as the slash but wider, 0.064 against 0.036, so a strip of the badge shows on both
    // sides of it.
    auto gap = [](Vector2 p) { return SdSegment(p, {0.30f, 0.27f}, {0.70f, 0.75f}, 0.064f); };
    // The gap is cut from the waves alone. The slash follows as its own glyph, since in one shape
    // with the waves it would be cut away too.
    Glyph(pt, [=](Vector2 p) { return Subtract(waves(p), gap(p)); });
    Glyph(pt, slash);
    return pt.Finish("noNetworkIcon");
}

SpritePtr MakeTvSet() {
    Paint pt(256, 256);
    Badge(pt, kPurple);
    auto tv = [](Vector2 p) {
        // The boxes are given by centre and half size. The inner one is smaller by 0.05 both ways,
        // which leaves a frame of even thickness.
        float frame = Subtract(SdBox(p, {0.5f, 0.57f}, {0.235f, 0.165f}, 0.055f),
                               SdBox(p, {0.5f, 0.57f}, {0.185f, 0.115f}, 0.025f));
        float antenna = Union(SdSegment(p, {0.5f, 0.39f}, {0.40f, 0.27f}, 0.026f),
                              SdSegment(p, {0.5f, 0.39f}, {0.60f, 0.27f}, 0.026f));
        std::vector<Vector2> play = {{0.465f, 0.505f}, {0.465f, 0.635f}, {0.575f, 0.57f}};
        float tri = SdPolygon(p, play) - 0.014f;
        return Union(Union(frame, antenna), tri);
    };
    Glyph(pt, tv);
    return pt.Finish("tvSetIcon");
}

SpritePtr MakeExit() {
    Paint pt(256, 256);
    Badge(pt, kBlue);
    auto door = [](Vector2 p) {
        float outline = Subtract(SdBox(p, {0.42f, 0.5f}, {0.15f, 0.21f}, 0.045f),
                                 SdBox(p, {0.42f, 0.5f}, {0.105f, 0.165f}, 0.01f));
        // The door's right wall lies between x 0.525 and 0.57. This box spans 0.50 to 0.66, so it
        // breaks through that wall and makes room for the arrow.
        float opening = SdBox(p, {0.58f, 0.5f}, {0.08f, 0.085f}, 0.0f);
        return Subtract(outline, opening);
    };
    auto arrow = [](Vector2 p) {
        float shaft = SdSegment(p, {0.43f, 0.5f}, {0.74f, 0.5f}, 0.034f);
        float h1 = SdSegment(p, {0.755f, 0.5f}, {0.655f, 0.40f}, 0.034f);
        float h2 = SdSegment(p, {0.755f, 0.5f}, {0.655f, 0.60f}, 0.034f);
        return Union(shaft, Union(h1, h2));
    };
    // The arrow is joined after the opening has been cut, so the cut does not touch its shaft.
    Glyph(pt, [=](Vector2 p) { return Union(door(p), arrow(p)); });
    return pt.Finish("exitIcon");
}

// The coin does not use Badge: it stacks four discs of shrinking radius, 0.43, 0.40, 0.305 and
// 0.285. The two inner ones turn the gradient round, darker at the top, which makes the middle
// look pressed in.
SpritePtr MakeCoin() {
    Paint pt(256, 256);
    pt.Shadow([](Vector2 p) { return SdCircle(p, kCentre, 0.43f); }, {0, 0.025f}, 0.03f, 0.45f);
    pt.Fill([](Vector2 p) { return SdCircle(p, kCentre, 0.43f); },
            Gradient(kGold.rim, Hex(0x8F4A00), 0.07f, 0.93f));
    pt.Fill([](Vector2 p) { return SdCircle(p, kCentre, 0.40f); },
            Gradient(Hex(0xFFF08A), Hex(0xF59E0B), 0.1f, 0.9f));
    pt.Fill([](Vector2 p) { return SdCircle(p, kCentre, 0.305f); },
            Gradient(Hex(0xE8900C), Hex(0xFFD54A), 0.2f, 0.8f));
    pt.Fill([](Vector2 p) { return SdCircle(p, kCentre, 0.285f); },
            Gradient(Hex(0xFFC93C), Hex(0xFFE680), 0.22f, 0.78f));
    std::vector<Vector2> star = StarPoints({0.5f, 0.515f}, 0.2f, 0.085f);
    auto starSdf = [star](Vector2 p) { return SdPolygon(p, star) - 0.012f; };
    // Moving the sample point up by 0.016 moves the drawn star down by 0.016. This dark copy goes
    // under the bright star and shows as a hard lower edge.
    pt.Fill([&](Vector2 p) { return starSdf(p - Vector2(0, 0.016f)); }, Hex(0xB35900, 0.85f));
    pt.Fill(starSdf, Gradient(Hex(0xFFF8D0), Hex(0xFFC21A), 0.32f, 0.7f));
    pt.Fill(
        [](Vector2 p) {
            return Intersect(SdCircle(p, kCentre, 0.39f),
                             SdEllipse(p, {0.43f, 0.26f}, {0.27f, 0.14f}));
        },
        Gradient(Color(1, 1, 1, 0.45f), Color(1, 1, 1, 0.0f), 0.12f, 0.4f));
    return pt.Finish("coinIcon");
}

SpritePtr MakeStar(bool filled) {
    Paint pt(160, 160);
    std::vector<Vector2> star = StarPoints({0.5f, 0.53f}, 0.40f, 0.19f);
    // Both outlines come from one polygon, grown by 0.045 and by 0.005, so the rim is about 0.04
    // wide all round. Full and empty stars share them, and swapping one for the other keeps the
    // silhouette.
    auto outer = [star](Vector2 p) { return SdPolygon(p, star) - 0.045f; };
    auto inner = [star](Vector2 p) { return SdPolygon(p, star) - 0.005f; };
    pt.Shadow(outer, {0, 0.025f}, 0.025f, filled ? 0.45f : 0.3f);
    if (filled) {
        pt.Fill(outer, Gradient(kGold.rim, Hex(0x9A4E00), 0.1f, 0.95f));
        pt.Fill(inner, Gradient(Hex(0xFFF07A), Hex(0xFFA000), 0.15f, 0.9f));
        pt.Fill(
            [&](Vector2 p) {
                return Intersect(inner(p), SdEllipse(p, {0.44f, 0.33f}, {0.26f, 0.17f}));
            },
            Gradient(Color(1, 1, 1, 0.5f), Color(1, 1, 1, 0.0f), 0.15f, 0.5f));
    } else {
        pt.Fill(outer, Gradient(Hex(0x8D96BA), Hex(0x5E678A), 0.1f, 0.95f));
        // Darker at the top than at the bottom, the reverse of the gold star, so the empty slot
        // looks hollow.
        pt.Fill(inner, Gradient(Hex(0x262C48), Hex(0x39405F), 0.15f, 0.9f));
    }
    return pt.Finish(filled ? "starFilled" : "starEmpty");
}

SpritePtr MakeLock() {
    Paint pt(192, 192);
    auto shackle = [](Vector2 p) {
        // A half circle of radius 0.15 about x 0.5 ends at x 0.35 and 0.65, exactly where the legs
        // begin.
        float arc = SdArc(p, {0.5f, 0.40f}, 0.15f, 0.045f, Mathf::PI * 0.5f);
        float legs = Union(SdSegment(p, {0.35f, 0.40f}, {0.35f, 0.55f}, 0.045f),
                           SdSegment(p, {0.65f, 0.40f}, {0.65f, 0.55f}, 0.045f));
        return Union(arc, legs);
    };
    // The body starts at y 0.66 - 0.2 = 0.46 while the legs run down to 0.55, so it has to be
    // painted after the shackle to hide their ends.
    auto body = [](Vector2 p) { return SdBox(p, {0.5f, 0.66f}, {0.27f, 0.2f}, 0.06f); };
    pt.Shadow([&](Vector2 p) { return Union(shackle(p), body(p)); }, {0, 0.025f}, 0.025f, 0.45f);
    // A slightly grown copy in a darker colour, laid first, leaves an outline around the shackle;
    // the body gets its own in the same way.
    pt.Fill([&](Vector2 p) { return shackle(p) - 0.012f; }, Hex(0x5C6478));
    pt.Fill(shackle, Gradient(Hex(0xF2F5FA), Hex(0x9CA6BA), 0.2f, 0.6f));
    pt.Fill([&](Vector2 p) { return body(p) - 0.016f; },
            Gradient(kGold.rim, Hex(0x8F4A00), 0.45f, 0.87f));
    pt.Fill(body, Gradient(Hex(0xFFE36B), Hex(0xF59E0B), 0.46f, 0.86f));
    pt.Fill(
        [&](Vector2 p) {
            return Intersect(body(p), SdBox(p, {0.5f, 0.52f}, {0.25f, 0.05f}, 0.04f));
        },
        Color(1, 1, 1, 0.3f));
    pt.Fill(
        [](Vector2 p) {
            std::vector<Vector2> slot = {
                {0.478f, 0.64f}, {0.522f, 0.64f}, {0.54f, 0.75f}, {0.46f, 0.75f}};
            return Union(SdCircle(p, {0.5f, 0.63f}, 0.045f), SdPolygon(p, slot) - 0.008f);
        },
        Hex(0x7A3F00));
    return pt.Finish("lock");
}

SpritePtr MakeArrow(ArrowDirection dir) {
    Paint pt(128, 128);
    // Turns the sample point, not the shape, so the arrow is described once, pointing right. For
    // Up, the point (0.5, 0.2) is (0, -0.3) from the centre, becomes (0.3, 0) and is looked up at
    // (0.8, 0.5), the tip of the head.
    auto turn = [dir](Vector2 p) {
        Vector2 q = p - kCentre;
        switch (dir) {
            case ArrowDirection::Right:
                break;
            case ArrowDirection::Left:
                q = -q;
                break;
            case ArrowDirection::Up:
                q = Vector2(-q.y, q.x);
                break;
            case ArrowDirection::Down:
                q = Vector2(q.y, -q.x);
                break;
        }
        return q + kCentre;
    };
    std::vector<Vector2> head = {{0.50f, 0.25f}, {0.80f, 0.50f}, {0.50f, 0.75f}};
    auto arrow = [=](Vector2 p) {
        Vector2 q = turn(p);
        return Union(SdSegment(q, {0.24f, 0.5f}, {0.56f, 0.5f}, 0.085f),
                     SdPolygon(q, head) - 0.035f);
    };
    // The offset is given in picture space, outside the turn, so the shadow falls downwards for
    // all four directions.
    pt.Shadow(arrow, {0, 0.02f}, 0.02f, 0.35f);
    pt.Fill(arrow, Color::White());
    // Indexed by the enum's value, so the order must stay Left, Right, Up, Down here and in the
    // matching table in Arrow.
    const char* names[] = {"arrowLeft", "arrowRight", "arrowUp", "arrowDown"};
    return pt.Finish(names[static_cast<int>(dir)]);
}

SpritePtr MakeRing() {
    Paint pt(256, 256);
    // The absolute value turns the disc into a band around its edge, 0.055 to each side: from
    // 0.375 to 0.485, still inside the picture.
    pt.Fill([](Vector2 p) { return std::fabs(SdCircle(p, kCentre, 0.43f)) - 0.055f; },
            Color::White());
    return pt.Finish("radialRing");
}

SpritePtr MakeCircle() {
    Paint pt(128, 128);
    // One pixel is left free at the border, so the smoothed edge of the disc is not clipped.
    pt.Fill([&](Vector2 p) { return SdCircle(p, kCentre, 0.5f - pt.pixel()); }, Color::White());
    return pt.Finish("circle");
}

SpritePtr MakePause() {
    Paint pt(128, 128);
    auto bars = [](Vector2 p) {
        return Union(SdBox(p, {0.36f, 0.5f}, {0.085f, 0.27f}, 0.045f),
                     SdBox(p, {0.64f, 0.5f}, {0.085f, 0.27f}, 0.045f));
    };
    pt.Shadow(bars, {0, 0.02f}, 0.02f, 0.35f);
    pt.Fill(bars, Color::White());
    return pt.Finish("pause");
}

SpritePtr MakeSlowMotion() {
    Paint pt(128, 128);
    auto glass = [](Vector2 p) {
        // The two halves meet in a short edge at y 0.5, from x 0.48 to 0.52, which forms the neck.
        std::vector<Vector2> top = {{0.31f, 0.25f}, {0.69f, 0.25f}, {0.52f, 0.5f}, {0.48f, 0.5f}};
        std::vector<Vector2> bottom = {
            {0.48f, 0.5f}, {0.52f, 0.5f}, {0.69f, 0.75f}, {0.31f, 0.75f}};
        // The joined halves are grown by 0.02, then the absolute value keeps only a band of 0.03
        // to each side of that outline, so the glass is hollow and the sand can be seen inside.
        float shell = std::fabs(Union(SdPolygon(p, top), SdPolygon(p, bottom)) - 0.02f) - 0.03f;
        float caps = Union(SdSegment(p, {0.26f, 0.2f}, {0.74f, 0.2f}, 0.04f),
                           SdSegment(p, {0.26f, 0.8f}, {0.74f, 0.8f}, 0.04f));
        std::vector<Vector2> sand = {{0.40f, 0.70f}, {0.60f, 0.70f}, {0.5f, 0.6f}};
        return Union(Union(shell, caps), SdPolygon(p, sand) - 0.01f);
    };
    pt.Shadow(glass, {0, 0.02f}, 0.02f, 0.35f);
    pt.Fill(glass, Color::White());
    return pt.Finish("slowMotion");
}

// A circling arrow: play the level again.
SpritePtr MakeReplay() {
    Paint pt(128, 128);
    auto shape = [](Vector2 p) {
        const Vector2 c(0.5f, 0.53f);
        // The band reaches from radius 0.185 to 0.315. The wedge below extends 0.6 to the right,
        // well past it, so the cut goes clean through.
        const float ring = std::fabs(SdCircle(p, c, 0.25f)) - 0.065f;
        // The gap at the upper right, where the arrow head sits.
        std::vector<Vector2> wedge = {c, {c.x + 0.6f, c.y - 0.6f}, {c.x + 0.6f, c.y - 0.05f}};
        std::vector<Vector2> head = {{0.62f, 0.14f}, {0.86f, 0.33f}, {0.58f, 0.42f}};
        // The head is added after the wedge has been subtracted; the other way round the wedge
        // would bite into it.
        return Union(Subtract(ring, SdPolygon(p, wedge)), SdPolygon(p, head) - 0.01f);
    };
    pt.Shadow(shape, {0, 0.02f}, 0.02f, 0.35f);
    pt.Fill(shape, Color::White());
    return pt.Finish("replay");
}

// Three bars: the level list.
SpritePtr MakeMenu() {
    Paint pt(128, 128);
    auto bars = [](Vector2 p) {
        float d = SdSegment(p, {0.27f, 0.3f}, {0.73f, 0.3f}, 0.06f);
        d = Union(d, SdSegment(p, {0.27f, 0.5f}, {0.73f, 0.5f}, 0.06f));
        return Union(d, SdSegment(p, {0.27f, 0.7f}, {0.73f, 0.7f}, 0.06f));
    };
    pt.Shadow(bars, {0, 0.02f}, 0.02f, 0.35f);
    pt.Fill(bars, Color::White());
    return pt.Finish("menu");
}

SpritePtr MakeButton() {
    Paint pt(128, 128);
    float px = pt.pixel();
    // The half size stops one pixel short of the border, and the corners have a radius of 36
    // pixels.
    auto shape = [=](Vector2 p) { return SdBox(p, kCentre, Vector2(0.5f - px), 36 * px); };
    pt.Fill(shape, Color(0.72f, 0.72f, 0.75f, 1));
    pt.Fill(
        [=](Vector2 p) {
            // The face is moved up by 4 pixels and is 4 less in half height, so its top meets the
            // shape's top while its bottom ends 8 pixels higher. The grey beneath shows there as
            // the lip.
            return Intersect(shape(p), SdBox(p, {0.5f, 0.5f - 4 * px},
                                             Vector2(0.5f - px, 0.5f - 5 * px), 34 * px));
        },
        Gradient(Color::White(), Color(0.9f, 0.9f, 0.92f, 1), 0.0f, 1.0f));
    return pt.Finish("button");
}

}  // namespace

// The key given to Cached is the name the maker passes to Finish; keep the two alike in all these
// functions.
SpritePtr TvSet() {
    return Cached("tvSetIcon", MakeTvSet);
}
SpritePtr Warning() {
    return Cached("warningIcon", MakeWarning);
}
SpritePtr NoNetwork() {
    return Cached("noNetworkIcon", MakeNoNetwork);
}
SpritePtr Checkmark() {
    return Cached("checkmarkIcon", MakeCheckmark);
}
SpritePtr Exit() {
    return Cached("exitIcon", MakeExit);
}
SpritePtr Coin() {
    return Cached("coinIcon", MakeCoin);
}
SpritePtr Star(bool filled) {
    // Each state needs its own key, or the star asked for first would be returned for both. The
    // lambda carries the flag because the maker is called without arguments.
    return Cached(filled ? "starFilled" : "starEmpty", [filled] { return MakeStar(filled); });
}
SpritePtr Lock() {
    return Cached("lock", MakeLock);
}
SpritePtr Arrow(ArrowDirection d) {
    // One key for each direction, for the same reason as with Star.
    const char* names[] = {"arrowLeft", "arrowRight", "arrowUp", "arrowDown"};
    return Cached(names[static_cast<int>(d)], [d] { return MakeArrow(d); });
}
SpritePtr RadialRing() {
    return Cached("radialRing", MakeRing);
}
SpritePtr Circle() {
    return Cached("circle", MakeCircle);
}
SpritePtr Pause() {
    return Cached("pause", MakePause);
}
SpritePtr SlowMotion() {
    return Cached("slowMotion", MakeSlowMotion);
}
SpritePtr Replay() {
    return Cached("replay", MakeReplay);
}
SpritePtr Menu() {
    return Cached("menu", MakeMenu);
}

NineSlice Panel() {
    return Skin::Panel();
}
NineSlice ButtonShape() {
    // The borders must hold the whole corner: one free pixel plus the radius of 36 makes 37, under
    // 40. At the lower end the face's corners reach 9 + 34 = 43 pixels up, hence the 44.
    return {Cached("button", MakeButton), {40, 44, 40, 40}};
}
NineSlice PanelShadow() {
    return Skin::PanelShadow();
}

void UsePanel(Image* image, const NineSlice& panel, float pixelsPerUnit) {
    Skin::UsePanel(image, panel, pixelsPerUnit);
}

// Names must match exactly, including case, and only the sprite asked for is fetched. The three
// nine-slice names return the bare sprite, without its borders.
SpritePtr ByName(std::string_view n) {
    if (n == "tvSetIcon") return TvSet();
    if (n == "warningIcon") return Warning();
    if (n == "noNetworkIcon") return NoNetwork();
    if (n == "checkmarkIcon") return Checkmark();
    if (n == "exitIcon") return Exit();
    if (n == "coinIcon") return Coin();
    if (n == "starFilled") return Star(true);
    if (n == "starEmpty") return Star(false);
    if (n == "lock") return Lock();
    if (n == "arrowLeft") return Arrow(ArrowDirection::Left);
    if (n == "arrowRight") return Arrow(ArrowDirection::Right);
    if (n == "arrowUp") return Arrow(ArrowDirection::Up);
    if (n == "arrowDown") return Arrow(ArrowDirection::Down);
    if (n == "radialRing") return RadialRing();
    if (n == "circle") return Circle();
    if (n == "pause") return Pause();
    if (n == "slowMotion") return SlowMotion();
    if (n == "panel") return Panel().sprite;
    if (n == "button") return ButtonShape().sprite;
    if (n == "panelShadow") return PanelShadow().sprite;
    return nullptr;
}

// Each name listed here has a branch in ByName; add new ones in both places, or a caller walking
// this list gets null.
std::vector<std::string> Names() {
    return {"tvSetIcon",  "warningIcon", "noNetworkIcon", "checkmarkIcon", "exitIcon",
            "coinIcon",   "starFilled",  "starEmpty",     "lock",          "arrowLeft",
            "arrowRight", "arrowUp",     "arrowDown",     "radialRing",    "circle",
            "pause",      "slowMotion",  "panel",         "button",        "panelShadow"};
}

// Painted strictly from back to front: tile, stars, board, goal, then ball. Sizes are fractions of
// the picture, and px comes in only where a detail could shrink below a pixel or touch the border.
SpritePtr AppIcon(int size) {
    Paint pt(size, size);
    const float px = pt.pixel();
    // Space: a rounded square with a few stars.
    auto tile = [=](Vector2 p) { return SdBox(p, kCentre, Vector2(0.46f - px), 0.2f); };
    pt.Shadow(tile, {0, 0.015f}, 0.02f, 0.4f);
    pt.Fill(tile, Gradient(Hex(0x2A2F7A), Hex(0x0B0D2A), 0.04f, 0.96f));
    const Vector2 stars[] = {{0.22f, 0.2f},  {0.74f, 0.16f}, {0.84f, 0.38f}, {0.16f, 0.56f},
                             {0.62f, 0.26f}, {0.3f, 0.84f},  {0.82f, 0.8f}};
    for (size_t i = 0; i < std::size(stars); ++i) {
        // The radius cycles through 0.008, 0.014 and 0.020 but never drops below 0.6 of a pixel.
        // At 32 pixels that floor is about 0.019, so the two smaller kinds are raised to it and
        // stay visible.
        float r = std::max(0.008f + 0.006f * static_cast<float>(i % 3), 0.6f * px);
        Vector2 c = stars[i];
        pt.Fill([=](Vector2 p) { return SdCircle(p, c, r); }, Color(1, 1, 1, 0.85f));
    }
    // The board, seen from above at an angle: a wooden lozenge with a darker edge below.
    const std::vector<Vector2> top = {{0.5f, 0.3f}, {0.86f, 0.52f}, {0.5f, 0.74f}, {0.14f, 0.52f}};
    const std::vector<Vector2> side = {{0.14f, 0.52f}, {0.5f, 0.74f}, {0.86f, 0.52f},
                                       {0.86f, 0.58f}, {0.5f, 0.8f},  {0.14f, 0.58f}};
    pt.Shadow([&](Vector2 p) { return SdPolygon(p, side); }, {0, 0.03f}, 0.04f, 0.5f);
    pt.Fill([&](Vector2 p) { return SdPolygon(p, side) - 0.01f; }, Hex(0x6B3F1D));
    pt.Fill([&](Vector2 p) { return SdPolygon(p, top) - 0.01f; },
            Gradient(Hex(0xE8B477), Hex(0xB57238), 0.3f, 0.74f));
    // Planks across the board.
    for (int k = 1; k < 4; ++k) {
        float t = static_cast<float>(k) / 4.0f;
        // Both ends slide by the same share along opposite edges, so each line runs parallel to
        // the upper right edge. For k = 1 it goes from (0.41, 0.355) to (0.77, 0.575).
        Vector2 a = top[0] + (top[3] - top[0]) * t, b = top[1] + (top[2] - top[1]) * t;
        // Intersecting with the top keeps the ends of the line from sticking out over the board's
        // edge.
        pt.Fill([=](Vector2 p) { return Intersect(SdSegment(p, a, b, 0.004f), SdPolygon(p, top)); },
                Color(0.45f, 0.25f, 0.1f, 0.35f));
    }
    // The goal: a dark hole with a golden rim.
    const Vector2 goal(0.63f, 0.47f);
    // The ellipse is flattened to about 0.59 of its width, close to the board's 0.22 to 0.36, so
    // the hole seems to lie on the surface.
    pt.Fill([=](Vector2 p) { return SdEllipse(p, goal, {0.085f, 0.05f}); }, Hex(0xFFC21A));
    pt.Fill([=](Vector2 p) { return SdEllipse(p, goal, {0.065f, 0.036f}); }, Hex(0x140B05));
    // The ball with its shadow.
    const Vector2 ball(0.37f, 0.5f);
    // The shadow lies to the lower right and is painted before the ball, which hides its upper
    // part.
    pt.Fill(
        [=](Vector2 p) {
            return SdEllipse(p, ball + Vector2(0.03f, 0.1f), {0.13f, 0.05f});
        },
        Color(0.1f, 0.05f, 0.02f, 0.35f), 0.02f);
    // The gradient runs over the ball's own height, 0.5 - 0.13 = 0.37 to 0.63.
    pt.Fill([=](Vector2 p) { return SdCircle(p, ball, 0.13f); },
            Gradient(Hex(0xFF8A5B), Hex(0xB8141E), 0.37f, 0.63f));
    pt.Fill(
        [=](Vector2 p) {
            return SdEllipse(p, ball + Vector2(-0.04f, -0.06f), {0.05f, 0.035f});
        },
        Color(1, 1, 1, 0.75f), 0.015f);
    return pt.Finish("appIcon");
}

}  // namespace Icons
