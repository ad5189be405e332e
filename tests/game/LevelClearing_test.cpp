// Clearing a level: stars, bonuses, records and unlocks saved from preset keys, the cleared
// panel's texts, statistics and game-service reports, the double-coins video and the rate-us
// question. A clear killed part way is ClearKill_test.cpp.

#include <optional>
#include <string>
#include <vector>

#include "LevelFixture.h"
#include "level/LevelRules.h"
#include "platform/ads/AdScript.h"
#include "platform/ads/Advertising.h"
#include "platform/ads/VideoAds.h"
#include "platform/core/Application.h"
#include "platform/gameservices/FakeGameServices.h"
#include "platform/store/AppStore.h"
#include "services/GPGSIds.h"
#include "settings/SavedKeys.h"

using namespace vx;
using testlevel::LevelFixture;

namespace {

class LevelClearing : public LevelFixture {
protected:
    // The base fixture comes first here and last in TearDown, so the fake services are put in
    // place and taken away while the level fixture is still set up.
    void SetUp() override {
        LevelFixture::SetUp();
        services = FakeGameServices::Install();
    }
    void TearDown() override {
        // The instance is global, so it is detached here or the next test would still report to
        // this one's fake.
        GameServices::SetInstance(nullptr);
        std::string why;
        // The ad script is set through static calls and would outlive the test. The double-coins
        // test changes loads and video endings, so the mode is put back after each test. The
        // reason text is required by the call and is not read.
        ads::AdScript::ApplyMode("fill", why);
        LevelFixture::TearDown();
    }

    // Sets up the attempt as if played, then clears it at once.
    void Attempt(int coins, int totalCoins, float seconds) {
        // This sets the counters and nothing more: the caller ends the attempt with PasaNivel and
        // may change fields in between, as ClearedPanelTexts does with the clock. It has to come
        // after StartPlaying, because it writes to the level held by the fixture.
        lv.level->conteoMonedas = coins;
        lv.level->totalCoins = totalCoins;
        lv.level->playedSeconds = seconds;
        // The on-screen clock gets the same seconds as the played time, with no carry into minutes
        // or hours.
        lv.level->secondsCount = seconds;
    }

