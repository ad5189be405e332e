// Drawing with OpenGL under a private Xvfb (Mesa's llvmpipe): objects appear where the
// camera projects them, swapped materials show at the next frame, the shadow map darkens
// the floor under a caster, blended sprites and particles brighten what is behind them,
// the star field fills an empty sky, culling masks hide layers, screen captures hold what
// was drawn, and frames drawn over the kept still layer are the frames drawn whole.
// Skipped with a message when Xvfb is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Offscreen.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Png.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/XvfbDisplay.h"

using namespace vx;

namespace {

struct Rgb {
    int r, g, b;
    int sum() const { return r + g + b; }
};

class RendererTest : public ::testing::Test {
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
        Engine::Get().Reset();
        RenderSettings::ResetToDefaults();
        Screen::SetSize(kW, kH);
    }
    void TearDown() override {
        Renderer::SetStillLayer(true);
        Engine::Get().Reset();
    }

    static constexpr int kW = 160, kH = 120;

    Camera* MakeCamera(const Vector3& pos, const Vector3& lookAt) {
        SceneObject* o = SceneObject::Create("Main Camera");
        o->SetTag("MainCamera");
        o->transform()->SetPosition(pos);
        o->transform()->LookAt(lookAt);
        Camera* cam = o->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color(0, 0, 0.5f, 1);
        cam->fieldOfView = 50;
        return cam;
    }

    Light* MakeLight(const Vector3& direction, LightShadows shadows = LightShadows::Soft) {
        SceneObject* o = SceneObject::Create("Sun");
        o->transform()->LookAt(direction);
        Light* l = o->AddComponent<Light>();
        l->shadows = shadows;
        l->shadowStrength = 1.0f;
        return l;
    }

    static MaterialPtr Plain(Color c) {
        auto m = std::make_shared<Material>();
        m->color = c;
        m->smoothness = 0.1f;
        return m;
    }

    MeshRenderer* MakeBox(const Vector3& at, const Vector3& size, MaterialPtr mat) {
        SceneObject* o = SceneObject::Create("Box");
        o->transform()->SetPosition(at);
        return o->AddComponent<MeshRenderer>(Meshes::Box(size), std::move(mat));
    }

    void Draw() {
        std::string why;
        ASSERT_TRUE(Offscreen::Render(kW, kH, frame_, &why)) << why;
        ASSERT_EQ(frame_.width, kW);
        ASSERT_EQ(frame_.height, kH);
    }

    // The pixel where the main camera shows a world point (screen origin lower left).
    Rgb At(const Vector3& world) const {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        return Pixel(Mathf::FloorToInt(s.x), Mathf::FloorToInt(s.y));
    }
    Rgb Pixel(int x, int yFromBottom) const {
        x = Mathf::Clamp(x, 0, kW - 1);
        int row = Mathf::Clamp(kH - 1 - yFromBottom, 0, kH - 1);
        const uint8_t* p = &frame_.pixels[(static_cast<size_t>(row) * kW + x) * 4];
        return {p[0], p[1], p[2]};
    }

    Sprite frame_;
    static testx::XvfbDisplay* display_;
};

testx::XvfbDisplay* RendererTest::display_ = nullptr;

TEST_F(RendererTest, ObjectsAppearWhereTheCameraProjectsThem) {
    MakeCamera(Vector3(0), Vector3(0, 0, 1));
    MakeLight(Vector3(0.2f, -0.5f, 1.0f));
    MakeBox(Vector3(1.5f, 0, 8), Vector3(1.2f), Plain(Color(0.9f, 0.1f, 0.1f)));
    Draw();
    ASSERT_TRUE(Renderer::IsInitialized());
    Rgb box = At(Vector3(1.5f, 0, 7.4f));
    EXPECT_GT(box.r, 80);
    EXPECT_GT(box.r, box.g * 2);
    EXPECT_GT(box.r, box.b * 2);
    EXPECT_GT(Camera::main()->WorldToScreenPoint(Vector3(1.5f, 0, 8)).x, kW / 2.0f);  // +X is right
    // The mirror place on the left is the clear colour.
    Rgb empty = At(Vector3(-1.5f, 0, 7.4f));
    EXPECT_LE(empty.r, 2);
    EXPECT_NEAR(empty.b, 128, 2);
}

