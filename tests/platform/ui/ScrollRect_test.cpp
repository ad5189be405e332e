#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "platform/core/Time.h"
#include "platform/ui/ScrollRect.h"

using namespace vx;

// A 600 x 400 view over 1400 units of content anchored to its top.
class ScrollView : public vx::test::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Input::Reset();
        view = Box("View", canvasObject, 540, 960, 600, 400);
        Picture(view);
        view->AddComponent<RectMask2D>();
        scroll = view->AddComponent<ScrollRect>();
        SceneObject* c = SceneObject::CreateUI("Content", view);
        content = c->rectTransform();
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 1400});
        scroll->content = content;
        Canvas::ForceUpdateCanvases();
    }
    void Drag(float dy, int steps) {
        Vector2 at(540, 960);
        PointerAt(at);
        Input::FeedMouseButton(0, true);
        Frames();
        for (int i = 1; i <= steps; ++i) {
            PointerAt(at + Vector2(0, dy * i / steps));
            Frames();
        }
        Input::FeedMouseButton(0, false);
        Frames();
    }
    SceneObject* view = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};

// 1 shows the top, 0 the bottom, in between in proportion of the 1000 hidden units.
TEST_F(ScrollView, NormalizedPositionMapsToContentOffset) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);
    struct Case {
        float normalized, offset;
    } cases[] = {{0, 1000}, {0.25f, 750}, {1, 0}, {0.6f, 400}};
    for (const Case& c : cases) {
        scroll->SetVerticalNormalizedPosition(c.normalized);
        EXPECT_NEAR(content->anchoredPosition.y, c.offset, 1e-2f) << c.normalized;
        EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.normalized, 1e-4f);
    }
}

// After a flick the content keeps moving, slowing by decelerationRate each second, and
// stops; the wheel scrolls too.
TEST_F(ScrollView, FlickHasInertiaThatDecays) {
    Drag(150, 5);
    EXPECT_FALSE(scroll->dragging());
    float v0 = scroll->velocity.y;
    EXPECT_GT(v0, 600);  // 30 units a frame at 60 frames a second, smoothed
    float y0 = content->anchoredPosition.y;
    EXPECT_GT(y0, 110);  // the drag starts past the threshold
    Frames(30);          // half a second
    float v1 = scroll->velocity.y;
    EXPECT_NEAR(v1 / v0, std::pow(scroll->decelerationRate, 0.5f), 0.02f);
    EXPECT_GT(content->anchoredPosition.y, y0 + 100);
    Frames(600);
    EXPECT_EQ(scroll->velocity.y, 0.0f);
    float rest = content->anchoredPosition.y;
    EXPECT_LE(rest, 1000.01f);  // never past the bottom (elastic pulls it back)
    Frames(10);
    EXPECT_EQ(content->anchoredPosition.y, rest);

    scroll->SetVerticalNormalizedPosition(0.5f);
    Input::FeedScroll({0, 1});  // wheel up: towards the top
    Frames();
    EXPECT_NEAR(content->anchoredPosition.y, 500 - scroll->scrollSensitivity, 1e-2f);
}

// Pulled past its end, the content follows the pointer less and less, then springs back
// after release; drag events are reported.
TEST_F(ScrollView, ElasticEndsSpringBack) {
    int begins = 0, ends = 0;
    scroll->onBeginDrag.AddListener([&] { ++begins; });
    scroll->onEndDrag.AddListener([&] { ++ends; });
    Drag(-300, 6);  // pull the top down
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    float pulled = content->anchoredPosition.y;
    EXPECT_LT(pulled, -20);
    EXPECT_GT(pulled, -300);  // rubber band
    Frames(120);
    EXPECT_NEAR(content->anchoredPosition.y, 0, 0.5f);
    // Clamped movement never leaves the ends, and a paused game still scrolls.
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Time::timeScale = 0;
    Drag(-300, 6);
    EXPECT_NEAR(content->anchoredPosition.y, 0, 1e-3f);
    Drag(200, 4);
    EXPECT_GT(content->anchoredPosition.y, 150);
}
