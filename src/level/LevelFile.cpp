// The level-file grammar in one parser: header, map, items and mechanisms with their links
// share one state (the rows, the cells taken, the ids and what drives what) that every rule
// reads, so the parser stays one class in one file rather than a class spread over several
// files with its state in a header. Longer than our other files for that reason.
#include "level/LevelFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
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

// Mechanism kinds: the settings each takes (required ones first in `keys`).
struct MechanismRule {
    std::string_view word;
    MechanismKind kind;
    std::string_view label;
    std::string_view keys;  // for "expected" texts
};

constexpr MechanismRule kMechanisms[] = {
    {"laser", MechanismKind::Laser, "laser",
     "at=COLUMN,ROW id=NAME, to=COLUMN,ROW, start=on|off, cycle=ON,OFF"},
    {"laser-button", MechanismKind::LaserButton, "laser button", "at=COLUMN,ROW drives=LASER"},
    {"laser-slow-button", MechanismKind::LaserSlowButton, "slow laser button",
     "at=COLUMN,ROW drives=LASER"},
    {"laser-reset", MechanismKind::LaserReset, "laser reset zone", "at=COLUMN,ROW drives=LASER"},
    {"gate", MechanismKind::Gate, "gate", "at=COLUMN,ROW id=NAME, to=COLUMN,ROW"},
    {"gate-button", MechanismKind::GateButton, "gate button", "at=COLUMN,ROW drives=GATE"},
    {"plate", MechanismKind::Plate, "pressure plate", "at=COLUMN,ROW drives=GATE"},
    {"plate4", MechanismKind::Plate4, "four-plate plate", "at=COLUMN,ROW drives=GATE"},
    {"box", MechanismKind::Box, "box", "at=COLUMN,ROW"},
    {"goal-lock", MechanismKind::GoalLock, "goal lock", "at=COLUMN,ROW or with=GATE"},
    {"cannon", MechanismKind::Cannon, "cannon",
     "at=COLUMN,ROW, dir=north|south|east|west, aim=yes|no, delay=S, rate=S, speed=F"},
    {"barrier", MechanismKind::Barrier, "barrier",
     "at=COLUMN,ROW id=NAME, to=COLUMN,ROW, start=on|off"},
    {"barrier-switch", MechanismKind::BarrierSwitch, "barrier switch",
     "at=COLUMN,ROW drives=BARRIER"},
    {"trap-tile", MechanismKind::TrapTile, "trap tile", "at=COLUMN,ROW drives=BARRIER"},
    {"safe-tile", MechanismKind::SafeTile, "safe tile", "at=COLUMN,ROW"},
    {"platform", MechanismKind::Platform, "platform",
     "at=COLUMN,ROW id=NAME to=COLUMN,ROW, speed=UNITS, pause=S, start=auto|button"},
    {"mover-button", MechanismKind::MoverButton, "mover button", "at=COLUMN,ROW drives=PLATFORM"},
    {"turn-gate", MechanismKind::TurnGate, "turning gate", "at=COLUMN,ROW id=NAME, time=S"},
    {"turn-button", MechanismKind::TurnButton, "turn button", "at=COLUMN,ROW drives=TURNGATE"},
};

// What a button may drive, and which driven things need one.
MechanismKind DrivenKind(MechanismKind button) {
    switch (button) {
        case MechanismKind::LaserButton:
        case MechanismKind::LaserSlowButton:
        case MechanismKind::LaserReset:
            return MechanismKind::Laser;
        case MechanismKind::GateButton:
        case MechanismKind::Plate:
        case MechanismKind::Plate4:
            return MechanismKind::Gate;
        case MechanismKind::BarrierSwitch:
        case MechanismKind::TrapTile:
            return MechanismKind::Barrier;
        case MechanismKind::MoverButton:
            return MechanismKind::Platform;
        case MechanismKind::TurnButton:
            return MechanismKind::TurnGate;
        default:
            return button;  // drives nothing
    }
}
bool IsButton(MechanismKind k) {
    return DrivenKind(k) != k;
}
bool HasId(MechanismKind k) {
    return k == MechanismKind::Laser || k == MechanismKind::Gate || k == MechanismKind::Barrier ||
           k == MechanismKind::Platform || k == MechanismKind::TurnGate;
}
bool IsRun(MechanismKind k) {
    return k == MechanismKind::Laser || k == MechanismKind::Gate || k == MechanismKind::Barrier ||
           k == MechanismKind::Platform;
}
// The button line that opens or switches a kind, for messages.
const char* ButtonWord(MechanismKind driven) {
    switch (driven) {
        case MechanismKind::Laser:
            return "laser-button";
        case MechanismKind::Gate:
            return "gate-button, plate or plate4";
        case MechanismKind::Barrier:
            return "barrier-switch";
        case MechanismKind::Platform:
            return "mover-button";
        default:
            return "turn-button";
    }
}