// Every kind of surface has a program of its own: each draws (none falls back with an error)
// and keeps its look: unlit shows its colour as it is, and the lit kinds are lit.
TEST_F(RendererTest, EveryKindOfSurfaceDraws) {
    auto texture = std::make_shared<Sprite>();
    texture->width = texture->height = 4;
    texture->pixels.assign(4 * 4 * 4, 255);
    struct Kind {
        const char* what;
        std::function<void(Material&)> make;
        bool exact;  // drawn in its plain colour
    };
    const std::vector<Kind> kinds = {
        {"lit", [](Material&) {}, false},
        {"lit, textured", [&](Material& m) { m.texture = texture; }, false},
        {"metal (reflects the sky)", [](Material& m) { m.metallic = 1; }, false},
        {"water", [](Material& m) { m.shading = Shading::Water; }, false},
        {"unlit", [](Material& m) { m.shading = Shading::Unlit; }, true},
        {"unlit, textured",
         [&](Material& m) {
             m.shading = Shading::Unlit;
             m.texture = texture;
         },
         true},
    };
    MakeCamera(Vector3(0), Vector3(0, 0, 1));
    MakeLight(Vector3(0, -0.3f, 1));
    MakeBox(Vector3(0, -1.6f, 6), Vector3(6, 0.2f, 6), Plain(Color(0.8f, 0.8f, 0.8f)));
    MeshRenderer* box = MakeBox(Vector3(0, 0, 6), Vector3(2), Plain(Color(0.9f, 0.1f, 0.1f)));
    for (const Kind& k : kinds) {
        auto m = Plain(Color(0.9f, 0.1f, 0.1f));
        k.make(*m);
        box->material = m;
        Log::Capture log;
        Draw();
        EXPECT_EQ(log.Count("[error]") + log.Count("variant"), 0) << k.what << ": " << log.Text();
        Rgb c = At(Vector3(0, 0, 5));
        EXPECT_GT(c.r, c.b * 2) << k.what;
        if (k.exact) {
            EXPECT_NEAR(c.r, 230, 2) << k.what;
            EXPECT_NEAR(c.g, 26, 2) << k.what;
        }
    }
}

// Meshes and sprites wholly out of the view are not sent to the driver; one that only
// pokes into a corner of it still is.
TEST_F(RendererTest, OnlyWhatTheCameraCanSeeIsDrawn) {
    MakeCamera(Vector3(0), Vector3(0, 0, 1));
    MeshRenderer* box = MakeBox(Vector3(0, 0, 6), Vector3(1), Plain(Color(0.9f, 0.1f, 0.1f)));
    SceneObject* glow = SceneObject::Create("Glow");
    auto* sprite = glow->AddComponent<SpriteRenderer>();
    struct Case {
        const char* where;
        Vector3 at;
        bool drawn;
    };
    // The view is 50 degrees high and 4:3: at 6 ahead it reaches about 2.8 up and 3.7 aside.
    const Case cases[] = {
        {"ahead", Vector3(0, 0, 6), true},
        {"behind", Vector3(0, 0, -6), false},
        {"far to the left", Vector3(-12, 0, 6), false},
        {"above", Vector3(0, 9, 6), false},
        {"beyond the far plane", Vector3(0, 0, 2000), false},
        {"poking into the right edge", Vector3(4.1f, 0, 6), true},
    };
    for (const Case& c : cases) {
        box->transform()->SetPosition(c.at);
        glow->transform()->SetPosition(c.at);
        Draw();
        const RenderStats& st = Renderer::LastStats();
        const int box3 = 12;  // a box's triangles
        const int quad = 2;   // a sprite's
        EXPECT_EQ(st.triangles, c.drawn ? box3 + quad : 0) << c.where;
    }
    (void)sprite;
}

