#pragma once
// The arithmetic of a level's end that more than one place relies on: the controller applies
// it, the automated player and the tests read the same rules.
namespace LevelRules {

// Stars of a clear: none without coins; one up to a third of the level's coins; two up to
// two thirds, or more coins but over the time goal; three with two thirds of the coins
// inside the time goal (whole seconds). A level with fewer than three coins gives two or
// three stars for any coin.
int StarScore(int coins, int totalCoins, int wholeSeconds, int maxTimeFor3Stars);

// The save-me price starts at 50 and doubles with each save; at 100 and 400 only a video
// saves the ball, and a coin price the player cannot pay is offered as a video too.
inline constexpr int kSaveMeInitialCost = 50;
inline bool SaveMeNeedsVideo(int cost, int coinsHeld) {
    return cost == 100 || cost == 400 || coinsHeld < cost;
}

// Whole steps of an achievement that counts coins in fives or tens: rounded to the nearest
// whole number, halves to the even one.
int RoundedSteps(int coins, int per);

}  // namespace LevelRules
