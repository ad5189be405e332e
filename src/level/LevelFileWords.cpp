// The words of level files: tile characters, item and mechanism kinds with their settings,
// and the small text helpers every part of the parser uses for its messages.
#include <charconv>
#include <cstdio>
#include <system_error>

#include "level/LevelFileParser.h"

namespace levelparse {

// ---- Vocabulary -------------------------------------------------------------------------

bool IsTileChar(char ch) {
    // The view leaves out the literal's closing zero, so a NUL byte in a level file is refused
    // here.
    return std::string_view(".-#O~GScp").find(ch) != std::string_view::npos;
}

// '-' is accepted beside digits and slopes, although SlopeOf has no case for it and returns Flat.
bool IsHeightChar(char ch) {
    return (ch >= '0' && ch <= '9') || std::string_view("^v<>-").find(ch) != std::string_view::npos;
}

// Digits, '-' and unknown characters all come out Flat, so a wrong character has to be caught with
// IsHeightChar first.
Slope SlopeOf(char ch) {
    switch (ch) {
        case '^':
            return Slope::North;
        case 'v':
            return Slope::South;
        case '>':
            return Slope::East;
        case '<':
            return Slope::West;
        default:
            return Slope::Flat;
    }
}

// An unknown character becomes Floor without complaint, so IsTileChar has to be asked first. A new
// tile character needs an entry in both functions, or it is accepted and then read as floor.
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
    // Reached only by a value that matches no case above. With no default in the switch, a
    // compiler can warn when a new Tile lacks its words.
    return "?";
}

// "powerup" is the word matched in a file and "power-up" the label shown in messages. ItemWords
// hands labels out as plain C strings, so they must stay zero-terminated literals.
constexpr ItemRule kItems[] = {
    {"coin", ItemKind::Coin, "coin", "at=COLUMN,ROW"},
    {"powerup", ItemKind::Powerup, "power-up", "at=COLUMN,ROW"},
};

// The last text of a row only describes the settings; nothing in this table enforces them. A new
// kind that drives something, or is driven, must also be entered in DrivenKind, HasId, IsRun and
// ButtonWord as it applies.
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
    // A kind that drives nothing answers with itself, and IsButton depends on that: returning some
    // other kind from the default would turn boxes and cannons into buttons.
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
// GateButton maps to Gate, so it is a button; Box maps to Box, so it is not. Plates, trap tiles
// and the laser reset count as buttons too.
bool IsButton(MechanismKind k) {
    return DrivenKind(k) != k;
}
// These are the same five kinds DrivenKind can give for a button: drives= names its target, so
// whatever can be driven needs an id. Keep the two in step.
bool HasId(MechanismKind k) {
    return k == MechanismKind::Laser || k == MechanismKind::Gate || k == MechanismKind::Barrier ||
           k == MechanismKind::Platform || k == MechanismKind::TurnGate;
}
// The kinds whose settings include to=COLUMN,ROW. A turning gate has an id but no second cell,
// which is the one difference from HasId.
bool IsRun(MechanismKind k) {
    return k == MechanismKind::Laser || k == MechanismKind::Gate || k == MechanismKind::Barrier ||
           k == MechanismKind::Platform;
}
// The button line that opens or switches a kind, for messages.
const char* ButtonWord(MechanismKind driven) {
    // Offers the usual choice and not the full list: slow buttons, resets and trap tiles are left
    // out. The default answers for TurnGate, so the result means something only for a kind that
    // can be driven.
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

// The match is exact, case included. The pointer leads into the constant table, so it stays valid
// and must not be freed; null means no such word.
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
    // Item and mechanism words come from the tables, so a new row there is known here at once. The
    // other words are listed only here.
    return word == "map" || word == "heights" || word == "level" || word == "name" ||
           word == "three-star-time" || word == "unlocked" || word == "interactable" ||
           FindItem(word) != nullptr || FindMechanism(word) != nullptr;
}

// Returning data() drops the length, which works only because the labels are whole literals.
const char* ItemWords(ItemKind kind) {
    for (const ItemRule& rule : kItems)
        if (rule.kind == kind) return rule.label.data();
    return "item";
}

// ---- Small text helpers -----------------------------------------------------------------

bool IsSpace(char ch) {
    // A carriage return or line feed does not count as space here.
    return ch == ' ' || ch == '\t';
}

// A byte as a message shows it: 'Q', or \xC3 for what a terminal would not print plainly.
std::string Shown(char ch) {
    // Where char is signed, \xC3 would be -61 and print as FFFFFFC3; the cast keeps it at two hex
    // digits. A space is 0x20, just under the plain range, so it is shown as \x20.
    auto u = static_cast<unsigned char>(ch);
    if (u >= 0x21 && u < 0x7F) return std::string("'") + ch + "'";
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", u);
    return buf;
}

// A token as a message quotes it, cut short when long.
std::string Quoted(std::string_view text) {
    // Counted in bytes: a token of 24 is shown whole, one of 30 as its first 24 and three dots.
    constexpr std::size_t kMax = 24;
    std::string out = "'";
    out.append(text.substr(0, kMax));
    if (text.size() > kMax) out += "...";
    return out + "'";
}

// from_chars stops at the first character it cannot use, so "12x" fails only because ptr is not at
// the end, and out already holds 12 by then. Use out only after true. A leading minus is accepted,
// a plus or a space is not, and a number too large for int fails.
bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// A whole number written with digits only (no sign, no point).
bool ParseWhole(std::string_view text, int& out) {
    // Refuses the "-5" that ParseInt would take. Empty text passes this loop and is turned down by
    // ParseInt.
    for (char ch : text)
        if (ch < '0' || ch > '9') return false;
    return ParseInt(text, out);
}

// Column first, as in at=COLUMN,ROW: column 3 of row 7 reads "3,7".
std::string CellText(Cell c) {
    return std::to_string(c.col) + "," + std::to_string(c.row);
}

// The general word at the end serves a kind that has no row in the table.
const char* MechanismWords(MechanismKind kind) {
    for (const MechanismRule& rule : kMechanisms)
        if (rule.kind == kind) return rule.label.data();
    return "mechanism";
}

}  // namespace levelparse
