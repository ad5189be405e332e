/*
 * Builds the shop's entries from BallTypeList and carries out choosing and buying. Awake fills the
 * list; a tap on an entry calls SelectSkin, which takes an owned ball at once, refuses one that
 * costs too much, or asks a question whose Yes leads to BuyThisItem. A purchase changes the
 * settings first, then rebuilds the list with FillList and scrolls to the ball with Snap.
 * Ownership is a bit mask in GlobalSettings, while sphereAnimator and selectedSkinButton follow
 * the chosen entry and must be moved whenever the choice or the entries change.
 */
#include "shop/BallPurchaseManager.h"

#include <algorithm>
#include <cstdio>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/gameservices/GameServices.h"
#include "platform/localization/Localization.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/SphereImage.h"
#include "platform/ui/Text.h"
#include "services/GPGSIds.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"
#include "shop/BallPurchaseButton.h"
#include "shop/BallSkins.h"
#include "ui/ModalPanel.h"
#include "ui/SmoothCounterUI.h"

using namespace vx;

namespace {

Animator* SphereAnimator(const BallPurchaseButton* b) {
    return b && b->ballSphere ? b->ballSphere->GetComponent<Animator>() : nullptr;
}

void SetNormalColor(SceneObject* entry, const Color& c) {
    if (auto* button = entry ? entry->GetComponent<Button>() : nullptr)
        button->colors.normalColor = c;
}

// Reads the number back from the label FillList wrote, dropping its last character: "12x" gives
// 12. A missing label or text that is no number gives 0, which sorts first in its group. A change
// to the label's format must be matched here.
int MultiplierFromText(const BallPurchaseButton* b) {
    if (!b || !b->btnMultiplierText) return 0;
    std::string t = b->btnMultiplierText->text();
    if (!t.empty()) t.pop_back();
    try {
        return std::stoi(t);
    } catch (...) {
        return 0;
    }
}

}  // namespace

// Bit n stands for ball n: mask 5 (binary 101) owns balls 0 and 2. The work is done unsigned so
// that bit 63, the sign bit of the stored value, is handled like the others.
bool BallPurchaseManager::Owns(std::int64_t mask, int index) {
    const std::uint64_t bit = std::uint64_t{1} << (static_cast<unsigned>(index) % 64u);
    return (static_cast<std::uint64_t>(mask) & bit) != 0;
}

std::string BallPurchaseManager::ShortDecimal(float value) {
    return GeneralDecimal(value);
}

std::string BallPurchaseManager::PurchaseQuestion(int cost, int multiplier, float slowDownTimeOut) {
    Localization& loc = Localization::Instance();
    std::string q = loc.GetTranslation("WantToBuyFor") + std::to_string(cost) +
                    loc.GetTranslation("CoinsQuestion") + "\n\n" +
                    loc.GetTranslation("HasMultiplier") + std::to_string(multiplier) + "x" +
                    loc.GetTranslation("EveryCoin");
    // A ball without slow motion gets no sentence about it, rather than one saying 0s.
    if (slowDownTimeOut > 0)
        q += ".\n" + loc.GetTranslation("SlowMotionTimeOut") + " " + ShortDecimal(slowDownTimeOut) +
             "s";
    return q;
}

// Moves at most one step for each purchase: a ball for 3000 at step 1 leads to 2, not further.
// Step 0 matches no case, so once reached it stays.
int BallPurchaseManager::NextShopHintStep(int step, int cost) {
    if (cost >= 500 && step == 1) return 2;
    if (cost >= 1500 && step == 2) return 3;
    if (cost >= 3000 && step == 3) return 0;
    return step;
}

void BallPurchaseManager::Awake() {
    audioSource = GetComponent<AudioSource>();
    // Kept because PlayZapSoundFX changes the pitch of this same source; SetOriginalPitch goes
    // back to this value.
    if (audioSource) audioSourcePitch = audioSource->pitch();
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) {
        Log::Error("BallPurchaseManager: no GlobalSettings");
        return;
    }
    // The table gets one empty place for each ball. FillList then puts the materials in, and
    // ShowSkinOnIcon needs them there, so the three steps keep this order. BallTypeList has to be
    // filled before Awake.
    gs->ballMaterial.assign(BallTypeList.size(), nullptr);
    FillList();
    ShowSkinOnIcon();
}

void BallPurchaseManager::Start() {
    sceneObject()->SetActive(false);
}

