/*
 * Tests how the system language is found, how phrases are looked up in a table of languages, how
 * bad tables are refused, and whether the shipped table is complete. The language tests change
 * environment variables and a process-wide override, so their fixture saves and restores both.
 * Lookup tests load a small table from a string and capture the log, since a missing text shows up
 * as a warning and not as a failure. The last part loads the real table and holds it against the
 * phrase names and spacing that the game's code relies on.
 */
#include "platform/localization/Localization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace vx {
namespace {

// ---------------------------------------------------------------------------------------------
// System language

// Clears the locale variables for a test and puts the machine's values back afterwards.
class SystemLanguageTest : public ::testing::Test {
protected:
    // saved_ is filled in this order and read back by index, so the two have to stay in step.
    static constexpr const char* kVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        for (const char* name : kVars) {
            const char* v = std::getenv(name);
            // Copied into a string because getenv's pointer need not survive the unsetenv below.
            // An empty optional keeps "unset" apart from "set to nothing", which restoring has to
            // respect.
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
        // The override beats the environment, so one left set would hide the variables under test.
        Localization::SetSystemLanguageOverride(std::nullopt);
    }
    void TearDown() override {
        for (size_t i = 0; i < saved_.size(); ++i)
            Set(kVars[i], saved_[i] ? saved_[i]->c_str() : nullptr);
        Localization::SetSystemLanguageOverride(std::nullopt);
    }
    // setenv needs a real string, so a null value is turned into a removal.
    static void Set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::vector<std::optional<std::string>> saved_;
};

struct EnvCase {
    // Printed with a failure, as the rows share one loop.
    const char* what;
    const char* language;  // nullptr: unset
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
};

TEST_F(SystemLanguageTest, FollowsTheLocaleVariablesInPriorityOrder) {
    // The variables are asked in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG, and the first
    // usable value wins. Empty, C and POSIX count as no choice and pass the question on: in the
    // row with "", "C", "POSIX" and "es_AR.UTF-8" only LANG is left, which gives Spanish. LANGUAGE
    // is a list split at colons, so "C:es_ES" skips its first entry and takes the second.
    const EnvCase cases[] = {
        {"LANGUAGE list, first entry", "es_MX:en", nullptr, nullptr, "en_US.UTF-8", "Spanish"},
        {"LANGUAGE beats LC_ALL", "en_GB:es", "es_ES.UTF-8", nullptr, nullptr, "English"},
        {"LC_ALL beats LC_MESSAGES and LANG", nullptr, "es_ES.UTF-8", "en_US.UTF-8", "en_US.UTF-8",
         "Spanish"},
        {"LC_MESSAGES beats LANG", nullptr, nullptr, "fr_FR.UTF-8", "en_US.UTF-8", "French"},
        {"LANG alone", nullptr, nullptr, nullptr, "en_US.UTF-8", "English"},
        {"bare es", nullptr, nullptr, nullptr, "es", "Spanish"},
        {"C and POSIX and empty skipped down the chain", "", "C", "POSIX", "es_AR.UTF-8",
         "Spanish"},
        {"C.UTF-8 is C too", nullptr, "C.UTF-8", nullptr, "de_DE.UTF-8", "German"},
        {"C entry of LANGUAGE skipped", "C:es_ES", nullptr, nullptr, "en_US.UTF-8", "Spanish"},
        {"nothing set", nullptr, nullptr, nullptr, nullptr, "Unknown"},
        {"only C", nullptr, "C", nullptr, "POSIX", "Unknown"},
        {"unknown code", nullptr, nullptr, nullptr, "xx_YY.UTF-8", "Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All four are written every round, and a null removes the variable, so nothing carries
        // over from the row before.
        Set("LANGUAGE", c.language);
        Set("LC_ALL", c.lcAll);
        Set("LC_MESSAGES", c.lcMessages);
        Set("LANG", c.lang);
        EXPECT_EQ(Localization::SystemLanguage(), c.expected);
    }
}

TEST_F(SystemLanguageTest, OverrideWinsOverTheEnvironmentUntilCleared) {
    Set("LANG", "en_US.UTF-8");
    // LANG says English meanwhile, so a Spanish answer can only come from the override.
    Localization::SetSystemLanguageOverride("es-MX");  // as the platform reports it
    EXPECT_EQ(Localization::SystemLanguage(), "Spanish");
    Localization::SetSystemLanguageOverride("Spanish");  // already a language name
    EXPECT_EQ(Localization::SystemLanguage(), "Spanish");
    // Clearing brings the environment back: LANG is still set, so the answer is English again.
    Localization::SetSystemLanguageOverride(std::nullopt);
    EXPECT_EQ(Localization::SystemLanguage(), "English");
}

TEST(LanguageNameFromLocale, MapsCommonLocaleSpellings) {
    // Upper and lower case, "-" and "_" are treated alike, and the encoding after "." and the
    // modifier after "@" do not count, so "es_ES.UTF-8@euro" comes down to "es". Chinese needs
    // more than the language code: TW gives the traditional name and Hans the simplified one.
    const std::pair<const char*, const char*> cases[] = {
        {"es", "Spanish"},
        {"ES_es", "Spanish"},
        {"es-419", "Spanish"},
        {"es_ES.UTF-8@euro", "Spanish"},
        {"pt_BR.UTF-8", "Portuguese"},
        {"nb_NO", "Norwegian"},
        {"zh_TW.UTF-8", "ChineseTraditional"},
        {"zh-Hans-CN", "ChineseSimplified"},
        {"spanish", "Spanish"},
        {"", "Unknown"},
    };
    for (const auto& [locale, name] : cases)
        EXPECT_EQ(Localization::LanguageNameFromLocale(locale), name) << locale;
}

// ---------------------------------------------------------------------------------------------
// Languages and lookups

constexpr const char* kSmallTable = R"({
    "languages": ["English", "Español", "Français"],
    "phrases": {
        "Back": {"English": "Back", "Español": "Atrás", "Français": "Retour"},
        "OnlyEnglish": {"English": "Only English"},
        "EmptySpanish": {"English": "Empty", "Español": "", "Français": "Vide"},
        "NoEnglish": {"Español": "Solo español"},
        "Nothing": {}
    }
})";

class LocalizationTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an empty
    // table.
    void SetUp() override { ASSERT_TRUE(loc_.LoadFromString(kSmallTable, "small.json")); }
    Localization loc_;
};

TEST_F(LocalizationTest, ListsLanguagesInTableOrderAndStartsInTheFirst) {
    EXPECT_EQ(loc_.GetAllLanguages(), (std::vector<std::string>{"English", "Español", "Français"}));
    // The default is the first entry of the table's list, so the order in the JSON matters.
    EXPECT_EQ(loc_.DefaultLanguage(), "English");
    EXPECT_EQ(loc_.CurrentLanguage(), "English");
    EXPECT_EQ(loc_.GetTranslation("Back"), "Back");
}

TEST_F(LocalizationTest, SwitchesLanguage) {
    EXPECT_TRUE(loc_.SetCurrentLanguage("Español"));
    EXPECT_EQ(loc_.CurrentLanguage(), "Español");
    EXPECT_EQ(loc_.GetTranslation("Back"), "Atrás");
    EXPECT_TRUE(loc_.SetCurrentLanguage("English"));
    EXPECT_EQ(loc_.GetTranslation("Back"), "Back");
}

// Names have to match a table entry exactly: "español" is refused although it differs from
// "Español" only in its first letter. A refusal logs the name and leaves both the language and its
// texts as they were.
TEST_F(LocalizationTest, RefusesUnknownLanguagesAndKeepsTheCurrentOne) {
    ASSERT_TRUE(loc_.SetCurrentLanguage("Español"));
    // "Spanish" is what SystemLanguage() says, not a table name: callers must map it.
    for (const char* name : {"Klingon", "", "Spanish", "español"}) {
        SCOPED_TRACE(name);
        // A new capture for each name, so a line logged for an earlier one cannot satisfy the
        // check.
        Log::Capture log;
        EXPECT_FALSE(loc_.SetCurrentLanguage(name));
        EXPECT_TRUE(log.Contains("unknown language \"" + std::string(name) + "\""));
        EXPECT_EQ(loc_.CurrentLanguage(), "Español");
        EXPECT_EQ(loc_.GetTranslation("Back"), "Atrás");
    }
}

