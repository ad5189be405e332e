// Reads level files: the lines into header values, map rows and listed items, then hands
// them to the board and mechanism passes (LevelFileBoard.cpp, LevelFileMechanisms.cpp).
#include "level/LevelFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "level/LevelFileParser.h"
#include "level/LevelNumbers.h"
#include "platform/core/Paths.h"

namespace fs = std::filesystem;

namespace levelparse {

// Turns level text into either a complete LevelData or one fault with its place. ReadLines hands
// each line to BlockLine while a map or heights block is open and to OtherLine otherwise; these
// check the wording and record what they find. Run then takes the recorded rows, items and
// mechanisms through the placing passes, stopping at the first that returns false. The passes
// share the parser's members: level_ fills up step by step and moves into the result only when the
// whole chain succeeds. Load and Parse are the ways in, and Load adds the number found in the file
// name.
LevelFileResult Parser::Run() {
    if (text_.size() > LevelFile::kMaxFileBytes) {
        Fail(0, 0,
             "the text is " + std::to_string(text_.size()) + " bytes; expected at most " +
                 std::to_string(LevelFile::kMaxFileBytes) + " (a level is a few kilobytes)");
        return std::move(result_);
    }
    // The order matters: CheckHeader makes sure there is a map before BuildMap reads its first
    // row, listed items need the finished tiles, and PlaceWater refuses water unless PlaceHoles
    // has already stored a hole.
    if (ReadLines() && CheckHeader() && BuildMap() && PlaceListedItems() && PlaceHoles() &&
        PlaceWater() && PlaceMechanisms()) {
        // Counted last, when both the coins drawn in the map and those listed below it are in
        // level_.items.
        level_.totalCoins = level_.Count(ItemKind::Coin);
        result_.level = std::move(level_);
    }
    return std::move(result_);
}

// Returns false so that a caller can record the fault and stop in one statement, 'return
// Fail(...)'. A second call would overwrite the first fault, so callers must pass the false
// straight up.
bool Parser::Fail(int line, int column, std::string message) {
    result_.error.line = line;
    result_.error.column = column;
    result_.error.message = std::move(message);
    return false;
}

// Splits the text at '\n' and sends each line on according to block_, which is null outside a
// block and otherwise points at map_ or heights_. BlockLine and OtherLine change block_
// themselves, so a line's meaning depends on the lines before it.
bool Parser::ReadLines() {
    std::string_view rest = text_;
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);  // editors' BOM
    int lineNo = 0;
    while (!rest.empty() || lineNo == 0) {
        ++lineNo;
        std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        // With no newline left, find gives npos: substr above has taken the whole remainder, and
        // rest becomes empty to end the loop.
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        // Accepts files with CRLF line ends. One '\r' is dropped, and only at the end; anywhere
        // else it is refused as a control character.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (std::size_t i = 0; i < line.size(); ++i) {
            // Where char is signed, bytes from 0x80 up would be negative and fall below 0x20. The
            // cast keeps them out of the test, so UTF-8 text in names and comments passes.
            auto u = static_cast<unsigned char>(line[i]);
            if ((u < 0x20 && line[i] != '\t') || u == 0x7F)
                return Fail(
                    lineNo, static_cast<int>(i) + 1,
                    "unexpected control character " + Shown(line[i]) + "; expected plain text");
        }
        if (block_ ? !BlockLine(line, lineNo) : !OtherLine(line, lineNo)) return false;
    }
    // The text ran out inside a block. The fault points at the line that opened it, since the last
    // line says nothing about which block is meant.
    if (block_)
        return Fail(block_->startLine, 1,
                    std::string(block_->what) + " has no 'end'; expected a line 'end' after its " +
                        "last row");
    return true;
}

// The two blocks of rows, map and heights, read alike.
const Parser::Block Parser::kMapBlock{"the map", "map", "tiles", "a row of tiles", "the map row"};
// The words that BlockLine's messages use for this block, so the same checks can serve both. With
// the map's set, an empty block reads "the map has no rows; expected rows of tiles between 'map'
// and 'end'".
const Parser::Block Parser::kHeightsBlock{"the heights block", "heights", "heights",
                                          "a row of heights", "the row of heights"};

