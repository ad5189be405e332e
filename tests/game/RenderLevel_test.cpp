// The shipped levels drawn: the level camera frames the whole board on a portrait screen,
// and under a private Xvfb a level after its count-in shows the ball where the camera
// projects it, on the board's wood. The real program's window screenshot, its headless
// screenshot, the scenario command and the no-display message are checked the same way.
// The Xvfb parts are skipped with a message when Xvfb is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "DisplayFixture.h"
#include "level/FallInHole.h"
#include "level/LevelConstants.h"
#include "level/LevelFile.h"
#include "platform/app/HeadlessHost.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Png.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/XvfbDisplay.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/LevelScene.h"
#include "scenes/Scenes.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb PixelAt(const Sprite& s, int x, int yFromBottom) {
    x = std::clamp(x, 0, s.width - 1);
    int row = std::clamp(s.height - 1 - yFromBottom, 0, s.height - 1);
    const uint8_t* p = &s.pixels[(static_cast<size_t>(row) * s.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// Hue in degrees and saturation of a pixel.
void HueSat(const Rgb& c, float& hue, float& sat) {
    float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
    float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    sat = mx > 0 ? d / mx : 0;
    if (d < 1e-6f) {
        hue = 0;
        return;
    }
    if (mx == r)
        hue = 60.0f * std::fmod((g - b) / d, 6.0f);
    else if (mx == g)
        hue = 60.0f * ((b - r) / d + 2.0f);
    else
        hue = 60.0f * ((r - g) / d + 4.0f);
    if (hue < 0) hue += 360.0f;
}

// The board's wood: orange, moderately saturated, lit or in shade.
bool IsWood(const Rgb& c) {
    float hue, sat;
    HueSat(c, hue, sat);
    return hue >= 15 && hue <= 48 && sat > 0.2f && sat < 0.8f && c.r > 60;
}

// Most of a 5x5 patch is wood (a groove or a grain line may cross it).
bool IsWoodAround(const Sprite& s, int x, int y) {
    int wood = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) wood += IsWood(PixelAt(s, x + dx, y + dy)) ? 1 : 0;
    return wood >= 18;
}

// A picture with a scene in it, not a flat fill or noise of one colour.
void ExpectNotBlank(const Sprite& s) {
    std::set<uint32_t> colours;
    double sum = 0, sum2 = 0;
    for (size_t i = 0; i < s.pixels.size(); i += 4) {
        colours.insert(s.pixels[i] << 16 | s.pixels[i + 1] << 8 | s.pixels[i + 2]);
        double l = s.pixels[i] + s.pixels[i + 1] + s.pixels[i + 2];
        sum += l;
        sum2 += l * l;
    }
    const double n = static_cast<double>(s.pixels.size() / 4);
    const double stddev = std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n)));
    EXPECT_GT(colours.size(), 2000u);
    EXPECT_GT(stddev, 60.0);
}

class LevelDrawing : public DisplayFixture {
protected:
    // Loads a level and runs headless until its count-in is over.
    void PlayLevel(int n) {
        ASSERT_TRUE(SceneManager::LoadScene("Level" + std::to_string(n)));
        HeadlessHost host;
        ASSERT_TRUE(host.RunUntil(
            [] { return FallInHole::Instance() && !FallInHole::Instance()->countIn; }, 6.0));
        host.RunRealSeconds(0.3);
    }

    static SceneObject* Ball() { return SceneObject::FindWithTag("Player"); }
};