// The icon's ball stands still while the shop is open and turns again once it closes.
void BallPurchaseManager::OnEnable() {
    if (sphereIcon)
        if (auto* a = sphereIcon->GetComponent<Animator>()) a->SetBool("rotate", false);
}

void BallPurchaseManager::OnDisable() {
    if (sphereIcon)
        if (auto* a = sphereIcon->GetComponent<Animator>()) a->SetBool("rotate", true);
}

// The icon is not a list entry, so no LateUpdate paints it and its skin is painted here. An index
// outside the table or an empty place leaves the icon as it was.
void BallPurchaseManager::ShowSkinOnIcon() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs || !sphereIcon) return;
    const int i = gs->currentSkinIndex;
    if (i >= 0 && i < static_cast<int>(gs->ballMaterial.size()) && gs->ballMaterial[i]) {
        BallSkins::Paint(gs->ballMaterial[i]);
        sphereIcon->material = gs->ballMaterial[i];
    }
}

// Makes every entry anew from the catalogue and the ownership mask. Entries start without a
// parent; OrderButtons sorts them, puts them under spacer and removes the earlier ones.
void BallPurchaseManager::FillList() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs || !spacer) return;
    if (auto* fitter = spacer->sceneObject()->GetComponent<ContentSizeFitter>())
        fitter->SetEnabled(true);
    if (auto* grid = spacer->sceneObject()->GetComponent<GridLayoutGroup>()) grid->SetEnabled(true);
    orderedButtons.clear();
    // The loop writes ballMaterial by index, so the table must be at least as long as the list.
    if (gs->ballMaterial.size() < BallTypeList.size()) gs->ballMaterial.resize(BallTypeList.size());

    std::vector<SceneObject*> built;
    for (size_t i = 0; i < BallTypeList.size(); ++i) {
        BallType& e = BallTypeList[i];
        e.index = static_cast<int>(i);
        gs->ballMaterial[i] = e.ballUiMaterial;
        SceneObject* entry = Instantiate(ballButton, nullptr);
        auto* b = entry ? entry->GetComponent<BallPurchaseButton>() : nullptr;
        if (!b) {
            Log::Error("BallPurchaseManager: the ball entry template has no BallPurchaseButton");
            return;
        }
        entry->SetName("BallButton" + std::to_string(e.index));
        if (b->ballSphere)
            if (auto* sphere = b->ballSphere->GetComponent<SphereImage>())
                sphere->material = e.ballUiMaterial;
        if (b->priceText) b->priceText->SetText(std::to_string(e.price));
        if (b->btnMultiplierText) b->btnMultiplierText->SetText(std::to_string(e.multiplier) + "x");
        if (e.slowDownTimeOut > 0) {
            if (b->SlowDownTimeText)
                b->SlowDownTimeText->SetText(ShortDecimal(e.slowDownTimeOut) + "s");
        } else if (b->SlowDownTimeText) {
            Destroy(b->SlowDownTimeText->sceneObject());
        }
        // Goes by position in the catalogue, both ends included: ball 21 and ball 52 keep the
        // label, 20 and 53 lose it. Inserting a ball earlier in the catalogue moves the label to
        // other balls.
        if (e.index >= 21 && e.index <= 52) {
            if (b->specialLabel) b->specialLabel->SetActive(true);
        } else if (b->specialLabel) {
            Destroy(b->specialLabel.get());
        }
        if (Owns(gs->skinAvailabilityLong, e.index)) {
            e.Unlocked = 1;
            e.isInteractable = true;
            // Besides setting the power-up values from the catalogue, this points sphereAnimator
            // and selectedSkinButton at the new entry. After a rebuild they would otherwise still
            // refer to the entry OrderButtons is about to destroy.
            if (e.index == gs->currentSkinIndex) {
                gs->powerUpMultiplier = e.multiplier;
                gs->slowMotionTimeOut = e.slowDownTimeOut;
                sphereAnimator = SphereAnimator(b);
                if (sphereAnimator) sphereAnimator->SetBool("rotate", true);
                selectedSkinButton = entry->rectTransform();
                SetNormalColor(entry, b->selectedColor);
            } else {
                SetNormalColor(entry, b->enabledColor);
            }
        } else {
            SetNormalColor(entry, b->disabledColor);
        }
        b->unlocked = e.Unlocked;
        if (auto* button = entry->GetComponent<Button>()) {
            // The listener runs long after this loop, so it holds copies of the ball's values and
            // tests both references before using them.
            Ref<BallPurchaseManager> self(this);
            Ref<SceneObject> ref(entry);
            const int index = e.index, price = e.price, multiplier = e.multiplier;
            const float slow = e.slowDownTimeOut;
            button->AddListener([self, ref, index, price, multiplier, slow] {
                if (self && ref) self->SelectSkin(index, price, ref.get(), multiplier, slow);
            });
        }
        // The lock and the price are shown only on balls not yet owned.
        if (b->lockImage) b->lockImage->SetActive(!e.isInteractable);
        if (b->priceTextObject) b->priceTextObject->SetActive(!e.isInteractable);
        built.push_back(entry);
        orderedButtons.push_back(entry->rectTransform());
    }
    OrderButtons(built);
}

