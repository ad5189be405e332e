/*
 * Builds a stage's level buttons from its list and the preference store, then starts the level the
 * player picks. Awake does the building: FillList makes the buttons and adds up the stars, SaveAll
 * writes the open states back, and the code after that reads them to decide on highlight, scroll
 * position and lock panel. Start of the main instance sums the star totals that the Awake calls
 * left in GlobalSettings. A click runs LoadLevels, which may show an interstitial, then
 * LoadSelectedLevel, which hands the load to SceneLoader.
 */
#include "levelselect/LevelManager.h"

#include <map>

#include "audio/MusicManager.h"
#include "level/LevelFile.h"
#include "levelselect/LevelButton.h"
#include "levelselect/SceneLoader.h"
#include "platform/ads/Advertising.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/localization/Localization.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/ShineEffect.h"
#include "platform/ui/Text.h"
#include "services/Adverts.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"

using namespace vx;

namespace {

const Color kGoldStar = Color::FromBytes(255, 185, 0, 255);

struct ButtonColors {
    Color button, panel;
};

// An unset reference or an object without an Image is passed over, so a template may leave parts
// out.
void SetImageColor(const Ref<SceneObject>& o, const Color& c) {
    if (!o) return;
    if (auto* img = o->GetComponent<Image>()) img->color = c;
}

void SetActive(const Ref<SceneObject>& o, bool value) {
    if (o) o->SetActive(value);
}

// Every shipped level file, read once: number -> its list entry.
const std::map<int, LevelManager::Level>& ShippedLevels() {
    // The lambda runs on the first call only. The map is ordered by number, so lists come out
    // ascending whatever the order of the file listing.
    static const std::map<int, LevelManager::Level> levels = [] {
        std::map<int, LevelManager::Level> out;
        for (int n : LevelFile::ShippedLevels()) {
            LevelFileResult r = LevelFile::Load(LevelFile::PathForLevel(n));
            if (!r.ok()) {
                Log::Error("level list: " + r.error.ToString());
                // A refused file leaves a gap; the other levels keep their own numbers.
                continue;
            }
            LevelManager::Level e;
            e.LevelText = std::to_string(n);
            e.Unlocked = r.level->unlocked ? 1 : 0;
            // A level that starts locked waits for the saved state to open its button.
            e.isInteractable = r.level->unlocked && r.level->isInteractable;
            e.maxTimeFor3Stars = r.level->maxTimeFor3Stars;
            out[n] = e;
        }
        return out;
    }();
    return levels;
}

// Gives 0 for text that does not begin with a number or does not fit an int. Trailing characters
// are ignored by stoi, so "12a" gives 12.
int LevelNumber(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (...) {
        return 0;
    }
}

}  // namespace

std::vector<LevelManager::Level> LevelManager::ShippedList(int stage, int T) {
    std::vector<Level> list;
    // Selects by number, not by position: with T = 40, stage 2 takes levels 41 to 80, however many
    // of them have files.
    for (const auto& [n, e] : ShippedLevels())
        if (n > T * (stage - 1) && n <= T * stage) list.push_back(e);
    return list;
}

// Having no lives is tested first, so it wins when both reasons hold: loaded with 0 lives and a
// count of 5 gives ForNoCredits. With lives left, a count of 3 gives None and 4 gives
// ForLevelsPlayed. Without a loaded advert the answer is None.
LevelManager::AdChoice LevelManager::InterstitialChoice(bool loaded, int lives,
                                                        int levelCountToShowAd) {
    if (loaded && lives == 0) return AdChoice::ForNoCredits;
    if (levelCountToShowAd > 3 && loaded) return AdChoice::ForLevelsPlayed;
    return AdChoice::None;
}