TEST_F(LevelDrawing, CameraFramesTheWholeBoardOfEveryLevel) {
    for (int n : LevelFile::ShippedLevels()) {
        SCOPED_TRACE("Level" + std::to_string(n));
        LevelFileResult file = LevelFile::Load(LevelFile::PathForLevel(n));
        ASSERT_TRUE(file.ok());
        const LevelData& level = *file.level;
        ASSERT_TRUE(SceneManager::LoadScene("Level" + std::to_string(n)));
        Engine::Get().Frame(1.0 / 60);
        Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        ASSERT_NE(Light::Main(), nullptr);
        // Every corner of every cell that is not empty space, at floor and wall height; on a
        // board larger than the screen, of the cells round the ball that the camera's window
        // about it shows.
        const bool whole = LevelConstants::ShowsWhole(level.width, level.height);
        float top = 0, bottom = 1;
        for (int row = 0; row < level.height; ++row)
            for (int col = 0; col < level.width; ++col) {
                if (level.At({col, row}) == Tile::Empty) continue;
                if (!whole && (std::abs(col - level.ballStart.col) > 4 ||
                               std::abs(row - level.ballStart.row) > 7))
                    continue;
                for (float dx : {-0.5f, 0.5f})
                    for (float dz : {-0.5f, 0.5f})
                        for (float y : {-0.44f, 0.6f}) {
                            Vector3 p = level.CellCentre({col, row}) + Vector3(dx, y, dz);
                            Vector3 v = cam->WorldToViewportPoint(LevelScene::ToWorld(p));
                            EXPECT_GE(v.x, 0.0f);
                            EXPECT_LE(v.x, 1.0f);
                            EXPECT_GE(v.y, 0.0f);
                            EXPECT_LE(v.y, 1.0f);
                            top = std::max(top, v.y);
                            bottom = std::min(bottom, v.y);
                        }
            }
        // The board fills most of the height of a long level's portrait screen.
        if (whole && level.height >= 2 * level.width) {
            EXPECT_GT(top - bottom, 0.7f);
        }
        // The start row is at the bottom of the screen, the goal's row above it.
        Vector3 start = cam->WorldToViewportPoint(Ball()->transform()->position());
        Vector3 goal = cam->WorldToViewportPoint(LevelScene::ToWorld(level.goalPosition));
        EXPECT_LT(start.y, goal.y);
        // Level +X (the file's right) shows on the screen's right.
        Vector3 left = cam->WorldToViewportPoint(LevelScene::ToWorld(Vector3(-1, 0, 0)));
        Vector3 right = cam->WorldToViewportPoint(LevelScene::ToWorld(Vector3(1, 0, 0)));
        EXPECT_LT(left.x, right.x);
        // What is drawn for the ball: a material that can be swapped, and its shadow.
        MeshRenderer* ballRenderer = Ball()->GetComponent<MeshRenderer>();
        ASSERT_NE(ballRenderer, nullptr);
        EXPECT_NE(ballRenderer->material, nullptr);
        SceneObject* shadow = SceneObject::Find("SombraBola");
        ASSERT_NE(shadow, nullptr);
        EXPECT_NE(shadow->GetComponent<SpriteRenderer>(), nullptr);
        EXPECT_LT(shadow->transform()->position().y, Ball()->transform()->position().y);
        for (SceneObject* coin : SceneObject::FindGameObjectsWithTag("Moneda"))
            EXPECT_NE(coin->GetComponentInChildren<MeshRenderer>(), nullptr);
    }
}

TEST_F(LevelDrawing, BallShowsWhereTheCameraProjectsItOnTheBoard) {
    if (!NeedDisplay()) GTEST_SKIP() << skipWhy;
    PlayLevel(1);
    SceneObject* ball = Ball();
    ASSERT_NE(ball, nullptr);
    Camera* cam = Camera::main();
    const Vector3 centre = ball->transform()->position();
    const Vector3 c = cam->WorldToScreenPoint(centre);
    // The ball's radius on screen, from a point on its silhouette.
    const Vector3 side =
        cam->WorldToScreenPoint(centre + cam->transform()->right() * LevelScene::kBallRadius);
    const float r = glm::distance(Vector2(side), Vector2(c));
    ASSERT_GT(r, 6.0f);

    Sprite withBall, without;
    std::string why;
    ASSERT_TRUE(Offscreen::Render(kW, kH, withBall, &why)) << why;
    ExpectNotBlank(withBall);
    Png::Write("RenderLevel_Level1.png", withBall);  // beside the test, for people to look at

    // The same frame without the ball and what is drawn with it (its shadow and halo).
    MeshRenderer* mr = ball->GetComponent<MeshRenderer>();
    mr->SetEnabled(false);
    for (const char* name : {"SombraBola", "BrilloBola"}) SceneObject::Find(name)->SetActive(false);
    ASSERT_TRUE(Offscreen::Render(kW, kH, without, &why)) << why;
    mr->SetEnabled(true);

    int inside = 0, changed = 0, far = 0, farChanged = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float d = glm::distance(Vector2(x + 0.5f, y + 0.5f), Vector2(c));
            Rgb a = PixelAt(withBall, x, y), b = PixelAt(without, x, y);
            const int diff = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            if (d < 0.7f * r) {
                ++inside;
                changed += diff > 30 ? 1 : 0;
            } else if (d > 4.0f * r) {
                ++far;
                farChanged += diff > 30 ? 1 : 0;
            }
        }
    EXPECT_GT(changed, inside * 9 / 10) << "the ball is not where the camera projects it";
    EXPECT_LT(farChanged, far / 2000 + 1) << "hiding the ball changed pixels far from it";
    // Under the ball is the board's wood.
    EXPECT_TRUE(IsWoodAround(without, Mathf::FloorToInt(c.x), Mathf::FloorToInt(c.y)));
}

