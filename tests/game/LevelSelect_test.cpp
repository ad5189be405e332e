// The level-select screen as a player meets it, with progress preset in the saved keys: the
// stage catalogues and their locks, the level buttons, paging, the shop panel and its list,
// choosing and buying balls, the back key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "level/LevelFile.h"
#include "level/StageThemes.h"
#include "levelselect/CanvasButtonManager.h"
#include "levelselect/LevelButton.h"
#include "levelselect/LevelManager.h"
#include "platform/ads/AdScript.h"
#include "platform/ads/Advertising.h"
#include "platform/app/HeadlessHost.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/gameservices/FakeGameServices.h"
#include "platform/input/Input.h"
#include "platform/localization/Localization.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/SphereImage.h"
#include "platform/ui/Text.h"
#include "scenes/LevelSelectScene.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "services/Adverts.h"
#include "services/GPGSIds.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"
#include "shop/BallCatalogue.h"
#include "shop/BallPurchaseButton.h"
#include "shop/BallPurchaseManager.h"
#include "ui/ModalPanel.h"

namespace fs = std::filesystem;
using namespace vx;

namespace {

// Gives each test its own preference database, a freshly reset engine, fake game services and
// scripted adverts. A test presets progress in beforeOpen, calls Open to load the screen, then
// drives it through clicks, keys and simulated time, and reads the outcome from Settings, Store
// and scene objects found by name.
class LevelSelectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep parallel runs and different tests out of each
        // other's folder. A test that calls SetUp again gets the same path, so the folder is
        // emptied before the database is opened in it.
        dir = fs::temp_directory_path() /
              ("vexol-levelselect-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        // Pinned so that the texts on screen do not depend on the language of the machine running
        // the tests.
        Localization::SetSystemLanguageOverride("en_US");
        Localization::Instance().SetCurrentLanguage("English");
        Engine::Get().Reset();
        Screen::SetSize(540, 960);
        services = FakeGameServices::Install();
        // By default each kind of advert loads. A test that wants a failed load or a watched video
        // changes the script after SetUp and before it opens the screen.
        for (ads::AdKind k : ads::kAllKinds) {
            ads::AdScript::SetLoads(k, true);
            ads::AdScript::SetVideoEnd(k, ads::VideoEnd::Player);
        }
        RegisterScenes();
    }
    // The engine is reset while the store is still open, and the folder goes last, once the
    // database in it is closed. Tests that run several cases call TearDown and SetUp by hand
    // between them; host, log and beforeOpen are not reset by that, so each case assigns its own
    // beforeOpen or clears the log where it matters.
    void TearDown() override {
        Engine::Get().Reset();
        PreferenceStore::CloseInstance();
        Localization::SetSystemLanguageOverride(std::nullopt);
        fs::remove_all(dir);
    }

    static PreferenceStore& Store() { return PreferenceStore::Instance(); }
    static GlobalSettings& Settings() { return *GlobalSettings::Instance(); }

    // Start-up as the first scene makes it, then the screen, run for a while.
    void Open(double seconds = 1.5) {
        {
            // Creates the settings object first, because Settings() dereferences the instance and
            // beforeOpen usually writes through it. The inner block ends the build scope before
            // beforeOpen runs.
            BuildScope build;
            SceneKit::AddGlobalSettings();
        }
        // The splash started the advert services long before this screen.
        if (!ads::Advertising::IsInitialized())
            ads::Advertising::Initialize(Adverts::Ids()->applicationId);
        // Runs between creating the settings and loading the scene. Any earlier there would be no
        // settings to write to; any later the screen would already have been built from the old
        // progress.
        if (beforeOpen) beforeOpen();
        ASSERT_TRUE(SceneManager::LoadScene(LevelSelectScene::kSceneName));
        host.RunRealSeconds(seconds);
    }

    // Looks among inactive objects too, since many checks concern panels and hints that are hidden
    // at that moment. Gives null when no object has the name.
    static SceneObject* Find(const std::string& name) {
        return SceneObject::FindIncludingInactive(name);
    }
    // A missing object or text yields a marker carrying the name instead of a crash, so the failed
    // comparison says what was not found.
    static std::string TextOf(const std::string& name) {
        SceneObject* o = Find(name);
        auto* t = o ? o->GetComponentInChildren<Text>(true) : nullptr;
        return t ? t->text() : "<missing " + name + ">";
    }
    // Inside the fixture and its tests this name hides the platform's Button class, which is why
    // the component is written vx::Button there. Gives null for a level that has no button.
    static LevelButton* Button(int level) {
        SceneObject* o = Find("LevelButton" + std::to_string(level));
        return o ? o->GetComponent<LevelButton>() : nullptr;
    }
    // A member called plain Screen would hide the Screen class that SetUp uses. Like Shop, this
    // needs a loaded level-select scene, because the found object is dereferenced at once.
    static CanvasButtonManager& Screen_() {
        return *Find("CanvasButtonManager")->GetComponent<CanvasButtonManager>();
    }
    static BallPurchaseManager& Shop() {
        return *Find("PurchasePanel")->GetComponent<BallPurchaseManager>();
    }
    static std::string Translate(const char* phrase) {
        return Localization::Instance().GetTranslation(phrase);
    }
    static std::vector<int> Shipped() { return LevelFile::ShippedLevels(); }
    // Uses the button's own Click, which reports false when the button does not accept it, so a
    // click that has no effect fails the test. The assertions need a function returning void.
    void Click(const std::string& name) {
        SceneObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name;
        auto* b = o->GetComponent<vx::Button>();
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->Click()) << name;
    }
    // The text of the message box on screen, or empty.
    static std::string MessageBoxText() {
        SceneObject* canvas = SceneObject::Find("ModalPanelCanvas");
        // The settings flag decides whether a message counts as on screen; the canvas alone is not
        // enough.
        if (!canvas || !Settings().isShowingErrorMsg) return "";
        std::string all;
        canvas->Walk(false, [&](const SceneObject& o) {
            // Objects whose name starts with ModalPanel, other than the canvas itself, are turned
            // away before their text is read, so the yes/no question does not get mixed into the
            // message. The texts are joined with a bar, so callers search for a phrase rather than
            // compare the whole string.
            if (o.name().rfind("ModalPanel", 0) == 0 && o.name() != "ModalPanelCanvas")
                return false;
            if (auto* t = o.GetComponent<Text>()) all += t->text() + "|";
            return true;
        });
        return all;
    }
    // The key press is only queued as input here; the frames that follow let the screen notice it
    // and react.
    void PressBack() {
        Input::PressKey(KeyCode::Escape);
        host.RunFrames(2);
    }

    fs::path dir;
    HeadlessHost host;
    Log::Capture log;
    FakeGameServices* services = nullptr;
    std::function<void()> beforeOpen;
};

