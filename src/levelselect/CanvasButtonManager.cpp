/*
 * Runs the level-select screen as timed sequences and tweens started by Start and by button
 * presses. RelocateStagePanel places the holder at the last played stage; after that MoveStage
 * changes xPos and stageInScreen together and has UpdateStageText refresh the texts, the level
 * list and the music. LateUpdate refits the pages when the holder's size changes, except before
 * that first placement and during a page tween. The shop opens through ShowShopPanel,
 * LoadShopPanelData and ShopPanelAnimIn in turn, and CloseShopPanel can cut in at any point of
 * that chain. The coin balance is held in GlobalSettings, and a video reward is also written to
 * PreferenceStore.
 */
#include "levelselect/CanvasButtonManager.h"

#include <cmath>

#include "audio/MusicManager.h"
#include "levelselect/LevelManager.h"
#include "levelselect/SceneLoader.h"
#include "platform/ads/Advertising.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/gameservices/GameServices.h"
#include "platform/input/Input.h"
#include "platform/localization/Localization.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/SphereImage.h"
#include "platform/ui/Text.h"
#include "services/Adverts.h"
#include "services/GPGSIds.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"
#include "settings/SavedKeys.h"
#include "shop/BallPurchaseButton.h"
#include "shop/BallPurchaseManager.h"
#include "ui/ModalPanel.h"
#include "ui/SmoothCounterUI.h"

using namespace vx;

namespace {

// Gives null when the object or its LevelManager is absent, so the result has to be tested before
// use, as UpdateStageText does.
LevelManager* FindCatalogue(const char* name) {
    SceneObject* o = SceneObject::FindIncludingInactive(name);
    return o ? o->GetComponent<LevelManager>() : nullptr;
}

void SetAlpha(Image* img, float a) {
    if (img) img->color.a = a;
}

}  // namespace

// Each step has its own threshold and a lower one doesn't carry over: 1600 coins show the hint at
// step 2, but at step 3 they fall short of 3000. Any other step, 0 included, gives false.
bool CanvasButtonManager::ShopHintFor(int step, int currency) {
    return (step == 1 && currency >= 500) || (step == 2 && currency >= 1500) ||
           (step == 3 && currency >= 3000);
}

void CanvasButtonManager::Awake() {
    ExposeField("stageInScreen", stageInScreen);
    ExposeField("stagePanelIsTweening", stagePanelIsTweening);
    ExposeField("isShopActive", isShopActive);
    ExposeField("panelWidth", panelWidth);
    ExposeField("xPos", xPos);
    // The screen starts covered, which hides the jump RelocateStagePanel makes shortly after
    // Start; DisableFadeToBlack takes the cover off after 0.75 seconds.
    if (panelFadeToBlack) panelFadeToBlack->SetActive(true);
    if (spinner) spinner->SetActive(false);
    levelManager1 = FindCatalogue("LevelManagerStage1");
    levelManager2 = FindCatalogue("LevelManagerStage2");
    levelManager3 = FindCatalogue("LevelManagerStage3");
    levelManager4 = FindCatalogue("LevelManagerStage4");
}

