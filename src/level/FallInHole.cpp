/*
 * Runs a level from the ball's object: set-up, clock, triggers, music and the state flags. Awake
 * publishes the shared instance and works out the level number, which Start needs for the title
 * and the three-star time. Start then stops time and creates the count-in, whose end clears
 * countIn and gameIsPaused and lets time run. During play FixedUpdate advances the clock while no
 * flag holds it, and Update pulls the ball into holes, answers the back key and counts down the
 * power-up. Trigger entries set the flags first and schedule PasaNivel or Pierde shortly after, so
 * play has already stopped when those run.
 */
#include "level/FallInHole.h"

#include <limits>
#include <string>

#include "audio/MusicManager.h"
#include "level/LevelConstants.h"
#include "level/LevelNumbers.h"
#include "level/ReplayRecorder.h"
#include "level/LevelUi.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/localization/Localization.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"
#include "settings/SavedKeys.h"

using namespace vx;

// Set in Awake and cleared in OnDestroy. CountIn reads it when enabled, which works because Start
// creates the count-in after Awake has run.
FallInHole* FallInHole::instance = nullptr;

using namespace LevelUi;

// Registers fields and operations under string names. The string is a separate key: renaming a
// member in C++ does not change it, and a new member stays unreachable by name until it is added
// here.
FallInHole::FallInHole() {
    ExposeField("tocoMeta", tocoMeta);
    ExposeField("tocoSuelo", tocoSuelo);
    ExposeField("tocoHoyo", tocoHoyo);
    ExposeField("countIn", countIn);
    ExposeField("restart", restart);
    ExposeField("levelFinished", levelFinished);
    ExposeField("gameIsPaused", gameIsPaused);
    ExposeField("isPowerupActive", isPowerupActive);
    ExposeField("isAdShowing", isAdShowing);
    ExposeField("fallenIntoHole", fallenIntoHole);
    ExposeField("conteoMonedas", conteoMonedas);
    ExposeField("coinMultiplier", coinMultiplier);
    ExposeField("powerupCountdown", powerupCountdown);
    ExposeField("playedSeconds", playedSeconds);
    ExposeField("watchingReplay", watchingReplay);
    ExposeField("secondsCount", secondsCount);
    ExposeField("minuteCount", minuteCount);
    ExposeField("hourCount", hourCount);
    ExposeField("saveMeCost", saveMeCost);
    ExposeField("slowMotionStamina", slowMotionStamina);
    ExposeField("CurrentLevel", CurrentLevel);
    ExposeField("CurrentStage", CurrentStage);
    ExposeField("totalCoins", totalCoins);
    ExposeField("starScore", starScore);
    ExposeField("gameIsSaved", gameIsSaved);

    ExposeOperation("ReleaseAttractor", &FallInHole::ReleaseAttractor);
    ExposeOperation("PauseAllMusic", &FallInHole::PauseAllMusic);
    ExposeOperation("UnPauseAllMusic", &FallInHole::UnPauseAllMusic);
    ExposeOperation("PlayClickSound", &FallInHole::PlayClickSound);
    ExposeOperation("ShowMsgPanel", &FallInHole::ShowMsgPanel);
    ExposeOperation("PasaNivel", &FallInHole::PasaNivel);
    ExposeOperation("Pierde", &FallInHole::Pierde);
    ExposeOperation("SaveMe", &FallInHole::SaveMe);
    ExposeOperation("Pausa", &FallInHole::Pausa);
    ExposeOperation("UnPause", &FallInHole::UnPause);
    ExposeOperation("BackToLevelSelectScene", &FallInHole::BackToLevelSelectScene);
    ExposeOperation("RequestInterstitial", &FallInHole::RequestInterstitial);
    ExposeOperation("RequestAdMobRewardedVideo", &FallInHole::RequestAdMobRewardedVideo);
    ExposeOperation("ShowStars", &FallInHole::ShowStars);
    ExposeOperation("SaveMyGame", &FallInHole::SaveMyGame);
    ExposeOperation("PlayYouWinAudio", &FallInHole::PlayYouWinAudio);
    ExposeOperation("ShowFireworks", &FallInHole::ShowFireworks);
    ExposeOperation("ShowRewardedAd", &FallInHole::ShowRewardedAd);
    ExposeOperation("SaveMeShowVideoAd", &FallInHole::SaveMeShowVideoAd);
    ExposeOperation("SaveMeTimedOut", &FallInHole::SaveMeTimedOut);
    ExposeOperation("RespawnPlayerWhenSaved", &FallInHole::RespawnPlayerWhenSaved);
    ExposeOperation("AskForAdMobRewardedVideo", &FallInHole::AskForAdMobRewardedVideo);
    ExposeOperation("ShowAdMobRewardedVideo", &FallInHole::ShowAdMobRewardedVideo);
    ExposeOperation("LoadNextLevel", &FallInHole::LoadNextLevel);
    ExposeOperation("LoadPreviousLevel", &FallInHole::LoadPreviousLevel);
    ExposeOperation("ReloadLevel", &FallInHole::ReloadLevel);
    ExposeOperation("BackToLevelSelectSceneWithClickSound",
                    &FallInHole::BackToLevelSelectSceneWithClickSound);
}

