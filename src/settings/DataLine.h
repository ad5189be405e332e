#pragma once
// The shape shared by the game's small data files (balls.txt, themes.txt): one record a line,
// `word key=value key="quoted value"`, '#' starts a comment line.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DataLine {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Splits "key=value key="quoted value"" into pairs; false with a message on bad syntax.
bool SplitPairs(std::string_view rest, Pairs& out, std::string& message);

// A line of the file that starts with the record's word: its number and what follows the word.
struct Record {
    int line = 0;
    std::string_view rest;
};
struct Records {
    std::vector<Record> records;  // in file order, up to the first line that is not one
    int badLine = 0;              // that line's number, 0 when every line was a record
    int lines = 0;                // how many lines the text has
};
// Splits text into `word ...` lines, skipping blank lines and '#' comments.
Records Split(std::string_view text, std::string_view word);

// Reads a whole file; false when it cannot be read.
bool ReadFile(const std::filesystem::path& path, std::string& text);

// Plain decimal: digits with at most one point, no sign, no exponent.
bool ParseDecimal(std::string_view s, float& out);

}  // namespace DataLine
