#include <gtest/gtest.h>

#include <functional>

#include "UiFixture.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

using namespace vx;

class LayoutGroups : public vx::test::UiTest {
protected:
    // A 500 x 800 holder at the canvas's lower left with n 100 x 100 children.
    SceneObject* Holder(int n) {
        SceneObject* h = Box("Holder", canvasObject, 250, 400, 500, 800);
        for (int i = 0; i < n; ++i) Box("Cell", h, 0, 0, 100, 100);
        return h;
    }
    // A child's rectangle relative to the holder's upper-left corner (x right, y down).
    static Rect FromTopLeft(SceneObject* holder, int i) {
        Rect h = holder->rectTransform()->WorldRect();
        Rect c = holder->transform()->GetChild(i)->sceneObject()->rectTransform()->WorldRect();
        return Rect{c.x - h.x, (h.y + h.height) - (c.y + c.height), c.width, c.height};
    }
};

// Cells fill row by row from the chosen corner, inside the padding, spaced by spacing;
// a flexible grid fits as many columns as the width allows.
TEST_F(LayoutGroups, GridPlacesCellsRowByRow) {
    SceneObject* h = Holder(7);
    auto* grid = h->AddComponent<GridLayoutGroup>();
    grid->cellSize = {120, 80};
    grid->spacing = {10, 20};
    grid->padding = {15, 5, 25, 0};  // left, right, top, bottom
    Canvas::ForceUpdateCanvases();
    // (500 - 20 + 10) / 130 -> 3 columns.
    struct Cell {
        int index;
        float x, y;
    } cells[] = {{0, 15, 25}, {1, 145, 25}, {2, 275, 25}, {3, 15, 125}, {6, 15, 225}};
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.index);
        Rect r = FromTopLeft(h, c.index);
        EXPECT_NEAR(r.x, c.x, 1e-3f);
        EXPECT_NEAR(r.y, c.y, 1e-3f);
        EXPECT_NEAR(r.width, 120, 1e-3f);
        EXPECT_NEAR(r.height, 80, 1e-3f);
    }
    // From the upper right, two fixed columns.
    grid->startCorner = GridLayoutGroup::Corner::UpperRight;
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 2;
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(FromTopLeft(h, 0).x, 145, 1e-3f);
    EXPECT_NEAR(FromTopLeft(h, 1).x, 15, 1e-3f);
    EXPECT_NEAR(FromTopLeft(h, 2).y, 125, 1e-3f);
    // Switched off, the grid no longer places them: a cell moved by code stays moved.
    grid->SetEnabled(false);
    h->transform()->GetChild(0)->sceneObject()->rectTransform()->anchoredPosition.x += 50;
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(FromTopLeft(h, 0).x, 195, 1e-3f);
    EXPECT_NEAR(FromTopLeft(h, 1).x, 15, 1e-3f);
    grid->SetEnabled(true);
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(FromTopLeft(h, 0).x, 145, 1e-3f);
}

// A list: the content-size fitter grows the grid holder to its rows (what a scroll view
// needs), inactive children take no cell.
TEST_F(LayoutGroups, FitterSizesAGridToItsRows) {
    SceneObject* h = Holder(5);
    RectTransform* rt = h->rectTransform();
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    auto* grid = h->AddComponent<GridLayoutGroup>();
    grid->cellSize = {200, 150};
    grid->spacing = {0, 30};
    grid->padding.top = 40;
    grid->padding.bottom = 10;
    auto* fit = h->AddComponent<ContentSizeFitter>();
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Canvas::ForceUpdateCanvases();
    // 2 columns in 500 -> 3 rows.
    EXPECT_NEAR(rt->Size().y, 40 + 3 * 150 + 2 * 30 + 10, 1e-3f);
    h->transform()->GetChild(4)->sceneObject()->SetActive(false);
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(rt->Size().y, 40 + 2 * 150 + 30 + 10, 1e-3f);
}

