// Falling and being saved, the credits video, pause and resume, the ways out of a level with
// their interstitials and credit gate, and slow motion.
#include <string>

#include "LevelFixture.h"
#include "level/LevelNumbers.h"
#include "level/SlowMotion.h"
#include "platform/ads/AdScript.h"
#include "platform/ads/Advertising.h"
#include "platform/ads/VideoAds.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Slider.h"
#include "settings/SavedKeys.h"
#include "ui/ModalPanel.h"

using namespace vx;
using testlevel::LevelFixture;

namespace {

// Shared base for the tests of this file: a level built by LevelFixture, ad layers that answer
// from a script, and helpers that bring the ball to a fall or past a count-in. The helpers use
// gtest's ASSERT macros, which leave only the helper, so after a failed wait the test itself still
// runs on.
class LevelFalling : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        ads::Advertising::Initialize("app-pub-0000000000000000~0000000000");
        ads::VideoAds::Initialize("1234567", false);
    }
    // The ad script is driven through static calls, so what one test sets with SetLoads or
    // SetVideoEnd is not tied to the fixture's lifetime. Fill mode is applied here so that the
    // next test starts from the same script.
    void TearDown() override {
        std::string why;
        ads::AdScript::ApplyMode("fill", why);
        LevelFixture::TearDown();
    }

    // Drops the ball onto the fall detector and runs until the fail panel shows.
    void Fall() {
        // Moving the detector to the ball, rather than the ball to the detector, makes the fall
        // happen wherever the ball stands, also after a respawn.
        lv.fallDetector->transform()->SetPosition(lv.ball->transform()->position());
        ASSERT_TRUE(host.RunUntil([&] { return lv.panelPause->activeSelf(); }, 2.0));
        // The detector goes far below the board again. Left in place, it could catch the ball once
        // more after a save puts it back near the same spot.
        lv.fallDetector->transform()->SetPosition(Vector3(0, -20, 0));
    }
    // The limit has to exceed the count-in, which is still running after three real seconds in the
    // pause test.
    void PlayAfterCountIn() {
        ASSERT_TRUE(host.RunUntil([&] { return !lv.level->countIn; }, 6.0));
    }
    // Gives the offer as the player reads it: a number of coins such as "50", or "Watch video"
    // when the save is paid with an ad.
    std::string Price() { return Label("TextCoinsToSaveMe")->text(); }
};

// --------------------------------------------------------------- the fail panel

TEST_F(LevelFalling, AFallShowsTheFailPanelTakesACreditAndRunsTheRing) {
    // One credit makes the fall reach exactly 0, and 80 coins cover the first price of 50, so the
    // offer is in coins and not a video.
    Settings().lives = 1;
    Settings().currency = 80;
    StartPlaying();
    Fall();
    EXPECT_TRUE(lv.level->restart);
    EXPECT_EQ(Time::timeScale, 0.0f);
    EXPECT_EQ(Label("TextLosePause")->text(), "You failed!");
    EXPECT_TRUE(lv.saveMeButton->activeSelf());
    EXPECT_FALSE(lv.buttonResumeGame->activeSelf());
    EXPECT_FALSE(lv.panelPause->FindChild("LogoInPanel")->activeSelf());
    EXPECT_EQ(Price(), "50");
    EXPECT_EQ(Settings().lives, 0);
    // The saved value is checked next to the one in memory: the credit must be gone from the store
    // already while the panel shows, not only when the level ends.
    EXPECT_EQ(Store().GetInt(SavedKeys::Current_Lives), 0);
    EXPECT_EQ(Settings().levelsCompletedInRow, 0);
    // The ring empties over five seconds of real time, although the game stands still.
    host.RunRealSeconds(2.5);
    // Half of the five seconds has passed, so half the ring is left. The tolerance of 0.05 stands
    // for a quarter of a second.
    EXPECT_NEAR(lv.saveMeRing->fillAmount, 0.5f, 0.05f);
    // 2.5 + 3.0 = 5.5 seconds, just past the end of the ring.
    host.RunRealSeconds(3.0);
    EXPECT_EQ(lv.saveMeRing->fillAmount, 0.0f);
    host.RunRealSeconds(0.7);
    EXPECT_FALSE(lv.saveMeButton->activeSelf()) << "the offer ran out";
    // The scale must be back at 1 although the button is hidden, so that the next fall shows it at
    // full size.
    EXPECT_EQ(lv.saveMeButton->transform()->localScale(), Vector3(1.0f));
    EXPECT_NEAR(lv.panelPause->rectTransform()->sizeDelta.y, 750.0f, 1.0f);
    // A tap after the ring ran out does nothing.
    lv.level->SaveMe();
    // The wait gives a late effect of the tap time to show before the coins and credits are
    // compared.
    host.RunRealSeconds(1.0);
    EXPECT_EQ(Settings().currency, 80);
    EXPECT_TRUE(lv.level->restart);
    EXPECT_EQ(Settings().lives, 0);
}

