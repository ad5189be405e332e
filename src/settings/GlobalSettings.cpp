/*
 * Keeps the run-long settings in step with the preference store. Awake picks the live instance and
 * then calls Reset, which sets start values, writes defaults for missing keys and reads the saved
 * values into the fields. Save goes the other way for the skin, the owned-skin mask and the coins.
 * The store is shared by all copies of the object, which is why defaults are written only where a
 * key is missing.
 */
#include "settings/GlobalSettings.h"

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/localization/Localization.h"
#include "platform/storage/PreferenceStore.h"
#include "settings/ObjectNames.h"
#include "settings/SavedKeys.h"

GlobalSettings* GlobalSettings::instance = nullptr;

namespace {

// The mask is kept as the signed decimal of the 64-bit value, so bit 63 shows as a minus.
std::string MaskToText(std::int64_t mask) {
    // The longest text is "-9223372036854775808", 20 characters. to_chars writes no terminator, so
    // the string is built from the two pointers. Owning skins 0 and 2 gives 1 + 4, stored as "5".
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, mask);
    (void)ec;  // 20 digits and a sign always fit
    return std::string(buf, end);
}

// Whole text must be one decimal integer in range; anything else is refused.
bool ParseMask(std::string_view text, std::int64_t& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // from_chars skips no blanks and stops at the first character it cannot use, so "12x" converts
    // 12 but leaves end short of last. Empty text fails through ec. In both cases out keeps its
    // old value.
    if (ec != std::errc() || end != last) return false;
    out = value;
    return true;
}

// Tests for the key, not its value, so a saved 0 counts as the player's choice and is kept.
void DefaultInt(vx::PreferenceStore& store, std::string_view key, int value) {
    if (!store.HasKey(key)) store.SetInt(key, value);
}

void DefaultFloat(vx::PreferenceStore& store, std::string_view key, float value) {
    if (!store.HasKey(key)) store.SetFloat(key, value);
}

}  // namespace

// Awake runs Reset later, which overwrites many of these fields, TOTAL_LIVES and
// minStarsToUnlockNextStage among them; totalLevelsInStage is not touched there and keeps the
// value it was given.
GlobalSettings::GlobalSettings() {
    ExposeField("isSoundEnabled", isSoundEnabled);
    ExposeField("isMusicEnabled", isMusicEnabled);
    ExposeField("isInitializing", isInitializing);
    ExposeField("comeFromLevel", comeFromLevel);
    ExposeField("isShowingErrorMsg", isShowingErrorMsg);
    ExposeField("isShowingRateUsDialog", isShowingRateUsDialog);
    ExposeField("cameraShouldMove", cameraShouldMove);
    ExposeField("newStageUnlocked", newStageUnlocked);
    ExposeField("mustShowSkinBuyGlobe", mustShowSkinBuyGlobe);
    ExposeField("lives", lives);
    ExposeField("levelsCompletedInRow", levelsCompletedInRow);
    ExposeField("lastPlayedStage", lastPlayedStage);
    ExposeField("totalStars", totalStars);
    ExposeField("totalStarsInStage1", totalStarsInStage1);
    ExposeField("totalStarsInStage2", totalStarsInStage2);
    ExposeField("totalStarsInStage3", totalStarsInStage3);
    ExposeField("totalStarsInStage4", totalStarsInStage4);
    ExposeField("minStarsToUnlockNextStage", minStarsToUnlockNextStage);
    ExposeField("maxTimeFor3Stars", maxTimeFor3Stars);
    ExposeField("totalLevelsInStage", totalLevelsInStage);
    ExposeField("levelCountToShowAd", levelCountToShowAd);
    ExposeField("levelCountToShowRateUsDialog", levelCountToShowRateUsDialog);
    ExposeField("TOTAL_LIVES", TOTAL_LIVES);
    ExposeField("collectedCoinsDiff", collectedCoinsDiff);
    ExposeField("currency", currency);
    ExposeField("powerUpMultiplier", powerUpMultiplier);
    ExposeField("currentSkinIndex", currentSkinIndex);
    ExposeField("slowMotionTimeOut", slowMotionTimeOut);
    ExposeField("calibration.x", calibration.x);
    ExposeField("calibration.y", calibration.y);
}

