/*
 * Runs the start menu through handlers that act on scene references, two state flags and timed
 * sequences. Awake prepares the scene behind a black panel; Start then copies the current settings
 * into the controls. Panels open at once but close in two stages: an animator gets its signal, and
 * a sequence switches the objects off after a delay. The two flags record whether a pop-up or the
 * tutorial is open, and Update uses them to route the back key. Settings handlers change the live
 * value in GlobalSettings and the stored one together.
 */
#include "ui/ButtonManager.h"

#include "audio/MusicManager.h"
#include "levelselect/SceneLoader.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/gameservices/GameServices.h"
#include "platform/input/Input.h"
#include "platform/localization/Localization.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/store/AppStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "services/GPGSIds.h"
#include "services/GooglePlayServicesManager.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"
#include "settings/SavedKeys.h"
#include "ui/InfoTexts.h"
#include "ui/ModalPanel.h"

using namespace vx;

namespace {
std::string T(std::string_view phrase) {
    return Localization::Instance().GetTranslation(phrase);
}
// Scene references may be unset; this helper and the next skip an empty one, so callers need no
// checks.
void SetActive(const Ref<SceneObject>& o, bool value) {
    if (o) o->SetActive(value);
}
void SetBool(const Ref<Animator>& a, const char* name, bool value) {
    if (a) a->SetBool(name, value);
}
}  // namespace

ButtonManager::ButtonManager() {
    ExposeField("isPopupActive", isPopupActive);
    ExposeField("isTutorialActive", isTutorialActive);
    ExposeOperation("ButtonPlay", &ButtonManager::ButtonPlay);
    ExposeOperation("ButtonPlay2", &ButtonManager::ButtonPlay2);
    ExposeOperation("ShowTutorialPanel", &ButtonManager::ShowTutorialPanel);
    ExposeOperation("CloseTutorialPanel", &ButtonManager::CloseTutorialPanel);
    ExposeOperation("ButtonSettings", &ButtonManager::ButtonSettings);
    ExposeOperation("ButtonRankings", &ButtonManager::ButtonRankings);
    ExposeOperation("ButtonCredits", &ButtonManager::ButtonCredits);
    ExposeOperation("ButtonClosePanel", &ButtonManager::ButtonClosePanel);
    ExposeOperation("ButtonAchievements", &ButtonManager::ButtonAchievements);
    ExposeOperation("ButtonLeaderboard", &ButtonManager::ButtonLeaderboard);
    ExposeOperation("ButtonGPGS", &ButtonManager::ButtonGPGS);
    ExposeOperation("ButtonMoreGames", &ButtonManager::ButtonMoreGames);
    ExposeOperation("ButtonExit", &ButtonManager::ButtonExit);
    ExposeOperation("LanguageSelect", &ButtonManager::LanguageSelect);
    ExposeOperation("SoundToggle", &ButtonManager::SoundToggle);
    ExposeOperation("MusicToggle", &ButtonManager::MusicToggle);
    ExposeOperation("Calibrate", &ButtonManager::Calibrate);
    ExposeOperation("AskForResetCalibration", &ButtonManager::AskForResetCalibration);
    ExposeOperation("ButtonResetGameProgress", &ButtonManager::ButtonResetGameProgress);
    ExposeOperation("PlayClickSound", &ButtonManager::PlayClickSound);
}

void ButtonManager::Awake() {
    // 1. The tutorial must be reachable; the scene opens in black.
    SetActive(tutorialCanvas, true);
    SetActive(panelFadeToBlack, true);
    // 2.
    if (dropdownLanguage) dropdownLanguage->ClearOptions();
    // 3.
    if (GlobalSettings* gs = GlobalSettings::Instance()) gs->cameraShouldMove = true;
    Screen::sleepTimeout = SleepTimeout::SystemSetting;
    // 4.
    audioSource = GetComponent<AudioSource>();
    // The search must include inactive objects, as the hand may be switched off at this point;
    // ShowTutorialPanel switches it on.
    hand = SceneObject::FindIncludingInactive("Hand");
    if (tutorialCanvas) {
        tutorialPanelAnim = tutorialCanvas->GetComponent<Animator>();
        // Alpha goes to 0 before the canvas is switched off, so its group starts out transparent
        // when ShowTutorialPanel activates it.
        if (auto* group = tutorialCanvas->GetComponent<CanvasGroup>()) group->alpha = 0.0f;
        tutorialCanvas->SetActive(false);
    }
}

