/*
 * Turns level numbers into scene names and back, giving 0 for text that names no level.
 */
#include "level/LevelNumbers.h"

namespace LevelNumbers {

int Parse(std::string_view digits) {
    if (digits.empty()) return 0;
    int n = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') return 0;
        n = n * 10 + (ch - '0');
        // Checked at every digit, so n cannot overflow on long text.
        if (n > kMaxLevelNumber) return 0;
    }
    return n;
}

std::string SceneName(int number) {
    return "Level" + std::to_string(number);
}

int OfSceneName(std::string_view sceneName) {
    constexpr std::string_view prefix = "Level";
    if (sceneName.substr(0, prefix.size()) != prefix) return 0;
    const int n = Parse(sceneName.substr(prefix.size()));
    // Rebuilding the name refuses "Level07", which Parse reads as 7.
    return n > 0 && SceneName(n) == sceneName ? n : 0;
}

}  // namespace LevelNumbers