    FakeGameServices* services = nullptr;
};

// --------------------------------------------------------------- stars

TEST_F(LevelClearing, StarTable) {
    struct Case {
        int coins, totalCoins, seconds, maxTime, stars;
    };
    // The rows sit on both sides of each limit. With 30 coins, 10 is exactly a third and gives one
    // star, while 11 gives two. Two thirds, 20 coins, gives three stars if the time goal is met.
    // The goal itself still counts: 60 of 60 seconds gives three stars, 61 gives two.
    const Case cases[] = {
        {0, 30, 10, 60, 0},
        {1, 30, 10, 60, 1},
        {10, 30, 10, 60, 1},
        {11, 30, 10, 60, 2},
        {19, 30, 10, 60, 2},
        {20, 30, 60, 60, 3},
        {30, 30, 10, 60, 3},
        {20, 30, 61, 60, 2},
        // Time alone never gives a star; fewer than three coins: any coin gives two or three.
        {0, 30, 1, 60, 0},
        {1, 2, 10, 60, 3},
        {1, 2, 90, 60, 2},
        {0, 2, 10, 60, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelRules::StarScore(c.coins, c.totalCoins, c.seconds, c.maxTime), c.stars)
            << c.coins << " of " << c.totalCoins << " in " << c.seconds << " s";
}

TEST_F(LevelClearing, StarsShownAndTheWinJingleTimedByStars) {
    struct Case {
        int coins;
        bool shown[3];
        bool decoration;
        // Counted from the clear. Zero means that the jingle has to be the last clip played as
        // soon as PasaNivel returns, with no time run.
        double jingleAfter;  // game seconds
    };
    const Case cases[] = {
        {0, {false, false, false}, false, 0.0},
        {5, {true, false, false}, false, 1.1},
        {15, {true, true, false}, false, 1.65},
        {25, {true, true, true}, true, 3.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        StartPlaying();
        lv.level->youWinAudio = MakeClip("youwin", 1.0f);
        // Ten seconds is well inside this goal, so the coins alone decide the stars: 5, 15 and 25
        // of 30 give one, two and three.
        Settings().maxTimeFor3Stars = 60;
        Attempt(c.coins, 30, 10.0f);
        // Switched off beforehand, so that finding it active afterwards proves that the clear
        // turned it on.
        lv.panelLevelCleared->transform()->GetChild(0)->sceneObject()->SetActive(false);
        // Taken before the clear, so that the check below notices any clip played on this source
        // ahead of the jingle.
        const int jingles = lv.fxSource->OneShotCount();
        lv.level->PasaNivel();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(lv.stars[i]->activeSelf(), c.shown[i]) << i;
        EXPECT_EQ(lv.panelLevelCleared->transform()->GetChild(0)->sceneObject()->activeSelf(),
                  c.decoration);
        if (c.jingleAfter > 0) {
            // Brackets the delay within a twentieth of a second either way. For one star, 1.1, the
            // clock runs to 1.05 with no new clip, then to 1.15, by when the jingle must have
            // played.
            host.RunGameSeconds(c.jingleAfter - 0.05);
            EXPECT_EQ(lv.fxSource->OneShotCount(), jingles);
            host.RunGameSeconds(0.1);
        }
        EXPECT_EQ(lv.fxSource->LastOneShotName(), "youwin");
    }
}

// --------------------------------------------------------------- what a clear saves

struct Key {
    // One key to look up in the store after the clear.
    std::string name;
    std::optional<int> value;  // nullopt: must not exist
};

// One row of the save test: what the store and the stage total hold before the level starts, how
// the attempt went, and what the clear must pay, save and unlock.
struct SaveCase {
    const char* name;
    int level, stage;
    // Written to an otherwise empty store before the level starts, so a row without presets is a
    // first clear.
    std::vector<std::pair<std::string, int>> preset;
    int stageStars;  // the stage's total when the level started
    int coins, totalCoins, seconds, maxTime;
    // Each bonus is either zero or the coins of the attempt once more. The coin bonus needs more
    // coins than the record, so 25 against a saved 25 pays nothing. The time bonus needs three
    // stars and a time under the saved best, or under the time goal on a first clear.
    int stars, coinBonus, timeBonus;
    // Only the keys that matter to the row are listed; others may exist without failing it.
    std::vector<Key> expect;
    bool newStage;
    int lastPlayedStage;  // GlobalSettings' after the clear
};

// Two rules are easy to miss in the rows. A first clear below three stars saves the time goal as
// the best time, 60 and not the 30 seconds played, so a later three-star run can still beat it.
// And a clear that opens stage 2 writes level 41 and stage 2's key in place of its own stage's
// progress: level 12 then leaves level 13 locked.
TEST_F(LevelClearing, ClearSavesRecordsBonusesAndUnlocks) {
    using SavedKeys::Level;
    using SavedKeys::LevelBestTime;
    using SavedKeys::LevelHiscore;
    using SavedKeys::LevelStars;
    const std::string stage1 = SavedKeys::LastUnlockedLevelStage(1);
    const std::string stage2 = SavedKeys::LastUnlockedLevelStage(2);
    const std::string stage4 = SavedKeys::LastUnlockedLevelStage(4);
    // clang-format off
    const SaveCase cases[] = {
        {"first clear, 12 coins, one star", 1, 1, {}, 0, 12, 40, 30, 60, 1, 12, 0,
         {{LevelHiscore(1), 12}, {LevelBestTime(1), 60}, {LevelStars(1), 1}, {Level(2), 1},
          {stage1, 2}, {"LastPlayedStage", 1}},
         false, 1},
        {"first clear without coins", 1, 1, {}, 0, 0, 30, 30, 60, 0, 0, 0,
         {{LevelHiscore(1), 0}, {LevelBestTime(1), 60}, {LevelStars(1), std::nullopt},
          {Level(2), 1}},
         false, 1},
        {"replay under the record keeps it and the stars", 3, 1,
         {{LevelHiscore(3), 20}, {LevelBestTime(3), 40}, {LevelStars(3), 3}}, 0, 10, 30, 30,
         60, 1, 0, 0, {{LevelHiscore(3), 20}, {LevelBestTime(3), 40}, {LevelStars(3), 3}},
         false, 1},
        {"three stars slower than the best time", 3, 1,
         {{LevelHiscore(3), 25}, {LevelBestTime(3), 20}, {LevelStars(3), 3}}, 0, 25, 30, 40,
         60, 3, 0, 0, {{LevelBestTime(3), 20}}, false, 1},
        {"three stars faster than the time goal saved at the first clear", 3, 1,
         {{LevelHiscore(3), 25}, {LevelBestTime(3), 60}, {LevelStars(3), 2}}, 0, 25, 30, 30,
         60, 3, 0, 25, {{LevelBestTime(3), 30}, {LevelStars(3), 3}}, false, 1},
        {"record and best time pay the coins three times", 5, 1, {}, 0, 21, 30, 50, 60, 3, 21,
         21, {{LevelHiscore(5), 21}, {LevelBestTime(5), 50}, {LevelStars(5), 3}}, false, 1},
        {"level 40 with enough stars opens stage 2", 40, 1, {}, 98, 25, 30, 10, 60, 3, 25, 25,
         {{Level(41), 1}, {stage2, 41}, {"LastPlayedStage", 2}, {stage1, std::nullopt}},
         true, 2},
        {"level 40 replaced stars fall short", 40, 1, {{LevelStars(40), 3}}, 100, 5, 30, 10, 60,
         1, 5, 0, {{Level(41), std::nullopt}, {stage1, 40}, {"LastPlayedStage", 1}}, false, 1},
        {"level 40 with stage 2 open already", 40, 1, {{Level(41), 1}}, 120, 25, 30, 10, 60, 3,
         25, 25, {{stage1, 40}, {stage2, std::nullopt}}, false, 1},
        {"level 12 opens stage 2 once level 40 has a star", 12, 1, {{LevelStars(40), 1}}, 99,
         25, 30, 10, 60, 3, 25, 25,
         {{Level(41), 1}, {stage2, 41}, {Level(13), std::nullopt}, {"LastPlayedStage", 2}},
         true, 2},
        {"level 12 without a star on level 40 opens the next level", 12, 1, {}, 99, 25, 30, 10,
         60, 3, 25, 25, {{Level(41), std::nullopt}, {Level(13), 1}, {stage1, 13}}, false, 1},
        {"level 160 unlocks nothing", 160, 4, {{"LastPlayedStage", 3}}, 200, 25, 30, 10, 60, 3,
         25, 25, {{Level(161), std::nullopt}, {stage4, std::nullopt}, {"LastPlayedStage", 3}},
         false, 4},
        {"stage 4 opens only its next level", 150, 4, {}, 300, 25, 30, 10, 60, 3, 25, 25,
         {{Level(151), 1}, {stage4, 151}, {"LastUnlockedLevelStage5", std::nullopt},
          {"LastPlayedStage", 4}},
         false, 4},
    };
    // clang-format on
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share one store. Without this, keys saved by an earlier row would break the checks
        // that a key must not exist, and the played-levels count of 1.
        Store().DeleteAll();
        for (const auto& [key, value] : c.preset) Store().SetInt(key, value);
        Store().SetInt(SavedKeys::LevelMaxTimeFor3Stars(c.level), c.maxTime);
        // A round starting sum that differs from zero, so that the checks below show the clear
        // adding to the coins held and not replacing them.
        Settings().currency = 1000;
        Settings().newStageUnlocked = false;
        // Stages count from 1 and the array from 0, hence the index less one. The pointers are
        // read again after the clear, so the settings object has to stay the same one through
        // StartPlaying.
        int* stageStars[] = {&Settings().totalStarsInStage1, &Settings().totalStarsInStage2,
                             &Settings().totalStarsInStage3, &Settings().totalStarsInStage4};
        *stageStars[c.stage - 1] = c.stageStars;
        StartPlaying("Level" + std::to_string(c.level), c.stage);
        // The extra half second shows that fractions are dropped on saving: 50.5 seconds played is
        // stored as 50, both as played time and as best time.
        Attempt(c.coins, c.totalCoins, c.seconds + 0.5f);
        lv.level->PasaNivel();

        EXPECT_EQ(lv.level->starScore, c.stars);
        EXPECT_EQ(lv.level->bestScoreBonus, c.coinBonus);
        EXPECT_EQ(lv.level->bestTimeBonus, c.timeBonus);
        // For example, 21 coins with both bonuses earn 63, which takes the currency from 1000 to
        // 1063.
        const int earned = c.coins + c.coinBonus + c.timeBonus;
        EXPECT_EQ(Settings().currency, 1000 + earned);
        EXPECT_EQ(Store().GetInt(SavedKeys::Total_coins), 1000 + earned);
        EXPECT_EQ(Store().GetInt(SavedKeys::TotalCollectedCoins), earned);
        EXPECT_EQ(Store().GetInt(SavedKeys::PlayedTime), c.seconds);
        EXPECT_EQ(Store().GetInt(SavedKeys::TotalPlayedLevelsCount), 1);
        // The running total grows by the stars of this clear, but the unlock discounts the stars
        // being replaced. In the row with 100 stars and three already on level 40, one new star
        // brings this total to 101 and stage 2 stays shut, while 98 plus three fresh stars, also
        // 101, opens it.
        EXPECT_EQ(*stageStars[c.stage - 1], c.stageStars + c.stars);
        for (const Key& k : c.expect) {
            SCOPED_TRACE(k.name);
            // Presence is checked apart from the value, so a key that was never written cannot
            // pass as a saved zero, as in the coin record of the clear without coins.
            EXPECT_EQ(Store().HasKey(k.name), k.value.has_value());
            if (k.value) {
                EXPECT_EQ(Store().GetInt(k.name), *k.value);
            }
        }
        EXPECT_EQ(Settings().newStageUnlocked, c.newStage);
        // The setting and the saved key of the same name can differ: after level 160 the setting
        // is 4 while the store keeps its preset 3.
        EXPECT_EQ(Settings().lastPlayedStage, c.lastPlayedStage);
        EXPECT_EQ(lv.hiScoreText->activeSelf(), c.coinBonus > 0);
        EXPECT_EQ(lv.level->bestTimeMsg->activeSelf(), c.timeBonus > 0);
        // Saving runs once per level.
        lv.level->PasaNivel();
        // The second call must leave the currency alone; without a guard the coins would be paid
        // again.
        EXPECT_EQ(Settings().currency, 1000 + earned);
    }
}

TEST_F(LevelClearing, ClearedPanelTexts) {
    struct Case {
        int hours, minutes;
        float seconds;
        const char* time;
    };
    // Leading units that are zero are left out, the rest are padded to two digits, and the seconds
    // are cut and not rounded: 7.9 shows as 07s.
    const Case cases[] = {
        {0, 0, 7.9f, "Your time: 07s"},
        {0, 5, 9.0f, "Your time: 05m09s"},
        {1, 2, 3.5f, "Your time: 01h02m03s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        Store().DeleteAll();
        Store().SetInt(SavedKeys::LevelMaxTimeFor3Stars(1), 45);
        StartPlaying();
        Attempt(12, 40, 30.0f);
        // Overwrites the clock that Attempt has just set, so these lines must follow it. The
        // played time stays at 30 seconds, which keeps the shown clock and the time used for
        // records apart.
        lv.level->hourCount = c.hours;
        lv.level->minuteCount = c.minutes;
        lv.level->secondsCount = c.seconds;
        lv.level->PasaNivel();
        EXPECT_EQ(lv.level->textoTiempoDeJuego->text(), c.time);
    }
    EXPECT_EQ(Label("TextLevelCleared")->text(), "Level 1 cleared!");
    // 12 of 40 coins is under a third and gives one star, so the 30 seconds set no time record and
    // the goal of 45 is shown as the best time.
    EXPECT_EQ(lv.level->textoBestTime->text(), "Best time: 45s");
    EXPECT_EQ(lv.level->texto3StarGoal->text(), "Coin record: 12");
    // Coins, record bonus, time bonus, video bonus, a gap, the total.
    EXPECT_EQ(lv.level->textoResumen->text(), "12\n12\n0\n0\n\n24");
    EXPECT_EQ(Label("TextoMonedas")->text(), "");
    EXPECT_EQ(Label("TextLosePause")->text(), "");
    EXPECT_TRUE(lv.level->levelFinished);
    EXPECT_FALSE(lv.level->restart);
    EXPECT_FALSE(lv.panelPause->activeSelf());
    EXPECT_FALSE(lv.ballTrail->activeSelf());
    EXPECT_EQ(Screen::sleepTimeout, SleepTimeout::SystemSetting);
    // The coins held count up to the new total a second later.
    host.RunGameSeconds(2.2);
    EXPECT_EQ(Label("TotalCoinsText_PrizingPanel")->text(), std::to_string(Settings().currency));
}

TEST_F(LevelClearing, AchievementsAndTheLeaderboard) {
    EXPECT_EQ(LevelRules::RoundedSteps(12, 5), 2);
    EXPECT_EQ(LevelRules::RoundedSteps(13, 5), 3);
    // 2.5 goes down to 2 and 3.5 below goes up to 4, so halves do not simply round up. By the same
    // rule 0.5 becomes 0.
    EXPECT_EQ(LevelRules::RoundedSteps(25, 10), 2);  // halves to even
    EXPECT_EQ(LevelRules::RoundedSteps(35, 10), 4);
    EXPECT_EQ(LevelRules::RoundedSteps(5, 10), 0);

    struct Case {
        // The streak before this clear, which adds one itself: 4 becomes the fifth in a row, 9 the
        // tenth, and 5 the sixth, which earns nothing.
        int level, inARow;
        std::vector<const char*> unlocked;
    };
    const Case cases[] = {
        {10, 0, {GPGSIds::achievement_first_10_steps}},
        {40, 4, {GPGSIds::achievement_first_40_steps, GPGSIds::achievement_5_in_a_row}},
        {7, 9, {GPGSIds::achievement_10_in_a_row}},
        {7, 5, {}},  // six in a row: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Store().DeleteAll();
        // The fake is installed once for the whole test, so calls recorded by the previous row
        // have to go before this one is counted.
        services->calls.clear();
        Settings().levelsCompletedInRow = c.inARow;
        StartPlaying("Level" + std::to_string(c.level), 1);
        // 13 of 40 coins is just under a third, so the clear earns one star and no time bonus, and
        // the coin record is the only extra in the reported score.
        Attempt(13, 40, 20.0f);
        lv.level->PasaNivel();
        std::vector<std::string> progress;
        for (const std::string& call : services->calls)
            if (call.rfind("ReportProgress", 0) == 0) progress.push_back(call);
        // The number must match exactly, so an achievement reported by mistake fails the row. The
        // check also stops the test before the loop indexes past the expected list. Order counts
        // too: the one for the level number comes before the one for the streak.
        ASSERT_EQ(progress.size(), c.unlocked.size());
        for (size_t i = 0; i < progress.size(); ++i)
            EXPECT_EQ(progress[i], "ReportProgress " + std::string(c.unlocked[i]) + " 100");
        // 13 coins and a coin record: 26 coins collected in all.
        EXPECT_TRUE(services->Called("ReportScore 26 " +
                                     std::string(GPGSIds::leaderboard_best_coin_score)));
        const std::pair<const char*, int> steps[] = {
            {GPGSIds::achievement_coin_catcher, 13},
            {GPGSIds::achievement_coin_lover, 13},
            {GPGSIds::achievement_coin_passionate, 3},  // 2.6
            {GPGSIds::achievement_coin_madness, 1},     // 1.3
        };
        for (const auto& [id, n] : steps)
            EXPECT_TRUE(services->Called("IncrementAchievement " + std::string(id) + " " +
                                         std::to_string(n)))
                << id;
    }
}

// --------------------------------------------------------------- the double-coins video

TEST_F(LevelClearing, DoubleCoinsVideoByResult) {
    struct Case {
        const char* name;
        bool ready;
        ads::VideoEnd end;
        int coins;
        int paid;  // coins added by the video
        // Whether the button is used up. A video watched to the end spends it even when there was
        // nothing to pay; a skipped, failed or missing one leaves it usable for another try.
        bool spent;
        const char* message;  // empty: none
    };
    const Case cases[] = {
        {"watched", true, ads::VideoEnd::Watch, 12, 24, true, ""},
        {"watched without coins", true, ads::VideoEnd::Watch, 0, 0, true, ""},
        {"skipped", true, ads::VideoEnd::CloseEarly, 12, 0, false,
         "The video ad was skipped before reaching the end!"},
        {"failed", true, ads::VideoEnd::Fail, 12, 0, false, "The video ad failed!"},
        {"not ready", false, ads::VideoEnd::Watch, 12, 0, false, "NetworkError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an empty engine, so an error box or its flag from the row before
        // cannot be taken for this one's. The settings object goes with the scene, so it is
        // created again, with the message box prefab, before the level starts.
        Engine::Get().Reset();
        SceneObject::Create("GlobalSettings")->AddComponent<GlobalSettings>()->panelErrorMsgPrefab =
            DialogTemplates::ErrorMsgBox();
        Store().DeleteAll();
        ads::VideoAds::Initialize("1234567", false);
        // The ad script is set before the level starts, so it already holds when a video is loaded
        // or shown. A row that is not ready gets no video at all, and its ending is never reached.
        ads::AdScript::SetLoads(ads::AdKind::Video, c.ready);
        ads::AdScript::SetVideoEnd(ads::AdKind::Video, c.end);
        StartPlaying();
        // The video button: an icon, a caption.
        SceneObject* button = SceneObject::CreateUI("DoubleCoinsButton", lv.panelLevelCleared);
        lv.level->rewardedAdButton = button->AddComponent<Button>();
        SceneObject* icon = SceneObject::CreateUI("Icon", button);
        icon->AddComponent<Image>();
        // Starts off centre, so that the check for (0, 0) proves the icon was moved once the
        // caption was hidden.
        icon->rectTransform()->SetAnchoredPosition(Vector2(0, 6));
        SceneObject* caption = SceneObject::CreateUI("Caption", button);
        Attempt(c.coins, 40, 20.0f);
        lv.level->PasaNivel();
        // Both sums are taken after the clear and before the video, so the differences below are
        // the video's payment alone.
        const int held = Settings().currency;
        const int collected = Store().GetInt(SavedKeys::TotalCollectedCoins);
        lv.level->ShowRewardedAd();
        // With no video ready, the call must neither mark an ad as showing nor lock the screen,
        // since no ending would come to undo it.
        EXPECT_EQ(lv.level->isAdShowing, c.ready);
        EXPECT_EQ(lv.lockUiPanel->activeSelf(), c.ready);
        host.RunRealSeconds(9.0);  // the video, then the coins' count
        EXPECT_FALSE(lv.level->isAdShowing);
        EXPECT_FALSE(lv.lockUiPanel->activeSelf());
        EXPECT_EQ(Settings().currency, held + c.paid);
        EXPECT_EQ(Store().GetInt(SavedKeys::Total_coins), held + c.paid);
        EXPECT_EQ(Store().GetInt(SavedKeys::TotalCollectedCoins), collected + c.paid);
        EXPECT_EQ(lv.level->rewardedAdButton->interactable, !c.spent);
        EXPECT_EQ(caption->activeSelf(), !c.spent);
        if (c.spent) {
            EXPECT_EQ(icon->GetComponent<Image>()->color, Color::FromBytes(100, 100, 100, 100));
            EXPECT_EQ(icon->rectTransform()->anchoredPosition, Vector2(0, 0));
        }
        if (c.paid > 0) {
            // The video's 24 fills the fourth line and joins the total: 12 coins, 12 for the
            // record, no time bonus and 24 make 48.
            EXPECT_EQ(lv.level->textoResumen->text(), "12\n12\n0\n24\n\n48");
            EXPECT_EQ(Label("RewardedCoinsTextAnim")->text(), "+24");
            EXPECT_TRUE(Label("RewardedCoinsTextAnim")->sceneObject()->activeSelf());
            EXPECT_EQ(Label("TotalCoinsText_PrizingPanel")->text(), std::to_string(held + 24));
        }
        EXPECT_EQ(Settings().isShowingErrorMsg, std::string(c.message) != "");
        if (std::string(c.message) == "NetworkError") {
            EXPECT_NE(SceneObject::Find("PanelErrorMsg"), nullptr);
        }
    }
}

// --------------------------------------------------------------- the rate-us question

TEST_F(LevelClearing, RateUsQuestionIsDueAfterThreeStartsTwoMinutesInUntilAnswered) {
    struct Case {
        const char* name;
        int rateUs, starts;  // the saved answer, level starts counted before this one
        double secondsIn;    // real seconds since the application started
        bool asks;
    };
    // The start in the test counts too: 2 saved starts make the third and the question is due,
    // while 1 makes the second and it is not. At 100 seconds the time is short however many starts
    // there were, and a saved answer of 0 rules it out altogether.
    const Case cases[] = {
        {"due", 1, 2, 121, true},
        {"too early", 1, 5, 100, false},
        {"too few starts", 1, 1, 121, false},
        {"answered", 0, 5, 121, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store().SetInt(SavedKeys::RateUs, c.rateUs);
        Settings().levelCountToShowRateUsDialog = c.starts;
        StartPlaying();
        // Set after the start, so that the time since launch is the row's own whatever
        // StartPlaying left on the clock.
        Time::realtimeSinceStartup = c.secondsIn;
        // Called directly: the question hangs on the win jingle, so no full clear is needed to
        // reach it.
        lv.level->PlayYouWinAudio();
        // The question may not appear before 1.7 real seconds have passed and must be there by
        // 1.8.
        host.RunRealSeconds(1.7);
        EXPECT_FALSE(SceneObject::Find("RateUsPanel"));
        host.RunRealSeconds(0.1);
        EXPECT_EQ(SceneObject::Find("RateUsPanel") != nullptr, c.asks);
        EXPECT_EQ(Settings().isShowingRateUsDialog, c.asks);
        // Asking starts the count afresh, so three more starts are needed before the next
        // question. Otherwise the count goes on, even after an answer: 5 is saved as 6.
        EXPECT_EQ(Store().GetInt(SavedKeys::LevelCountToShowRateUsDialog),
                  c.asks ? 0 : c.starts + 1);
        // The settings object is kept between rows, so the flag left by the row that asks would
        // fail the next one, which expects no question.
        Settings().isShowingRateUsDialog = false;
    }
}

TEST_F(LevelClearing, RateUsAnswers) {
    struct Case {
        const char* button;  // empty: the back key
        // 0 ends the questions for good, 1 leaves them open. Declining saves 0 just as rating
        // does, while putting it off or pressing back keeps the 1.
        int rateUs;          // saved afterwards
        bool opensStore;
    };
    const Case cases[] = {
        {"RateNowButton", 0, true},
        {"NoThanksButton", 0, false},
        {"LaterButton", 1, false},
        {"", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.button ? c.button : "back key");
        Store().SetInt(SavedKeys::RateUs, 1);
        // The list of opened pages is static, so a page opened by the first row would be counted
        // again in the others.
        AppStore::ClearOpenedPages();
        StartPlaying();
        lv.level->levelFinished = true;  // the question follows a clear
        // Opens the question directly, without the conditions on starts and time that the test
        // above covers.
        Settings().ShowRateUsDialog();
        host.RunRealSeconds(0.8);  // grown in
        SceneObject* panel = SceneObject::Find("RateUsPanel");
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(Settings().isShowingRateUsDialog);
        if (*c.button)
            panel->FindDescendant(c.button)->GetComponent<Button>()->Click();
        else
            Input::PressKey(KeyCode::Escape);
        // The panel takes time to shrink after the answer: the flag must still be set at 0.2
        // seconds and be cleared, with the panel gone, by 0.6.
        host.RunRealSeconds(0.2);
        EXPECT_TRUE(Settings().isShowingRateUsDialog) << "until it has shrunk";
        host.RunRealSeconds(0.4);
        EXPECT_FALSE(Settings().isShowingRateUsDialog);
        EXPECT_EQ(SceneObject::Find("RateUsPanel"), nullptr);
        EXPECT_EQ(Store().GetInt(SavedKeys::RateUs), c.rateUs);
        // Stops the test on a wrong number of pages, so the index below cannot read from an empty
        // list.
        ASSERT_EQ(AppStore::OpenedPages().size(), c.opensStore ? 1u : 0u);
        if (c.opensStore) {
            EXPECT_EQ(AppStore::OpenedPages()[0],
                      "https://play.google.com/store/apps/details?id=com.talvogames.vexol");
        }
    }
}

}  // namespace