TEST_F(RendererTest, SwappedMaterialShowsAtTheNextFrame) {
    MakeCamera(Vector3(0), Vector3(0, 0, 1));
    MakeLight(Vector3(0, -0.3f, 1));
    MeshRenderer* box = MakeBox(Vector3(0, 0, 6), Vector3(2), Plain(Color(0.9f, 0.1f, 0.1f)));
    Draw();
    Rgb before = At(Vector3(0, 0, 5));
    box->material = Plain(Color(0.1f, 0.2f, 0.95f));
    Draw();
    Rgb after = At(Vector3(0, 0, 5));
    EXPECT_GT(before.r, before.b * 2);
    EXPECT_GT(after.b, after.r * 2);
}

// The renderer draws what is listed as running: hiding, disabling or destroying a box takes
// it off the next frame, and showing it again brings it back.
TEST_F(RendererTest, HiddenDisabledAndDestroyedObjectsAreNotDrawn) {
    MakeCamera(Vector3(0), Vector3(0, 0, 1));
    MakeLight(Vector3(0, -0.3f, 1));
    MeshRenderer* box = MakeBox(Vector3(0, 0, 6), Vector3(2), Plain(Color(0.9f, 0.1f, 0.1f)));
    auto red = [&] {
        Draw();
        Rgb c = At(Vector3(0, 0, 5));
        return c.r > c.b * 2;
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"shown", [] {}, true},
        {"object hidden", [&] { box->sceneObject()->SetActive(false); }, false},
        {"object shown", [&] { box->sceneObject()->SetActive(true); }, true},
        {"renderer disabled", [&] { box->SetEnabled(false); }, false},
        {"renderer enabled", [&] { box->SetEnabled(true); }, true},
        // Gone at once, though the object is freed only at the end of the frame.
        {"object destroyed", [&] { Destroy(box->sceneObject()); }, false},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(red(), c.drawn) << c.what;
    }
}

TEST_F(RendererTest, ShadowMapDarkensTheFloorUnderACaster) {
    // Looking straight down at a floor; a block floats above it and the sun leans so its
    // shadow falls beside it, where the camera sees the floor.
    MakeCamera(Vector3(0, 12, 0), Vector3(0, 0, 0));
    Light* sun = MakeLight(Vector3(0.6f, -1.0f, 0.0f));
    MakeBox(Vector3(0, -0.1f, 0), Vector3(10, 0.2f, 10), Plain(Color(0.8f, 0.8f, 0.8f)));
    MeshRenderer* block =
        MakeBox(Vector3(0, 1.5f, 0), Vector3(1.0f, 0.2f, 1.0f), Plain(Color(0.2f, 0.9f, 0.2f)));
    const Vector3 shadowed(0.9f, 0, 0), open(-2.5f, 0, 0);
    Draw();
    Rgb dark = At(shadowed), lit = At(open);
    EXPECT_LT(dark.sum(), lit.sum() * 0.75) << "shadowed " << dark.sum() << ", lit " << lit.sum();
    sun->shadows = LightShadows::None;
    Draw();
    Rgb noShadow = At(shadowed);
    EXPECT_NEAR(noShadow.sum(), At(open).sum(), lit.sum() * 0.05);
    // Moving the caster moves the shadow: the map follows objects that move.
    sun->shadows = LightShadows::Soft;
    Draw();
    block->transform()->SetPosition(Vector3(-3.4f, 1.5f, 0));
    Draw();
    EXPECT_GT(At(shadowed).sum(), lit.sum() * 0.9);
    EXPECT_LT(At(open).sum(), lit.sum() * 0.75);
}

