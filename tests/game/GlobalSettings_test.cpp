// Start-up of the saved data: defaults, what is kept, the skin mask text, the language
// choice, the single-instance rule and the rectangle helper.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/localization/Localization.h"
#include "platform/storage/PreferenceStore.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"

namespace fs = std::filesystem;
using namespace vx;

namespace {

struct IntKey {
    std::string_view key;
    int value;
};

// Each test works on its own database file and on process-wide singletons (Engine, Localization,
// PreferenceStore), so SetUp and TearDown both put those back. A test that fails halfway therefore
// leaves no language or instance behind for the next one.
class GlobalSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name together keep test processes that run side by side out
        // of each other's database.
        dir = fs::temp_directory_path() /
              ("vexol-settings-" + std::to_string(::getpid()) + "-" + info->name());
        // A folder left by an aborted run with the same process id would bring old keys along, and
        // the first-start tests need an empty store.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The store has to be open before a test creates a GlobalSettings, because its start-up
        // reads and writes keys at once.
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        Engine::Get().Reset();
        // A fixed system language makes the first-start choice independent of the machine: with
        // en_US the stored language is English.
        SetSystemLanguage("en_US");
        NewProcessLanguage();
    }
    void TearDown() override {
        // The engine is emptied while the store is still open, and the store is closed before its
        // folder is deleted.
        Engine::Get().Reset();
        PreferenceStore::CloseInstance();
        Localization::SetSystemLanguageOverride(std::nullopt);
        NewProcessLanguage();
        fs::remove_all(dir);
    }

    static PreferenceStore& Store() { return PreferenceStore::Instance(); }
    static void SetSystemLanguage(const std::string& locale) {
        Localization::SetSystemLanguageOverride(locale);
    }
    // The localization of a freshly started game begins in its default language.
    static void NewProcessLanguage() {
        Localization& loc = Localization::Instance();
        loc.SetCurrentLanguage(loc.DefaultLanguage());
    }
    // The object as a scene builder makes it: configured before its Awake.
    static GlobalSettings* Create(const std::function<void(GlobalSettings&)>& configure = {}) {
        // The BuildScope holds Awake back until it ends. That happens on return, after configure
        // has run, so the caller receives an object whose start-up is already complete and can
        // check the store straight away.
        BuildScope build;
        auto* gs = SceneObject::Create("GlobalSettings")->AddComponent<GlobalSettings>();
        // The default argument is an empty std::function, and calling one would throw
        // std::bad_function_call.
        if (configure) configure(*gs);
        return gs;
    }
    // The game is quit and started again; only the store remains.
    static GlobalSettings* Restart() {
        // The old objects go first, then the language returns to its default, then the new object
        // starts. A language other than the default seen afterwards must therefore have been
        // chosen by that start-up and cannot be left over from the previous run.
        Engine::Get().Reset();
        NewProcessLanguage();
        return Create();
    }
    // One step of a sixtieth of a second. Objects marked for destruction are really gone only
    // after such a step.
    static void Frame() { Engine::Get().Frame(1.0 / 60.0); }

    fs::path dir;
};

