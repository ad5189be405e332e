/*
 * Parses a JSON phrase table, checks it as a whole and then answers lookups by phrase name in the
 * current language. LoadFromFile reads the bytes and hands them to LoadFromString, which fills a
 * local Table and moves it into the object only once parsing, the duplicate check and ReadTable
 * have all passed. GetTranslation reads that state and also writes to the set of gaps already
 * reported, so it is not const. A separate static part, sharing only the override value, turns a
 * locale from the override or the environment into an engine language name.
 */
#include "platform/localization/Localization.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace vx {
namespace {

using json = nlohmann::json;

std::string Quoted(std::string_view s) {
    std::string out = "\"";
    out += s;
    out += '"';
    return out;
}

// A parsed and checked table, swapped in only when all of it is good.
struct Table {
    // Keeps the file's order, because the first entry becomes the default language.
    std::vector<std::string> languages;
    // std::less<> lets the maps be searched with a string_view without building a std::string
    // first.
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> phrases;
};

// nlohmann keeps the last of two equal keys without a word; in a hand-edited table that is
// almost always a pasted phrase that silently replaces an earlier one, so catch it while
// parsing.
class DuplicateKeyFinder {
public:
    // Called by the parser for each event. frames_ mirrors the nesting, one frame per open object
    // or array, and each frame remembers the keys seen so far in its own object, so the same key
    // in two different objects is no duplicate.
    bool operator()(int /*depth*/, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
                frames_.push_back({{}, ""});
                break;
            case json::parse_event_t::array_start:
                frames_.push_back({{}, "[]"});
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                if (!frames_.empty()) frames_.pop_back();
                break;
            case json::parse_event_t::key: {
                if (frames_.empty() || !parsed.is_string()) break;
                const auto& key = parsed.get_ref<const std::string&>();
                Frame& top = frames_.back();
                if (!top.keys.insert(key).second && duplicate_.empty()) {
                    // Builds the path from the labels of the enclosing frames and then the key
                    // itself. A second "Back" inside "phrases" finds the outer label "phrases" and
                    // gives "phrases.Back". Only the first duplicate is kept.
                    for (size_t i = 0; i + 1 < frames_.size(); ++i) {
                        duplicate_ += frames_[i].label;
                        duplicate_ += '.';
                    }
                    duplicate_ += key;
                }
                // The label names the key whose value comes next, so that frames opened inside it
                // get the right path.
                top.label = key;
                break;
            }
            case json::parse_event_t::value:
                break;
        }
        // Returning false would make the parser drop the value from the result.
        return true;
    }
    const std::string& Duplicate() const { return duplicate_; }

private:
    struct Frame {
        std::set<std::string> keys;
        std::string label;
    };
    std::vector<Frame> frames_;
    std::string duplicate_;
};

// Checks the shape of the table; on failure returns what was wrong and where.
std::optional<std::string> ReadTable(const json& root, Table& table) {
    // Languages are read before phrases because each text's language is checked against that list.
    // On failure the table may be half filled, so the caller must discard it.
    if (!root.is_object())
        return "the top level must be an object with \"languages\" and \"phrases\"";

    auto langs = root.find("languages");
    if (langs == root.end()) return "missing \"languages\" (the list of language names)";
    // Later code calls front() on the language list without checking, both in the message below
    // and in LoadFromString, and relies on this refusal of an empty list.
    if (!langs->is_array() || langs->empty())
        return "\"languages\" must be a non-empty list of language names";
    for (size_t i = 0; i < langs->size(); ++i) {
        const json& name = (*langs)[i];
        std::string where = "languages[" + std::to_string(i) + "]";
        if (!name.is_string() || name.get_ref<const std::string&>().empty())
            return where + ": a language name must be a non-empty text";
        const auto& s = name.get_ref<const std::string&>();
        if (std::find(table.languages.begin(), table.languages.end(), s) != table.languages.end())
            return where + ": language " + Quoted(s) + " is listed twice";
        table.languages.push_back(s);
    }

    auto phrases = root.find("phrases");
    if (phrases == root.end()) return "missing \"phrases\" (phrase name -> texts by language)";
    if (!phrases->is_object()) return "\"phrases\" must be an object of phrase names";
    for (const auto& [name, texts] : phrases->items()) {
        std::string where = "phrases." + name;
        if (name.empty()) return "phrases: a phrase name must not be empty";
        if (!texts.is_object())
            return where + ": must be an object of texts by language, like {\"" +
                   table.languages.front() + "\": \"...\"}";
        // Creates the entry even when the phrase has no texts, so such a phrase counts as known
        // and GetTranslation reports a missing text, not an unknown phrase.
        auto& entry = table.phrases[name];
        for (const auto& [lang, text] : texts.items()) {
            if (std::find(table.languages.begin(), table.languages.end(), lang) ==
                table.languages.end())
                return where + "." + lang + ": language " + Quoted(lang) +
                       " is not in \"languages\"";
            // An empty string passes here; GetTranslation later treats it as missing.
            if (!text.is_string()) return where + "." + lang + ": the text must be a string";
            entry.emplace(lang, text.get<std::string>());
        }
    }
    return std::nullopt;
}

