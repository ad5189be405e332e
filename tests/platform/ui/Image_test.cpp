/*
 * Checks image geometry and colour at two levels: fill polygons in a unit square, then the
 * vertices, indices and items of the UI draw list. The screen tests build a small hierarchy,
 * update the canvases so that rectangles are current, build the draw list and look up the item by
 * its scene object. Helpers measure a polygon's area, test whether a point lies in it and find
 * that item. A missing item is itself a result: it means the image draws nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "platform/ui/CanvasWalk.h"
#include "platform/ui/Skin.h"
#include "platform/ui/UIDrawList.h"

using namespace vx;

namespace {

// Shoelace formula: j trails i by one and starts at the last vertex, which closes the outline. The
// absolute value makes winding irrelevant. An empty polygon gives 0, because the loop never runs
// and the wrapped j is not used.
float Area(const std::vector<Vector2>& poly) {
    float a = 0;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        a += poly[j].x * poly[i].y - poly[i].x * poly[j].y;
    return std::fabs(a) * 0.5f;
}

// Inside a fan around poly[0].
bool FanContains(const std::vector<Vector2>& poly, Vector2 p) {
    // Writing the bound as i + 1 avoids unsigned wraparound; fewer than three vertices form no
    // triangle and contain nothing.
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        Vector2 a = poly[0], b = poly[i], c = poly[i + 1];
        auto cross = [](Vector2 u, Vector2 v) { return u.x * v.y - u.y * v.x; };
        float d1 = cross(b - a, p - a), d2 = cross(c - b, p - b), d3 = cross(a - c, p - c);
        bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        // The point is inside when the three cross products do not disagree in sign, whatever the
        // winding. A zero counts for neither side, so points on an edge are inside.
        if (!(neg && pos)) return true;
    }
    return false;
}

// The result points into the list's own items, so it is valid only as long as they are.
const UIDrawItem* ItemOf(const UIDrawList& list, const SceneObject* o) {
    for (const UIDrawItem& it : list.items)
        if (it.object == o) return &it;
    return nullptr;
}

}  // namespace

// A radial fill covers amount x the whole, turning from its origin in its direction.
TEST(RadialFill, CoversItsShareFromTheOrigin) {
    // Multiples of an eighth only: a 45 degree wedge of the unit square has area 0.5 x 0.5 / 2 =
    // 0.125, but between those angles area is not proportional to amount. For example, 0.0625
    // turns 22.5 degrees and covers about 0.052.
    for (float amount : {0.0f, 0.125f, 0.25f, 0.5f, 0.75f, 0.875f, 1.0f}) {
        std::vector<Vector2> poly = FillPolygon(FillMethod::Radial360, amount, 2, true);
        EXPECT_NEAR(poly.empty() ? 0.0f : Area(poly), amount, 1e-4f) << amount;
    }
    // Each outside point lies in the quadrant that the opposite direction would fill, so a
    // reversed turn fails both checks.
    struct Case {
        int origin;
        bool clockwise;
        Vector2 inside, outside;
    } cases[] = {
        {static_cast<int>(Origin360::Top), true, {0.8f, 0.8f}, {0.2f, 0.8f}},
        {static_cast<int>(Origin360::Top), false, {0.2f, 0.8f}, {0.8f, 0.8f}},
        {static_cast<int>(Origin360::Bottom), true, {0.2f, 0.2f}, {0.8f, 0.2f}},
        {static_cast<int>(Origin360::Right), true, {0.8f, 0.2f}, {0.8f, 0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.origin << (c.clockwise ? " cw" : " ccw"));
        std::vector<Vector2> quarter =
            FillPolygon(FillMethod::Radial360, 0.25f, c.origin, c.clockwise);
        EXPECT_TRUE(FanContains(quarter, c.inside));
        EXPECT_FALSE(FanContains(quarter, c.outside));
    }
    std::vector<Vector2> bar = FillPolygon(FillMethod::Horizontal, 0.3f, 0, true);
    EXPECT_NEAR(Area(bar), 0.3f, 1e-5f);
    // Relies on vertex order: vertex 2 is on the bar's right edge and vertex 0 on its left. From
    // origin 1 the bar spans 0.7 to 1.
    EXPECT_FLOAT_EQ(bar[2].x, 0.3f);
    EXPECT_FLOAT_EQ(FillPolygon(FillMethod::Horizontal, 0.3f, 1, true)[0].x, 0.7f);
}

class Images : public vx::test::UiTest {};

// The ring on screen: the fill's triangles cover the filled share of the image's rectangle.
TEST_F(Images, FilledImageDrawsItsShare) {
    SceneObject* o = Box("spinner", canvasObject, 540, 960, 400, 400);
    Image* ring = Picture(o);
    ring->sprite = Skin::Panel().sprite;
    ring->type = ImageType::Filled;
    ring->fillMethod = FillMethod::Radial360;
    ring->fillOrigin = static_cast<int>(Origin360::Top);
    for (float amount : {0.25f, 0.625f, 1.0f}) {  // whole eighths: area in proportion
        ring->fillAmount = amount;
        Canvas::ForceUpdateCanvases();
        const UIDrawList& list = BuildUIDrawList();
        const UIDrawItem* it = ItemOf(list, o);
        ASSERT_TRUE(it);
        EXPECT_EQ(it->texture, UITextureKind::Sprite);
        float area = 0;
        // Indices address the whole list's vertices directly, so firstVertex is not added. Summing
        // absolute triangle areas ignores winding but would count an overlap twice; 0.25 should
        // give 40000 of the 160000 square units.
        for (uint32_t k = 0; k < it->indexCount; k += 3) {
            Vector2 a = list.vertices[list.indices[it->firstIndex + k]].position;
            Vector2 b = list.vertices[list.indices[it->firstIndex + k + 1]].position;
            Vector2 c = list.vertices[list.indices[it->firstIndex + k + 2]].position;
            area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
        }
        EXPECT_NEAR(area / (400 * 400), amount, 1e-3f) << amount;
    }
    // An empty fill must produce no item at all, not one with zero area.
    ring->fillAmount = 0;
    EXPECT_FALSE(ItemOf(BuildUIDrawList(), o));
}

// A sliced panel keeps its corners at the border size however large it is drawn.
TEST_F(Images, SlicedPanelKeepsItsCorners) {
    SceneObject* o = Box("panel", canvasObject, 540, 960, 900, 600);
    Image* img = Picture(o);
    Skin::UsePanel(img, Skin::Panel());
    Canvas::ForceUpdateCanvases();
    const UIDrawList& list = BuildUIDrawList();
    const UIDrawItem* it = ItemOf(list, o);
    ASSERT_TRUE(it);
    // A 3 x 3 grid of quads, two triangles each, makes 54 indices, so the centre is drawn too.
    EXPECT_EQ(it->indexCount, 9u * 6);
    // The first quad is the lower-left corner: border-sized on screen, its sprite corner in uv.
    const UIVertex* v = &list.vertices[it->firstVertex];
    // Vertices 0 and 2 are diagonal corners of the quad, so their difference gives its width and
    // height.
    EXPECT_NEAR(v[2].position.x - v[0].position.x, img->border.left, 1e-3f);
    EXPECT_NEAR(v[2].position.y - v[0].position.y, img->border.bottom, 1e-3f);
    EXPECT_NEAR(v[2].uv.x, img->border.left / img->sprite->width, 1e-5f);
}

// Group alphas multiply down the hierarchy (an ignoreParentGroups group starts afresh); the
// drawn colour is colour x tint x alpha; a zero alpha leaves the item out.
TEST_F(Images, CanvasGroupAlphaMultiplies) {
    SceneObject* outer = SceneObject::CreateUI("Outer", canvasObject);
    outer->rectTransform()->Stretch();
    auto* g1 = outer->AddComponent<CanvasGroup>();
    g1->alpha = 0.5f;
    SceneObject* inner = SceneObject::CreateUI("Inner", outer);
    inner->rectTransform()->Stretch();
    auto* g2 = inner->AddComponent<CanvasGroup>();
    g2->alpha = 0.8f;
    SceneObject* o = Box("Coin", inner, 300, 300, 100, 100);
    Image* img = Picture(o, Color(1, 1, 1, 0.5f));
    img->SetTint(Color(1, 0.5f, 1, 1));
    Canvas::ForceUpdateCanvases();
    const UIDrawItem* it = ItemOf(BuildUIDrawList(), o);
    ASSERT_TRUE(it);
    // Both group alphas and the image's own 0.5 give 0.2, while green is halved by the tint alone.
    EXPECT_NEAR(it->color.a, 0.5f * 0.8f * 0.5f, 1e-6f);
    EXPECT_NEAR(it->color.g, 0.5f, 1e-6f);
    EXPECT_NEAR(BuildUIDrawList().vertices[it->firstVertex].color.a, 0.2f, 1e-6f);
    g2->ignoreParentGroups = true;
    // The outer 0.5 drops out, leaving 0.4. Group changes show in the next build without another
    // canvas update.
    EXPECT_NEAR(ItemOf(BuildUIDrawList(), o)->color.a, 0.8f * 0.5f, 1e-6f);
    g1->alpha = 0;
    EXPECT_TRUE(ItemOf(BuildUIDrawList(), o));  // the inner group ignores the outer one
    g2->ignoreParentGroups = false;
    // Back under the outer group, 0 x 0.8 is 0 and the item disappears.
    EXPECT_FALSE(ItemOf(BuildUIDrawList(), o));
    EXPECT_FLOAT_EQ(GroupStateOf(o).alpha, 0.0f);
}