// Starts on an empty store and checks both sides of start-up: the keys written and the fields
// filled from them.
TEST_F(GlobalSettingsTest, FirstStartWritesEveryDefault) {
    ASSERT_EQ(GlobalSettings::Instance(), nullptr);
    GlobalSettings* gs = Create();

    // The last unlocked levels are the first levels of each stage: with 40 levels per stage, stage
    // n begins at (n - 1) * 40 + 1, which gives 1, 41, 81 and 121.
    const IntKey ints[] = {
        {"PlayedTime", 0},
        {"TotalPlayedLevelsCount", 0},
        {"TotalCollectedCoins", 0},
        {"TotalSpentCoins", 0},
        {"TotalFallsInHole", 0},
        {"TotalFallsInWater", 0},
        {"TotalHitsByCannon", 0},
        {"LevelCountToShowRateUsDialog", 0},
        {"FirstTimePlayed", 1},
        {"ShowSkinBuyGlobe", 1},
        {"LastPlayedStage", 1},
        {"LastUnlockedLevelStage1", 1},
        {"LastUnlockedLevelStage2", 41},
        {"LastUnlockedLevelStage3", 81},
        {"LastUnlockedLevelStage4", 121},
        {"Total_stars", 0},
        {"PlayerMaterial", 0},
        {"SocialLogin", 1},
        {"Sound", 1},
        {"Music", 1},
        {"RateUs", 1},
        {"Total_coins", 0},
        {"Current_Lives", 20},
    };
    for (const IntKey& k : ints) {
        EXPECT_TRUE(Store().HasKey(k.key)) << k.key;
        // A sentinel default tells a stored 0 from a missing or mistyped key.
        EXPECT_EQ(Store().GetInt(k.key, -12345), k.value) << k.key;
    }
    // The fallback of -1 differs from the expected 0, so a missing key fails here as well.
    for (std::string_view key : {"CalibrationX", "CalibrationY"})
        EXPECT_EQ(Store().GetFloat(key, -1.0f), 0.0f) << key;
    EXPECT_EQ(Store().GetString("CurrentLanguage"), "English");
    // The skin mask is kept as decimal text, so it is read with GetString, unlike the other
    // numbers.
    EXPECT_EQ(Store().GetString("SkinAvailabilityLong"), "1");
    // Levels are opened by the level list, not here.
    for (const std::string& key : {SavedKeys::Level(1), SavedKeys::LevelStars(1),
                                   SavedKeys::Skin(0), SavedKeys::LevelMaxTimeFor3Stars(1)})
        EXPECT_FALSE(Store().HasKey(key)) << key;

    EXPECT_EQ(GlobalSettings::Instance(), gs);
    // Living in the run-long scene is what lets the object outlast scene loads, which
    // InstanceSurvivesSceneLoads relies on.
    EXPECT_EQ(gs->sceneObject()->scene(), &Engine::Get().RunLongScene());
    EXPECT_EQ(gs->lives, 20);
    EXPECT_EQ(gs->TOTAL_LIVES, 20);
    EXPECT_EQ(gs->currency, 0);
    EXPECT_EQ(gs->collectedCoinsDiff, 0);
    EXPECT_EQ(gs->currentSkinIndex, 0);
    EXPECT_EQ(gs->skinAvailabilityLong, 1);
    EXPECT_TRUE(gs->isSoundEnabled);
    EXPECT_TRUE(gs->isMusicEnabled);
    EXPECT_EQ(gs->calibration, Vector2(0.0f, 0.0f));
    EXPECT_EQ(gs->lastPlayedStage, 1);
    EXPECT_EQ(gs->levelCountToShowRateUsDialog, 0);
    EXPECT_TRUE(gs->mustShowSkinBuyGlobe);
    EXPECT_TRUE(gs->isInitializing);
    EXPECT_EQ(gs->minStarsToUnlockNextStage, 100);
    EXPECT_EQ(gs->totalLevelsInStage, 40);
    EXPECT_EQ(gs->slowMotionTimeOut, 8.0f);
    EXPECT_TRUE(gs->cameraShouldMove);

    // The engine going away takes the instance with it.
    Engine::Get().Reset();
    EXPECT_EQ(GlobalSettings::Instance(), nullptr);
}

