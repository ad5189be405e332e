#include "level/LevelFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <system_error>

#include "level/LevelNumbers.h"
#include "platform/core/Paths.h"

namespace fs = std::filesystem;

namespace {

// ---- Vocabulary -------------------------------------------------------------------------

constexpr const char* kTileList =
    "'.' floor, '-' nothing, '#' wall, 'O' hole, '~' water, 'G' goal, 'S' ball start, "
    "'c' coin, 'p' power-up";

bool IsTileChar(char ch) {
    return std::string_view(".-#O~GScp").find(ch) != std::string_view::npos;
}

Tile TileOf(char ch) {
    switch (ch) {
        case '-':
            return Tile::Empty;
        case '#':
            return Tile::Wall;
        case 'O':
            return Tile::Hole;
        case '~':
            return Tile::Water;
        case 'G':
            return Tile::Goal;
        default:
            return Tile::Floor;  // '.', 'S', 'c', 'p'
    }
}

const char* TileWords(Tile t) {
    switch (t) {
        case Tile::Empty:
            return "nothing ('-')";
        case Tile::Floor:
            return "floor ('.')";
        case Tile::Wall:
            return "a wall ('#')";
        case Tile::Hole:
            return "a hole ('O')";
        case Tile::Water:
            return "water ('~')";
        case Tile::Goal:
            return "the goal ('G')";
    }
    return "?";
}

// Item kinds and the settings each takes. A new mechanism adds a row here, its keys, and
// the typed fields of LevelItem they fill.
struct ItemRule {
    std::string_view word;  // first word of an item line
    ItemKind kind;
    std::string_view label;  // in messages
    std::string_view keys;   // accepted settings, for "expected" texts
};

constexpr ItemRule kItems[] = {
    {"coin", ItemKind::Coin, "coin", "at=COLUMN,ROW"},
    {"powerup", ItemKind::Powerup, "power-up", "at=COLUMN,ROW"},
};

const ItemRule* FindItem(std::string_view word) {
    for (const ItemRule& rule : kItems)
        if (rule.word == word) return &rule;
    return nullptr;
}

// Words that begin a line outside the map.
bool IsLineWord(std::string_view word) {
    return word == "map" || word == "level" || word == "name" || word == "three-star-time" ||
           word == "unlocked" || word == "interactable" || FindItem(word) != nullptr;
}

const char* ItemWords(ItemKind kind) {
    for (const ItemRule& rule : kItems)
        if (rule.kind == kind) return rule.label.data();
    return "item";
}

// ---- Small text helpers -----------------------------------------------------------------

bool IsSpace(char ch) {
    return ch == ' ' || ch == '\t';
}

// A byte as a message shows it: 'Q', or \xC3 for what a terminal would not print plainly.
std::string Shown(char ch) {
    auto u = static_cast<unsigned char>(ch);
    if (u >= 0x21 && u < 0x7F) return std::string("'") + ch + "'";
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", u);
    return buf;
}

// A token as a message quotes it, cut short when long.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kMax = 24;
    std::string out = "'";
    out.append(text.substr(0, kMax));
    if (text.size() > kMax) out += "...";
    return out + "'";
}

bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// A whole number written with digits only (no sign, no point).
bool ParseWhole(std::string_view text, int& out) {
    for (char ch : text)
        if (ch < '0' || ch > '9') return false;
    return ParseInt(text, out);
}

std::string CellText(Cell c) {
    return std::to_string(c.col) + "," + std::to_string(c.row);
}

struct Token {
    std::string_view text;
    int column = 0;  // 1-based
};

// ---- The parser -------------------------------------------------------------------------

struct MapRow {
    std::string_view tiles;
    int line = 0;
    int column = 0;  // column of the first tile
};

struct ListedItem {
    const ItemRule* rule = nullptr;
    int line = 0;
    int column = 0;  // of the kind word
    bool hasAt = false;
    Cell at;
    int atColumn = 0;  // of the at= token
    std::string_view atText;
};

