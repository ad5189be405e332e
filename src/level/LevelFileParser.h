#pragma once
// The level-file parser, shared by its parts: LevelFile.cpp reads the lines (header, map,
// item lines), LevelFileBoard.cpp gives the map its meaning (start, goal, items, holes, water)
// and LevelFileMechanisms.cpp places and links the mechanisms. LevelFileWords.cpp holds the
// vocabulary. Only these files include it.
#include <string>
#include <string_view>
#include <vector>

#include "level/LevelFile.h"

namespace levelparse {

// ---- Vocabulary -------------------------------------------------------------------------

inline constexpr const char* kTileList =
    "'.' floor, '-' nothing, '#' wall, 'O' hole, '~' water, 'G' goal, 'S' ball start, "
    "'c' coin, 'p' power-up";

bool IsTileChar(char ch);

// The heights block: a floor level or a ramp rising towards the side its arrow points to.
inline constexpr const char* kHeightList =
    "a floor level from '0' to '9', a ramp rising up the screen '^', down 'v', right '>' or "
    "left '<', or '-' where the map has nothing";
bool IsHeightChar(char ch);
// The slope of a ramp character, Flat for the rest.
Slope SlopeOf(char ch);
Tile TileOf(char ch);
const char* TileWords(Tile t);

// Item kinds and the settings each takes. A new mechanism adds a row to its table, its keys,
// and the typed fields of LevelItem they fill.
struct ItemRule {
    std::string_view word;  // first word of an item line
    ItemKind kind;
    std::string_view label;  // in messages
    std::string_view keys;   // accepted settings, for "expected" texts
};

// Mechanism kinds: the settings each takes (required ones first in `keys`).
struct MechanismRule {
    std::string_view word;
    MechanismKind kind;
    std::string_view label;
    std::string_view keys;  // for "expected" texts
};

// What a button may drive (a kind that drives nothing gives itself back).
MechanismKind DrivenKind(MechanismKind button);
bool IsButton(MechanismKind k);
bool HasId(MechanismKind k);
bool IsRun(MechanismKind k);
// The button line that opens or switches a kind, for messages.
const char* ButtonWord(MechanismKind driven);
const MechanismRule* FindMechanism(std::string_view word);
const ItemRule* FindItem(std::string_view word);
// Words that begin a line outside the map.
bool IsLineWord(std::string_view word);
const char* ItemWords(ItemKind kind);
const char* MechanismWords(MechanismKind kind);

// ---- Small text helpers -----------------------------------------------------------------

bool IsSpace(char ch);
// A byte as a message shows it: 'Q', or \xC3 for what a terminal would not print plainly.
std::string Shown(char ch);
// A token as a message quotes it, cut short when long.
std::string Quoted(std::string_view text);
bool ParseInt(std::string_view text, int& out);
// A whole number written with digits only (no sign, no point).
bool ParseWhole(std::string_view text, int& out);
std::string CellText(Cell c);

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

struct BlockSeen {
    int startLine = 0;  // of its opening word
    const char* what = "";
};

class Parser {
public:
    Parser(std::string_view text, std::string_view source, int expectedNumber)
        : text_(text), expectedNumber_(expectedNumber) {
        result_.error.file = std::string(source);
        level_.source = std::string(source);
    }
    LevelFileResult Run();

private:
    bool Fail(int line, int column, std::string message);
    // Where a map cell was written.
    int LineOf(Cell c) const { return rows_[level_.height - 1 - c.row].line; }
    int ColumnOf(Cell c) const { return rows_[level_.height - 1 - c.row].column + c.col; }
    bool ReadLines();
    // Words of a block's messages.
    struct Block {
        const char* what;     // "the map"
        const char* opener;   // "map"
        const char* unit;     // "tiles"
        const char* row;      // "a row of tiles"
        const char* rowName;  // "the map row"
    };
    static const Block kMapBlock, kHeightsBlock;
    bool BlockLine(std::string_view line, int lineNo);
    bool OtherLine(std::string_view line, int lineNo);
    bool FirstTime(HeaderSeen& seen, const Token& word, int lineNo);
    bool NameLine(std::string_view body, const std::vector<Token>& tokens, int lineNo);
    bool HeaderLine(const std::vector<Token>& tokens, int lineNo);
    // A KEY=VALUE token; false (with the fault) when it is not one or its key is not allowed.
    bool SplitSetting(const Token& t, std::string_view word, std::string_view label,
                      std::string_view keys, bool allowed(std::string_view, std::string_view),
                      int lineNo, std::string_view& key, std::string_view& value);
    static bool OnlyAt(std::string_view, std::string_view key) { return key == "at"; }
    bool ItemLine(const ItemRule& rule, const std::vector<Token>& tokens, int lineNo);
    bool MechanismLine(const MechanismRule& rule, const std::vector<Token>& tokens, int lineNo);
    // Whether `keys` (a rule's "expected" text) names key=.
    static bool KeyAllowed(std::string_view keys, std::string_view key);
    bool CheckHeader();
    bool BuildMap();
    // Levels and ramps from the heights block; every ramp joins ground below and above it.
    bool ShapeBoard();
    bool ResolveRamp(Cell cell);
    // Where a cell's height was written.
    int HeightLineOf(Cell c) const { return heightRows_[level_.height - 1 - c.row].line; }
    int HeightColumnOf(Cell c) const {
        return heightRows_[level_.height - 1 - c.row].column + c.col;
    }
    // Mechanisms stand on flat floor, a run of them on one level.
    bool CheckMechanismGround(const LevelMechanism& mm);
    void AddItem(ItemKind kind, Cell cell, int line);
    bool PlaceListedItems();
    // Steps over floor from the ball start, for choosing respawn points on the side the
    // ball comes from.
    std::vector<int> WalkingDistances() const;
    bool PlaceHoles();
    bool PlaceWater();
    bool ParseCell(const ListedMechanism& m, const Setting& st, Cell& out);
    bool ParseNumber(const ListedMechanism& m, const Setting& st, float lo, float hi, float& out);
    static std::string Trim(float v);
    // What already stands on a cell, for "expected a free floor cell" messages; empty if free.
    std::string Occupant(Cell c, int skip) const;
    bool Flag(const ListedMechanism& m, std::string_view key, std::string_view yes,
              std::string_view no, bool& out);
    bool ParseRun(const ListedMechanism& m, LevelMechanism& out);
    bool ParseKindSettings(const ListedMechanism& m, LevelMechanism& out);
    bool PlaceMechanisms();
    // Every mechanism on free floor; a platform's run over open space ('-'), with floor
    // before and after it to get on and off.
    bool PlaceCells();
    // Each button drives a mechanism of its kind; each one that needs a button has one.
    bool LinkButtons();
    bool ParseCannon(const ListedMechanism& m, LevelMechanism& out);

    std::string_view text_;
    int expectedNumber_ = 0;
    LevelFileResult result_;
    LevelData level_;

    HeaderSeen number_, name_, threeStar_, unlocked_, interactable_;
    BlockSeen map_, heights_;
    BlockSeen* block_ = nullptr;  // the block being read
    std::vector<MapRow> rows_;
    std::vector<MapRow> heightRows_;
    std::vector<ListedItem> listed_;
    std::vector<ListedMechanism> listedMechanisms_;
};

}  // namespace levelparse
