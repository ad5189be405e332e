// Each stage of forty levels has its own look from data/themes.txt, and the level builder
// dresses a board in the look of the stage its number falls in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "audio/MusicManager.h"
#include "level/LevelFile.h"
#include "level/StageThemes.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/LevelScene.h"
#include "scenes/Scenes.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

// Reads the themes file from the directory the build passes in as VEXOL_SOURCE_DATA_DIR. If the
// file cannot be opened the result is an empty string and no error is raised here, so a caller has
// to check that the text parses before relying on it.
std::string ShippedThemesText() {
    std::ifstream in(fs::path(VEXOL_SOURCE_DATA_DIR) / "themes.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(StageThemes, LevelNumbersFallInStagesOfForty) {
    // The pairs sit on both edges of each stage: 40 is the last level of stage 1 and 41 the first
    // of stage 2. Numbers outside 1 to 160 go to the nearest stage, so 0 gives 1 and 500 gives 4.
    const std::pair<int, int> cases[] = {{1, 1},   {40, 1},  {41, 2},  {80, 2}, {81, 3},
                                         {120, 3}, {121, 4}, {160, 4}, {0, 1},  {500, 4}};
    for (auto [level, stage] : cases) EXPECT_EQ(StageThemes::StageOf(level), stage) << level;
}

TEST(StageThemes, ShippedFileGivesEveryStageItsOwnLook) {
    const StageThemesResult& r = StageThemes::Shipped();
    ASSERT_TRUE(r.ok()) << r.error;
    std::set<std::string> names;
    for (int stage = 1; stage <= kStageCount; ++stage) {
        // The themes are held in stage order, so stage n sits at index n - 1. The address
        // comparison below needs ForLevel to hand out this same object and not an equal copy; for
        // stage 3 it asks about level 2 * 40 + 7 = 87.
        const StageTheme& t = r.themes[stage - 1];
        EXPECT_EQ(t.stage, stage);
        names.insert(t.name);
        // A level of the stage gets it without anything in its own file.
        EXPECT_EQ(&StageThemes::ForLevel((stage - 1) * kLevelsPerStage + 7), &t);
        // Looking only at earlier stages compares each pair once.
        for (int other = 1; other < stage; ++other) {
            const StageTheme& o = r.themes[other - 1];
            // Two stages may share a surface or a floor light, but not both. Stages 3 and 4 are
            // both metal, so their floor light has to differ.
            EXPECT_FALSE(o.surface == t.surface && o.floorLight == t.floorLight)
                << "stages " << other << " and " << stage << " have the same floor";
            EXPECT_NE(o.skyDeep, t.skyDeep) << "stages " << other << " and " << stage;
        }
    }
    // The set drops duplicates, so it reaches the stage count only when no two stages share a
    // name.
    EXPECT_EQ(names.size(), static_cast<size_t>(kStageCount));
}

// A bad line is refused with the file, its line and what was expected.
TEST(StageThemes, BadDataIsRefusedWithFileAndLine) {
    const std::string good = ShippedThemesText();
    // The unedited text has to parse first; otherwise a refusal below might come from the shipped
    // file and not from the edit under test.
    ASSERT_TRUE(StageThemes::Parse(good, "themes.txt").ok());
    std::string firstTheme, rest;
    {
        std::stringstream s(good);
        std::string line;
        while (std::getline(s, line))
            if (firstTheme.empty() && line.rfind("theme", 0) == 0)
                firstTheme = line;
            else if (line.rfind("theme", 0) == 0)
                rest += line + "\n";
    }
    // Gives a copy of the stage 1 line with one piece replaced. The piece must occur in the
    // shipped line letter for letter, so changing that line's gloss, floor, stars or rim in
    // themes.txt means changing the cases below too.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string l = firstTheme;
        const size_t at = l.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return l.replace(at, from.size(), to);
    };
    struct Case {
        std::string text, error;
    };
    const Case cases[] = {
        {"# only a comment\n" + with("surface=wood", "surface=glass") + "\n" + rest,
         "themes.txt:2: surface 'glass'; expected wood, stone or metal"},
        {with("stage=1", "stage=5") + "\n" + rest, "themes.txt:1: stage '5'; expected 1 to 4"},
        {with("floor=#e2b47a,#9e683a", "floor=#e2b47a") + "\n" + rest,
         "themes.txt:1: floor '#e2b47a'; expected 2 colours, comma separated"},
        {with("floor=#e2b47a", "floor=#e2b4") + "\n" + rest,
         "themes.txt:1: floor colour '#e2b4'; expected #RRGGBB"},
        {with("gloss=0.35", "gloss=1.5") + "\n" + rest,
         "themes.txt:1: gloss '1.5'; expected 0 to 1"},
        {with("stars=500", "stars=-3") + "\n" + rest,
         "themes.txt:1: stars '-3'; expected 0 to 5000"},
        {with("rim=#ff9a60,0.35", "rim=#ff9a60,2") + "\n" + rest,
         "themes.txt:1: rim number '2'; expected 0 to 1"},
        {with("gloss=0.35 ", "") + "\n" + rest, "themes.txt:1: missing gloss"},
        {with("gloss=0.35", "gloss=0.35 gloss=0.4") + "\n" + rest,
         "themes.txt:1: gloss given twice"},
        {with("gloss=0.35", "sparkle=1") + "\n" + rest, "themes.txt:1: unknown key 'sparkle'"},
        {firstTheme + "\n" + firstTheme + "\n", "themes.txt:2: a second theme for stage 1"},
        {firstTheme + "\n", "no theme for stage 2"},
        {"board stage=1\n", "themes.txt:1: expected a line 'theme stage="},
    };
    for (const Case& c : cases) {
        const StageThemesResult r = StageThemes::Parse(c.text, "themes.txt");
        EXPECT_NE(r.error.find(c.error), std::string::npos)
            << "got: " << r.error << "\nwanted: " << c.error;
    }
    EXPECT_NE(StageThemes::Load("/nonexistent/themes.txt").error.find("cannot be read"),
              std::string::npos);
}