// One lookup: the language to select, the phrase to ask for, the text that must come back and the
// warnings it must cause.
struct FallbackCase {
    const char* language;
    const char* phrase;
    const char* expected;
    std::vector<std::string> logLines;  // fragments, one per expected warning
};

TEST_F(LocalizationTest, FallsBackToEnglishThenToTheNameLoggingEachGapOnce) {
    // A lookup tries the current language, then English, then the phrase name itself, and warns
    // when it has to fall back. An empty text counts as missing, as "EmptySpanish" shows.
    // "Nothing" in Español misses twice and logs two lines; "NoEnglish" in English misses once,
    // because the current language and the fallback are the same. A Spanish text is never used to
    // fill an English gap.
    const FallbackCase cases[] = {
        {"Español", "Back", "Atrás", {}},
        {"Español",
         "OnlyEnglish",
         "Only English",
         {"\"OnlyEnglish\" has no Español text; using English"}},
        {"Español",
         "EmptySpanish",
         "Empty",
         {"\"EmptySpanish\" has no Español text; using English"}},
        {"Español", "NoEnglish", "Solo español", {}},
        {"English",
         "NoEnglish",
         "NoEnglish",
         {"\"NoEnglish\" has no English text; showing its name"}},
        {"Español",
         "Nothing",
         "Nothing",
         {"\"Nothing\" has no Español text", "\"Nothing\" has no English text; showing its name"}},
        {"English", "Missing", "Missing", {"unknown phrase \"Missing\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " / " + c.phrase);
        // Each object remembers which gaps it has logged, so a shared one would make the counts
        // depend on the order of the rows.
        Localization loc;
        ASSERT_TRUE(loc.LoadFromString(kSmallTable));
        ASSERT_TRUE(loc.SetCurrentLanguage(c.language));
        Log::Capture log;
        EXPECT_EQ(loc.GetTranslation(c.phrase), c.expected);
        for (const auto& line : c.logLines) EXPECT_EQ(log.Count(line), 1) << log.Text();
        // The fragments alone would let extra warnings pass; comparing the total rules them out.
        EXPECT_EQ(log.Count("[warning]"), static_cast<int>(c.logLines.size())) << log.Text();

        // The log is compared as a whole, so the repeated lookup may not add a line of any kind.
        const std::string afterFirst = log.Text();
        EXPECT_EQ(loc.GetTranslation(c.phrase), c.expected);
        EXPECT_EQ(log.Text(), afterFirst) << "second lookup logged again";
    }
}

// A gap is remembered by phrase and language together. Three lookups in two languages log two
// lines, and coming back to Español does not start the count again.
TEST_F(LocalizationTest, GapsAreReportedPerLanguage) {
    Log::Capture log;
    ASSERT_TRUE(loc_.SetCurrentLanguage("Español"));
    loc_.GetTranslation("OnlyEnglish");
    ASSERT_TRUE(loc_.SetCurrentLanguage("Français"));
    loc_.GetTranslation("OnlyEnglish");
    ASSERT_TRUE(loc_.SetCurrentLanguage("Español"));
    loc_.GetTranslation("OnlyEnglish");
    EXPECT_EQ(log.Count("\"OnlyEnglish\" has no Español text"), 1);
    EXPECT_EQ(log.Count("\"OnlyEnglish\" has no Français text"), 1);
    EXPECT_EQ(loc_.GetTranslation("EmptySpanish"), "Empty");  // in Español again
}

TEST_F(LocalizationTest, ReloadKeepsTheCurrentLanguageOnlyWhenTheNewTableHasIt) {
    ASSERT_TRUE(loc_.SetCurrentLanguage("Español"));
    ASSERT_TRUE(loc_.LoadFromString(
        R"({"languages": ["English", "Español"], "phrases": {"Back": {"Español": "Volver"}}})"));
    // The new table lists Español too, so the choice survives, and "Volver" in place of "Atrás"
    // shows that the texts are the new ones.
    EXPECT_EQ(loc_.CurrentLanguage(), "Español");
    EXPECT_EQ(loc_.GetTranslation("Back"), "Volver");

    ASSERT_TRUE(loc_.LoadFromString(
        R"({"languages": ["English", "Deutsch"], "phrases": {"Back": {"English": "Back"}}})"));
    // This table has no Español, so the language falls back to the first entry.
    EXPECT_EQ(loc_.CurrentLanguage(), "English");
    // A load replaces the phrases and does not merge them, so one found only in the old table is
    // gone.
    EXPECT_FALSE(loc_.HasPhrase("OnlyEnglish"));
}

// An object without a table still answers: a phrase gives its own name with a warning, the default
// language is an empty string, and no language can be selected.
TEST(LocalizationEmpty, WithoutATableLooksUpNamesAndRefusesLanguages) {
    Localization loc;
    Log::Capture log;
    EXPECT_EQ(loc.GetTranslation("Back"), "Back");
    EXPECT_TRUE(log.Contains("unknown phrase \"Back\""));
    EXPECT_FALSE(loc.SetCurrentLanguage("English"));
    EXPECT_TRUE(loc.GetAllLanguages().empty());
    EXPECT_EQ(loc.DefaultLanguage(), "");
}

// ---------------------------------------------------------------------------------------------
// Bad tables

struct BadTable {
    const char* what;
    std::string json;
    // The fragments pin down where the error says the fault is, so that a translator can find it.
    const char* expected;  // fragment of the error line
};

TEST_F(LocalizationTest, RefusesBadTablesWithALoggedErrorAndKeepsTheOldOne) {
    const BadTable cases[] = {
        {"syntax error, with its line",
         "{\n  \"languages\": [\"English\"],\n  \"phrases\": {\"Back\": {\"English\": "
         "\"Back\",}}\n}",
         "line 3"},
        {"empty file", "", "not valid JSON"},
        {"Latin-1 instead of UTF-8",
         "{\"languages\": [\"English\"], \"phrases\": {\"Back\": {\"English\": \"Atr\xE1s\"}}}",
         "not valid JSON"},
        {"top level not an object", "[]", "top level must be an object"},
        {"no languages", R"({"phrases": {}})", "missing \"languages\""},
        {"empty languages", R"({"languages": [], "phrases": {}})", "non-empty list"},
        {"language not a text", R"({"languages": ["English", 2], "phrases": {}})", "languages[1]"},
        {"language twice", R"({"languages": ["English", "English"], "phrases": {}})",
         "\"English\" is listed twice"},
        {"no phrases", R"({"languages": ["English"]})", "missing \"phrases\""},
        {"phrase not an object", R"({"languages": ["English"], "phrases": {"Back": "Back"}})",
         "phrases.Back: must be an object"},
        {"text not a string", R"({"languages": ["English"], "phrases": {"Back": {"English": 3}}})",
         "phrases.Back.English: the text must be a string"},
        {"misspelt language",
         R"({"languages": ["English", "Español"], "phrases": {"Back": {"Espanol": "Atras"}}})",
         "phrases.Back.Espanol: language \"Espanol\" is not in \"languages\""},
        {"phrase twice",
         R"({"languages": ["English"], "phrases": {"Back": {"English": "Back"}, "Back": {"English": "Go"}}})",
         "\"phrases.Back\" appears twice"},
        {"text twice",
         R"({"languages": ["English"], "phrases": {"Back": {"English": "Back", "English": "Go"}}})",
         "\"phrases.Back.English\" appears twice"},
    };
    // Not the default language, so a failed load that reset the choice would be noticed.
    ASSERT_TRUE(loc_.SetCurrentLanguage("Español"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log::Capture log;
        EXPECT_FALSE(loc_.LoadFromString(c.json, "bad.json"));
        // Exactly one error line, which begins with the source name given to the load; a bad table
        // must not set off a chain of messages.
        EXPECT_EQ(log.Count("[error] Localization: bad.json: "), 1) << log.Text();
        EXPECT_TRUE(log.Contains(c.expected)) << log.Text();
        // A refused load must leave no trace: the three old languages, the choice and the texts
        // are all checked, since a table replaced halfway could still pass one of them.
        EXPECT_EQ(loc_.GetAllLanguages().size(), 3u);
        EXPECT_EQ(loc_.CurrentLanguage(), "Español");
        EXPECT_EQ(loc_.GetTranslation("Back"), "Atrás");
    }
}

TEST_F(LocalizationTest, LoadsFromFilesAndNamesAMissingOne) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "vexol_localization_test";
    std::filesystem::create_directories(dir);
    const auto good = dir / "phrases.json";
    {
        // Binary mode writes the bytes as they are, and the enclosing braces close the stream, so
        // the file is complete before it is loaded.
        std::ofstream out(good, std::ios::binary);
        out << "\xEF\xBB\xBF"  // editors on some systems save a byte-order mark
            << R"({"languages": ["English", "Español"], "phrases": {"Yes": {"English": "Yes", "Español": "Sí"}}})";
    }
    Localization loc;
    // The three mark bytes are not JSON, so the loader has to skip them before parsing.
    ASSERT_TRUE(loc.LoadFromFile(good));
    ASSERT_TRUE(loc.SetCurrentLanguage("Español"));
    EXPECT_EQ(loc.GetTranslation("Yes"), "Sí");

    const auto missing = dir / "nope.json";
    Log::Capture log;
    EXPECT_FALSE(loc.LoadFromFile(missing));
    EXPECT_TRUE(log.Contains("[error]")) << log.Text();
    EXPECT_TRUE(log.Contains(missing.string() + " does not exist")) << log.Text();
    // The failed load leaves the table from the first file in use.
    EXPECT_EQ(loc.GetTranslation("Yes"), "Sí");
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------------------------
// The shipped table

// Every phrase name the game looks up.
const char* const kGamePhrases[] = {
    "AboutText",
    "Back",
    "BestTime",
    "Cleared",
    "CoinsGoal",
    "CoinsQuestion",
    "Collect",
    "CompleteAllLevels",
    "ConnectedAs",
    "EraseGameProgress",
    "EveryCoin",
    "GetMoreCoinsWatchingVideo",
    "HasMultiplier",
    "LEVEL",
    "Level",
    "LoginFailed",
    "MoreStarsInPreviousStage",
    "MustWatchVideoAd",
    "NetworkError",
    "NewStageUnlocked",
    "No",
    "NotEnoughCoins",
    "NotLoggedIn",
    "Ok",
    "PLAY",
    "Pause",
    "QuitGame",
    "SignIn",
    "SignOut",
    "SlowMotionTimeOut",
    "Stage1",
    "Stage2",
    "Stage3",
    "Stage4",
    "StartingIn",
    "WantToBuyFor",
    "WantToResetCalibration",
    "Watch",
    "WatchingAVideo",
    "Yes",
    "YouFailed",
    "YouHaveFullCredits",
    "YourTime",
};

// Texts that the game glues straight onto a number ("Collect" + 37 + "MoreStars...", the
// ball-purchase question) carry their own space on that side; every other text has none,
// since the game adds the blank itself ("Level" + " " + n).
struct Glue {
    // Has to be spelt as in kGamePhrases; a name that is not there would never be compared.
    const char* phrase;
    bool leadingSpace;
    bool trailingSpace;
};
// A text placed before a number needs its space at the end, one placed after it at the start. With
// 37 in between, "Collect" brings the space before the number and "MoreStarsInPreviousStage" the
// one after it.
constexpr Glue kGlued[] = {
    {"Collect", false, true},       {"MoreStarsInPreviousStage", true, false},
    {"WantToBuyFor", false, true},  {"CoinsQuestion", true, false},
    {"HasMultiplier", false, true}, {"EveryCoin", true, false},
};

// The directory macro has to be defined by the build.
const std::filesystem::path kShippedTable =
    std::filesystem::path(VEXOL_SOURCE_DATA_DIR) / "lang" / "phrases.json";

class ShippedTableTest : public ::testing::Test {
protected:
    // Uses an object of its own and not the shared instance, so switching languages here does not
    // affect other tests.
    void SetUp() override { ASSERT_TRUE(loc_.LoadFromFile(kShippedTable)); }
    Localization loc_;
};

TEST_F(ShippedTableTest, HasEnglishFirstAndSpanishNamedEspanol) {
    // The whole list is compared, so adding a language to the table means changing this line and
    // the language loops of the next two tests.
    EXPECT_EQ(loc_.GetAllLanguages(), (std::vector<std::string>{"English", "Español"}));
    EXPECT_EQ(loc_.DefaultLanguage(), "English");
}

TEST_F(ShippedTableTest, EveryGamePhraseHasItsOwnEnglishAndSpanishText) {
    for (const char* language : {"English", "Español"}) {
        ASSERT_TRUE(loc_.SetCurrentLanguage(language));
        for (const char* phrase : kGamePhrases) {
            SCOPED_TRACE(std::string(language) + " / " + phrase);
            Log::Capture log;  // any fallback to English or to the name logs
            const std::string text = loc_.GetTranslation(phrase);
            // Checked through the log because the returned text cannot show a fallback: a Spanish
            // gap would come back as a perfectly good English text.
            EXPECT_EQ(log.Text(), "");
            EXPECT_FALSE(text.empty());
            // A hand-typed "\\n" shows as a backslash on screen.
            EXPECT_EQ(text.find('\\'), std::string::npos);
            // Line breaks within a text are plain line feeds; a carriage return from another
            // system's line ends is refused.
            EXPECT_EQ(text.find('\r'), std::string::npos);
        }
    }
}

TEST_F(ShippedTableTest, TextsGluedToNumbersCarryTheirSpaces) {
    for (const char* language : {"English", "Español"}) {
        ASSERT_TRUE(loc_.SetCurrentLanguage(language));
        for (const char* phrase : kGamePhrases) {
            SCOPED_TRACE(std::string(language) + " / " + phrase);
            // One side is made a string so that characters are compared; two plain pointers would
            // compare addresses.
            const auto* glue =
                std::find_if(std::begin(kGlued), std::end(kGlued),
                             [&](const Glue& g) { return std::string(g.phrase) == phrase; });
            // A phrase not listed in kGlued gets false for both sides, so the checks below also
            // catch a stray space on ordinary texts.
            const bool lead = glue != std::end(kGlued) && glue->leadingSpace;
            const bool trail = glue != std::end(kGlued) && glue->trailingSpace;
            const std::string text = loc_.GetTranslation(phrase);
            // front() and back() are undefined on an empty string, so the test has to stop here
            // and not merely note the failure.
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.front() == ' ', lead) << '"' << text << '"';
            EXPECT_EQ(text.back() == ' ', trail) << '"' << text << '"';
        }
    }
}

TEST(LocalizationInstance, LoadsTheShippedTableOnFirstUse) {
    Localization& loc = Localization::Instance();
    // Both calls must give the same object, or a language chosen through one would not be seen
    // through the other.
    EXPECT_EQ(&loc, &Localization::Instance());
    EXPECT_EQ(loc.DefaultLanguage(), "English");
    const auto languages = loc.GetAllLanguages();
    // Only asks that Español is present; the exact list is the business of the fixture tests
    // above.
    EXPECT_NE(std::find(languages.begin(), languages.end(), "Español"), languages.end());
    EXPECT_TRUE(loc.HasPhrase("AboutText"));
}

}  // namespace
}  // namespace vx
