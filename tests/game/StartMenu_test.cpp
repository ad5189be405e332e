// The start menu as the game builds it: play and the one-time tutorial, the pop-ups and the
// back key, the switches, calibration, erasing progress, the language list, sign-in and the
// service screens, the store link.
#include <set>
#include <string>

#include "SceneFixture.h"
#include "audio/MusicManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/gameservices/FakeGameServices.h"
#include "platform/gameservices/LocalGameServices.h"
#include "platform/localization/Localization.h"
#include "platform/store/AppStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/Scenes.h"
#include "services/GPGSIds.h"
#include "settings/SavedKeys.h"
#include "ui/ButtonManager.h"
#include "ui/ModalPanel.h"

using namespace vx;

namespace {

// Tests press the menu's widgets by object name or call ButtonManager directly, let frames or
// seconds pass, and then read the outcome from the preference store, Settings() and the calls that
// the fake service has recorded.
class StartMenuTest : public testscene::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Localization is one object for the whole process, so the language is set outright here
        // and again in TearDown; otherwise a test that switched to Spanish would leave its
        // language to the next one.
        Localization::SetSystemLanguageOverride("en_US");
        Localization::Instance().SetCurrentLanguage("English");
        fake = FakeGameServices::Install();
        AppStore::SetMode(AppStore::Mode::Log);
        // The list of opened pages is static as well. Clearing it keeps a page opened by an
        // earlier test from satisfying a later check.
        AppStore::ClearOpenedPages();
        RegisterScenes();
        // An empty scene takes the level list's place when none is registered, so that the play
        // button has somewhere to go.
        if (!SceneManager::IsRegistered("LevelSelectMenu"))
            SceneManager::Register("LevelSelectMenu", [](Scene&) {});
    }
    void TearDown() override {
        // The service instance is dropped before the base fixture tears the scene down. The plain
        // pointer in fake does not own the service and must not be used after this.
        GameServices::SetInstance(nullptr);
        Localization::Instance().SetCurrentLanguage("English");
        Localization::SetSystemLanguageOverride(std::nullopt);
        SceneTest::TearDown();
    }
    // Loads the menu and lets its black panel clear.
    ButtonManager* Open() {
        SceneManager::LoadScene("StartMenu");
        Frames(2);
        Seconds(1.0);
        auto* bm = SceneObject::FindObjectOfType<ButtonManager>();
        // A function that returns a value cannot use ASSERT, so a missing manager is reported here
        // and the caller still gets the null pointer.
        EXPECT_NE(bm, nullptr);
        return bm;
    }
    // Works on the widget itself, not on a screen position, so it proves that the object is active
    // but not that nothing covers it. A toggle is flipped to its other state. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    static void Click(const std::string& name) {
        SceneObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->activeInHierarchy()) << name << " is hidden";
        if (auto* b = o->GetComponent<Button>()) {
            b->Click();
        } else if (auto* t = o->GetComponent<Toggle>()) {
            t->SetIsOn(!t->isOn());
        }
        Frames(1);
    }
    static bool Shown(const std::string& name) {
        // A name that finds no object counts as not shown, so a panel that is gone and one that is
        // merely inactive read alike.
        SceneObject* o = Find(name);
        return o && o->activeInHierarchy();
    }
    // Looked up anew on each call, so that no pointer is kept across a scene load.
    static AudioSource* ClickSource() { return Find("ButtonManager")->GetComponent<AudioSource>(); }
    static PreferenceStore& Store() { return PreferenceStore::Instance(); }
    static ModalPanel* Question() { return ModalPanel::Instance(); }
    FakeGameServices* fake = nullptr;
};

