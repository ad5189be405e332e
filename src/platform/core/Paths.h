#pragma once
// Where the game finds its shipped data and keeps its saved data.
#include <filesystem>

namespace vx::Paths {

// The game's shipped data (levels, phrases, catalogue): $VEXOL_DATA_DIR_SHIPPED, else
// ../share/vexol beside the executable (an installed game), else the source tree's data/
// (build-tree runs).
std::filesystem::path DataDir();

// The player's data folder: the override if set (--data-dir), else $VEXOL_DATA_HOME,
// else $XDG_DATA_HOME/vexol, else ~/.local/share/vexol. Not created here.
std::filesystem::path UserDataDir();
void SetUserDataDir(const std::filesystem::path& dir);  // empty clears the override

// Where screenshots go: the user's pictures folder ($XDG_PICTURES_DIR, else the one named in
// ~/.config/user-dirs.dirs, else ~/Pictures) when it exists, else UserDataDir().
std::filesystem::path PicturesDir();

}  // namespace vx::Paths