// A caster moving frame after frame, stopping (it then counts as still) and moving again:
// its shadow is always where it is now, and none is left where it was.
TEST_F(RendererTest, ShadowOfAMovingCasterLeavesNoTrail) {
    MakeCamera(Vector3(0, 12, 0), Vector3(0, 0, 0));
    MakeLight(Vector3(0.6f, -1.0f, 0.0f));
    MakeBox(Vector3(0, -0.1f, 0), Vector3(12, 0.2f, 10), Plain(Color(0.8f, 0.8f, 0.8f)));
    MeshRenderer* block =
        MakeBox(Vector3(-4, 1.5f, 0), Vector3(1.0f, 0.2f, 1.0f), Plain(Color(0.2f, 0.9f, 0.2f)));
    // The shadow falls 0.4 to 1.4 to the right of the block (the light leans 0.6 per unit
    // down); the steps are far apart so the block never hides where its shadow was.
    auto shadowOf = [](float x) { return Vector3(x + 1.2f, 0, 0); };
    Draw();
    const int lit = At(Vector3(0, 0, 3.0f)).sum();
    struct Step {
        float x;
        int frames;  // drawn at x; four or more and the block stands still
    };
    const Step steps[] = {{-4, 1}, {-1, 1}, {2, 1}, {-1, 5}, {2, 1}, {-4, 1}, {-1, 4}, {2, 1}};
    float before = -4;
    for (const Step& st : steps) {
        block->transform()->SetPosition(Vector3(st.x, 1.5f, 0));
        for (int i = 0; i < st.frames; ++i) Draw();
        EXPECT_LT(At(shadowOf(st.x)).sum(), lit * 0.75) << "no shadow under the block at " << st.x;
        if (st.x != before) {
            EXPECT_GT(At(shadowOf(before)).sum(), lit * 0.9)
                << "a shadow left at " << before << " after moving to " << st.x;
        }
        before = st.x;
    }
}

TEST_F(RendererTest, BlendedSpritesAndParticlesBrightenWhatIsBehind) {
    MakeCamera(Vector3(0), Vector3(0, 0, 1));
    SceneObject* s = SceneObject::Create("Glow");
    s->transform()->SetPosition(Vector3(-1.5f, 0, 6));
    auto* sprite = s->AddComponent<SpriteRenderer>();
    sprite->color = Color(1, 1, 1, 0.5f);
    sprite->size = Vector2(1.5f);
    SceneObject* p = SceneObject::Create("Sparkle");
    p->transform()->SetPosition(Vector3(1.5f, 0, 6));
    auto* ps = p->AddComponent<ParticleSystem>();
    ps->startSpeed = 0;
    ps->startSize = 1.5f;
    ps->startColor = Color(1, 0.9f, 0.3f, 1);
    ps->Emit(3);
    Draw();
    Rgb behindSprite = At(Vector3(-1.5f, 0, 6));
    EXPECT_NEAR(behindSprite.r, 128, 6);  // half white over black-red
    EXPECT_NEAR(behindSprite.b, 191, 6);  // half white over half blue
    Rgb spark = At(Vector3(1.5f, 0, 6));
    EXPECT_GT(spark.r, 150);
    EXPECT_GT(spark.g, 120);
    Rgb clear = Pixel(2, 2);
    EXPECT_LE(clear.r, 2);
}

TEST_F(RendererTest, StarFieldFillsAnEmptySky) {
    Camera* cam = MakeCamera(Vector3(0), Vector3(0, -1, 0.3f));
    cam->clearFlags = CameraClearFlags::Skybox;
    Draw();
    std::set<int> shades;
    int bright = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Rgb c = Pixel(x, y);
            shades.insert(c.sum());
            bright += c.sum() > 240 ? 1 : 0;
        }
    EXPECT_GT(shades.size(), 20u);  // clouds of colour, not a flat fill
    EXPECT_GT(bright, 0);           // and some stars
}

TEST_F(RendererTest, CullingMaskHidesLayers) {
    Camera* cam = MakeCamera(Vector3(0), Vector3(0, 0, 1));
    MakeLight(Vector3(0, -0.3f, 1));
    MeshRenderer* box = MakeBox(Vector3(0, 0, 6), Vector3(2), Plain(Color(0.9f, 0.9f, 0.1f)));
    box->sceneObject()->layer = 5;
    cam->cullingMask = ~(1u << 5);
    Draw();
    EXPECT_LE(At(Vector3(0, 0, 5)).r, 2);
    cam->cullingMask = 0xFFFFFFFFu;
    Draw();
    EXPECT_GT(At(Vector3(0, 0, 5)).r, 80);
}