void LevelManager::Awake() {
    ExposeField("order", order);
    ExposeField("totalStarsInStage", totalStarsInStage);
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) {
        Log::Error("LevelManager: no GlobalSettings");
        return;
    }
    // Written before T is read back below, so this Awake calculates with its own levelsInStage.
    gs->totalLevelsInStage = levelsInStage;
    RequestInterstitial();
    audioSource = GetComponent<AudioSource>();
    if (thisIsMainLevelManager) {
        if (MusicManager* music = MusicManager::Instance(); music && music->mainMusicTheme) {
            music->mainMusicTheme->volume = 0.5f;
            if (gs->isMusicEnabled && gs->comeFromLevel) {
                music->mainMusicTheme->UnPause();
                music->mainMusicTheme->Play();
            }
        }
        // Cleared only after the music check above has read it, so the theme restarts once per
        // return from a level.
        gs->comeFromLevel = false;
        gs->totalStars = 0;
    }
    // Must come before the rest of Awake: it sets lastUnlockedLevelButton and totalStarsInStage,
    // and its SaveAll stores the level states that are read below.
    FillList();

    const int T = gs->totalLevelsInStage;
    PreferenceStore& store = PreferenceStore::Instance();
    // Indexed by order - 1, which is why the range check on order has to enclose every use.
    int* publish[] = {&gs->totalStarsInStage1, &gs->totalStarsInStage2, &gs->totalStarsInStage3,
                      &gs->totalStarsInStage4};
    if (order >= 1 && order <= 4) {
        // The highlight belongs to the stage where progress ends, meaning the next stage's first
        // level is still closed. With T = 40, stage 2 looks at level 81. Stage 4 has no next
        // stage, so it qualifies without a lookup.
        bool highlight = order == 4 || store.GetInt(SavedKeys::Level(T * order + 1)) == 0;
        if (highlight && lastUnlockedLevelButton) Highlight(lastUnlockedLevelButton.get());
        *publish[order - 1] = totalStarsInStage;
        // Only the manager of the stage played last writes the label, so several managers can
        // share one. With T = 40 and 12 stars it reads "12 / 120".
        if (gs->lastPlayedStage == order && starsText)
            starsText->SetText(std::to_string(totalStarsInStage) + " / " + std::to_string(3 * T));
        // Later stages scroll only when the saved level lies beyond their first one: stage 2 with
        // T = 40 needs 42 or more.
        bool snap = order == 1 ||
                    store.GetInt(SavedKeys::LastUnlockedLevelStage(order)) > T * (order - 1) + 1;
        if (snap) SnapToButton();
    }

    // Stage 1 has no lock. In the others the first level decides: stored as 1 it removes the lock
    // panel, otherwise the buttons are hidden and the panel gets its message.
    if (order >= 2 && order <= 4) {
        const int first = T * (order - 1) + 1;
        if (store.GetInt(SavedKeys::Level(first)) == 1) {
            SetActive(panelStageLocked, false);
        } else {
            if (spacer) spacer->sceneObject()->SetActive(false);
            StartSequence(UpdateStageLockedMessageText());
        }
    }
}

// Relies on the Awake calls of all the stage managers having published their totals, so the sum
// cannot move into Awake.
void LevelManager::Start() {
    if (!thisIsMainLevelManager) return;
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) return;
    gs->totalStars = gs->totalStarsInStage1 + gs->totalStarsInStage2 + gs->totalStarsInStage3 +
                     gs->totalStarsInStage4;
    PreferenceStore::Instance().SetInt(SavedKeys::Total_stars, gs->totalStars);
    if (gs->newStageUnlocked) {
        Localization& loc = Localization::Instance();
        gs->ShowErrorMsg(loc.GetTranslation("NewStageUnlocked"), loc.GetTranslation("Ok"),
                         gs->checkmarkIcon);
        if (gs->isSoundEnabled && FxAudioSource && successAudioClip)
            FxAudioSource->PlayOneShot(successAudioClip);
        // Cleared so that the message appears once per unlocked stage, not on each visit.
        gs->newStageUnlocked = false;
    }
}

void LevelManager::OnDestroy() {
    // A token of 0 means no handler is registered, which is also the state LoadSelectedLevel
    // leaves after letting the advert go.
    if (interstitial && closedToken_) interstitial->OnAdClosed().Remove(closedToken_);
    closedToken_ = 0;
}

void LevelManager::RequestInterstitial() {
    const vx::ads::AdConfig* ids = Adverts::Ids();
    // With no advert ids interstitial stays null, and LoadLevels treats that as not loaded.
    if (!ids) return;
    interstitial = std::make_shared<ads::InterstitialAd>(ids->interstitialUnit);
    Ref<LevelManager> self(this);
    // The handler holds a Ref and tests it, because the event can arrive long after this call has
    // returned.
    closedToken_ = interstitial->OnAdClosed().Add([self] {
        if (self) self->HandleOnAdClosed();
    });
    interstitial->LoadAd(Adverts::RequestWithoutTestDevices());
}

void LevelManager::HandleOnAdClosed() {
    if (GlobalSettings* gs = GlobalSettings::Instance()) gs->levelCountToShowAd = 0;
}

void LevelManager::Highlight(RectTransform* button) {
    auto* lb = button->sceneObject()->GetComponent<LevelButton>();
    if (!lb) return;
    if (lb->shine) {
        lb->shine->SetEnabled(true);
        lb->shine->Play();
    }
    SetActive(lb->currentLevelVfx, true);
}