// Start-up may fill in only keys that are missing. With every key present beforehand, any write of
// a default would show as a changed value.
TEST_F(GlobalSettingsTest, StartUpKeepsEveryExistingKey) {
    // Every value differs from its default; "Current_Lives" = 0 is a player without credits.
    const IntKey ints[] = {
        {"PlayedTime", 3600},
        {"TotalPlayedLevelsCount", 12},
        {"TotalCollectedCoins", 900},
        {"TotalSpentCoins", 300},
        {"TotalFallsInHole", 7},
        {"TotalFallsInWater", 5},
        {"TotalHitsByCannon", 3},
        {"LevelCountToShowRateUsDialog", 4},
        {"FirstTimePlayed", 0},
        {"ShowSkinBuyGlobe", 0},
        {"LastPlayedStage", 3},
        {"LastUnlockedLevelStage1", 17},
        {"LastUnlockedLevelStage2", 55},
        {"LastUnlockedLevelStage3", 90},
        {"LastUnlockedLevelStage4", 130},
        {"Total_stars", 150},
        {"PlayerMaterial", 5},
        {"SocialLogin", 0},
        {"Sound", 0},
        {"Music", 0},
        {"RateUs", 0},
        {"Total_coins", 1234},
        {"Current_Lives", 0},
    };
    // The store is seeded before Create, because the fields are loaded during start-up.
    for (const IntKey& k : ints) Store().SetInt(k.key, k.value);
    Store().SetFloat("CalibrationX", 0.25f);
    Store().SetFloat("CalibrationY", -0.5f);
    Store().SetString("CurrentLanguage", "Español");
    Store().SetString("SkinAvailabilityLong", "37");

    GlobalSettings* gs = Create();

    for (const IntKey& k : ints) EXPECT_EQ(Store().GetInt(k.key, -12345), k.value) << k.key;
    EXPECT_EQ(Store().GetFloat("CalibrationX"), 0.25f);
    EXPECT_EQ(Store().GetFloat("CalibrationY"), -0.5f);
    EXPECT_EQ(Store().GetString("CurrentLanguage"), "Español");
    EXPECT_EQ(Store().GetString("SkinAvailabilityLong"), "37");

    EXPECT_EQ(gs->lives, 0);
    EXPECT_EQ(gs->lastPlayedStage, 3);
    EXPECT_EQ(gs->currency, 1234);
    // The difference counter starts at the loaded balance and not at zero; the first-start test
    // cannot show this, since both are 0 there.
    EXPECT_EQ(gs->collectedCoinsDiff, 1234);
    EXPECT_EQ(gs->currentSkinIndex, 5);
    EXPECT_EQ(gs->skinAvailabilityLong, 37);
    EXPECT_FALSE(gs->isSoundEnabled);
    EXPECT_FALSE(gs->isMusicEnabled);
    EXPECT_FALSE(gs->mustShowSkinBuyGlobe);
    EXPECT_EQ(gs->calibration, Vector2(0.25f, -0.5f));
    EXPECT_EQ(gs->levelCountToShowRateUsDialog, 4);
    // The system language is en_US and the fixture began in the default language, so Español can
    // only have come from the stored text.
    EXPECT_EQ(Localization::Instance().CurrentLanguage(), "Español");
}

// Saves a mask, restarts and loads it again. The sign bit is an ordinary mask bit, so negative
// numbers must survive the trip through text unchanged.
TEST_F(GlobalSettingsTest, SkinMaskRoundTripsEverySixtyFourBitValue) {
    struct Case {
        std::int64_t mask;
        std::string text;
    };
    // The shift binds tighter than the or, so the third mask is 1099511627776 + 6. The last one
    // has the top bit plus 5, which reads in two's complement as -9223372036854775808 + 5.
    const Case cases[] = {
        {0, "0"},
        {1, "1"},
        {std::int64_t{1} << 40 | 6, "1099511627782"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {-1, "-1"},
        {static_cast<std::int64_t>(0x8000000000000005ull), "-9223372036854775803"},
    };
    // The counter gives each case its own skin index and coin balance, so values left from the
    // previous case cannot pass.
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clearing the store makes the following start write its defaults, so the mask begins at 1
        // and the text checked below must come from Save.
        Store().DeleteAll();
        GlobalSettings* gs = Restart();
        gs->skinAvailabilityLong = c.mask;
        gs->currentSkinIndex = i;
        gs->currency = 100 + i;
        gs->Save();
        EXPECT_EQ(Store().GetString("SkinAvailabilityLong"), c.text);
        EXPECT_EQ(Store().GetInt("PlayerMaterial"), i);
        EXPECT_EQ(Store().GetInt("Total_coins"), 100 + i);

        // This restart discards the object that held the values, so what is compared next was
        // parsed from the store.
        gs = Restart();
        EXPECT_EQ(gs->skinAvailabilityLong, c.mask);
        EXPECT_EQ(gs->currentSkinIndex, i);
        EXPECT_EQ(gs->currency, 100 + i);
        EXPECT_EQ(Store().GetString("SkinAvailabilityLong"), c.text);
        ++i;
    }
}

