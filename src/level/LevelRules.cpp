/*
 * Works out a clear's stars and an achievement's steps in whole numbers.
 */
#include "level/LevelRules.h"

#include <cmath>

namespace LevelRules {

int StarScore(int coins, int totalCoins, int wholeSeconds, int maxTimeFor3Stars) {
    // Rounded down: of 10 coins a is 3, so 3 coins give one star, 5 two, and 6 can give three.
    const int a = totalCoins / 3;
    if (coins == 0) return 0;
    if (coins <= a) return 1;
    if (coins < 2 * a) return 2;
    return wholeSeconds <= maxTimeFor3Stars ? 3 : 2;
}

int RoundedSteps(int coins, int per) {
    // Halves to even: 2.5 -> 2, 3.5 -> 4, whatever the rounding mode in force.
    const int q = coins / per, r = coins % per;
    const int twice = 2 * r;
    if (twice > per || (twice == per && q % 2 != 0)) return q + 1;
    return q;
}

}  // namespace LevelRules
