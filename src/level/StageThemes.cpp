/*
 * Turns a text of theme records into one StageTheme for each stage and picks the one a level is
 * drawn with. Load reads a file and hands its text to Parse, which runs the records through
 * ParseTheme into the slots of their stages and gives up at the first problem. Shipped keeps the
 * outcome of its one load, good or bad, for the rest of the run. ForLevel answers from it, or with
 * a built-in look when it holds an error.
 */
#include "level/StageThemes.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "settings/DataLine.h"

namespace StageThemes {
namespace {

// Each key is both allowed and required, so a key added here makes theme lines without it fail.
// Error messages list the keys in this order.
const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys = {
        "stage", "name", "surface", "floor",  "wall",  "base", "gloss",   "shine",
        "glow",  "sky",  "haze",    "clouds", "stars", "sun",  "ambient", "rim"};
    return keys;
}

std::string KeyList() {
    std::string out;
    for (const auto& k : Keys()) out += (out.empty() ? "" : ", ") + k;
    return out;
}

// Parts keep their spaces. An empty value gives no parts, and "a,,b" gives three with an empty one
// in the middle.
std::vector<std::string> SplitList(const std::string& value) {
    std::vector<std::string> parts;
    std::stringstream list(value);
    std::string part;
    while (std::getline(list, part, ',')) parts.push_back(part);
    return parts;
}

// Reads `key=` as `colours` colours, then `numbers` decimals in [0, maxNumber].
bool ReadList(const std::map<std::string, std::string>& values, const std::string& key, int colours,
              std::vector<vx::Color*> colourOut, float* number, float maxNumber,
              std::string& message) {
    // at() throws for an absent key; ParseTheme has made sure of all of them before it reads any
    // list.
    const std::string& value = values.at(key);
    const std::vector<std::string> parts = SplitList(value);
    // A null `number` means colours alone. For clouds, 2 colours and a number make 3 parts, and
    // the number is then parts[2]; the count has to match before any part is indexed.
    const int expected = colours + (number ? 1 : 0);
    std::string shape = std::to_string(colours) + (colours == 1 ? " colour" : " colours");
    if (number) shape += " and a number 0 to " + std::to_string(static_cast<int>(maxNumber));
    if (static_cast<int>(parts.size()) != expected) {
        message = key + " '" + value + "'; expected " + shape + ", comma separated";
        return false;
    }
    for (int i = 0; i < colours; ++i)
        if (!vx::Color::TryParseHex(parts[i], *colourOut[i])) {
            message = key + " colour '" + parts[i] + "'; expected #RRGGBB";
            return false;
        }
    if (number && (!DataLine::ParseDecimal(parts[colours], *number) || *number > maxNumber)) {
        message = key + " number '" + parts[colours] + "'; expected 0 to " +
                  std::to_string(static_cast<int>(maxNumber)) + " in plain decimal";
        return false;
    }
    return true;
}

bool ReadNumber(const std::map<std::string, std::string>& values, const std::string& key,
                float maxNumber, float& out, std::string& message) {
    if (!DataLine::ParseDecimal(values.at(key), out) || out > maxNumber) {
        message = key + " '" + values.at(key) + "'; expected 0 to " +
                  std::to_string(static_cast<int>(maxNumber)) + " in plain decimal";
        return false;
    }
    return true;
}

// Fills `t` as it goes, so after a false return it may be partly set and the caller must drop it.
bool ParseTheme(std::string_view rest, StageTheme& t, std::string& message) {
    DataLine::Pairs pairs;
    if (!DataLine::SplitPairs(rest, pairs, message)) return false;
    std::map<std::string, std::string> values;
    for (auto& [k, v] : pairs) {
        if (std::find(Keys().begin(), Keys().end(), k) == Keys().end()) {
            message = "unknown key '" + k + "'; expected " + KeyList();
            return false;
        }
        // Checked before the store, which would silently replace the earlier value.
        if (values.count(k)) {
            message = k + " given twice";
            return false;
        }
        values[k] = v;
    }
    for (const auto& k : Keys())
        if (!values.count(k)) {
            message = "missing " + k;
            return false;
        }
    const std::string& stage = values["stage"];
    // Exactly one digit passes, so "01" is refused. Comparing against '0' + kStageCount works only
    // up to nine stages.
    if (stage.size() != 1 || stage[0] < '1' || stage[0] > '0' + kStageCount) {
        message = "stage '" + stage + "'; expected 1 to " + std::to_string(kStageCount);
        return false;
    }
    t.stage = stage[0] - '0';
    t.name = values["name"];
    if (t.name.empty() || t.name.size() > 32) {
        message = "name '" + t.name + "'; expected 1 to 32 characters";
        return false;
    }
    static const std::map<std::string, BoardSurface> surfaces = {{"wood", BoardSurface::Wood},
                                                                 {"stone", BoardSurface::Stone},
                                                                 {"metal", BoardSurface::Metal}};
    auto s = surfaces.find(values["surface"]);
    if (s == surfaces.end()) {
        message = "surface '" + values["surface"] + "'; expected wood, stone or metal";
        return false;
    }
    t.surface = s->second;
    // ReadNumber writes a float, so the star count is read here and cut to a whole number at the
    // end: 120.7 becomes 120.
    float stars = 0;
    // The chain stops at the first value that fails, leaving that message in place. The comma
    // expression at its end runs only when everything was read, and yields true even for 0 stars.
    return ReadList(values, "floor", 2, {&t.floorLight, &t.floorDark}, nullptr, 0, message) &&
           ReadList(values, "wall", 2, {&t.wallLight, &t.wallDark}, nullptr, 0, message) &&
           ReadList(values, "base", 2, {&t.baseLight, &t.baseDark}, nullptr, 0, message) &&
           ReadNumber(values, "gloss", 1, t.gloss, message) &&
           ReadNumber(values, "shine", 1, t.shine, message) &&
           ReadList(values, "glow", 1, {&t.glow}, nullptr, 0, message) &&
           ReadList(values, "sky", 2, {&t.skyDeep, &t.skyHorizon}, nullptr, 0, message) &&
           ReadNumber(values, "haze", 1, t.haze, message) &&
           ReadList(values, "clouds", 2, {&t.cloudsA, &t.cloudsB}, &t.clouds, 3, message) &&
           ReadNumber(values, "stars", 5000, stars, message) &&
           ReadList(values, "sun", 1, {&t.sun}, &t.sunIntensity, 4, message) &&
           ReadList(values, "ambient", 2, {&t.ambientSky, &t.ambientGround}, nullptr, 0, message) &&
           ReadList(values, "rim", 1, {&t.rim}, &t.rimStrength, 1, message) &&
           ((t.stars = static_cast<int>(stars)), true);
}

}  // namespace