TEST_F(StartMenuTest, FirstPlayOpensTheTutorialOnceAndTheNextLoadsTheLevelList) {
    Open();
    // Nothing in the test has written this key: it must be 1 from the start, and the tutorial
    // branch of the play button depends on it.
    ASSERT_EQ(Store().GetInt(SavedKeys::FirstTimePlayed), 1);
    Click("ButtonPlay");
    // The key is cleared by the press itself, not by closing the tutorial, so a player who leaves
    // halfway does not get it a second time.
    EXPECT_EQ(Store().GetInt(SavedKeys::FirstTimePlayed), 0);
    EXPECT_TRUE(Shown("TutorialCanvas"));
    EXPECT_TRUE(Shown("Hand"));
    // Time passes so that a scene load with a delay would show up in the next check.
    Seconds(2.0);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "StartMenu") << "no scene loads";
    EXPECT_FALSE(Shown("MainCanvas")) << "the menu hides behind the tutorial";

    Click("ButtonCloseTutorial");
    Seconds(1.0);
    EXPECT_FALSE(Shown("TutorialCanvas"));
    EXPECT_TRUE(Shown("MainCanvas"));
    EXPECT_FALSE(Shown("PanelBackgroundBlur"));
    EXPECT_TRUE(Settings().cameraShouldMove);

    // The same button now finds the key at 0 and takes the other branch. The wait leaves room for
    // the change of scene.
    Click("ButtonPlay");
    Seconds(3.0);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "LevelSelectMenu");
}

TEST_F(StartMenuTest, BackKeyClosesWhatIsOpenThenAsksToQuit) {
    ButtonManager* bm = Open();
    Store().SetInt(SavedKeys::FirstTimePlayed, 0);

    // A pop-up: the back key closes it and asks nothing.
    for (const char* button : {"ButtonSettings", "ButtonRankings", "ButtonCredits"}) {
        SCOPED_TRACE(button);
        Click(button);
        EXPECT_TRUE(bm->popupActive());
        EXPECT_FALSE(Settings().cameraShouldMove);
        PressBack();
        // The flag falls as soon as the key is handled, while the panel needs time to close. That
        // is why the checks on the panels and the camera come only after 0.8 seconds.
        EXPECT_FALSE(bm->popupActive());
        EXPECT_FALSE(Question()->isShowingModalPanel);
        Seconds(0.8);
        EXPECT_FALSE(Shown("PanelSettings") || Shown("PanelRankings") || Shown("PanelCredits"));
        EXPECT_TRUE(Settings().cameraShouldMove);
    }
    // Opening one pop-up over another replaces it.
    Click("ButtonSettings");
    bm->ButtonRankings();
    Frames(1);
    // A replaced pop-up goes within the frame and has no closing time, unlike one closed with the
    // back key.
    EXPECT_TRUE(Shown("PanelRankings"));
    EXPECT_FALSE(Shown("PanelSettings"));
    PressBack();
    Seconds(0.8);

    // The tutorial.
    bm->ShowTutorialPanel();
    Frames(1);
    PressBack();
    // Again the flag falls at once. The second that follows lets the tutorial finish closing, so
    // that the next key press finds nothing open.
    EXPECT_FALSE(bm->tutorialActive());
    Seconds(1.0);

    // Nothing open: the quit question. While it shows, the menu leaves the key to it.
    PressBack();
    ASSERT_TRUE(Question()->isShowingModalPanel);
    // Counted after the question has opened, so a click made by the first key press is already in
    // the number and only the second press is measured.
    const int clicks = ClickSource()->PlayCount();
    PressBack();
    EXPECT_EQ(ClickSource()->PlayCount(), clicks) << "the menu did nothing";
    EXPECT_FALSE(bm->popupActive());
    Seconds(1.0);
    // The second press went to the question and was taken as a no: the question is gone and no
    // quit has been requested.
    EXPECT_FALSE(Question()->isShowingModalPanel);
    EXPECT_FALSE(Application::IsQuitRequested());
}

