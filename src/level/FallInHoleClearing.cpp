// Clearing a level: the cleared panel, stars, the coin and time bonuses, the records and
// unlocks of the clear, statistics, achievements and the leaderboard, and the double-coins
// video of the cleared panel.
#include <cmath>
#include <string>

#include "level/FallInHole.h"
#include "level/LevelRules.h"
#include "level/LevelUi.h"
#include "platform/ads/VideoAds.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/gameservices/GameServices.h"
#include "platform/localization/Localization.h"
#include "platform/render/ParticleSystem.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ShineEffect.h"
#include "platform/ui/Text.h"
#include "services/GPGSIds.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"
#include "ui/SmoothCounterUI.h"

using namespace vx;
using namespace LevelUi;

namespace {

std::string T(std::string_view phrase) {
    return Localization::Instance().GetTranslation(phrase);
}

// Game-service reports are fire-and-forget.
void Unlock(const char* id) {
    GameServices::Instance().ReportProgress(id, 100.0, nullptr);
}
void Increment(const char* id, int steps) {
    GameServices::Instance().IncrementAchievement(id, steps, nullptr);
}
// Sends the lifetime total as saved, not the current balance, so call it after TotalCollectedCoins
// has been raised. Both SaveMyGame and HandleShowResult call it once their batch has closed.
void ReportCoins() {
    GameServices::Instance().ReportScore(
        PreferenceStore::Instance().GetInt(SavedKeys::TotalCollectedCoins),
        GPGSIds::leaderboard_best_coin_score, nullptr);
}

// "07" for 7: at least two digits.
std::string Two(int n) {
    return PadInt(n, 2);
}

// The lines follow a fixed order: coins, record bonus, time bonus, video bonus, a blank line,
// total. The total is the caller's figure and is not added up here. For example, 20, 20, 0, 0 and
// 40 put 40 on the sixth line.
std::string Summary(int coins, int scoreBonus, int timeBonus, int videoBonus, int total) {
    return std::to_string(coins) + "\n" + std::to_string(scoreBonus) + "\n" +
           std::to_string(timeBonus) + "\n" + std::to_string(videoBonus) + "\n\n" +
           std::to_string(total);
}

}  // namespace

// The steps depend on each other. ShowStars sets starScore, SaveMyGame reads it and sets the
// bonuses and record flags, and the labels after that show what was saved. Moving the labels ahead
// of the save would show the old records and no bonuses.
void FallInHole::PasaNivel() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (watchingReplay) {
        // The replay's own controls show its end; nothing is saved again.
        restart = false;
        levelFinished = true;
        return;
    }
    if (!gs) {
        Log::Error("FallInHole: no GlobalSettings to clear the level with");
        return;
    }
    const int L = CurrentLevel;

    // 1 and 2
    gs->levelsCompletedInRow += 1;
    ShowBanner();
    Screen::sleepTimeout = SleepTimeout::SystemSetting;

    // 3
    SetShown(panelPowerupCountdown, false);
    isPowerupActive = false;
    SetShown(ballTrail, false);
    SetShown(panelPause, false);
    SetShown(arrows, false);
    SetShown(panelLevelCleared, true);

    // 4
    SetLabel(textoPierde, "");
    SetLabel(textoMonedas, "");
    SetLabel(textoGano, T("Level") + " " + std::to_string(L) + " " + T("Cleared"));

    // 5
    ShowMsgPanel();
    ShowStars();
    // ShowStars must have run by now, because the save uses starScore for the best time and the
    // unlocks. The gameIsSaved flag keeps the same clear from being paid and counted twice.
    if (!gameIsSaved) SaveMyGame();

    // 6
    if (newHiScore) SetShown(hiScoreText, true);
    if (newBestTime) SetShown(bestTimeMsg, true);

    // 7
    const int seconds = Mathf::FloorToInt(secondsCount);
    std::string time;
    // Larger units appear only once they are reached: 42 seconds gives "42s", 3 minutes 7 seconds
    // gives "03m07s", and 1 hour 5 minutes 9 seconds gives "01h05m09s".
    if (hourCount >= 1)
        time = Two(hourCount) + "h" + Two(minuteCount) + "m" + Two(seconds) + "s";
    else if (minuteCount < 1)
        time = Two(seconds) + "s";
    else
        time = Two(minuteCount) + "m" + Two(seconds) + "s";
    SetLabel(textoTiempoDeJuego, T("YourTime") + " " + time);

    // 8 and 9: as saved by this clear.
    PreferenceStore& store = PreferenceStore::Instance();
    // After a first clear without three stars this shows the time goal, since SaveMyGame stores
    // maxTimeFor3Stars when there is no time yet.
    SetLabel(textoBestTime,
             T("BestTime") + " " + std::to_string(store.GetInt(SavedKeys::LevelBestTime(L))) + "s");
    SetLabel(texto3StarGoal,
             T("CoinsGoal") + " " + std::to_string(store.GetInt(SavedKeys::LevelHiscore(L))));

    // 10
    const int sum = conteoMonedas + bestScoreBonus + bestTimeBonus;
    SetLabel(textoResumen, Summary(conteoMonedas, bestScoreBonus, bestTimeBonus, 0, sum));

    // 11
    restart = false;
    levelFinished = true;

    // 12
    switch (L) {
        case 10:
            Unlock(GPGSIds::achievement_first_10_steps);
            break;
        case 20:
            Unlock(GPGSIds::achievement_first_20_steps);
            break;
        case 30:
            Unlock(GPGSIds::achievement_first_30_steps);
            break;
        case 40:
            Unlock(GPGSIds::achievement_first_40_steps);
            break;
        default:
            break;
    }
    // Equality is enough here because the streak grows by one per clear, so it meets 5 and 10 on
    // the way up. Pierde sets it back to 0, after which a new streak can meet them again.
    if (gs->levelsCompletedInRow == 5)
        Unlock(GPGSIds::achievement_5_in_a_row);
    else if (gs->levelsCompletedInRow == 10)
        Unlock(GPGSIds::achievement_10_in_a_row);
}