struct HeaderSeen {
    int line = 0;
};

class Parser {
public:
    Parser(std::string_view text, std::string_view source, int expectedNumber)
        : text_(text), expectedNumber_(expectedNumber) {
        result_.error.file = std::string(source);
        level_.source = std::string(source);
    }

    LevelFileResult Run() {
        if (text_.size() > LevelFile::kMaxFileBytes) {
            Fail(0, 0,
                 "the text is " + std::to_string(text_.size()) + " bytes; expected at most " +
                     std::to_string(LevelFile::kMaxFileBytes) + " (a level is a few kilobytes)");
            return std::move(result_);
        }
        if (ReadLines() && CheckHeader() && BuildMap() && PlaceListedItems() && PlaceHoles() &&
            PlaceWater()) {
            level_.totalCoins = level_.Count(ItemKind::Coin);
            result_.level = std::move(level_);
        }
        return std::move(result_);
    }

private:
    bool Fail(int line, int column, std::string message) {
        result_.error.line = line;
        result_.error.column = column;
        result_.error.message = std::move(message);
        return false;
    }

    // Where a map cell was written.
    int LineOf(Cell c) const { return rows_[level_.height - 1 - c.row].line; }
    int ColumnOf(Cell c) const { return rows_[level_.height - 1 - c.row].column + c.col; }

    // ---- Pass 1: lines into header values, map rows and listed items ----

