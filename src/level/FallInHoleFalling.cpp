// Falling: the fail panel with its five-second save-me offer, the save for coins or for a
// video, the ball put back behind a fresh count-in, and the credits video that refills every
// credit when none is left.
#include <string>

#include "level/FallInHole.h"
#include "level/LevelRules.h"
#include "level/ReplayRecorder.h"
#include "level/LevelUi.h"
#include "mechanisms/LaserActivatedTrigger.h"
#include "platform/ads/VideoAds.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/localization/Localization.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/Adverts.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"
#include "settings/SavedKeys.h"
#include "ui/ModalPanel.h"

using namespace vx;
using namespace LevelUi;

namespace {

std::string T(std::string_view phrase) {
    return Localization::Instance().GetTranslation(phrase);
}

// Writes only the stored copy; callers change gs->lives themselves, so the two must be updated
// together.
void SaveLives(int lives) {
    PreferenceStore::Instance().SetInt(SavedKeys::Current_Lives, lives);
}

}  // namespace

// Gives null as soon as any step of the path is missing. Callers then go without the ring: Pierde
// starts no countdown, and SaveMe does not treat the offer as expired.
Image* FallInHole::SaveMeRing() const {
    if (!saveMeButton) return nullptr;
    SceneObject* border = saveMeButton->FindChild("spinner_border");
    SceneObject* spinner = border ? border->FindChild("spinner") : nullptr;
    return spinner ? spinner->GetComponent<Image>() : nullptr;
}

// Freezes the level, offers the save and takes one credit. From here the player goes on through
// SaveMe, or the ring runs out and SaveMeTimedOut removes the offer. A replay only stops; it
// touches neither credits nor the streak.
void FallInHole::Pierde() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) {
        Log::Error("FallInHole: no GlobalSettings to fail the level with");
        return;
    }
    if (watchingReplay) {
        // The replay goes on with its recorded save, or ends here.
        restart = true;
        Time::timeScale = 0.0f;
        return;
    }

    // 1 to 3
    gs->levelsCompletedInRow = 0;
    ShowBanner();
    restart = true;
    // Game time stands still while the panel is open, so the tweens started below use
    // SetUpdate(true) to keep running on real time.
    Time::timeScale = 0.0f;
    Screen::sleepTimeout = SleepTimeout::SystemSetting;

    // 4
    SetLabel(textoPierde, T("YouFailed"));
    SetShown(buttonResumeGame, false);
    SetShown(panelLevelCleared, false);
    SetShown(logoInPanel, false);
    SetShown(arrows, false);
    SetShown(saveMeButton, true);

    // 5: the offer runs for five seconds of real time.
    if (Image* ring = SaveMeRing()) {
        // A tween left from an earlier fall would pull on the same ring, so it is stopped before
        // the ring is filled again.
        Tweening::Kill(ring);
        ring->fillAmount = 1.0f;
        Ref<FallInHole> self(this);
        // Kept in a field so that SaveMe can stop the countdown. The fill falls evenly from 1 to
        // 0, so after 2 seconds it stands at 0.6, and an empty ring is how SaveMe knows the offer
        // has expired.
        saveMeRingTween =
            Tweening::To([ring] { return ring->fillAmount; },
                         [ring](const float& v) { ring->fillAmount = v; }, 0.0f, 5.0f, ring)
                ->SetEase(Ease::Linear)
                ->SetUpdate(true)
                ->OnComplete([self] {
                    if (self) self->SaveMeTimedOut();
                });
    }

    // 6: the price, or the video when the price is video-only or out of reach.
    SceneObject* coinIcon =
        saveMeCostText ? saveMeCostText->sceneObject()->FindChild("CoinIcon") : nullptr;
    Image* icon = coinIcon ? coinIcon->GetComponent<Image>() : nullptr;
    // SaveMe repeats this same test with the same price and balance, so what the button shows is
    // what a tap does.
    if (LevelRules::SaveMeNeedsVideo(saveMeCost, gs->currency)) {
        if (icon) icon->sprite = gs->tvSetIcon;
        if (saveMeCostText) saveMeCostText->fontSize = kSaveMeVideoFontSize;
        SetLabel(saveMeCostText, T("WatchingAVideo"));
    } else {
        if (icon) icon->sprite = gs->coinIcon;
        if (saveMeCostText) saveMeCostText->fontSize = kSaveMePriceFontSize;
        SetLabel(saveMeCostText, std::to_string(saveMeCost));
    }

    // 7
    if (panelPause) {
        Transform* panel = panelPause->transform();
        // An unfinished scale tween would fight the new one, so it goes first. The panel then
        // starts at scale 0 and bounces up to full size.
        Tweening::Kill(panel);
        panel->SetLocalScale(Vector3(0.0f));
        panelPause->SetActive(true);
        DOScale(panel, 1.0f, 0.5f)->SetEase(Ease::OutBounce)->SetUpdate(true);
    }
    ShowMsgPanel();

    // 8 to 10
    levelFinished = false;
    if (fxAudioSource && !fxAudioSource->isPlaying() && SoundOn())
        fxAudioSource->PlayOneShot(youLoseAudio, 0.7f);
    // The credit is taken at the fall, not when the player leaves, and the count never drops below
    // 0. RespawnPlayerWhenSaved hands it back if the player is saved.
    if (gs->lives > 0) {
        gs->lives -= 1;
        SaveLives(gs->lives);
    }
}