// Rates the clear and stores the result in starScore for SaveMyGame, then shows the matching
// stars. PlayYouWinAudio is delayed longer the more stars there are, and since it also brings in
// the panel's buttons, those wait just as long.
void FallInHole::ShowStars() {
    GlobalSettings* gs = GlobalSettings::Instance();
    const int maxTime = gs ? gs->maxTimeFor3Stars : 0;
    // Whole played seconds are rated here, the same rounding SaveMyGame uses for the best time, so
    // the rating and the saved time agree.
    starScore =
        LevelRules::StarScore(conteoMonedas, totalCoins, Mathf::FloorToInt(playedSeconds), maxTime);
    switch (starScore) {
        case 0:
            PlayYouWinAudio();
            break;
        case 1:
            SetShown(star1, true);
            Invoke(&FallInHole::PlayYouWinAudio, 1.1f);
            break;
        case 2:
            SetShown(star1, true);
            SetShown(star2, true);
            Invoke(&FallInHole::PlayYouWinAudio, 1.65f);
            break;
        default:
            // The decoration is found by position as the panel's first child, so reordering the
            // panel's children would switch on a different object.
            if (panelLevelCleared)
                if (Transform* deco = panelLevelCleared->transform()->GetChild(0))
                    deco->sceneObject()->SetActive(true);
            ShowFireworks();
            SetShown(star1, true);
            SetShown(star2, true);
            SetShown(star3, true);
            Invoke(&FallInHole::PlayYouWinAudio, 3.8f);
            break;
    }
}

