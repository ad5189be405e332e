#pragma once
// The level controller, on the ball. It runs one level from its count-in to the goal or a
// fall: finds its labels and panels, works out the level and stage from the scene name,
// keeps the timer, reacts to the triggers the ball enters (fall detector, goal, hole and
// water attractors, coins, power-ups) and holds the state flags that the tilt control,
// slow motion, the cameras and the mechanisms read.
//
// Fields are in the order the level scenes and the other controllers know them. The
// configured ones are set by the level builder; the found ones are looked up on creation;
// the rest start at the values below and change during play.
#include <memory>
#include <string>
#include "level/LevelConstants.h"

#include "platform/ads/AdTypes.h"
#include "platform/ads/Advertising.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Tween.h"

namespace vx {
class Animator;
class AudioSource;
class Button;
class Collider;
class Image;
class ParticleSystem;
class RichText;
class RigidBody;
class SceneObject;
class Text;
}  // namespace vx

class FallInHole : public vx::Component {
public:
    FallInHole();

    // The controller of the running level, or null outside a level.
    static FallInHole* Instance() { return instance; }

    // The rewarded video is the advertising service's one shared object
    // (vx::ads::RewardedVideo::Instance()); the interstitial is this level's own (private).
    bool isAdShowing = false;
    bool gameIsSaved = false;
    bool newHiScore = false;
    // Set by a hole attractor; a fall then counts as a fall into a hole, else into water.
    bool fallenIntoHole = false;
    bool newBestTime = false;
    bool mustReloadLevel = false;
    bool mustLoadNextLevel = false;
    bool mustLoadPreviousLevel = false;
    bool isPowerupActive = false;
    int coinMultiplier = 1;
    float powerupCountdown = LevelConstants::kPowerupSeconds;
    float velVolume = 2.0f;  // contact speed for full volume of the wooden knock
    float velPitch = 2.0f;   // contact speed for full pitch of the wooden knock
    float secondsCount = 0.0f;
    float playedSeconds = 0.0f;
    int minuteCount = 0;
    int hourCount = 0;
    vx::Vector3 holeColliderPos{0.0f};
    vx::Vector3 playerStartPosition{0.0f};
    int bestScoreBonus = 0;
    int bestTimeBonus = 0;
    int conteoMonedas = 0;
    int starScore = 0;
    int totalStarsInStage = 0;
    static constexpr int SAVE_ME_INITIAL_COST = 50;
    // The save-me label: a price in coins, or the smaller video offer (the 20 and 16 of a
    // 300-unit panel at this screen's scale); the panel without the offer is 3/4 as high.
    static constexpr float kSaveMePriceFontSize = 72.0f;
    static constexpr float kSaveMeVideoFontSize = 58.0f;
    static constexpr float kFailPanelShrink = 0.75f;
    int saveMeCost = SAVE_ME_INITIAL_COST;
    vx::Ref<vx::RigidBody> rb;

    // Found on creation.
    vx::Ref<vx::SceneObject> logoInPanel;
    vx::Ref<vx::SceneObject> arrows;
    vx::Ref<vx::RichText> saveMeCostText;
    vx::Ref<vx::RichText> textoMonedas;
    vx::Ref<vx::RichText> textoGlobalCoins;
    vx::Ref<vx::RichText> textoPowerupCountdown;
    vx::Ref<vx::RichText> textoTimer;
    vx::Ref<vx::RichText> textoMonedasTotal;
    vx::Ref<vx::RichText> textoGano;
    vx::Ref<vx::RichText> textoNivel;
    vx::Ref<vx::RichText> textoPierde;
    vx::Ref<vx::RichText> rewardedCoinsText;
    vx::Ref<vx::ParticleSystem> coinsParticles;

    int CurrentLevel = 1;
    int CurrentStage = 1;