// Without GlobalSettings both this and SoundOn answer false, so a level started without settings
// runs silent instead of failing.
bool FallInHole::MusicOn() const {
    GlobalSettings* gs = GlobalSettings::Instance();
    return gs && gs->isMusicEnabled;
}

bool FallInHole::SoundOn() const {
    GlobalSettings* gs = GlobalSettings::Instance();
    return gs && gs->isSoundEnabled;
}

// ---------------------------------------------------------------- creation

void FallInHole::Awake() {
    instance = this;
    // Tilting the device gives the screen no touches, so it would otherwise dim and sleep in the
    // middle of a level.
    Screen::sleepTimeout = SleepTimeout::NeverSleep;
    rb = GetComponent<RigidBody>();
    // Read before the branch below, because a watched replay must not count towards the ad and
    // rate-us counters.
    watchingReplay = ReplayRecorder::PlaybackPending();

    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) {
        Log::Error("FallInHole: no GlobalSettings");
    } else if (watchingReplay) {
        // CheckCurrentLevel dereferences the settings without a test, so it may be called only in
        // the branches where gs is not null. Without settings CurrentLevel and CurrentStage keep
        // their initial 1.
        CheckCurrentLevel();
    } else {
        CheckCurrentLevel();
        gs->levelCountToShowAd += 1;
        gs->levelCountToShowRateUsDialog += 1;
        // Of the two counters just raised, this one is also written to the preferences here; the
        // ad counter changes only in the settings object.
        PreferenceStore::Instance().SetInt(SavedKeys::LevelCountToShowRateUsDialog,
                                           gs->levelCountToShowRateUsDialog);
    }

    SetShown(panelMsg, true);
    FindLabels();

    if (panelLevelCleared) {
        if (SceneObject* p = panelLevelCleared->FindChild(ObjectNames::CoinsParticles))
            coinsParticles = p->GetComponent<ParticleSystem>();
        bestTimeMsg = panelLevelCleared->FindChild(ObjectNames::BestTimeMsg);
    }
    if (panelPause) logoInPanel = panelPause->FindChild(ObjectNames::LogoInPanel);
    if (SceneObject* canvas = SceneObject::FindWithTag(Tags::StageCanvas))
        arrows = canvas->FindChild(ObjectNames::Arrows);
}

// Finds the level by comparing the active scene's name with the names of the levels in the last
// played stage, then derives the stage from the level number. If no name matches, CurrentLevel
// stays as it was, 1 on creation.
void FallInHole::CheckCurrentLevel() {
    GlobalSettings& gs = *GlobalSettings::Instance();
    const int n = gs.totalLevelsInStage;
    const int s = gs.lastPlayedStage;
    const std::string scene = SceneManager::ActiveSceneName();
    // Levels are numbered on across stages. With n = 20 and s = 2 the loop runs from 21 to 40.
    for (int i = n * (s - 1) + 1; i <= n * s; ++i) {
        if (scene == LevelNumbers::SceneName(i)) {
            CurrentLevel = i;
            break;
        }
    }

    const int stars[] = {gs.totalStarsInStage1, gs.totalStarsInStage2, gs.totalStarsInStage3,
                         gs.totalStarsInStage4};
    // The first stage whose last level is not below CurrentLevel wins. With n = 20 and level 25,
    // 25 <= 20 fails and 25 <= 40 holds, so the stage is 2 and its star total is stars[1].
    for (int stage = 1; stage <= 4; ++stage) {
        if (CurrentLevel <= n * stage) {
            CurrentStage = stage;
            totalStarsInStage = stars[stage - 1];
            break;
        }
    }
}

