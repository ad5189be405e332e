/*
 * Turns catalogue text into a list of BallType values, or into a single error with an empty list.
 * Load reads the text and hands it to Parse, which splits it into "ball" records and has ParseBall
 * check each one on its own. Parse itself then applies the rules that need the balls before it:
 * unique names, the limit on their number, a free first ball, and the index. Shipped keeps the
 * result for the game's own file.
 */
#include "shop/BallCatalogue.h"

#include <charconv>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/core/Paths.h"
#include "settings/DataLine.h"
#include "shop/BallSkins.h"

namespace BallCatalogue {
namespace {

// The price and multiplier messages are built from these limits, but the slowmo message spells out
// its 60, so change that text together with kMaxSlowMotion.
constexpr int kMaxPrice = 1000000;
constexpr int kMaxMultiplier = 100;
constexpr float kMaxSlowMotion = 60.0f;

struct Fault {
    int line;
    std::string message;
};

// The whole text must be the number: "12" gives 12, while "12x" stops at the x and is refused, as
// are "+5", a leading space and a value too large for int. After a refusal out may still have been
// written.
bool ParseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

std::string PatternList() {
    std::string out;
    for (const auto& p : BallSkins::Patterns())
        out += (out.empty() ? "" : ", ") + std::string(p.name);
    return out;
}

// On false, message says what was wrong and ball may be half filled; Parse throws it away.
bool ParseBall(std::string_view rest, BallType& ball, std::string& message) {
    DataLine::Pairs pairs;
    if (!DataLine::SplitPairs(rest, pairs, message)) return false;
    std::map<std::string, std::string> values;
    for (auto& [k, v] : pairs) {
        static const std::set<std::string> known = {"name",  "look",       "colors",
                                                    "price", "multiplier", "slowmo"};
        if (!known.count(k)) {
            message =
                "unknown key '" + k + "'; expected name, look, colors, price, multiplier, slowmo";
            return false;
        }
        // Checked before storing, since the assignment below would quietly replace the first
        // value.
        if (values.count(k)) {
            message = k + " given twice";
            return false;
        }
        values[k] = v;
    }
    // colors is left out here because the look decides whether it is needed. Once this loop has
    // passed, looking up the required keys below cannot create blank entries.
    for (const char* required : {"name", "look", "price", "multiplier", "slowmo"})
        if (!values.count(required)) {
            message = std::string("missing ") + required;
            return false;
        }

    ball.name = values["name"];
    if (ball.name.empty() || ball.name.size() > 24) {
        message = "name '" + ball.name + "'; expected 1 to 24 characters";
        return false;
    }
    const BallSkins::PatternInfo* pattern = BallSkins::FindPattern(values["look"]);
    if (!pattern) {
        message = "unknown look '" + values["look"] + "'; expected one of " + PatternList();
        return false;
    }
    ball.look.pattern = std::string(pattern->name);
    ball.look.colors.clear();
    // Splits at commas: "#2476e8,#eb4040" gives two colours. Without the key the list stays empty
    // and the count check below judges it as 0.
    if (values.count("colors")) {
        std::stringstream list(values["colors"]);
        std::string hex;
        while (std::getline(list, hex, ',')) {
            vx::Color c;
            if (!vx::Color::TryParseHex(hex, c)) {
                message = "colour '" + hex + "'; expected #RRGGBB";
                return false;
            }
            ball.look.colors.push_back(c);
        }
    }
    const int n = static_cast<int>(ball.look.colors.size());
    if (n < pattern->minColors || n > pattern->maxColors) {
        message =
            "look " + ball.look.pattern + " takes " + std::to_string(pattern->minColors) +
            (pattern->maxColors != pattern->minColors ? " to " + std::to_string(pattern->maxColors)
                                                      : std::string()) +
            " colours, got " + std::to_string(n);
        return false;
    }
    // The parse comes first in the condition, so the range tests see only a number that was really
    // read.
    if (!ParseInt(values["price"], ball.price) || ball.price < 0 || ball.price > kMaxPrice) {
        message = "price '" + values["price"] + "'; expected a whole number 0 to " +
                  std::to_string(kMaxPrice);
        return false;
    }
    if (!ParseInt(values["multiplier"], ball.multiplier) || ball.multiplier < 1 ||
        ball.multiplier > kMaxMultiplier) {
        message = "multiplier '" + values["multiplier"] + "'; expected a whole number 1 to " +
                  std::to_string(kMaxMultiplier);
        return false;
    }
    if (!DataLine::ParseDecimal(values["slowmo"], ball.slowDownTimeOut) ||
        ball.slowDownTimeOut > kMaxSlowMotion) {
        message = "slowmo '" + values["slowmo"] + "'; expected seconds 0 to 60 in plain decimal";
        return false;
    }
    return true;
}

}  // namespace

BallCatalogueResult Parse(std::string_view text, std::string_view sourceName) {
    BallCatalogueResult result;
    // Clears the balls read so far, so a caller never gets part of a catalogue together with an
    // error.
    auto fail = [&](int line, const std::string& message) {
        result.balls.clear();
        result.error = std::string(sourceName) + ":" + std::to_string(line) + ": " + message;
        return result;
    };
    std::set<std::string> names;
    const DataLine::Records split = DataLine::Split(text, "ball");
    for (const DataLine::Record& record : split.records) {
        const int lineNo = record.line;
        BallType ball;
        std::string message;
        if (!ParseBall(record.rest, ball, message)) return fail(lineNo, message);
        if (!names.insert(ball.name).second)
            return fail(lineNo, "a second ball named '" + ball.name + "'; names are unique");
        // Tested before the ball is added, so a full list refuses the next one.
        // BallPurchaseManager::Owns wraps the index at 64, and a ball past that would share an
        // earlier ball's ownership bit.
        if (static_cast<int>(result.balls.size()) >= kMaxBalls)
            return fail(lineNo, "ball " + std::to_string(kMaxBalls + 1) + "; at most " +
                                    std::to_string(kMaxBalls) + " balls fit the ownership mask");
        if (result.balls.empty() && ball.price != 0)
            return fail(lineNo, "the first ball costs " + std::to_string(ball.price) +
                                    "; expected 0, every game starts owning it");
        // The index is the position in the file and also the ball's bit in the ownership mask, so
        // reordering lines changes which balls a saved mask stands for.
        ball.index = static_cast<int>(result.balls.size());
        result.balls.push_back(std::move(ball));
    }
    // Looked at only after the split records, so a fault inside one of those is reported first.
    if (split.badLine)
        return fail(split.badLine,
                    "expected a line 'ball name=... look=... price=... multiplier=... slowmo=...'");
    const int lineNo = split.lines;
    if (result.balls.empty()) return fail(lineNo, "no ball; expected at least one 'ball' line");
    return result;
}

// Errors carry the bare file name without its folder; a file that cannot be read has no line
// number to give.
BallCatalogueResult Load(const std::filesystem::path& path) {
    std::string text;
    if (!DataLine::ReadFile(path, text)) {
        BallCatalogueResult result;
        result.error = path.filename().string() + ": cannot be read";
        return result;
    }
    return Parse(text, path.filename().string());
}

std::filesystem::path ShippedPath() {
    return vx::Paths::DataDir() / "balls.txt";
}

// The static is filled on the first call and a failed load is kept as well, so a file changed
// while the game runs is not noticed.
const BallCatalogueResult& Shipped() {
    static const BallCatalogueResult result = Load(ShippedPath());
    return result;
}

}  // namespace BallCatalogue