TEST_F(StartMenuTest, SoundSwitchClicksOnceWhenSwitchedOn) {
    Open();
    Click("ButtonSettings");
    // Counted once the settings are open, so that the press on the settings button does not
    // disturb the comparison.
    const int before = ClickSource()->PlayCount();
    Click("SoundToggle");  // on: muted
    EXPECT_FALSE(Settings().isSoundEnabled);
    EXPECT_EQ(Store().GetInt(SavedKeys::Sound), 0);
    // Muting is silent. Switching back on must add exactly one click, so the switch may not sound
    // both from its own handler and from a general button click.
    EXPECT_EQ(ClickSource()->PlayCount(), before);
    Click("SoundToggle");
    EXPECT_TRUE(Settings().isSoundEnabled);
    EXPECT_EQ(Store().GetInt(SavedKeys::Sound), 1);
    EXPECT_EQ(ClickSource()->PlayCount(), before + 1);
}

TEST_F(StartMenuTest, MusicSwitchStartsAndStopsTheThemeAtOnce) {
    // Stored before the menu opens, since the choice has to be known when the player decides
    // whether to start the theme.
    Store().SetInt(SavedKeys::Music, 0);
    Open();
    // A plain pointer into the player, which keeps ownership. It stays good only as long as this
    // player lives.
    AudioSource* theme = MusicManager::Instance()->mainMusicTheme.get();
    ASSERT_NE(theme, nullptr);
    EXPECT_FALSE(theme->isPlaying()) << "music off at start: the theme does not start";
    // The switch works the other way round from the setting: on means muted, so a stored 0 shows
    // as on.
    EXPECT_TRUE(Find("MusicToggle")->GetComponent<Toggle>()->isOn());

    Click("ButtonSettings");
    Click("MusicToggle");
    EXPECT_TRUE(theme->isPlaying());
    EXPECT_EQ(Store().GetInt(SavedKeys::Music), 1);
    Click("MusicToggle");
    EXPECT_FALSE(theme->isPlaying());
    EXPECT_FALSE(Settings().isMusicEnabled);

    // Left and entered again: the switch still shows muted, and the same player plays on.
    MusicManager* player = MusicManager::Instance();
    SceneManager::LoadScene("StartMenu");
    Seconds(1.0);
    // The same address shows that loading the menu again made no second player. The toggle is
    // looked up again because the one found earlier belonged to the scene that was left.
    EXPECT_EQ(MusicManager::Instance(), player);
    EXPECT_TRUE(Find("MusicToggle")->GetComponent<Toggle>()->isOn());
}

TEST_F(StartMenuTest, CalibrationTakesTheTiltAndItsResetAsksFirst) {
    Open();
    Click("ButtonSettings");
    // The reading is fed and a frame run before the press, so that calibration has this tilt to
    // take. Only x and y are kept; the -0.8 on z is stored nowhere.
    Input::FeedAcceleration(Vector3(0.25f, -0.5f, -0.8f));
    Frames(1);
    Click("ButtonCalibrate");
    EXPECT_FLOAT_EQ(Store().GetFloat(SavedKeys::CalibrationX), 0.25f);
    EXPECT_FLOAT_EQ(Store().GetFloat(SavedKeys::CalibrationY), -0.5f);
    EXPECT_FLOAT_EQ(Settings().calibration.x, 0.25f);

    Click("ButtonResetCalibration");
    ASSERT_TRUE(Question()->isShowingModalPanel);
    // The question alone must change nothing, so the value saved a moment ago still has to be
    // there.
    EXPECT_FLOAT_EQ(Store().GetFloat(SavedKeys::CalibrationX), 0.25f) << "not before yes";
    Click("YesButton");
    // The fallback of 9 tells a stored zero from a missing key: had the reset deleted the key,
    // this would read 9.
    EXPECT_EQ(Store().GetFloat(SavedKeys::CalibrationX, 9.0f), 0.0f);
    EXPECT_EQ(Store().GetFloat(SavedKeys::CalibrationY, 9.0f), 0.0f);
    EXPECT_EQ(Settings().calibration, Vector2(0.0f, 0.0f));
}