void BallPurchaseManager::OrderButtons(std::vector<SceneObject*>& built) {
    // Walks a copy of the child list, so removing children cannot disturb the loop.
    for (Transform* child : std::vector<Transform*>(spacer->children())) {
        bool isNew = std::find(built.begin(), built.end(), child->sceneObject()) != built.end();
        if (!isNew) {
            // Hidden first, so the old entry is out of view at once, whenever its destruction
            // takes effect.
            child->sceneObject()->SetActive(false);
            Destroy(child->sceneObject());
        }
    }
    // Owned balls come first, then lower multipliers. Owned 5x, owned 2x and unowned 1x become
    // owned 2x, owned 5x, unowned 1x. The sort must be stable, because ties keep the catalogue
    // order in which FillList built them. FillList has made sure that each entry has the
    // component.
    std::stable_sort(built.begin(), built.end(), [](SceneObject* a, SceneObject* b) {
        auto* pa = a->GetComponent<BallPurchaseButton>();
        auto* pb = b->GetComponent<BallPurchaseButton>();
        if (pa->unlocked != pb->unlocked) return pa->unlocked > pb->unlocked;
        return MultiplierFromText(pa) < MultiplierFromText(pb);
    });
    // Replaces the catalogue order FillList stored with the order shown; attaching the entries in
    // the same order lines them up under spacer.
    orderedButtons.clear();
    for (SceneObject* entry : built) {
        entry->transform()->SetParent(spacer.get(), false);
        orderedButtons.push_back(entry->rectTransform());
    }
    SetCheckMark();
}

// Only switches the mark on. SelectSkin takes it off the earlier ball itself, and a rebuild starts
// from fresh entries.
void BallPurchaseManager::SetCheckMark() {
    if (!selectedSkinButton) return;
    if (auto* b = selectedSkinButton->sceneObject()->GetComponent<BallPurchaseButton>())
        if (b->selectedCheckmark) b->selectedCheckmark->SetActive(true);
}

// The mask at the moment of the tap decides between choosing and buying; the price does not matter
// for an owned ball.
void BallPurchaseManager::SelectSkin(int skinIndex, int cost, SceneObject* entry, int multiplier,
                                     float slowDownTimeOut) {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs || !entry) return;
    auto* b = entry->GetComponent<BallPurchaseButton>();
    if (Owns(gs->skinAvailabilityLong, skinIndex)) {
        PlayClickSound();
        // The old ball is reset before the new one is marked. Tapping the ball already chosen thus
        // ends with it turning and coloured as selected; in the other order it would lose both.
        // The check marks below follow the same order.
        if (sphereAnimator) {
            sphereAnimator->SetBool("rotate", false);
            if (auto* prev =
                    sphereAnimator->sceneObject()->GetComponentInParent<BallPurchaseButton>())
                SetNormalColor(prev->sceneObject(), prev->enabledColor);
        }
        sphereAnimator = SphereAnimator(b);
        if (sphereAnimator) sphereAnimator->SetBool("rotate", true);
        gs->currentSkinIndex = skinIndex;
        gs->Save();
        gs->powerUpMultiplier = multiplier;
        gs->slowMotionTimeOut = slowDownTimeOut;
        if (selectedSkinButton)
            if (auto* old = selectedSkinButton->sceneObject()->GetComponent<BallPurchaseButton>())
                if (old->selectedCheckmark) old->selectedCheckmark->SetActive(false);
        if (b && b->selectedCheckmark) b->selectedCheckmark->SetActive(true);
        SetNormalColor(entry, b ? b->selectedColor : Color::White());
        selectedSkinButton = entry->rectTransform();
        ShowSkinOnIcon();
        return;
    }
    Localization& loc = Localization::Instance();
    // Having exactly the price is enough: 500 coins buy a ball for 500.
    if (gs->currency >= cost) {
        PlayClickSound();
        ModalPanel* question = ModalPanel::Instance();
        if (!question) return;
        Ref<BallPurchaseManager> self(this);
        Ref<SceneObject> ref(entry);
        // No coins move here. The purchase happens only in the Yes callback, which tests that the
        // shop and the entry still exist.
        question->Show(
            PurchaseQuestion(cost, multiplier, slowDownTimeOut), loc.GetTranslation("Yes"),
            loc.GetTranslation("No"),
            [self, ref, skinIndex, cost, multiplier, slowDownTimeOut] {
                if (self && ref)
                    self->BuyThisItem(skinIndex, cost, ref.get(), multiplier, slowDownTimeOut);
            },
            nullptr, multiplier, slowDownTimeOut, skinIndex, nullptr);
        return;
    }
    // The sound obeys the player's setting; the message appears either way.
    if (gs->isSoundEnabled && audioSource && errorAudioClip)
        audioSource->PlayOneShot(errorAudioClip);
    gs->ShowErrorMsg(loc.GetTranslation("NotEnoughCoins"), loc.GetTranslation("Ok"),
                     gs->warningIcon);
}