// Matches the labels under the stage canvas by object name and stores them through member
// pointers. Without the canvas the label references stay unset.
void FallInHole::FindLabels() {
    SceneObject* canvas = SceneObject::FindWithTag(Tags::StageCanvas);
    if (!canvas) {
        Log::Error("FallInHole: no StageCanvas");
        return;
    }
    struct Slot {
        std::string_view name;
        Ref<RichText> FallInHole::*field;
    };
    // One row ties an object name to the field it fills, so a new label needs a field and a row
    // here. The table holds no per-level state and can therefore be static.
    static const Slot kSlots[] = {
        {ObjectNames::TextLosePause, &FallInHole::textoPierde},
        {ObjectNames::TotalCoinsTextPrizingPanel, &FallInHole::textoMonedasTotal},
        {ObjectNames::TextPowerupCountDown, &FallInHole::textoPowerupCountdown},
        {ObjectNames::TextCoinsToSaveMe, &FallInHole::saveMeCostText},
        {ObjectNames::TextLevel, &FallInHole::textoNivel},
        {ObjectNames::TextoMonedas, &FallInHole::textoMonedas},
        {ObjectNames::RewardedCoinsTextAnim, &FallInHole::rewardedCoinsText},
        {ObjectNames::TimerText, &FallInHole::textoTimer},
        {ObjectNames::TextLevelCleared, &FallInHole::textoGano},
        {ObjectNames::GlobalCoinsTextPausePanel, &FallInHole::textoGlobalCoins},
    };
    // When two labels share a name, the one visited later replaces the earlier one.
    for (RichText* label : canvas->GetComponentsInChildren<RichText>(true)) {
        const std::string& name = label->sceneObject()->name();
        for (const Slot& slot : kSlots)
            if (name == slot.name) this->*slot.field = label;
    }
}

// ---------------------------------------------------------------- before the first frame

void FallInHole::Start() {
    GlobalSettings* gs = GlobalSettings::Instance();
    const int currency = gs ? gs->currency : 0;
    Localization& loc = Localization::Instance();

    // 1
    SetShown(ballTrail, false);
    restart = false;
    levelFinished = false;
    gameIsSaved = false;
    SetShown(arrows, false);
    SetShown(rewardedCoinsText, false);

    // 2
    saveMeCost = SAVE_ME_INITIAL_COST;
    // The total and pause panel labels show the currency held in the settings, 0 without settings;
    // the coin count of this attempt starts at 0 separately.
    SetLabel(textoMonedasTotal, std::to_string(currency));
    SetShown(panelPowerupCountdown, false);
    SetLabel(saveMeCostText, std::to_string(saveMeCost));
    conteoMonedas = 0;
    starScore = 0;
    SetLabel(textoMonedas, "0");
    SetLabel(textoGlobalCoins, std::to_string(currency));

    // 3
    SetLabel(textoNivel, loc.GetTranslation("Level") + " " + std::to_string(CurrentLevel));
    SetLabel(textoGano, "");
    SetLabel(textoPierde, loc.GetTranslation("Pause"));
    SetLabel(textoResumen, "");
    SetShown(logoInPanel, true);

    // 4
    if (saveMeButton) {
        if (auto* button = saveMeButton->GetComponent<Button>()) {
            // The listener holds a reference and tests it on each click, so a button that outlives
            // the controller does not call into a destroyed object.
            Ref<FallInHole> self(this);
            button->AddListener([self] {
                if (self) self->SaveMe();
            });
        }
    }

    // 5
    SetShown(saveMeButton, false);
    SetShown(panelLevelCleared, false);
    SetShown(panelPause, false);
    SetShown(hiScoreText, false);
    SetShown(bestTimeMsg, false);
    SetShown(panelMsg, false);
    if (panelPause)
        if (RectTransform* rect = panelPause->rectTransform()) pausePanelSize = rect->sizeDelta;

    // 6
    ShowTimerText();

    // 7
    if (gs)
        gs->maxTimeFor3Stars =
            PreferenceStore::Instance().GetInt(SavedKeys::LevelMaxTimeFor3Stars(CurrentLevel));

    // 8: the shared rewarded video's rewarded event refills the credits of this level.
    {
        Ref<FallInHole> self(this);
        // The rewarded video object is shared and lives longer than this level. The token returned
        // here is what OnDestroy needs to take the handler off again.
        rewardedHandler =
            ads::RewardedVideo::Instance().OnAdRewarded().Add([self](const ads::Reward&) {
                if (self) self->HandleRewardBasedVideoRewarded();
            });
    }
    RequestAdMobRewardedVideo();
    RequestInterstitial();

    // 9
    playerStartPosition = transform()->position();

    // 10: the count-in sets it back to 1.
    Time::timeScale = 0.0f;

    // 11: the banner (AdMobLoader) is not part of the game yet; a level runs without it.
    // 12: the main theme comes in after the count-in has begun.
    if (MusicManager* mm = MusicManager::Instance(); mm && MusicOn() && mm->mainMusicTheme) {
        // This has to come before the count-in is created: CountIn pauses the music when enabled
        // and resumes it at its end, about 0.5 + 3 x 1 = 3.5 s later.
        mm->mainMusicTheme->Stop();
        mm->mainMusicTheme->volume = mm->mainMusicGamePlayVolume;
        mm->mainMusicTheme->PlayDelayed(3.0f);
    }

    // 13
    if (SceneObject* canvas = SceneObject::FindWithTag(Tags::StageCanvas))
        Instantiate(countInPanel, canvas);
    else
        Log::Error("FallInHole: no StageCanvas for the count-in");
}

