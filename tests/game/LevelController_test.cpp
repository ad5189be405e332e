// The level controller on a small level built in code: level finding, the start state, the
// timer, coins and power-ups, attractors, falls, the goal and the back key.
#include <cmath>
#include <string>

#include "LevelFixture.h"
#include "level/SpinCoin.h"
#include "platform/ads/Advertising.h"
#include "platform/core/Application.h"
#include "settings/SavedKeys.h"

using namespace vx;
using testlevel::LevelFixture;

namespace {

// These tests drive a small level through the fixture and check what it leaves in its public
// fields, its labels, the settings and the preference store. LoadLevel stops at the count-in,
// while StartPlaying is used where the ball must already be live. Triggers are placed at the ball
// and take effect on the next StepPhysics; panels, fades and countdowns need frames, game seconds
// or real seconds from the host. Settings, the store and Time are shared with the level, so values
// it reads while loading are written before the load. Table tests reload the level per row where
// leftover objects or counts would spoil the next row.
class LevelController : public LevelFixture {};

// --------------------------------------------------------------- creation and start

TEST_F(LevelController, LevelAndStageComeFromSceneNameAndLastPlayedStage) {
    // The configured field is the level number handed to the loader. It differs from the scene's
    // number in most rows, so the expected level shows which of the two sources won.
    struct Case {
        const char* scene;
        int lastPlayedStage;
        int configured;
        int level, stage, stars;
    };
    // Stars per stage 11, 22, 33, 44 so the copied total shows which stage was taken.
    const Case cases[] = {
        {"Level42", 2, 7, 42, 2, 22},
        {"Level1", 1, 7, 1, 1, 11},
        {"Level40", 1, 7, 40, 1, 11},
        {"Level41", 2, 7, 41, 2, 22},
        {"Level160", 4, 7, 160, 4, 44},
        // The scene entered with another stage: the configured level stands.
        {"Level42", 1, 7, 7, 1, 11},
        {"Level42", 3, 90, 90, 3, 33},
        // Above the last stage nothing is taken.
        {"Level170", 4, 170, 170, 1, 0},
    };
    // Level42 with last stage 2 gives level 42 and 22 stars although 7 is configured. The same
    // scene with last stage 1 keeps the configured 7 and takes the 11 stars of stage 1. Rows 40
    // and 41 sit on the two sides of the border between stages 1 and 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " stage " + std::to_string(c.lastPlayedStage));
        // The totals must be in place before LoadLevel, because the level copies one of them as it
        // loads. A later change would not show in totalStarsInStage.
        Settings().totalStarsInStage1 = 11;
        Settings().totalStarsInStage2 = 22;
        Settings().totalStarsInStage3 = 33;
        Settings().totalStarsInStage4 = 44;
        LoadLevel(c.scene, c.lastPlayedStage, c.configured);
        EXPECT_EQ(lv.level->CurrentLevel, c.level);
        EXPECT_EQ(lv.level->CurrentStage, c.stage);
        EXPECT_EQ(lv.level->totalStarsInStage, c.stars);
    }
}

