#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace vx;
class RectLayout : public vx::test::UiTest {};

namespace {

void ExpectVec(Vector2 got, Vector2 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

}  // namespace

// The layout helpers inset panels this way: lower-left offset (left, bottom), upper-right
// offset (-right, -top). Whatever the pivot, the offsets read back and the rectangle is the
// parent's minus the insets.
TEST_F(RectLayout, SetRectOffsetsReadBackForAnyPivot) {
    for (Vector2 pivot : {Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(1, 0.25f)}) {
        SCOPED_TRACE(testing::Message() << "pivot " << pivot.x << "," << pivot.y);
        RectTransform* rt = SceneObject::CreateUI("Panel", canvasObject)->rectTransform();
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetPivot(pivot);
        // SetRect(rt, left 10, top 20, right 30, bottom 40)
        rt->SetOffsetMin({10, 40});
        rt->SetOffsetMax({-30, -20});
        ExpectVec(rt->offsetMin(), {10, 40});
        ExpectVec(rt->offsetMax(), {-30, -20});
        Rect r = rt->WorldRect();
        EXPECT_FLOAT_EQ(r.x, 10);
        EXPECT_FLOAT_EQ(r.y, 40);
        EXPECT_FLOAT_EQ(r.width, 1080 - 40);
        EXPECT_FLOAT_EQ(r.height, 1920 - 60);
    }
}

// Resizing the window rescales the canvas (Expand: the whole 1080 x 1920 design stays in
// view) and re-lays every rectangle by its anchors: a corner badge keeps its inset from its
// corner in canvas units, a stretched bar spans the canvas, and screen positions (world
// positions) follow.
TEST_F(RectLayout, AnchorsAndPivotsHoldUnderResize) {
    SceneObject* badge = SceneObject::CreateUI("Badge", canvasObject);
    RectTransform* b = badge->rectTransform();
    b->SetAnchors({1, 1}, {1, 1});
    b->SetPivot({1, 1});
    b->SetSizeDelta({200, 100});
    b->SetAnchoredPosition({-20, -30});
    SceneObject* bar = SceneObject::CreateUI("Bar", canvasObject);
    RectTransform* r = bar->rectTransform();
    r->SetAnchors({0, 0}, {1, 0});
    r->SetPivot({0.5f, 0});
    r->SetSizeDelta({-100, 150});

    struct Case {
        int w, h;
        float scale;
        Vector2 canvasSize;
    } cases[] = {
        {1080, 1920, 1.0f, {1080, 1920}},
        {540, 960, 0.5f, {1080, 1920}},
        {1080, 2340, 1.0f, {1080, 2340}},          // tall phone: width matched, taller canvas
        {1920, 1080, 0.5625f, {3413.333f, 1920}},  // landscape window: height matched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Screen::SetSize(c.w, c.h);
        Canvas::ForceUpdateCanvases();
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
        ExpectVec(canvas->size(), c.canvasSize, 0.01f);
        // The badge's upper-right corner is 20 and 30 units in from the canvas corner.
        Rect br = b->WorldRect();
        EXPECT_NEAR(br.x + br.width, c.canvasSize.x - 20, 0.01f);
        EXPECT_NEAR(br.y + br.height, c.canvasSize.y - 30, 0.01f);
        // In screen pixels too, through the transform chain.
        Rect sr = RectTransformUtility::ScreenRect(b);
        EXPECT_NEAR(sr.x + sr.width, c.w - 20 * c.scale, 0.05f);
        EXPECT_NEAR(sr.y + sr.height, c.h - 30 * c.scale, 0.05f);
        EXPECT_NEAR(sr.width, 200 * c.scale, 0.05f);
        // World position of the badge's pivot = its screen position.
        Vector3 p = b->position();
        EXPECT_NEAR(p.x, c.w - 20 * c.scale, 0.05f);
        EXPECT_NEAR(p.y, c.h - 30 * c.scale, 0.05f);
        Rect rr = r->WorldRect();
        EXPECT_NEAR(rr.x, 50, 0.01f);
        EXPECT_NEAR(rr.width, c.canvasSize.x - 100, 0.01f);
        EXPECT_NEAR(rr.height, 150, 0.01f);
    }
}

TEST_F(RectLayout, MatchWidthOrHeightBlendsInLogSpace) {
    canvas->screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    struct Case {
        float match;
        float scale;
    } cases[] = {{0, 2.0f}, {1, 0.5f}, {0.5f, 1.0f}};  // 2160 x 960: width x2, height x0.5
    for (const Case& c : cases) {
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFor({2160, 960}), c.scale, 1e-4f) << c.match;
    }
}

// Code that moves a UI object through its transform (re-parenting it while keeping where it
// is on screen) moves its rectangle: the next layout takes the move over instead of
// snapping it back.
TEST_F(RectLayout, MovesThroughTheTransformAreTakenOver) {
    SceneObject* a = Box("A", canvasObject, 300, 400, 200, 200);
    SceneObject* b = Box("B", canvasObject, 800, 1500, 100, 100);
    SceneObject* child = Box("Child", a, 50, 60, 40, 40);
    Canvas::ForceUpdateCanvases();
    Rect before = RectTransformUtility::ScreenRect(child->rectTransform());
    child->transform()->SetParent(b->transform(), true);
    Canvas::ForceUpdateCanvases();
    Rect after = RectTransformUtility::ScreenRect(child->rectTransform());
    EXPECT_NEAR(after.x, before.x, 0.01f);
    EXPECT_NEAR(after.y, before.y, 0.01f);
    // Kept local values instead: the same place inside the new parent.
    child->transform()->SetParent(a->transform(), false);
    Vector2 ap = child->rectTransform()->anchoredPosition;
    Canvas::ForceUpdateCanvases();
    ExpectVec(child->rectTransform()->anchoredPosition, ap);
    child->transform()->Translate(Vector3(5, -7, 0), Space::World);
    Canvas::ForceUpdateCanvases();
    ExpectVec(child->rectTransform()->anchoredPosition, ap + Vector2(5, -7));
}
