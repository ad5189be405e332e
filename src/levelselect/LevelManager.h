#pragma once
// The level catalogue of one stage on the level-select screen ("LevelManagerStage1" to
// "LevelManagerStage4"). On every visit it builds the stage's level buttons from its level
// list and the saved progress, writes each level's open state and three-star limit back,
// publishes the stage's star total in GlobalSettings and covers a stage whose first level is
// still locked with its lock panel. A level button starts the level, after an interstitial
// when the pacing says so.
//
// The level lists come from the shipped level files (ShippedList), so a new level file shows
// up here by itself. Levels are numbered over all stages in stages of levelsInStage; a list
// holds the levels of its stage that have files, so while levels are still being made a
// stage's list may be shorter than the stage, and levelsInStage (not the list's length) is
// what the stage arithmetic uses.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Template.h"

namespace vx {
namespace ads {
class InterstitialAd;
}
class Animator;
class AudioSource;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace vx

class LevelManager : public vx::Component {
public:
    struct Level {
        std::string LevelText;  // the level number over all stages, in decimal
        int Unlocked = 0;
        bool isInteractable = false;
        int maxTimeFor3Stars = 0;
    };

    // The stage's entries from the level files in DataDir()/levels, in level order. Read once
    // per run; a file the level reader refuses is left out (and logged by the reader's caller).
    static std::vector<Level> ShippedList(int stage, int levelsInStage);

    // What choosing a level does about the interstitial advert.
    enum class AdChoice { ForNoCredits, ForLevelsPlayed, None };
    static AdChoice InterstitialChoice(bool loaded, int lives, int levelCountToShowAd);

    // Designer data.
    std::vector<Level> LevelList;
    int order = 1;
    bool thisIsMainLevelManager = false;
    int levelsInStage = 40;
    vx::Template levelButton;
    vx::Ref<vx::RectTransform> spacer;
    vx::Ref<vx::ScrollRect> levelScrollRect;
    vx::Ref<vx::SceneObject> panelStageLocked;
    vx::Ref<vx::Text> starsText;
    vx::Ref<vx::SceneObject> panelFadeToBlack;
    vx::Ref<vx::Animator> fadeAnim;
    vx::Ref<vx::AudioSource> FxAudioSource;
    vx::AudioClipPtr successAudioClip;

    // Run time.
    vx::Ref<vx::AudioSource> audioSource;
    int totalStarsInStage = 0;
    vx::Ref<vx::RectTransform> lastUnlockedLevelButton;
    std::shared_ptr<vx::ads::InterstitialAd> interstitial;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void FillList();
    void SaveAll();
    void SnapToButton();
    void LoadLevels(const std::string& value);
    void RequestInterstitial();
    void HandleOnAdClosed();

    // Canvas units in one world unit of the level list. SnapToButton leaves two of them above
    // the last open button: a row of buttons and its gap, so the row before stays in view.
    static constexpr float kCanvasUnitsPerWorldUnit = 182.0f;

private:
    vx::TimedSequence LoadSelectedLevel(std::string value);
    vx::TimedSequence UpdateStageLockedMessageText();
    void Highlight(vx::RectTransform* button);
    int closedToken_ = 0;
    bool shown_ = false;
};