void GlobalSettings::Awake() {
    if (instance == nullptr) {
        instance = this;
        vx::DontDestroyOnLoad(sceneObject());
    } else {
        // A scene holding a copy was loaded again: the live one keeps its state.
        vx::Destroy(sceneObject());
    }
    // Runs after the instance is settled, because Reset takes the stage length from it.
    Reset();
}

// A discarded copy is destroyed too, so the pointer is cleared only by the object it points to.
void GlobalSettings::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// The order of the steps matters: the start values feed some of the defaults, and the defaults
// must be stored before they are read back. It also runs on a live object after an erase, when the
// fields still hold the old progress.
void GlobalSettings::Reset() {
    vx::PreferenceStore& store = vx::PreferenceStore::Instance();
    vx::Localization& loc = vx::Localization::Instance();

    // 1. Start values.
    skinAvailabilityLong = 1;
    ballMaterial.clear();
    // Has to be cleared before step 3, which stores it as the default of Total_coins: after an
    // erase with 500 coins in hand, the 500 would otherwise be written straight back.
    currency = 0;
    TOTAL_LIVES = 20;
    currentSkinIndex = 0;
    totalStarsInStage4 = 0;
    minStarsToUnlockNextStage = 100;
    // The star totals start at 0, and Reset does not load them from the store.
    totalStars = 0;
    totalStarsInStage1 = 0;
    totalStarsInStage2 = 0;
    totalStarsInStage3 = 0;
    isInitializing = true;
    comeFromLevel = false;

    // 2. Language, chosen once on the first start. The stored name is written only then:
    // writing it on every start would replace the player's choice with whatever the
    // localization starts in.
    if (!store.HasKey(SavedKeys::CurrentLanguage)) {
        if (vx::Localization::SystemLanguage() == "Spanish") loc.SetCurrentLanguage("Español");
        std::string current = loc.CurrentLanguage();
        // An empty name is not stored, so the choice is made again on the next start.
        if (!current.empty()) store.SetString(SavedKeys::CurrentLanguage, current);
    }

    // 3. Defaults of missing keys. The stage openings follow the live instance's stage
    // length, so a copy cannot write other numbers than the live one would.
    const int levelsInStage = instance ? instance->totalLevelsInStage : totalLevelsInStage;
    DefaultInt(store, SavedKeys::PlayedTime, 0);
    DefaultInt(store, SavedKeys::TotalPlayedLevelsCount, 0);
    DefaultInt(store, SavedKeys::TotalCollectedCoins, 0);
    DefaultInt(store, SavedKeys::TotalSpentCoins, 0);
    DefaultInt(store, SavedKeys::TotalFallsInHole, 0);
    DefaultInt(store, SavedKeys::TotalFallsInWater, 0);
    DefaultInt(store, SavedKeys::TotalHitsByCannon, 0);
    DefaultInt(store, SavedKeys::HintsUsed, 0);
    DefaultFloat(store, SavedKeys::CalibrationX, 0.0f);
    DefaultFloat(store, SavedKeys::CalibrationY, 0.0f);
    DefaultInt(store, SavedKeys::LevelCountToShowRateUsDialog, 0);
    DefaultInt(store, SavedKeys::FirstTimePlayed, 1);
    DefaultInt(store, SavedKeys::ShowSkinBuyGlobe, 1);
    DefaultInt(store, SavedKeys::LastPlayedStage, 1);
    DefaultInt(store, SavedKeys::LastUnlockedLevelStage1, 1);
    DefaultInt(store, SavedKeys::LastUnlockedLevelStage2, levelsInStage + 1);
    DefaultInt(store, SavedKeys::LastUnlockedLevelStage3, 2 * levelsInStage + 1);
    DefaultInt(store, SavedKeys::LastUnlockedLevelStage4, 3 * levelsInStage + 1);
    DefaultInt(store, SavedKeys::Total_stars, 0);
    DefaultInt(store, SavedKeys::PlayerMaterial, currentSkinIndex);
    DefaultInt(store, SavedKeys::SocialLogin, 1);
    if (!store.HasKey(SavedKeys::SkinAvailabilityLong))
        store.SetString(SavedKeys::SkinAvailabilityLong, MaskToText(skinAvailabilityLong));
    DefaultInt(store, SavedKeys::Sound, 1);
    DefaultInt(store, SavedKeys::Music, 1);
    DefaultInt(store, SavedKeys::RateUs, 1);
    DefaultInt(store, SavedKeys::Ghosts, 1);
    DefaultInt(store, SavedKeys::Total_coins, currency);

    // 4. Read back.
    if (!store.HasKey(SavedKeys::Current_Lives))
        store.SetInt(SavedKeys::Current_Lives, TOTAL_LIVES);
    lives = store.GetInt(SavedKeys::Current_Lives);
    lastPlayedStage = store.GetInt(SavedKeys::LastPlayedStage);
    currency = store.GetInt(SavedKeys::Total_coins);
    currentSkinIndex = store.GetInt(SavedKeys::PlayerMaterial);
    const std::string maskText = store.GetString(SavedKeys::SkinAvailabilityLong);
    // The fallback lives in memory only; the odd text stays in the store until Save writes the
    // mask over it.
    if (!ParseMask(maskText, skinAvailabilityLong)) {
        // Only an edit from outside the game gets here; keep the text for whoever made it.
        vx::Log::Warning("SkinAvailabilityLong is not a decimal integer (\"" + maskText +
                         "\"); using 1");
        skinAvailabilityLong = 1;
    }
    loc.SetCurrentLanguage(store.GetString(SavedKeys::CurrentLanguage));
    // The switches are stored as integers; anything above 0 is on.
    isSoundEnabled = store.GetInt(SavedKeys::Sound) > 0;
    isMusicEnabled = store.GetInt(SavedKeys::Music) > 0;
    areGhostsEnabled = store.GetInt(SavedKeys::Ghosts) > 0;
    if (store.GetInt(SavedKeys::ShowSkinBuyGlobe) == 0) mustShowSkinBuyGlobe = false;
    calibration = vx::Vector2(store.GetFloat(SavedKeys::CalibrationX),
                              store.GetFloat(SavedKeys::CalibrationY));
    levelCountToShowRateUsDialog = store.GetInt(SavedKeys::LevelCountToShowRateUsDialog);
    // Must follow the read of Total_coins, or it would hold the 0 from step 1 instead of the saved
    // balance.
    collectedCoinsDiff = currency;
}

