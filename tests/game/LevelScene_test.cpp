// The level scenes built from the shipped level files hold everything the level controller
// and the later screens look up, and bad files are refused without changing the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "level/FallInHole.h"
#include "level/LevelFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/Collider.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "scenes/LevelScene.h"
#include "scenes/Scenes.h"

using namespace vx;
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
        EXPECT_NE(SceneObject::FindWithTag("HoleAttractorMeta"), nullptr);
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