TEST_F(StartMenuTest, EraseSetsEveryKeyBackAndKeepsAchievements) {
    // A real local account here, to show that its file is not the preference store.
    const auto gsFile = std::filesystem::temp_directory_path() /
                        ("vexol-erase-gs-" + std::to_string(::getpid()) + ".sqlite3");
    // A file left by an earlier run could already hold the achievement, so the account starts
    // without one.
    std::filesystem::remove(gsFile);
    auto local = std::make_unique<LocalGameServices>(gsFile);
    // Taken before the move, because ownership passes to GameServices on the next line. From then
    // on this pointer is the test's only way to the account, and it is good until the instance is
    // replaced.
    LocalGameServices* account = local.get();
    GameServices::SetInstance(std::move(local));

    Open();
    Seconds(0.5);  // the automatic sign-in
    ASSERT_TRUE(account->IsSignedIn());
    Click("ButtonCredits");  // unlocks the curious player
    Seconds(0.5);
    ASSERT_TRUE(account->Achievement(GPGSIds::achievement_curious_player)->unlocked);
    PressBack();
    Seconds(0.8);

    // Each value differs from what a fresh game holds, so a key that the erase missed cannot pass
    // as one that it reset.
    Store().SetInt(SavedKeys::Total_coins, 900);
    Store().SetInt(SavedKeys::FirstTimePlayed, 0);
    Store().SetInt(SavedKeys::Level(3), 1);
    Store().SetFloat(SavedKeys::CalibrationX, 0.3f);
    Store().SetInt(SavedKeys::Music, 0);
    // Held by a weak handle: a fresh player may well be made where the old one was freed.
    Ref<MusicManager> oldPlayer(MusicManager::Instance());
    ASSERT_TRUE(oldPlayer);

    Click("ButtonSettings");
    Click("ButtonResetGameProgress");
    ASSERT_TRUE(Question()->isShowingModalPanel);
    Click("YesButton");
    // The fallback of -1 shows that the coins are written back as 0 and not merely removed. The
    // level's key, by contrast, has to be gone altogether.
    EXPECT_EQ(Store().GetInt(SavedKeys::Total_coins, -1), 0);
    EXPECT_EQ(Store().GetInt(SavedKeys::FirstTimePlayed), 1);
    EXPECT_FALSE(Store().HasKey(SavedKeys::Level(3)));
    EXPECT_EQ(Store().GetFloat(SavedKeys::CalibrationX, 9.0f), 0.0f);
    EXPECT_EQ(Store().GetInt(SavedKeys::Music), 1);
    EXPECT_EQ(Store().GetInt(SavedKeys::Current_Lives), 20);
    EXPECT_EQ(Settings().currency, 0);

    // Confirming also reloads the menu, so the test waits before it looks for the new music
    // player.
    Seconds(3.0);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "StartMenu");
    ASSERT_NE(MusicManager::Instance(), nullptr);
    EXPECT_FALSE(oldPlayer) << "a fresh music player: the old one went";
    EXPECT_TRUE(account->Achievement(GPGSIds::achievement_curious_player)->unlocked);
    // The account is destroyed before its file is deleted; the account pointer must not be used
    // from here on.
    GameServices::SetInstance(nullptr);
    std::filesystem::remove(gsFile);
}

// Every text a player can read on the menu's own canvases (not the adverts'), by object name.
std::map<std::string, std::string> VisibleTexts() {
    std::map<std::string, std::string> out;
    const std::set<std::string> menuCanvases = {"MainCanvas", "PopupCanvas", "TutorialCanvas"};
    SceneObject::ForEachLoaded(false, [&](const SceneObject& o) {
        auto* t = o.GetComponent<Text>();
        // Empty and disabled texts are left out, and the name of the topmost parent decides
        // whether a text belongs to the menu. The cast is there only because transform() needs an
        // object that is not const; nothing is changed. Two texts with one object name leave a
        // single entry, the later one.
        if (t && t->enabled() && !t->text().empty() &&
            menuCanvases.count(
                const_cast<SceneObject&>(o).transform()->root()->sceneObject()->name()))
            out[o.name()] = t->text();
        return true;
    });
    return out;
}