    // Configured.
    vx::Ref<vx::AudioSource> audioSource;    // the ball's contact sounds
    vx::Ref<vx::AudioSource> fxAudioSource;  // effects and jingles
    vx::AudioClipPtr pauseAudio;
    vx::AudioClipPtr youLoseAudio;
    vx::AudioClipPtr youWinAudio;
    vx::AudioClipPtr impact;
    vx::AudioClipPtr clickSound;
    vx::AudioClipPtr errorSound;
    vx::AudioClipPtr tuturinSound;
    vx::Ref<vx::SceneObject> hiScoreText;
    vx::Ref<vx::SceneObject> bestTimeMsg;  // found: child "BestTimeMsg" of the cleared panel
    vx::Ref<vx::Text> textoResumen;
    vx::Ref<vx::Text> textoTiempoDeJuego;
    vx::Ref<vx::Text> textoBestTime;
    vx::Ref<vx::Text> texto3StarGoal;
    vx::Ref<vx::SceneObject> star1;
    vx::Ref<vx::SceneObject> star2;
    vx::Ref<vx::SceneObject> star3;
    vx::Template countInPanel;
    // Dimming backdrop behind the panels: an image and an animator with the bool "In".
    vx::Ref<vx::SceneObject> panelMsg;
    vx::Ref<vx::SceneObject> panelPowerupCountdown;
    // Its first child is the three-star decoration; holds "CoinsParticles", "BestTimeMsg".
    vx::Ref<vx::SceneObject> panelLevelCleared;
    vx::Ref<vx::Animator> panelLevelClearedButtons;  // trigger "bajar"
    vx::Template uiFireworks;
    vx::Ref<vx::SceneObject> panelPause;  // also the fail panel; holds "LogoInPanel"
    vx::Ref<vx::SceneObject> lockUiPanel;
    vx::Ref<vx::SceneObject> buttonResumeGame;
    vx::Ref<vx::SceneObject> ballTrail;
    vx::Ref<vx::SceneObject> saveMeButton;
    vx::Ref<vx::Button> rewardedAdButton;
    vx::Template chispasMonedas;
    vx::Template chispasEstrellas;

    // State of the attempt.
    bool gameIsPaused = false;
    bool countIn = true;
    bool restart = false;
    bool levelFinished = false;
    bool tocoSuelo = false;
    bool tocoHoyo = false;
    bool tocoMeta = false;
    // A replay being watched: the attempt runs as recorded and saves, pays or shows nothing.
    bool watchingReplay = false;
    int totalCoins = 0;  // configured: coins placed in the level
    float slowMotionStamina = 100.0f;

    // Engine hooks.
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(vx::Collider& other) override;
    void OnCollisionEnter(const vx::Collision& collision) override;
    void OnDestroy() override;

    void ReleaseAttractor();
    void PauseAllMusic();
    void UnPauseAllMusic();
    void PlayClickSound();
    void ShowMsgPanel();
    // The "holeAttractor" object nearest to the ball, or null when there is none.
    vx::SceneObject* FindClosestHole() const;
    // Advances the timer by one physics step and shows it.
    void UpdateTimerUI();

    // ---- clearing (FallInHoleClearing.cpp)
    void PasaNivel();
    void ShowStars();
    // Saves everything of this clear at most once per level; the keys of one clear commit
    // together, so a crash never leaves half a clear that a replay would pay again.
    void SaveMyGame();
    void PlayYouWinAudio();
    void ShowFireworks();
    // The double-coins video of the cleared panel.
    void ShowRewardedAd();
    void HandleShowResult(vx::ads::ShowResult result);

    // ---- falling, save-me and credits (FallInHoleFalling.cpp)
    void Pierde();
    void SaveMe();
    void SaveMeShowVideoAd();
    void HandleShowResultSaveMe(vx::ads::ShowResult result);
    // Plays the rewarded video and hands its result to `handler`; when none is ready, says
    // so with the network message and returns false.
    bool PlayVideoThen(void (FallInHole::*handler)(vx::ads::ShowResult));
    void SaveMeTimedOut();
    void RespawnPlayerWhenSaved();
    void RequestAdMobRewardedVideo();
    void AskForAdMobRewardedVideo();
    void ShowAdMobRewardedVideo();
    void HandleRewardBasedVideoRewarded();
    vx::TimedSequence ResetCredits();

    // ---- pause and navigation (FallInHoleNavigation.cpp)
    void Pausa();
    void UnPause();
    void LoadNextLevel();
    void LoadPreviousLevel();
    void ReloadLevel();
    void BackToLevelSelectScene();
    void BackToLevelSelectSceneWithClickSound();
    void RequestInterstitial();
    void HandleOnAdClosed();

    // The save-me countdown ring (the radial fill under "spinner_border").
    vx::Image* SaveMeRing() const;

private:
    static FallInHole* instance;

    void Tell(const std::string& msg, const std::string& button, const vx::SpritePtr& icon);
    void PlayError();
    vx::TimedSequence CountCoinsUp(int from, int to, float delay, float duration);
    vx::TimedSequence LeaveForLevelSelect();
    vx::TimedSequence AskForRateUs();
    void LoadLevelThroughLoader(int level);
    void ReloadActiveScene();
    void ShowBanner();
    void HideBanner();
    void SpendRewardedAdButton();

    vx::TweenPtr saveMeRingTween;
    vx::Vector2 pausePanelSize{0.0f};  // the pause form's size, taken before the first frame
    int rewardedHandler = 0;           // token of the rewarded-event handler; 0: none
    std::unique_ptr<vx::ads::InterstitialAd> interstitial;

    void CheckCurrentLevel();
    void FindLabels();
    void ShowTimerText();
    void PowerupCountdown();
    bool MusicOn() const;
    bool SoundOn() const;
};