class ThemedLevels : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's directory,
        // and the removal clears what an earlier run with the same id left behind.
        dir = fs::temp_directory_path() / ("vexol-themes-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // Opened before any scene is built, so that the preferences the scenes read and write are
        // in this empty database.
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        Engine::Get().Reset();
        RegisterScenes();
    }
    void TearDown() override {
        // The order matters: the engine goes first while the store is still open, then the store
        // closes, and only then is its file deleted.
        Engine::Get().Reset();
        PreferenceStore::CloseInstance();
        fs::remove_all(dir);
    }
    fs::path dir;
};

// One board built under a number in each stage wears that stage's floor, walls and sky, and
// the music player takes that stage's arrangement of the main theme.
TEST_F(ThemedLevels, BuilderDressesTheBoardInItsStagesLookAndPlaysItsMusic) {
    LevelFileResult shipped = LevelFile::Load(LevelFile::PathForLevel(1));
    ASSERT_TRUE(shipped.ok()) << shipped.error.ToString();
    {
        BuildScope build;
        MusicManager::Create();
    }
    // Indexed by stage - 1. Stages 3 and 4 share a texture, so the sky, gloss and music checks
    // below have to tell them apart.
    const char* textures[] = {"Wood", "Stone", "Metal", "Metal"};
    for (int stage = 1; stage <= kStageCount; ++stage) {
        SCOPED_TRACE(stage);
        LevelData level = *shipped.level;
        // All boards are copies of level 1 under the numbers 3, 43, 83 and 123, so a difference in
        // look can come only from the number.
        level.number = (stage - 1) * kLevelsPerStage + 3;
        const std::string scene = "Level" + std::to_string(level.number);
        // The builder is stored under the scene's name and runs later, so it captures its own copy
        // of the level and no reference to this pass's local variable.
        SceneManager::Register(scene, [level](Scene& s) { LevelScene::Build(s, level); });
        ASSERT_TRUE(SceneManager::LoadScene(scene));
        Engine::Get().Frame(1.0 / 60);
        const StageTheme& theme = StageThemes::ForLevel(level.number);
        SceneObject* floor = SceneObject::Find("FloorTiles");
        ASSERT_NE(floor, nullptr);
        auto* r = floor->GetComponent<MeshRenderer>();
        ASSERT_TRUE(r && r->material && r->material->texture);
        EXPECT_EQ(r->material->texture->name, textures[stage - 1]);
        EXPECT_FLOAT_EQ(r->material->smoothness, theme.gloss);
        // These settings are global and still hold the previous stage's values when a new board is
        // built. A builder that forgot one would show the old stage's value here.
        EXPECT_EQ(RenderSettings::starField.deepColor, theme.skyDeep);
        EXPECT_EQ(RenderSettings::starField.horizonColor, theme.skyHorizon);
        EXPECT_EQ(RenderSettings::starField.starCount, theme.stars);
        EXPECT_EQ(RenderSettings::rimColor, theme.rim);
        ASSERT_NE(MusicManager::Instance(), nullptr);
        EXPECT_EQ(MusicManager::Instance()->stageTheme(), stage);
        EXPECT_EQ(MusicManager::Instance()->mainMusicTheme->clip->name,
                  MusicManager::MainThemeOf(stage));
    }
}

}  // namespace