// Handles one line of the open block: either 'end', which closes it, or a row of characters
// without spaces. On success a row is appended to rows_ or heightRows_, and all rows of one block
// have equal width, between 1 and kMaxMapSide.
bool Parser::BlockLine(std::string_view line, int lineNo) {
    const bool isMap = block_ == &map_;
    std::vector<MapRow>& rows = isMap ? rows_ : heightRows_;
    const Block& b = isMap ? kMapBlock : kHeightsBlock;
    std::size_t start = 0;
    while (start < line.size() && IsSpace(line[start])) ++start;
    // Blank lines are faults here, unlike between blocks, because a row's place in the block
    // decides its row on the board.
    if (start == line.size())
        return Fail(lineNo, 1,
                    std::string("blank line inside ") + (isMap ? "the map" : "the heights") +
                        "; expected " + b.row + " or 'end'");
    std::size_t stop = start;
    while (stop < line.size() && !IsSpace(line[stop])) ++stop;
    std::string_view word = line.substr(start, stop - start);
    // A word that starts another kind of line means 'end' was forgotten. Testing this before the
    // single characters gives a message about the missing 'end' instead of one about an unknown
    // tile.
    if (IsLineWord(word))
        return Fail(lineNo, static_cast<int>(start) + 1,
                    Quoted(word) + " inside " + (isMap ? "the map" : "the heights") +
                        " (it starts at line " + std::to_string(block_->startLine) +
                        "); expected 'end' after the last row first");
    std::size_t after = stop;
    while (after < line.size() && IsSpace(line[after])) ++after;
    // '#' is also a tile, so a comment counts here only after a space behind the row. In '#..S..#
    // start' the word 'start' is refused, while '#..S..# # start' is a row with a comment.
    if (after < line.size() && line[after] != '#')
        return Fail(lineNo, static_cast<int>(after) + 1,
                    "unexpected " + Quoted(line.substr(after)) + " after " + b.rowName +
                        "; expected a comment starting with '#' (rows have no spaces)");
    if (word == "end") {
        // An empty block is refused so that later code may call rows.front() without a test.
        if (rows.empty())
            return Fail(lineNo, static_cast<int>(start) + 1,
                        std::string(b.what) + " has no rows; expected rows of " + b.unit +
                            " between '" + b.opener + "' and 'end'");
        // Back to OtherLine from the next line on. The block's startLine stays set, which is how a
        // second block of the same kind is noticed.
        block_ = nullptr;
        return true;
    }
    const int column = static_cast<int>(start) + 1;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (isMap ? !IsTileChar(word[i]) : !IsHeightChar(word[i]))
            return Fail(lineNo, column + static_cast<int>(i),
                        isMap ? "unknown tile " + Shown(word[i]) + "; expected one of " + kTileList
                              : "unknown height " + Shown(word[i]) + "; expected " + kHeightList);
        // The index counts from 0, so with a limit of 64 the 65th character fails, and the fault
        // points at that character.
        if (static_cast<int>(i) >= LevelFile::kMaxMapSide)
            return Fail(lineNo, column + static_cast<int>(i),
                        std::string(b.what) + " is more than " +
                            std::to_string(LevelFile::kMaxMapSide) + " " + b.unit +
                            " wide; expected at most " + std::to_string(LevelFile::kMaxMapSide));
    }
    // The first row sets the width for the rest.
    if (!rows.empty() && word.size() != rows.front().tiles.size()) {
        const int want = static_cast<int>(rows.front().tiles.size());
        const int have = static_cast<int>(word.size());
        // Points at the first place where the rows differ. If the first row has 7 tiles, a row of
        // 5 is marked just after its last tile (column + 5), and a row of 9 at its first extra
        // tile (column + 7).
        return Fail(lineNo, column + std::min(want, have),
                    "this row has " + std::to_string(have) + " " + b.unit +
                        " but the first row has " + std::to_string(want) +
                        "; expected every row to have " + std::to_string(want));
    }
    if (static_cast<int>(rows.size()) >= LevelFile::kMaxMapSide)
        return Fail(lineNo, column,
                    std::string(b.what) + " has more than " +
                        std::to_string(LevelFile::kMaxMapSide) + " rows; expected at most " +
                        std::to_string(LevelFile::kMaxMapSide));
    // The line and column go with the row so that a later fault about a single tile can name its
    // place in the text, even when the row is indented.
    rows.push_back({word, lineNo, column});
    return true;
}

