/*
 * Builds a whole game dialog out of the toolkit's own widgets, draws it on the CPU and judges the
 * result by reading single pixels. The fixture's SetUp lays out the scene and keeps pointers to
 * the parts that are measured later; the test then advances time, captures a picture and turns
 * each part's rectangle into sample points. Sizes in SetUp are canvas units, while the capture and
 * the rectangles read back are screen pixels, half as large. Moving or resizing a part can
 * therefore put a sample point on something else.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "art/Icons.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/ShineEffect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SpriteFile.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIRaster.h"
#include "platform/ui/UiFixture.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

// Screen points count y from the bottom and picture rows run from the top, so y is flipped: in a
// 960 high picture, y 500 reads row 459. Fractions are cut off. Nothing is clamped, so the point
// must lie inside the picture.
Color PixelAt(const Sprite& s, Vector2 screen) {
    int x = static_cast<int>(screen.x), y = s.height - 1 - static_cast<int>(screen.y);
    const uint8_t* p = &s.pixels[(static_cast<size_t>(y) * s.width + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

float Distance(Color a, Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

const Color kBackdrop(0.06f, 0.07f, 0.12f, 1);
// Serves both as the panel's tint and as the colour expected where nothing covers the panel, so
// the two cannot drift apart.
const Color kPanel = Color::FromBytes(246, 247, 252);

}  // namespace

// A dialog like the game's, drawn through the draw list on the CPU at half size: what the GPU
// drawer must show. Saved to $VEXOL_UI_SHOT_DIR (or a temporary folder) for a person to see.
class Drawing : public vx::test::UiTest {
protected:
    void SetUp() override {
        // The base class goes first because everything below hangs from canvasObject.
        UiTest::SetUp();
        Screen::SetSize(540, 960);
        SceneObject* dim = SceneObject::CreateUI("panelMsg", canvasObject);
        dim->rectTransform()->Stretch();
        Picture(dim, Color(0, 0, 0, 0.45f));

        // The parts are created from back to front: the dimming layer, then the shadow, then the
        // panel. The test relies on the panel covering the dimming, since it expects the panel's
        // colour unchanged.
        shadow = Box("Shadow", canvasObject, 540, 1000, 940, 1240);
        Icons::UsePanel(Picture(shadow), Icons::PanelShadow());
        panel = Box("Panel", canvasObject, 540, 1010, 880, 1180);
        Icons::UsePanel(Picture(panel, kPanel), Icons::Panel());

        Image* icon = Picture(Box("Icon", panel, 440, 1020, 220, 220));
        icon->sprite = Icons::Warning();
        title = Box("TextLosePause", panel, 440, 860, 760, 110)->AddComponent<RichText>();
        title->SetText("¿Sin conexión? <color=#E0393E>¡Ñandú!</color>");
        title->fontSize = 58;
        title->fontStyle = FontStyle::Bold;
        title->color = Color::FromBytes(40, 44, 60);

        for (int i = 0; i < 3; ++i) {
            // The stars stand at x 260, 440 and 620, the middle one 30 higher. Star gets true for
            // the first two and false for the third, so both of its forms are drawn.
            Image* star =
                Picture(Box("Star", panel, 260 + 180.0f * i, 700 + (i == 1 ? 30 : 0), 150, 150));
            star->sprite = Icons::Star(i < 2);
        }

        // A clipped list of rows in a scroll view.
        view = Box("View", panel, 440, 430, 760, 300);
        Picture(view, Color::FromBytes(226, 230, 242));
        view->AddComponent<RectMask2D>();
        auto* scroll = view->AddComponent<ScrollRect>();
        SceneObject* content = SceneObject::CreateUI("Content", view);
        // Anchored and pivoted at the top edge of the view, the content takes the view's width and
        // grows downwards as rows are added.
        content->rectTransform()->SetAnchors({0, 1}, {1, 1});
        content->rectTransform()->SetPivot({0.5f, 1});
        content->rectTransform()->SetSizeDelta({0, 0});
        auto* col = content->AddComponent<VerticalLayoutGroup>();
        col->padding = {16, 16, 16, 16};
        col->spacing = 12;
        // The rows keep the height of 110 they set themselves. The content then needs 16 + 5 x 110
        // + 4 x 12 + 16 = 630, more than twice the view's 300, which is what pushes the last row
        // out of sight.
        col->childControlHeight = false;
        col->childForceExpandHeight = false;
        content->AddComponent<ContentSizeFitter>()->verticalFit =
            ContentSizeFitter::FitMode::PreferredSize;
        scroll->content = content->rectTransform();
        for (int i = 0; i < 5; ++i) {
            SceneObject* row = SceneObject::CreateUI("Row", content);
            row->rectTransform()->SetSizeDelta({0, 110});
            Icons::UsePanel(Picture(row, i % 2 ? Color::FromBytes(255, 214, 92) : Color::White()),
                            Icons::Panel(), 1.5f);
            Image* coin = Picture(Box("Coin", row, 60, 55, 80, 80));
            coin->sprite = Icons::Coin();
            SceneObject* label = SceneObject::CreateUI("Label", row);
            label->rectTransform()->Stretch(120, 0, 20, 0);
            auto* t = label->AddComponent<Text>();
            t->SetText("Nivel " + std::to_string(i + 1) + "  ·  mañana");
            t->fontSize = 40;
            t->alignment = TextAlignment::MiddleLeft;
            t->color = Color::FromBytes(40, 44, 60);
        }
        // Index 4 is the last of the five rows made above and must change along with their number.
        lastRow = content->transform()->GetChild(4)->sceneObject();

        // Buttons.
        for (int i = 0; i < 2; ++i) {
            SceneObject* b = Box(i ? "ButtonResumeGame" : "SaveMeButton", panel, 240 + 400.0f * i,
                                 140, 340, 130);
            Image* img =
                Picture(b, i ? Color::FromBytes(76, 201, 112) : Color::FromBytes(255, 170, 40));
            Icons::UsePanel(img, Icons::ButtonShape());
            b->AddComponent<Button>();
            SceneObject* l = SceneObject::CreateUI("Text", b);
            l->rectTransform()->Stretch(0, 10, 0, 0);
            auto* t = l->AddComponent<Text>();
            t->SetText(i ? "Continuar" : "Salvarme");
            t->fontSize = 42;
            t->fontStyle = FontStyle::Bold;
            if (i == 0) {
                shine = b->AddComponent<ShineEffect>();
                // Replaces the stretch set above, giving up 50 units of the label's width beside
                // the coin, which is centred at 290 of the button's 340.
                l->rectTransform()->Stretch(0, 10, 50, 0);
                Image* c = Picture(Box("CoinIcon", b, 290, 70, 60, 60));
                c->sprite = Icons::Coin();
            }
        }
        // A radial ring, a slider and a toggle along the top of the screen.
        Image* ringBack = Picture(Box("spinner_border", canvasObject, 150, 1780, 180, 180),
                                  Color(1, 1, 1, 0.25f));
        ringBack->sprite = Icons::RadialRing();
        Image* ring = Picture(Box("spinner", ringBack->sceneObject(), 90, 90, 180, 180),
                              Color::FromBytes(120, 200, 255));
        ring->sprite = Icons::RadialRing();
        // The same ring sprite is laid exactly over its faint copy, but filled to only 0.65 from
        // the top, so the rest shows the copy behind.
        ring->type = ImageType::Filled;
        ring->fillOrigin = static_cast<int>(Origin360::Top);
        ring->fillAmount = 0.65f;
        SceneObject* slider = Box("slider", canvasObject, 620, 1780, 500, 40);
        Icons::UsePanel(Picture(slider, Color(1, 1, 1, 0.2f)), Icons::Panel(), 4);
        SceneObject* fill = SceneObject::CreateUI("Fill", slider);
        fill->rectTransform()->Stretch();
        Icons::UsePanel(Picture(fill, Color::FromBytes(120, 200, 255)), Icons::Panel(), 4);
        auto* s = slider->AddComponent<Slider>();
        s->fillRect = fill->rectTransform();
        // The range is widened before the value is set, so that 70 falls inside it.
        s->maxValue = 100;
        s->SetValue(70);
        Image* arrow = Picture(Box("Arrows", canvasObject, 960, 1780, 110, 110));
        arrow->sprite = Icons::Arrow(ArrowDirection::Right);
        // Settles the layout now, so rectangles are valid before a test reads them.
        Canvas::ForceUpdateCanvases();
    }

    // Plain pointers into the scene, filled by SetUp for each test; the fixture does not delete
    // them.
    SceneObject* shadow = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* view = nullptr;
    SceneObject* lastRow = nullptr;
    RichText* title = nullptr;
    ShineEffect* shine = nullptr;
};

// The sweep settings have to be in place before the frames run, because the last check needs the
// shine's band over the middle of the button at the moment of capture.
TEST_F(Drawing, DialogDrawsPanelsTextsClipsAndShine) {
    shine->duration = 1;
    shine->interval = 0;
    Frames(30);  // half way through a sweep
    Sprite shot = CaptureUI(kBackdrop);

    ASSERT_EQ(shot.width, 540);
    // The variable chooses a folder for the picture; without it the test framework's temporary
    // folder is used.
    const char* env = std::getenv("VEXOL_UI_SHOT_DIR");
    fs::path dir = env ? fs::path(env) : fs::path(::testing::TempDir());
    std::string why;
    ASSERT_TRUE(SavePng(shot, dir / "ui-dialog.png", &why)) << why;

    // The panel's colour between its parts; the dimmed backdrop around it.
    auto screenOf = [](SceneObject* o) {
        return RectTransformUtility::ScreenRect(o->rectTransform());
    };
    Rect p = screenOf(panel);
    // The panel's rectangle starts at (50, 210) and is 590 high, so this reads about (80, 575):
    // left of the first star and below the title.
    EXPECT_LT(Distance(PixelAt(shot, {p.x + 30, p.y + p.height * 0.62f}), kPanel), 0.03f);
    // At x 10 the point is left of both the panel, which starts at 50, and its shadow, which
    // starts at 35.
    Color dimmed = PixelAt(shot, {10, 500});
    EXPECT_LT(dimmed.r, kBackdrop.r);
    // The title leaves ink in its rectangle, red where the colour tag says so.
    Rect t = screenOf(title->sceneObject());
    int ink = 0, red = 0;
    for (float x = t.x; x < t.x + t.width; x += 1)
        for (float y = t.y; y < t.y + t.height; y += 1) {
            Color c = PixelAt(shot, {x, y});
            ink += Distance(c, kPanel) > 0.5f;
            // The tag's red is about 0.88 with green 0.22 and passes. The dark title colour fails
            // on red and the panel's own colour fails on green.
            red += c.r > 0.7f && c.g < 0.4f;
        }
    EXPECT_GT(ink, 300);
    EXPECT_GT(red, 50);
    // The last row lies below the viewport: clipped away, the pixels there are the panel's.
    Rect v = screenOf(view), row = screenOf(lastRow);
    // The pixel check below means something only if the row is wholly under the view. Its top is
    // 16 + 4 x 122 = 504 below the content's top, so 204 units, or 102 pixels, under the view's
    // lower edge.
    ASSERT_LT(row.y + row.height, v.y);
    // Eight pixels below the row's top is also just under the buttons' lower edge, so only the
    // bare panel should be there.
    EXPECT_LT(Distance(PixelAt(shot, {row.x + 30, row.y + row.height - 8}), kPanel), 0.03f);
    // The shine brightens the button it sweeps (without it the pixel is darker).
    Rect b = screenOf(shine->sceneObject());
    Vector2 mid(b.x + b.width * 0.5f, b.y + b.height * 0.25f);
    Color lit = PixelAt(shot, mid);
    shine->SetEnabled(false);
    // No frames run between the two captures, so the disabled shine is the only difference at this
    // point.
    Color plain = PixelAt(CaptureUI(kBackdrop), mid);
    EXPECT_GT(lit.r + lit.g + lit.b, plain.r + plain.g + plain.b + 0.1f);
}