// ---------------------------------------------------------------- the catalogues

TEST_F(LevelSelectTest, FirstVisitOpensLevelOneLocksTheRestAndWritesEveryLimit) {
    Open();
    ASSERT_FALSE(Shipped().empty());
    for (int n : Shipped()) {
        // The default of -1 tells a key that was never written from one written as 0, so this
        // proves the first visit stores the closed state of each shipped level as well as the open
        // state of level 1.
        EXPECT_EQ(Store().GetInt(SavedKeys::Level(n), -1), n == 1 ? 1 : 0) << n;
        auto file = LevelFile::Load(LevelFile::PathForLevel(n));
        ASSERT_TRUE(file.ok());
        EXPECT_EQ(Store().GetInt(SavedKeys::LevelMaxTimeFor3Stars(n), -1),
                  file.level->maxTimeFor3Stars)
            << n;
    }
    EXPECT_TRUE(Store().HasKey(SavedKeys::Total_stars));
    EXPECT_EQ(Store().GetInt(SavedKeys::Total_stars, -1), 0);
    EXPECT_EQ(Settings().totalLevelsInStage, 40);

    // With no stars yet, the number still missing is the whole requirement, 100 by default. Stages
    // 2 to 4 show the same text because each has a previous stage with zero stars.
    const std::string lockText =
        Translate("Collect") + "100" + Translate("MoreStarsInPreviousStage");
    EXPECT_FALSE(Find("PanelStageLocked1")->activeSelf());
    EXPECT_TRUE(Find("Spacer1")->activeSelf());
    for (int s = 2; s <= 4; ++s) {
        EXPECT_TRUE(Find("PanelStageLocked" + std::to_string(s))->activeSelf()) << s;
        EXPECT_FALSE(Find("Spacer" + std::to_string(s))->activeSelf()) << s;
        EXPECT_EQ(TextOf("TextStageLocked" + std::to_string(s)), lockText) << s;
    }
}

TEST_F(LevelSelectTest, LockMessageCountsThePreviousStagesStars) {
    struct Case {
        int minStars, stage1Stars;
        std::string expected;
    };
    // The number shown is the requirement minus the stars of stage 1: 30 - 29 leaves 1. At 30 - 30
    // = 0 or 20 - 27 = -7 nothing is missing, and the text asks for the levels to be completed
    // instead. Stage 2 stays locked in each case, so enough stars alone do not open it.
    const std::vector<Case> cases = {
        {30, 30, Translate("CompleteAllLevels")},
        {30, 29, Translate("Collect") + "1" + Translate("MoreStarsInPreviousStage")},
        {20, 27, Translate("CompleteAllLevels")},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty store and a reset engine; otherwise the stars written for
        // the case before would be counted again.
        TearDown();
        SetUp();
        beforeOpen = [&] {
            Settings().minStarsToUnlockNextStage = c.minStars;
            // Stars spread over the shipped stage-1 levels, three at most each.
            int left = c.stage1Stars;
            // Hands out stars greedily from the first level. For 29 stars, nine levels get 3, the
            // tenth gets 2 and the rest get 0. The loop stops past level 40, the last of stage 1,
            // which relies on the shipped levels being listed in rising order.
            for (int n : Shipped()) {
                if (n > 40) break;
                int k = std::min(3, left);
                left -= k;
                Store().SetInt(SavedKeys::Level(n), 1);
                Store().SetInt(SavedKeys::LevelStars(n), k);
            }
            ASSERT_EQ(left, 0) << "not enough shipped levels for the case";
        };
        Open();
        EXPECT_EQ(Settings().totalStarsInStage1, c.stage1Stars);
        EXPECT_TRUE(Find("PanelStageLocked2")->activeSelf());
        EXPECT_EQ(TextOf("TextStageLocked2"), c.expected) << c.minStars << " " << c.stage1Stars;
    }
}

TEST_F(LevelSelectTest, ButtonsShowTheirStarsScoresAndTimes) {
    beforeOpen = [] {
        // One level for each possible star count, with 0 placed on level 4, the last open one.
        // Level 5 gets no keys and so stands for a locked level.
        const int stars[] = {1, 2, 3, 0};
        for (int n = 1; n <= 4; ++n) {
            Store().SetInt(SavedKeys::Level(n), 1);
            Store().SetInt(SavedKeys::LevelStars(n), stars[n - 1]);
        }
        Store().SetInt(SavedKeys::LevelHiscore(2), 17);
        Store().SetInt(SavedKeys::LevelBestTime(2), 23);
    };
    Open();
    const Color gold = Color::FromBytes(255, 185, 0);
    struct Case {
        int level;
        Color button;  // alpha 0 for "as the template has it"
        Color panel;   // the same
        bool panelShown;
        int goldStars;
        bool locked;
    };
    const Color keep(0, 0, 0, 0);
    const std::vector<Case> cases = {
        {1, keep, keep, true, 1, false},
        {2, Color::FromBytes(70, 70, 255), Color::FromBytes(0, 0, 85), true, 2, false},
        {3, Color::FromBytes(0, 195, 0), Color::FromBytes(0, 60, 0), true, 3, false},
        {4, Color::FromBytes(255, 0, 0), Color::FromBytes(85, 0, 0), true, 0, false},
        {5, Color::FromBytes(140, 140, 140), keep, false, 0, true},
    };
    // A fresh copy of the template gives the colours before any button is recoloured, so the
    // expectation for "unchanged" does not have to repeat the template's numbers.
    SceneObject* templ =
        Instantiate(Find("LevelManagerStage1")->GetComponent<LevelManager>()->levelButton);
    const Color templateButton = templ->GetComponent<Image>()->color;
    const Color templatePanel =
        templ->GetComponent<LevelButton>()->starsPanel->GetComponent<Image>()->color;
    for (const Case& c : cases) {
        LevelButton* b = Button(c.level);
        ASSERT_NE(b, nullptr) << c.level;
        const Color button = b->sceneObject()->GetComponent<Image>()->color;
        EXPECT_EQ(button, c.button.a == 0 ? templateButton : c.button) << c.level;
        EXPECT_EQ(b->starsPanel->activeSelf(), c.panelShown) << c.level;
        if (c.panelShown) {
            EXPECT_EQ(b->starsPanel->GetComponent<Image>()->color,
                      c.panel.a == 0 ? templatePanel : c.panel)
                << c.level;
        }
        const Ref<SceneObject>* stars[] = {&b->Star1, &b->Star2, &b->Star3};
        // Compares in both directions: with two stars earned, the first and second must be gold
        // and the third must not be.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((*stars[i])->GetComponent<Image>()->color == gold, i < c.goldStars)
                << c.level;
        EXPECT_EQ(b->LockImage->activeSelf(), c.locked) << c.level;
        EXPECT_EQ(b->levelTextObject->activeSelf(), !c.locked) << c.level;
        EXPECT_EQ(b->sceneObject()->GetComponent<vx::Button>()->interactable, !c.locked) << c.level;
    }
    EXPECT_EQ(Button(2)->scoreText->text(), "17");
    EXPECT_EQ(Button(2)->timeText->text(), "23s");
    // Level 3 has no best time saved, so its button shows the time limit for three stars instead,
    // and its missing score reads as 0. Level 2 above has both values saved and shows those.
    const int limit3 = Store().GetInt(SavedKeys::LevelMaxTimeFor3Stars(3));
    EXPECT_EQ(Button(3)->timeText->text(), std::to_string(limit3) + "s");
    EXPECT_EQ(Button(3)->scoreText->text(), "0");
    // The level to play next is the last open one; only it is marked.
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(Button(n)->currentLevelVfx->activeSelf(), n == 4) << n;
    // 1 + 2 + 3 + 0 stars make 6, and the 120 in the label is 40 levels with three stars each.
    EXPECT_EQ(Settings().totalStarsInStage1, 6);
    EXPECT_EQ(Store().GetInt(SavedKeys::Total_stars), 6);
    EXPECT_EQ(TextOf("GlobalStarsText"), "6 / 120");
}