// A function-local static is built on first use, so the override can be set or read at any point
// of start-up.
std::optional<std::string>& SystemLanguageOverride() {
    static std::optional<std::string> value;
    return value;
}

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative char values other than EOF.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return Lower(a) == Lower(b);
}

// Codes must be lower case, since they are compared with an already lowered tag. Several codes may
// share one name.
struct CodeName {
    const char* code;
    const char* name;
};

// ISO 639-1 codes (plus the old iw/in and the Norwegian variants) to engine names.
constexpr CodeName kLanguages[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"zh", "Chinese"},       {"cs", "Czech"},
    {"da", "Danish"},        {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},
    {"fo", "Faroese"},       {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},
    {"el", "Greek"},         {"he", "Hebrew"},        {"iw", "Hebrew"},        {"hi", "Hindi"},
    {"hu", "Hungarian"},     {"is", "Icelandic"},     {"id", "Indonesian"},    {"in", "Indonesian"},
    {"it", "Italian"},       {"ja", "Japanese"},      {"ko", "Korean"},        {"lv", "Latvian"},
    {"lt", "Lithuanian"},    {"no", "Norwegian"},     {"nb", "Norwegian"},     {"nn", "Norwegian"},
    {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},      {"ru", "Russian"},
    {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"}, {"sk", "Slovak"},
    {"sl", "Slovenian"},     {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},
    {"tr", "Turkish"},       {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
};
// Engine names that have no row of their own above but must still be accepted when given by name.
constexpr const char* kExtraNames[] = {"ChineseSimplified", "ChineseTraditional", "Unknown"};

// "es_MX.UTF-8@euro" -> "es_MX"
std::string_view WithoutCodeset(std::string_view locale) {
    return locale.substr(0, locale.find_first_of(".@"));
}

// The codeset is cut off first, so "C.UTF-8" is refused just like "C".
bool IsUsableLocale(std::string_view value) {
    std::string_view base = WithoutCodeset(value);
    return !base.empty() && base != "C" && base != "POSIX";
}

// A variable that is set but empty counts as unset.
const char* NonEmptyEnv(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v : nullptr;
}

}  // namespace

// The table is loaded once, during the first call. The load result is not checked here: after a
// failure the table is empty and GetTranslation returns the phrase names themselves.
Localization& Localization::Instance() {
    static Localization instance = [] {
        Localization table;
        table.LoadFromFile(Paths::DataDir() / "lang" / "phrases.json");
        return table;
    }();
    return instance;
}

bool Localization::LoadFromFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // The error_code overload keeps exists() from throwing; its answer only chooses the
        // wording of the message.
        std::error_code ec;
        const char* why = std::filesystem::exists(path, ec) ? "cannot be read" : "does not exist";
        Log::Error("Localization: phrase table " + path.string() + " " + why);
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Log::Error("Localization: reading phrase table " + path.string() + " failed");
        return false;
    }
    return LoadFromString(text, path.string());
}

bool Localization::LoadFromString(std::string_view text, std::string_view sourceName) {
    const std::string prefix = "Localization: " + std::string(sourceName) + ": ";
    DuplicateKeyFinder duplicates;
    json root;
    try {
        // The parser stores its callback by value, so without std::ref the duplicates would be
        // collected in a copy and lost.
        root = json::parse(text.begin(), text.end(), std::ref(duplicates));
    } catch (const json::parse_error& e) {
        // e.what() names the line and column and what the parser expected.
        Log::Error(prefix + "not valid JSON: " + e.what());
        return false;
    }
    if (!duplicates.Duplicate().empty()) {
        Log::Error(prefix + Quoted(duplicates.Duplicate()) +
                   " appears twice; the second would silently replace the first");
        return false;
    }

    Table table;
    if (auto problem = ReadTable(root, table)) {
        Log::Error(prefix + *problem + "; the previous table stays in use");
        return false;
    }

    // The members change only from here on, after the last check that can refuse the table.
    languages_ = std::move(table.languages);
    phrases_ = std::move(table.phrases);
    // The reported gaps belong to the old table; the new one may lack the same texts and should
    // say so again.
    reported_.clear();
    // On the first load current_ is empty, which matches no language because ReadTable refuses
    // empty names, so the default is chosen here.
    if (std::find(languages_.begin(), languages_.end(), current_) == languages_.end())
        current_ = languages_.front();
    Log::Info("Localization: " + std::to_string(phrases_.size()) + " phrases in " +
              std::to_string(languages_.size()) + " languages from " + std::string(sourceName));
    return true;
}

std::string Localization::DefaultLanguage() const {
    return languages_.empty() ? std::string() : languages_.front();
}

// The match is exact, including case, against the table's own spelling. A result of SystemLanguage
// such as "Spanish" is refused if the table lists "Español".
bool Localization::SetCurrentLanguage(std::string_view name) {
    if (std::find(languages_.begin(), languages_.end(), name) == languages_.end()) {
        Log::Warning("Localization: unknown language " + Quoted(name) + "; staying with " +
                     Quoted(current_));
        return false;
    }
    current_ = std::string(name);
    return true;
}

