// Pause, resume and the ways out of a level: replay, next, previous and back to the level
// list. Changing levels costs a credit (a replay from the pause panel excepted) and is where
// interstitials show, paced by GlobalSettings.levelCountToShowAd; a change asked for while
// an interstitial is on screen waits for it to close.
#include <string>

#include "level/FallInHole.h"
#include "level/LevelNumbers.h"
#include "level/LevelUi.h"
#include "level/ReplayRecorder.h"
#include "levelselect/SceneLoader.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/RigidBody.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/Image.h"
#include "services/AdMobLoader.h"
#include "services/Adverts.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"

using namespace vx;
using namespace LevelUi;

namespace {

// Interstitials between levels show from the fourth level start on.
constexpr int kLevelsBeforeInterstitial = 3;
// Leaving for the level list shows one from the second start on, to players low on credits.
constexpr int kLevelsBeforeLeavingInterstitial = 1;
constexpr int kFewCredits = 5;

}  // namespace

void FallInHole::ShowBanner() {
    if (AdMobLoader* ads = AdMobLoader::Instance(); ads && ads->bannerView) ads->bannerView->Show();
}

void FallInHole::HideBanner() {
    if (AdMobLoader* ads = AdMobLoader::Instance(); ads && ads->bannerView) ads->bannerView->Hide();
}

void FallInHole::LoadLevelThroughLoader(int level) {
    const std::string name = LevelNumbers::SceneName(level);
    if (SceneLoader* loader = SceneLoader::Instance())
        loader->Loadlevel(name);
    else
        SceneManager::LoadScene(name);  // a level started on its own has no loader
}

void FallInHole::ReloadActiveScene() {
    SceneManager::LoadScene(SceneManager::ActiveSceneName());
}

// ---------------------------------------------------------------- pause and resume

void FallInHole::Pausa() {
    if (ReplayRecorder* replay = ReplayRecorder::Instance())
        replay->NoteEvent(ReplayEventKind::Pause);
    ShowBanner();
    PauseAllMusic();
    Time::timeScale = 0.0f;
    gameIsPaused = true;
    Screen::sleepTimeout = SleepTimeout::SystemSetting;
    if (SoundOn() && fxAudioSource) fxAudioSource->PlayOneShot(pauseAudio);
    if (rb) {
        rb->SetVelocity(Vector3(0.0f));
        rb->Sleep();
        rb->SetIsKinematic(true);
    }
    if (panelPause) {
        Transform* panel = panelPause->transform();
        Tweening::Kill(panel);
        panel->SetLocalScale(Vector3(0.0f));
        panelPause->SetActive(true);
        SetShown(logoInPanel, true);
        SetShown(saveMeButton, false);
        SetShown(arrows, false);
        DOScale(panel, 1.0f, 0.5f)->SetEase(Ease::OutBounce)->SetUpdate(true);
    }
    ShowMsgPanel();
}

void FallInHole::UnPause() {
    if (ReplayRecorder* replay = ReplayRecorder::Instance())
        replay->NoteEvent(ReplayEventKind::Resume);
    HideBanner();
    UnPauseAllMusic();
    PlayClickSound();
    if (panelMsg) {
        if (auto* image = panelMsg->GetComponent<Image>())
            image->color = Color::FromBytes(0, 0, 0, 230);
        if (auto* animator = panelMsg->GetComponent<Animator>()) animator->SetEnabled(true);
    }
    Screen::sleepTimeout = SleepTimeout::NeverSleep;
    if (rb) rb->SetVelocity(Vector3(0.0f));
    SetShown(panelPause, false);
    SetShown(panelMsg, false);
    // gameIsPaused and the time scale 0 stay until the count-in ends; the first physics step
    // of play makes the ball dynamic again.
    if (SceneObject* canvas = SceneObject::Find(ObjectNames::Canvas))
        Instantiate(countInPanel, canvas);
    else
        Log::Error("FallInHole: no Canvas for the count-in");
}

// ---------------------------------------------------------------- level changes

