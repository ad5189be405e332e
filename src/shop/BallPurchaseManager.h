#pragma once
// The ball shop on the level-select screen: lists every ball of the catalogue with its
// price, power-up multiplier and slow-motion time, lets the player choose an owned ball at
// once or buy another after a question, and keeps the chosen ball's values in GlobalSettings
// (currentSkinIndex, powerUpMultiplier, slowMotionTimeOut, the material table ballMaterial).
// The list shows owned balls first, then by multiplier, ties in catalogue order.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"
#include "platform/tween/Tween.h"
#include "shop/BallType.h"

namespace vx {
class Animator;
class AudioSource;
class RectTransform;
class ScrollRect;
class SphereImage;
class Text;
}  // namespace vx

class BallPurchaseManager : public vx::Component {
public:
    vx::AudioClipPtr errorAudioClip, successAudioClip, zapSoundFX;
    vx::Ref<vx::Text> globalCoinsText1, globalCoinsText2;
    vx::Ref<vx::SphereImage> sphereIcon;  // the shop button's ball, showing the chosen skin
    vx::Template ballButton;
    vx::Ref<vx::RectTransform> spacer;
    vx::Ref<vx::ScrollRect> scrollRect;
    BallTypes BallTypeList;

    vx::Ref<vx::AudioSource> audioSource;
    vx::Ref<vx::Animator> sphereAnimator;
    float audioSourcePitch = 1.0f;
    vx::Ref<vx::RectTransform> selectedSkinButton;
    std::vector<vx::Ref<vx::RectTransform>> orderedButtons;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void FillList();
    void SelectSkin(int skinIndex, int cost, vx::SceneObject* entry, int multiplier,
                    float slowDownTimeOut);
    void BuyThisItem(int skinIndex, int cost, vx::SceneObject* entry, int multiplier,
                     float slowDownTimeOut);
    vx::TimedSequence Snap();
    void SnapToSelectedButton();
    void SnapToZero();
    void PlayClickSound();
    void PlayZapSoundFX(float pitch);
    vx::TimedSequence SetOriginalPitch();
    void RestoreAudioSourcePitch();

    // The purchase question, as the shop asks it.
    static std::string PurchaseQuestion(int cost, int multiplier, float slowDownTimeOut);
    // Seconds in their shortest decimal form: 8 -> "8", 8.5 -> "8.5".
    static std::string ShortDecimal(float value);
    // The shop hint's next step after a purchase of `cost` at step `step`.
    static int NextShopHintStep(int step, int cost);
    static bool Owns(std::int64_t mask, int index);

private:
    void OrderButtons(std::vector<vx::SceneObject*>& built);
    void SetCheckMark();
    void ShowSkinOnIcon();

    vx::TweenPtr snapTween_;
};