// Splits a line outside the blocks into words and chooses the reader by the first word. Items and
// mechanisms are only recorded, because the map they refer to may come further down.
bool Parser::OtherLine(std::string_view line, int lineNo) {
    // A comment is cut off before anything else, so '#' cannot be part of a name either. Without
    // '#', find gives npos and substr keeps the whole line.
    std::string_view body = line.substr(0, line.find('#'));
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < body.size();) {
        if (IsSpace(body[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < body.size() && !IsSpace(body[j])) ++j;
        // Columns count from 1. 'coin at=3,5' gives 'coin' at column 1 and 'at=3,5' at column 6.
        tokens.push_back({body.substr(i, j - i), static_cast<int>(i) + 1});
        i = j;
    }
    if (tokens.empty()) return true;
    const Token& word = tokens.front();

    if (word.text == "map" || word.text == "heights") {
        const bool isMap = word.text == "map";
        BlockSeen& seen = isMap ? map_ : heights_;
        // Line numbers start at 1, so startLine 0 means the block has not been seen yet.
        if (seen.startLine != 0)
            return Fail(lineNo, word.column,
                        std::string(isMap ? "a second map; expected one map"
                                          : "a second heights block; expected one") +
                            " per file (the first starts at line " +
                            std::to_string(seen.startLine) + ")");
        if (tokens.size() > 1)
            return Fail(lineNo, tokens[1].column,
                        "unexpected " + Quoted(tokens[1].text) + " after '" +
                            std::string(word.text) +
                            "'; expected the rows on the lines that follow");
        seen.startLine = lineNo;
        seen.what = isMap ? kMapBlock.what : kHeightsBlock.what;
        // From the next line on, ReadLines sends lines to BlockLine until it meets 'end'.
        block_ = &seen;
        return true;
    }
    // An 'end' that closes a block is taken by BlockLine, so one that arrives here has nothing to
    // close.
    if (word.text == "end")
        return Fail(lineNo, word.column,
                    "'end' without a map; expected 'map' (or 'heights') before it");
    if (word.text == "name") return NameLine(body, tokens, lineNo);
    if (word.text == "level" || word.text == "three-star-time" || word.text == "unlocked" ||
        word.text == "interactable")
        return HeaderLine(tokens, lineNo);
    if (const ItemRule* rule = FindItem(word.text)) return ItemLine(*rule, tokens, lineNo);
    if (const MechanismRule* rule = FindMechanism(word.text))
        return MechanismLine(*rule, tokens, lineNo);
    return Fail(
        lineNo, word.column,
        "unknown line " + Quoted(word.text) +
            "; expected a header (level, name, three-star-time, unlocked, "
            "interactable), 'map', 'heights', or an item (coin, powerup, laser, laser-button, "
            "gate, gate-button, plate, plate4, box, goal-lock, cannon, barrier, "
            "barrier-switch, trap-tile, safe-tile, platform, mover-button, turn-gate, "
            "turn-button, laser-slow-button, laser-reset)");
}

// Marks a header as seen, or faults if it was seen before. The stored line serves three uses:
// duplicate check, text of the duplicate message, and CheckHeader's test for missing headers.
bool Parser::FirstTime(HeaderSeen& seen, const Token& word, int lineNo) {
    if (seen.line != 0)
        return Fail(lineNo, word.column,
                    "a second '" + std::string(word.text) +
                        "' line; expected it once (the first is at line " +
                        std::to_string(seen.line) + ")");
    seen.line = lineNo;
    return true;
}

// Takes the title from body rather than from the tokens, so that the spaces between its words stay
// as written.
bool Parser::NameLine(std::string_view body, const std::vector<Token>& tokens, int lineNo) {
    if (!FirstTime(name_, tokens[0], lineNo)) return false;
    if (tokens.size() < 2)
        return Fail(lineNo, tokens[0].column + 4,
                    "the name is empty; expected a short title, e.g. 'name Straight Run'");
    // Token columns count from 1 and string positions from 0. In 'name Straight Run  ' the second
    // token is at column 6, so from is 5; the loop below drops the two trailing spaces and leaves
    // 12 bytes.
    std::size_t from = static_cast<std::size_t>(tokens[1].column - 1);
    std::size_t to = body.size();
    while (to > from && IsSpace(body[to - 1])) --to;
    std::string_view text = body.substr(from, to - from);
    constexpr std::size_t kMaxName = 60;
    if (text.size() > kMaxName)
        return Fail(lineNo, tokens[1].column,
                    "the name is " + std::to_string(text.size()) +
                        " characters long; expected at most " + std::to_string(kMaxName));
    level_.name = std::string(text);
    return true;
}

// Reads the four headers that take exactly one value. OtherLine calls it for those words alone,
// which is why the last branch of each choice below needs no test of its own.
bool Parser::HeaderLine(const std::vector<Token>& tokens, int lineNo) {
    const Token& word = tokens[0];
    const std::string key(word.text);
    const bool isFlag = key == "unlocked" || key == "interactable";
    const std::string example = isFlag           ? "'" + key + " yes' or '" + key + " no'"
                                : key == "level" ? "'level 1'"
                                                 : "'three-star-time 25'";
    // A reference, so that FirstTime marks the parser's own record for this header.
    HeaderSeen& seen = key == "level"             ? number_
                       : key == "three-star-time" ? threeStar_
                       : key == "unlocked"        ? unlocked_
                                                  : interactable_;
    if (!FirstTime(seen, word, lineNo)) return false;
    if (tokens.size() < 2)
        return Fail(lineNo, word.column + static_cast<int>(word.text.size()),
                    "'" + std::string(word.text) + "' has no value; expected e.g. " + example);
    if (tokens.size() > 2)
        return Fail(lineNo, tokens[2].column,
                    "unexpected " + Quoted(tokens[2].text) + "; '" + std::string(word.text) +
                        "' takes one value, e.g. " + example);
    const Token& value = tokens[1];
    if (isFlag) {
        // The match is exact: 'Yes', 'true' or '1' are refused.
        if (value.text != "yes" && value.text != "no")
            return Fail(lineNo, value.column,
                        std::string(word.text) + " " + Quoted(value.text) +
                            " is not yes or no; expected " + example);
        (word.text == "unlocked" ? level_.unlocked : level_.isInteractable) = value.text == "yes";
        return true;
    }
    int n = 0;
    if (word.text == "level") {
        // A result of 0 stands for text that is not a level number, so 0 itself can never be used
        // as one.
        n = LevelNumbers::Parse(value.text);
        if (n == 0)
            return Fail(lineNo, value.column,
                        "level " + Quoted(value.text) +
                            " is not a level number; expected a whole number from 1 to " +
                            std::to_string(LevelFile::kMaxLevelNumber));
        // expectedNumber_ is 0 for text given to Parse and for files not named levelNNN.txt, and
        // then any level number will do. In level007.txt a line 'level 5' is refused.
        if (expectedNumber_ > 0 && n != expectedNumber_)
            return Fail(lineNo, value.column,
                        "level " + std::to_string(n) + " in a file named " +
                            LevelFile::FileNameForLevel(expectedNumber_) + "; expected level " +
                            std::to_string(expectedNumber_));
        level_.number = n;
        return true;
    }
    // n is compared only once ParseWhole has succeeded. Both ends of the range, 1 and 3600, are
    // accepted.
    if (!ParseWhole(value.text, n) || n < 1 || n > LevelFile::kMaxThreeStarTime)
        return Fail(lineNo, value.column,
                    "three-star-time " + Quoted(value.text) +
                        " is not a positive whole number of seconds; expected 1 to " +
                        std::to_string(LevelFile::kMaxThreeStarTime) +
                        ", e.g. 'three-star-time 25'");
    level_.maxTimeFor3Stars = n;
    return true;
}

// A KEY=VALUE token; false (with the fault) when it is not one or its key is not allowed.
bool Parser::SplitSetting(const Token& t, std::string_view word, std::string_view label,
                          std::string_view keys, bool allowed(std::string_view, std::string_view),
                          int lineNo, std::string_view& key, std::string_view& value) {
    // Splits at the first '=', so further ones stay in the value. 'at=3,5' gives key 'at' and
    // value '3,5'. An empty key is refused here, but an empty value passes and is left to the
    // caller.
    const std::size_t eq = t.text.find('=');
    if (eq == std::string_view::npos || eq == 0)
        return Fail(lineNo, t.column,
                    Quoted(t.text) + " is not a setting; expected KEY=VALUE, e.g. " +
                        std::string(word) + " at=3,5");
    key = t.text.substr(0, eq);
    value = t.text.substr(eq + 1);
    // The caller supplies the test: OnlyAt for items, KeyAllowed for mechanisms. The same keys
    // text serves both for testing and as the 'expected' part of the message.
    if (!allowed(keys, key))
        return Fail(lineNo, t.column,
                    "unknown setting " + Quoted(std::string(key) + "=") + " for the " +
                        std::string(label) + "; expected " + std::string(keys));
    return true;
}

// Records an item with its cell, which must be given exactly once. Whether the cell is on the
// board and free is for PlaceListedItems to decide, once the map is known.
bool Parser::ItemLine(const ItemRule& rule, const std::vector<Token>& tokens, int lineNo) {
    ListedItem item;
    item.rule = &rule;
    item.line = lineNo;
    item.column = tokens[0].column;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        std::string_view key, value;
        if (!SplitSetting(t, rule.word, rule.label, rule.keys, OnlyAt, lineNo, key, value))
            return false;
        if (item.hasAt) return Fail(lineNo, t.column, "at= is given twice; expected it once");
        // The part before the comma is the column and the part after it the row, so 'at=3,5' is
        // column 3, row 5.
        std::size_t comma = value.find(',');
        if (comma == std::string_view::npos || !ParseInt(value.substr(0, comma), item.at.col) ||
            !ParseInt(value.substr(comma + 1), item.at.row))
            return Fail(lineNo, t.column,
                        Quoted(t.text) +
                            " is not a cell; expected at=COLUMN,ROW with whole numbers, "
                            "e.g. at=3,5");
        item.hasAt = true;
        // The place and wording of at= are kept because PlaceListedItems reports its faults
        // against them.
        item.atColumn = t.column;
        item.atText = t.text;
    }
    if (!item.hasAt)
        return Fail(lineNo, item.column,
                    "the " + std::string(rule.label) + " has no at=; expected at=COLUMN,ROW, " +
                        "e.g. '" + std::string(rule.word) + " at=3,5'");
    listed_.push_back(item);
    return true;
}