TEST_F(LevelController, CreationAndStartPrepareTheLevel) {
    // Everything up to LoadLevel is input that the load consumes. The two counters go up by one
    // per load, from 2 to 3 and from 4 to 5, and the coin total 345 is what the labels must show.
    Settings().currency = 345;
    Settings().levelCountToShowAd = 2;
    Settings().levelCountToShowRateUsDialog = 4;
    // Stored under the number of the scene loaded next, so reading 75 back in maxTimeFor3Stars
    // also shows that the level looked under key 42.
    Store().SetInt(SavedKeys::LevelMaxTimeFor3Stars(42), 75);
    LoadLevel("Level42", 2);

    EXPECT_EQ(FallInHole::Instance(), lv.level);
    EXPECT_EQ(Screen::sleepTimeout, SleepTimeout::NeverSleep);
    EXPECT_EQ(Settings().levelCountToShowAd, 3);
    EXPECT_EQ(Settings().levelCountToShowRateUsDialog, 5);
    EXPECT_EQ(Store().GetInt(SavedKeys::LevelCountToShowRateUsDialog), 5);
    // The level finds its parts itself. Comparing against the fixture's own pointers proves it
    // found these very objects and not others of the same type or name.
    EXPECT_EQ(lv.level->rb.get(), lv.rb);
    // Labels are found by name, also under the hidden panels.
    for (const char* name : testlevel::kLabelNames) EXPECT_NE(Label(name), nullptr) << name;
    EXPECT_EQ(lv.level->textoPierde.get(), Label("TextLosePause"));
    EXPECT_EQ(lv.level->textoGano.get(), Label("TextLevelCleared"));
    EXPECT_EQ(lv.level->saveMeCostText.get(), Label("TextCoinsToSaveMe"));
    EXPECT_EQ(lv.level->coinsParticles.get(),
              lv.panelLevelCleared->FindChild("CoinsParticles")->GetComponent<ParticleSystem>());
    EXPECT_EQ(lv.level->bestTimeMsg.get(), lv.panelLevelCleared->FindChild("BestTimeMsg"));
    EXPECT_EQ(lv.level->logoInPanel.get(), lv.panelPause->FindChild("LogoInPanel"));
    EXPECT_EQ(lv.level->arrows.get(), lv.canvas->FindChild("Arrows"));

    // The label texts, the hidden panels and the count-in are checked after one frame, since the
    // load alone is not expected to have prepared them.
    host.RunFrames(1);  // before the first frame
    EXPECT_EQ(Label("TextLevel")->text(), "Level 42");
    EXPECT_EQ(Label("TextLosePause")->text(), "Paused");
    EXPECT_EQ(Label("TextoMonedas")->text(), "0");
    EXPECT_EQ(Label("TotalCoinsText_PrizingPanel")->text(), "345");
    EXPECT_EQ(Label("GlobalCoinsTextPausePanel")->text(), "345");
    EXPECT_EQ(Label("TextCoinsToSaveMe")->text(), "50");
    EXPECT_EQ(Label("TimerText")->text(), "00:00:00");
    EXPECT_EQ(Settings().maxTimeFor3Stars, 75);
    EXPECT_EQ(lv.level->playerStartPosition, Vector3(0, 0.5f, 0));
    // Game time stands still while the count-in runs. A test that waits for the end of the
    // count-in must therefore let real time pass, as game seconds would not advance.
    EXPECT_EQ(Time::timeScale, 0.0f);
    EXPECT_TRUE(lv.level->countIn);
    // activeSelf reads the object's own flag, so an object that is out of sight merely because its
    // parent is hidden would fail here.
    for (SceneObject* hidden :
         {lv.ballTrail, lv.saveMeButton, lv.panelLevelCleared, lv.panelPause, lv.hiScoreText,
          lv.panelMsg, lv.panelPowerupCountdown, lv.canvas->FindChild("Arrows"),
          Label("RewardedCoinsTextAnim")->sceneObject()})
        EXPECT_FALSE(hidden->activeSelf()) << hidden->name();
    EXPECT_TRUE(lv.panelPause->FindChild("LogoInPanel")->activeSelf());
    EXPECT_NE(lv.canvas->FindChild("CountInPanel"), nullptr);
    // The credits refill listens to the shared rewarded video.
    EXPECT_EQ(ads::RewardedVideo::Instance().OnAdRewarded().Count(), 1);

    // The save-me button runs SaveMe: 345 coins pay the first price.
    lv.saveMeButton->SetActive(true);
    // Button and panel were both found hidden above, so both are switched on before the click. The
    // price is the 50 shown in TextCoinsToSaveMe: 345 - 50 = 295.
    lv.panelPause->SetActive(true);
    lv.saveMeButton->GetComponent<Button>()->Click();
    EXPECT_EQ(Settings().currency, 295);
}

TEST_F(LevelController, ArrowsAndTimerWaitForTheCountIn) {
    LoadLevel();
    // Three real seconds fall inside the count-in, so neither the played time nor the arrows may
    // have moved yet. The wait below allows 2 more seconds for it to end, which puts its end
    // between 3 and 5 seconds after loading.
    host.RunRealSeconds(3.0);
    EXPECT_EQ(lv.level->playedSeconds, 0.0f);
    EXPECT_FALSE(lv.canvas->FindChild("Arrows")->activeSelf());
    ASSERT_TRUE(host.RunUntil([&] { return !lv.level->countIn; }, 2.0));
    // Made kinematic by hand so that the later check has something to detect: the ball can only
    // read as dynamic again if the physics step changed it.
    lv.rb->SetIsKinematic(true);  // the physics-step work makes the ball dynamic again
    StepPhysics();
    EXPECT_TRUE(lv.canvas->FindChild("Arrows")->activeSelf());
    EXPECT_FALSE(lv.rb->isKinematic());
    EXPECT_GT(lv.level->playedSeconds, 0.0f);
}

// --------------------------------------------------------------- timer