void CanvasButtonManager::Start() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) {
        Log::Error("CanvasButtonManager: no GlobalSettings");
        return;
    }
    Screen::sleepTimeout = SleepTimeout::SystemSetting;
    audioSource = GetComponent<AudioSource>();
    levelCanvas = SceneObject::FindIncludingInactive("LevelScrollCanvas");
    if (globalCoinsText1) globalCoinsText1->SetText(std::to_string(gs->currency));
    if (globalCoinsText2) globalCoinsText2->SetText(std::to_string(gs->currency));

    // This can turn the flag on but not off: 700 coins with a collectedCoinsDiff of 100 leave 600
    // and set it, while 550 with 100 leave 450 and keep whatever it was. ShowShopPanel clears it.
    if (gs->currency - gs->collectedCoinsDiff >= 500) gs->mustShowSkinBuyGlobe = true;
    const int step = PreferenceStore::Instance().GetInt(SavedKeys::ShowSkinBuyGlobe);
    if (globoComprarBolas)
        globoComprarBolas->SetActive(gs->mustShowSkinBuyGlobe && ShopHintFor(step, gs->currency));

    if (grid && stageHolderPanel && titlePanel && bottomPanel) {
        // The layout is forced first because rect() may otherwise still hold sizes from before it
        // ran. A 720 by 1280 holder with bars of 120 and 160 then gives cells of 720 by 1000.
        Canvas::ForceUpdateCanvases();
        const Vector2 holder(stageHolderPanel->rect().width, stageHolderPanel->rect().height);
        grid->cellSize =
            Vector2(holder.x, holder.y - titlePanel->sizeDelta.y - bottomPanel->sizeDelta.y);
    }
    StartSequence(RelocateStagePanel());
    StartSequence(DisableFadeToBlack());

    ads::RewardedVideo& video = ads::RewardedVideo::Instance();
    // The rewarded video is shared and can outlive this screen, so each handler tests self before
    // using it, and the tokens are kept for OnDestroy to take the handlers off.
    Ref<CanvasButtonManager> self(this);
    rewardedToken = video.OnAdRewarded().Add([self](const ads::Reward&) {
        if (self) self->HandleRewardBasedVideoRewarded();
    });
    closedToken = video.OnAdClosed().Add([self] {
        if (self) self->HandleRewardBasedVideoClosed();
    });
    RequestAdMobRewardedVideo();

    // 1 to 499 coins start the delayed entrance; with 0, or with 500 and more, the globe is
    // hidden.
    if (gs->currency >= 1 && gs->currency <= 499)
        StartSequence(ShowAddCoinsGlobeDelayed());
    else if (globoAgregarMonedas)
        globoAgregarMonedas->SetActive(false);
}

// A token of 0 means not registered. The reward and close handlers zero their own token when they
// take themselves off, so nothing is removed twice.
void CanvasButtonManager::OnDestroy() {
    ads::RewardedVideo& video = ads::RewardedVideo::Instance();
    if (rewardedToken) video.OnAdRewarded().Remove(rewardedToken);
    if (closedToken) video.OnAdClosed().Remove(closedToken);
    rewardedToken = closedToken = 0;
}

void CanvasButtonManager::FitStagePanels() {
    if (!grid || !stageHolderPanel || !titlePanel || !bottomPanel) return;
    const Rect r = stageHolderPanel->rect();
    // Remembers the size the cells were made for, which LateUpdate compares against. It starts at
    // -1, -1, so the first LateUpdate after the relocation refits in any case.
    fittedSize_ = Vector2(r.width, r.height);
    grid->cellSize =
        Vector2(r.width, r.height - titlePanel->sizeDelta.y - bottomPanel->sizeDelta.y);
}

void CanvasButtonManager::LateUpdate() {
    // Before the relocation stageInScreen still has its default, so placing by it could show the
    // wrong page. During a page tween both would write the same offsets; a resize in that time is
    // picked up once the tween ends, because fittedSize_ still differs.
    if (!stageHolderPanel || stagePanelIsTweening || !relocated_) return;
    const Rect r = stageHolderPanel->rect();
    // Differences under half a unit are ignored, so rounding in the layout doesn't cause a refit
    // each frame.
    if (std::fabs(r.width - fittedSize_.x) < 0.5f && std::fabs(r.height - fittedSize_.y) < 0.5f)
        return;
    FitStagePanels();
    panelWidth = r.width;
    // Stage 1 sits at 0 and each later stage one panel width further left: at width 720, stage 3
    // gives -1440.
    xPos = -panelWidth * static_cast<float>(stageInScreen - 1);
    // Measured before the left edge moves, since the right edge is then rebuilt from it; read
    // afterwards, it would include the shift and stretch the holder.
    const float width = stageHolderPanel->offsetMax().x - stageHolderPanel->offsetMin().x;
    stageHolderPanel->SetOffsetMin(Vector2(xPos, stageHolderPanel->offsetMin().y));
    stageHolderPanel->SetOffsetMax(Vector2(xPos + width, stageHolderPanel->offsetMax().y));
}