// ---------------------------------------------------------------- each frame

void FallInHole::Update() {
    // Draws the ball towards the attractor's centre at 0.75 units per second. ReleaseAttractor
    // ends the pull about 0.2 s after its first frame, so the ball is shifted by roughly 0.75 x
    // 0.2 = 0.15 units at most. MoveTowards stops at the target instead of overshooting it.
    if (tocoHoyo) {
        Transform* t = transform();
        t->SetPosition(Mathf::MoveTowards(t->position(), holeColliderPos, 0.75f * Time::deltaTime));
        Invoke(&FallInHole::ReleaseAttractor, 0.2f);
    }

    GlobalSettings* gs = GlobalSettings::Instance();
    // The back key is ignored while a replay is watched, in every branch below.
    const bool back = !watchingReplay && Input::BackKeyDown();
    // The order of the branches decides what the back key does: resume a paused attempt, leave a
    // finished or lost level, or pause a running one. While an ad covers a finished level the
    // second branch fails, restart is false and the last branch is closed too, so the key does
    // nothing.
    if (gameIsPaused && !restart && !levelFinished) {
        if (back) UnPause();
    } else if (levelFinished && !isAdShowing) {
        if (textoTimer && textoTimer->sceneObject()->activeSelf())
            textoTimer->sceneObject()->SetActive(false);
        const bool dialogOpen = gs && (gs->isShowingErrorMsg || gs->isShowingRateUsDialog);
        // An open error or rate-us dialog keeps the back key from leaving the level underneath it.
        if (back && !dialogOpen) {
            PlayClickSound();
            BackToLevelSelectScene();
        }
    } else if (restart) {
        if (back) {
            PlayClickSound();
            BackToLevelSelectScene();
        }
    } else if (!isAdShowing && !countIn) {
        // The power-up runs down only in this branch, so pauses, ads and the count-in do not use
        // up its time.
        if (isPowerupActive) PowerupCountdown();
        if (back) Pausa();
    }
}