TEST_F(LevelController, TimerCountsGameTimeAcrossTheMinute) {
    StartPlaying();
    // Keeps the text of the step before, so that the moment 00:01:00 first appears the text it
    // replaced is still known. A timer that showed 00:00:60 in between would be caught this way.
    std::string previous = Label("TimerText")->text();
    std::string before59to60;
    // The 70 second bound ends the loop if the minute never turns. The captured text then stays
    // empty and the check after the loop fails, where an unbounded loop would hang.
    while (lv.level->minuteCount == 0 && Time::time < 70.0) {
        StepPhysics();
        const std::string& now = Label("TimerText")->text();
        if (now != previous && now == "00:01:00") before59to60 = previous;
        previous = now;
    }
    EXPECT_EQ(before59to60, "00:00:59");
    // Game time: stands still at time scale 0.
    const std::string frozen = Label("TimerText")->text();
    // Both the text and the raw seconds are compared, because a timer that crept on by less than a
    // second would leave the text unchanged.
    const float played = lv.level->playedSeconds;
    Time::timeScale = 0.0f;
    host.RunRealSeconds(1.0);
    EXPECT_EQ(Label("TimerText")->text(), frozen);
    EXPECT_EQ(lv.level->playedSeconds, played);
}

TEST_F(LevelController, TimerTextCarriesSecondsIntoMinutesAndHours) {
    // The seconds keep their fraction and are held apart from whole minutes and hours, as in the
    // level's own fields, so each row can start just short of a carry.
    struct Case {
        int hours, minutes;
        float seconds;
        const char* shown;
    };
    // The text is not plainly cut off or rounded to the nearest second: 59.5 still shows 59, while
    // 6.99 shows 07 and 59.99 counts as 60. That 60 has to become a minute, and from 0:59 it goes
    // on into the hour, giving 01:00:00.
    const Case cases[] = {
        {0, 0, 59.5f, "00:00:59"},  {0, 0, 59.99f, "00:01:00"},  {0, 5, 6.99f, "00:05:07"},
        {0, 59, 59.5f, "00:59:59"}, {0, 59, 59.99f, "01:00:00"}, {1, 59, 59.99f, "02:00:00"},
    };
    StartPlaying();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The three fields are set directly and the text refreshed by a direct call, with no frame
        // in between. A frame would add its own time and push 59.5 towards the next second. One
        // StartPlaying serves all rows because each row overwrites all three fields.
        lv.level->hourCount = c.hours;
        lv.level->minuteCount = c.minutes;
        lv.level->secondsCount = c.seconds;
        lv.level->UpdateTimerUI();
        EXPECT_EQ(Label("TimerText")->text(), c.shown);
    }
}

// --------------------------------------------------------------- coins and power-ups

TEST_F(LevelController, CoinsCountWithThePowerupMultiplier) {
    // Two coins are taken per row, so the expected count is 2 times the multiplier in force. The
    // first row has 2 in the settings but no power-up, and must still count 2 and not 4.
    struct Case {
        bool powerup;
        int multiplier;
        int counted;
    };
    const Case cases[] = {{false, 2, 2}, {true, 2, 4}, {true, 3, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "powerup " << c.powerup << " x" << c.multiplier);
        // A fresh level per row resets the coin count and clears earlier sparks, which the exact
        // object counts below depend on.
        StartPlaying();
        Settings().powerUpMultiplier = c.multiplier;
        if (c.powerup) {
            // Held by Ref because the object is destroyed when it is taken. The Ref then tests
            // false, whereas a plain pointer would dangle.
            Ref<SceneObject> p = AddTriggerAtBall("Powerup2x");
            StepPhysics();
            EXPECT_FALSE(p);
            EXPECT_TRUE(lv.level->isPowerupActive);
            EXPECT_EQ(lv.level->coinMultiplier, c.multiplier);
            EXPECT_TRUE(lv.panelPowerupCountdown->activeSelf());
            EXPECT_TRUE(lv.ballTrail->activeSelf());
            EXPECT_EQ(CountObjectsNamed("ChispasEstrellas"), 1);
        }
        // The coins are taken one after the other, each with its own physics step, so each must be
        // counted, removed and answered with its own sparks.
        for (int i = 0; i < 2; ++i) {
            Ref<SceneObject> coin = AddTriggerAtBall("Moneda");
            StepPhysics();
            EXPECT_FALSE(coin);  // removed at the end of the frame it was taken in
        }
        EXPECT_EQ(lv.level->conteoMonedas, c.counted);
        EXPECT_EQ(Label("TextoMonedas")->text(), std::to_string(c.counted));
        EXPECT_EQ(CountObjectsNamed("Moneda"), 0);
        EXPECT_EQ(CountObjectsNamed("ChispasMonedas"), 2);
    }
}

