// The UI drawn with OpenGL over the 3D frame matches the UI module's CPU reference drawer:
// panels, sprites, glyphs, tints, clipping and the shine band, pixel for pixel up to
// sampling differences at edges. Under a private Xvfb; skipped with a message without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "art/Icons.h"
#include "platform/app/WindowHost.h"
#include "platform/render/Camera.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Png.h"
#include "platform/render/XvfbDisplay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ShineEffect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIDrawList.h"
#include "platform/ui/UIRaster.h"
#include "platform/ui/UiFixture.h"

using namespace vx;

namespace {

const Color kBackdrop(0.06f, 0.07f, 0.12f, 1);

class UIDrawing : public vx::test::UiTest {
protected:
    static void SetUpTestSuite() { display_ = new testx::XvfbDisplay(); }
    static void TearDownTestSuite() {
        Offscreen::Shutdown();
        delete display_;
        display_ = nullptr;
    }

    void SetUp() override {
        if (!display_->installed()) GTEST_SKIP() << display_->why();
        ASSERT_TRUE(display_->ok()) << display_->why();
        UiTest::SetUp();
        Screen::SetSize(540, 960);
        // The 3D frame behind is a plain backdrop, as the reference drawer's background.
        SceneObject* cam = SceneObject::Create("Main Camera");
        Camera* c = cam->AddComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = kBackdrop;

        SceneObject* dim = SceneObject::CreateUI("Dim", canvasObject);
        dim->rectTransform()->Stretch();
        Picture(dim, Color(0, 0, 0, 0.45f));
        SceneObject* panel = Box("Panel", canvasObject, 540, 1010, 880, 1180);
        Icons::UsePanel(Picture(panel, Color::FromBytes(246, 247, 252)), Icons::Panel());
        Picture(Box("Icon", panel, 440, 1020, 220, 220))->sprite = Icons::Warning();
        auto* title = Box("Title", panel, 440, 860, 760, 110)->AddComponent<RichText>();
        title->SetText("Nivel <color=#E0393E>superado</color>");
        title->fontSize = 58;
        title->fontStyle = FontStyle::Bold;
        title->color = Color::FromBytes(40, 44, 60);
        for (int i = 0; i < 3; ++i)
            Picture(Box("Star", panel, 260 + 180.0f * i, 700, 150, 150))->sprite =
                Icons::Star(i < 2);
        // A clipped view: the row hangs out of it at the bottom.
        SceneObject* view = Box("View", panel, 440, 430, 760, 300);
        Picture(view, Color::FromBytes(226, 230, 242));
        view->AddComponent<RectMask2D>();
        SceneObject* row = Box("Row", view, 380, 40, 700, 160);
        Icons::UsePanel(Picture(row, Color::FromBytes(255, 214, 92)), Icons::Panel(), 1.5f);
        SceneObject* button = Box("Button", panel, 440, 140, 340, 130);
        Icons::UsePanel(Picture(button, Color::FromBytes(76, 201, 112)), Icons::ButtonShape());
        shine = button->AddComponent<ShineEffect>();
        Canvas::ForceUpdateCanvases();
    }

    ShineEffect* shine = nullptr;
    static testx::XvfbDisplay* display_;
};

testx::XvfbDisplay* UIDrawing::display_ = nullptr;

TEST_F(UIDrawing, GpuDrawingMatchesTheReferenceDrawer) {
    // Mid-sweep, so the shine band is in both pictures.
    Frames(20);
    ASSERT_TRUE(shine->sweeping());
    Canvas::ForceUpdateCanvases();
    Sprite reference = RasterizeUI(BuildUIDrawList(), 540, 960, kBackdrop);

    AddUIOverlay();
    Sprite gpu;
    std::string why;
    ASSERT_TRUE(Offscreen::Render(540, 960, gpu, &why)) << why;
    Png::Write("RenderUI_gpu.png", gpu);  // beside the test, for people to look at

    std::vector<int> diffs;
    diffs.reserve(540 * 960);
    for (size_t i = 0; i < gpu.pixels.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d = std::max(d, std::abs(gpu.pixels[i + c] - reference.pixels[i + c]));
        diffs.push_back(d);
    }
    std::sort(diffs.begin(), diffs.end());
    const int median = diffs[diffs.size() / 2];
    const int p99 = diffs[diffs.size() * 99 / 100];
    EXPECT_LE(median, 1);
    EXPECT_LE(p99, 24) << "edges differ more than sampling explains";
    // Something was drawn: the panel covers the middle of the screen in light grey.
    const uint8_t* mid = &gpu.pixels[(480 * 540 + 80) * 4];
    EXPECT_GT(mid[0] + mid[1] + mid[2], 600);
}

}  // namespace