// A column: children one under the other with spacing; force-expand shares the spare height;
// a LayoutElement asks for its own size.
TEST_F(LayoutGroups, VerticalGroupStacksAndSharesSpace) {
    SceneObject* h = Holder(3);
    auto* col = h->AddComponent<VerticalLayoutGroup>();
    col->padding = {10, 10, 20, 20};
    col->spacing = 10;
    col->childForceExpandHeight = false;
    for (int i = 0; i < 3; ++i) {
        auto* le = h->transform()->GetChild(i)->sceneObject()->AddComponent<LayoutElement>();
        le->preferredHeight = 100.0f + 50 * i;
    }
    Canvas::ForceUpdateCanvases();
    float ys[] = {20, 130, 290};
    float hs[] = {100, 150, 200};
    for (int i = 0; i < 3; ++i) {
        Rect r = FromTopLeft(h, i);
        EXPECT_NEAR(r.y, ys[i], 1e-3f) << i;
        EXPECT_NEAR(r.height, hs[i], 1e-3f) << i;
        EXPECT_NEAR(r.x, 10, 1e-3f);
        EXPECT_NEAR(r.width, 480, 1e-3f);  // width controlled and expanded
    }
    EXPECT_NEAR(col->PreferredSize(1), 20 + 450 + 20 + 20, 1e-3f);
    col->childForceExpandHeight = true;
    Canvas::ForceUpdateCanvases();
    // 800 - 40 padding - 20 spacing - 450 preferred = 290 spare, 96.67 each.
    EXPECT_NEAR(FromTopLeft(h, 0).height, 100 + 290.0f / 3, 1e-2f);
}

TEST_F(LayoutGroups, HorizontalGroupCentresFixedSizeChildren) {
    SceneObject* h = Holder(2);
    auto* row = h->AddComponent<HorizontalLayoutGroup>();
    row->childControlWidth = row->childControlHeight = false;
    row->childForceExpandWidth = row->childForceExpandHeight = false;
    row->childAlignment = TextAnchor::MiddleCenter;
    row->spacing = 20;
    Canvas::ForceUpdateCanvases();
    // 2 x 100 + 20 = 220 wide block in 500: starts at 140; vertically centred in 800.
    EXPECT_NEAR(FromTopLeft(h, 0).x, 140, 1e-3f);
    EXPECT_NEAR(FromTopLeft(h, 1).x, 260, 1e-3f);
    EXPECT_NEAR(FromTopLeft(h, 1).y, 350, 1e-3f);
}

// Frames lay out again after anything that can move a layout changes, and only then.
struct CountingColumn : VerticalLayoutGroup {
    int layouts = 0;
    void SetLayout() override {
        ++layouts;
        VerticalLayoutGroup::SetLayout();
    }
};

TEST_F(LayoutGroups, FramesLayOutAgainOnlyAfterAChange) {
    struct Case {
        const char* name;
        std::function<void(SceneObject* holder, Canvas* canvas)> change;
        bool laysOut;
    };
    const Case cases[] = {
        {"nothing", [](SceneObject*, Canvas*) {}, false},
        {"a child resized",
         [](SceneObject* h, Canvas*) {
             h->transform()->GetChild(0)->sceneObject()->rectTransform()->SetSizeDelta({50, 50});
         },
         true},
        {"a child added", [](SceneObject* h, Canvas*) { Box("New", h, 0, 0, 10, 10); }, true},
        {"a child switched off",
         [](SceneObject* h, Canvas*) {
             h->transform()->GetChild(1)->sceneObject()->SetActive(false);
         },
         true},
        {"a text changed",
         [](SceneObject* h, Canvas*) {
             h->transform()->GetChild(2)->sceneObject()->GetComponent<Text>()->SetText("longer");
         },
         true},
        {"the same text again",
         [](SceneObject* h, Canvas*) {
             h->transform()->GetChild(2)->sceneObject()->GetComponent<Text>()->SetText("t");
         },
         false},
        {"the screen resized", [](SceneObject*, Canvas*) { Screen::SetSize(720, 1280); }, true},
        {"the canvas rescaled",
         [](SceneObject*, Canvas* c) {
             c->referenceResolution = {540, 960};
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        SceneObject* h = Holder(3);
        h->transform()->GetChild(2)->sceneObject()->AddComponent<Text>()->SetText("t");
        auto* col = h->AddComponent<CountingColumn>();
        Frames(2);
        int before = col->layouts;
        c.change(h, canvas);
        Frames(2);
        EXPECT_EQ(col->layouts - before, c.laysOut ? 1 : 0);
    }
}