// The order counts here. The music source is fetched before the switches are set, because
// MusicToggle uses it, and isInitializing is cleared only after the switches and the language list
// are filled, because PlayClickSound keeps quiet while it holds.
void ButtonManager::Start() {
    GlobalSettings* gs = GlobalSettings::Instance();
    // 1.
    if (MusicManager* mm = MusicManager::Instance()) {
        musicAudioSource = mm->sceneObject()->GetComponent<AudioSource>();
        mm->UseStageTheme(1);  // the menu plays the theme as the first stage does
    }
    // 2. The switches fire their handlers; the clicks stay silent while initializing.
    if (gs && soundToggle) soundToggle->SetIsOn(!gs->isSoundEnabled);
    // A switch that is on means muted, so the setting is negated: isMusicEnabled true gives a
    // switch that is off.
    if (gs && musicToggle) musicToggle->SetIsOn(!gs->isMusicEnabled);
    // 3.
    StartSequence(HideBlackPanel());
    // 4.
    SetActive(panelSettings, true);
    // 5.
    Localization& loc = Localization::Instance();
    if (dropdownLanguage) {
        const auto languages = loc.GetAllLanguages();
        for (size_t i = 0; i < languages.size(); ++i) {
            // Awake emptied the list, so entry i is languages[i] and the loop index can serve as
            // the dropdown value below.
            dropdownLanguage->AddOptions(std::vector<std::string>{languages[i]});
            if (languages[i] == loc.CurrentLanguage()) {
                if (dropdownLanguage->captionText)
                    dropdownLanguage->captionText->SetText(languages[i]);
                // Set after entry i has been added, so the index is already within the list.
                dropdownLanguage->SetValue(static_cast<int>(i));
            }
        }
    }
    // 6.
    if (gs) gs->isInitializing = false;
    // 7.
    if (GooglePlayServicesManager* gpgs = GooglePlayServicesManager::Instance())
        gpgs->ShowButtonLook(true);
}

void ButtonManager::Update() {
    if (!Input::BackKeyDown()) return;
    GlobalSettings* gs = GlobalSettings::Instance();
    // While one of these messages or the modal panel shows, the menu ignores the back key, so
    // nothing beneath it closes or exits.
    if (gs && (gs->isShowingErrorMsg || gs->isShowingRateUsDialog)) return;
    if (ModalPanel* mp = ModalPanel::Instance(); mp && mp->isShowingModalPanel) return;
    // One press does one thing: a pop-up goes before the tutorial, and exit is reached only when
    // neither is open.
    if (isPopupActive) {
        // ClosePanel makes no click of its own, so its callers do.
        PlayClickSound();
        ClosePanel();
    } else if (isTutorialActive) {
        CloseTutorialPanel();  // clicks itself
    } else {
        ButtonExit();  // clicks itself
    }
}

void ButtonManager::PlayClickSound() {
    GlobalSettings* gs = GlobalSettings::Instance();
    // Without GlobalSettings the sound setting is unknown and the click is skipped.
    if (gs && gs->isSoundEnabled && !gs->isInitializing && audioSource) audioSource->Play();
}

// ---------------------------------------------------------------- play and tutorial

