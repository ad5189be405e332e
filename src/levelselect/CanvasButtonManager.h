#pragma once
// The controller of the level-select screen ("LevelSelectMenu"): pages between the four
// stage panels with the arrow buttons, shows the stage's name, stars and the coins, nudges
// toward the shop (the shop hint) or toward coins (the add-coins globe), slides the ball shop
// in over the level lists and out again, grants coins for a rewarded video, and goes back to
// the start menu on the back key or the back button (the back key closes the shop first).
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"
#include "platform/tween/Tween.h"

namespace vx {
class Animator;
class AudioSource;
class Button;
class GridLayoutGroup;
class Image;
class RectTransform;
class Text;
}  // namespace vx

class BallPurchaseManager;
class LevelManager;

class CanvasButtonManager : public vx::Component {
public:
    static constexpr int COINS_VIDEO_REWARD = 500;
    // The shop's resting place below the screen, as its local y.
    static constexpr float kShopHiddenY = -750.0f;

    // Run time.
    int lastStage = 4;
    int stageInScreen = 1;
    float panelWidth = 0.0f;
    float xPos = 0.0f;
    bool stagePanelIsTweening = false;
    bool isShopActive = false;
    vx::Ref<vx::AudioSource> audioSource;
    vx::Ref<vx::SceneObject> levelCanvas;
    vx::Ref<LevelManager> levelManager1, levelManager2, levelManager3, levelManager4;
    // The advertising service's one shared rewarded video; the handler tokens held on it.
    int rewardedToken = 0, closedToken = 0;

    // Designer data.
    vx::Ref<vx::RectTransform> stageHolderPanel;
    vx::Ref<vx::GridLayoutGroup> grid;
    vx::Ref<vx::RectTransform> titlePanel, bottomPanel;
    vx::Ref<vx::Text> textStage, globalStarsText, globalCoinsText1, globalCoinsText2;
    vx::Ref<vx::Image> previousSeasonButtonImage, nextSeasonButtonImage;
    vx::Ref<BallPurchaseManager> purchasePanel;
    vx::Ref<vx::Animator> backgroundFadeAnim;
    vx::Ref<vx::SceneObject> panelFadeToBlack;
    vx::Ref<vx::Animator> fadeAnim;
    vx::Ref<vx::SceneObject> spinner;
    vx::Ref<vx::SceneObject> globoComprarBolas;
    vx::Ref<vx::SceneObject> globoAgregarMonedas;  // with an Animator
    vx::Ref<vx::Button> addCoinsBtn1, addCoinsBtn2;
    vx::Template coinRainParticles;
    vx::AudioClipPtr errorSound, successSound;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    void LoadPreviousSeason();
    void LoadNextSeason();
    void ShowShopPanel();
    void CloseShopPanel();
    void ButtonBack();
    void ButtonExit();
    void ShowIntegratedPurchasePanel();
    void AskForAdMobRewardedVideo();
    void ShowAdMobRewardedVideo();
    void PlayClickSound();

    // The shop hint's rule: shown for step v of "ShowSkinBuyGlobe" with these coins.
    static bool ShopHintFor(int step, int currency);

private:
    void UpdateStageText();
    void RequestAdMobRewardedVideo();
    void HandleRewardBasedVideoRewarded();
    void HandleRewardBasedVideoClosed();
    void MoveStage(int direction);
    vx::TimedSequence RelocateStagePanel();
    vx::TimedSequence DisableFadeToBlack();
    vx::TimedSequence ShowAddCoinsGlobeDelayed();
    vx::TimedSequence GiveCoinsReward();
    vx::TimedSequence LoadShopPanelData();
    vx::TimedSequence ShopPanelAnimIn();
    vx::TimedSequence DisableBackground();
    vx::TimedSequence BackToStartScene();
    float HolderLeft() const;
    // The stage panels fill the space between the bars: sized at start and again whenever the
    // screen changes shape (a resized window, a phone turned), keeping the stage in view.
    void FitStagePanels();
    vx::Vector2 fittedSize_{-1, -1};
    bool relocated_ = false;

    vx::TweenPtr stageTween_, shopTween_, previousFade_, nextFade_;
};