// Walks through the whole price ladder in one attempt. Each round falls, saves and plays on, so
// every round depends on the state the one before it left behind.
TEST_F(LevelFalling, FiveSavesCostFiftyAVideoTwoHundredAVideoAndEightHundred) {
    ads::AdScript::SetVideoEnd(ads::AdKind::Video, ads::VideoEnd::Watch);
    Settings().currency = 2000;
    // Each fall takes the credits from 20 to 19 and each save brings them back to 20, so the same
    // two numbers hold in all five rounds.
    Settings().lives = 20;
    StartPlaying();
    // Coins and time of the attempt survive every save.
    AddTriggerAtBall("Moneda");
    StepPhysics();
    ASSERT_EQ(lv.level->conteoMonedas, 1);
    const int expectedCosts[] = {50, 100, 200, 400, 800};
    for (int cost : expectedCosts) {
        SCOPED_TRACE(cost);
        // The 100 and 400 rounds are paid with a video even though the player could afford them:
        // at 100 there are still 1950 coins. The choice follows the step on the ladder, not the
        // purse.
        const bool video = cost == 100 || cost == 400;
        // Taken before the fall, so that a charge made at the fall instead of at the save would
        // also show in the difference.
        const int held = Settings().currency;
        const float played = lv.level->playedSeconds;
        Fall();
        EXPECT_EQ(Settings().lives, 19);
        EXPECT_EQ(Price(), video ? "Watch video" : std::to_string(cost));
        EXPECT_EQ(lv.saveMeIcon->sprite, video ? Settings().tvSetIcon : Settings().coinIcon);
        // Clicking the button instead of calling SaveMe() also tests that the button is wired to
        // it.
        lv.saveMeButton->GetComponent<Button>()->Click();
        if (video) {
            EXPECT_TRUE(lv.level->isAdShowing);
            EXPECT_TRUE(lv.lockUiPanel->activeSelf());
            // In a video round the save is not done when the click returns. The checks below hold
            // only after the ad has ended and given its reward.
            ASSERT_TRUE(host.RunUntil([&] { return !lv.level->isAdShowing; }, 8.0));
            EXPECT_FALSE(lv.lockUiPanel->activeSelf());
        }
        EXPECT_EQ(Settings().currency, held - (video ? 0 : cost));
        EXPECT_EQ(Settings().lives, 20) << "the credit comes back";
        EXPECT_FALSE(lv.level->restart);
        EXPECT_FALSE(lv.panelPause->activeSelf());
        // The fail panel and the pause panel are one object, so the title must be set back or the
        // next pause would read "You failed!".
        EXPECT_EQ(Label("TextLosePause")->text(), "Paused");
        // No hole was passed in this attempt, so the respawn point is still the start of the
        // level.
        EXPECT_EQ(lv.ball->transform()->position(), lv.level->playerStartPosition);
        EXPECT_TRUE(lv.level->countIn);
        // The next round needs a moving game. During the count-in time stands still and the fall
        // could not play out.
        PlayAfterCountIn();
        EXPECT_EQ(lv.level->conteoMonedas, 1);
        EXPECT_GE(lv.level->playedSeconds, played);
    }
    // Only the coin rounds are charged: 50 + 200 + 800 = 1050, which leaves 950.
    EXPECT_EQ(Settings().currency, 2000 - 1050);
    EXPECT_EQ(Store().GetInt(SavedKeys::Total_coins), 2000 - 1050);
    EXPECT_EQ(Store().GetInt(SavedKeys::TotalSpentCoins), 1050);
    // The price doubles after video saves too: 50 doubled five times is 1600.
    EXPECT_EQ(lv.level->saveMeCost, 1600);
}