// Shows the whole seconds left, then takes off this frame's time and ends the power-up once the
// value drops below zero. The text is set before the subtraction, so it never shows a negative
// number.
void FallInHole::PowerupCountdown() {
    const int f = Mathf::FloorToInt(powerupCountdown);
    if (textoPowerupCountdown) {
        // The colour follows the floored value: 10.4 gives 10 and white, 9.9 gives 9 and yellow,
        // 5.9 gives 5 and red.
        if (f >= 10)
            textoPowerupCountdown->color = Color::FromBytes(255, 255, 255, 255);
        else if (f >= 6)
            textoPowerupCountdown->color = Color::FromBytes(255, 255, 0, 255);
        else
            textoPowerupCountdown->color = Color::FromBytes(255, 0, 0, 255);
    }
    SetLabel(textoPowerupCountdown, PadInt(f, 2));

    powerupCountdown -= Time::deltaTime;
    // The floor turns negative as soon as the value does, so 00 stays on screen for the last
    // second: 0.4 floors to 0 and goes on, -0.01 floors to -1 and ends it.
    if (Mathf::FloorToInt(powerupCountdown) < 0) {
        if (MusicManager* mm = MusicManager::Instance()) {
            mm->PlayMusic();
            mm->StopPowerMusic();
        }
        isPowerupActive = false;
        coinMultiplier = 1;
        // The next power-up relies on this refill, because picking one up does not set the
        // countdown.
        powerupCountdown = LevelConstants::kPowerupSeconds;
        SetShown(panelPowerupCountdown, false);
        SetShown(ballTrail, false);
    }
}

// ---------------------------------------------------------------- each physics step

void FallInHole::FixedUpdate() {
    // Any of these flags stops both the clock and the release of the ball, so time spent in the
    // count-in, a pause or an ad is not counted.
    if (isAdShowing || countIn || restart || levelFinished || gameIsPaused) return;
    // If the ball is kinematic, the first step of running play hands it back to the physics. The
    // arrows, hidden in Start, appear in the same step.
    if (rb && rb->isKinematic()) rb->SetIsKinematic(false);
    if (arrows && !arrows->activeSelf()) arrows->SetActive(true);
    UpdateTimerUI();
}

// playedSeconds is the unbroken total; the other three fields are the same time split up for
// display.
void FallInHole::UpdateTimerUI() {
    playedSeconds += Time::fixedDeltaTime;
    secondsCount += Time::fixedDeltaTime;
    // With a step of 0.02 s, 59.99 becomes 60.01, so the seconds go to 0 and the minute rises by
    // one. At minute 60 the minutes go to 0 and the hour rises.
    if (secondsCount >= 60.0f) {
        secondsCount = 0.0f;
        minuteCount += 1;
        if (minuteCount >= 60) {
            minuteCount = 0;
            hourCount += 1;
        }
    }
    ShowTimerText();
}

void FallInHole::ShowTimerText() {
    SetLabel(textoTimer, PadInt(hourCount, 2) + ":" + PadInt(minuteCount, 2) + ":" +
                             PadInt(Mathf::FloorToInt(secondsCount), 2));
}

// ---------------------------------------------------------------- triggers and contacts