// Text that is not a plain decimal 64-bit number gives mask 1, while the stored text is left as it
// was. Start-up must not overwrite it with the default.
TEST_F(GlobalSettingsTest, EditedSkinMaskTextReadsAsOneAndIsKept) {
    // The fifth text is one above the largest 64-bit value. The last two would pass strtoll, which
    // skips leading blanks and takes a plus sign, so the parser has to be stricter than that.
    for (const std::string text :
         {"abc", "12x", "", "99999999999999999999", "9223372036854775808", " 5", "+5"}) {
        SCOPED_TRACE("\"" + text + "\"");
        Store().SetString("SkinAvailabilityLong", text);
        // The capture begins before the restart, since the warning is logged during start-up, and
        // a new one per text keeps the count of 1 separate for each.
        Log::Capture log;
        GlobalSettings* gs = Restart();
        EXPECT_EQ(gs->skinAvailabilityLong, 1);
        // The fallback text tells a kept empty string from a deleted key, which matters for the
        // third case.
        EXPECT_EQ(Store().GetString("SkinAvailabilityLong", "<missing>"), text);
        EXPECT_EQ(log.Count("[warning] SkinAvailabilityLong"), 1) << log.Text();
    }
}

// The system language is consulted only while no language is stored. After that the stored choice
// wins, even when the system changes.
TEST_F(GlobalSettingsTest, FirstStartLanguageFollowsTheSystemOnce) {
    struct Case {
        std::string firstSystem;
        std::string stored;
        std::string laterSystem;
    };
    // The language part decides and not the region: es_MX and es-ES both give Español, and
    // languages other than Spanish fall back to English. Each later locale points to the opposite
    // choice, so a start that asked the system again would be noticed.
    const Case cases[] = {
        {"es_MX.UTF-8", "Español", "en_US"},
        {"es-ES", "Español", "fr_FR"},
        {"en_GB", "English", "es_ES"},
        {"fr_FR", "English", "es_AR"},
        {"C", "English", "es"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstSystem);
        Store().DeleteAll();
        SetSystemLanguage(c.firstSystem);
        Restart();
        EXPECT_EQ(Store().GetString("CurrentLanguage"), c.stored);
        EXPECT_EQ(Localization::Instance().CurrentLanguage(), c.stored);

        // The store is not cleared this time, so this is a second start with a language already
        // saved.
        SetSystemLanguage(c.laterSystem);
        Restart();
        EXPECT_EQ(Store().GetString("CurrentLanguage"), c.stored);
        EXPECT_EQ(Localization::Instance().CurrentLanguage(), c.stored);
    }
}

// Every inspectable field as text, to compare an object's state before and after.
std::map<std::string, std::string> Snapshot(const GlobalSettings& gs) {
    std::map<std::string, std::string> out;
    // operator[] creates the entry before GetField fills it, so each listed name has a key and
    // comparing two maps covers all of them.
    for (const std::string& name : gs.FieldNames()) gs.GetField(name, out[name]);
    return out;
}