// With 30 coins the first price of 50 is out of reach, so the video is offered already at the
// first step. Each case then ends the video without a reward, and the player must keep the panel,
// the coins and the offer.
TEST_F(LevelFalling, TooFewCoinsOfferTheVideoAndAnUnwatchedVideoLeavesThePanel) {
    struct Case {
        const char* name;
        bool ready;
        ads::VideoEnd end;
        const char* message;
    };
    const Case cases[] = {
        {"skipped", true, ads::VideoEnd::CloseEarly,
         "The video ad was skipped before reaching the end!"},
        {"failed", true, ads::VideoEnd::Fail, "The video ad failed!"},
        {"no video", false, ads::VideoEnd::Watch,
         "No video is available right now. Check your connection and try again later."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads::AdScript::SetLoads(ads::AdKind::Video, c.ready);
        ads::AdScript::SetVideoEnd(ads::AdKind::Video, c.end);
        Settings().currency = 30;
        // The flag is true at the end of each case and lives in the settings, not in the level, so
        // it is cleared by hand. Otherwise the check further down would pass on the last case's
        // message.
        Settings().isShowingErrorMsg = false;
        StartPlaying();
        Fall();
        EXPECT_EQ(Price(), "Watch video");
        // Lets about a fifth of the ring run out first, so that the value it stops at is neither
        // full nor empty.
        host.RunRealSeconds(1.0);
        lv.saveMeButton->GetComponent<Button>()->Click();
        // Longer than the four seconds the ring had left. Had the tap not stopped it, it would be
        // at 0 by now.
        host.RunRealSeconds(7.0);
        const float ring = lv.saveMeRing->fillAmount;
        EXPECT_GT(ring, 0.0f) << "the ring stopped when tapped";
        EXPECT_TRUE(lv.saveMeButton->activeSelf());
        EXPECT_TRUE(lv.panelPause->activeSelf());
        EXPECT_TRUE(lv.level->restart);
        EXPECT_FALSE(lv.level->isAdShowing);
        EXPECT_FALSE(lv.lockUiPanel->activeSelf());
        EXPECT_EQ(Settings().currency, 30);
        EXPECT_TRUE(Settings().isShowingErrorMsg);
        SceneObject* box = SceneObject::Find("PanelErrorMsg");
        ASSERT_NE(box, nullptr);
        bool found = false;
        for (Text* t : box->GetComponentsInChildren<Text>(true)) found |= t->text() == c.message;
        EXPECT_TRUE(found);
        host.RunRealSeconds(2.0);
        // Compared exactly, because a ring that stands still must not change at all after the
        // refused video.
        EXPECT_EQ(lv.saveMeRing->fillAmount, ring);
    }
}

TEST_F(LevelFalling, SaveRespawnsAtTheLastHolePassed) {
    Settings().currency = 500;
    StartPlaying();
    // The second vector is the hole's respawn point. The ball is expected half a unit above it, at
    // height 0.5.
    AddHole(lv.ball->transform()->position(), Vector3(3, 0, 4));
    StepPhysics();
    ASSERT_TRUE(lv.level->fallenIntoHole);
    // A low value makes the refill visible; an untouched stamina of 100 would pass the check below
    // without any refill.
    lv.level->slowMotionStamina = 12.0f;
    Fall();
    lv.level->SaveMe();
    EXPECT_EQ(lv.ball->transform()->position(), Vector3(3, 0.5f, 4));
    EXPECT_EQ(lv.level->slowMotionStamina, 100.0f);
    EXPECT_FALSE(lv.level->fallenIntoHole);
    // tocoSuelo is raised by the fall detector, so it has to be down again before the new attempt
    // can register a fall.
    EXPECT_FALSE(lv.level->tocoSuelo);
    EXPECT_NE(lv.plainCanvas->FindChild("CountInPanel"), nullptr);
}

// --------------------------------------------------------------- credits

TEST_F(LevelFalling, WithoutCreditsOnlyThePausePanelsReplayGoesOn) {
    Settings().lives = 0;
    StartPlaying();
    // From the pause panel the replay needs no credit.
    lv.level->Pausa();
    // Reloading builds a new FallInHole, so a changed address is the sign that the reload took
    // place. The old pointer is compared and not followed.
    FallInHole* before = lv.level;
    lv.level->ReloadLevel();
    EXPECT_NE(FallInHole::Instance(), before);
    EXPECT_FALSE(ModalPanel::Instance() && ModalPanel::Instance()->isShowingModalPanel);

    // After a fall or a clear, replay, next and previous ask for the credits video.
    using Op = void (FallInHole::*)();
    // Member pointers let the three ways out share one set of checks.
    const Op ops[] = {&FallInHole::ReloadLevel, &FallInHole::LoadNextLevel,
                      &FallInHole::LoadPreviousLevel};
    for (Op op : ops) {
        // The first pass waits out the count-in of the level just reloaded; later passes find it
        // already over.
        host.RunUntil([&] { return !FallInHole::Instance()->countIn; }, 6.0);
        // Taken from Instance() because the reload above replaced the level that was there at the
        // start.
        FallInHole* level = FallInHole::Instance();
        // This flag alone marks the state after a fall or a clear, so no real fall is needed to
        // reach the credit gate.
        level->restart = true;
        (level->*op)();
        // Gives a scene change time to happen if one was wrongly asked for.
        host.RunFrames(2);
        EXPECT_EQ(FallInHole::Instance(), level) << "the level stays";
        ASSERT_NE(ModalPanel::Instance(), nullptr);
        EXPECT_TRUE(ModalPanel::Instance()->isShowingModalPanel);
        // The panel must be closed before the next pass, or its check would find this one still
        // open and prove nothing.
        ModalPanel::Instance()->ClosePanel();
        host.RunRealSeconds(1.0);
    }
}

TEST_F(LevelFalling, TheCreditsVideoRefillsEveryCreditEvenWhenThePlayerLeavesAtOnce) {
    ads::AdScript::SetVideoEnd(ads::AdKind::Rewarded, ads::VideoEnd::Watch);
    Settings().lives = 0;
    Settings().levelCountToShowAd = 3;
    StartPlaying();
    lv.level->restart = true;
    // This only opens the question. The video starts with the yes button, and the refill follows
    // when it has been watched.
    lv.level->AskForAdMobRewardedVideo();
    host.RunFrames(2);
    ModalPanel* question = ModalPanel::Instance();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(question->isShowingModalPanel);
    question->yesButton->Click();  // Watch
    ASSERT_TRUE(host.RunUntil([&] { return Settings().lives == 20; }, 10.0));
    // Leaving right away keeps the refill.
    lv.level->BackToLevelSelectScene();
    host.RunRealSeconds(1.0);
    EXPECT_EQ(Settings().lives, 20);
    // The refill must be in the store as well, since the player has left the level by now and it
    // may no longer be around to save it.
    EXPECT_EQ(Store().GetInt(SavedKeys::Current_Lives), 20);
}

TEST_F(LevelFalling, AfterTheRefillPlayReloadsTheLevel) {
    ads::AdScript::SetVideoEnd(ads::AdKind::Rewarded, ads::VideoEnd::Watch);
    Settings().lives = 0;
    Settings().levelCountToShowAd = 3;
    StartPlaying();
    // The test skips the question and shows the video directly, so it loads the ad itself first.
    ads::RewardedVideo::Instance().LoadAd({}, "unit");
    lv.level->ShowAdMobRewardedVideo();
    ASSERT_TRUE(host.RunUntil(
        [&] { return ModalPanel::Instance() && ModalPanel::Instance()->isShowingModalPanel; },
        10.0));
    // The start raised the count from 3 to 4. A watched credits video sets it to 0, so the player
    // does not get an interstitial right after it.
    EXPECT_EQ(Settings().levelCountToShowAd, 0);
    EXPECT_EQ(lv.fxSource->LastOneShotName(), "tuturin");
    FallInHole* before = lv.level;
    // The same yes button meant "watch" in the question before the video; here it starts the level
    // again.
    ModalPanel::Instance()->yesButton->Click();  // PLAY
    host.RunFrames(2);
    EXPECT_NE(FallInHole::Instance(), before);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Level1");
    EXPECT_EQ(Settings().lastPlayedStage, 1);
}

// --------------------------------------------------------------- pause and navigation

TEST_F(LevelFalling, PauseAndResumeThroughACountIn) {
    StartPlaying();
    lv.level->Pausa();
    EXPECT_TRUE(lv.level->gameIsPaused);
    EXPECT_EQ(Time::timeScale, 0.0f);
    // A kinematic body is not moved by forces, so the ball stays where it was paused.
    EXPECT_TRUE(lv.rb->isKinematic());
    EXPECT_TRUE(lv.panelPause->activeSelf());
    EXPECT_FALSE(lv.saveMeButton->activeSelf());
    EXPECT_TRUE(lv.panelMsg->activeSelf());
    const float played = lv.level->playedSeconds;
    host.RunRealSeconds(1.0);
    EXPECT_EQ(lv.level->playedSeconds, played);

    lv.level->UnPause();
    EXPECT_FALSE(lv.panelPause->activeSelf());
    EXPECT_FALSE(lv.panelMsg->activeSelf());
    EXPECT_TRUE(lv.level->gameIsPaused) << "until the count-in ends";
    // Resuming only hides the panels at first. After three seconds the count-in still holds the
    // game at time scale 0.
    host.RunRealSeconds(3.0);
    EXPECT_TRUE(lv.level->countIn);
    EXPECT_EQ(Time::timeScale, 0.0f);
    PlayAfterCountIn();
    EXPECT_FALSE(lv.level->gameIsPaused);
    EXPECT_EQ(Time::timeScale, 1.0f);
    // The ball's body is looked at only after a physics step, when play has really resumed.
    StepPhysics();
    EXPECT_FALSE(lv.rb->isKinematic());
    EXPECT_GT(lv.level->playedSeconds, played);
}

TEST_F(LevelFalling, NextPreviousAndBackLeadWhereTheyShould) {
    struct Case {
        const char* scene;
        int stage;
        void (FallInHole::*op)();
        const char* lands;
    };
    // The stage border is not the same both ways: going on from Level40 leads to the menu, while
    // going back from Level41 leads straight to Level40.
    const Case cases[] = {
        {"Level1", 1, &FallInHole::LoadNextLevel, "Level2"},
        {"Level2", 1, &FallInHole::LoadPreviousLevel, "Level1"},
        {"Level1", 1, &FallInHole::LoadPreviousLevel, "LevelSelectMenu"},
        {"Level40", 1, &FallInHole::LoadNextLevel, "LevelSelectMenu"},
        {"Level41", 2, &FallInHole::LoadPreviousLevel, "Level40"},
        {"Level3", 1, &FallInHole::BackToLevelSelectSceneWithClickSound, "LevelSelectMenu"},
    };
    // An empty scene is enough, since only the name of the active scene is checked.
    SceneManager::Register("LevelSelectMenu", [](Scene&) {});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " to " + c.lands);
        for (const char* other : {"Level1", "Level2", "Level40", "Level41", "Level3"})
            RegisterLevel(other);
        Settings().levelCountToShowAd = 0;  // no interstitial
        StartPlaying(c.scene, c.stage);
        // A case that ended in the menu leaves this true, so it is cleared before the next way out
        // is taken.
        Settings().comeFromLevel = false;
        (lv.level->*c.op)();
        host.RunGameSeconds(0.5);
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.lands);
        if (std::string(c.lands) != "LevelSelectMenu") {
            EXPECT_EQ(FallInHole::Instance()->CurrentLevel, LevelNumbers::OfSceneName(c.lands));
            EXPECT_EQ(Settings().lastPlayedStage, FallInHole::Instance()->CurrentStage);
        }
        // The menu must know that the player came out of a level, and going from level to level
        // must not set that mark.
        EXPECT_EQ(Settings().comeFromLevel, std::string(c.lands) == "LevelSelectMenu");
    }
}

