/*
 * Builds short texts from saved preferences, the shared settings, the application version and a
 * translation, and puts each into the text element on the component's own object. The static
 * functions only build strings, so they need no object; Awake or Start does the writing, and a
 * missing text element leaves nothing filled.
 */
#include "ui/InfoTexts.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/localization/Localization.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"

using namespace vx;

// Hours are not wrapped into days. For 90061: 90061 / 3600 = 25, 90061 / 60 = 1501 and 1501 % 60 =
// 1, 90061 % 60 = 1. A negative count reads as 0h 0m 0s.
std::string StatsReader::FormatPlayedTime(int seconds) {
    if (seconds < 0) seconds = 0;
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 % 60;
    return std::to_string(hours) + "h " + std::to_string(minutes) + "m " +
           std::to_string(seconds % 60) + "s";
}

std::string StatsReader::StatsText() {
    PreferenceStore& store = PreferenceStore::Instance();
    std::string out = FormatPlayedTime(store.GetInt(SavedKeys::PlayedTime));
    // The order of the keys is the order of the lines under the played time, so separate captions
    // must follow it.
    for (std::string_view key :
         {SavedKeys::TotalPlayedLevelsCount, SavedKeys::Total_stars, SavedKeys::TotalCollectedCoins,
          SavedKeys::TotalSpentCoins, SavedKeys::TotalFallsInHole, SavedKeys::TotalFallsInWater,
          SavedKeys::TotalHitsByCannon, SavedKeys::HintsUsed, SavedKeys::Current_Lives})
        out += "\n" + std::to_string(store.GetInt(key));
    return out;
}

void StatsReader::Start() {
    statsText = GetComponent<Text>();
    StartSequence(FillStats());
}

TimedSequence StatsReader::FillStats() {
    if (statsText) statsText->SetText(StatsText());
    co_await NextFrame();
}

void ReadCoinsScore::Start() {
    // A rich text is a text here, so one look-up covers both kinds of label.
    Text* label = GetComponent<Text>();
    if (!label) {
        Log::Warning("Se requiere un componente de texto de UI en: " + sceneObject()->name());
        return;
    }
    GlobalSettings* gs = GlobalSettings::Instance();
    // Shows 0 when there is no settings object.
    label->SetText(std::to_string(gs ? gs->currency : 0));
}

std::string ReadCredits::AboutText() {
    return "v" + Application::version + "\n\n" +
           Localization::Instance().GetTranslation("AboutText");
}

void ReadCredits::Awake() {
    if (Text* label = GetComponent<Text>()) label->SetText(AboutText());
}

void PrintAppVersion::Awake() {
    if (Text* label = GetComponent<Text>()) label->SetText("v" + Application::version);
}
