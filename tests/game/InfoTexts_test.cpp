// Statistics, coin balance, version and about texts; the developer tools that need no display.
#include "ui/InfoTexts.h"

#include <fstream>

#include "LevelFixture.h"
#include "platform/core/Application.h"
#include "platform/core/Paths.h"
#include "settings/SavedKeys.h"
#include "tools/CaptureScreen.h"
#include "tools/LevelPassTimer.h"
#include "tools/TakeScreenShot.h"

namespace {

using namespace testlevel;

// Hours are not wrapped into days: 90061 = 25 * 3600 + 60 + 1. A negative time counts as zero, and
// the largest int splits into 596523 hours, 14 minutes and 7 seconds without overflow.
TEST(InfoTextsTest, PlayedTimeIsWholeHoursThenMinutesAndSeconds) {
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {{0, "0h 0m 0s"},
                 {59, "0h 0m 59s"},
                 {60, "0h 1m 0s"},
                 {3599, "0h 59m 59s"},
                 {90061, "25h 1m 1s"},
                 {-5, "0h 0m 0s"},
                 {2147483647, "596523h 14m 7s"}};
    for (const Case& c : cases)
        EXPECT_EQ(StatsReader::FormatPlayedTime(c.seconds), c.text) << c.seconds;
}

class InfoTexts : public LevelFixture {
protected:
    // The Text is added before the component under test, and the BuildScope delays Awake until
    // both are present. With withText false the component finds no label, and the function returns
    // null.
    template <class T>
    Text* LabelWith(const char* name, bool withText = true) {
        BuildScope build;
        SceneObject* o = SceneObject::CreateUI(name);
        Text* t = withText ? o->AddComponent<Text>() : nullptr;
        o->AddComponent<T>();
        return t;
    }
};

TEST_F(InfoTexts, StatisticsOfAFreshInstallAndOfAPlayer) {
    Text* fresh = LabelWith<StatsReader>("Stats");
    host.RunFrames(1);
    // Ten lines in a fixed order: played time, levels, stars, coins collected, coins spent, falls
    // in holes, falls in water, cannon hits, hints and lives. A fresh install shows zeros except
    // for the 20 lives.
    EXPECT_EQ(fresh->text(), "0h 0m 0s\n0\n0\n0\n0\n0\n0\n0\n0\n20");

    // The values are all different, so two swapped lines would show in the expected text.
    const std::pair<std::string_view, int> saved[] = {
        {SavedKeys::PlayedTime, 90061},    {SavedKeys::TotalPlayedLevelsCount, 12},
        {SavedKeys::Total_stars, 30},      {SavedKeys::TotalCollectedCoins, 456},
        {SavedKeys::TotalSpentCoins, 300}, {SavedKeys::TotalFallsInHole, 7},
        {SavedKeys::TotalFallsInWater, 3}, {SavedKeys::TotalHitsByCannon, 2},
        {SavedKeys::HintsUsed, 4},         {SavedKeys::Current_Lives, 17}};
    for (auto [key, value] : saved) Store().SetInt(key, value);
    // A second label is needed because the first does not follow later changes of the store.
    Text* later = LabelWith<StatsReader>("Stats2");
    host.RunFrames(2);
    EXPECT_EQ(later->text(), "25h 1m 1s\n12\n30\n456\n300\n7\n3\n2\n4\n17");
    EXPECT_EQ(fresh->text(), "0h 0m 0s\n0\n0\n0\n0\n0\n0\n0\n0\n20") << "filled once only";
}

TEST_F(InfoTexts, CoinsVersionAndAbout) {
    // The balance is set on the settings object and not written to the store, so the label must
    // take it from there.
    Settings().currency = 1234;
    Text* coins = LabelWith<ReadCoinsScore>("Coins");
    Text* version = LabelWith<PrintAppVersion>("Version");
    Text* about = LabelWith<ReadCredits>("About");
    // This object has no Text. The component must log that with the object's name and let the
    // frame go on.
    LabelWith<ReadCoinsScore>("NoLabel", false);
    host.RunFrames(1);
    EXPECT_EQ(coins->text(), "1234");
    EXPECT_EQ(version->text(), "v" + Application::version);
    // An rfind limited to position 0 that returns 0 means "starts with".
    EXPECT_EQ(about->text().rfind("v" + Application::version + "\n\n", 0), 0u);
    EXPECT_NE(about->text().find(Localization::Instance().GetTranslation("AboutText")),
              std::string::npos);
    EXPECT_TRUE(log.Contains("Se requiere un componente de texto de UI en: NoLabel"));
}

// A level-pass scene records its result at once and moves to the level menu two seconds later.
// What it records depends on the scene's name and the star count.
TEST_F(InfoTexts, LevelPassMarksItsLevelAndLeaves) {
    SceneManager::Register("LevelSelectMenu", [](Scene&) {});
    struct Case {
        const char* scene;
        int stars;
        const char* unlockKey;  // written, or null
        const char* starsKey;
    } cases[] = {{"Level6", 1, nullptr, "Level6_stars"},
                 {"Level2", 3, "Level3", "Level2_stars"},
                 {"TimerTest", 1, nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // Keys written by the previous case would otherwise satisfy or break the checks of this
        // one.
        Store().DeleteAll();
        // The star count is captured by value, because the registered builder outlives this pass
        // of the loop.
        SceneManager::Register(c.scene, [stars = c.stars](Scene&) {
            SceneObject::Create("LevelPass")->AddComponent<timer>()->stars = stars;
        });
        SceneManager::LoadScene(c.scene);
        host.RunFrames(1);
        EXPECT_FALSE(Store().HasKey("Level7"));
        if (c.unlockKey) {
            EXPECT_EQ(Store().GetInt(c.unlockKey), 1);
        }
        if (c.starsKey) {
            EXPECT_EQ(Store().GetInt(c.starsKey), c.stars);
        } else {
            EXPECT_FALSE(Store().HasKey("Level6_stars"));
        }
        // The two waits bracket the change of scene: not yet at 1.9 seconds of game time, done by
        // 2.1.
        host.RunGameSeconds(1.9);
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.scene);
        host.RunGameSeconds(0.2);
        EXPECT_EQ(SceneManager::ActiveSceneName(), "LevelSelectMenu");
    }
}

// Characters that could form a path become underscores one by one, so the six in "../../" give six
// of them. An empty scene name is replaced by a single underscore.
TEST(DevToolsTest, ScreenshotNamesStayInTheirFolderAndNeverOverwrite) {
    struct Case {
        const char* scene;
        const char* name;
    } cases[] = {{"Level3", "Vexol_Level3_14-5-9-.png"},
                 {"../../etc/passwd", "Vexol_______etc_passwd_14-5-9-.png"},
                 {"", "Vexol___14-5-9-.png"},
                 {"Start Menu", "Vexol_Start_Menu_14-5-9-.png"}};
    for (const Case& c : cases)
        EXPECT_EQ(TakeScreenShot::FileName("Vexol", c.scene, 14, 5, 9), c.name) << c.scene;

    const auto dir =
        std::filesystem::temp_directory_path() / ("vexol-shots-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string name = "Vexol_Level1_9-0-0-.png";
    // FreePath only looks for a free name and creates nothing, so the test writes each file
    // itself. Numbering starts at 2 and goes before the extension.
    EXPECT_EQ(TakeScreenShot::FreePath(dir, name), dir / name);
    std::ofstream(dir / name) << "x";
    EXPECT_EQ(TakeScreenShot::FreePath(dir, name), dir / "Vexol_Level1_9-0-0-2.png");
    std::ofstream(dir / "Vexol_Level1_9-0-0-2.png") << "x";
    EXPECT_EQ(TakeScreenShot::FreePath(dir, name), dir / "Vexol_Level1_9-0-0-3.png");
    std::filesystem::remove_all(dir);
}

TEST(DevToolsTest, PicturesFolderFromTheUserDirsOrTheDataFolder) {
    const auto home =
        std::filesystem::temp_directory_path() / ("vexol-home-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home / ".config");
    // The folder exists from the start but is not used until user-dirs.dirs names it, so the
    // folder's presence alone does not count.
    std::filesystem::create_directories(home / "Bilder");
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_PICTURES_DIR");
    // The data folder is the fallback when no pictures folder is configured.
    Paths::SetUserDataDir(home / "data");
    EXPECT_EQ(Paths::PicturesDir(), home / "data") << "no pictures folder";
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    // The file was written after the first call, so the answer cannot be cached between calls. The
    // $HOME inside the quoted value must be expanded.
    EXPECT_EQ(Paths::PicturesDir(), home / "Bilder");
    Paths::SetUserDataDir({});
    std::filesystem::remove_all(home);
}

TEST_F(InfoTexts, ScreenGrabIsHalfTheScreenAndOnlyOnRequest) {
    // The odd width shows the rounding: 1081 / 2 gives 540. The size is set before the component
    // exists, since it works out its resolution at start-up.
    Screen::SetSize(1081, 2340);
    CaptureScreen* grab;
    {
        BuildScope build;
        grab = SceneObject::Create("Camera")->AddComponent<CaptureScreen>();
    }
    EXPECT_EQ(CaptureScreen::instance, grab);
    EXPECT_EQ(grab->resX, 540);
    EXPECT_EQ(grab->resY, 1170);
    grab->OnPostRender();
    EXPECT_EQ(grab->screenSprite, nullptr) << "no request, no grab";
    // The screen size is shared static state and would otherwise carry over to later tests.
    Screen::SetSize(1080, 1920);
}

}  // namespace