TEST_F(LevelFalling, InterstitialPacing) {
    struct Case {
        const char* name;
        int count;  // levelCountToShowAd before the level starts
        int lives;
        void (FallInHole::*op)();
        bool shows;
    };
    // Starting a level adds one to the count, so 3 means the way out sees 4. Next and replay show
    // an ad at 4 and not at 3. Leaving goes by the credits too: with 5 credits an ad shows at 2,
    // with 6 credits none shows even at 6, and at 1 none shows with 3 credits.
    const Case cases[] = {
        {"next at the fourth start", 3, 20, &FallInHole::LoadNextLevel, true},
        {"next at the third start", 2, 20, &FallInHole::LoadNextLevel, false},
        {"replay at the fourth start", 3, 20, &FallInHole::ReloadLevel, true},
        {"leaving with few credits", 1, 5, &FallInHole::BackToLevelSelectScene, true},
        {"leaving with six credits", 5, 6, &FallInHole::BackToLevelSelectScene, false},
        {"leaving at the first start", 0, 3, &FallInHole::BackToLevelSelectScene, false},
    };
    SceneManager::Register("LevelSelectMenu", [](Scene&) {});
    RegisterLevel("Level2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings().levelCountToShowAd = c.count;
        Settings().lives = c.lives;
        StartPlaying();
        host.RunFrames(2);  // the interstitial loads
        (lv.level->*c.op)();
        host.RunFrames(2);
        EXPECT_EQ(ads::Advertising::IsFullScreenShowing(), c.shows);
        if (c.shows) {
            // The close button is looked for only after this wait, as the ad has to stay up for a
            // while first.
            host.RunRealSeconds(2.5);
            SceneObject* close = SceneObject::Find("AdCloseButton");
            ASSERT_NE(close, nullptr);
            close->GetComponent<Button>()->Click();
            host.RunFrames(3);
        }
        host.RunGameSeconds(0.5);
        // No ad may be left open, or the next case would count it as its own.
        EXPECT_FALSE(ads::Advertising::IsFullScreenShowing());
    }
}

