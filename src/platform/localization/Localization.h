#pragma once
// The game's phrase table: a list of languages and, for each phrase name, its text in each
// language. Every text shown to the player is looked up here by phrase name in the current
// language.
//
// Table file (UTF-8 JSON, edited by hand):
//   {"languages": ["English", "Español"],
//    "phrases": {"Back": {"English": "Back", "Español": "Atrás"}, ...}}
// The first language is the default one and the fallback for texts missing in another
// language. Spaces at either end of a text are kept: callers glue texts and numbers together.
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

class Localization {
public:
    // The game's table, data/lang/phrases.json, loaded on first use.
    static Localization& Instance();

    Localization() = default;  // empty table; tests and tools load their own

    // Replace the whole table. Bad data is logged with its source and what was wrong, and
    // leaves the previous table untouched. The current language is kept when the new table
    // has it, else it becomes the new default.
    bool LoadFromFile(const std::filesystem::path& path);
    bool LoadFromString(std::string_view json, std::string_view sourceName = "phrase table");

    std::vector<std::string> GetAllLanguages() const { return languages_; }
    std::string CurrentLanguage() const { return current_; }
    std::string DefaultLanguage() const;
    // Unknown names are logged and refused; the current language stays.
    bool SetCurrentLanguage(std::string_view name);

    bool HasPhrase(std::string_view phraseName) const;
    std::vector<std::string> PhraseNames() const;

    // The phrase in the current language. A text missing there (or empty) falls back to the
    // default language, and then to the phrase name itself; each gap is logged once.
    std::string GetTranslation(std::string_view phraseName);

    // The device's language as an engine language name ("Spanish", "English", ... or
    // "Unknown"). Taken from the override when set, else from LANGUAGE (its first usable
    // entry), LC_ALL, LC_MESSAGES, LANG, skipping empty, "C" and "POSIX" values.
    static std::string SystemLanguage();
    // Lets the window host supply the platform's preferred locale ("es_MX", "es-MX", or an
    // engine name such as "Spanish"); tests pin it too. std::nullopt goes back to the
    // environment.
    static void SetSystemLanguageOverride(std::optional<std::string> localeOrName);
    // "es_MX.UTF-8", "es-ES", "ES" -> "Spanish"; an engine name is returned as spelled here;
    // anything unrecognised -> "Unknown".
    static std::string LanguageNameFromLocale(std::string_view locale);

private:
    using Texts = std::map<std::string, std::string, std::less<>>;  // language -> text

    std::vector<std::string> languages_;
    std::map<std::string, Texts, std::less<>> phrases_;
    std::string current_;
    // (phrase, language) gaps already reported, so a label redrawn every frame logs once.
    std::set<std::pair<std::string, std::string>> reported_;
};

}  // namespace vx