// Pays and records one clear. It needs starScore from ShowStars, and leaves bestScoreBonus,
// bestTimeBonus, newHiScore and newBestTime set for PasaNivel's labels and, later, the
// double-coins video. Without GlobalSettings nothing is written and gameIsSaved stays false.
void FallInHole::SaveMyGame() {
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) {
        Log::Error("FallInHole: no GlobalSettings to save the clear in");
        return;
    }
    PreferenceStore& store = PreferenceStore::Instance();
    const int c = conteoMonedas;
    const int t = Mathf::FloorToInt(playedSeconds);
    const int L = CurrentLevel;
    const int S = CurrentStage;
    // Taken before the balance changes, as the starting number of the count-up started after the
    // batch.
    const int coinsBefore = gs->currency;
    {
        // Coins, records, statistics and unlocks of one clear commit together.
        PreferenceStore::Batch clear(store);

        // 1: the coin record.
        const std::string hiscore = SavedKeys::LevelHiscore(L);
        // A missing key means no record yet, which differs from a saved record of 0. A first clear
        // sets the record even with no coins.
        if (store.HasKey(hiscore)) {
            // Only a strictly higher count is a new record; matching the old one earns no bonus.
            // The bonus equals the coins of this clear, so 25 coins over a record of 20 pay
            // another 25.
            if (store.GetInt(hiscore) < c) {
                bestScoreBonus = c;
                store.SetInt(hiscore, c);
                newHiScore = true;
            }
        } else {
            store.SetInt(hiscore, c);
            // A first clear with 0 coins saves a record of 0 but is not announced as one.
            if (c > 0) {
                bestScoreBonus = c;
                newHiScore = true;
            }
        }

        // 2: the best time needs three stars; the first clear without them leaves the time
        // goal as the time to beat.
        const std::string bestTime = SavedKeys::LevelBestTime(L);
        const bool hasBest = store.HasKey(bestTime);
        // The saved time is read only when the key exists. If a two-star first clear stored a goal
        // of 60, a later three-star clear in 55 seconds beats it and pays the time bonus, while
        // one in exactly 60 does not.
        if (starScore == 3 && (!hasBest || t < store.GetInt(bestTime))) {
            bestTimeBonus = c;
            store.SetInt(bestTime, t);
            newBestTime = true;
        } else if (!hasBest) {
            store.SetInt(bestTime, gs->maxTimeFor3Stars);
        }

        // 4 and 5 (the counter of step 3 starts below, once the coins are known).
        const int earned = c + bestScoreBonus + bestTimeBonus;
        gs->currency += earned;
        store.SetInt(SavedKeys::Total_coins, gs->currency);
        AddToSavedInt(SavedKeys::PlayedTime, t);
        AddToSavedInt(SavedKeys::TotalPlayedLevelsCount, 1);
        // Total_coins follows the spendable balance, while this total keeps growing and is not
        // reduced when SaveMe spends coins. It is the figure ReportCoins sends.
        AddToSavedInt(SavedKeys::TotalCollectedCoins, earned);

        // 6
        int* stageStars[] = {&gs->totalStarsInStage1, &gs->totalStarsInStage2,
                             &gs->totalStarsInStage3, &gs->totalStarsInStage4};
        // Stages count from 1 and the array from 0, hence S - 1. The range check keeps any other
        // stage number from indexing outside the four entries.
        if (S >= 1 && S <= 4) *stageStars[S - 1] += starScore;

        // 7: the next level, or the next stage once this one holds enough stars.
        const int N = gs->totalLevelsInStage;
        // Read before step 8 can overwrite it, because both the stage total below and that step
        // need the stars held before this clear.
        const int savedStars = store.GetInt(SavedKeys::LevelStars(L));
        // The last level of the fourth stage has no successor, so nothing is unlocked after it.
        // With 25 levels in a stage, that is level 100.
        if (L < 4 * N) {
            // Levels are numbered straight through the stages. With N = 25 and S = 2, the stage
            // ends at last = 50 and the next one starts at F = 51.
            const int last = N * S;
            const int F = last + 1;
            // The level's earlier stars are taken out before the new ones go in, so a replayed
            // level is not counted twice: a total of 40 with 2 saved stars and 3 new ones gives
            // 41.
            const int P = totalStarsInStage - savedStars + starScore;
            // Stage 4 is left out because there is no fifth stage to open.
            const bool stageMayOpen = S >= 1 && S <= 3 && P >= gs->minStarsToUnlockNextStage;
            const bool nextStageLocked = store.GetInt(SavedKeys::Level(F)) == 0;
            // Shared by the two branches that can open a stage. It moves the last played stage
            // forward both in the store and in GlobalSettings, so the two agree, and sets
            // newStageUnlocked.
            auto openNextStage = [&] {
                store.SetInt(SavedKeys::Level(F), 1);
                store.SetInt(SavedKeys::LastUnlockedLevelStage(S + 1), F);
                store.SetInt(SavedKeys::LastPlayedStage, S + 1);
                gs->lastPlayedStage = S + 1;
                gs->newStageUnlocked = true;
            };
            if (L == last) {
                if (stageMayOpen && nextStageLocked) {
                    openNextStage();
                } else {
                    // The stage is finished but the next one is not being opened, either for lack
                    // of stars or because it is open already. The player's place stays on this
                    // level and stage.
                    store.SetInt(SavedKeys::LastUnlockedLevelStage(S), L);
                    store.SetInt(SavedKeys::LastPlayedStage, S);
                    gs->lastPlayedStage = S;
                }
            } else if (stageMayOpen && nextStageLocked &&
                       store.GetInt(SavedKeys::LevelStars(last)) >= 1) {
                // Replaying an earlier level can supply the stars that were lacking. The stage's
                // last level must already hold a star, so collecting enough stars does not let a
                // player skip the rest of the stage.
                openNextStage();
            } else {
                // L is not the stage's last level here, so L + 1 still belongs to stage S.
                store.SetInt(SavedKeys::Level(L + 1), 1);
                store.SetInt(SavedKeys::LastUnlockedLevelStage(S), L + 1);
                store.SetInt(SavedKeys::LastPlayedStage, S);
                gs->lastPlayedStage = S;
            }
        }

        // 8
        if (savedStars < starScore) store.SetInt(SavedKeys::LevelStars(L), starScore);
    }

    // 3: the coins held count up on the cleared panel.
    StartSequence(CountCoinsUp(coinsBefore, gs->currency, 1.0f, 1.0f));

    // 9
    ReportCoins();
    // Achievements count the coins picked up in this clear, without the record and time bonuses.
    Increment(GPGSIds::achievement_coin_catcher, c);
    Increment(GPGSIds::achievement_coin_lover, c);
    Increment(GPGSIds::achievement_coin_passionate, LevelRules::RoundedSteps(c, 5));
    Increment(GPGSIds::achievement_coin_madness, LevelRules::RoundedSteps(c, 10));

    // 10
    gameIsSaved = true;
}