TEST_F(LevelFalling, TheNextLevelWaitsForTheInterstitialToClose) {
    RegisterLevel("Level2");
    Settings().levelCountToShowAd = 3;
    StartPlaying();
    ASSERT_EQ(Settings().levelCountToShowAd, 4);
    host.RunFrames(2);
    lv.level->LoadNextLevel();
    // The ad is up during this second, so the level change must be held back. mustLoadNextLevel
    // remembers it until the ad closes.
    host.RunRealSeconds(1.0);
    EXPECT_TRUE(ads::Advertising::IsFullScreenShowing());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Level1");
    EXPECT_TRUE(lv.level->mustLoadNextLevel);
    host.RunRealSeconds(1.5);
    SceneObject::Find("AdCloseButton")->GetComponent<Button>()->Click();
    host.RunFrames(3);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Level2");
    // The new level counted its start after the closed interstitial set the count to 0.
    EXPECT_EQ(Settings().levelCountToShowAd, 1);
}

TEST_F(LevelFalling, ReplayDoesNotBringTheRateUsQuestionNearer) {
    Settings().levelCountToShowRateUsDialog = 1;
    StartPlaying();
    // The first start takes the count from 1 to 2. The replay below starts the level again and
    // must leave it at 2.
    ASSERT_EQ(Store().GetInt(SavedKeys::LevelCountToShowRateUsDialog), 2);
    lv.level->Pausa();
    lv.level->ReloadLevel();
    host.RunFrames(1);
    EXPECT_EQ(Settings().levelCountToShowRateUsDialog, 2);
    EXPECT_EQ(Store().GetInt(SavedKeys::LevelCountToShowRateUsDialog), 2);
}