// Takes coins when the price can be paid and turns to the video otherwise, including when there is
// no GlobalSettings to charge. Both ways end in RespawnPlayerWhenSaved, the video only if it was
// watched to the end.
void FallInHole::SaveMe() {
    Image* ring = SaveMeRing();
    if (ring && ring->fillAmount == 0.0f) return;  // the offer ran out
    // Stops the countdown so that the offer cannot expire while the video is playing.
    if (saveMeRingTween) saveMeRingTween->Kill();
    if (SoundOn() && fxAudioSource) fxAudioSource->PlayOneShot(clickSound, 1.0f);

    GlobalSettings* gs = GlobalSettings::Instance();
    if (gs && !LevelRules::SaveMeNeedsVideo(saveMeCost, gs->currency)) {
        PreferenceStore& store = PreferenceStore::Instance();
        {
            // The balance and the spent total are saved as one step, so neither can be stored
            // without the other.
            PreferenceStore::Batch pay(store);
            gs->currency -= saveMeCost;
            AddToSavedInt(SavedKeys::TotalSpentCoins, saveMeCost);
            store.SetInt(SavedKeys::Total_coins, gs->currency);
        }
        SetLabel(textoGlobalCoins, std::to_string(gs->currency));
        SetLabel(textoMonedasTotal, std::to_string(gs->currency));
        // The price must be charged before this call, because the respawn doubles saveMeCost for
        // the next fall.
        RespawnPlayerWhenSaved();
        return;
    }
    SaveMeShowVideoAd();
}

void FallInHole::SaveMeShowVideoAd() {
    // Without a video the panel stays with the ring stopped: the player may tap again or leave.
    PlayVideoThen(&FallInHole::HandleShowResultSaveMe);
}

// Only a finished video saves the ball. After a skipped or failed one the fail panel remains, and
// since SaveMe stopped the ring before it emptied, another tap can try again.
void FallInHole::HandleShowResultSaveMe(ads::ShowResult result) {
    GlobalSettings* gs = GlobalSettings::Instance();
    switch (result) {
        case ads::ShowResult::Finished:
            SetShown(lockUiPanel, false);
            isAdShowing = false;
            RespawnPlayerWhenSaved();
            return;
        case ads::ShowResult::Skipped:
        case ads::ShowResult::Failed: {
            SetShown(lockUiPanel, false);
            isAdShowing = false;
            PlayError();
            const bool skipped = result == ads::ShowResult::Skipped;
            Tell(skipped ? "The video ad was skipped before reaching the end!"
                         : "The video ad failed!",
                 "Ok", gs ? (skipped ? gs->warningIcon : gs->noNetworkIcon) : nullptr);
            return;
        }
        default:
            return;
    }
}