// Runs the coin label from one number to another after a delay. Both amounts are passed in, so
// later changes to the balance do not alter a count already started.
TimedSequence FallInHole::CountCoinsUp(int from, int to, float delay, float duration) {
    co_await WaitForSeconds(delay);
    // Checked after the wait rather than before it, since the label may be gone by the time the
    // sequence resumes.
    if (!textoMonedasTotal) co_return;
    SceneObject* label = textoMonedasTotal->sceneObject();
    // The counter component is added the first time and reused after that, so the count for the
    // clear and the one for the video share a single counter.
    auto* counter = label->GetComponent<SmoothCounterUI>();
    if (!counter) counter = label->AddComponent<SmoothCounterUI>();
    counter->AddToNumber(static_cast<float>(from), static_cast<float>(to), duration, SoundOn());
}

// Also reveals the panel's buttons, so it has to run even with the sound off; the sound setting
// guards only the clip.
void FallInHole::PlayYouWinAudio() {
    if (SoundOn() && fxAudioSource) fxAudioSource->PlayOneShot(youWinAudio, 0.75f);
    if (panelLevelClearedButtons) panelLevelClearedButtons->SetTrigger("bajar");
    GlobalSettings* gs = GlobalSettings::Instance();
    // The rating dialog needs a saved RateUs above 0, more than 120 seconds since startup and a
    // level counter of at least 3.
    if (gs && PreferenceStore::Instance().GetInt(SavedKeys::RateUs) > 0 &&
        Time::realtimeSinceStartup > 120.0 && gs->levelCountToShowRateUsDialog > 2)
        StartSequence(AskForRateUs());
}

TimedSequence FallInHole::AskForRateUs() {
    co_await WaitForRealSeconds(1.75f);
    GlobalSettings* gs = GlobalSettings::Instance();
    if (!gs) co_return;
    // Reset in memory and in the store alike, so the dialog has to earn its count again and a
    // restart does not bring it back early.
    gs->levelCountToShowRateUsDialog = 0;
    PreferenceStore::Instance().SetInt(SavedKeys::LevelCountToShowRateUsDialog, 0);
    gs->ShowRateUsDialog();
}

void FallInHole::ShowFireworks() {
    if (panelLevelCleared) Instantiate(uiFireworks, panelLevelCleared.get());
}

// ---------------------------------------------------------------- the double-coins video

void FallInHole::ShowRewardedAd() {
    // The click plays only when a video is ready, because PlayVideoThen plays the error sound
    // otherwise and the two would overlap.
    if (ads::VideoAds::IsReady(ads::VideoAds::kPlacement) && SoundOn() && fxAudioSource)
        fxAudioSource->PlayOneShot(clickSound, 1.0f);
    PlayVideoThen(&FallInHole::HandleShowResult);
}