TEST_F(StartMenuTest, LanguageSwitchChangesEveryTextAndIsKept) {
    ButtonManager* bm = Open();
    Seconds(0.5);
    Dropdown* list = Find("DropdownLanguage")->GetComponent<Dropdown>();
    // The choice below is made by position, so the list must hold exactly these two languages,
    // with Spanish at index 1.
    ASSERT_EQ(list->options.size(), 2u);
    EXPECT_EQ(list->options[list->value()].text, "English") << "the current language is chosen";

    // Every pop-up and the tutorial, in both languages.
    auto everything = [&] {
        // Starts with the main canvas and adds the texts seen under each pop-up. merge keeps the
        // entry that is already there when a name repeats, so the first reading of a text wins.
        std::map<std::string, std::string> all = VisibleTexts();
        for (auto open : {&ButtonManager::ButtonSettings, &ButtonManager::ButtonRankings,
                          &ButtonManager::ButtonCredits}) {
            (bm->*open)();
            Frames(2);
            all.merge(VisibleTexts());
        }
        // One call is enough, since each pop-up replaced the one before. Closing and waiting bring
        // the menu back to the state in which the second, Spanish reading must start.
        bm->ButtonClosePanel();
        Seconds(0.8);
        return all;
    };
    const auto english = everything();
    bm->ButtonSettings();
    Frames(1);
    list->SetValue(1);
    Frames(1);
    EXPECT_EQ(Localization::Instance().CurrentLanguage(), "Español");
    EXPECT_EQ(Store().GetString(SavedKeys::CurrentLanguage), "Español");
    EXPECT_EQ(list->captionText->text(), "Español");
    bm->ButtonClosePanel();
    Seconds(0.8);
    const auto spanish = everything();

    // Names, numbers and signs read the same in every language.
    const std::set<std::string> same = {"TitleText", "CoinsText",      "VersionText",
                                        "StatsText", "ButtonExitIcon", "DropdownLanguageCaption"};
    // Each English name must turn up in the Spanish reading as well. The ASSERT comes before at(),
    // which would throw for a missing name.
    for (const auto& [name, text] : english) {
        if (same.count(name) || name.find("Glyph") != std::string::npos ||
            name.find("Mark") != std::string::npos)
            continue;
        ASSERT_TRUE(spanish.count(name)) << name;
        EXPECT_NE(spanish.at(name), text) << name << " did not change";
    }
    EXPECT_NE(Find("AboutText")
                  ->GetComponent<Text>()
                  ->text()
                  .find(Localization::Instance().GetTranslation("AboutText")),
              std::string::npos);

    // A relaunch keeps the language.
    Localization::Instance().SetCurrentLanguage("English");
    // With the language in memory put back to English, only the saved key can make the menu come
    // up in Spanish.
    Engine::Get().Reset();
    SceneManager::LoadScene("StartMenu");
    Frames(2);
    EXPECT_EQ(Localization::Instance().CurrentLanguage(), "Español");
}