TEST_F(RendererTest, ScreenCaptureHoldsWhatWasDrawn) {
    MakeCamera(Vector3(0), Vector3(0, 0, 1));
    MakeLight(Vector3(0, -0.3f, 1));
    MakeBox(Vector3(0.5f, 0.5f, 6), Vector3(2), Plain(Color(0.2f, 0.8f, 0.3f)));
    SpritePtr screen = ScreenCapture::ReadScreen();
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->width, kW);
    const auto file = std::filesystem::temp_directory_path() /
                      ("vexol-capture-" + std::to_string(::getpid()) + ".png");
    std::string why;
    ASSERT_TRUE(ScreenCapture::CaptureScreenshot(file.string(), &why)) << why;
    Sprite saved;
    ASSERT_TRUE(Png::Read(file, saved, &why)) << why;
    EXPECT_EQ(saved.pixels, screen->pixels);
    std::filesystem::remove(file);
    // Drawing offscreen leaves the screen size as it was.
    EXPECT_EQ(Screen::width, kW);
    Draw();
    EXPECT_EQ(frame_.pixels, screen->pixels);
}

// With nothing to draw, a frame after the first costs nothing and leaves the picture as it
// was; an overlay that starts drawing is drawn over a cleared picture, one that stops
// leaves nothing behind, and a frame someone wants to read is drawn again.
TEST_F(RendererTest, EmptyFramesAreDrawnOnceUntilSomethingChanges) {
    bool showPanel = false;
    const int overlay = Renderer::AddOverlay(50, [&](int, int) {
        if (!showPanel) return false;
        const Color c(1, 0.5f, 0, 1);
        const std::vector<OverlayVertex> v = {{{10, 10}, {0, 0}, c, {0, 0}},
                                              {{40, 10}, {1, 0}, c, {1, 0}},
                                              {{40, 40}, {1, 1}, c, {1, 1}},
                                              {{10, 40}, {0, 1}, c, {0, 1}}};
        OverlayItem item;
        item.indexCount = 6;
        Renderer::DrawOverlay(v, {0, 1, 2, 0, 2, 3}, {item}, CoverageImage{});
        return true;
    });
    struct Step {
        bool panel;
        bool invalidate;
        bool expectUnchanged;
        bool expectPanel;
    };
    const Step steps[] = {
        {false, false, false, false}, {false, false, true, false}, {false, false, true, false},
        {true, false, false, true},   {true, false, false, true},  {false, false, false, false},
        {false, false, true, false},  {false, true, false, false},
    };
    int n = 0;
    for (const Step& st : steps) {
        ++n;
        showPanel = st.panel;
        if (st.invalidate) Renderer::Invalidate();
        Draw();
        EXPECT_EQ(Renderer::LastStats().unchanged, st.expectUnchanged) << "frame " << n;
        EXPECT_EQ(Pixel(25, 25).r > 200, st.expectPanel) << "frame " << n;
        EXPECT_LE(Pixel(80, 80).sum(), 30) << "frame " << n;  // plain space around it
    }
    // A camera's frame is always drawn.
    MakeCamera(Vector3(0), Vector3(0, 0, 1));
    Draw();
    EXPECT_FALSE(Renderer::LastStats().unchanged);
    Renderer::RemoveOverlay(overlay);
}