// Shared by the double-coins offer and the save-me offer, which differ only in the handler. True
// means a video was started, not that it was watched; the outcome reaches the handler later. The
// handler has to lower the lock panel and clear isAdShowing, both set here.
bool FallInHole::PlayVideoThen(void (FallInHole::*handler)(ads::ShowResult)) {
    if (ads::VideoAds::IsReady(ads::VideoAds::kPlacement)) {
        isAdShowing = true;
        SetShown(lockUiPanel, true);
        // The video can outlast the level object, so the callback holds a Ref and tests it before
        // calling the handler.
        Ref<FallInHole> self(this);
        ads::VideoAds::Show(ads::VideoAds::kPlacement, {[self, handler](ads::ShowResult result) {
                                if (self) (self.get()->*handler)(result);
                            }});
        return true;
    }
    PlayError();
    GlobalSettings* gs = GlobalSettings::Instance();
    Tell(T("NetworkError"), T("Ok"), gs ? gs->noNetworkIcon : nullptr);
    return false;
}

void FallInHole::HandleShowResult(ads::ShowResult result) {
    GlobalSettings* gs = GlobalSettings::Instance();
    switch (result) {
        case ads::ShowResult::Failed:
        case ads::ShowResult::Skipped: {
            SetShown(lockUiPanel, false);
            isAdShowing = false;
            PlayError();
            const bool skipped = result == ads::ShowResult::Skipped;
            Tell(skipped ? "The video ad was skipped before reaching the end!"
                         : "The video ad failed!",
                 "Ok", gs ? (skipped ? gs->warningIcon : gs->noNetworkIcon) : nullptr);
            return;
        }
        case ads::ShowResult::Finished:
            break;
        default:
            return;
    }

    // The button is used up before any coins are paid, so one clear can be doubled only once.
    SpendRewardedAdButton();
    SetShown(lockUiPanel, false);
    const int c = conteoMonedas;
    // The bonuses are 0 or equal to the coins, so a clear with no coins has nothing to double.
    if (c > 0 && gs) {
        const int before = gs->currency;
        // Pays the whole clear a second time: 20 coins with a 20 coin record bonus add 40 more,
        // and the summary total becomes 80.
        const int sum = c + bestScoreBonus + bestTimeBonus;
        {
            PreferenceStore& store = PreferenceStore::Instance();
            // The balance and the lifetime total are saved together, and the batch closes before
            // ReportCoins reads the total back.
            PreferenceStore::Batch reward(store);
            gs->currency += sum;
            store.SetInt(SavedKeys::Total_coins, gs->currency);
            AddToSavedInt(SavedKeys::TotalCollectedCoins, sum);
        }
        SetLabel(textoResumen, Summary(c, bestScoreBonus, bestTimeBonus, sum, 2 * sum));
        ReportCoins();
        // The coin burst.
        StartSequence(CountCoinsUp(before, gs->currency, 0.3f, 2.0f));
        Ref<FallInHole> self(this);
        // The lambda captures nothing and takes its values as parameters. Parameters are copied
        // into the coroutine and survive the wait, whereas captures would live in the temporary
        // lambda, which is gone once this statement ends.
        StartSequence([](Ref<FallInHole> self, int sum) -> TimedSequence {
            co_await WaitForSeconds(0.3f);
            // The level may have been left during the wait.
            if (!self) co_return;
            if (self->coinsParticles) self->coinsParticles->Play();
            if (self->rewardedCoinsText) {
                self->rewardedCoinsText->SetText("+" + std::to_string(sum));
                self->rewardedCoinsText->sceneObject()->SetActive(true);
            }
        }(self, sum));
    }
    isAdShowing = false;
}

// Turns the button into a greyed-out, unclickable one. The first child stays visible, dimmed and
// moved to its anchor, and the other children are hidden, so the order of the children matters.
void FallInHole::SpendRewardedAdButton() {
    if (!rewardedAdButton) return;
    Transform* button = rewardedAdButton->transform();
    for (int i = 0; i < button->childCount(); ++i) {
        SceneObject* child = button->GetChild(i)->sceneObject();
        if (i > 0) {
            child->SetActive(false);
            continue;
        }
        if (auto* image = child->GetComponent<Image>())
            image->color = Color::FromBytes(100, 100, 100, 100);
        if (auto* rect = child->rectTransform()) rect->SetAnchoredPosition(Vector2(0.0f));
    }
    if (auto* shine = rewardedAdButton->sceneObject()->GetComponent<ShineEffect>())
        shine->SetEnabled(false);
    rewardedAdButton->interactable = false;
}