void ButtonManager::ButtonPlay() {
    PreferenceStore& store = PreferenceStore::Instance();
    // A positive value means the tutorial is still due. It is cleared before the tutorial opens,
    // so the next press goes on to the level select. There is no click here, since
    // ShowTutorialPanel makes it.
    if (store.GetInt(SavedKeys::FirstTimePlayed) > 0) {
        store.SetInt(SavedKeys::FirstTimePlayed, 0);
        ShowTutorialPanel();
        return;
    }
    PlayClickSound();
    if (playButtonAnim) playButtonAnim->SetTrigger("Out");
    StartSequence(LoadLevelSelect(0.3f));
}

// Skips the tutorial check and the button animation, and waits half as long as ButtonPlay: 0.15 s
// against 0.3 s.
void ButtonManager::ButtonPlay2() {
    PlayClickSound();
    StartSequence(LoadLevelSelect(0.15f));
}

void ButtonManager::ShowTutorialPanel() {
    PlayClickSound();
    isTutorialActive = true;
    // Takes effect 0.4 s later, so the menu stays drawn while the tutorial comes in.
    StartSequence(HideOtherCanvases());
    SetActive(panelBackgroundBlur, true);
    SetBool(backgroundFadeAnim, "In", true);
    SetActive(tutorialCanvas, true);
    // Size and visibility are set again so that each showing starts alike, whatever state the last
    // one left.
    if (hand) {
        hand->transform()->SetLocalScale(Vector3(1.0f));
        hand->SetActive(true);
    }
}

// The main canvas returns at once, while the tutorial canvas stays active until HideTutorial ends,
// so the menu is already there when the tutorial leaves.
void ButtonManager::CloseTutorialPanel() {
    SetActive(mainCanvas, true);
    SetActive(panelBackgroundBlur, false);
    PlayClickSound();
    isTutorialActive = false;
    if (tutorialPanelAnim) tutorialPanelAnim->SetTrigger("Out");
    SetBool(backgroundFadeAnim, "In", false);
    StartSequence(HideTutorial());
    // Runs beside HideTutorial and ends 0.1 s after it: 0.7 s against 0.6 s.
    StartSequence(HideBackdrop(0.7f));
}

// ---------------------------------------------------------------- pop-ups

void ButtonManager::OpenPanel(SceneObject* panel) {
    // The camera holds still from here until HideBackdrop lets it move again.
    if (GlobalSettings* gs = GlobalSettings::Instance()) gs->cameraShouldMove = false;
    isPopupActive = true;
    // The pop-ups share one frame, so whichever was showing goes off first. The loop may switch
    // off the requested panel as well, which is why that one is activated afterwards.
    for (const Ref<SceneObject>& p : {panelSettings, panelCredits, panelRankings})
        if (p && p->activeSelf()) p->SetActive(false);
    if (panel) panel->SetActive(true);
    SetActive(panelBackgroundBlur, true);
    SetBool(popupPanelAnim, "In", true);
    SetBool(backgroundFadeAnim, "In", true);
}

// The flag falls at once, but the objects stay active for the closing animation: the panels for
// 0.3 s, the backdrop for 0.6 s.
void ButtonManager::ClosePanel() {
    isPopupActive = false;
    SetBool(popupPanelAnim, "In", false);
    SetBool(backgroundFadeAnim, "In", false);
    StartSequence(HidePanels());
    StartSequence(HideBackdrop(0.6f));
}

void ButtonManager::ButtonSettings() {
    PlayClickSound();
    OpenPanel(panelSettings.get());
}

void ButtonManager::ButtonRankings() {
    PlayClickSound();
    OpenPanel(panelRankings.get());
}

void ButtonManager::ButtonCredits() {
    PlayClickSound();
    OpenPanel(panelCredits.get());
    // Sent at each opening of the credits; nothing here remembers an earlier report.
    GameServices::Instance().ReportProgress(GPGSIds::achievement_curious_player, 100.0, {});
}

void ButtonManager::ButtonClosePanel() {
    PlayClickSound();
    ClosePanel();
}

// ---------------------------------------------------------------- services

void ButtonManager::ButtonAchievements() {
    PlayClickSound();
    StartSequence(ShowServiceScreen(true));
}