// The UI is kept in a layer of its own and drawn again only where an item changed: frame
// after frame, with items moving, changing colour, appearing over others, going away and
// clipped, every item shows where it is now and nothing where it was.
TEST_F(RendererTest, OverlayItemsShowWhereTheyAreNowAndNothingWhereTheyWere) {
    struct Quad {
        int x0, y0, x1, y1;
        Color color;
        int clipX1 = 0;  // when set, clipped to x < clipX1
    };
    std::vector<Quad> quads;
    const int overlay = Renderer::AddOverlay(50, [&](int, int) {
        std::vector<OverlayVertex> v;
        std::vector<uint32_t> idx;
        std::vector<OverlayItem> items;
        for (const Quad& q : quads) {
            const uint32_t first = static_cast<uint32_t>(v.size());
            for (const Vector2& p : {Vector2(q.x0, q.y0), Vector2(q.x1, q.y0), Vector2(q.x1, q.y1),
                                     Vector2(q.x0, q.y1)})
                v.push_back({p, {0, 0}, q.color, {0, 0}});
            OverlayItem it;
            it.firstIndex = static_cast<uint32_t>(idx.size());
            it.indexCount = 6;
            if (q.clipX1 > 0) {
                it.clipped = true;
                it.clip = Rect{0, 0, static_cast<float>(q.clipX1), static_cast<float>(kH)};
            }
            idx.insert(idx.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
            items.push_back(it);
        }
        if (items.empty()) return false;
        Renderer::DrawOverlay(v, idx, items, CoverageImage{});
        return true;
    });
    const Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), yellow(1, 1, 0, 1);
    struct Probe {
        int x, y;
        Rgb expect;
    };
    const Rgb none{3, 3, 9}, r{255, 0, 0}, g{0, 255, 0}, b{0, 0, 255}, y{255, 255, 0};
    struct Step {
        std::vector<Quad> quads;
        std::vector<Probe> probes;
    };
    const std::vector<Step> steps = {
        {{{10, 10, 30, 30, red}, {50, 10, 70, 30, green}},
         {{20, 20, r}, {60, 20, g}, {20, 60, none}}},
        {{{10, 50, 30, 70, red}, {50, 10, 70, 30, green}},
         {{20, 20, none}, {20, 60, r}, {60, 20, g}}},
        {{{10, 50, 30, 70, red}, {50, 10, 70, 30, blue}}, {{60, 20, b}, {20, 60, r}}},
        {{{10, 50, 30, 70, red}, {50, 10, 70, 30, blue}, {60, 20, 90, 40, yellow}},
         {{55, 15, b}, {65, 25, y}, {85, 35, y}, {20, 60, r}}},
        {{{10, 50, 30, 70, red}, {50, 10, 70, 30, blue}}, {{65, 25, b}, {85, 35, none}}},
        {{{10, 50, 30, 70, red, 20}, {50, 10, 70, 30, blue}},
         {{15, 60, r}, {25, 60, none}, {65, 25, b}}},
        {{{50, 10, 70, 30, blue}}, {{15, 60, none}, {65, 25, b}}},
    };
    int n = 0;
    for (const Step& st : steps) {
        ++n;
        quads = st.quads;
        Draw();
        for (const Probe& p : st.probes) {
            const Rgb c = Pixel(p.x, p.y);
            EXPECT_NEAR(c.r, p.expect.r, 3) << "frame " << n << " at " << p.x << "," << p.y;
            EXPECT_NEAR(c.g, p.expect.g, 3) << "frame " << n << " at " << p.x << "," << p.y;
            EXPECT_NEAR(c.b, p.expect.b, 3) << "frame " << n << " at " << p.x << "," << p.y;
        }
    }
    Renderer::RemoveOverlay(overlay);
}