void FallInHole::LoadNextLevel() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) return;
    PlayClickSound();
    if (gs->lives == 0) {
        AskForAdMobRewardedVideo();
        return;
    }
    const int n = CurrentLevel + 1;
    const int stageEnd = gs->totalLevelsInStage * CurrentStage;
    if (gs->levelCountToShowAd > kLevelsBeforeInterstitial && interstitial &&
        interstitial->IsLoaded()) {
        interstitial->Show();
        if (n <= stageEnd) mustLoadNextLevel = true;
    }
    // The next button of a stage's last level leads to the level list, never on to the
    // next stage.
    if (n > stageEnd) {
        BackToLevelSelectScene();
        return;
    }
    gs->lastPlayedStage = CurrentStage;
    if (!mustLoadNextLevel) LoadLevelThroughLoader(n);
}

void FallInHole::LoadPreviousLevel() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) return;
    PlayClickSound();
    if (gs->lives == 0) {
        AskForAdMobRewardedVideo();
        return;
    }
    const int n = CurrentLevel - 1;
    if (gs->levelCountToShowAd > kLevelsBeforeInterstitial && interstitial &&
        interstitial->IsLoaded()) {
        interstitial->Show();
        if (n <= 0) {
            BackToLevelSelectScene();
            return;
        }
        mustLoadPreviousLevel = true;
    } else if (n <= 0) {
        BackToLevelSelectScene();
        return;
    }
    // The level before a stage's first is the last of the stage before: it is entered with
    // its own stage, as every level must be to find its number.
    gs->lastPlayedStage = (n - 1) / gs->totalLevelsInStage + 1;
    if (!mustLoadPreviousLevel) LoadLevelThroughLoader(n);
}

void FallInHole::ReloadLevel() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) return;
    PlayClickSound();
    // In memory only: the reloaded level counts its start again, so a replay does not bring
    // the rate-us question nearer.
    gs->levelCountToShowRateUsDialog -= 1;
    if (gs->lives == 0 && !gameIsPaused) {
        AskForAdMobRewardedVideo();
        return;
    }
    if (gs->levelCountToShowAd > kLevelsBeforeInterstitial && interstitial &&
        interstitial->IsLoaded()) {
        interstitial->Show();
        mustReloadLevel = true;
    }
    gs->lastPlayedStage = CurrentStage;
    if (!mustReloadLevel) ReloadActiveScene();
}

void FallInHole::RequestInterstitial() {
    const ads::AdConfig* ids = Adverts::Ids();
    if (!ids) return;
    interstitial = std::make_unique<ads::InterstitialAd>(ids->interstitialUnit);
    Ref<FallInHole> self(this);
    interstitial->OnAdClosed().Add([self] {
        if (self) self->HandleOnAdClosed();
    });
    interstitial->LoadAd(Adverts::RequestWithTestDevices());
}

void FallInHole::HandleOnAdClosed() {
    if (GlobalSettings* gs = GlobalSettings::Instance()) gs->levelCountToShowAd = 0;
    if (mustReloadLevel) {
        mustReloadLevel = false;
        ReloadActiveScene();
    } else if (mustLoadPreviousLevel) {
        mustLoadPreviousLevel = false;
        LoadLevelThroughLoader(CurrentLevel - 1);
    } else if (mustLoadNextLevel) {
        mustLoadNextLevel = false;
        LoadLevelThroughLoader(CurrentLevel + 1);
    }
}

void FallInHole::BackToLevelSelectScene() {
    Time::timeScale = 1.0f;
    GlobalSettings* gs = GlobalSettings::Instance();
    if (gs) gs->comeFromLevel = true;
    if (gs && interstitial && interstitial->IsLoaded() && gs->lives >= 1 &&
        gs->lives <= kFewCredits && gs->levelCountToShowAd > kLevelsBeforeLeavingInterstitial)
        interstitial->Show();
    StartSequence(LeaveForLevelSelect());
}

void FallInHole::BackToLevelSelectSceneWithClickSound() {
    PlayClickSound();
    BackToLevelSelectScene();
}

TimedSequence FallInHole::LeaveForLevelSelect() {
    co_await WaitForSeconds(0.2f);
    // Whether or not an interstitial is still on screen.
    if (interstitial) interstitial->Destroy();
    if (SceneLoader* loader = SceneLoader::Instance())
        loader->Loadlevel(std::string(SceneNames::LevelSelectMenu));
    else
        SceneManager::LoadScene(std::string(SceneNames::LevelSelectMenu));
}