TEST_F(LevelController, SecondPowerupContinuesTheCountdown) {
    StartPlaying();
    AddTriggerAtBall("Powerup2x");
    StepPhysics();
    ASSERT_TRUE(lv.level->isPowerupActive);
    // Moved well away from the full 15 seconds, so that continuing the countdown and restarting it
    // give clearly different values.
    lv.level->powerupCountdown = 3.0f;
    Settings().powerUpMultiplier = 5;  // the skin changed meanwhile
    AddTriggerAtBall("Powerup2x");
    StepPhysics();
    EXPECT_EQ(lv.level->coinMultiplier, 5);
    // After the step the value must lie between 2.9 and 3.0: time went on from 3.0, and the second
    // power-up added none. The new multiplier, in contrast, is taken over at once.
    EXPECT_LE(lv.level->powerupCountdown, 3.0f);
    EXPECT_GT(lv.level->powerupCountdown, 2.9f);
}

TEST_F(LevelController, PowerupCountdownColoursAndEnd) {
    const Color white = Color::FromBytes(255, 255, 255), yellow = Color::FromBytes(255, 255, 0),
                red = Color::FromBytes(255, 0, 0);
    struct Case {
        float left;
        Color colour;
        const char* shown;
    };
    // The rows sit on the limits of the colours: 9.99 is already yellow, 6.0 is still yellow and
    // 5.99 is red. The text drops the fraction and pads to two digits, so 9.99 reads 09.
    const Case cases[] = {{15.0f, white, "15"}, {10.5f, white, "10"}, {9.99f, yellow, "09"},
                          {6.0f, yellow, "06"}, {5.99f, red, "05"},   {0.9f, red, "00"}};
    StartPlaying();
    AddTriggerAtBall("Powerup2x");
    StepPhysics();
    // The pointer stays valid through the test because the level is not loaded again.
    RichText* label = Label("TextPowerupCountDown");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        lv.level->powerupCountdown = c.left;
        // The label shows the value as it was before this frame's time came off. With 6.0 set, it
        // reads 06 in yellow although the countdown has gone to about 5.983 by the end of the
        // frame.
        host.RunFrames(1);
        EXPECT_EQ(label->text(), c.shown);
        EXPECT_EQ(label->color, c.colour);
        EXPECT_TRUE(lv.level->isPowerupActive);
        // One frame takes 1/60 s off the countdown.
        EXPECT_NEAR(lv.level->powerupCountdown, c.left - 1.0f / 60.0f, 1e-4f);
    }

    // The last second shows 00; dropping below 0 ends the power-up.
    lv.level->powerupCountdown = 0.01f;
    // A frame takes about 0.0167 s, so 0.01 drops to about -0.0067 and the power-up ends within
    // this one frame. The countdown goes back to 15, ready for the next power-up.
    host.RunFrames(1);
    EXPECT_EQ(label->text(), "00");
    EXPECT_FALSE(lv.level->isPowerupActive);
    EXPECT_EQ(lv.level->coinMultiplier, 1);
    EXPECT_EQ(lv.level->powerupCountdown, 15.0f);
    EXPECT_FALSE(lv.panelPowerupCountdown->activeSelf());
    EXPECT_FALSE(lv.ballTrail->activeSelf());

    // A full power-up ends after its 15 s of game time.
    AddTriggerAtBall("Powerup2x");
    StepPhysics();
    // 14.9 s is just inside the 15 s and the further 0.2 s makes 15.1, so the end is pinned
    // between the two.
    host.RunGameSeconds(14.9);
    EXPECT_TRUE(lv.level->isPowerupActive);
    host.RunGameSeconds(0.2);
    EXPECT_FALSE(lv.level->isPowerupActive);
}

TEST_F(LevelController, CoinsSpinThreeDegreesEachPhysicsStep) {
    StartPlaying();
    SceneObject* coin = SceneObject::Create("Coin");
    coin->AddComponent<SpinCoin>();
    const float start = coin->transform()->eulerAngles().y;
    EXPECT_NEAR(start, std::round(start), 1e-3f);  // a whole number of degrees
    // The steps are counted from the engine's own counter, so the expected angle follows the steps
    // that really ran and does not rest on the 10 asked for.
    const int64_t first = Time::fixedStepCount;
    StepPhysics(10);
    // Adding 720 before the remainder keeps the difference positive when the angle wraps. From 350
    // to 20 degrees gives 20 - 350 + 720 = 390, and the remainder is 30, which is ten steps of 3.
    const float turned = std::fmod(coin->transform()->eulerAngles().y - start + 720.0f, 360.0f);
    EXPECT_NEAR(turned, 3.0f * static_cast<float>(Time::fixedStepCount - first), 1e-2f);
}

