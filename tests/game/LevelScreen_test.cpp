// The level's screen as a player sees it, under a private Xvfb: the real program's count-in
// darkens the board under its title and numbers, then play shows the running timer in the top
// bar. In process, the pause panel and the cleared panel the controller shows land over the
// board. Skipped with a message when Xvfb is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "DisplayFixture.h"
#include "level/FallInHole.h"
#include "platform/app/HeadlessHost.h"
#include "platform/app/WindowHost.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Png.h"
#include "platform/render/XvfbDisplay.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/Scenes.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
    int luma() const { return (r * 3 + g * 6 + b) / 10; }
};

// x from the left, y from the top, as the picture is viewed.
Rgb At(const Sprite& s, int x, int y) {
    const uint8_t* p = &s.pixels[(static_cast<size_t>(y) * s.width + x) * 4];
    return {p[0], p[1], p[2]};
}

double MeanLuma(const Sprite& s, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) sum += At(s, x, y).luma();
    return n ? sum / n : 0;
}

// Pixels of a box that are near white (type) and near the dark chip behind it.
void CountTypeAndChip(const Sprite& s, int x0, int y0, int x1, int y1, int& white, int& dark) {
    white = dark = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgb c = At(s, x, y);
            if (c.r > 200 && c.g > 200 && c.b > 200) ++white;
            if (c.luma() < 50) ++dark;
        }
}

class LevelScreen : public DisplayFixture {
protected:
    // Loads Level1 in process and runs until its count-in is over.
    void PlayLevel1(HeadlessHost& host) {
        ASSERT_TRUE(SceneManager::LoadScene("Level1"));
        ASSERT_TRUE(host.RunUntil(
            [] { return FallInHole::Instance() && !FallInHole::Instance()->countIn; }, 6.0));
        host.RunRealSeconds(0.2);
    }
};

TEST_F(LevelScreen, CountInThenPlayWithARunningTimer) {
    if (!NeedDisplay()) GTEST_SKIP() << skipWhy;
    const fs::path countin = dir / "countin.png", play = dir / "play.png";
    const fs::path scenario = dir / "screen.scenario";
    std::ofstream(scenario) << "load Level1\nframes 1\nwait 1\n"
                            << "screenshot " << countin.string() << " 540x960\n"
                            << "expect-text StartText \"LEVEL  1  STARTING IN...\"\n"
                            << "expect-active CountInPanel true\n"
                            << "wait 3\nexpect-exists CountInPanel false\n"
                            << "device handheld\ntilt 0.2 -0.2\nstep 2\n"
                            << "screenshot " << play.string() << " 540x960\n"
                            << "expect-text TimerText 00:00:02\n"
                            << "expect-text TextoMonedas 0\n"
                            << "expect-active PanelPause false\n"
                            << "expect-active PanelLevelCleared false\n"
                            << "expect-active PanelPowerupCountdown false\n"
                            << "click ButtonPause\nframes 1\n"
                            << "expect-active PanelPause true\nexpect-timescale 0\n";
    std::string out;
    ASSERT_EQ(RunGame("--headless --scenario " + scenario.string(), out), 0) << out;

    Sprite a, b;
    ASSERT_TRUE(Png::Read(countin, a));
    ASSERT_TRUE(Png::Read(play, b));
    ASSERT_EQ(a.width, kW);
    ASSERT_EQ(b.height, kH);
    // The backdrop darkens the board: the left of the centre band (beside the big number)
    // is much darker during the count-in than in play.
    const double dimmed = MeanLuma(a, 60, 600, 160, 700), lit = MeanLuma(b, 60, 600, 160, 700);
    EXPECT_LT(dimmed, lit * 0.5) << dimmed << " vs " << lit;
    // The big number is drawn in the middle: gold over the dimmed board.
    const Rgb number = At(a, kW / 2, kH / 2 - 10);
    EXPECT_GT(number.r, 200);
    EXPECT_GT(number.r - number.b, 100);
    // The timer's box at the top centre holds white type on a dark chip, not the sky.
    int white = 0, dark = 0;
    CountTypeAndChip(b, 190, 30, 350, 80, white, dark);
    EXPECT_GT(white, 300);
    EXPECT_GT(dark, 1000);
    // The coin icon top left is gold.
    const Rgb coin = At(b, 48, 54);
    EXPECT_GT(coin.r, 180);
    EXPECT_LT(coin.b, 120);
}