float CanvasButtonManager::HolderLeft() const {
    return stageHolderPanel ? stageHolderPanel->offsetMin().x : 0.0f;
}

TimedSequence CanvasButtonManager::RelocateStagePanel() {
    co_await WaitForSeconds{0.01f};
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs || !stageHolderPanel) co_return;
    stageInScreen = gs->lastPlayedStage;
    // An arrow with no stage beyond it becomes transparent but its object stays active. What stops
    // paging past an end is the range test in LoadPreviousSeason and LoadNextSeason.
    if (stageInScreen == 1) SetAlpha(previousSeasonButtonImage.get(), 0.0f);
    if (stageInScreen == lastStage) SetAlpha(nextSeasonButtonImage.get(), 0.0f);
    // The holder is one stage panel wide; its grid lays the four panels out side by side
    // from its left edge, so moving the edge (and the right one with it) pages.
    panelWidth = stageHolderPanel->rect().width;
    xPos = -panelWidth * static_cast<float>(gs->lastPlayedStage - 1);
    const float width = stageHolderPanel->offsetMax().x - stageHolderPanel->offsetMin().x;
    stageHolderPanel->SetOffsetMin(Vector2(xPos, stageHolderPanel->offsetMin().y));
    stageHolderPanel->SetOffsetMax(Vector2(xPos + width, stageHolderPanel->offsetMax().y));
    relocated_ = true;
    UpdateStageText();
}

TimedSequence CanvasButtonManager::DisableFadeToBlack() {
    co_await WaitForSeconds{0.75f};
    if (panelFadeToBlack) panelFadeToBlack->SetActive(false);
}

void CanvasButtonManager::UpdateStageText() {
    GlobalSettings* gs = GlobalSettings::Instance();
    const int k = stageInScreen;
    // The two arrays below have four entries and are indexed with k - 1, so a stage outside 1 to 4
    // must stop here.
    if (!gs || k < 1 || k > 4) return;
    if (textStage)
        textStage->SetText(Localization::Instance().GetTranslation("Stage" + std::to_string(k)));
    const int totals[] = {gs->totalStarsInStage1, gs->totalStarsInStage2, gs->totalStarsInStage3,
                          gs->totalStarsInStage4};
    // A level counts for three stars: 57 collected with 40 levels in the stage reads "57 / 120".
    if (globalStarsText)
        globalStarsText->SetText(std::to_string(totals[k - 1]) + " / " +
                                 std::to_string(3 * gs->totalLevelsInStage));
    LevelManager* catalogues[] = {levelManager1.get(), levelManager2.get(), levelManager3.get(),
                                  levelManager4.get()};
    if (catalogues[k - 1]) catalogues[k - 1]->SnapToButton();
    // Each stage's page plays that stage's arrangement of the theme.
    if (MusicManager* music = MusicManager::Instance()) music->UseStageTheme(k);
    // Runs on each refresh of stage 1's page with full stars, so the same report can be sent more
    // than once.
    if (k == 1 && gs->totalStarsInStage1 >= 3 * gs->totalLevelsInStage)
        GameServices::Instance().ReportProgress(GPGSIds::achievement_ace_of_stars_i, 100.0,
                                                nullptr);
}

// Judges by where the holder really is. With width 720 and four stages the limit is 720 * 3 - 1 =
// 2159: from stage 3, 1440 is below it and the page moves; at stage 4, 2160 isn't and the call
// returns. The 1 unit of slack absorbs rounding.
void CanvasButtonManager::LoadNextSeason() {
    const float off = HolderLeft();
    if (!(-off < panelWidth * (lastStage - 1) - 1) || stagePanelIsTweening) return;
    MoveStage(+1);
}

