#pragma once
// Reads level files (data/levels/levelNNN.txt) into LevelData. The format is described in
// docs/levels.md; in short:
//
//   level 1
//   name Straight Run
//   three-star-time 20
//   map
//   #..G..#
//   #..c..#
//   #..S..#
//   end
//   powerup at=1,0
//
// Bad data is refused, never half-loaded: the result then holds the first fault as
// "FILE:LINE:COLUMN: what was wrong; expected what". No input crashes the parser.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "level/LevelData.h"
#include "level/LevelNumbers.h"

struct LevelError {
    std::string file;
    int line = 0;    // 1-based; 0 when the fault is the file as a whole (cannot be read)
    int column = 0;  // 1-based
    std::string message;

    std::string ToString() const;  // "FILE:LINE:COLUMN: message" ("FILE: message" for line 0)
};

struct LevelFileResult {
    std::optional<LevelData> level;  // set when the data was good
    LevelError error;                // the fault otherwise

    bool ok() const { return level.has_value(); }
};

namespace LevelFile {

constexpr int kMaxLevelNumber = LevelNumbers::kMaxLevelNumber;
constexpr int kMaxThreeStarTime = 3600;
constexpr int kMaxMapSide = 64;  // columns or rows
constexpr std::size_t kMaxFileBytes = 256 * 1024;

// Reads and parses a file. A file named levelNNN.txt must hold level NNN.
LevelFileResult Load(const std::filesystem::path& path);
// Parses level text; sourceName is the file name used in messages.
LevelFileResult Parse(std::string_view text, std::string_view sourceName);

// "level007.txt" for 7.
std::string FileNameForLevel(int number);
// The shipped file of a level: DataDir()/levels/levelNNN.txt (it may not exist).
std::filesystem::path PathForLevel(int number);
// Level numbers of the files named levelNNN.txt in DataDir()/levels (or in levelsDir),
// ascending. Only the names are looked at; Load each to check it.
std::vector<int> ShippedLevels();
std::vector<int> ShippedLevels(const std::filesystem::path& levelsDir);

}  // namespace LevelFile