// --------------------------------------------------------------- attractors

TEST_F(LevelController, HolePullsTheBallAndMovesTheRespawnPoint) {
    StartPlaying();
    const Vector3 centre(1.0f, 0.5f, 0.0f);
    AddHole(centre, Vector3(5.0f, 3.0f, -4.0f), Vector3(3.0f, 2.0f, 3.0f));
    // Given a speed first, so that the zero velocity expected below must come from the hole
    // catching the ball.
    lv.rb->SetVelocity(Vector3(0.2f, 0, 0.2f));
    StepPhysics();
    ASSERT_TRUE(lv.level->tocoHoyo);
    EXPECT_EQ(lv.rb->velocity(), Vector3(0.0f));
    EXPECT_TRUE(lv.level->fallenIntoHole);
    EXPECT_EQ(lv.level->holeColliderPos, centre);
    // Only x and z come from the hole's respawn point at (5, 3, -4). The height stays at the
    // ball's starting 0.5, not the 3 of that point.
    EXPECT_EQ(lv.level->playerStartPosition, Vector3(5.0f, 0.5f, -4.0f));
    EXPECT_EQ(lv.contactSource->LastOneShotName(), "impact");

    // Height is left out, so settling or sinking of the ball does not count as being pulled.
    auto flatDistance = [&] {
        Vector3 d = lv.ball->transform()->position() - centre;
        return std::hypot(d.x, d.z);
    };
    // Distance and clock are read together after the catch, because the pull has already begun.
    // Over 0.1 s the ball should come about 0.075 units nearer, and using the time that really
    // passed absorbs any rounding to whole steps.
    const float start = flatDistance();
    const double t0 = Time::time;
    host.RunGameSeconds(0.1);
    // Pulled at 0.75 units a second of game time.
    EXPECT_NEAR(start - flatDistance(), 0.75 * (Time::time - t0), 0.02);
    EXPECT_TRUE(lv.level->tocoHoyo);
    // Brings the total to about 0.22 s since the pull was first seen, just past the 0.2 s after
    // which the ball is let go.
    host.RunGameSeconds(0.12);
    EXPECT_FALSE(lv.level->tocoHoyo);  // released 0.2 s after the pull began
}

TEST_F(LevelController, GoalHoleAttractorPullsWithoutMovingTheRespawnPoint) {
    StartPlaying();
    const Vector3 centre(0.5f, 0.5f, 0.5f);
    AddTrigger("HoleAttractorMeta", centre, Vector3(3.0f));
    StepPhysics();
    EXPECT_TRUE(lv.level->tocoHoyo);
    // This is what sets the goal's attractor apart from an ordinary hole: the ball is pulled in
    // the same way, but no hole is noted and the respawn point stays at the start position.
    EXPECT_FALSE(lv.level->fallenIntoHole);
    EXPECT_EQ(lv.level->holeColliderPos, centre);
    EXPECT_EQ(lv.level->playerStartPosition, Vector3(0, 0.5f, 0));
    EXPECT_EQ(lv.contactSource->LastOneShotName(), "impact");
}