// Makes one button per list entry, combining the entry's defaults with saved progress. It adds to
// totalStarsInStage and never removes earlier buttons, so it must run only once per instance. A
// missing spacer or an unusable template ends it before SaveAll.
void LevelManager::FillList() {
    if (!spacer) {
        Log::Error("LevelManager: no spacer");
        return;
    }
    PreferenceStore& store = PreferenceStore::Instance();
    bool first = true;
    for (Level& e : LevelList) {
        const int n = LevelNumber(e.LevelText);
        SceneObject* obj = Instantiate(levelButton, nullptr);
        auto* b = obj ? obj->GetComponent<LevelButton>() : nullptr;
        if (!b) {
            Log::Error("LevelManager: the level button template has no LevelButton");
            return;
        }
        obj->SetName("LevelButton" + e.LevelText);
        SetActive(b->currentLevelVfx, false);
        if (b->levelText) b->levelText->SetText(e.LevelText);
        if (b->scoreText)
            b->scoreText->SetText(std::to_string(store.GetInt(SavedKeys::LevelHiscore(n))));
        if (b->shine) b->shine->SetEnabled(false);
        if (b->timeText) {
            const std::string key = SavedKeys::LevelBestTime(n);
            // Until a best time is saved the label shows the three-star limit instead: a limit of
            // 60 reads "60s".
            b->timeText->SetText(
                std::to_string(store.HasKey(key) ? store.GetInt(key) : e.maxTimeFor3Stars) + "s");
        }
        // The first button is the fallback when no level is stored as open. Each open one found
        // later replaces it, so with 41, 42 and 43 open the button of 43 remains.
        if (first) lastUnlockedLevelButton = obj->rectTransform();
        first = false;
        // Saved progress can only open a level here. Any other stored value leaves the entry as
        // the list gave it, so a level that its file unlocks stays unlocked.
        if (store.GetInt(SavedKeys::Level(n)) == 1) {
            e.Unlocked = 1;
            e.isInteractable = true;
            lastUnlockedLevelButton = obj->rectTransform();
        }
        b->unlocked = e.Unlocked;
        if (auto* button = obj->GetComponent<Button>()) {
            button->interactable = e.isInteractable;
            const std::string scene = "Level" + e.LevelText;
            Ref<LevelManager> self(this);
            // The scene name is captured by copy since the click comes after the loop variable is
            // gone.
            button->AddListener([self, scene] {
                if (self) self->LoadLevels(scene);
            });
        }
        SetActive(b->LockImage, !e.isInteractable);
        SetActive(b->levelTextObject, e.isInteractable);
        SetActive(b->scoreTextObject, e.isInteractable);
        SetActive(b->timeTextObject, e.isInteractable);

        const int k = store.GetInt(SavedKeys::LevelStars(n));
        b->stars = k;
        // Without stars an open level is red and a locked one grey with its star panel hidden. One
        // star only gilds Star1 and keeps the template's button colour.
        if (k == 0) {
            if (e.isInteractable) {
                SetImageColor(obj, Color::FromBytes(255, 0, 0, 255));
                SetImageColor(b->starsPanel, Color::FromBytes(85, 0, 0, 255));
            } else {
                SetImageColor(obj, Color::FromBytes(140, 140, 140, 255));
                SetActive(b->starsPanel, false);
            }
        } else {
            SetImageColor(b->Star1, kGoldStar);
            if (k >= 2) {
                SetImageColor(obj, Color::FromBytes(70, 70, 255, 255));
                SetImageColor(b->starsPanel, Color::FromBytes(0, 0, 85, 255));
                SetImageColor(b->Star2, kGoldStar);
            }
            // Runs after the two-star block on purpose: three stars keep Star2 gold from there and
            // replace blue with green.
            if (k >= 3) {
                SetImageColor(obj, Color::FromBytes(0, 195, 0, 255));
                SetImageColor(b->starsPanel, Color::FromBytes(0, 60, 0, 255));
                SetImageColor(b->Star3, kGoldStar);
            }
        }
        // Has to happen before SaveAll, which finds the buttons as children of the spacer.
        obj->transform()->SetParent(spacer.get(), false);
        store.SetInt(SavedKeys::LevelMaxTimeFor3Stars(n), e.maxTimeFor3Stars);
        totalStarsInStage += k;
    }
    SaveAll();
}

// Works from the buttons, not from LevelList, and turns each label back into the level number. The
// label must therefore stay a plain number; a button without one is skipped.
void LevelManager::SaveAll() {
    if (!spacer) return;
    PreferenceStore& store = PreferenceStore::Instance();
    for (Transform* child : spacer->children()) {
        auto* b = child->sceneObject()->GetComponent<LevelButton>();
        if (!b || !b->levelText) continue;
        store.SetInt(SavedKeys::Level(LevelNumber(b->levelText->text())), b->unlocked);
    }
}