// Relies on SelectSkin having found the ball unowned and the coins sufficient; neither is tested
// again here.
void BallPurchaseManager::BuyThisItem(int skinIndex, int cost, SceneObject* entry, int multiplier,
                                      float slowDownTimeOut) {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs || !entry) return;
    if (gs->isSoundEnabled && audioSource && successAudioClip)
        audioSource->PlayOneShot(successAudioClip);
    // One purchase adds a step to each of the four achievements.
    for (const char* id :
         {GPGSIds::achievement_ball_collector, GPGSIds::achievement_passion_for_balls,
          GPGSIds::achievement_love_for_balls, GPGSIds::achievement_crazy_for_balls})
        GameServices::Instance().IncrementAchievement(id, 1, nullptr);
    PreferenceStore& store = PreferenceStore::Instance();
    // Must come before the coins are taken, as it works out both ends from the old balance: with
    // 1200 coins and a cost of 500 the counter gets 1200 and 700. Without a counter component the
    // label gets the final figure directly.
    if (globalCoinsText2) {
        if (auto* counter = globalCoinsText2->GetComponent<SmoothCounterUI>())
            counter->AddToNumber(static_cast<float>(gs->currency),
                                 static_cast<float>(gs->currency - cost), 1.0f, true);
        else
            globalCoinsText2->SetText(std::to_string(gs->currency - cost));
    }
    gs->currency -= cost;
    store.SetInt(SavedKeys::TotalSpentCoins, store.GetInt(SavedKeys::TotalSpentCoins) + cost);
    // Adding equals setting the bit only while that bit is clear: mask 5 plus bit 1 gives 7, but
    // adding bit 1 again would carry to 9 and change other balls' ownership. So an owned ball must
    // not get here.
    gs->skinAvailabilityLong =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(gs->skinAvailabilityLong) +
                                  (std::uint64_t{1} << (static_cast<unsigned>(skinIndex) % 64u)));
    gs->currentSkinIndex = skinIndex;
    gs->powerUpMultiplier = multiplier;
    gs->slowMotionTimeOut = slowDownTimeOut;
    if (globalCoinsText1) globalCoinsText1->SetText(std::to_string(gs->currency));
    // Called once the balance, the mask and the chosen index have all changed, so it cannot catch
    // a ball paid for but not yet owned.
    gs->Save();

    auto* b = entry->GetComponent<BallPurchaseButton>();
    if (sphereAnimator) {
        sphereAnimator->SetBool("rotate", false);
        if (auto* prev = sphereAnimator->sceneObject()->GetComponentInParent<BallPurchaseButton>())
            SetNormalColor(prev->sceneObject(), prev->enabledColor);
    }
    sphereAnimator = SphereAnimator(b);
    if (sphereAnimator) sphereAnimator->SetBool("rotate", true);
    if (b && b->lockImage) b->lockImage->SetActive(false);
    if (b && b->priceTextObject) b->priceTextObject->SetActive(false);
    SetNormalColor(entry, b ? b->selectedColor : Color::White());
    selectedSkinButton = entry->rectTransform();
    ShowSkinOnIcon();

    // The stored step is written only when it changes: at step 2 a ball for 1500 stores 3, one for
    // 1400 stores nothing.
    const int step = store.GetInt(SavedKeys::ShowSkinBuyGlobe);
    const int next = NextShopHintStep(step, cost);
    if (next != step) store.SetInt(SavedKeys::ShowSkinBuyGlobe, next);

    // Needs the new mask and index, from which it moves the ball among the owned ones and points
    // selectedSkinButton at its new entry. Snap has to follow, since it scrolls to that entry and
    // not to the one tapped.
    FillList();
    StartSequence(Snap());
}