TEST_F(StartMenuTest, SignInAtStartUnlessSignedOutAndTheStatusLine) {
    Open();
    Seconds(0.3);
    EXPECT_TRUE(fake->Called("SignIn")) << "first start signs in by itself";
    EXPECT_TRUE(fake->Called("SetNoticePosition Bottom"));
    auto text = [](const char* name) { return Find(name)->GetComponent<Text>()->text(); };
    EXPECT_EQ(text("PlayServicesText"), "Sign out\nTester");
    EXPECT_EQ(text("StatusText"), "v" + Application::version + " - Connected as Tester");
    EXPECT_EQ(Find("PlayServicesBtn")->GetComponent<Image>()->color,
              Color::FromBytes(0, 230, 0, 255));

    // Signing out is remembered: the next start does not sign in.
    Click("PlayServicesBtn");
    // Pressing the button while signed in signs out, and the stored 0 is what keeps the next start
    // from signing in by itself.
    EXPECT_FALSE(fake->signedIn);
    EXPECT_EQ(Store().GetInt(SavedKeys::SocialLogin), 0);
    EXPECT_EQ(text("PlayServicesText"), "Sign in");
    EXPECT_EQ(Find("PlayServicesBtn")->GetComponent<Image>()->color,
              Color::FromBytes(255, 30, 30, 255));
    // The log still holds the sign-in of the first start; without clearing it the count of 0 below
    // could not hold.
    fake->calls.clear();
    Open();
    Seconds(0.3);
    EXPECT_EQ(fake->CountOf("SignIn"), 0);
    EXPECT_EQ(text("StatusText"), "v" + Application::version + "\nNot signed in");
}

TEST_F(StartMenuTest, RefusedSignInSaysSoAndKeepsTryingNextTime) {
    // Set before the menu opens, because the attempt to be refused is the automatic one at the
    // start.
    fake->refuseSignIn = true;
    Open();
    Seconds(0.3);
    EXPECT_TRUE(Settings().isShowingErrorMsg);
    SceneObject* box = Find("PanelErrorMsg");
    ASSERT_NE(box, nullptr);
    bool saysSo = false;
    // The message is searched for by its wording among all the texts, so the test does not depend
    // on the name of the object that shows it.
    SceneObject::ForEachLoaded(false, [&](const SceneObject& o) {
        if (auto* t = o.GetComponent<Text>();
            t && t->text() == Localization::Instance().GetTranslation("LoginFailed"))
            saysSo = true;
        return true;
    });
    EXPECT_TRUE(saysSo);
    // A refusal leaves the key at 1, while signing out by hand writes 0. That difference is what
    // makes the next start try again.
    EXPECT_EQ(Store().GetInt(SavedKeys::SocialLogin), 1);
    EXPECT_EQ(Find("PlayServicesBtn")->GetComponent<Image>()->color,
              Color::FromBytes(255, 30, 30, 255));
}

TEST_F(StartMenuTest, ServiceScreensOrSignInCreditsAchievementAndStorePage) {
    fake->refuseSignIn = true;
    ButtonManager* bm = Open();
    Seconds(0.5);
    // Opening the menu has already made one refused attempt. It is cleared away so that the counts
    // below belong to the achievements button alone.
    fake->calls.clear();
    bm->ButtonAchievements();
    // The two waits lie on either side of the 0.2 second delay: nothing may have happened at 0.1
    // seconds, and at 0.3 there must be exactly one sign-in.
    Seconds(0.1);
    EXPECT_EQ(fake->CountOf("SignIn"), 0) << "after 0.2 s";
    Seconds(0.2);
    EXPECT_EQ(fake->CountOf("SignIn"), 1) << "signed out: a sign-in instead";
    EXPECT_EQ(fake->CountOf("ShowAchievementsScreen"), 0);

    fake->refuseSignIn = false;
    // The state is set on the fake directly, so the player becomes signed in without another
    // sign-in call or its messages.
    fake->signedIn = true;
    bm->ButtonLeaderboard();
    Seconds(0.3);
    EXPECT_TRUE(fake->Called("ShowLeaderboardScreen"));
    bm->ButtonAchievements();
    Seconds(0.3);
    EXPECT_TRUE(fake->Called("ShowAchievementsScreen"));

    bm->ButtonCredits();
    // No frame runs between opening the credits and this check, so the report has to be made
    // within the call itself.
    EXPECT_TRUE(fake->Called("ReportProgress vx.ach.curious_player 100"));

    bm->ButtonMoreGames();
    ASSERT_FALSE(AppStore::OpenedPages().empty());
    EXPECT_EQ(AppStore::OpenedPages().back(),
              "https://" + AppStore::Host() + "/store/apps/developer?id=Talvo+Games");
}

}  // namespace