// Stores the fields as they are now, so coins written straight to the store without updating
// currency are lost here. The mask goes out in the form ParseMask accepts.
void GlobalSettings::Save() {
    vx::PreferenceStore& store = vx::PreferenceStore::Instance();
    store.SetInt(SavedKeys::PlayerMaterial, currentSkinIndex);
    store.SetString(SavedKeys::SkinAvailabilityLong, MaskToText(skinAvailabilityLong));
    store.SetInt(SavedKeys::Total_coins, currency);
}

// All four arguments are insets from the parent's edges when the anchors are stretched.
// SetRect(trs, 10, 20, 30, 40) sets the lower-left offset to (10, 40) and the upper-right to (-30,
// -20). A null rectangle is logged and left at that.
void GlobalSettings::SetRect(vx::RectTransform* trs, float left, float top, float right,
                             float bottom) {
    if (trs == nullptr) {
        vx::Log::Warning("SetRect: no rectangle");
        return;
    }
    trs->SetOffsetMin(vx::Vector2(left, bottom));
    trs->SetOffsetMax(vx::Vector2(-right, -top));
}

// Finds the canvas by name on each call, since it belongs to the current scene. Calling twice adds
// two panels, and isShowingRateUsDialog is not changed here.
void GlobalSettings::ShowRateUsDialog() {
    vx::SceneObject* canvas = vx::SceneObject::Find(ObjectNames::ModalPanelCanvas);
    if (!canvas) {
        vx::Log::Error("GlobalSettings: no ModalPanelCanvas for the rate-us dialog");
        return;
    }
    Instantiate(rateUsPanelPrefab, canvas);
}
