#pragma once
// Names of every key the game keeps in the preference store. Game code names keys through
// these so a typo cannot silently start a second, never-read key.
//
// Integers are 32-bit; "CurrentLanguage" and "SkinAvailabilityLong" are texts;
// "CalibrationX" and "CalibrationY" are floats. Defaults are written at start-up by
// GlobalSettings::Reset; the per-level keys and "Skin" + n have none (missing reads 0).
#include <string>
#include <string_view>

namespace SavedKeys {

inline constexpr std::string_view CurrentLanguage = "CurrentLanguage";
inline constexpr std::string_view PlayedTime = "PlayedTime";
inline constexpr std::string_view TotalPlayedLevelsCount = "TotalPlayedLevelsCount";
inline constexpr std::string_view TotalCollectedCoins = "TotalCollectedCoins";
inline constexpr std::string_view TotalSpentCoins = "TotalSpentCoins";
inline constexpr std::string_view TotalFallsInHole = "TotalFallsInHole";
inline constexpr std::string_view TotalFallsInWater = "TotalFallsInWater";
inline constexpr std::string_view TotalHitsByCannon = "TotalHitsByCannon";
inline constexpr std::string_view CalibrationX = "CalibrationX";
inline constexpr std::string_view CalibrationY = "CalibrationY";
inline constexpr std::string_view LevelCountToShowRateUsDialog = "LevelCountToShowRateUsDialog";
inline constexpr std::string_view FirstTimePlayed = "FirstTimePlayed";
inline constexpr std::string_view ShowSkinBuyGlobe = "ShowSkinBuyGlobe";
inline constexpr std::string_view LastPlayedStage = "LastPlayedStage";
inline constexpr std::string_view LastUnlockedLevelStage1 = "LastUnlockedLevelStage1";
inline constexpr std::string_view LastUnlockedLevelStage2 = "LastUnlockedLevelStage2";
inline constexpr std::string_view LastUnlockedLevelStage3 = "LastUnlockedLevelStage3";
inline constexpr std::string_view LastUnlockedLevelStage4 = "LastUnlockedLevelStage4";
inline constexpr std::string_view Total_stars = "Total_stars";
inline constexpr std::string_view PlayerMaterial = "PlayerMaterial";
inline constexpr std::string_view SocialLogin = "SocialLogin";
inline constexpr std::string_view SkinAvailabilityLong = "SkinAvailabilityLong";
inline constexpr std::string_view Sound = "Sound";
inline constexpr std::string_view Music = "Music";
inline constexpr std::string_view RateUs = "RateUs";
inline constexpr std::string_view Total_coins = "Total_coins";
inline constexpr std::string_view Current_Lives = "Current_Lives";
// Route hints taken in levels (statistics).
inline constexpr std::string_view HintsUsed = "HintsUsed";
// 1 while the ghost of a level's best run rolls beside the ball, 0 when switched off.
inline constexpr std::string_view Ghosts = "Ghosts";

// "LastUnlockedLevelStage" + stage (1 to 4).
inline std::string LastUnlockedLevelStage(int stage) {
    return "LastUnlockedLevelStage" + std::to_string(stage);
}

// Per-level keys; n is the level number 1 to 160 over all stages, in plain decimal.
inline std::string Level(int n) {
    return "Level" + std::to_string(n);
}
inline std::string LevelHiscore(int n) {
    return Level(n) + "_hiscore";
}
inline std::string LevelBestTime(int n) {
    return Level(n) + "_besttime";
}
inline std::string LevelStars(int n) {
    return Level(n) + "_stars";
}
// Attempts of level n that ended in a fall not saved, since the level was last cleared.
inline std::string LevelFailsInRow(int n) {
    return Level(n) + "_failsInRow";
}
inline std::string LevelMaxTimeFor3Stars(int n) {
    return "Level_" + std::to_string(n) + "_MaxTimeFor3Stars";
}

// 1 when skin index n is owned. Read only; ownership is kept in SkinAvailabilityLong.
inline std::string Skin(int n) {
    return "Skin" + std::to_string(n);
}

}  // namespace SavedKeys