// Runs when the ring reaches 0. Game time is still frozen, so both tweens here use real time.
void FallInHole::SaveMeTimedOut() {
    if (saveMeButton) {
        Transform* button = saveMeButton->transform();
        Tweening::Kill(button);
        Ref<SceneObject> target = saveMeButton;
        DOScale(button, 0.0f, 0.5f)
            ->SetEase(Ease::InOutQuad)
            ->SetUpdate(true)
            ->OnComplete([target] {
                // The button may have been destroyed while it was shrinking. If not, it is hidden
                // and its scale put back to 1, so that it appears at full size on the next fall.
                if (!target) return;
                target->SetActive(false);
                target->transform()->SetLocalScale(Vector3(1.0f));
            });
    }
    // The panel shrinks to its height without the offer.
    if (panelPause) {
        if (RectTransform* rect = panelPause->rectTransform()) {
            Tweening::Kill(rect);
            // The height is worked out from the stored pausePanelSize rather than the current
            // height, so the shrink does not build up over several falls. The width stays as it
            // is.
            DOSizeDelta(rect, Vector2(rect->sizeDelta.x, pausePanelSize.y * kFailPanelShrink), 0.6f)
                ->SetEase(Ease::OutBounce)
                ->SetUpdate(true);
        }
    }
}

// Puts the ball back after a paid or watched save and undoes what Pierde set up. During a replay
// gs is null on purpose, so the viewer's credits are left alone.
void FallInHole::RespawnPlayerWhenSaved() {
    GlobalSettings* gs = watchingReplay ? nullptr : GlobalSettings::Instance();
    if (ReplayRecorder* replay = ReplayRecorder::Instance()) replay->NoteRespawn();

    // 1
    if (LaserActivatedTrigger* platform = LaserActivatedTrigger::Instance())
        platform->ResetPlatformPosition();

    // 2 and 3
    HideBanner();
    // The level stays frozen while the count-in panel is created and the ball is moved.
    Time::timeScale = 0.0f;
    UnPauseAllMusic();
    if (SceneObject* canvas = SceneObject::Find(ObjectNames::Canvas))
        Instantiate(countInPanel, canvas);
    else
        Log::Error("FallInHole: no Canvas for the count-in");
    // Keeps the screen awake for play again; Pierde had handed it back to the system setting.
    Screen::sleepTimeout = SleepTimeout::NeverSleep;

    // 4
    slowMotionStamina = 100.0f;
    // Each save doubles the next price: 50, then 100, then 200. A player with 120 coins who pays
    // 50 keeps 70, so the second save, at 100, goes to the video.
    saveMeCost = 2 * saveMeCost;

    // 5: the panels back in their pause form.
    if (panelPause) {
        if (RectTransform* rect = panelPause->rectTransform()) {
            // The shrink from SaveMeTimedOut could still be running and would overwrite the
            // restored size.
            Tweening::Kill(rect);
            rect->SetSizeDelta(pausePanelSize);
        }
        panelPause->SetActive(false);
    }
    SetShown(buttonResumeGame, true);
    SetShown(panelLevelCleared, true);
    SetShown(logoInPanel, true);
    SetLabel(textoPierde, T("Pause"));
    if (panelLevelCleared) panelLevelCleared->transform()->SetLocalPosition(Vector3(0, 20, 0));
    SetShown(panelMsg, false);
    SetShown(panelLevelCleared, false);

    // 6 and 7: the credit taken by the fall comes back.
    restart = false;
    levelFinished = false;
    tocoSuelo = false;
    tocoHoyo = false;
    fallenIntoHole = false;
    if (gs) {
        gs->lives += 1;
        SaveLives(gs->lives);
    }

    // 8: the ball at the last hole passed, or the start.
    if (rb) {
        // Speed and spin from the fall would otherwise carry on from the new position.
        rb->SetVelocity(Vector3(0.0f));
        rb->SetAngularVelocity(Vector3(0.0f));
        rb->SetConstraints(RigidbodyConstraints::None);
    }
    auto* sphere = GetComponent<SphereCollider>();
    // The collider is off during the jump, so the ball makes no contact until both the transform
    // and the body are at the new place.
    if (sphere) sphere->SetEnabled(false);
    transform()->SetPosition(playerStartPosition);
    // The transform and the physics body are moved together so that they do not disagree about
    // where the ball is.
    if (rb) rb->SetPosition(playerStartPosition);
    if (sphere) sphere->SetEnabled(true);

    // 9
    if (fxAudioSource && fxAudioSource->isPlaying() && SoundOn()) fxAudioSource->Stop();
}