// The mirror of LoadNextSeason: at width 720, stage 1 gives 0 > 719 and stays, stage 2 gives 720 >
// 719 and moves. An offset of 719.5 still counts as stage 2.
void CanvasButtonManager::LoadPreviousSeason() {
    const float off = HolderLeft();
    if (!(-off > panelWidth - 1) || stagePanelIsTweening) return;
    MoveStage(-1);
}

void CanvasButtonManager::MoveStage(int direction) {
    // Stays true until the tween's OnComplete. Until then further paging calls return early, so
    // xPos can't take a second step from a half-finished move.
    stagePanelIsTweening = true;
    PlayClickSound();
    xPos += direction > 0 ? -panelWidth : panelWidth;
    // The holder keeps its width: both edges move together.
    RectTransform* holder = stageHolderPanel.get();
    const float width = holder->offsetMax().x - holder->offsetMin().x;
    Ref<CanvasButtonManager> self(this);
    stageTween_ = Tweening::To([holder] { return holder->offsetMin().x; },
                               [holder, width](const float& x) {
                                   holder->SetOffsetMin(Vector2(x, holder->offsetMin().y));
                                   holder->SetOffsetMax(Vector2(x + width, holder->offsetMax().y));
                               },
                               xPos, 0.7f, holder)
                      ->OnComplete([self] {
                          if (self) self->stagePanelIsTweening = false;
                      });
    // A fade lasts 1 second but the page move 0.7, so a quick second press can arrive while an
    // arrow is still fading. The old fade is killed so that two tweens don't write one alpha.
    auto fade = [](TweenPtr& slot, Image* img, float alpha) {
        if (!img) return;
        if (slot) slot->Kill();
        slot = DOFade(img, alpha, 1.0f);
    };
    // stageInScreen is still the page being left, so it may change only after these tests. Going
    // right, 3 hides the next arrow (3 + 1 == 4) and 1 brings the previous arrow back; going from
    // 2 to 3 touches neither.
    if (direction > 0) {
        if (stageInScreen + 1 == lastStage)
            fade(nextFade_, nextSeasonButtonImage.get(), 0.0f);
        else if (stageInScreen == 1)
            fade(previousFade_, previousSeasonButtonImage.get(), 1.0f);
        stageInScreen += 1;
    } else {
        if (stageInScreen == 2)
            fade(previousFade_, previousSeasonButtonImage.get(), 0.0f);
        else if (stageInScreen == lastStage)
            fade(nextFade_, nextSeasonButtonImage.get(), 1.0f);
        stageInScreen -= 1;
    }
    // Called as the slide begins, not when it ends, so the texts and music already belong to the
    // new page while it moves in.
    UpdateStageText();
}

void CanvasButtonManager::ShowShopPanel() {
    GlobalSettings* gs = GlobalSettings::Instance();
    // Set before the panel is in, so the back key during the opening closes the shop instead of
    // leaving the screen. It is cleared when the closing slide ends.
    isShopActive = true;
    // mustShowSkinBuyGlobe is cleared only if the hint was showing; opening the shop without it
    // leaves the flag for later.
    if (globoComprarBolas && globoComprarBolas->activeSelf()) {
        globoComprarBolas->SetActive(false);
        if (gs) gs->mustShowSkinBuyGlobe = false;
    }
    if (backgroundFadeAnim) {
        backgroundFadeAnim->sceneObject()->SetActive(true);
        backgroundFadeAnim->SetBool("In", true);
    }
    if (spinner) spinner->SetActive(true);
    PlayClickSound();
    StartSequence(LoadShopPanelData());
}

