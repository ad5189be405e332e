// The level scenes built from the shipped level files hold everything the level controller
// and the later screens look up, and bad files are refused without changing the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "level/FallInHole.h"
#include "level/LevelConstants.h"
#include "level/LevelFile.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/LevelScene.h"
#include "scenes/Scenes.h"
#include "settings/GlobalSettings.h"

using namespace vx;
using LevelConstants::kWallHeight;
namespace fs = std::filesystem;

namespace {

class LevelScenes : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vexol-levelscene-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        Engine::Get().Reset();
        RegisterScenes();
    }
    void TearDown() override {
        Engine::Get().Reset();
        PreferenceStore::CloseInstance();
        ::unsetenv("VEXOL_DATA_DIR_SHIPPED");
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(LevelScenes, EveryShippedLevelHoldsWhatTheControllerLooksUp) {
    for (int n : LevelFile::ShippedLevels()) {
        SCOPED_TRACE(n);
        LevelFileResult file = LevelFile::Load(LevelFile::PathForLevel(n));
        ASSERT_TRUE(file.ok()) << file.error.ToString();
        ASSERT_TRUE(SceneManager::LoadScene("Level" + std::to_string(n)));
        Engine::Get().Frame(1.0 / 60);

        FallInHole* fih = FallInHole::Instance();
        ASSERT_NE(fih, nullptr);
        EXPECT_EQ(fih->sceneObject()->tag(), "Player");
        EXPECT_EQ(fih->CurrentLevel, n);
        EXPECT_EQ(fih->totalCoins, file.level->totalCoins);
        EXPECT_EQ(static_cast<int>(SceneObject::FindGameObjectsWithTag("Moneda").size()),
                  file.level->totalCoins);
        // The ten labels, the arrows, the logo and the cleared panel's children were found.
        for (const Ref<RichText>* label :
             {&fih->saveMeCostText, &fih->textoMonedas, &fih->textoGlobalCoins,
              &fih->textoPowerupCountdown, &fih->textoTimer, &fih->textoMonedasTotal,
              &fih->textoGano, &fih->textoNivel, &fih->textoPierde, &fih->rewardedCoinsText})
            EXPECT_TRUE(*label);
        EXPECT_TRUE(fih->arrows);
        EXPECT_TRUE(fih->logoInPanel);
        EXPECT_TRUE(fih->bestTimeMsg);
        EXPECT_TRUE(fih->coinsParticles);

        SceneObject* goal = SceneObject::FindIncludingInactive("DetectorMeta");
        ASSERT_NE(goal, nullptr);
        EXPECT_EQ(goal->tag(), "DetectorMeta");
        EXPECT_NE(SceneObject::FindWithTag("DetectorCaida"), nullptr);
        // The goal's pull; a locked goal keeps it switched off until its button is pressed.
        // A lid that opens with a gate keeps the pull's trigger off instead, until the lid
        // has gone.
        bool locked = false, withGate = false;
        for (const LevelMechanism& m : file.level->mechanisms)
            if (m.kind == MechanismKind::GoalLock) {
                locked = true;
                withGate = m.target >= 0;
            }
        const auto pulls = SceneObject::FindGameObjectsWithTag("HoleAttractorMeta", true);
        ASSERT_EQ(pulls.size(), 1u);
        if (withGate) {
            const auto* trigger = pulls.front()->GetComponent<CapsuleCollider>();
            ASSERT_NE(trigger, nullptr);
            EXPECT_FALSE(trigger->enabled());
        } else {
            EXPECT_EQ(pulls.front()->activeSelf(), !locked);
        }
        EXPECT_NE(SceneObject::FindWithTag("StageCanvas"), nullptr);
        EXPECT_NE(SceneObject::Find("Canvas"), nullptr);
        // Each hole's second child marks its respawn point on the floor beside it.
        auto holes = SceneObject::FindGameObjectsWithTag("holeAttractor");
        ASSERT_EQ(holes.size(), file.level->holes.size());
        for (size_t i = 0; i < holes.size(); ++i) {
            Transform* respawn = holes[i]->transform()->GetChild(1);
            ASSERT_NE(respawn, nullptr);
            Vector3 want = LevelScene::ToWorld(file.level->holes[i].respawnPosition);
            EXPECT_NEAR(glm::distance(respawn->position(), want), 0.0f, 1e-4f);
        }
        // Wooden floor and walls.
        auto woods = SceneObject::FindGameObjectsWithTag("Wood");
        EXPECT_FALSE(woods.empty());
    }
}

// The heads-up display keeps to the screen on every shape a player may hold: each piece lies
// inside the screen, no two pieces of the top bar overlap, the timer stays centred, and the
// corner pieces keep the same margin from their edges.
TEST_F(LevelScenes, HeadsUpDisplayFitsEveryScreenShape) {
    struct Shape {
        int w, h;
    };
    const char* pieces[] = {"CoinsChip",   "PanelPowerupCountdown", "TimerChip", "TextLevel",
                            "ButtonPause", "ButtonSlowMotion",      "ArrowCross"};
    for (Shape shape : {Shape{540, 960}, Shape{1080, 2340}, Shape{1536, 2048}, Shape{1280, 720},
                        Shape{720, 720}}) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        Screen::SetSize(shape.w, shape.h);
        ASSERT_TRUE(SceneManager::LoadScene("Level3"));
        Engine::Get().Frame(1.0 / 60);
        SceneObject::FindIncludingInactive("PanelPowerupCountdown")->SetActive(true);
        SceneObject::FindIncludingInactive("Arrows")->SetActive(true);
        Canvas::ForceUpdateCanvases();
        std::map<std::string, Rect> rects;
        for (const char* name : pieces) {
            SceneObject* o = SceneObject::Find(name);
            ASSERT_NE(o, nullptr) << name;
            Vector3 c[4];
            o->rectTransform()->GetWorldCorners(c);
            const Rect r{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
            EXPECT_GE(r.x, 0.0f) << name;
            EXPECT_GE(r.y, 0.0f) << name;
            EXPECT_LE(r.x + r.width, shape.w + 0.5f) << name;
            EXPECT_LE(r.y + r.height, shape.h + 0.5f) << name;
            rects[name] = r;
        }
        auto overlap = [](const Rect& a, const Rect& b) {
            return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                   b.y < a.y + a.height;
        };
        const char* top[] = {"CoinsChip", "PanelPowerupCountdown", "TimerChip", "TextLevel",
                             "ButtonPause"};
        for (const char* a : top)
            for (const char* b : top)
                if (std::string(a) < b) {
                    EXPECT_FALSE(overlap(rects[a], rects[b])) << a << " " << b;
                }
        EXPECT_NEAR(rects["TimerChip"].center().x, shape.w * 0.5f, 1.0f);
        EXPECT_NEAR(rects["ArrowCross"].center().x, shape.w * 0.5f, 1.0f);
        const float left = rects["CoinsChip"].x;
        const float right = shape.w - (rects["ButtonPause"].x + rects["ButtonPause"].width);
        EXPECT_NEAR(left, right, 1.0f);
        EXPECT_NEAR(shape.h - (rects["CoinsChip"].y + rects["CoinsChip"].height),
                    shape.h - (rects["TimerChip"].y + rects["TimerChip"].height), 1.0f);
    }
    Screen::SetSize(1080, 1920);
}

// The camera frames the board below the top bar on every screen shape: the level's name,
// the chips and the pause button never lie over the board. Checked on the longest and the
// widest shipped boards that show whole (a larger one scrolls under the bar), with the
// power-up chip shown.
TEST_F(LevelScenes, BoardStaysBelowTheTopBarOnEveryScreenShape) {
    int longest = 0, widest = 0;
    float most = 0.0f, least = 1e9f;
    for (int n : LevelFile::ShippedLevels()) {
        LevelFileResult file = LevelFile::Load(LevelFile::PathForLevel(n));
        ASSERT_TRUE(file.ok()) << n;
        if (!LevelConstants::ShowsWhole(file.level->width, file.level->height)) continue;
        const float ratio = static_cast<float>(file.level->height) / file.level->width;
        if (ratio > most) most = ratio, longest = n;
        if (ratio < least) least = ratio, widest = n;
    }
    struct Shape {
        int w, h;
    };
    for (int n : {longest, widest})
        for (Shape shape : {Shape{540, 960}, Shape{1080, 2340}, Shape{1536, 2048}, Shape{1280, 720},
                            Shape{1920, 1080}}) {
            SCOPED_TRACE("Level" + std::to_string(n) + " at " + std::to_string(shape.w) + "x" +
                         std::to_string(shape.h));
            Screen::SetSize(shape.w, shape.h);
            ASSERT_TRUE(SceneManager::LoadScene("Level" + std::to_string(n)));
            Engine::Get().Frame(1.0 / 60);
            SceneObject::FindIncludingInactive("PanelPowerupCountdown")->SetActive(true);
            Canvas::ForceUpdateCanvases();
            Camera* cam = Camera::main();
            ASSERT_NE(cam, nullptr);
            LevelFileResult file = LevelFile::Load(LevelFile::PathForLevel(n));
            const LevelData& level = *file.level;
            // The highest point on screen of any wall top or floor corner.
            float boardTop = 0.0f;
            for (int row = 0; row < level.height; ++row)
                for (int col = 0; col < level.width; ++col) {
                    if (level.At({col, row}) == Tile::Empty) continue;
                    for (float dx : {-0.5f, 0.5f})
                        for (float dz : {-0.5f, 0.5f}) {
                            const Vector3 p =
                                level.CellCentre({col, row}) + Vector3(dx, kWallHeight, dz);
                            boardTop = std::max(boardTop,
                                                cam->WorldToScreenPoint(LevelScene::ToWorld(p)).y);
                        }
                }
            EXPECT_LT(boardTop, shape.h * 0.95f) << "the board still reaches up the screen";
            for (const char* name :
                 {"TextLevel", "PanelPowerupCountdown", "CoinsChip", "TimerChip", "ButtonPause"}) {
                Vector3 c[4];
                SceneObject::Find(name)->rectTransform()->GetWorldCorners(c);
                EXPECT_LT(boardTop, c[0].y) << name << " lies over the board";
            }
        }
    Screen::SetSize(1080, 1920);
}

TEST_F(LevelScenes, BadLevelFileIsRefusedAndChangesNothing) {
    fs::create_directories(dir / "data" / "levels");
    std::ofstream(dir / "data" / "levels" / "level001.txt")
        << "level 1\nname Broken\nmap\n#Q#\nend\n";
    ::setenv("VEXOL_DATA_DIR_SHIPPED", (dir / "data").c_str(), 1);
    SceneManager::LoadScene("InputCheck");
    Log::Capture log;
    EXPECT_FALSE(SceneManager::LoadScene("Level1"));
    EXPECT_TRUE(log.Contains("level refused")) << log.Text();
    EXPECT_TRUE(log.Contains("level001.txt:4:2")) << log.Text();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "InputCheck");
    EXPECT_FALSE(SceneManager::LoadScene("Level2")) << "a level without a file is no scene";
    EXPECT_FALSE(SceneManager::LoadScene("Level0"));
}