TEST_F(LevelSelectTest, InterstitialPolicyTakesTheFirstRuleThatMatches) {
    using C = LevelManager::AdChoice;
    struct Case {
        bool loaded;
        int lives, count;
        C expected;
    };
    // No credits wins over levels played: with 0 lives the count of 9 would satisfy both rules,
    // yet the answer is ForNoCredits. With lives left the count decides, and 4 is the first value
    // that qualifies. Without a loaded advert the answer is None whatever the numbers.
    const std::vector<Case> cases = {
        {true, 0, 0, C::ForNoCredits},    {true, 0, 9, C::ForNoCredits},
        {false, 0, 9, C::None},           {true, 5, 3, C::None},
        {true, 5, 4, C::ForLevelsPlayed}, {true, 5, 5, C::ForLevelsPlayed},
        {false, 5, 4, C::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelManager::InterstitialChoice(c.loaded, c.lives, c.count), c.expected)
            << c.loaded << " " << c.lives << " " << c.count;
}

TEST_F(LevelSelectTest, ChoosingALevelRemembersTheStageAndTheCoinsThenLoadsIt) {
    beforeOpen = [] {
        Store().SetInt(SavedKeys::Total_coins, 321);
        Settings().Reset();
    };
    Open();
    // Set after opening, so that the value found later in collectedCoinsDiff can only come from
    // the click. Choosing a level copies the current coins there, and the next visit measures the
    // winnings against that amount.
    Settings().currency = 321;
    Settings().collectedCoinsDiff = 0;
    Click("LevelButton1");
    EXPECT_TRUE(Find("PanelFadeToBlack")->activeSelf());
    // Shortly after the click the fade is showing but the old scene is still active; the level is
    // loaded only later, which is why the test then waits for it with a time limit.
    host.RunRealSeconds(0.1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), LevelSelectScene::kSceneName);
    EXPECT_EQ(Settings().collectedCoinsDiff, 321);
    EXPECT_EQ(Settings().lastPlayedStage, 1);
    ASSERT_TRUE(host.RunUntil([] { return SceneManager::ActiveSceneName() == "Level1"; }, 10.0));
}

TEST_F(LevelSelectTest, LockedLevelsTakeNoClicks) {
    Open();
    // On a first visit only level 1 is open. The component is clicked directly because the
    // fixture's Click would treat the refusal as a failure, and the wait afterwards would reveal a
    // scene change that came late.
    auto* b = Button(2)->sceneObject()->GetComponent<vx::Button>();
    EXPECT_FALSE(b->Click());
    host.RunRealSeconds(0.5);
    EXPECT_EQ(SceneManager::ActiveSceneName(), LevelSelectScene::kSceneName);
}

// ---------------------------------------------------------------- paging

TEST_F(LevelSelectTest, ArrowsPageOneStageAtATimeAndDoNothingAtTheEnds) {
    Open();
    CanvasButtonManager& screen = Screen_();
    // The click sound's play count shows whether a press was accepted: it must stay the same for a
    // press that is ignored.
    auto* click = Find("CanvasButtonManager")->GetComponent<AudioSource>();
    EXPECT_EQ(screen.stageInScreen, 1);
    EXPECT_EQ(screen.previousSeasonButtonImage->color.a, 0.0f);
    EXPECT_EQ(TextOf("TextStage"), Translate("Stage1"));

    int plays = click->PlayCount();
    screen.LoadPreviousSeason();  // at the first stage: nothing, not even the click
    EXPECT_EQ(click->PlayCount(), plays);
    EXPECT_FALSE(screen.stagePanelIsTweening);
    EXPECT_EQ(screen.stageInScreen, 1);

    // The page number and the title change as soon as the press is accepted, while the panel is
    // still sliding. Code that reads stageInScreen during the slide therefore sees the
    // destination.
    screen.LoadNextSeason();
    EXPECT_TRUE(screen.stagePanelIsTweening);
    EXPECT_EQ(screen.stageInScreen, 2);
    EXPECT_EQ(TextOf("TextStage"), Translate("Stage2"));  // at once, while moving
    plays = click->PlayCount();
    screen.LoadNextSeason();  // while moving: ignored
    screen.LoadPreviousSeason();
    EXPECT_EQ(screen.stageInScreen, 2);
    EXPECT_EQ(click->PlayCount(), plays);
    host.RunRealSeconds(1.2);
    EXPECT_FALSE(screen.stagePanelIsTweening);
    // The holder moves left by one panel width for each stage past the first: one width at stage
    // 2, three at stage 4.
    EXPECT_NEAR(screen.stageHolderPanel->offsetMin().x, -screen.panelWidth, 0.5f);
    EXPECT_NEAR(screen.previousSeasonButtonImage->color.a, 1.0f, 1e-3f);

    for (int s = 3; s <= 4; ++s) {
        screen.LoadNextSeason();
        host.RunRealSeconds(1.2);
        EXPECT_EQ(screen.stageInScreen, s);
    }
    EXPECT_NEAR(screen.nextSeasonButtonImage->color.a, 0.0f, 1e-3f);
    plays = click->PlayCount();
    screen.LoadNextSeason();  // at the last stage
    EXPECT_EQ(click->PlayCount(), plays);
    EXPECT_EQ(screen.stageInScreen, 4);
    EXPECT_NEAR(screen.stageHolderPanel->offsetMin().x, -3 * screen.panelWidth, 0.5f);
}