bool Localization::HasPhrase(std::string_view phraseName) const {
    return phrases_.find(phraseName) != phrases_.end();
}

// Names come out in the map's sorted order, not in the order of the file.
std::vector<std::string> Localization::PhraseNames() const {
    std::vector<std::string> names;
    names.reserve(phrases_.size());
    for (const auto& entry : phrases_) names.push_back(entry.first);
    return names;
}

std::string Localization::GetTranslation(std::string_view phraseName) {
    // emplace reports whether the pair was new, so only the first call for a phrase and language
    // logs.
    auto reportOnce = [this, phraseName](std::string_view language, const std::string& line) {
        if (reported_.emplace(std::string(phraseName), std::string(language)).second)
            Log::Warning(line);
    };
    // Returns a pointer into the map, valid only while the table is not replaced; the callers
    // below copy the text at once.
    auto textIn = [](const Texts& texts, std::string_view language) -> const std::string* {
        auto it = texts.find(language);
        return (it == texts.end() || it->second.empty()) ? nullptr : &it->second;
    };

    auto phrase = phrases_.find(phraseName);
    if (phrase == phrases_.end()) {
        // The empty language marks an unknown phrase and cannot clash with a real one, since
        // tables with empty language names are refused.
        reportOnce("", "Localization: unknown phrase " + Quoted(phraseName));
        return std::string(phraseName);
    }
    if (const std::string* text = textIn(phrase->second, current_)) return *text;

    const std::string fallback = DefaultLanguage();
    // When the current language is the default, reporting here would use up the same (phrase,
    // language) pair and silence the "showing its name" message below.
    if (current_ != fallback)
        reportOnce(current_, "Localization: phrase " + Quoted(phraseName) + " has no " + current_ +
                                 " text; using " + fallback);
    if (const std::string* text = textIn(phrase->second, fallback)) return *text;
    reportOnce(fallback, "Localization: phrase " + Quoted(phraseName) + " has no " + fallback +
                             " text; showing its name");
    return std::string(phraseName);
}

std::string Localization::SystemLanguage() {
    // An override is final: even "C" is not skipped but gives "Unknown", and the environment is
    // not consulted.
    if (const auto& forced = SystemLanguageOverride()) return LanguageNameFromLocale(*forced);

    if (const char* list = NonEmptyEnv("LANGUAGE")) {
        // A priority list like "es_MX:es:en"; the first usable entry is the choice.
        std::string_view rest = list;
        // With "C:es_MX:en", "C" is skipped and "es_MX" gives "Spanish". The first usable entry
        // decides even if its language is not recognised; later entries are then not tried.
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            std::string_view entry = rest.substr(0, colon);
            if (IsUsableLocale(entry)) return LanguageNameFromLocale(entry);
            // The npos case needs its own branch: npos + 1 wraps to 0, so rest would never shrink
            // and the loop would not end.
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = NonEmptyEnv(name);
        if (value && IsUsableLocale(value)) return LanguageNameFromLocale(value);
    }
    return "Unknown";
}

void Localization::SetSystemLanguageOverride(std::optional<std::string> localeOrName) {
    SystemLanguageOverride() = std::move(localeOrName);
}

std::string Localization::LanguageNameFromLocale(std::string_view locale) {
    while (!locale.empty() && std::isspace(static_cast<unsigned char>(locale.front())))
        locale.remove_prefix(1);
    while (!locale.empty() && std::isspace(static_cast<unsigned char>(locale.back())))
        locale.remove_suffix(1);

    // Whole names are tried before the text is cut up as a locale, so "spanish" returns "Spanish"
    // in the table's spelling.
    for (const auto& entry : kLanguages)
        if (EqualsIgnoreCase(locale, entry.name)) return entry.name;
    for (const char* name : kExtraNames)
        if (EqualsIgnoreCase(locale, name)) return name;

    // "es_MX.UTF-8" becomes the tag "es_mx" and then the code "es"; a hyphen separates just as
    // well as an underscore.
    std::string tag = Lower(WithoutCodeset(locale));
    std::string code = tag.substr(0, tag.find_first_of("_-"));
    // For "zh_TW.UTF-8" the tag is "zh_tw" and the rest "_tw", which contains "tw" and gives
    // "ChineseTraditional".
    if (code == "zh") {
        // Script or region tells the two written forms apart; a bare "zh" does not.
        std::string rest = tag.substr(code.size());
        for (const char* traditional : {"hant", "tw", "hk", "mo"})
            if (rest.find(traditional) != std::string::npos) return "ChineseTraditional";
        for (const char* simplified : {"hans", "cn", "sg"})
            if (rest.find(simplified) != std::string::npos) return "ChineseSimplified";
        return "Chinese";
    }
    for (const auto& entry : kLanguages)
        if (code == entry.code) return entry.name;
    return "Unknown";
}

}  // namespace vx