// --------------------------------------------------------------- slow motion

class SlowMotionTest : public LevelFalling {
protected:
    // Builds the slow motion button with its bar, ring and text on the loaded level's canvas, so a
    // level has to be loaded first. The tests run a frame afterwards, before they press.
    void AddButton() {
        BuildScope build;
        SceneObject* button = SceneObject::CreateUI("ButtonSlowMotion", lv.canvas);
        button->AddComponent<Image>();
        SceneObject* bar = SceneObject::CreateUI("SlowMotionBar", button);
        slider = bar->AddComponent<Slider>();
        // Stamina runs from 0 to 100. With the same maximum the slider's value can be compared
        // with it directly.
        slider->maxValue = 100.0f;
        SceneObject* ring = SceneObject::CreateUI("StaminaRing", lv.canvas);
        ringImage = ring->AddComponent<Image>();
        // Starts invisible, so that a visible ring later proves that pressing faded it in.
        ringImage->color.a = 0.0f;
        text = SceneObject::CreateUI("StaminaText", button)->AddComponent<Text>();
        slow = button->AddComponent<SlowMotion>();
        slow->mixer = &mixer;
        slow->staminaSpinner = ringImage;
        slow->slider = slider;
        slow->staminaText = text;
    }
    // Calls the handler directly, without the input system, so a press counts even where a panel
    // would cover the button.
    void Press() {
        PointerEventData e;
        slow->OnPointerDown(e);
    }
    void Release() {
        PointerEventData e;
        slow->OnPointerUp(e);
    }
    float Pitch() const {
        // Starts at 0, which neither pitch check accepts: they want 0.3 and 1.0.
        float p = 0;
        mixer.GetFloat("MainPitch", p);
        return p;
    }