// Each stage's page is dressed in its levels' look, its sky and its board, and while it is in
// view the music plays that stage's arrangement of the theme.
TEST_F(LevelSelectTest, EachStagePageWearsItsLookAndPlaysItsMusic) {
    // Open creates only the settings, so a test that needs the music player has to create it here,
    // before the scene loads.
    beforeOpen = [] {
        BuildScope build;
        MusicManager::Create();
    };
    Open();
    for (int stage = 1; stage <= 4; ++stage) {
        const std::string n = std::to_string(stage);
        SceneObject* sky = Find("StageSky" + n);
        SceneObject* board = Find("StageBoard" + n);
        ASSERT_TRUE(sky && board) << stage;
        EXPECT_TRUE(sky->transform()->IsChildOf(Find("StagePanel" + n)->transform()));
        const auto* skyImage = sky->GetComponent<Image>();
        const auto* boardImage = board->GetComponent<Image>();
        ASSERT_TRUE(skyImage && skyImage->sprite && boardImage && boardImage->sprite);
        EXPECT_EQ(skyImage->sprite->name, "StageSky" + n);
        EXPECT_EQ(boardImage->sprite->name, "StageDeck" + n);
        // The sky's top row is the stage's colour overhead.
        const StageTheme& theme = StageThemes::ForLevel((stage - 1) * 40 + 1);
        // Reads the third byte of the image's first pixel as blue and scales it from 0-255 to 0-1
        // before comparing. The tolerance of 0.1 allows for shading in the picture.
        const uint8_t* top = &skyImage->sprite->pixels[0];
        EXPECT_NEAR(top[2] / 255.0f, theme.skyDeep.b, 0.1f) << stage;
    }
    CanvasButtonManager& screen = Screen_();
    MusicManager* music = MusicManager::Instance();
    ASSERT_NE(music, nullptr);
    // Goes up and back down, so stages 2 and 3 are entered from both sides and the music has to
    // follow in each direction. The first entry is checked without a move, which covers the page
    // the screen opens on.
    const int pages[] = {1, 2, 3, 4, 3, 2, 1};
    for (size_t i = 0; i < std::size(pages); ++i) {
        if (i > 0) {
            if (pages[i] > pages[i - 1])
                screen.LoadNextSeason();
            else
                screen.LoadPreviousSeason();
            host.RunRealSeconds(1.0);
        }
        ASSERT_EQ(screen.stageInScreen, pages[i]);
        EXPECT_EQ(music->stageTheme(), pages[i]);
        EXPECT_EQ(music->mainMusicTheme->clip->name, MusicManager::MainThemeOf(pages[i]));
    }
}

TEST_F(LevelSelectTest, TheScreenOpensOnTheLastPlayedStage) {
    // The short run shows that the screen starts in place rather than sliding there: after 0.2
    // seconds stage 3 must already sit two panel widths to the left. An arrow is transparent only
    // at the end where it has nowhere to go.
    for (int stage : {1, 2, 3, 4}) {
        TearDown();
        SetUp();
        beforeOpen = [stage] { Settings().lastPlayedStage = stage; };
        Open(0.2);
        CanvasButtonManager& screen = Screen_();
        EXPECT_EQ(screen.stageInScreen, stage);
        EXPECT_NEAR(screen.stageHolderPanel->offsetMin().x, -(stage - 1) * screen.panelWidth, 0.5f);
        EXPECT_EQ(screen.previousSeasonButtonImage->color.a == 0.0f, stage == 1) << stage;
        EXPECT_EQ(screen.nextSeasonButtonImage->color.a == 0.0f, stage == 4) << stage;
        EXPECT_EQ(TextOf("TextStage"), Translate(("Stage" + std::to_string(stage)).c_str()));
    }
}

TEST_F(LevelSelectTest, AllStarsOfStageOneReportTheAchievementEachTimeItComesIntoView) {
    Open();
    const std::string line =
        std::string("ReportProgress ") + GPGSIds::achievement_ace_of_stars_i + " 100";
    EXPECT_EQ(services->CountOf(line), 0);
    // Full marks are set by hand after the screen has opened with none, 3 * 40 = 120 stars for
    // each of the two stages. The report can then come only from stage 1 being paged back into
    // view.
    Settings().totalStarsInStage1 = 3 * Settings().totalLevelsInStage;
    Settings().totalStarsInStage2 = 3 * Settings().totalLevelsInStage;
    CanvasButtonManager& screen = Screen_();
    screen.LoadNextSeason();
    host.RunRealSeconds(1.0);
    EXPECT_EQ(services->CountOf(line), 0);  // stage 2 reports nothing
    // The count has to grow with each return, from 1 to 2, so the screen does not remember that it
    // already reported.
    for (int visit = 1; visit <= 2; ++visit) {
        screen.LoadPreviousSeason();
        host.RunRealSeconds(1.0);
        EXPECT_EQ(services->CountOf(line), visit);
        screen.LoadNextSeason();
        host.RunRealSeconds(1.0);
    }
}

// ---------------------------------------------------------------- hints