const MechanismRule* FindMechanism(std::string_view word) {
    for (const MechanismRule& rule : kMechanisms)
        if (rule.word == word) return &rule;
    return nullptr;
}

const ItemRule* FindItem(std::string_view word) {
    for (const ItemRule& rule : kItems)
        if (rule.word == word) return &rule;
    return nullptr;
}

// Words that begin a line outside the map.
bool IsLineWord(std::string_view word) {
    return word == "map" || word == "level" || word == "name" || word == "three-star-time" ||
           word == "unlocked" || word == "interactable" || FindItem(word) != nullptr ||
           FindMechanism(word) != nullptr;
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

struct Setting {
    std::string_view key, value;
    int column = 0;
};

struct ListedMechanism {
    const MechanismRule* rule = nullptr;
    int line = 0;
    int column = 0;
    std::vector<Setting> settings;
    const Setting* Find(std::string_view key) const {
        for (const Setting& st : settings)
            if (st.key == key) return &st;
        return nullptr;
    }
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
            PlaceWater() && PlaceMechanisms()) {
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
        if (const MechanismRule* rule = FindMechanism(word.text))
            return MechanismLine(*rule, tokens, lineNo);
        return Fail(lineNo, word.column,
                    "unknown line " + Quoted(word.text) +
                        "; expected a header (level, name, three-star-time, unlocked, "
                        "interactable), 'map', or an item (coin, powerup, laser, laser-button, "
                        "gate, gate-button, plate, plate4, box, goal-lock, cannon, barrier, "
                        "barrier-switch, trap-tile, safe-tile, platform, mover-button, turn-gate, "
                        "turn-button, laser-slow-button, laser-reset)");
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

    // A KEY=VALUE token; false (with the fault) when it is not one or its key is not allowed.
    bool SplitSetting(const Token& t, std::string_view word, std::string_view label,
                      std::string_view keys, bool allowed(std::string_view, std::string_view),
                      int lineNo, std::string_view& key, std::string_view& value) {
        const std::size_t eq = t.text.find('=');
        if (eq == std::string_view::npos || eq == 0)
            return Fail(lineNo, t.column,
                        Quoted(t.text) + " is not a setting; expected KEY=VALUE, e.g. " +
                            std::string(word) + " at=3,5");
        key = t.text.substr(0, eq);
        value = t.text.substr(eq + 1);
        if (!allowed(keys, key))
            return Fail(lineNo, t.column,
                        "unknown setting " + Quoted(std::string(key) + "=") + " for the " +
                            std::string(label) + "; expected " + std::string(keys));
        return true;
    }

    static bool OnlyAt(std::string_view, std::string_view key) { return key == "at"; }

    bool ItemLine(const ItemRule& rule, const std::vector<Token>& tokens, int lineNo) {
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

    bool MechanismLine(const MechanismRule& rule, const std::vector<Token>& tokens, int lineNo) {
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
                return Fail(lineNo, t.column,
                            std::string(key) + "= is given twice; expected it once");
            m.settings.push_back({key, value, t.column});
        }
        listedMechanisms_.push_back(std::move(m));
        return true;
    }

    // Whether `keys` (a rule's "expected" text) names key=.
    static bool KeyAllowed(std::string_view keys, std::string_view key) {
        const std::string want = std::string(key) + "=";
        for (std::size_t i = keys.find(want); i != std::string_view::npos;
             i = keys.find(want, i + 1))
            if (i == 0 || keys[i - 1] == ' ') return true;
        return false;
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

    // ---- Mechanisms ----

    bool ParseCell(const ListedMechanism& m, const Setting& st, Cell& out) {
        std::size_t comma = st.value.find(',');
        if (comma == std::string_view::npos || !ParseInt(st.value.substr(0, comma), out.col) ||
            !ParseInt(st.value.substr(comma + 1), out.row))
            return Fail(m.line, st.column,
                        Quoted(std::string(st.key) + "=" + std::string(st.value)) +
                            " is not a cell; expected " + std::string(st.key) +
                            "=COLUMN,ROW with whole numbers, e.g. " + std::string(st.key) + "=3,5");
        if (!level_.Inside(out))
            return Fail(m.line, st.column,
                        std::string(st.key) + "=" + CellText(out) + " is outside the " +
                            std::to_string(level_.width) + "×" + std::to_string(level_.height) +
                            " board; expected a column from 0 to " +
                            std::to_string(level_.width - 1) + " and a row from 0 to " +
                            std::to_string(level_.height - 1) +
                            " (row 0 is the last row of the map)");
        return true;
    }

    bool ParseNumber(const ListedMechanism& m, const Setting& st, float lo, float hi, float& out) {
        char* end = nullptr;
        const std::string text(st.value);
        const double v = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !(v >= lo && v <= hi))
            return Fail(m.line, st.column,
                        Quoted(std::string(st.key) + "=" + text) + " is not a number from " +
                            Trim(lo) + " to " + Trim(hi) + "; expected e.g. " +
                            std::string(st.key) + "=" + Trim(lo + (hi - lo) * 0.1f));
        out = static_cast<float>(v);
        return true;
    }

    static std::string Trim(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        return buf;
    }

    // What already stands on a cell, for "expected a free floor cell" messages; empty if free.
    std::string Occupant(Cell c, int skip) const {
        if (level_.At(c) != Tile::Floor) return TileWords(level_.At(c));
        if (c == level_.ballStart) return "the ball start";
        for (const LevelItem& item : level_.items)
            if (item.cell == c) return std::string("a ") + ItemWords(item.kind);
        for (int i = 0; i < static_cast<int>(level_.mechanisms.size()); ++i) {
            if (i == skip) continue;
            const LevelMechanism& o = level_.mechanisms[i];
            if (o.cell == c && o.cells.empty())
                return "a mechanism (line " + std::to_string(o.line) + ")";
            for (Cell f : o.cells)
                if (f == c) return "the " + o.id + " fence (line " + std::to_string(o.line) + ")";
        }
        return {};
    }

    bool Flag(const ListedMechanism& m, std::string_view key, std::string_view yes,
              std::string_view no, bool& out) {
        const Setting* st = m.Find(key);
        if (!st) return true;
        if (st->value != yes && st->value != no)
            return Fail(m.line, st->column,
                        std::string(key) + "=" + std::string(st->value) + " is not " +
                            std::string(yes) + " or " + std::string(no) + "; expected " +
                            std::string(key) + "=" + std::string(yes) + " or " + std::string(key) +
                            "=" + std::string(no));
        out = st->value == yes;
        return true;
    }

    bool ParseRun(const ListedMechanism& m, LevelMechanism& out) {
        const std::string label(m.rule->label);
        if (const Setting* to = m.Find("to"))
            if (!ParseCell(m, *to, out.to)) return false;
        if (out.to.col != out.cell.col && out.to.row != out.cell.row)
            return Fail(m.line, m.Find("to")->column,
                        "the " + label + " runs from " + CellText(out.cell) + " to " +
                            CellText(out.to) +
                            "; expected a straight line (the same column or row)");
        const int dc = (out.to.col > out.cell.col) - (out.to.col < out.cell.col);
        const int dr = (out.to.row > out.cell.row) - (out.to.row < out.cell.row);
        out.dir = {dc, dr};
        for (Cell c = out.cell;; c = {c.col + dc, c.row + dr}) {
            out.cells.push_back(c);
            if (c == out.to) break;
        }
        out.position = (level_.CellCentre(out.cell) + level_.CellCentre(out.to)) * 0.5f;
        return true;
    }

    bool ParseKindSettings(const ListedMechanism& m, LevelMechanism& out) {
        switch (out.kind) {
            case MechanismKind::Laser:
            case MechanismKind::Barrier:
                if (!Flag(m, "start", "on", "off", out.startsOn)) return false;
                if (const Setting* st = m.Find("cycle")) {
                    const std::size_t comma = st->value.find(',');
                    Setting on = *st, off = *st;
                    on.key = "cycle";
                    on.value = st->value.substr(0, comma);
                    off.value = comma == std::string_view::npos ? std::string_view()
                                                                : st->value.substr(comma + 1);
                    if (!ParseNumber(m, on, 0.2f, 60.0f, out.onSeconds) ||
                        !ParseNumber(m, off, 0.2f, 60.0f, out.offSeconds))
                        return Fail(m.line, st->column,
                                    "cycle=" + std::string(st->value) +
                                        " is not two numbers of seconds; expected "
                                        "cycle=ON,OFF with each from 0.2 to 60, e.g. cycle=2,1.5");
                }
                return true;
            case MechanismKind::Platform: {
                if (!m.Find("to"))
                    return Fail(m.line, m.column,
                                "the platform has no to=; expected the cell where it turns back");
                bool button = false;
                if (!Flag(m, "start", "button", "auto", button)) return false;
                out.autoStart = !button;
                out.speed = 1.0f;
                if (const Setting* st = m.Find("speed"))
                    if (!ParseNumber(m, *st, 0.2f, 10.0f, out.speed)) return false;
                if (const Setting* st = m.Find("pause"))
                    if (!ParseNumber(m, *st, 0.0f, 30.0f, out.pause)) return false;
                return true;
            }
            case MechanismKind::TurnGate:
                if (const Setting* st = m.Find("time"))
                    if (!ParseNumber(m, *st, 0.1f, 10.0f, out.turnSeconds)) return false;
                return true;
            case MechanismKind::Cannon:
                return ParseCannon(m, out);
            default:
                return true;
        }
    }

    bool PlaceMechanisms() {
        for (const ListedMechanism& m : listedMechanisms_) {
            LevelMechanism out;
            out.kind = m.rule->kind;
            out.line = m.line;
            const std::string label(m.rule->label);
            const Setting* at = m.Find("at");
            const Setting* with = m.Find("with");
            if (out.kind == MechanismKind::GoalLock && with) {
                // A lid that opens with a gate: it needs no button of its own.
                if (at)
                    return Fail(m.line, at->column,
                                "the goal lock has both at= and with=; expected at= for a lock "
                                "with its own button, or with=GATE for one that opens with a gate");
                out.drives = std::string(with->value);
                out.cell = level_.goal;
                out.to = out.cell;
                out.position = level_.goalPosition;
                level_.mechanisms.push_back(std::move(out));
                continue;
            }
            if (!at)
                return Fail(m.line, m.column,
                            "the " + label + " has no at=; expected " + std::string(m.rule->keys));
            if (!ParseCell(m, *at, out.cell)) return false;
            out.to = out.cell;
            out.position = level_.CellCentre(out.cell);
            if (HasId(out.kind)) {
                const Setting* id = m.Find("id");
                if (!id || id->value.empty())
                    return Fail(m.line, m.column,
                                "the " + label +
                                    " has no id=; expected a name its button drives, e.g. id=A");
                for (const LevelMechanism& o : level_.mechanisms)
                    if (o.id == id->value)
                        return Fail(m.line, id->column,
                                    "id=" + std::string(id->value) + " is taken (line " +
                                        std::to_string(o.line) + "); expected a new name");
                out.id = std::string(id->value);
            }
            if (IsRun(out.kind) && !ParseRun(m, out)) return false;
            if (!ParseKindSettings(m, out)) return false;
            if (IsButton(out.kind)) {
                const Setting* drives = m.Find("drives");
                if (!drives || drives->value.empty())
                    return Fail(m.line, m.column,
                                "the " + label + " drives nothing; expected drives=NAME, the id " +
                                    "of the " + MechanismWords(DrivenKind(out.kind)) +
                                    " it switches");
                out.drives = std::string(drives->value);
            }
            if (out.kind == MechanismKind::Cannon) {
                const Tile t = level_.At(out.cell);
                if (t != Tile::Floor && t != Tile::Wall)
                    return Fail(m.line, at->column,
                                "the cannon at " + CellText(out.cell) + " stands on " +
                                    TileWords(t) +
                                    "; expected a floor ('.') or wall ('#') cell of the board");
            }
            level_.mechanisms.push_back(std::move(out));
        }
        return PlaceCells() && LinkButtons();
    }

    // Every mechanism on free floor; a platform's run over open space ('-'), with floor
    // before and after it to get on and off.
    bool PlaceCells() {
        for (int i = 0; i < static_cast<int>(level_.mechanisms.size()); ++i) {
            const LevelMechanism& mm = level_.mechanisms[i];
            if (mm.kind == MechanismKind::GoalLock && !mm.drives.empty()) continue;
            if (mm.kind == MechanismKind::Cannon) {
                for (int j = 0; j < i; ++j)
                    if (level_.mechanisms[j].kind == MechanismKind::Cannon &&
                        level_.mechanisms[j].cell == mm.cell)
                        return Fail(mm.line, 1,
                                    "a second cannon at " + CellText(mm.cell) + " (line " +
                                        std::to_string(level_.mechanisms[j].line) +
                                        "); expected one cannon a cell");
                continue;
            }
            if (mm.kind == MechanismKind::Platform) {
                if (mm.cell == mm.to)
                    return Fail(
                        mm.line, 1,
                        "the platform from " + CellText(mm.cell) + " to " + CellText(mm.to) +
                            " goes nowhere; expected to= another cell of its column or row");
                for (Cell c : mm.cells)
                    if (level_.At(c) != Tile::Empty)
                        return Fail(mm.line, 1,
                                    CellText(c) + " is " + TileWords(level_.At(c)) +
                                        "; expected open space ('-') under the platform's way");
                const Cell before{mm.cell.col - mm.dir.col, mm.cell.row - mm.dir.row};
                const Cell after{mm.to.col + mm.dir.col, mm.to.row + mm.dir.row};
                for (Cell c : {before, after})
                    if (level_.At(c) != Tile::Floor)
                        return Fail(mm.line, 1,
                                    "the platform from " + CellText(mm.cell) + " to " +
                                        CellText(mm.to) + " has no floor at " + CellText(c) +
                                        "; expected floor ('.') before and after its way, to "
                                        "get on and off");
                continue;
            }
            const std::vector<Cell> cells =
                mm.cells.empty() ? std::vector<Cell>{mm.cell} : mm.cells;
            for (Cell c : cells) {
                const std::string taken = Occupant(c, i);
                if (!taken.empty())
                    return Fail(mm.line, 1,
                                CellText(c) + " is " + taken + "; expected free floor ('.') for " +
                                    "the " + MechanismWords(mm.kind));
            }
        }
        return true;
    }

    // Each button drives a mechanism of its kind; each one that needs a button has one.
    bool LinkButtons() {
        const int n = static_cast<int>(level_.mechanisms.size());
        for (LevelMechanism& mm : level_.mechanisms) {
            if (mm.drives.empty()) continue;
            const MechanismKind want =
                mm.kind == MechanismKind::GoalLock ? MechanismKind::Gate : DrivenKind(mm.kind);
            for (int j = 0; j < n; ++j)
                if (level_.mechanisms[j].id == mm.drives && level_.mechanisms[j].kind == want)
                    mm.target = j;
            if (mm.target < 0)
                return Fail(mm.line, 1,
                            "the " + std::string(MechanismWords(mm.kind)) + " drives '" +
                                mm.drives + "', which is not a " + MechanismWords(want) +
                                " of this level; expected the id of a " + MechanismWords(want));
        }
        for (int j = 0; j < n; ++j) {
            const LevelMechanism& driven = level_.mechanisms[j];
            if (driven.id.empty()) continue;
            int drivers = 0, plates4 = 0, toggles = 0, gateButtons = 0;
            for (LevelMechanism& b : level_.mechanisms) {
                if (b.target != j) continue;
                if (b.kind == MechanismKind::GateButton) ++gateButtons;
                if (b.kind == MechanismKind::GoalLock) continue;
                ++drivers;
                if (b.kind == MechanismKind::Plate4) b.order = ++plates4;
                if (b.kind == MechanismKind::LaserButton) ++toggles;
            }
            const bool needsOne =
                !(driven.kind == MechanismKind::Laser && driven.onSeconds > 0.0f) &&
                !(driven.kind == MechanismKind::Platform && driven.autoStart);
            if (needsOne && drivers == 0)
                return Fail(driven.line, 1,
                            "no button drives the " + std::string(MechanismWords(driven.kind)) +
                                " " + driven.id + "; expected a " + ButtonWord(driven.kind) +
                                " line with drives=" + driven.id);
            for (const LevelMechanism& b : level_.mechanisms)
                if (b.target == j && b.kind == MechanismKind::GoalLock && gateButtons == 0)
                    return Fail(b.line, 1,
                                "the goal lock opens with the gate " + driven.id +
                                    ", which has no gate-button; expected a gate-button line with "
                                    "drives=" +
                                    driven.id);
            int switches = 0;
            for (const LevelMechanism& b : level_.mechanisms)
                switches += b.target == j && b.kind == MechanismKind::BarrierSwitch ? 1 : 0;
            if (driven.kind == MechanismKind::Barrier && switches == 0)
                return Fail(driven.line, 1,
                            "no barrier-switch drives the barrier " + driven.id +
                                "; expected a barrier-switch line with drives=" + driven.id +
                                " (trap tiles only turn it back on)");
            if (plates4 != 0 && plates4 != 4)
                return Fail(driven.line, 1,
                            "the gate " + driven.id + " has " + std::to_string(plates4) +
                                " plate4 lines; expected four plates for a four-plate gate");
            for (const LevelMechanism& b : level_.mechanisms)
                if (b.target == j && b.kind == MechanismKind::LaserReset && toggles == 0)
                    return Fail(b.line, 1,
                                "the laser reset zone drives " + driven.id +
                                    ", which has no laser-button; expected a laser-button line "
                                    "with drives=" +
                                    driven.id + " for the zone to bring back");
        }
        int locks = 0;
        for (const LevelMechanism& mm : level_.mechanisms)
            if (mm.kind == MechanismKind::GoalLock && ++locks > 1)
                return Fail(mm.line, 1,
                            "a second goal-lock; expected one button for the level's one goal");
        return true;
    }

    bool ParseCannon(const ListedMechanism& m, LevelMechanism& out) {
        if (const Setting* st = m.Find("dir")) {
            if (st->value == "north")
                out.dir = {0, 1};
            else if (st->value == "south")
                out.dir = {0, -1};
            else if (st->value == "east")
                out.dir = {1, 0};
            else if (st->value == "west")
                out.dir = {-1, 0};
            else
                return Fail(m.line, st->column,
                            "dir=" + std::string(st->value) +
                                " is not a direction; expected north (up the screen), south, "
                                "east (right) or west");
        }
        if (const Setting* st = m.Find("aim")) {
            if (st->value != "yes" && st->value != "no")
                return Fail(m.line, st->column,
                            "aim=" + std::string(st->value) +
                                " is not yes or no; expected aim=yes or aim=no");
            out.aim = st->value == "yes";
        }
        if (const Setting* st = m.Find("delay"))
            if (!ParseNumber(m, *st, 0.0f, 60.0f, out.delay)) return false;
        if (const Setting* st = m.Find("rate"))
            if (!ParseNumber(m, *st, 0.2f, 60.0f, out.rate)) return false;
        if (const Setting* st = m.Find("speed"))
            if (!ParseNumber(m, *st, 1.0f, 1000.0f, out.speed)) return false;
        return true;
    }

    static const char* MechanismWords(MechanismKind kind) {
        for (const MechanismRule& rule : kMechanisms)
            if (rule.kind == kind) return rule.label.data();
        return "mechanism";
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
    std::vector<ListedMechanism> listedMechanisms_;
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