// Records a mechanism's settings as pairs of key and value, each with its column. The values are
// not examined here; this only makes sure that each key is allowed and given once.
bool Parser::MechanismLine(const MechanismRule& rule, const std::vector<Token>& tokens,
                           int lineNo) {
    ListedMechanism m;
    m.rule = &rule;
    m.line = lineNo;
    m.column = tokens[0].column;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        std::string_view key, value;
        if (!SplitSetting(t, rule.word, rule.label, rule.keys, KeyAllowed, lineNo, key, value))
            return false;
        if (m.Find(key))
            return Fail(lineNo, t.column, std::string(key) + "= is given twice; expected it once");
        m.settings.push_back({key, value, t.column});
    }
    listedMechanisms_.push_back(std::move(m));
    return true;
}

// Whether `keys` (a rule's "expected" text) names key=.
bool Parser::KeyAllowed(std::string_view keys, std::string_view key) {
    // With the '=' added, a key that is just the beginning of an allowed one does not match: 'a'
    // looks for 'a=', which 'at=' does not contain.
    const std::string want = std::string(key) + "=";
    // A match counts only at the start or after a space, so 't=' found inside 'at=' is passed over
    // and the search goes on one character later. Keys in a rule's text must therefore be
    // separated by spaces.
    for (std::size_t i = keys.find(want); i != std::string_view::npos; i = keys.find(want, i + 1))
        if (i == 0 || keys[i - 1] == ' ') return true;
    return false;
}