TEST_F(LevelController, WaterRespawnsAtTheClosestHole) {
    struct Case {
        const char* name;
        Vector3 firstHole, secondHole;
        Vector3 respawn;  // x and z of the chosen hole's respawn child
    };
    // Distances from the ball to the hole centres are 6 and 3, then 2 and 7, then 4 and 4. In the
    // last row the first hole wins, so a later hole has to be strictly nearer to replace it.
    const Case cases[] = {
        {"second nearer", {6, 0, 0}, {-3, 0, 0}, {-3, 0, 2}},
        {"first nearer", {2, 0, 0}, {0, 0, -7}, {2, 0, 2}},
        {"equal: first stays", {4, 0, 0}, {0, 0, 4}, {4, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Holes from an earlier row would still be candidates for the closest one, so each row
        // needs a level of its own.
        StartPlaying();
        // Holes sit away from the ball; their respawn points are 2 units along z.
        AddHole(c.firstHole + Vector3(0, 0.5f, 0), c.firstHole + Vector3(0, 0, 2));
        AddHole(c.secondHole + Vector3(0, 0.5f, 0), c.secondHole + Vector3(0, 0, 2));
        SceneObject* water = AddTriggerAtBall("WaterAttractor");
        StepPhysics();
        EXPECT_TRUE(lv.level->tocoHoyo);
        EXPECT_FALSE(lv.level->fallenIntoHole);
        EXPECT_EQ(lv.level->holeColliderPos, water->transform()->position());
        // The respawn child lies at height 0, yet 0.5 is expected: as with a hole, the height of
        // the start position is kept.
        EXPECT_EQ(lv.level->playerStartPosition, Vector3(c.respawn.x, 0.5f, c.respawn.z));
    }
}

// --------------------------------------------------------------- falls and the goal

TEST_F(LevelController, FallsCountAsHoleOrWater) {
    struct Case {
        bool passedHole;
        int holeFalls, waterFalls;
    };
    const Case cases[] = {{true, 1, 0}, {false, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passedHole ? "after a hole" : "water");
        StartPlaying();
        // Both counters are zeroed in the store, so the row can expect exact values and also see
        // that the other counter did not move.
        Store().SetInt(SavedKeys::TotalFallsInHole, 0);
        Store().SetInt(SavedKeys::TotalFallsInWater, 0);
        if (c.passedHole) {
            AddHole(Vector3(0, 0.5f, 0), Vector3(3, 0, 3));
            StepPhysics();
            ASSERT_TRUE(lv.level->tocoHoyo);
        }
        log.Clear();
        // The detector is brought to the ball and not the ball to the detector. The fall then
        // happens on the next step, wherever the hole has pulled the ball meanwhile.
        lv.fallDetector->transform()->SetPosition(lv.ball->transform()->position());
        StepPhysics();
        EXPECT_TRUE(lv.level->restart);
        EXPECT_TRUE(lv.level->tocoSuelo);
        // The fall also ends a pull that was still running in the hole row.
        EXPECT_FALSE(lv.level->tocoHoyo);
        EXPECT_FALSE(lv.level->levelFinished);
        EXPECT_EQ(Store().GetInt(SavedKeys::TotalFallsInHole), c.holeFalls);
        EXPECT_EQ(Store().GetInt(SavedKeys::TotalFallsInWater), c.waterFalls);
        // The fail panel follows 0.5 s of game time later.
        host.RunGameSeconds(0.45);
        EXPECT_FALSE(lv.panelPause->activeSelf());
        // 0.45 s is still too early for the panel, 0.55 s is past its 0.5 s delay.
        host.RunGameSeconds(0.1);
        EXPECT_TRUE(lv.panelPause->activeSelf());
        EXPECT_EQ(Label("TextLosePause")->text(), "You failed!");
    }
}

TEST_F(LevelController, GoalEndsTheLevelAndALaterFallIsNotCounted) {
    StartPlaying();
    Ref<SceneObject> goal = AddTriggerAtBall("DetectorMeta");
    StepPhysics();
    EXPECT_TRUE(lv.level->tocoMeta);
    EXPECT_TRUE(lv.level->levelFinished);
    EXPECT_FALSE(lv.level->restart);
    EXPECT_FALSE(goal);
    EXPECT_EQ(lv.fxSource->LastOneShotName(), "tuturin");
    // The cleared panel follows 0.2 s of game time later.
    host.RunGameSeconds(0.15);
    EXPECT_FALSE(lv.panelLevelCleared->activeSelf());
    host.RunGameSeconds(0.1);
    EXPECT_TRUE(lv.panelLevelCleared->activeSelf());
    EXPECT_EQ(Label("TextLevelCleared")->text(), "Level 1 cleared!");

    // The fall comes after the goal on purpose. The contact itself is still noted in tocoSuelo,
    // but it must neither ask for a restart nor touch either counter.
    lv.fallDetector->transform()->SetPosition(lv.ball->transform()->position());
    StepPhysics();
    EXPECT_TRUE(lv.level->tocoSuelo);
    EXPECT_FALSE(lv.level->restart);
    EXPECT_TRUE(lv.level->levelFinished);
    EXPECT_EQ(Store().GetInt(SavedKeys::TotalFallsInHole), 0);
    EXPECT_EQ(Store().GetInt(SavedKeys::TotalFallsInWater), 0);
    // Twice the 0.5 s delay of the fail panel, so a panel that was wrongly scheduled would have
    // appeared by now.
    host.RunGameSeconds(1.0);
    EXPECT_FALSE(lv.panelPause->activeSelf());
}

TEST_F(LevelController, RollingOffTheBoardIsAFallIntoWater) {
    StartPlaying();
    lv.ball->transform()->SetPosition(Vector3(25.0f, 0.5f, 0));  // beyond the floor's edge
    // No hole was touched on the way, so this real fall is counted under water.
    ASSERT_TRUE(host.RunUntil([&] { return lv.level->tocoSuelo; }, 5.0));
    EXPECT_EQ(Store().GetInt(SavedKeys::TotalFallsInWater), 1);
}

// --------------------------------------------------------------- contact sound

TEST_F(LevelController, WoodenContactSoundFollowsTheImpactSpeed) {
    // In the silent rows the pitch of 1.0 means it was left as set before the hit. The hard row
    // expects 1.0 as well, so there the sound count is what tells a knock from silence.
    struct Case {
        const char* name;
        bool wood, sound, countIn;
        float speed;
        bool plays;
        float pitch;
    };
    const Case cases[] = {
        {"slow", true, true, false, 0.5f, true, 0.4f},
        {"medium", true, true, false, 1.2f, true, 0.6f},
        {"hard", true, true, false, 5.0f, true, 1.0f},
        {"not wood", false, true, false, 3.0f, false, 1.0f},
        {"sound off", true, false, false, 3.0f, false, 1.0f},
        {"count-in", true, true, true, 3.0f, false, 1.0f},
    };
    StartPlaying();
    SceneObject* stone = SceneObject::Create("Stone");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pitch and sound count are taken anew per row, since one level and one audio source serve
        // the whole table.
        lv.contactSource->SetPitch(1.0f);
        const int before = lv.contactSource->OneShotCount();
        Settings().isSoundEnabled = c.sound;
        lv.level->countIn = c.countIn;
        // The hit is made by hand and passed straight to the handler. No physics step runs inside
        // the loop, so real contacts of the ball cannot add to the count.
        Collision hit;
        hit.sceneObject = c.wood ? lv.floor : stone;
        hit.relativeVelocity = Vector3(0, c.speed, 0);
        lv.level->OnCollisionEnter(hit);
        EXPECT_EQ(lv.contactSource->OneShotCount() - before, c.plays ? 1 : 0);
        EXPECT_FLOAT_EQ(lv.contactSource->pitch(), c.pitch);
    }
    // The last row left the count-in flag set, which would keep the real drop below silent.
    lv.level->countIn = false;
    Settings().isSoundEnabled = true;

    // A real drop onto the wooden floor knocks.
    const int before = lv.contactSource->OneShotCount();
    lv.ball->transform()->SetPosition(Vector3(0, 3.0f, 0));
    host.RunGameSeconds(1.0);
    EXPECT_GT(lv.contactSource->OneShotCount(), before);
    EXPECT_EQ(lv.contactSource->LastOneShotName(), "impact");
}

// --------------------------------------------------------------- back key and panel

TEST_F(LevelController, BackKeyByState) {
    struct Case {
        const char* name;
        bool paused, restart, finished, countIn, adShowing, errorMsg, rateUs;
        const char* runs;  // empty: nothing
        bool click;
    };
    // The order of precedence shows in the mixed rows. A fall beats the pause flag and leads to
    // the level list, the pause flag beats the count-in and resumes, and a video, a message box or
    // the rate-us dialog makes the key do nothing.
    const Case cases[] = {
        {"playing pauses", false, false, false, false, false, false, false, "Pausa", false},
        {"paused resumes", true, false, false, false, false, false, false, "UnPause", false},
        {"count-in after resume", true, false, false, true, false, false, false, "UnPause", false},
        {"count-in", false, false, false, true, false, false, false, "", false},
        {"video on screen", false, false, false, false, true, false, false, "", false},
        {"after a fall", false, true, false, false, false, false, false, "BackToLevelSelectScene",
         true},
        {"paused and fallen", true, true, false, false, false, false, false,
         "BackToLevelSelectScene", true},
        {"cleared", false, false, true, false, false, false, false, "BackToLevelSelectScene", true},
        {"cleared, message box", false, false, true, false, false, true, false, "", false},
        {"cleared, rate-us", false, false, true, false, false, false, true, "", false},
        {"cleared, video on screen", false, false, true, false, true, false, false, "", false},
    };
    StartPlaying();
    // What each operation leaves behind: pausing sets the flag, resuming puts a count-in on
    // "Canvas", leaving marks the way back for the level list.
    auto ran = [&](const std::string& op, const Case& c) {
        // In a row that starts paused the flag is true from the outset and proves nothing, so it
        // counts as a sign of pausing only if the row started unpaused.
        if (op == "Pausa") return !c.paused && lv.level->gameIsPaused;
        if (op == "UnPause") {
            SceneObject* count = lv.plainCanvas->FindChild("CountInPanel");
            // A panel already marked for destruction may still be found under the canvas. Counting
            // it would report a resume from the row before.
            return count && !count->IsDestroying();
        }
        return Settings().comeFromLevel;
    };
    const char* ops[] = {"Pausa", "UnPause", "BackToLevelSelectScene"};
    // Wipes the traces of resuming and leaving. The trace of pausing is the flag itself, which is
    // set back separately from the row.
    auto reset = [&] {
        if (SceneObject* count = lv.plainCanvas->FindChild("CountInPanel")) Destroy(count);
        Settings().comeFromLevel = false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FallInHole& f = *lv.level;
        reset();
        f.gameIsPaused = c.paused;
        f.restart = c.restart;
        f.levelFinished = c.finished;
        f.countIn = c.countIn;
        f.isAdShowing = c.adShowing;
        Settings().isShowingErrorMsg = c.errorMsg;
        Settings().isShowingRateUsDialog = c.rateUs;
        const int clicks = lv.fxSource->OneShotCount();
        // The key is fed first and the following frame acts on it. Running the frame before the
        // press would test nothing.
        Input::PressKey(KeyCode::Escape);
        host.RunFrames(1);
        // All three operations are checked in each row, so the named one must have run and the
        // others must not. An empty name matches none, which demands that nothing ran.
        for (const char* op : ops) EXPECT_EQ(ran(op, c), std::string(op) == c.runs) << op;
        // Leaving and resuming click; pausing plays the pause sound (none configured here).
        const bool clicks_ = c.click || std::string(c.runs) == "UnPause";
        EXPECT_EQ(lv.fxSource->OneShotCount() - clicks, clicks_ ? 1 : 0);
        if (clicks_) {
            EXPECT_EQ(lv.fxSource->LastOneShotName(), "click");
        }
        // No key, no action.
        reset();
        // A row that has just paused left this flag true, and without putting it back the check
        // below would take it for a second pause.
        f.gameIsPaused = c.paused;
        host.RunFrames(1);
        for (const char* op : ops) EXPECT_FALSE(ran(op, c)) << op;
    }
}

TEST_F(LevelController, ClearedLevelHidesTheTimer) {
    StartPlaying();
    ASSERT_TRUE(Label("TimerText")->sceneObject()->activeSelf());
    // Only the flag is set, without touching the goal, so the timer must disappear because of the
    // flag and not as a side effect of the cleared panel.
    lv.level->levelFinished = true;
    host.RunFrames(1);
    EXPECT_FALSE(Label("TimerText")->sceneObject()->activeSelf());
}

TEST_F(LevelController, MessagePanelShowsByAnimationOrFadesInWhilePaused) {
    StartPlaying();
    auto* image = lv.panelMsg->GetComponent<Image>();
    auto* animator = lv.panelMsg->GetComponent<Animator>();

    lv.level->ShowMsgPanel();
    EXPECT_TRUE(lv.panelMsg->activeSelf());
    EXPECT_TRUE(animator->GetBool("In"));
    EXPECT_TRUE(animator->enabled());

    // Hidden again so the paused route is seen to show the panel itself.
    lv.panelMsg->SetActive(false);
    lv.level->gameIsPaused = true;
    Time::timeScale = 0.0f;  // paused: the fade runs on real time
    lv.level->ShowMsgPanel();
    EXPECT_TRUE(lv.panelMsg->activeSelf());
    // The animator is switched off here so that the fade alone sets the colour of the image,
    // starting from fully transparent.
    EXPECT_FALSE(animator->enabled());
    EXPECT_EQ(image->color.a, 0.0f);
    // At 0.15 s the fade must be under way but unfinished, and at 0.4 s in total it must rest at
    // exactly 0.6 without overshooting.
    host.RunRealSeconds(0.15);
    EXPECT_GT(image->color.a, 0.0f);
    EXPECT_LT(image->color.a, 0.6f);
    host.RunRealSeconds(0.25);
    EXPECT_FLOAT_EQ(image->color.a, 0.6f);
}

TEST_F(LevelController, ClickSoundOnlyWithSoundOn) {
    StartPlaying();
    lv.level->PlayClickSound();
    // An exact 1 also requires that starting the level played nothing on this source. The second
    // call, with sound off, must leave it at 1.
    EXPECT_EQ(lv.fxSource->OneShotCount(), 1);
    Settings().isSoundEnabled = false;
    lv.level->PlayClickSound();
    EXPECT_EQ(lv.fxSource->OneShotCount(), 1);
}

TEST_F(LevelController, InstanceEndsWithTheLevel) {
    LoadLevel();
    ASSERT_EQ(FallInHole::Instance(), lv.level);
    // An empty scene is enough: loading it removes the level, and the static instance must then
    // read null so that no later caller reaches a destroyed controller.
    SceneManager::Register("Empty", [](Scene&) {});
    SceneManager::LoadScene("Empty");
    EXPECT_EQ(FallInHole::Instance(), nullptr);
}

}  // namespace