    AudioMixer mixer;
    SlowMotion* slow = nullptr;
    Slider* slider = nullptr;
    Image* ringImage = nullptr;
    Text* text = nullptr;
};

TEST_F(SlowMotionTest, AFullStaminaLastsEightRealSeconds) {
    StartPlaying();
    AddButton();
    host.RunFrames(1);
    Press();
    EXPECT_EQ(Time::timeScale, SlowMotion::SLOW_MOTION_TIMESCALE);
    host.RunRealSeconds(0.5);
    EXPECT_NEAR(Pitch(), 0.3f, 0.01f);
    EXPECT_GT(ringImage->color.a, 0.25f);
    // Taken half a second after the press, so 7.5 slow seconds remain. At a scale of 0.3 they make
    // 2.25 seconds of game time.
    const double gameStart = Time::time;
    host.RunRealSeconds(3.5);
    EXPECT_NEAR(lv.level->slowMotionStamina, 50.0f, 1.0f);
    // The label cuts off the fraction, so 50.4 reads "50%".
    EXPECT_EQ(text->text(), std::to_string(static_cast<int>(lv.level->slowMotionStamina)) + "%");
    EXPECT_NEAR(slider->value(), lv.level->slowMotionStamina, 0.01f);
    host.RunRealSeconds(4.2);
    EXPECT_EQ(lv.level->slowMotionStamina, 0.0f);
    EXPECT_EQ(text->text(), "0%");
    EXPECT_EQ(Time::timeScale, 1.0f) << "a spent stamina ends slow motion";
    EXPECT_NEAR(Time::time - gameStart, 0.3 * 7.5, 0.2);
    // The time scale jumps back at once but the pitch slides, so it gets a second to arrive.
    host.RunRealSeconds(1.0);
    EXPECT_NEAR(Pitch(), 1.0f, 0.01f);
    // Pressing again changes nothing.
    Press();
    EXPECT_EQ(Time::timeScale, 1.0f);
    Release();
    EXPECT_EQ(Time::timeScale, 1.0f);
}