// Level 1 and the rest of the first kLevelsPerStage levels give stage 1, the next one stage 2. The
// clamp keeps zero, negative and very high numbers in 1 to kStageCount, so the result minus 1 can
// index the themes.
int StageOf(int levelNumber) {
    return std::clamp((levelNumber - 1) / kLevelsPerStage + 1, 1, kStageCount);
}

StageThemesResult Parse(std::string_view text, std::string_view sourceName) {
    StageThemesResult result;
    // Clears the themes stored so far, so an error never comes with part of a set.
    auto fail = [&](int line, const std::string& message) {
        result.themes = {};
        result.error = std::string(sourceName) + ":" + std::to_string(line) + ": " + message;
        return result;
    };
    std::set<int> seen;
    const DataLine::Records split = DataLine::Split(text, "theme");
    for (const DataLine::Record& record : split.records) {
        StageTheme theme;
        std::string message;
        if (!ParseTheme(record.rest, theme, message)) return fail(record.line, message);
        if (!seen.insert(theme.stage).second)
            return fail(record.line, "a second theme for stage " + std::to_string(theme.stage) +
                                         "; expected one a stage");
        result.themes[theme.stage - 1] = std::move(theme);
    }
    // A badLine of 0 means there was none. It is looked at after the records, so a problem in one
    // of those is reported first.
    if (split.badLine)
        return fail(split.badLine, "expected a line 'theme stage=... name=... surface=...'");
    // An absent stage has no line of its own, so the error carries split.lines instead and names
    // the lowest stage absent.
    const int lineNo = split.lines;
    for (int stage = 1; stage <= kStageCount; ++stage)
        if (!seen.count(stage))
            return fail(lineNo, "no theme for stage " + std::to_string(stage) +
                                    "; expected one for each of stages 1 to " +
                                    std::to_string(kStageCount));
    return result;
}

StageThemesResult Load(const std::filesystem::path& path) {
    std::string text;
    if (!DataLine::ReadFile(path, text)) {
        StageThemesResult result;
        result.error = path.filename().string() + ": cannot be read";
        return result;
    }
    return Parse(text, path.filename().string());
}

const StageThemesResult& Shipped() {
    static const StageThemesResult result = Load(vx::Paths::DataDir() / "themes.txt");
    return result;
}

const StageTheme& ForLevel(int levelNumber) {
    const StageThemesResult& shipped = Shipped();
    if (shipped.ok()) return shipped.themes[StageOf(levelNumber) - 1];
    // The look the game had before stages had their own, so a bad file still plays.
    static const StageTheme fallback = [&] {
        // Logged inside the initializer, so the error appears once and not at every call.
        vx::Log::Error(shipped.error);
        // Fields not set below, such as gloss, haze and stars, keep the defaults of StageTheme.
        StageTheme t;
        t.stage = 1;
        t.name = "Workshop";
        t.floorLight = vx::Color::FromBytes(226, 180, 122);
        t.floorDark = vx::Color::FromBytes(158, 104, 58);
        t.wallLight = vx::Color::FromBytes(150, 88, 50);
        t.wallDark = vx::Color::FromBytes(118, 64, 36);
        t.baseLight = vx::Color::FromBytes(150, 98, 60);
        t.baseDark = vx::Color::FromBytes(104, 64, 38);
        t.glow = vx::Color(0, 0, 0);
        t.skyDeep = vx::Color(0.015f, 0.018f, 0.055f);
        t.skyHorizon = t.skyDeep;
        t.cloudsA = vx::Color(0.50f, 0.14f, 0.62f);
        t.cloudsB = vx::Color(0.08f, 0.36f, 0.66f);
        t.sun = vx::Color(1.0f, 0.95f, 0.86f);
        t.ambientSky = vx::Color(0.34f, 0.37f, 0.52f);
        t.ambientGround = vx::Color(0.16f, 0.12f, 0.14f);
        t.rim = vx::Color(0.40f, 0.50f, 0.95f);
        return t;
    }();
    return fallback;
}

}  // namespace StageThemes
