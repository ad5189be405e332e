/*
 * Reads the line-based data files in stages: ReadFile loads the text, Split cuts it into records,
 * SplitPairs breaks a record's rest into keys and values, and ParseDecimal turns a value into a
 * number. Bad input is reported through return values, badLine or a message, not by exceptions.
 * The records are views into the text given to Split, so that text must outlive them.
 */
#include "settings/DataLine.h"

#include <fstream>
#include <sstream>
#include <string>

namespace DataLine {

// Plain decimal: digits with at most one point, no sign, no exponent.
bool ParseDecimal(std::string_view s, float& out) {
    // The length limit keeps the number well inside float range, so stof cannot throw; the empty
    // test must come before front() and back().
    if (s.empty() || s.size() > 12) return false;
    int points = 0;
    for (char c : s) {
        if (c == '.')
            ++points;
        else if (c < '0' || c > '9')
            return false;
    }
    // "0.5" passes, while ".5", "5." and "1.2.3" are refused with out untouched.
    if (points > 1 || s.front() == '.' || s.back() == '.') return false;
    out = std::stof(std::string(s));
    return true;
}

// Splits "key=value key="quoted value"" into pairs; false with a message on bad syntax.
bool SplitPairs(std::string_view rest, Pairs& out, std::string& message) {
    size_t i = 0;
    while (true) {
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
        if (i >= rest.size()) return true;
        size_t eq = rest.find('=', i);
        size_t space = rest.find_first_of(" \t", i);
        // A blank before the next '=' means the word has none of its own: in "a b=1" the message
        // names 'a'. Pairs found earlier stay in out.
        if (eq == std::string_view::npos || (space != std::string_view::npos && space < eq)) {
            size_t end = space == std::string_view::npos ? rest.size() : space;
            message = "'" + std::string(rest.substr(i, end - i)) + "' is not key=value";
            return false;
        }
        std::string key(rest.substr(i, eq - i));
        i = eq + 1;
        std::string value;
        // A quoted value runs to the next quote, with no escapes, so it can hold blanks but not a
        // quote.
        if (i < rest.size() && rest[i] == '"') {
            size_t close = rest.find('"', i + 1);
            if (close == std::string_view::npos) {
                message = "the value of " + key + " has no closing quote";
                return false;
            }
            value = std::string(rest.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            size_t end = rest.find_first_of(" \t", i);
            if (end == std::string_view::npos) end = rest.size();
            value = std::string(rest.substr(i, end - i));
            i = end;
        }
        out.emplace_back(std::move(key), std::move(value));
    }
}

Records Split(std::string_view text, std::string_view word) {
    Records out;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Counts from 1, blank and comment lines included; a final newline adds one more empty
        // line.
        const int lineNo = ++out.lines;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && line[first] != '#') {
            line = line.substr(first);
            const size_t n = word.size();
            // The word must end at a blank or the line's end, so "balls" does not pass for "ball".
            if (line.rfind(word, 0) != 0 ||
                (line.size() > n && line[n] != ' ' && line[n] != '\t')) {
                out.badLine = lineNo;
                return out;
            }
            out.records.push_back({lineNo, line.substr(n)});
        }
        if (end == text.size()) break;
    }
    return out;
}

bool ReadFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // An empty file gives empty text and still returns true; only a failed open returns false.
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

}  // namespace DataLine
