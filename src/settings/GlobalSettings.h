#pragma once
// The run-long settings object: coins, credits, skins, sound and music switches, the tilt
// calibration, star totals, pacing counters and the flags one screen leaves for the next.
//
// Lives on the scene object "GlobalSettings" of the first scene. The first copy created
// becomes Instance() and survives scene loads; a copy in a scene loaded again removes its
// own object at once and never becomes Instance(). Every copy runs Reset() on creation, so
// start-up reads every saved key, first writing the default of each missing one.
//
// Other code changes the fields through Instance() and writes its own keys (SavedKeys.h)
// itself; Save() covers the skin fields and the coins.
//
// The message box and the quit question live in GlobalSettingsDialogs.cpp; ShowRateUsDialog
// is added with the rate-us dialog; DeleteAllSavedData is in GlobalSettingsErase.cpp.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Template.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace vx {
class RectTransform;
}

class GlobalSettings : public vx::Component {
public:
    GlobalSettings();

    // The live instance, or null before the first one is created.
    static GlobalSettings* Instance() { return instance; }

    void Awake() override;
    void OnDestroy() override;

    // The read-or-initialise pass of start-up; also run after an erase.
    void Reset();
    // Writes "PlayerMaterial", "SkinAvailabilityLong" and "Total_coins", in that order.
    void Save();

    // A message box: a fresh copy of panelErrorMsgPrefab under "ModalPanelCanvas" with the
    // message, the button's label and an icon (null keeps the template's). Texts come
    // translated. In a scene without the canvas nothing shows and the flag stays clear.
    void ShowErrorMsg(const std::string& msg, const std::string& btnMsg, vx::SpritePtr icon);
    // The quit question; its yes runs ButtonYes.
    void ButtonExit();
    // Logs, lets the screen sleep as the device says, and quits.
    void ButtonYes();
    // Erases every saved key, removes the music player and loads the active scene again;
    // the defaults are written back at once. Game-services progress is kept.
    void DeleteAllSavedData();
    // A fresh copy of rateUsPanelPrefab under the scene object "ModalPanelCanvas".
    void ShowRateUsDialog();

    // Lower-left offset (left, bottom), upper-right offset (-right, -top).
    static void SetRect(vx::RectTransform* trs, float left, float top, float right, float bottom);

    bool isSoundEnabled = true;
    bool isMusicEnabled = true;
    bool areGhostsEnabled = true;  // the best run's ghost rolls beside the ball
    bool isInitializing = true;
    bool comeFromLevel = false;
    bool isShowingErrorMsg = false;
    bool isShowingRateUsDialog = false;
    bool cameraShouldMove = true;
    bool newStageUnlocked = false;
    bool mustShowSkinBuyGlobe = true;
    int lives = 20;
    int levelsCompletedInRow = 0;
    // The level whose route hint was taken; it stays drawn there until the level is
    // cleared or another level is played. 0: none.
    int routeHintLevel = 0;
    int lastPlayedStage = 1;
    int totalStars = 0;
    int totalStarsInStage1 = 0;
    int totalStarsInStage2 = 0;
    int totalStarsInStage3 = 0;
    int totalStarsInStage4 = 0;
    int minStarsToUnlockNextStage = 100;
    int maxTimeFor3Stars = 0;
    int totalLevelsInStage = 40;
    int levelCountToShowAd = 0;
    int levelCountToShowRateUsDialog = 0;
    int TOTAL_LIVES = 20;
    int collectedCoinsDiff = 0;
    int currency = 0;
    int powerUpMultiplier = 2;  // the power-up doubles coins unless the chosen skin says more
    int currentSkinIndex = 0;
    std::int64_t skinAvailabilityLong = 1;  // bit i: skin index i owned
    std::vector<vx::MaterialPtr> ballMaterial;
    vx::Template panelErrorMsgPrefab;
    vx::Template rateUsPanelPrefab;
    float slowMotionTimeOut = 8.0f;
    vx::Vector2 calibration{0.0f, 0.0f};
    vx::SpritePtr tvSetIcon;
    vx::SpritePtr warningIcon;
    vx::SpritePtr noNetworkIcon;
    vx::SpritePtr checkmarkIcon;
    vx::SpritePtr exitIcon;
    vx::SpritePtr coinIcon;

private:
    static GlobalSettings* instance;
};