void LevelManager::SnapToButton() {
    if (!spacer || !levelScrollRect || !lastUnlockedLevelButton) return;
    // The buttons were parented a moment ago, so the layout has to be brought up to date before
    // positions are read.
    Canvas::ForceUpdateCanvases();
    levelScrollRect->velocity = Vector2(0, 0);
    Transform* view = levelScrollRect->transform();
    auto* canvas = spacer->sceneObject()->GetComponentInParent<Canvas>();
    const float perUnit = kCanvasUnitsPerWorldUnit * (canvas ? canvas->scaleFactor() : 1.0f);
    // The shift is the difference between the spacer and a point two units above the button, both
    // in the view's own space. For an unscaled view with the spacer at y 1000, the button at 200
    // and perUnit 182, the point is at 564 and the new y is 436.
    Vector3 s = spacer->position();
    Vector3 a = view->InverseTransformPoint(s);
    Vector3 b = view->InverseTransformPoint(
        Vector3(s.x, lastUnlockedLevelButton->position().y + 2.0f * perUnit, s.z));
    spacer->SetAnchoredPosition(Vector2(a.x - b.x, a.y - b.y));
}

void LevelManager::LoadLevels(const std::string& value) {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) return;
    const bool loaded = interstitial && interstitial->IsLoaded();
    switch (InterstitialChoice(loaded, gs->lives, gs->levelCountToShowAd)) {
        case AdChoice::ForNoCredits:
            // The pointer is set here, because both advert cases require loaded, which is false
            // for a null interstitial.
            interstitial->Show();
            // Tells LoadSelectedLevel to keep the advert alive instead of destroying it.
            shown_ = true;
            // This case is chosen only at 0 lives, so the player goes on with 1.
            gs->lives += 1;
            Log::Info("Mostrando intersticial por: CREDITOS = 0");
            break;
        case AdChoice::ForLevelsPlayed:
            interstitial->Show();
            shown_ = true;
            Log::Info("Mostrando intersticial por: NIVELES JUGADOS > 4");
            break;
        case AdChoice::None:
            Log::Info("NO SE PUDO MOSTRAR EL ANUNCIO INTERSTICIAL");
            break;
    }
    SetActive(panelFadeToBlack, true);
    if (fadeAnim) fadeAnim->SetBool("Black", true);
    if (gs->isSoundEnabled && audioSource) audioSource->Play();
    StartSequence(LoadSelectedLevel(value));
}

// The name is taken by value because the sequence outlives the caller's string across its wait.
TimedSequence LevelManager::LoadSelectedLevel(std::string value) {
    if (GlobalSettings* gs = GlobalSettings::Instance()) {
        gs->collectedCoinsDiff = gs->currency;
        // On the next visit this makes the same stage's manager fill starsText.
        gs->lastPlayedStage = order;
    }
    // Real time, so the pause before loading does not depend on the time scale.
    co_await WaitForRealSeconds{0.3f};
    if (interstitial) {
        // This handler works through the manager, which goes away with the scene. It is replaced
        // below by one that needs only the advert and GlobalSettings.
        if (closedToken_) interstitial->OnAdClosed().Remove(closedToken_);
        closedToken_ = 0;
        if (shown_) {
            // A destroyed advert reports no close, and the pacing counts levels since the last
            // interstitial closed: the one on screen lives on until the player closes it.
            std::shared_ptr<ads::InterstitialAd> onScreen = interstitial;
            // The captured pointer is what keeps the advert alive once interstitial is reset.
            onScreen->OnAdClosed().Add([onScreen] {
                if (GlobalSettings* gs = GlobalSettings::Instance()) gs->levelCountToShowAd = 0;
                onScreen->Destroy();
            });
        } else {
            interstitial->Destroy();
        }
        interstitial.reset();
    }
    // Started on the loader, which survives the scene change; a sequence owned by this manager
    // would belong to the scene being replaced.
    if (SceneLoader* loader = SceneLoader::Instance())
        loader->StartSequence(loader->LoadAsynchronously(value));
    else
        Log::Error("LevelManager: no SceneLoader; cannot load " + value);
}

TimedSequence LevelManager::UpdateStageLockedMessageText() {
    // Gives the previous stage's manager time to publish its total, whatever order the Awake calls
    // ran in.
    co_await WaitForSeconds{0.5f};
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs || !panelStageLocked) co_return;
    int prev = order == 2   ? gs->totalStarsInStage1
               : order == 3 ? gs->totalStarsInStage2
               : order == 4 ? gs->totalStarsInStage3
                            : 0;
    // With 90 stars needed and 75 collected, the text asks for 15 more. At zero or below the stars
    // suffice but the first level is still closed, so the text asks for the levels to be
    // completed.
    int missing = gs->minStarsToUnlockNextStage - prev;
    Localization& loc = Localization::Instance();
    std::string text = missing <= 0 ? loc.GetTranslation("CompleteAllLevels")
                                    : loc.GetTranslation("Collect") + std::to_string(missing) +
                                          loc.GetTranslation("MoreStarsInPreviousStage");
    if (auto* label = panelStageLocked->GetComponentInChildren<Text>(true)) label->SetText(text);
}