TimedSequence CanvasButtonManager::LoadShopPanelData() {
    // Counts real time, as the slides do through SetUpdate(true), so a changed time scale doesn't
    // hold up the opening.
    co_await WaitForRealSeconds{0.25f};
    if (!purchasePanel) co_return;
    purchasePanel->sceneObject()->SetActive(true);
    if (GlobalSettings* gs = GlobalSettings::Instance(); gs && globalCoinsText2)
        globalCoinsText2->SetText(std::to_string(gs->currency));
    // ShopPanelAnimIn waits another 0.25 seconds, so the panel is active for a moment before it
    // moves and the slide starts about 0.5 seconds after the press.
    StartSequence(ShopPanelAnimIn());
}

TimedSequence CanvasButtonManager::ShopPanelAnimIn() {
    co_await WaitForRealSeconds{0.25f};
    if (!purchasePanel) co_return;
    purchasePanel->PlayZapSoundFX(0.65f);
    Ref<CanvasButtonManager> self(this);
    if (shopTween_) shopTween_->Kill();
    shopTween_ = DOLocalMoveY(purchasePanel->transform(), 0.0f, 0.5f)
                     ->SetEase(Ease::OutCirc)
                     ->SetUpdate(true)
                     ->OnComplete([self] {
                         if (!self || !self->purchasePanel) return;
                         BallPurchaseManager* shop = self->purchasePanel.get();
                         shop->StartSequence(shop->Snap());
                         self->StartSequence(shop->SetOriginalPitch());
                         if (self->spinner) self->spinner->SetActive(false);
                         if (shop->selectedSkinButton)
                             if (auto* b = shop->selectedSkinButton->sceneObject()
                                               ->GetComponent<BallPurchaseButton>();
                                 b && b->ballSphere) {
                                 b->ballSphere->SetActive(true);
                                 if (auto* a = b->ballSphere->GetComponent<Animator>())
                                     a->SetBool("rotate", true);
                             }
                         // The level lists stay on until the slide has ended, so they don't vanish
                         // in view of the player. CloseShopPanel turns them on again when its own
                         // slide is over.
                         if (self->levelCanvas) self->levelCanvas->SetActive(false);
                     });
}

void CanvasButtonManager::CloseShopPanel() {
    // Ends an opening that is still in one of its waits, which would otherwise go on to slide the
    // shop back in. It reaches all of this component's sequences, not just the shop's.
    StopAllSequences();
    if (!purchasePanel) return;
    if (shopTween_) shopTween_->Kill();
    // shopTween_ is the one slide held here; this also ends other tweens on the same transform, so
    // nothing pulls against the slide out.
    Tweening::Kill(purchasePanel->transform());
    if (spinner) spinner->SetActive(true);
    PlayClickSound();
    purchasePanel->SnapToZero();
    purchasePanel->PlayZapSoundFX(1.2f);
    Ref<CanvasButtonManager> self(this);
    shopTween_ = DOLocalMoveY(purchasePanel->transform(), kShopHiddenY, 0.5f)
                     ->SetEase(Ease::InCirc)
                     ->SetUpdate(true)
                     ->OnComplete([self] {
                         if (!self) return;
                         if (self->levelCanvas) self->levelCanvas->SetActive(true);
                         if (self->backgroundFadeAnim)
                             self->backgroundFadeAnim->SetBool("In", false);
                         self->StartSequence(self->DisableBackground());
                         if (self->purchasePanel) {
                             BallPurchaseManager* shop = self->purchasePanel.get();
                             // Run by this component and not by the shop, because the shop's
                             // object is switched off on the next line and a sequence of its own
                             // could stop with it.
                             self->StartSequence(shop->SetOriginalPitch());
                             shop->sceneObject()->SetActive(false);
                         }
                         if (self->spinner) self->spinner->SetActive(false);
                         self->isShopActive = false;
                     });
}

TimedSequence CanvasButtonManager::DisableBackground() {
    // Leaves the background half a second to fade after "In" was cleared; switched off at once, it
    // would just disappear.
    co_await WaitForSeconds{0.5f};
    if (purchasePanel && purchasePanel->scrollRect) purchasePanel->scrollRect->StopMovement();
    if (backgroundFadeAnim) backgroundFadeAnim->sceneObject()->SetActive(false);
}