TEST_F(SlowMotionTest, PressesAreIgnoredDuringTheCountInWhilePausedAndWithoutSlowMotion) {
    // Only loads the level instead of playing past the count-in, because the first press has to
    // fall inside it.
    LoadLevel();
    AddButton();
    host.RunFrames(1);
    Press();  // count-in
    EXPECT_EQ(Time::timeScale, 0.0f);
    PlayAfterCountIn();
    lv.level->Pausa();
    Press();
    Release();
    EXPECT_EQ(Time::timeScale, 0.0f) << "a release while paused leaves the pause alone";
    lv.level->UnPause();
    PlayAfterCountIn();
    // A time of 0 stands for a ball that has no slow motion. The press must change neither the
    // time scale nor the stamina.
    Settings().slowMotionTimeOut = 0.0f;
    Press();
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(lv.level->slowMotionStamina, 100.0f);
}

TEST_F(SlowMotionTest, ABallWithoutSlowMotionHidesTheBar) {
    // Set before the button is built, because the bar is hidden when the button starts and not on
    // a press.
    Settings().slowMotionTimeOut = 0.0f;
    StartPlaying();
    AddButton();
    host.RunFrames(1);
    EXPECT_FALSE(slider->sceneObject()->activeSelf());
}

TEST_F(SlowMotionTest, AFallDuringSlowMotionLeavesTheTimeScaleToTheFailPanel) {
    StartPlaying();
    AddButton();
    host.RunFrames(1);
    Press();
    host.RunRealSeconds(1.0);
    const float stamina = lv.level->slowMotionStamina;
    // Fall() is not used here because it waits for the panel. This test needs the moment between
    // touching the detector and the panel.
    lv.fallDetector->transform()->SetPosition(lv.ball->transform()->position());
    ASSERT_TRUE(host.RunUntil([&] { return lv.level->tocoSuelo; }, 1.0));
    host.RunFrames(1);
    EXPECT_FALSE(slow->isSlowMotionActive);
    // Slow motion is off but its time scale stays. Setting it back to 1 would speed up the fall
    // just before the panel stops the game.
    EXPECT_EQ(Time::timeScale, SlowMotion::SLOW_MOTION_TIMESCALE);
    host.RunRealSeconds(0.5);
    // Half a second of drain would cost about 6 points, well beyond the tolerance of 1.5.
    EXPECT_NEAR(lv.level->slowMotionStamina, stamina, 1.5f) << "the drain stopped";
    ASSERT_TRUE(host.RunUntil([&] { return lv.panelPause->activeSelf(); }, 5.0));
    EXPECT_EQ(Time::timeScale, 0.0f);
    // A save gives the stamina back and the bar shows it.
    Settings().currency = 100;
    lv.level->SaveMe();
    host.RunFrames(1);
    PlayAfterCountIn();
    // One more frame lets the bar take over the refilled stamina.
    host.RunFrames(1);
    EXPECT_EQ(slider->value(), 100.0f);
}

}  // namespace
