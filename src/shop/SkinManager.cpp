/*
 * Handles choosing and buying skins and keeps a mark on the chosen picture. Start fetches the
 * mark's transform and the audio source that SelectSkin uses later. SelectSkin checks ownership,
 * charges for a new skin, then saves and moves the mark.
 */
#include "shop/SkinManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"
#include "shop/BallPurchaseManager.h"

using namespace vx;

void PutMarkOn(RectTransform* mark, const std::vector<Ref<SceneObject>>& pictures, int index) {
    if (!mark || index < 0 || index >= static_cast<int>(pictures.size()) || !pictures[index])
        return;
    mark->SetParent(pictures[index]->transform(), false);
    mark->SetAnchoredPosition(Vector2(0, 0));
}

void SkinManager::Start() {
    audioSource = GetComponent<AudioSource>();
    if (checkMark) rectTransform = checkMark->rectTransform();
    if (GlobalSettings* gs = GlobalSettings::Instance())
        PutMarkOn(rectTransform.get(), skinPicture, gs->currentSkinIndex);
}

void SkinManager::PlayClickSound() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (gs && gs->isSoundEnabled && audioSource) audioSource->Play();
}

void SkinManager::SelectSkin(int i) {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) return;
    PlayClickSound();
    if (!BallPurchaseManager::Owns(gs->skinAvailabilityLong, i)) {
        if (gs->currency <= kSkinPrice) return;
        gs->currency -= kSkinPrice;
        // Done in unsigned arithmetic so that bit 63 works too. Index 3 adds 8 to the mask.
        gs->skinAvailabilityLong =
            static_cast<std::int64_t>(static_cast<std::uint64_t>(gs->skinAvailabilityLong) |
                                      (std::uint64_t{1} << (static_cast<unsigned>(i) % 64u)));
        gs->currentSkinIndex = i;
        const std::string coins = std::to_string(gs->currency);
        if (currencyTextTop) currencyTextTop->SetText(coins);
        if (currencyTextBottom) currencyTextBottom->SetText(coins);
    } else {
        gs->currentSkinIndex = i;
    }
    // Owned and newly bought skins both end here. A refused purchase has already returned, so it
    // saves nothing and leaves the mark in place.
    gs->Save();
    PutMarkOn(rectTransform.get(), skinPicture, i);
}

void SkinManager::BuySkin(int i) {
    // Goes on only when the saved value for this skin is 1; payment is left to SelectSkin.
    if (PreferenceStore::Instance().GetInt(SavedKeys::Skin(i)) == 1) SelectSkin(i);
}

void CheckMark::Start() {
    rectTransform = sceneObject()->rectTransform();
    PutMarkOn(rectTransform.get(), skinPicture,
              PreferenceStore::Instance().GetInt(SavedKeys::PlayerMaterial));
}