TimedSequence CanvasButtonManager::ShowAddCoinsGlobeDelayed() {
    if (!globoAgregarMonedas) co_return;
    auto* anim = globoAgregarMonedas->GetComponent<Animator>();
    // The Animator stays off while the tween grows the globe from 0 to 1, since both could write
    // the scale, and comes on when the tween is complete.
    if (anim) anim->SetEnabled(false);
    globoAgregarMonedas->transform()->SetLocalScale(Vector3(0.0f));
    co_await WaitForSeconds{1.0f};
    // Tested again because the globe may have been destroyed during the wait.
    if (!globoAgregarMonedas) co_return;
    globoAgregarMonedas->SetActive(true);
    Ref<Animator> animRef(anim);
    DOScale(globoAgregarMonedas->transform(), 1.0f, 1.0f)
        ->SetEase(Ease::OutBounce)
        ->SetUpdate(true)
        ->OnComplete([animRef] {
            if (animRef) animRef->SetEnabled(true);
        });
}

void CanvasButtonManager::Update() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!Input::BackKeyDown() || !gs) return;
    // ModalPanel::Instance() is asked for only once the panel's canvas is known to exist, active
    // or not.
    ModalPanel* question = SceneObject::FindIncludingInactive(ObjectNames::ModalPanelCanvas)
                               ? ModalPanel::Instance()
                               : nullptr;
    // While an error message, the rating dialog or a question is up, the back key does nothing
    // here, so it can't close the shop or leave the screen behind it.
    if (gs->isShowingErrorMsg || gs->isShowingRateUsDialog ||
        (question && question->isShowingModalPanel))
        return;
    if (isShopActive)
        CloseShopPanel();
    else
        ButtonBack();
}

void CanvasButtonManager::ButtonBack() {
    PlayClickSound();
    StartSequence(BackToStartScene());
}

TimedSequence CanvasButtonManager::BackToStartScene() {
    if (panelFadeToBlack) panelFadeToBlack->SetActive(true);
    if (fadeAnim) fadeAnim->SetBool("Black", true);
    if (GlobalSettings* gs = GlobalSettings::Instance()) gs->isInitializing = true;
    // The fade to black gets 0.35 seconds to play before the scene is loaded.
    co_await WaitForSeconds{0.35f};
    if (SceneLoader* loader = SceneLoader::Instance())
        loader->Loadlevel(std::string(SceneNames::StartMenu));
    else
        Log::Error("CanvasButtonManager: no SceneLoader; cannot load StartMenu");
}

void CanvasButtonManager::ButtonExit() {
    PlayClickSound();
    if (GlobalSettings* gs = GlobalSettings::Instance()) gs->ButtonExit();
}

void CanvasButtonManager::ShowIntegratedPurchasePanel() {
    PlayClickSound();
    AskForAdMobRewardedVideo();
}

// Called at start, after a video closes and after a failed attempt to show one, so that a video is
// loaded ahead of the player's request. Without ad ids it does nothing.
void CanvasButtonManager::RequestAdMobRewardedVideo() {
    if (const ads::AdConfig* ids = Adverts::Ids())
        ads::RewardedVideo::Instance().LoadAd(Adverts::RequestWithTestDevices(), ids->rewardedUnit);
}

void CanvasButtonManager::AskForAdMobRewardedVideo() {
    if (globoAgregarMonedas) globoAgregarMonedas->SetActive(false);
    GlobalSettings* gs = GlobalSettings::Instance();
    ModalPanel* question = ModalPanel::Instance();
    if (!gs || !question) return;
    Localization& loc = Localization::Instance();
    Ref<CanvasButtonManager> self(this);
    question->Show(
        loc.GetTranslation("GetMoreCoinsWatchingVideo"), loc.GetTranslation("Watch"),
        loc.GetTranslation("Back"),
        [self] {
            // The video starts only from this answer; the other button is given a null callback,
            // so declining runs no code here.
            if (self) self->ShowAdMobRewardedVideo();
        },
        nullptr, -1, -1.0f, -1, gs->tvSetIcon);
}