TEST(LevelSceneNames, OnlyLevelAndADecimalNumberFrom1To160) {
    struct Case {
        const char* name;
        int number;
    };
    for (Case c : {Case{"Level1", 1}, Case{"Level160", 160}, Case{"Level161", 0}, Case{"Level0", 0},
                   Case{"Level01", 0}, Case{"Level", 0}, Case{"level1", 0}, Case{"Level1a", 0},
                   Case{"Level-1", 0}})
        EXPECT_EQ(LevelScene::LevelNumberOf(c.name), c.number) << c.name;
}

}  // namespace

namespace {

// The pause panel carries the level's mute switches, wired to the saved switches.
TEST_F(LevelScenes, PausePanelCarriesTheMusicAndSoundSwitches) {
    ASSERT_TRUE(SceneManager::LoadScene("Level1"));
    Engine::Get().Frame(1.0 / 60);
    // Shown, as a pause shows it: the sound switch takes its toggle on its first frame.
    SceneObject::FindIncludingInactive("PanelPause")->SetActive(true);
    Engine::Get().Frame(1.0 / 60);
    for (const char* name : {"MusicToggle", "SoundToggle"}) {
        SCOPED_TRACE(name);
        SceneObject* o = SceneObject::FindIncludingInactive(name);
        ASSERT_NE(o, nullptr);
        auto* toggle = o->GetComponent<Toggle>();
        ASSERT_NE(toggle, nullptr);
        EXPECT_FALSE(toggle->isOn()) << "music and sound start on";
        toggle->SetIsOn(true);
    }
    EXPECT_EQ(PreferenceStore::Instance().GetInt("Music"), 0);
    EXPECT_EQ(PreferenceStore::Instance().GetInt("Sound"), 0);
    EXPECT_FALSE(GlobalSettings::Instance()->isMusicEnabled);
    EXPECT_FALSE(GlobalSettings::Instance()->isSoundEnabled);
}

}  // namespace