// Runs after the whole text is read, since headers and blocks may come in any order. The
// 'unlocked' and 'interactable' headers are optional. A missing header has no line of its own, so
// the fault is placed at 1:1.
bool Parser::CheckHeader() {
    if (number_.line == 0)
        return Fail(1, 1, "no 'level' line; expected the level number, e.g. 'level 1'");
    if (name_.line == 0)
        return Fail(1, 1, "no 'name' line; expected a short title, e.g. 'name Straight Run'");
    if (threeStar_.line == 0)
        return Fail(1, 1,
                    "no 'three-star-time' line; expected the whole seconds for three stars, "
                    "e.g. 'three-star-time 25'");
    if (map_.startLine == 0)
        return Fail(1, 1, "no map; expected a line 'map', the rows of tiles, then 'end'");
    // Without an 'unlocked' line, level 1 is open and other levels are locked. This has to wait
    // until here because 'level' may be written after other headers.
    if (unlocked_.line == 0) level_.unlocked = level_.number == 1;
    return true;
}

}  // namespace levelparse

namespace {

using levelparse::Parser;

// The number in a name "levelNNN.txt", or 0.
int NumberInFileName(const std::string& name) {
    // 12 is 5 for 'level', 3 for the digits and 4 for '.txt'. 'level007.txt' passes and gives 7;
    // 'level7.txt' has only 10 characters and gives 0.
    if (name.size() != 12 || name.compare(0, 5, "level") != 0 || name.compare(8, 4, ".txt") != 0)
        return 0;
    return LevelNumbers::Parse(std::string_view(name).substr(5, 3));
}

}  // namespace