TEST_F(LevelSelectTest, ShopHintFollowsTheStepAndTheCoins) {
    struct Case {
        int step, coins;
        bool shown;
    };
    // Each step has its own threshold, and reaching it exactly is enough: 500 coins at step 1,
    // 1500 at step 2, 3000 at step 3. Steps 0 and 4 show no hint even with 99999 coins.
    const std::vector<Case> cases = {{1, 499, false},   {1, 500, true},   {2, 1499, false},
                                     {2, 1500, true},   {3, 2999, false}, {3, 3000, true},
                                     {0, 99999, false}, {4, 99999, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CanvasButtonManager::ShopHintFor(c.step, c.coins), c.shown)
            << c.step << " " << c.coins;

    beforeOpen = [] {
        Store().SetInt(SavedKeys::ShowSkinBuyGlobe, 2);
        Settings().currency = 1500;
        Settings().mustShowSkinBuyGlobe = true;
    };
    Open();
    EXPECT_TRUE(Find("GloboComprarBolas")->activeSelf());
    // Opening the shop both hides the hint and clears the flag that asks for it.
    Click("ShopButton");
    EXPECT_FALSE(Find("GloboComprarBolas")->activeSelf());
    EXPECT_FALSE(Settings().mustShowSkinBuyGlobe);
}

TEST_F(LevelSelectTest, WinningFiveHundredCoinsSinceTheLastLevelBringsTheHintBack) {
    // 700 coins now against 200 remembered at the last level makes exactly 500 won, which raises
    // the flag again although it starts out false. At step 1 the 700 coins also pass the threshold
    // of 500, so the hint is really shown.
    beforeOpen = [] {
        Store().SetInt(SavedKeys::ShowSkinBuyGlobe, 1);
        Settings().mustShowSkinBuyGlobe = false;
        Settings().currency = 700;
        Settings().collectedCoinsDiff = 200;
    };
    Open();
    EXPECT_TRUE(Settings().mustShowSkinBuyGlobe);
    EXPECT_TRUE(Find("GloboComprarBolas")->activeSelf());
}

TEST_F(LevelSelectTest, AddCoinsGlobePopsInOnlyForOneToFourHundredNinetyNineCoins) {
    struct Case {
        int coins;
        bool shown;
    };
    // Tests both sides of each limit: 0 and 500 show nothing, 1 and 499 do.
    for (const Case& c : std::vector<Case>{{0, false}, {1, true}, {499, true}, {500, false}}) {
        TearDown();
        SetUp();
        beforeOpen = [c] { Settings().currency = c.coins; };
        Open(0.5);
        EXPECT_FALSE(Find("GloboAgregarMonedas")->activeSelf()) << c.coins;  // not before 1 s
        host.RunRealSeconds(2.0);
        EXPECT_EQ(Find("GloboAgregarMonedas")->activeSelf(), c.shown) << c.coins;
        if (c.shown) {
            EXPECT_NEAR(Find("GloboAgregarMonedas")->transform()->localScale().x, 1.0f, 0.2f);
        }
    }
}

// ---------------------------------------------------------------- the shop panel

TEST_F(LevelSelectTest, ShopSlidesInOverTheListsAndTheBackKeyClosesItFirst) {
    Open();
    CanvasButtonManager& screen = Screen_();
    BallPurchaseManager& shop = Shop();
    EXPECT_FALSE(shop.sceneObject()->activeSelf());
    Click("ShopButton");
    // The shop counts as active from the click on, while the spinner covers the wait. Only after
    // the slide is the panel in place, with the level lists switched off behind it.
    EXPECT_TRUE(screen.isShopActive);
    EXPECT_TRUE(Find("Spinner")->activeSelf());
    host.RunRealSeconds(1.3);
    EXPECT_TRUE(shop.sceneObject()->activeSelf());
    EXPECT_NEAR(shop.transform()->localPosition().y, 0.0f, 1.0f);
    EXPECT_FALSE(Find("LevelScrollCanvas")->activeSelf());
    EXPECT_FALSE(Find("Spinner")->activeSelf());

    PressBack();
    EXPECT_TRUE(screen.isShopActive);  // until it has slid out
    host.RunRealSeconds(0.8);
    EXPECT_FALSE(screen.isShopActive);
    EXPECT_FALSE(shop.sceneObject()->activeSelf());
    EXPECT_TRUE(Find("LevelScrollCanvas")->activeSelf());
    EXPECT_EQ(SceneManager::ActiveSceneName(), LevelSelectScene::kSceneName);

    // With the shop closed the back key leaves for the start menu.
    Settings().isInitializing = false;
    PressBack();
    EXPECT_TRUE(Settings().isInitializing);
    EXPECT_TRUE(Find("PanelFadeToBlack")->activeSelf());
}

TEST_F(LevelSelectTest, BackKeyIsLeftToAnOpenMessageBox) {
    Open();
    // Only the flag is raised, with no real box opened; that is enough for the screen to leave the
    // key alone.
    Settings().isShowingErrorMsg = true;
    Settings().isInitializing = false;
    PressBack();
    host.RunRealSeconds(0.5);
    EXPECT_FALSE(Settings().isInitializing);
    EXPECT_FALSE(Find("PanelFadeToBlack")->activeSelf());
}

TEST_F(LevelSelectTest, ClosingTheShopWhileItOpensStopsTheOpening) {
    Open();
    Click("ShopButton");
    host.RunRealSeconds(0.1);  // the panel is not even shown yet
    PressBack();
    // Waits longer than the 1.3 seconds that the test above allows for a complete opening. An
    // opening step still pending after the close would show the panel within that time.
    host.RunRealSeconds(1.5);
    EXPECT_FALSE(Screen_().isShopActive);
    EXPECT_FALSE(Shop().sceneObject()->activeSelf());
    EXPECT_TRUE(Find("LevelScrollCanvas")->activeSelf());
}

// ---------------------------------------------------------------- the ball list

std::vector<int> ListedOrder(const BallPurchaseManager& shop) {
    std::vector<int> order;
    for (const auto& r : shop.orderedButtons) {
        // The catalogue index is taken from the object's name, so BallButton12 gives 12. This
        // depends on the list naming its buttons by catalogue index and not by their place in the
        // list.
        const std::string& name = r->sceneObject()->name();
        order.push_back(std::stoi(name.substr(std::string("BallButton").size())));
    }
    return order;
}

// Owned balls first, then by multiplier, ties in catalogue order: worked out here from the
// catalogue the way a player would sort the list by hand.
std::vector<int> ExpectedOrder(const BallTypes& balls, std::int64_t mask) {
    std::vector<int> owned, forSale;
    for (const BallType& b : balls)
        (BallPurchaseManager::Owns(mask, b.index) ? owned : forSale).push_back(b.index);
    auto byMultiplier = [&](std::vector<int>& v) {
        std::vector<int> out;
        // Goes through the multipliers in rising order and picks the matching balls in the order
        // they arrived, so ties keep catalogue order. Balls 0, 1 and 2 with multipliers 2, 1 and 2
        // come out as 1, 0, 2. A multiplier above 100 would be dropped here, so the limit must
        // cover the catalogue.
        for (int m = 0; m <= 100; ++m)
            for (int i : v)
                if (balls[i].multiplier == m) out.push_back(i);
        v = out;
    };
    byMultiplier(owned);
    byMultiplier(forSale);
    owned.insert(owned.end(), forSale.begin(), forSale.end());
    return owned;
}

TEST_F(LevelSelectTest, FreshShopOwnsBallZeroAndListsEveryBallOnce) {
    Open();
    BallPurchaseManager& shop = Shop();
    const BallTypes& balls = BallCatalogue::Shipped().balls;
    ASSERT_EQ(shop.BallTypeList.size(), balls.size());
    EXPECT_EQ(Settings().ballMaterial.size(), balls.size());
    // Ownership is a bit mask with one bit for each catalogue index; the value 1 has only bit 0
    // set, which is ball 0.
    EXPECT_EQ(Settings().skinAvailabilityLong, 1);
    EXPECT_EQ(ListedOrder(shop), ExpectedOrder(balls, 1));
    EXPECT_EQ(Settings().powerUpMultiplier, balls[0].multiplier);
    EXPECT_FLOAT_EQ(Settings().slowMotionTimeOut, balls[0].slowDownTimeOut);
    // The chosen ball wears the check mark and the selected colour; a ball for sale its lock.
    auto* first = Find("BallButton0")->GetComponent<BallPurchaseButton>();
    EXPECT_TRUE(first->selectedCheckmark->activeSelf());
    EXPECT_FALSE(first->lockImage->activeSelf());
    EXPECT_EQ(Find("BallButton0")->GetComponent<vx::Button>()->colors.normalColor,
              first->selectedColor);
    auto* second = Find("BallButton1")->GetComponent<BallPurchaseButton>();
    EXPECT_TRUE(second->lockImage->activeSelf());
    EXPECT_TRUE(second->priceTextObject->activeSelf());
    EXPECT_EQ(second->priceText->text(), std::to_string(balls[1].price));
    EXPECT_EQ(second->btnMultiplierText->text(), std::to_string(balls[1].multiplier) + "x");
    EXPECT_EQ(Find("BallButton1")->GetComponent<vx::Button>()->colors.normalColor,
              second->disabledColor);
}

TEST_F(LevelSelectTest, SpecialLabelMarksPositionsTwentyOneToFiftyTwo) {
    Open();
    host.RunFrames(2);  // destroyed labels are gone at the end of the frame
    // Picks the indices just inside and just outside both ends of the range: 21 and 52 carry the
    // label, 20 and 53 do not. The label reference turns false once its object has been destroyed,
    // so the cast tells whether it still exists.
    for (int i : {0, 20, 21, 36, 52, 53, 63}) {
        auto* b = Find("BallButton" + std::to_string(i))->GetComponent<BallPurchaseButton>();
        EXPECT_EQ(static_cast<bool>(b->specialLabel), i >= 21 && i <= 52) << i;
    }
}

TEST_F(LevelSelectTest, BallWithoutSlowMotionShowsNoSeconds) {
    Open();
    BallPurchaseManager& shop = Shop();
    // The shipped values are replaced in the shop's own list, and FillList then builds the buttons
    // from them. A time of 0 must remove the seconds text entirely, while 8.5 reads "8.5s". The
    // frames afterwards let destroyed objects disappear before the buttons are looked up.
    shop.BallTypeList[3].slowDownTimeOut = 0.0f;
    shop.BallTypeList[4].slowDownTimeOut = 8.5f;
    shop.FillList();
    host.RunFrames(2);
    auto* none = Find("BallButton3")->GetComponent<BallPurchaseButton>();
    auto* some = Find("BallButton4")->GetComponent<BallPurchaseButton>();
    EXPECT_FALSE(none->SlowDownTimeText);
    ASSERT_TRUE(some->SlowDownTimeText);
    EXPECT_EQ(some->SlowDownTimeText->text(), "8.5s");
}

TEST_F(LevelSelectTest, ChoosingAnOwnedBallChangesItsValuesAndSavesOnlyTheIndex) {
    const BallTypes& balls = BallCatalogue::Shipped().balls;
    beforeOpen = [] {
        // Bits 0 and 12 make balls 0 and 12 owned. The 77 coins are there to show that choosing an
        // owned ball costs nothing.
        Settings().skinAvailabilityLong = 1 | (1 << 12);
        Settings().currency = 77;
    };
    Open();
    Click("ShopButton");
    host.RunRealSeconds(1.5);
    Click("BallButton12");
    EXPECT_EQ(Settings().currentSkinIndex, 12);
    EXPECT_EQ(Settings().powerUpMultiplier, balls[12].multiplier);
    EXPECT_FLOAT_EQ(Settings().slowMotionTimeOut, balls[12].slowDownTimeOut);
    EXPECT_EQ(Settings().currency, 77);
    EXPECT_EQ(Store().GetInt(SavedKeys::PlayerMaterial), 12);
    auto* chosen = Find("BallButton12")->GetComponent<BallPurchaseButton>();
    auto* before = Find("BallButton0")->GetComponent<BallPurchaseButton>();
    EXPECT_TRUE(chosen->selectedCheckmark->activeSelf());
    EXPECT_FALSE(before->selectedCheckmark->activeSelf());
    // The ball chosen before goes back to the colour of an owned ball, not to the one used for
    // balls still for sale.
    EXPECT_EQ(Find("BallButton0")->GetComponent<vx::Button>()->colors.normalColor,
              before->enabledColor);
    EXPECT_EQ(Find("SphereIcon")->GetComponent<SphereImage>()->material,
              Settings().ballMaterial[12]);
    // Choosing it again changes nothing but saves once more.
    Click("BallButton12");
    EXPECT_TRUE(chosen->selectedCheckmark->activeSelf());
    EXPECT_EQ(Settings().currentSkinIndex, 12);
}

TEST_F(LevelSelectTest, BallsBeyondTheListsMiddleAreNotDrawn) {
    Open();
    Click("ShopButton");
    host.RunRealSeconds(1.5);
    auto* top = Find("BallButton0")->GetComponent<BallPurchaseButton>();
    // Taken from the sorted list, because the ball at the bottom is decided by ownership and
    // multiplier and need not have the highest index.
    auto* last = Shop().orderedButtons.back()->sceneObject()->GetComponent<BallPurchaseButton>();
    EXPECT_FALSE(top->isOutside);
    EXPECT_TRUE(top->ballSphere->activeSelf());
    EXPECT_TRUE(last->isOutside);
    EXPECT_FALSE(last->ballSphere->activeSelf());
    // Rejects a wildly negative or not-a-number height, which could otherwise slip past or confuse
    // the check that the ball lies below the visible range.
    EXPECT_GT(last->WorldHeight(), -1e9f);
    EXPECT_LT(last->WorldHeight(), -BallPurchaseButton::kVisibleHeight);
}

// ---------------------------------------------------------------- buying

TEST_F(LevelSelectTest, ExactlyThePriceAsksAndBuysOneCoinLessRefuses) {
    const BallTypes& balls = BallCatalogue::Shipped().balls;
    const int price = balls[22].price;
    // The pair of amounts pins the comparison: one coin less is refused, while exactly the price
    // is accepted and leaves 0.
    for (int coins : {price - 1, price}) {
        TearDown();
        SetUp();
        beforeOpen = [coins] {
            Settings().currency = coins;
            // Starts the shop hint at step 1 and the spending total at 40, so the checks after the
            // purchase can tell an update from a first write.
            Store().SetInt(SavedKeys::ShowSkinBuyGlobe, 1);
            Store().SetInt(SavedKeys::TotalSpentCoins, 40);
        };
        Open();
        Click("ShopButton");
        host.RunRealSeconds(1.5);
        ModalPanel* question = ModalPanel::Instance();
        ASSERT_NE(question, nullptr);
        Click("BallButton22");
        host.RunRealSeconds(0.6);
        // A refusal shows the message box and plays the error sound without ever asking the
        // question, and neither coins nor ownership change.
        if (coins < price) {
            EXPECT_FALSE(question->isShowingModalPanel);
            EXPECT_TRUE(Settings().isShowingErrorMsg);
            EXPECT_NE(MessageBoxText().find(Translate("NotEnoughCoins")), std::string::npos)
                << MessageBoxText();
            EXPECT_EQ(Shop().audioSource->LastOneShotName(), "error");
            EXPECT_EQ(Settings().currency, coins);
            EXPECT_FALSE(BallPurchaseManager::Owns(Settings().skinAvailabilityLong, 22));
            continue;
        }
        ASSERT_TRUE(question->isShowingModalPanel);
        EXPECT_EQ(question->question->text(),
                  BallPurchaseManager::PurchaseQuestion(price, balls[22].multiplier,
                                                        balls[22].slowDownTimeOut));
        ASSERT_TRUE(question->yesButton->Click());
        host.RunRealSeconds(1.5);
        EXPECT_EQ(Settings().currency, 0);
        EXPECT_EQ(Store().GetInt(SavedKeys::Total_coins), 0);
        // The price is added to what was spent before, not stored in its place.
        EXPECT_EQ(Store().GetInt(SavedKeys::TotalSpentCoins), 40 + price);
        EXPECT_EQ(Settings().currentSkinIndex, 22);
        EXPECT_EQ(Store().GetInt(SavedKeys::PlayerMaterial), 22);
        // The mask is saved as decimal text. Bit 0 for the first ball and bit 22 for the new one
        // give 1 + 4194304 = 4194305.
        EXPECT_EQ(Store().GetString(SavedKeys::SkinAvailabilityLong),
                  std::to_string(1 | (1 << 22)));
        EXPECT_EQ(Settings().powerUpMultiplier, balls[22].multiplier);
        // A purchase of 500 coins or more moves the hint from step 1 to step 2; a cheaper one
        // leaves it. The expectation follows the catalogue price, so it holds on either side of
        // that limit.
        EXPECT_EQ(Store().GetInt(SavedKeys::ShowSkinBuyGlobe), price >= 500 ? 2 : 1);
        // The list is sorted again with the new mask, which moves ball 22 from the balls for sale
        // into the owned group.
        EXPECT_EQ(ListedOrder(Shop()), ExpectedOrder(balls, Settings().skinAvailabilityLong));
        auto* bought = Find("BallButton22")->GetComponent<BallPurchaseButton>();
        EXPECT_TRUE(bought->selectedCheckmark->activeSelf());
        EXPECT_FALSE(bought->lockImage->activeSelf());
        // One purchase advances all four ball achievements by a single step each.
        for (const char* id :
             {GPGSIds::achievement_ball_collector, GPGSIds::achievement_passion_for_balls,
              GPGSIds::achievement_love_for_balls, GPGSIds::achievement_crazy_for_balls})
            EXPECT_TRUE(services->Called(std::string("IncrementAchievement ") + id + " 1")) << id;
        // The shop's counter runs down to the new total.
        EXPECT_EQ(TextOf("GlobalCoinsText2"), "0");
    }
}

TEST_F(LevelSelectTest, SayingNoToThePurchaseChangesNothing) {
    const BallTypes& balls = BallCatalogue::Shipped().balls;
    // Exactly enough coins, so nothing but the answer no can stop the purchase.
    beforeOpen = [&] { Settings().currency = balls[5].price; };
    Open();
    Click("ShopButton");
    host.RunRealSeconds(1.5);
    Click("BallButton5");
    host.RunRealSeconds(0.6);
    ModalPanel* question = ModalPanel::Instance();
    ASSERT_TRUE(question->isShowingModalPanel);
    ASSERT_TRUE(question->noButton->Click());
    host.RunRealSeconds(1.0);
    EXPECT_EQ(Settings().currency, balls[5].price);
    EXPECT_EQ(Settings().skinAvailabilityLong, 1);
    EXPECT_EQ(Settings().currentSkinIndex, 0);
}

// ---------------------------------------------------------------- adverts

TEST_F(LevelSelectTest, WatchingTheVideoGivesFiveHundredCoinsSavedAtOnce) {
    ads::AdScript::SetVideoEnd(ads::AdKind::Rewarded, ads::VideoEnd::Watch);
    beforeOpen = [] {
        // The reward of 500 on top of 120 gives the 620 expected below. The level count starts at
        // 3 so that its return to 0 can be seen: a watched video also restarts the count towards
        // the next interstitial.
        Settings().currency = 120;
        Settings().levelCountToShowAd = 3;
    };
    // Longer than the default run, because the hint to add coins does not appear within the first
    // second and has to be up before the test can see the question hide it.
    Open(2.5);
    EXPECT_TRUE(Find("GloboAgregarMonedas")->activeSelf());
    Click("AddCoinsBtn1");
    host.RunRealSeconds(0.6);
    ModalPanel* question = ModalPanel::Instance();
    ASSERT_TRUE(question->isShowingModalPanel);
    EXPECT_EQ(question->question->text(), Translate("GetMoreCoinsWatchingVideo"));
    EXPECT_FALSE(Find("GloboAgregarMonedas")->activeSelf());
    ASSERT_TRUE(question->yesButton->Click());
    // Waits on the stored total rather than on the settings, which proves the coins are saved
    // without leaving the screen.
    ASSERT_TRUE(host.RunUntil([] { return Store().GetInt(SavedKeys::Total_coins) == 620; }, 30.0));
    EXPECT_EQ(Settings().currency, 620);
    EXPECT_EQ(Settings().levelCountToShowAd, 0);
    EXPECT_FALSE(Find("AddCoinsBtn1")->activeSelf());
    EXPECT_FALSE(Find("AddCoinsBtn2")->activeSelf());
    EXPECT_NE(Find("SkinBuyCanvas")->FindChild("CoinRainParticles"), nullptr);
    host.RunRealSeconds(1.5);
    EXPECT_EQ(TextOf("GlobalCoinsText1"), "620");
    // Another video in the same visit grants nothing more.
    ads::RewardedVideo::Instance().Show();
    host.RunRealSeconds(8.0);
    EXPECT_EQ(Settings().currency, 620);
}

TEST_F(LevelSelectTest, NoVideoToShowSaysSoAndAsksForAnother) {
    // Has to come before Open, which starts the advert services; SetUp had scripted the load to
    // succeed.
    ads::AdScript::SetLoads(ads::AdKind::Rewarded, false);
    beforeOpen = [] { Settings().currency = 120; };
    Open();
    Screen_().ShowAdMobRewardedVideo();
    host.RunRealSeconds(0.5);
    EXPECT_TRUE(Settings().isShowingErrorMsg);
    EXPECT_NE(MessageBoxText().find(Translate("NetworkError")), std::string::npos)
        << MessageBoxText();
    EXPECT_EQ(Settings().currency, 120);
    EXPECT_TRUE(Find("AddCoinsBtn1")->activeSelf());
}

TEST_F(LevelSelectTest, InterstitialBeforeALevelFollowsCreditsAndLevelsPlayed) {
    struct Case {
        int lives, count;
        bool shown;
        int livesAfter;
        const char* line;
    };
    // With no lives the advert comes at once and one life is granted, 0 to 1. With 5 lives the
    // count decides: 3 is too few and 4 is enough, even though the logged text says "> 4". The log
    // lines are matched word for word, so changing them in the screen breaks this test.
    const std::vector<Case> cases = {
        {0, 0, true, 1, "Mostrando intersticial por: CREDITOS = 0"},
        {5, 3, false, 5, "NO SE PUDO MOSTRAR EL ANUNCIO INTERSTICIAL"},
        {5, 4, true, 5, "Mostrando intersticial por: NIVELES JUGADOS > 4"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Open();
        Settings().lives = c.lives;
        Settings().levelCountToShowAd = c.count;
        // Drops what opening the screen logged, so the line searched for below can only come from
        // the click.
        log.Clear();
        Click("LevelButton1");
        host.RunFrames(2);
        EXPECT_EQ(ads::Advertising::IsFullScreenShowing(), c.shown) << c.lives << " " << c.count;
        EXPECT_EQ(Settings().lives, c.livesAfter);
        EXPECT_NE(log.Text().find(c.line), std::string::npos) << log.Text();
    }
}

TEST_F(LevelSelectTest, NewStageIsAnnouncedOnceWithTheSuccessSound) {
    beforeOpen = [] { Settings().newStageUnlocked = true; };
    Open();
    // The screen clears the flag when it shows the message, which keeps a later visit from
    // announcing the same stage again.
    EXPECT_FALSE(Settings().newStageUnlocked);
    EXPECT_TRUE(Settings().isShowingErrorMsg);
    EXPECT_NE(MessageBoxText().find(Translate("NewStageUnlocked")), std::string::npos)
        << MessageBoxText();
    auto sources = Find("LevelManagerStage1")->GetComponents<AudioSource>();
    bool played = false;
    // The object has more than one audio source, and the sound may come from any of them, so the
    // results are gathered over the whole list.
    for (AudioSource* a : sources) played |= a->LastOneShotName() == "success";
    EXPECT_TRUE(played);
}

TEST_F(LevelSelectTest, ReturningFromALevelResumesTheMenuMusicWhenMusicIsOn) {
    struct Case {
        bool musicOn, fromLevel, playing;
    };
    // Resuming needs both conditions: music switched on and a return from a level. Each of the
    // other two cases lacks one of them, and the theme stays silent.
    for (const Case& c :
         std::vector<Case>{{true, true, true}, {false, true, false}, {true, false, false}}) {
        TearDown();
        SetUp();
        beforeOpen = [&] {
            {
                BuildScope build;
                MusicManager::Create();
            }
            host.RunRealSeconds(1.0);  // the player started its theme; the level stopped it
            // Stopped by hand so that a playing theme at the end can only be the work of the
            // screen.
            MusicManager::Instance()->mainMusicTheme->Stop();
            Settings().isMusicEnabled = c.musicOn;
            Settings().comeFromLevel = c.fromLevel;
        };
        Open(0.2);
        MusicManager* music = MusicManager::Instance();
        ASSERT_NE(music, nullptr);
        // The volume is 0.5 and the flag for coming from a level is cleared in each case, whether
        // or not the music resumes.
        EXPECT_FLOAT_EQ(music->mainMusicTheme->volume, 0.5f);
        EXPECT_EQ(music->mainMusicTheme->isPlaying(), c.playing) << c.musicOn << " " << c.fromLevel;
        EXPECT_FALSE(Settings().comeFromLevel);
    }
}

}  // namespace
