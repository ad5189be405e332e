#pragma once
// The start menu: play (with a one-time tutorial first), the settings, rankings and credits
// pop-ups, the sound and music switches, the language list, calibration and its reset,
// erasing all progress, the achievements and leaderboard screens, sign-in, the maker's other
// games, and the back key, which closes what is open or asks whether to quit.
//
// Handlers are bound to the scene's controls by the scene builder; the back key is read
// each frame. Fields without "private" are the scene's configuration.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace vx {
class Animator;
class AudioSource;
class CanvasGroup;
class Dropdown;
class SceneObject;
class Text;
class Toggle;
}  // namespace vx

class ButtonManager : public vx::Component {
public:
    ButtonManager();

    vx::Ref<vx::SceneObject> panelBackgroundBlur;
    vx::Ref<vx::SceneObject> panelFadeToBlack;
    vx::Ref<vx::SceneObject> panelSettings;
    vx::Ref<vx::SceneObject> panelRankings;
    vx::Ref<vx::SceneObject> panelCredits;
    vx::Ref<vx::SceneObject> tutorialCanvas;
    vx::Ref<vx::SceneObject> mainCanvas;
    vx::Ref<vx::SceneObject> popupCanvas;
    vx::Ref<vx::Toggle> soundToggle;
    vx::Ref<vx::Toggle> musicToggle;
    vx::Ref<vx::Dropdown> dropdownLanguage;
    vx::Ref<vx::Animator> fadeAnim;
    vx::Ref<vx::Animator> popupPanelAnim;
    vx::Ref<vx::Animator> backgroundFadeAnim;
    vx::Ref<vx::Animator> playButtonAnim;
    vx::Ref<vx::Text> aboutText;

    // The developer page of the maker in the app store.
    static constexpr const char* kMoreGamesPath = "/store/apps/developer";
    static constexpr const char* kMoreGamesQuery = "id=Talvo+Games";

    void Awake() override;
    void Start() override;
    void Update() override;

    void ButtonPlay();
    void ButtonPlay2();
    void ShowTutorialPanel();
    void CloseTutorialPanel();
    void ButtonSettings();
    void ButtonRankings();
    void ButtonCredits();
    void ButtonClosePanel();
    void ButtonAchievements();
    void ButtonLeaderboard();
    void ButtonGPGS();
    void ButtonMoreGames();
    void ButtonExit();
    void LanguageSelect();
    void SoundToggle();
    void MusicToggle();
    void Calibrate();
    void AskForResetCalibration();
    void ButtonResetGameProgress();
    void PlayClickSound();

    bool popupActive() const { return isPopupActive; }
    bool tutorialActive() const { return isTutorialActive; }

private:
    void OpenPanel(vx::SceneObject* panel);
    void ClosePanel();
    void ResetCalibration();
    void RefreshTexts();

    vx::TimedSequence HideBlackPanel();
    vx::TimedSequence LoadLevelSelect(float wait);
    vx::TimedSequence HideOtherCanvases();
    vx::TimedSequence HideTutorial();
    vx::TimedSequence HidePanels();
    vx::TimedSequence HideBackdrop(float wait);
    vx::TimedSequence ShowServiceScreen(bool achievements);

    vx::Ref<vx::AudioSource> audioSource;
    vx::Ref<vx::AudioSource> musicAudioSource;
    bool isPopupActive = false;
    bool isTutorialActive = false;
    vx::Ref<vx::Animator> tutorialPanelAnim;
    vx::Ref<vx::SceneObject> hand;
};