void ButtonManager::ButtonLeaderboard() {
    PlayClickSound();
    StartSequence(ShowServiceScreen(false));
}

void ButtonManager::ButtonGPGS() {
    PlayClickSound();
    if (GooglePlayServicesManager* gpgs = GooglePlayServicesManager::Instance()) gpgs->SignIn();
}

void ButtonManager::ButtonMoreGames() {
    PlayClickSound();
    AppStore::OpenPage(kMoreGamesPath, kMoreGamesQuery);
}

void ButtonManager::ButtonExit() {
    PlayClickSound();
    // The exit itself is left to GlobalSettings; without one, the button only clicks.
    if (GlobalSettings* gs = GlobalSettings::Instance()) gs->ButtonExit();
}

// ---------------------------------------------------------------- settings

void ButtonManager::LanguageSelect() {
    PlayClickSound();
    Localization& loc = Localization::Instance();
    // The list's entry is the language to use; every translated label follows it.
    if (dropdownLanguage) {
        const int i = dropdownLanguage->value();
        // An index outside the list, as with an empty one, keeps the present language.
        if (i >= 0 && i < static_cast<int>(dropdownLanguage->options.size()))
            loc.SetCurrentLanguage(dropdownLanguage->options[i].text);
        // The caption is read back from Localization, so it shows the language in use even when no
        // entry was applied.
        if (dropdownLanguage->captionText)
            dropdownLanguage->captionText->SetText(loc.CurrentLanguage());
    }
    // Saved after the change above, so the stored name is the one in use.
    PreferenceStore::Instance().SetString(SavedKeys::CurrentLanguage, loc.CurrentLanguage());
    RefreshTexts();
}

// Must run after the new language is set, because both texts are fetched afresh here.
void ButtonManager::RefreshTexts() {
    if (aboutText) aboutText->SetText(ReadCredits::AboutText());
    if (GooglePlayServicesManager* gpgs = GooglePlayServicesManager::Instance()) gpgs->ShowTexts();
}

void ButtonManager::SoundToggle() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!soundToggle || !gs) return;
    if (!soundToggle->isOn()) {
        PreferenceStore::Instance().SetInt(SavedKeys::Sound, 1);
        gs->isSoundEnabled = true;
        // Comes after the flag is set, or PlayClickSound would still find sound disabled.
        // Switching off therefore makes no click.
        PlayClickSound();
    } else {
        PreferenceStore::Instance().SetInt(SavedKeys::Sound, 0);
        gs->isSoundEnabled = false;
    }
}

void ButtonManager::MusicToggle() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!musicToggle || !gs) return;
    if (musicToggle->isOn()) {
        if (musicAudioSource) musicAudioSource->Stop();
        PreferenceStore::Instance().SetInt(SavedKeys::Music, 0);
        gs->isMusicEnabled = false;
    } else {
        if (musicAudioSource) musicAudioSource->Play();
        PreferenceStore::Instance().SetInt(SavedKeys::Music, 1);
        gs->isMusicEnabled = true;
    }
    // The click depends on the sound setting and not on music, so both branches share it.
    PlayClickSound();
}

void ButtonManager::Calibrate() {
    PlayClickSound();
    // A single reading feeds both the live offset and the saved pair, so the two cannot differ.
    const Vector3 a = Input::acceleration();
    if (GlobalSettings* gs = GlobalSettings::Instance()) gs->calibration = Vector2(a.x, a.y);
    PreferenceStore::Instance().SetFloat(SavedKeys::CalibrationX, a.x);
    PreferenceStore::Instance().SetFloat(SavedKeys::CalibrationY, a.y);
}

void ButtonManager::AskForResetCalibration() {
    PlayClickSound();
    GlobalSettings* gs = GlobalSettings::Instance();
    // Nothing is reset yet: ResetCalibration runs from the handler given to the dialog, and the
    // second handler is empty. Without a ModalPanel the request is dropped.
    if (ModalPanel* mp = ModalPanel::Instance())
        mp->Show(
            T("WantToResetCalibration"), T("Yes"), T("No"), [this] { ResetCalibration(); }, {}, 0,
            0.0f, -1, gs ? gs->warningIcon : nullptr);
}