std::string LevelError::ToString() const {
    if (line <= 0) return file + ": " + message;
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

namespace LevelFile {

// The 0 means that no level number is expected, whatever sourceName looks like.
LevelFileResult Parse(std::string_view text, std::string_view sourceName) {
    return Parser(text, sourceName, 0).Run();
}

LevelFileResult Load(const fs::path& path) {
    LevelFileResult result;
    result.error.file = path.string();
    std::error_code ec;
    // The error_code form reports trouble by returning false instead of throwing. Missing paths
    // and directories end here as well.
    if (!fs::is_regular_file(path, ec)) {
        result.error.message = "cannot read the file; expected a level file at this path";
        return result;
    }
    // Asked before reading, so that a huge file is not pulled into memory first.
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxFileBytes) {
        result.error.message = "the file is " + std::to_string(size) + " bytes; expected at most " +
                               std::to_string(kMaxFileBytes) + " (a level is a few kilobytes)";
        return result;
    }
    // Binary mode keeps the bytes as they are on every platform; ReadLines deals with CRLF itself.
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        result.error.message = "cannot read the file; expected a readable level file";
        return result;
    }
    return Parser(text, result.error.file, NumberInFileName(path.filename().string())).Run();
}

std::string FileNameForLevel(int number) {
    char buf[32];
    // Pads to three digits but does not cut longer numbers: 7 gives 'level007.txt' and 1234 gives
    // 'level1234.txt', a name NumberInFileName does not accept.
    std::snprintf(buf, sizeof buf, "level%03d.txt", number);
    return buf;
}

fs::path PathForLevel(int number) {
    return vx::Paths::DataDir() / "levels" / FileNameForLevel(number);
}

std::vector<int> ShippedLevels() {
    return ShippedLevels(vx::Paths::DataDir() / "levels");
}

std::vector<int> ShippedLevels(const fs::path& levelsDir) {
    std::vector<int> numbers;
    std::error_code ec;
    // A missing or unreadable folder sets ec, so the loop does not start and the list is empty.
    // Advancing with increment(ec) also avoids an exception if reading fails halfway.
    for (fs::directory_iterator it(levelsDir, ec), end; !ec && it != end; it.increment(ec)) {
        const int n = NumberInFileName(it->path().filename().string());
        // Names of another form give 0 and drop out, and so do folders that happen to be named
        // like a level.
        if (n >= 1 && n <= kMaxLevelNumber && it->is_regular_file(ec)) numbers.push_back(n);
    }
    // Folder entries come in no particular order.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace LevelFile