void FallInHole::OnTriggerEnter(Collider& other) {
    // The fall, the goal and the attractors exclude one another by tag, while coins and power-ups
    // are tested separately at the end. A fall returns early, so nothing below it runs for that
    // entry.
    SceneObject* obj = other.sceneObject();
    GlobalSettings* gs = GlobalSettings::Instance();

    // tocoMeta decides whether touching the fall detector loses the level. Once the goal has been
    // entered, the same contact merely updates the two contact flags in the next branch.
    if (other.CompareTag(Tags::DetectorCaida) && !tocoMeta) {
        restart = true;
        levelFinished = false;
        tocoSuelo = true;
        tocoHoyo = false;
        PauseAllMusic();
        // The matching achievements (friend/lover of holes, swimmer/aquatic) are reported
        // once the game services are in.
        if (!watchingReplay)
            AddToSavedInt(fallenIntoHole ? SavedKeys::TotalFallsInHole
                                         : SavedKeys::TotalFallsInWater,
                          1);
        // restart already holds the clock and closes normal play during this half second.
        Invoke(&FallInHole::Pierde, 0.5f);
        return;
    }

    if (other.CompareTag(Tags::DetectorCaida)) {
        // The goal was entered first: not a fall.
        tocoSuelo = true;
        tocoHoyo = false;
    } else if (other.CompareTag(Tags::DetectorMeta)) {
        // The themes are stopped here, not paused as after a fall, because a save-me can resume a
        // lost attempt but a cleared level is over.
        if (MusicManager* mm = MusicManager::Instance(); mm && MusicOn()) {
            if (mm->mainMusicTheme) mm->mainMusicTheme->Stop();
            if (mm->powerMusicTheme) mm->powerMusicTheme->Stop();
        }
        if (SoundOn() && fxAudioSource) fxAudioSource->PlayOneShot(tuturinSound, 0.5f);
        restart = false;
        levelFinished = true;
        // Must be set before the ball drops on to the fall detector, or the clear would be turned
        // into a loss.
        tocoMeta = true;
        // Removing the goal trigger keeps a second entry from scheduling PasaNivel again.
        Destroy(obj);
        Invoke(&FallInHole::PasaNivel, 0.2f);
    } else if (other.CompareTag(Tags::HoleAttractor)) {
        // The attractor's second child marks the respawn point, so the order of its children
        // matters. With a start of (1, 0.5, 2) and a spot at (4, 0, 7), the ball will respawn at
        // (4, 0.5, 7).
        if (Transform* spot = other.transform()->GetChild(1)) {
            Vector3 p = spot->position();
            playerStartPosition = Vector3(p.x, playerStartPosition.y, p.z);
        } else {
            Log::Error("FallInHole: holeAttractor without a respawn point");
        }
        if (SoundOn() && audioSource) audioSource->PlayOneShot(impact);
        // The ball's own speed would carry it across the hole; with it cleared, the pull in Update
        // can centre the ball.
        if (rb) rb->SetVelocity(Vector3(0.0f));
        holeColliderPos = other.transform()->position();
        fallenIntoHole = true;
        tocoHoyo = true;
    } else if (other.CompareTag(Tags::HoleAttractorMeta)) {
        if (SoundOn() && audioSource) audioSource->PlayOneShot(impact);
        if (rb) rb->SetVelocity(Vector3(0.0f));
        holeColliderPos = other.transform()->position();
        tocoHoyo = true;
    } else if (other.CompareTag(Tags::WaterAttractor)) {
        // Water brings no respawn point of its own, so the second child of the nearest hole
        // attractor is used.
        SceneObject* hole = FindClosestHole();
        Transform* spot = hole ? hole->transform()->GetChild(1) : nullptr;
        if (spot) {
            Vector3 p = spot->position();
            playerStartPosition = Vector3(p.x, playerStartPosition.y, p.z);
        } else {
            // Levels with water must hold a hole; without one the ball respawns where it did.
            Log::Error("FallInHole: water without a hole attractor to respawn at");
        }
        if (rb) rb->SetVelocity(Vector3(0.0f));
        holeColliderPos = other.transform()->position();
        tocoHoyo = true;
    }

    if (other.CompareTag(Tags::Moneda)) {
        // The multiplier in force at pick-up counts: three coins at 2 add 6, and coins taken
        // before the power-up keep their single value.
        conteoMonedas += coinMultiplier;
        SetLabel(textoMonedas, std::to_string(conteoMonedas));
        Instantiate(chispasMonedas, other.transform()->position(), Quaternion(1, 0, 0, 0));
        Destroy(obj);
    }

    if (other.CompareTag(Tags::Powerup2x)) {
        coinMultiplier = gs ? gs->powerUpMultiplier : 2;
        SetShown(panelPowerupCountdown, true);
        // UnPauseAllMusic uses this flag to choose the theme, so it must match the music started
        // below.
        isPowerupActive = true;
        Instantiate(chispasEstrellas, other.transform()->position(), Quaternion(1, 0, 0, 0));
        Destroy(obj);
        SetShown(ballTrail, true);
        if (MusicManager* mm = MusicManager::Instance()) {
            mm->PlayPowerMusic();
            mm->StopMusic();
        }
        // The countdown is not reset: a second power-up continues the running one.
    }
}