// A second GlobalSettings must remove itself without touching the registered one. It still
// completes missing keys in the store before it goes.
TEST_F(GlobalSettingsTest, SecondCopyLeavesTheLiveInstanceAlone) {
    GlobalSettings* live = Create();
    // A run in progress: none of this is in the store, so a Reset of the live one shows.
    live->lives = 3;
    live->currency = 50;
    live->collectedCoinsDiff = 40;
    live->currentSkinIndex = 2;
    live->skinAvailabilityLong = 7;
    live->isSoundEnabled = false;
    live->isInitializing = false;
    live->comeFromLevel = true;
    live->newStageUnlocked = true;
    live->lastPlayedStage = 2;
    live->totalStars = 30;
    live->totalStarsInStage4 = 9;
    live->TOTAL_LIVES = 25;
    live->calibration = Vector2(0.1f, -0.2f);
    // A stage length of 10 makes the origin of the missing key visible: the copy writes 10 + 1 =
    // 11 for stage 2, where its own default of 40 would give 41.
    live->totalLevelsInStage = 10;
    live->ballMaterial.push_back(std::make_shared<Material>());
    const auto before = Snapshot(*live);
    // A missing key is written by the copy, with the live instance's stage length.
    Store().DeleteKey("LastUnlockedLevelStage2");

    GlobalSettings* copy = Create();
    // The Ref turns empty when its object is destroyed, while the raw pointer copy must not be
    // used after the frame below.
    Ref<SceneObject> copyObject(copy->sceneObject());

    EXPECT_EQ(GlobalSettings::Instance(), live);
    EXPECT_EQ(Snapshot(*live), before);
    // The mask and the material list are checked on their own, so they are covered whether or not
    // FieldNames lists them.
    EXPECT_EQ(live->skinAvailabilityLong, 7);
    EXPECT_EQ(live->ballMaterial.size(), 1u);
    EXPECT_EQ(Store().GetInt("LastUnlockedLevelStage2"), 11);
    EXPECT_TRUE(copyObject->IsDestroying());
    // Both objects have the same name and the copy still exists at this point, so a lookup must
    // already pass over the one being destroyed.
    EXPECT_EQ(SceneObject::Find("GlobalSettings"), live->sceneObject());

    // Destruction is deferred: until this frame has run the copy is only marked.
    Frame();
    EXPECT_FALSE(copyObject);
    EXPECT_EQ(GlobalSettings::Instance(), live);
    EXPECT_EQ(SceneObject::FindObjectsOfType<GlobalSettings>().size(), 1u);
    EXPECT_EQ(Snapshot(*live), before);
}

TEST_F(GlobalSettingsTest, InstanceSurvivesSceneLoads) {
    SceneManager::Register("SettingsTestFirst", [](Scene&) {
        SceneObject::Create("GlobalSettings")->AddComponent<GlobalSettings>();
    });
    SceneManager::Register("SettingsTestOther", [](Scene&) { SceneObject::Create("Marker"); });

    ASSERT_TRUE(SceneManager::LoadScene("SettingsTestFirst"));
    GlobalSettings* live = GlobalSettings::Instance();
    ASSERT_NE(live, nullptr);
    // A raw pointer cannot tell whether its object still exists; the Ref can, so it is tested
    // before live is used again.
    Ref<GlobalSettings> liveRef(live);
    // The 77 is set in memory only and never saved. If the object were rebuilt or reloaded on the
    // way, the balance would be back at 0.
    live->currency = 77;

    ASSERT_TRUE(SceneManager::LoadScene("SettingsTestOther"));
    Frame();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "SettingsTestOther");
    ASSERT_TRUE(liveRef);
    EXPECT_EQ(GlobalSettings::Instance(), live);
    EXPECT_EQ(SceneObject::Find("GlobalSettings"), live->sceneObject());

    // Back to the first scene: its copy goes, the live one stays as it was.
    ASSERT_TRUE(SceneManager::LoadScene("SettingsTestFirst"));
    Frame();
    ASSERT_TRUE(liveRef);
    EXPECT_EQ(GlobalSettings::Instance(), live);
    EXPECT_EQ(live->currency, 77);
    EXPECT_EQ(SceneObject::FindObjectsOfType<GlobalSettings>().size(), 1u);
}

// The arguments after the rectangle are the left, top, right and bottom insets. The lower corner
// offset becomes (left, bottom) and the upper one (-right, -top), because insets from the right
// and top edges point inwards.
TEST_F(GlobalSettingsTest, SetRectInsetsFromEachEdge) {
    RectTransform* r = SceneObject::CreateUI("Panel")->rectTransform();
    ASSERT_NE(r, nullptr);
    // Offsets do not depend on where the pivot sits.
    r->pivot = Vector2(0.25f, 0.75f);
    // A position other than zero shows that SetRect replaces the old placement and does not add to
    // it.
    r->anchoredPosition = Vector2(5, -8);
    GlobalSettings::SetRect(r, 10, 20, 30, 40);
    EXPECT_EQ(r->offsetMin(), Vector2(10, 40));
    EXPECT_EQ(r->offsetMax(), Vector2(-30, -20));
}

}  // namespace
