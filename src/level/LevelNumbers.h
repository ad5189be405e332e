#pragma once
// Level numbers as people and files write them: one parser for the command line, scene
// names ("Level" + n) and level files.
#include <string>
#include <string_view>

namespace LevelNumbers {

inline constexpr int kMaxLevelNumber = 160;  // four stages of forty

// A level number written with decimal digits only (leading zeros allowed), 1 to
// kMaxLevelNumber; 0 for anything else.
int Parse(std::string_view digits);

// "Level7" for 7: the name of a level's scene.
std::string SceneName(int number);
// The number of a scene name "Level" + n written as SceneName writes it, or 0.
int OfSceneName(std::string_view sceneName);

}  // namespace LevelNumbers