TEST_F(LevelDrawing, WindowScreenshotOfALevelAfterItsCountIn) {
    if (!NeedDisplay()) GTEST_SKIP() << skipWhy;
    // Where the ball rests after the count-in, from the same level built here.
    PlayLevel(1);
    const Vector3 ballAt = Ball()->transform()->position();
    const Vector3 c = Camera::main()->WorldToScreenPoint(ballAt);
    // The floor one tile to the ball's right, on the level's start row.
    const Vector3 floor =
        Camera::main()->WorldToScreenPoint(ballAt + Vector3(0, -LevelScene::kBallRadius, 0) +
                                           LevelScene::ToWorld(Vector3(1.0f, 0, 0)));
    Engine::Get().Reset();

    const fs::path shot = dir / "window.png";
    std::string out;
    ASSERT_EQ(RunGame("--scene Level1 --screenshot " + shot.string() + " --after 4.2", out,
                      display_->display()),
              0)
        << out;
    EXPECT_NE(out.find("screenshot"), std::string::npos) << out;
    Sprite s;
    std::string why;
    ASSERT_TRUE(Png::Read(shot, s, &why)) << why;
    ASSERT_EQ(s.width, kW);
    ASSERT_EQ(s.height, kH);
    ExpectNotBlank(s);
    // The ball's skin (blue, red and white gores), not wood, around the projected centre;
    // wood a little below the ball.
    int notWood = 0, n = 0;
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            ++n;
            notWood += IsWood(PixelAt(s, Mathf::FloorToInt(c.x) + dx, Mathf::FloorToInt(c.y) + dy))
                           ? 0
                           : 1;
        }
    EXPECT_GT(notWood, n * 8 / 10);
    EXPECT_TRUE(IsWoodAround(s, Mathf::FloorToInt(floor.x), Mathf::FloorToInt(floor.y)));
    Png::Write("RenderLevel_Window.png", s);
}

TEST_F(LevelDrawing, HeadlessScreenshotAndTheScenarioCommand) {
    if (!NeedDisplay()) GTEST_SKIP() << skipWhy;
    const fs::path headless = dir / "headless.png";
    std::string out;
    ASSERT_EQ(RunGame("--headless --scene Level2 --size 270x480 --screenshot " + headless.string() +
                          " --after 4",
                      out, display_->display()),
              0)
        << out;
    Sprite s;
    ASSERT_TRUE(Png::Read(headless, s));
    EXPECT_EQ(s.width, 270);
    EXPECT_EQ(s.height, 480);
    ExpectNotBlank(s);

    const fs::path scenario = dir / "shot.scenario";
    const fs::path fromScenario = dir / "scenario.png";
    std::ofstream(scenario) << "load Level3\nwait 4\nscreenshot " << fromScenario.string()
                            << " 180x320\nexpect-scene Level3\n";
    ASSERT_EQ(RunGame("--headless --scenario " + scenario.string(), out, display_->display()), 0)
        << out;
    Sprite t;
    ASSERT_TRUE(Png::Read(fromScenario, t));
    EXPECT_EQ(t.width, 180);
    EXPECT_EQ(t.height, 320);

    // When nothing can draw, the command fails with why, at its line.
    EXPECT_EQ(RunGame("--headless --scenario " + scenario.string(), out, ":9997",
                      "SDL_VIDEODRIVER=none-such"),
              1);
    EXPECT_NE(out.find(":3:"), std::string::npos) << out;
    EXPECT_NE(out.find("cannot draw"), std::string::npos) << out;
}

TEST_F(LevelDrawing, NoDisplayMessageSuggestsHeadless) {
    std::string out;
    EXPECT_EQ(RunGame("--scene Level1", out, ":9998"), 1);
    EXPECT_NE(out.find("cannot open a window"), std::string::npos) << out;
    EXPECT_NE(out.find("--headless"), std::string::npos) << out;
    EXPECT_EQ(RunGame("--size 12x", out, ":9998"), 2);
    EXPECT_NE(out.find("--size"), std::string::npos) << out;
}

}  // namespace