void CanvasButtonManager::ShowAdMobRewardedVideo() {
    ads::RewardedVideo& video = ads::RewardedVideo::Instance();
    if (video.IsLoaded()) {
        video.Show();
        return;
    }
    // No video is ready: the player gets the network message, with the error sound if sound is on,
    // and a new load is requested so that a later try can succeed.
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) return;
    if (gs->isSoundEnabled && audioSource && errorSound) audioSource->PlayOneShot(errorSound, 1.0f);
    Localization& loc = Localization::Instance();
    gs->ShowErrorMsg(loc.GetTranslation("NetworkError"), loc.GetTranslation("Ok"),
                     gs->noNetworkIcon);
    RequestAdMobRewardedVideo();
}

void CanvasButtonManager::HandleRewardBasedVideoRewarded() {
    // The handler comes off before the coins are given, so a repeated reward event can't start a
    // second payout from this screen.
    if (rewardedToken) ads::RewardedVideo::Instance().OnAdRewarded().Remove(rewardedToken);
    rewardedToken = 0;
    StartSequence(GiveCoinsReward());
}

void CanvasButtonManager::HandleRewardBasedVideoClosed() {
    if (closedToken) ads::RewardedVideo::Instance().OnAdClosed().Remove(closedToken);
    closedToken = 0;
    RequestAdMobRewardedVideo();
}

TimedSequence CanvasButtonManager::GiveCoinsReward() {
    co_await WaitForSeconds{0.5f};
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) co_return;
    gs->levelCountToShowAd = 0;
    if (globoAgregarMonedas) globoAgregarMonedas->SetActive(false);
    if (addCoinsBtn1) addCoinsBtn1->sceneObject()->SetActive(false);
    if (addCoinsBtn2) addCoinsBtn2->sceneObject()->SetActive(false);
    // The balance is raised and stored before any sound or animation, so the reward doesn't depend
    // on them. With 320 coins the total becomes 820, and old keeps the 320 for the counters to
    // start from.
    const int old = gs->currency;
    gs->currency = old + COINS_VIDEO_REWARD;
    PreferenceStore::Instance().SetInt(SavedKeys::Total_coins, gs->currency);
    if (gs->isSoundEnabled && audioSource && successSound)
        audioSource->PlayOneShot(successSound, 1.0f);
    // Returns true if the label has a counter, which then runs up to the new total in 1 second; on
    // false the caller writes the total as plain text. Just the first label asks for sound, so two
    // running counters don't double it.
    auto count = [&](const Ref<Text>& label, bool sound) {
        if (!label) return false;
        auto* counter = label->GetComponent<SmoothCounterUI>();
        if (!counter) return false;
        counter->AddToNumber(static_cast<float>(old), static_cast<float>(gs->currency), 1.0f,
                             sound);
        return true;
    };
    if (!count(globalCoinsText1, true) && globalCoinsText1)
        globalCoinsText1->SetText(std::to_string(gs->currency));
    // With the shop panel inactive the second label skips the count and gets the total directly,
    // so it is right when the shop next opens.
    const bool shopShown = purchasePanel && purchasePanel->sceneObject()->activeInHierarchy();
    if (!(shopShown && count(globalCoinsText2, false)) && globalCoinsText2)
        globalCoinsText2->SetText(std::to_string(gs->currency));
    if (SceneObject* canvas = SceneObject::FindIncludingInactive("SkinBuyCanvas"))
        Instantiate(coinRainParticles, canvas);
}

// Plays the source's own clip, while the success and error sounds go through PlayOneShot on the
// same source. Before Start has set audioSource, this is silent.
void CanvasButtonManager::PlayClickSound() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (gs && gs->isSoundEnabled && audioSource) audioSource->Play();
}