void FallInHole::OnCollisionEnter(const Collision& collision) {
    if (!SoundOn() || countIn || !collision.sceneObject ||
        !collision.sceneObject->CompareTag(Tags::Wood) || !audioSource)
        return;
    const float r = glm::length(collision.relativeVelocity);
    // Harder hits sound higher and louder within limits. With both divisors at 2, a speed of 1
    // gives pitch and volume 0.5, a speed of 0.1 is held at pitch 0.4 and volume 0.1, and a speed
    // of 2 or more gives 1 for both.
    audioSource->SetPitch(Mathf::Clamp(r / velPitch, 0.4f, 1.0f));
    audioSource->PlayOneShot(impact, Mathf::Clamp(r / velVolume, 0.1f, 1.0f));
}

// Compares squared distances, which rank the holes as the distances would without taking roots.
// Starting from infinity lets the first hole in, and on a tie the one found first stays.
SceneObject* FallInHole::FindClosestHole() const {
    SceneObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    const Vector3 here = transform()->position();
    for (SceneObject* hole : SceneObject::FindGameObjectsWithTag(Tags::HoleAttractor)) {
        const Vector3 d = hole->transform()->position() - here;
        const float distance = glm::dot(d, d);
        if (distance < bestDistance) {
            best = hole;
            bestDistance = distance;
        }
    }
    return best;
}

// ---------------------------------------------------------------- operations

void FallInHole::ReleaseAttractor() {
    // Scheduled by Update while the ball is being pulled; clearing the flag ends the pull.
    tocoHoyo = false;
}

// A level started on its own has no music player; then there is nothing to pause or resume.
void FallInHole::PauseAllMusic() {
    MusicManager* mm = MusicManager::Instance();
    if (!mm || !MusicOn()) return;
    // Both themes are paused whichever is playing; resuming then picks just one of them.
    if (mm->mainMusicTheme) mm->mainMusicTheme->Pause();
    if (mm->powerMusicTheme) mm->powerMusicTheme->Pause();
}

void FallInHole::UnPauseAllMusic() {
    MusicManager* mm = MusicManager::Instance();
    if (!mm || !MusicOn()) return;
    // The power-up theme resumes while a power-up is active, the main theme otherwise, so the two
    // do not play over each other.
    vx::Ref<vx::AudioSource>& theme = isPowerupActive ? mm->powerMusicTheme : mm->mainMusicTheme;
    if (theme) theme->UnPause();
}

void FallInHole::PlayClickSound() {
    if (SoundOn() && fxAudioSource) fxAudioSource->PlayOneShot(clickSound, 1.0f);
}

// Shows the backdrop through its animator during play, or through a tween when the level is
// paused. The tween ignores the time scale, so the fade also completes while time stands still.
void FallInHole::ShowMsgPanel() {
    if (!panelMsg) return;
    auto* animator = panelMsg->GetComponent<Animator>();
    if (!gameIsPaused) {
        panelMsg->SetActive(true);
        if (animator) animator->SetBool("In", true);
        return;
    }
    if (animator) animator->SetEnabled(false);
    auto* image = panelMsg->GetComponent<Image>();
    const float alpha = image ? image->color.a : 1.0f;
    // The alpha is remembered and cleared before the panel is activated, so the backdrop does not
    // flash at full strength. An alpha of 0.6 goes to 0 and back to 0.6 in 0.3 s.
    if (image) image->color.a = 0.0f;
    panelMsg->SetActive(true);
    if (image) DOFade(image, alpha, 0.3f)->SetUpdate(true);
}

void FallInHole::OnDestroy() {
    // The shared video object would otherwise keep a handler for a level that is gone. A token of
    // 0 means that none was registered.
    if (rewardedHandler) ads::RewardedVideo::Instance().OnAdRewarded().Remove(rewardedHandler);
    rewardedHandler = 0;
    if (interstitial) interstitial->Destroy();
    // A newly loaded level may already have put itself here in its Awake; the test keeps the old
    // level from erasing it.
    if (instance == this) instance = nullptr;
}

void FallInHole::PlayError() {
    if (SoundOn() && fxAudioSource) fxAudioSource->PlayOneShot(errorSound, 1.0f);
}

void FallInHole::Tell(const std::string& msg, const std::string& button, const SpritePtr& icon) {
    // Messages go through the settings object, so without one nothing is shown.
    if (GlobalSettings* gs = GlobalSettings::Instance()) gs->ShowErrorMsg(msg, button, icon);
}