TEST_F(LevelScreen, ControllerPanelsShowOverTheBoard) {
    if (!NeedDisplay()) GTEST_SKIP() << skipWhy;
    AddUIOverlay();
    HeadlessHost host;
    PlayLevel1(host);
    FallInHole* fih = FallInHole::Instance();
    ASSERT_NE(fih, nullptr);
    Sprite before;
    std::string why;
    ASSERT_TRUE(Offscreen::Render(kW, kH, before, &why)) << why;

    // Shown the way the controller shows them when the level is lost.
    fih->panelMsg->SetActive(true);
    fih->panelPause->SetActive(true);
    host.RunFrames(30);
    Sprite paused;
    ASSERT_TRUE(Offscreen::Render(kW, kH, paused, &why)) << why;
    Png::Write("LevelScreen_Pause.png", paused);  // beside the test, for people to look at
    // The panel's body fills the centre in its indigo; outside it the board is dimmed.
    const Rgb body = At(paused, 120, kH / 2 + 60);
    EXPECT_GT(body.b, body.r + 20);
    EXPECT_LT(body.luma(), 90);
    EXPECT_LT(MeanLuma(paused, 10, 900, 60, 950), MeanLuma(before, 10, 900, 60, 950) * 0.6 + 1);
    // The title and the resume button's green show.
    int white = 0, dark = 0;
    CountTypeAndChip(paused, 120, 190, 420, 250, white, dark);
    EXPECT_GT(white, 200);
    const Rgb resume = At(paused, 220, 627);
    EXPECT_GT(resume.g, resume.r + 40);

    // The cleared panel with what the controller writes into it after a level.
    fih->panelPause->SetActive(false);
    fih->panelLevelCleared->SetActive(true);
    fih->textoGano->SetText("LEVEL CLEARED!");
    fih->textoResumen->SetText("3 of 6 coins");
    fih->textoTiempoDeJuego->SetText("Time  00:00:21");
    fih->textoBestTime->SetText("Best  00:00:19");
    fih->texto3StarGoal->SetText("3 stars under 00:00:25");
    fih->textoMonedasTotal->SetText("120");
    // Two stars earned: the controller shows them; the third stays an empty slot.
    fih->star1->SetActive(true);
    fih->star2->SetActive(true);
    host.RunFrames(30);
    Sprite cleared;
    ASSERT_TRUE(Offscreen::Render(kW, kH, cleared, &why)) << why;
    Png::Write("LevelScreen_Cleared.png", cleared);
    const Rgb panel = At(cleared, 60, kH / 2);
    EXPECT_GT(panel.b, panel.r + 20);
    // The two stars won are gold; the third slot stays grey.
    const Rgb won = At(cleared, 270, 200), slot = At(cleared, 385, 185);
    EXPECT_GT(won.r - won.b, 100);
    EXPECT_LT(std::abs(slot.r - slot.b), 60);
}

// Without --headless the automated player plays in a window at real speed: the window shows
// the count-in, the run and the cleared panel, then the run ends as a headless one does, with
// the same line, and the clear is saved in the data folder as a player's would be. Without a
// display it says how to play headless.
TEST_F(LevelScreen, AutoplayWithoutHeadlessPlaysInTheWindow) {
    if (!NeedDisplay()) GTEST_SKIP() << skipWhy;
    std::string out;
    ASSERT_EQ(RunGame("--autoplay 1 --size 360x640", out), 0) << out;
    EXPECT_NE(out.find("level 1: cleared"), std::string::npos) << out;
    EXPECT_NE(out.find(", stars "), std::string::npos) << out;
    {
        PreferenceStore saved(dir / "data" / "prefs.sqlite3");
        EXPECT_GE(saved.GetInt("Level1_stars"), 1);
        EXPECT_EQ(saved.GetInt("Level2"), 1) << "the next level opened";
    }
    EXPECT_EQ(RunGame("--autoplay 1", out, ":9999"), 1) << out;
    EXPECT_NE(out.find("use --headless"), std::string::npos) << out;
    EXPECT_EQ(RunGame("--autoplay 1 --size big", out), 2) << out;
}

// The power-up chip under the coins reads over any board or sky: a dark body behind gold and
// white type. After the goal the coin chip goes with its count, so no empty chip stays in the
// corner behind the cleared panel.
TEST_F(LevelScreen, PowerupChipReadsAndTheCoinChipGoesWithItsCount) {
    if (!NeedDisplay()) GTEST_SKIP() << skipWhy;
    AddUIOverlay();
    HeadlessHost host;
    ASSERT_TRUE(SceneManager::LoadScene("Level3"));
    ASSERT_TRUE(host.RunUntil(
        [] { return FallInHole::Instance() && !FallInHole::Instance()->countIn; }, 6.0));
    FallInHole* fih = FallInHole::Instance();
    fih->panelPowerupCountdown->SetActive(true);
    host.RunFrames(2);
    Sprite shot;
    std::string why;
    ASSERT_TRUE(Offscreen::Render(kW, kH, shot, &why)) << why;
    Png::Write("LevelScreen_Powerup.png", shot);
    Vector3 c[4];
    fih->panelPowerupCountdown->rectTransform()->GetWorldCorners(c);
    // The chip's box as the picture is viewed (y from the top), inside its rounded corners.
    const int x0 = static_cast<int>(c[0].x) + 8, x1 = static_cast<int>(c[2].x) - 8;
    const int y0 = kH - static_cast<int>(c[2].y) + 6, y1 = kH - static_cast<int>(c[0].y) - 6;
    int gold = 0, white = 0, dark = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) {
            const Rgb p = At(shot, x, y);
            if (p.r > 200 && p.g > 160 && p.b < 120) ++gold;
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
            if (p.luma() < 60) ++dark;
        }
    EXPECT_GT(gold, all / 40) << "the x2 in gold";
    EXPECT_GT(white, all / 40) << "the seconds in white";
    EXPECT_GT(dark, all / 3) << "a dark body behind them";

    SceneObject* chip = SceneObject::Find("CoinsChip");
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->GetComponent<Image>()->enabled());
    fih->textoMonedas->SetText("");  // as the clear leaves it
    host.RunFrames(1);
    EXPECT_FALSE(chip->GetComponent<Image>()->enabled());
    EXPECT_FALSE(SceneObject::FindIncludingInactive("CoinsIcon")->activeSelf());
    fih->textoMonedas->SetText("4");
    host.RunFrames(1);
    EXPECT_TRUE(chip->GetComponent<Image>()->enabled());
    EXPECT_TRUE(SceneObject::Find("CoinsIcon")->activeSelf());
}

}  // namespace