    bool ReadLines() {
        std::string_view rest = text_;
        if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);  // editors' BOM
        int lineNo = 0;
        while (!rest.empty() || lineNo == 0) {
            ++lineNo;
            std::size_t nl = rest.find('\n');
            std::string_view line = rest.substr(0, nl);
            rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            for (std::size_t i = 0; i < line.size(); ++i) {
                auto u = static_cast<unsigned char>(line[i]);
                if ((u < 0x20 && line[i] != '\t') || u == 0x7F)
                    return Fail(
                        lineNo, static_cast<int>(i) + 1,
                        "unexpected control character " + Shown(line[i]) + "; expected plain text");
            }
            if (inMap_ ? !MapLine(line, lineNo) : !OtherLine(line, lineNo)) return false;
        }
        if (inMap_)
            return Fail(mapLine_, 1,
                        "the map has no 'end'; expected a line 'end' after its last row");
        return true;
    }

    bool MapLine(std::string_view line, int lineNo) {
        std::size_t start = 0;
        while (start < line.size() && IsSpace(line[start])) ++start;
        if (start == line.size())
            return Fail(lineNo, 1, "blank line inside the map; expected a row of tiles or 'end'");
        std::size_t stop = start;
        while (stop < line.size() && !IsSpace(line[stop])) ++stop;
        std::string_view word = line.substr(start, stop - start);
        if (IsLineWord(word))
            return Fail(lineNo, static_cast<int>(start) + 1,
                        Quoted(word) + " inside the map (it starts at line " +
                            std::to_string(mapLine_) +
                            "); expected 'end' after the last row first");
        std::size_t after = stop;
        while (after < line.size() && IsSpace(line[after])) ++after;
        if (after < line.size() && line[after] != '#')
            return Fail(lineNo, static_cast<int>(after) + 1,
                        "unexpected " + Quoted(line.substr(after)) +
                            " after the map row; expected a comment starting with '#' "
                            "(rows have no spaces)");
        if (word == "end") {
            if (rows_.empty())
                return Fail(lineNo, static_cast<int>(start) + 1,
                            "the map has no rows; expected rows of tiles between 'map' and 'end'");
            inMap_ = false;
            return true;
        }
        const int column = static_cast<int>(start) + 1;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (!IsTileChar(word[i]))
                return Fail(lineNo, column + static_cast<int>(i),
                            "unknown tile " + Shown(word[i]) + "; expected one of " + kTileList);
            if (static_cast<int>(i) >= LevelFile::kMaxMapSide)
                return Fail(lineNo, column + static_cast<int>(i),
                            "the map is more than " + std::to_string(LevelFile::kMaxMapSide) +
                                " tiles wide; expected at most " +
                                std::to_string(LevelFile::kMaxMapSide));
        }
        if (!rows_.empty() && word.size() != rows_.front().tiles.size()) {
            const int want = static_cast<int>(rows_.front().tiles.size());
            const int have = static_cast<int>(word.size());
            return Fail(lineNo, column + std::min(want, have),
                        "this row has " + std::to_string(have) + " tiles but the first row has " +
                            std::to_string(want) + "; expected every row to have " +
                            std::to_string(want));
        }
        if (static_cast<int>(rows_.size()) >= LevelFile::kMaxMapSide)
            return Fail(lineNo, column,
                        "the map has more than " + std::to_string(LevelFile::kMaxMapSide) +
                            " rows; expected at most " + std::to_string(LevelFile::kMaxMapSide));
        rows_.push_back({word, lineNo, column});
        return true;
    }

    bool OtherLine(std::string_view line, int lineNo) {
        std::string_view body = line.substr(0, line.find('#'));
        std::vector<Token> tokens;
        for (std::size_t i = 0; i < body.size();) {
            if (IsSpace(body[i])) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < body.size() && !IsSpace(body[j])) ++j;
            tokens.push_back({body.substr(i, j - i), static_cast<int>(i) + 1});
            i = j;
        }
        if (tokens.empty()) return true;
        const Token& word = tokens.front();

        if (word.text == "map") {
            if (mapLine_ != 0)
                return Fail(lineNo, word.column,
                            "a second map; expected one map per file (the first starts at line " +
                                std::to_string(mapLine_) + ")");
            if (tokens.size() > 1)
                return Fail(lineNo, tokens[1].column,
                            "unexpected " + Quoted(tokens[1].text) +
                                " after 'map'; expected the rows on the lines that follow");
            mapLine_ = lineNo;
            inMap_ = true;
            return true;
        }
        if (word.text == "end")
            return Fail(lineNo, word.column, "'end' without a map; expected 'map' before it");
        if (word.text == "name") return NameLine(body, tokens, lineNo);
        if (word.text == "level" || word.text == "three-star-time" || word.text == "unlocked" ||
            word.text == "interactable")
            return HeaderLine(tokens, lineNo);
        if (const ItemRule* rule = FindItem(word.text)) return ItemLine(*rule, tokens, lineNo);
        return Fail(lineNo, word.column,
                    "unknown line " + Quoted(word.text) +
                        "; expected a header (level, name, three-star-time, unlocked, "
                        "interactable), 'map', or an item (coin, powerup)");
    }

    bool FirstTime(HeaderSeen& seen, const Token& word, int lineNo) {
        if (seen.line != 0)
            return Fail(lineNo, word.column,
                        "a second '" + std::string(word.text) +
                            "' line; expected it once (the first is at line " +
                            std::to_string(seen.line) + ")");
        seen.line = lineNo;
        return true;
    }

    bool NameLine(std::string_view body, const std::vector<Token>& tokens, int lineNo) {
        if (!FirstTime(name_, tokens[0], lineNo)) return false;
        if (tokens.size() < 2)
            return Fail(lineNo, tokens[0].column + 4,
                        "the name is empty; expected a short title, e.g. 'name Straight Run'");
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

    bool HeaderLine(const std::vector<Token>& tokens, int lineNo) {
        const Token& word = tokens[0];
        const std::string key(word.text);
        const bool isFlag = key == "unlocked" || key == "interactable";
        const std::string example = isFlag           ? "'" + key + " yes' or '" + key + " no'"
                                    : key == "level" ? "'level 1'"
                                                     : "'three-star-time 25'";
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
            if (value.text != "yes" && value.text != "no")
                return Fail(lineNo, value.column,
                            std::string(word.text) + " " + Quoted(value.text) +
                                " is not yes or no; expected " + example);
            (word.text == "unlocked" ? level_.unlocked : level_.isInteractable) =
                value.text == "yes";
            return true;
        }
        int n = 0;
        if (word.text == "level") {
            n = LevelNumbers::Parse(value.text);
            if (n == 0)
                return Fail(lineNo, value.column,
                            "level " + Quoted(value.text) +
                                " is not a level number; expected a whole number from 1 to " +
                                std::to_string(LevelFile::kMaxLevelNumber));
            if (expectedNumber_ > 0 && n != expectedNumber_)
                return Fail(lineNo, value.column,
                            "level " + std::to_string(n) + " in a file named " +
                                LevelFile::FileNameForLevel(expectedNumber_) + "; expected level " +
                                std::to_string(expectedNumber_));
            level_.number = n;
            return true;
        }
        if (!ParseWhole(value.text, n) || n < 1 || n > LevelFile::kMaxThreeStarTime)
            return Fail(lineNo, value.column,
                        "three-star-time " + Quoted(value.text) +
                            " is not a positive whole number of seconds; expected 1 to " +
                            std::to_string(LevelFile::kMaxThreeStarTime) +
                            ", e.g. 'three-star-time 25'");
        level_.maxTimeFor3Stars = n;
        return true;
    }

    bool ItemLine(const ItemRule& rule, const std::vector<Token>& tokens, int lineNo) {
        ListedItem item;
        item.rule = &rule;
        item.line = lineNo;
        item.column = tokens[0].column;
        for (std::size_t i = 1; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            std::size_t eq = t.text.find('=');
            if (eq == std::string_view::npos || eq == 0)
                return Fail(lineNo, t.column,
                            Quoted(t.text) + " is not a setting; expected KEY=VALUE, e.g. " +
                                std::string(rule.word) + " at=3,5");
            std::string_view key = t.text.substr(0, eq);
            std::string_view value = t.text.substr(eq + 1);
            if (key != "at")
                return Fail(lineNo, t.column,
                            "unknown setting " + Quoted(std::string(key) + "=") + " for the " +
                                std::string(rule.label) + "; expected " + std::string(rule.keys));
            if (item.hasAt) return Fail(lineNo, t.column, "at= is given twice; expected it once");
            std::size_t comma = value.find(',');
            if (comma == std::string_view::npos || !ParseInt(value.substr(0, comma), item.at.col) ||
                !ParseInt(value.substr(comma + 1), item.at.row))
                return Fail(lineNo, t.column,
                            Quoted(t.text) +
                                " is not a cell; expected at=COLUMN,ROW with whole numbers, "
                                "e.g. at=3,5");
            item.hasAt = true;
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

    // ---- Pass 2: meaning ----

    bool CheckHeader() {
        if (number_.line == 0)
            return Fail(1, 1, "no 'level' line; expected the level number, e.g. 'level 1'");
        if (name_.line == 0)
            return Fail(1, 1, "no 'name' line; expected a short title, e.g. 'name Straight Run'");
        if (threeStar_.line == 0)
            return Fail(1, 1,
                        "no 'three-star-time' line; expected the whole seconds for three stars, "
                        "e.g. 'three-star-time 25'");
        if (mapLine_ == 0)
            return Fail(1, 1, "no map; expected a line 'map', the rows of tiles, then 'end'");
        if (unlocked_.line == 0) level_.unlocked = level_.number == 1;
        return true;
    }

    bool BuildMap() {
        level_.width = static_cast<int>(rows_.front().tiles.size());
        level_.height = static_cast<int>(rows_.size());
        level_.tiles.assign(static_cast<std::size_t>(level_.width * level_.height), Tile::Empty);
        Cell start{-1, -1}, goal{-1, -1};
        for (int i = 0; i < level_.height; ++i) {
            const MapRow& row = rows_[i];
            const int r = level_.height - 1 - i;  // the last row written is row 0
            for (int c = 0; c < level_.width; ++c) {
                const char ch = row.tiles[c];
                const Cell cell{c, r};
                level_.tiles[r * level_.width + c] = TileOf(ch);
                if (ch == 'S' || ch == 'G') {
                    Cell& seen = ch == 'S' ? start : goal;
                    const char* what = ch == 'S' ? "ball start 'S'" : "goal 'G'";
                    if (seen.col >= 0)
                        return Fail(row.line, row.column + c,
                                    std::string("a second ") + what + " (the first is at line " +
                                        std::to_string(LineOf(seen)) + ", column " +
                                        std::to_string(ColumnOf(seen)) + "); expected exactly one");
                    seen = cell;
                } else if (ch == 'c' || ch == 'p') {
                    AddItem(ch == 'c' ? ItemKind::Coin : ItemKind::Powerup, cell, row.line);
                }
            }
        }
        if (start.col < 0) return Fail(mapLine_, 1, "the map has no ball start; expected one 'S'");
        if (goal.col < 0) return Fail(mapLine_, 1, "the map has no goal; expected one 'G'");
        level_.ballStart = start;
        level_.ballStartPosition = level_.CellCentre(start);
        level_.goal = goal;
        level_.goalPosition = level_.CellCentre(goal);
        return true;
    }

    void AddItem(ItemKind kind, Cell cell, int line) {
        LevelItem item;
        item.kind = kind;
        item.cell = cell;
        item.position = level_.CellCentre(cell);
        item.line = line;
        level_.items.push_back(item);
    }

    bool PlaceListedItems() {
        for (const ListedItem& li : listed_) {
            const Cell at = li.at;
            const std::string where = std::string(li.atText);
            if (!level_.Inside(at))
                return Fail(
                    li.line, li.atColumn,
                    where + " is outside the " + std::to_string(level_.width) + "×" +
                        std::to_string(level_.height) + " map; expected a column from 0 to " +
                        std::to_string(level_.width - 1) + " and a row from 0 to " +
                        std::to_string(level_.height - 1) + " (row 0 is the last row of the map)");
            const Tile tile = level_.At(at);
            if (tile != Tile::Floor)
                return Fail(li.line, li.atColumn,
                            where + " is " + TileWords(tile) +
                                "; expected a floor cell ('.') for "
                                "the " +
                                std::string(li.rule->label));
            if (at == level_.ballStart)
                return Fail(li.line, li.atColumn,
                            where + " is the ball start; expected a free floor cell for the " +
                                std::string(li.rule->label));
            for (const LevelItem& other : level_.items)
                if (other.cell == at)
                    return Fail(li.line, li.atColumn,
                                where + " already holds a " + ItemWords(other.kind) + " (line " +
                                    std::to_string(other.line) + "); expected a free floor cell");
            AddItem(li.rule->kind, at, li.line);
        }
        return true;
    }

    // Steps over floor from the ball start, for choosing respawn points on the side the
    // ball comes from.
    std::vector<int> WalkingDistances() const {
        std::vector<int> dist(level_.tiles.size(), INT_MAX);
        std::deque<Cell> queue{level_.ballStart};
        dist[level_.ballStart.row * level_.width + level_.ballStart.col] = 0;
        while (!queue.empty()) {
            const Cell c = queue.front();
            queue.pop_front();
            const int d = dist[c.row * level_.width + c.col];
            for (Cell n : {Cell{c.col - 1, c.row}, Cell{c.col + 1, c.row}, Cell{c.col, c.row - 1},
                           Cell{c.col, c.row + 1}}) {
                if (level_.At(n) != Tile::Floor) continue;
                int& dn = dist[n.row * level_.width + n.col];
                if (dn != INT_MAX) continue;
                dn = d + 1;
                queue.push_back(n);
            }
        }
        return dist;
    }

    bool PlaceHoles() {
        std::vector<int> dist;
        for (int r = level_.height - 1; r >= 0; --r) {  // file order, top row first
            for (int c = 0; c < level_.width; ++c) {
                const Cell cell{c, r};
                if (level_.At(cell) != Tile::Hole) continue;
                if (dist.empty()) dist = WalkingDistances();
                // Behind, left, right, ahead: ties go to the cell nearer the player.
                const Cell around[] = {{c, r - 1}, {c - 1, r}, {c + 1, r}, {c, r + 1}};
                const Cell* best = nullptr;
                int bestDist = INT_MAX;
                for (const Cell& n : around) {
                    if (level_.At(n) != Tile::Floor) continue;
                    const int d = dist[n.row * level_.width + n.col];
                    if (!best || d < bestDist) {
                        best = &n;
                        bestDist = d;
                    }
                }
                if (!best)
                    return Fail(LineOf(cell), ColumnOf(cell),
                                "the hole at " + CellText(cell) +
                                    " has no floor beside it for its respawn point; expected "
                                    "floor ('.', 'S', 'c' or 'p') left or right of it, in front "
                                    "of it or behind it");
                LevelHole hole;
                hole.cell = cell;
                hole.position = level_.CellCentre(cell);
                hole.respawnCell = *best;
                hole.respawnPosition = level_.CellCentre(*best);
                level_.holes.push_back(hole);
            }
        }
        return true;
    }

    bool PlaceWater() {
        std::vector<int> pool(level_.tiles.size(), -1);
        for (int r = level_.height - 1; r >= 0; --r) {  // file order, top row first
            for (int c = 0; c < level_.width; ++c) {
                if (level_.At({c, r}) != Tile::Water || pool[r * level_.width + c] >= 0) continue;
                if (level_.holes.empty())
                    return Fail(LineOf({c, r}), ColumnOf({c, r}),
                                "water but no hole in the level; expected at least one hole 'O', "
                                "whose respawn point the ball returns to after falling in water");
                const int id = level_.waterPools++;
                std::deque<Cell> queue{Cell{c, r}};
                pool[r * level_.width + c] = id;
                while (!queue.empty()) {
                    const Cell p = queue.front();
                    queue.pop_front();
                    for (Cell n : {Cell{p.col - 1, p.row}, Cell{p.col + 1, p.row},
                                   Cell{p.col, p.row - 1}, Cell{p.col, p.row + 1}}) {
                        if (level_.At(n) != Tile::Water || pool[n.row * level_.width + n.col] >= 0)
                            continue;
                        pool[n.row * level_.width + n.col] = id;
                        queue.push_back(n);
                    }
                }
            }
        }
        for (int r = level_.height - 1; r >= 0; --r)
            for (int c = 0; c < level_.width; ++c)
                if (pool[r * level_.width + c] >= 0)
                    level_.water.push_back(
                        {{c, r}, level_.CellCentre({c, r}), pool[r * level_.width + c]});
        return true;
    }

    std::string_view text_;
    int expectedNumber_ = 0;
    LevelFileResult result_;
    LevelData level_;

    HeaderSeen number_, name_, threeStar_, unlocked_, interactable_;
    int mapLine_ = 0;
    bool inMap_ = false;
    std::vector<MapRow> rows_;
    std::vector<ListedItem> listed_;
};

// The number in a name "levelNNN.txt", or 0.
int NumberInFileName(const std::string& name) {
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

LevelFileResult Parse(std::string_view text, std::string_view sourceName) {
    return Parser(text, sourceName, 0).Run();
}

LevelFileResult Load(const fs::path& path) {
    LevelFileResult result;
    result.error.file = path.string();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        result.error.message = "cannot read the file; expected a level file at this path";
        return result;
    }
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxFileBytes) {
        result.error.message = "the file is " + std::to_string(size) + " bytes; expected at most " +
                               std::to_string(kMaxFileBytes) + " (a level is a few kilobytes)";
        return result;
    }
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
    for (fs::directory_iterator it(levelsDir, ec), end; !ec && it != end; it.increment(ec)) {
        const int n = NumberInFileName(it->path().filename().string());
        if (n >= 1 && n <= kMaxLevelNumber && it->is_regular_file(ec)) numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace LevelFile