// All the work is done before the wait at the end. The canvases are brought up to date first,
// because FillList may just have put new rows in place and the positions read below would be old.
TimedSequence BallPurchaseManager::Snap() {
    if (selectedSkinButton && scrollRect && spacer) {
        // The chosen ball's row comes to the top of the list: its offset from the top of the
        // content over the height the list can scroll.
        Canvas::ForceUpdateCanvases();
        auto* grid = spacer->sceneObject()->GetComponent<GridLayoutGroup>();
        // Rows further down have a lower y. For y -450, a row 200 high and top padding 50, the
        // offset is 450 - 100 - 50 = 300; half the height leads from the row's middle to its upper
        // edge.
        const float y = selectedSkinButton->anchoredPosition.y;
        const float top = grid ? grid->padding.top : 0.0f;
        const float offset = (-y) - selectedSkinButton->rect().height * 0.5f - top;
        const RectTransform* view = scrollRect->viewport
                                        ? scrollRect->viewport.get()
                                        : scrollRect->sceneObject()->rectTransform();
        // Position 1 is the top and 0 the bottom. Content 1600 high in a view of 600 can scroll
        // 1000, so offset 300 gives 0.7. An offset of 1300 would give -0.3 and is held at 0, so
        // the last rows stop at the end of the list. Content that fits the view stays at 1, which
        // also avoids dividing by zero.
        const float scrollable = spacer->rect().height - view->rect().height;
        const float target = scrollable > 0 ? Mathf::Clamp01(1.0f - offset / scrollable) : 1.0f;
        // Stops a scroll still under way, so that two tweens do not pull the list at once.
        if (snapTween_) snapTween_->Kill();
        snapTween_ = DOVerticalNormalizedPos(scrollRect.get(), target, 0.5f)
                         ->SetEase(Ease::InOutExpo)
                         ->SetUpdate(true);
    }
    // The co_await makes this function a coroutine, as its return type needs; the tween goes on
    // after the sequence ends.
    co_await NextFrame{};
}

void BallPurchaseManager::SnapToSelectedButton() {
    StartSequence(Snap());
}

// Despite the name the target is 1, the top of the list. It shares snapTween_ with Snap, so
// whichever is called last wins.
void BallPurchaseManager::SnapToZero() {
    if (!scrollRect) return;
    if (snapTween_) snapTween_->Kill();
    snapTween_ = DOVerticalNormalizedPos(scrollRect.get(), 1.0f, 0.2f)
                     ->SetEase(Ease::InOutExpo)
                     ->SetUpdate(true);
}

void BallPurchaseManager::PlayClickSound() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (gs && gs->isSoundEnabled && audioSource) audioSource->Play();
}

// The new pitch stays on the source, which also plays the click, error and success sounds, until
// RestoreAudioSourcePitch is called. With sound off the pitch is not touched.
void BallPurchaseManager::PlayZapSoundFX(float pitch) {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs || !gs->isSoundEnabled || !audioSource) return;
    audioSource->SetPitch(pitch);
    if (zapSoundFX) audioSource->PlayOneShot(zapSoundFX, 1.0f);
}

// Waits half a second, giving the zap time to sound at its own pitch, and tests the source again
// afterwards. It returns to the pitch read in Awake, so several zaps in a row cannot shift it for
// good.
TimedSequence BallPurchaseManager::SetOriginalPitch() {
    co_await WaitForRealSeconds{0.5f};
    if (audioSource) audioSource->SetPitch(audioSourcePitch);
}

void BallPurchaseManager::RestoreAudioSourcePitch() {
    StartSequence(SetOriginalPitch());
}