// Clears the live offset and the stored pair together, so the old calibration does not come back
// from storage.
void ButtonManager::ResetCalibration() {
    if (GlobalSettings* gs = GlobalSettings::Instance()) gs->calibration = Vector2(0.0f, 0.0f);
    PreferenceStore::Instance().SetFloat(SavedKeys::CalibrationX, 0.0f);
    PreferenceStore::Instance().SetFloat(SavedKeys::CalibrationY, 0.0f);
}

void ButtonManager::ButtonResetGameProgress() {
    PlayClickSound();
    GlobalSettings* gs = GlobalSettings::Instance();
    if (ModalPanel* mp = ModalPanel::Instance())
        mp->Show(
            T("EraseGameProgress"), T("Yes"), T("No"),
            [] {
                // Looked up again when the handler runs, instead of keeping gs from the moment the
                // dialog opened.
                if (GlobalSettings* g = GlobalSettings::Instance()) g->DeleteAllSavedData();
            },
            {}, 0, 0.0f, -1, gs ? gs->warningIcon : nullptr);
}

// ---------------------------------------------------------------- sequences

TimedSequence ButtonManager::HideBlackPanel() {
    co_await WaitForSeconds(0.6f);
    SetActive(panelFadeToBlack, false);
}

// The wait lets the pressed button's animation play before the screen goes dark.
TimedSequence ButtonManager::LoadLevelSelect(float wait) {
    co_await WaitForSeconds(wait);
    // HideBlackPanel switched this panel off, so it has to be active again before the fade is
    // requested.
    SetActive(panelFadeToBlack, true);
    SetBool(fadeAnim, "Black", true);
    if (SceneLoader* loader = SceneLoader::Instance())
        loader->Loadlevel(std::string(SceneNames::LevelSelectMenu));
    else
        Log::Error("ButtonManager: no SceneLoader to open LevelSelectMenu");
}

TimedSequence ButtonManager::HideOtherCanvases() {
    co_await WaitForSeconds(0.4f);
    SetActive(mainCanvas, false);
    SetActive(popupCanvas, false);
}

TimedSequence ButtonManager::HideTutorial() {
    co_await WaitForSeconds(0.6f);
    SetActive(tutorialCanvas, false);
    // The pop-up canvas returns only now, whereas the main canvas came back as soon as closing
    // began.
    SetActive(popupCanvas, true);
}

// Switches off all three, so nobody has to remember which one was open.
TimedSequence ButtonManager::HidePanels() {
    co_await WaitForSeconds(0.3f);
    SetActive(panelCredits, false);
    SetActive(panelSettings, false);
    SetActive(panelRankings, false);
}

// Shared by pop-ups and tutorial, each passing its own wait; the camera may move only once the
// backdrop is gone.
TimedSequence ButtonManager::HideBackdrop(float wait) {
    co_await WaitForSeconds(wait);
    SetActive(panelBackgroundBlur, false);
    if (GlobalSettings* gs = GlobalSettings::Instance()) gs->cameraShouldMove = true;
}

TimedSequence ButtonManager::ShowServiceScreen(bool achievements) {
    // Real time, unlike the other waits here, so a stopped game clock does not hold it up.
    co_await WaitForRealSeconds(0.2f);
    GameServices& services = GameServices::Instance();
    if (services.IsSignedIn()) {
        if (achievements)
            services.ShowAchievementsScreen();
        else
            services.ShowLeaderboardScreen();
    } else if (GooglePlayServicesManager* gpgs = GooglePlayServicesManager::Instance()) {
        // Only starts the sign-in. The requested screen does not follow by itself, so the player
        // has to press the button again.
        gpgs->SignIn();
    }
}