// The still layer changes how a frame is made, never what it shows: frame after frame, with
// a ball rolling and casting its shadow over still floor and walls, a spinning block, a
// wall whose colour changes in place, a ball that stops (and joins the still scene), a
// camera that moves and one that keeps moving (drawn whole until it holds still), each
// picture equals the same frame drawn whole.
TEST_F(RendererTest, FramesOverTheStillLayerEqualFramesDrawnWhole) {
    Camera* cam = MakeCamera(Vector3(0, 9, -6), Vector3(0, 0, 0));
    cam->clearFlags = CameraClearFlags::Skybox;
    MakeLight(Vector3(0.5f, -1.0f, 0.3f));
    // The floor is one large mesh, as a merged board is: under moving shadows only its
    // parts near them are drawn again. Like a board's floor it casts no shadow, but takes
    // them.
    SceneObject* floor = SceneObject::Create("Floor");
    floor->AddComponent<MeshRenderer>(Meshes::Plane(10, 8, 30, 24), Plain(Color(0.8f, 0.7f, 0.5f)))
        ->castShadows = false;
    auto wallLook = Plain(Color(0.3f, 0.3f, 0.8f));
    MakeBox(Vector3(0, 0.5f, 3.5f), Vector3(10, 1.0f, 0.5f), wallLook);
    MakeBox(Vector3(-4.5f, 0.5f, 0), Vector3(0.5f, 1.0f, 7), Plain(Color(0.6f, 0.2f, 0.2f)));
    SceneObject* ball = SceneObject::Create("Ball");
    ball->AddComponent<MeshRenderer>(Meshes::Sphere(0.5f, 16, 8), Plain(Color(0.9f, 0.9f, 0.9f)));
    MeshRenderer* spinner = MakeBox(Vector3(2.5f, 1.2f, 1.0f), Vector3(0.8f, 0.8f, 0.1f),
                                    Plain(Color(0.9f, 0.8f, 0.1f)));

    struct Step {
        float ballX;     // the ball's place along x this frame
        bool spin;       // the block turns a little
        bool recolour;   // the wall's material changes colour in place
        float camYaw;    // degrees the camera turns this frame
        int expectKept;  // 1 kept, 0 drawn again, -1 either
    };
    const Step steps[] = {
        {-3.0f, true, false, 0, -1},
        {-2.5f, true, false, 0, -1},
        {-2.0f, true, false, 0, -1},
        {-1.5f, true, false, 0, -1},
        {-1.0f, true, false, 0, 1},
        {-0.5f, true, false, 0, 1},
        {0.0f, true, true, 0, 0},
        {0.5f, true, false, 0, 1},
        {0.5f, true, false, 0, -1},
        {0.5f, true, false, 0, -1},
        {0.5f, true, false, 0, -1},
        {0.5f, true, false, 0, 1},
        {0.5f, false, false, 0.001f, 1},
        {1.0f, true, false, 4.0f, 0},
        {1.5f, true, false, 0, 1},
        // A camera that keeps turning (a phone in the hand), then holds still again.
        {1.5f, true, false, 1.0f, 0},
        {1.5f, true, false, 1.0f, 0},
        {1.5f, true, false, 1.0f, 0},
        {1.5f, true, false, 1.0f, 0},
        {1.5f, true, false, 1.0f, 0},
        {1.5f, true, false, 0, 0},
        {1.5f, true, false, 0, -1},
        {1.5f, true, false, 0, -1},
        {1.5f, true, false, 0, 1},
    };
    Sprite whole;
    int kept = 0, frame = 0;
    for (const Step& st : steps) {
        ++frame;
        ball->transform()->SetPosition(Vector3(st.ballX, 0.5f, -1.0f));
        if (st.spin) spinner->transform()->Rotate(Vector3(0, 17.0f, 0));
        if (st.recolour) wallLook->color = Color(0.3f, 0.8f, 0.3f);
        if (st.camYaw != 0) cam->transform()->Rotate(Vector3(0, st.camYaw, 0), Space::World);
        Renderer::SetStillLayer(true);
        Draw();
        const RenderStats layerStats = Renderer::LastStats();
        Renderer::SetStillLayer(false);
        std::string why;
        ASSERT_TRUE(Offscreen::Render(kW, kH, whole, &why)) << why;
        if (st.expectKept >= 0) {
            EXPECT_EQ(layerStats.stillLayerReused, st.expectKept) << "frame " << frame;
        }
        kept += layerStats.stillLayerReused;
        // A camera turned by a hair keeps the layer's camera: edges may move by under a
        // quarter of a pixel there; everywhere else the pictures are the same.
        const int tolerance = st.camYaw != 0 ? 40 : 2;
        int differing = 0;
        for (size_t i = 0; i < whole.pixels.size(); ++i)
            differing += std::abs(whole.pixels[i] - frame_.pixels[i]) > tolerance ? 1 : 0;
        EXPECT_LE(differing, st.camYaw != 0 ? kW * kH / 200 : 0) << "frame " << frame;
    }
    EXPECT_GE(kept, 6);
}

}  // namespace