// ---------------------------------------------------------------- the credits video

void FallInHole::RequestAdMobRewardedVideo() {
    const ads::AdConfig* ids = Adverts::Ids();
    if (!ids) return;
    // Only starts the load; ShowAdMobRewardedVideo checks later whether it has finished.
    ads::RewardedVideo::Instance().LoadAd(Adverts::RequestWithTestDevices(), ids->rewardedUnit);
}

// Offers a choice between watching the video and going back to the level select. Both callbacks
// hold a Ref, since the dialog could still be open after the level is gone.
void FallInHole::AskForAdMobRewardedVideo() {
    GlobalSettings* gs = GlobalSettings::Instance();
    ModalPanel* dialog = ModalPanel::Instance();
    if (!dialog) return;
    Ref<FallInHole> self(this);
    dialog->Show(
        T("MustWatchVideoAd"), T("Watch"), T("Back"),
        [self] {
            if (self) self->ShowAdMobRewardedVideo();
        },
        [self] {
            if (self) self->BackToLevelSelectScene();
        },
        0, 0.0f, -1, gs ? gs->tvSetIcon : nullptr);
}

void FallInHole::ShowAdMobRewardedVideo() {
    ads::RewardedVideo& video = ads::RewardedVideo::Instance();
    // If the video is not ready, the player gets an error and a new load is started, so a later
    // attempt can succeed.
    if (video.IsLoaded()) {
        video.Show();
        return;
    }
    if (SoundOn() && fxAudioSource) fxAudioSource->PlayOneShot(errorSound, 1.0f);
    GlobalSettings* gs = GlobalSettings::Instance();
    Tell(T("NetworkError"), T("Ok"), gs ? gs->noNetworkIcon : nullptr);
    RequestAdMobRewardedVideo();
}

void FallInHole::HandleRewardBasedVideoRewarded() {
    // At most one refill per level load.
    if (rewardedHandler) {
        // The handler removes itself, and an id of 0 marks it as no longer registered, so it is
        // not removed a second time.
        ads::RewardedVideo::Instance().OnAdRewarded().Remove(rewardedHandler);
        rewardedHandler = 0;
    }
    // The reward is saved at once: a player who leaves the level right after the video
    // still has the credits they watched it for.
    if (GlobalSettings* gs = GlobalSettings::Instance()) {
        gs->lives = gs->TOTAL_LIVES;
        SaveLives(gs->TOTAL_LIVES);
    }
    StartSequence(ResetCredits());
}

// Follows a reward that is already saved. Setting the credits to the full count again is harmless,
// as it assigns a fixed number and adds nothing.
TimedSequence FallInHole::ResetCredits() {
    // Waits in real time, so the dialog still comes up if game time is stopped.
    co_await WaitForRealSeconds(0.3f);
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) co_return;
    gs->lives = gs->TOTAL_LIVES;
    SaveLives(gs->TOTAL_LIVES);
    if (SoundOn() && fxAudioSource) fxAudioSource->PlayOneShot(tuturinSound, 0.5f);
    gs->levelCountToShowAd = 0;
    ModalPanel* dialog = ModalPanel::Instance();
    if (!dialog) co_return;
    Ref<FallInHole> self(this);
    dialog->Show(
        T("YouHaveFullCredits"), T("PLAY"), T("Back"),
        [self] {
            // The stage is noted before the reload, while this object still exists to read it
            // from.
            if (!self) return;
            if (GlobalSettings* settings = GlobalSettings::Instance())
                settings->lastPlayedStage = self->CurrentStage;
            self->ReloadActiveScene();
        },
        [self] {
            if (self) self->BackToLevelSelectScene();
        },
        0, 0.0f, -1, gs->checkmarkIcon);
}
