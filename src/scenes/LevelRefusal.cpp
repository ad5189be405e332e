// Why a level scene does not load, for the last line of a failed launch or script.
#include <filesystem>

#include "level/LevelFile.h"
#include "level/LevelNumbers.h"
#include "scenes/LevelScene.h"

namespace LevelScene {

std::string WhyRefused(const std::string& sceneName) {
    const int n = LevelNumbers::OfSceneName(sceneName);
    if (n == 0) return "";
    const auto path = LevelFile::PathForLevel(n);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return sceneName + " has no level file (" + path.string() + ")";
    LevelFileResult result = LevelFile::Load(path);
    if (result.ok()) return "";
    return sceneName + " refused: " + result.error.ToString();
}

}  // namespace LevelScene
