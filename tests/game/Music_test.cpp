// The music player, the level's music mix and switches, and the small sound components.
#include "LevelFixture.h"
#include "audio/AudioManager.h"
#include "audio/AudioToggles.h"
#include "audio/GameMixer.h"
#include "audio/MusicManager.h"
#include "audio/SoundComponents.h"
#include "platform/ui/Toggle.h"
#include "settings/SavedKeys.h"

namespace {

using namespace testlevel;

// Runs a music player, the level's music mix, the settings switches and small sound components
// under the test host, and judges them by the volume, pitch, time and play counts of their audio
// sources. Tests of the mix add a player first, start the level, then add an AudioManager. The
// themes are reached through the player's singleton, so a player has to exist before they are
// read. Settings, the saved store and the mixer are shared state that tests set or read directly,
// while time moves on through the host's run calls.
class Music : public LevelFixture {
protected:
    // A music player like the menus' one, with short clips instead of the synthesized themes.
    MusicManager* AddMusicPlayer(const char* name = "MusicManager") {
        BuildScope build;
        SceneObject* o = SceneObject::Create(name);
        auto* main = o->AddComponent<AudioSource>();
        // Sixty seconds outlasts the few seconds a test runs, so a time near zero means a restart
        // and not a loop coming round.
        main->clip = MakeClip("main", 60.0f);
        main->loop = true;
        // The power theme has a source of its own on a child object, so both themes can sound
        // together at different volumes.
        auto* power = SceneObject::Create("PowerMusicTheme", o)->AddComponent<AudioSource>();
        power->clip = MakeClip("power", 60.0f);
        power->loop = true;
        auto* mm = o->AddComponent<MusicManager>();
        mm->mainMusicTheme = main;
        mm->powerMusicTheme = power;
        return mm;
    }
    // Looked up on each call, so once a player is destroyed and another added, this gives the new
    // one's theme.
    AudioSource& Main() { return *MusicManager::Instance()->mainMusicTheme; }
    AudioSource& Power() { return *MusicManager::Instance()->powerMusicTheme; }

    template <class T>
    T* ToggleWith(const char* name) {
        // The Toggle goes on the same object as T; callers fetch it back with GetComponent to work
        // the switch.
        BuildScope build;
        SceneObject* o = SceneObject::CreateUI(name, lv.canvas);
        o->AddComponent<Toggle>();
        return o->AddComponent<T>();
    }
};

TEST_F(Music, OnePlayerPerRunThatStartsHalfASecondInUnlessMusicIsOff) {
    MusicManager* first = AddMusicPlayer();
    // The two runs bracket the delay: 0.4 s is short of the half second, 0.4 + 0.2 = 0.6 s is past
    // it.
    host.RunRealSeconds(0.4);
    EXPECT_FLOAT_EQ(Main().time(), 0.0f) << "waits its half second";
    host.RunRealSeconds(0.2);
    EXPECT_TRUE(Main().isPlaying());
    EXPECT_GT(Main().time(), 0.0f);

    // A scene holding another copy: the copy goes, the first keeps playing.
    AddMusicPlayer("MusicManagerCopy");
    // The copy has a different name, so counting by name tells it from the player that must stay.
    host.RunFrames(2);
    EXPECT_EQ(MusicManager::Instance(), first);
    EXPECT_EQ(CountObjectsNamed("MusicManagerCopy"), 0);
    LoadLevel();
    EXPECT_EQ(MusicManager::Instance(), first);

    // Music off at start-up: a fresh player stays silent.
    Destroy(first->sceneObject());
    // A frame passes before the next player is added, so that it is not taken for a second copy of
    // the old one.
    host.RunFrames(1);
    Settings().isMusicEnabled = false;
    AddMusicPlayer();
    // Twice the start delay, so silence here is not just the wait.
    host.RunRealSeconds(1.0);
    EXPECT_FALSE(Main().isPlaying());
}

// Each stage has its arrangement of the main theme. Switching while the theme plays restarts
// it in the new arrangement at its volume; a stopped theme (or music off) only takes the clip.
TEST_F(Music, EachStageHasItsArrangementOfTheMainTheme) {
    // Stages 1 to 4 have their own entries; 0 and 5 lie just outside that range and fall back to
    // the stage 1 theme.
    const struct {
        int stage;
        const char* name;
    } names[] = {{1, "music_main"},        {2, "music_main_stage2"}, {3, "music_main_stage3"},
                 {4, "music_main_stage4"}, {0, "music_main"},        {5, "music_main"}};
    for (const auto& n : names) EXPECT_EQ(MusicManager::MainThemeOf(n.stage), n.name) << n.stage;

    MusicManager* mm = AddMusicPlayer();
    // With the half second delay the theme is about 0.5 s in by now, so a time under 0.1 after the
    // switch can only come from a restart.
    host.RunRealSeconds(1.0);
    ASSERT_TRUE(Main().isPlaying());
    Main().volume = 0.3f;
    mm->UseStageTheme(3);
    EXPECT_EQ(Main().clip->name, "music_main_stage3");
    EXPECT_TRUE(Main().isPlaying());
    EXPECT_LT(Main().time(), 0.1f) << "restarted in the new arrangement";
    EXPECT_FLOAT_EQ(Main().volume, 0.3f);
    // The play count shows a needless restart, which isPlaying alone would miss.
    const int plays = Main().PlayCount();
    mm->UseStageTheme(3);  // the same stage: nothing changes
    EXPECT_EQ(Main().PlayCount(), plays);
    EXPECT_TRUE(Main().isPlaying());

    Main().Stop();
    mm->UseStageTheme(2);
    EXPECT_EQ(Main().clip->name, "music_main_stage2");
    EXPECT_FALSE(Main().isPlaying());

    Main().Play();
    Settings().isMusicEnabled = false;
    mm->UseStageTheme(4);
    EXPECT_EQ(mm->stageTheme(), 4);
    EXPECT_EQ(Main().clip->name, "music_main_stage4");
}

TEST_F(Music, LevelPlaysTheMainThemeAtTheLevelVolumeAfterTheCountIn) {
    AddMusicPlayer();
    StartPlaying();
    {
        // The level is already in play when the AudioManager arrives, so its mix shows within the
        // next two frames.
        BuildScope build;
        SceneObject::Create("AudioManager")->AddComponent<AudioManager>();
    }
    host.RunFrames(2);
    EXPECT_TRUE(Main().isPlaying());
    EXPECT_FALSE(Main().Output().paused);
    EXPECT_FLOAT_EQ(Main().volume, AudioManager::kLevelVolume);
    EXPECT_FLOAT_EQ(Main().pitch(), 1.0f);

    // Pausing holds the music; resuming lets it go on.
    lv.level->PauseAllMusic();
    host.RunFrames(1);
    // Either way of holding the music is accepted; the firm check is that its time stands still
    // for a second.
    EXPECT_TRUE(Main().Output().paused || !Main().isPlaying());
    const float at = Main().time();
    host.RunRealSeconds(1.0);
    EXPECT_FLOAT_EQ(Main().time(), at);
    lv.level->UnPauseAllMusic();
    host.RunRealSeconds(0.5);
    EXPECT_GT(Main().time(), at);
}

TEST_F(Music, PowerupBringsThePowerThemeAndHoldsTheMainThemeUntilItsFadeEnds) {
    AddMusicPlayer();
    StartPlaying();
    {
        BuildScope build;
        SceneObject::Create("AudioManager")->AddComponent<AudioManager>();
    }
    AddTriggerAtBall("Powerup2x");
    StepPhysics();
    ASSERT_TRUE(lv.level->isPowerupActive);
    EXPECT_TRUE(Power().isPlaying());
    // 0.4, double the 0.2 that the main theme has in the music switch test.
    EXPECT_FLOAT_EQ(Power().volume, 2.0f * 0.2f);

    host.RunRealSeconds(0.5);
    EXPECT_TRUE(Main().isPlaying()) << "the 1 s fade is still running";
    // Halfway through the fade the volume still equals the power-up constant, so this fade does
    // not lower the source's own volume; it shows in the stop at its end.
    EXPECT_FLOAT_EQ(Main().volume, AudioManager::kPowerupVolume);
    EXPECT_FLOAT_EQ(Main().pitch(), AudioManager::kPowerupPitch);
    host.RunRealSeconds(0.6);
    EXPECT_FALSE(Main().isPlaying()) << "the fade's end stops it";

    // The power-up runs out: the main theme restarts, the power theme fades over 3 s.
    lv.level->powerupCountdown = 0.01f;
    // A countdown of 0.01 s runs out within these frames, which saves waiting for the power-up's
    // full length.
    host.RunFrames(2);
    ASSERT_FALSE(lv.level->isPowerupActive);
    EXPECT_TRUE(Main().isPlaying());
    EXPECT_LT(Main().time(), 0.1f);
    EXPECT_FLOAT_EQ(Main().pitch(), 1.0f);
    // With 0.5 s of the 3 s left, an even fade from 0.4 stands near 0.07, under the 0.1 limit. The
    // next 0.6 s reaches 3.1 s, past the end.
    host.RunRealSeconds(2.5);
    EXPECT_TRUE(Power().isPlaying());
    EXPECT_LT(Power().volume, 0.1f);
    host.RunRealSeconds(0.6);
    EXPECT_FALSE(Power().isPlaying());
}

TEST_F(Music, GoalStopsBothThemesAtOnce) {
    AddMusicPlayer();
    StartPlaying();
    // Started by hand, with no power-up, so the goal has the power theme to stop as well. No time
    // runs after the physics step, so a fade would fail the checks.
    MusicManager::Instance()->PlayPowerMusic();
    AddTriggerAtBall("DetectorMeta");
    StepPhysics();
    EXPECT_FALSE(Main().isPlaying());
    EXPECT_FALSE(Power().isPlaying());
}

TEST_F(Music, LevelMusicSwitchFadesOutAndRestarts) {
    AddMusicPlayer();
    StartPlaying();
    auto* button = ToggleWith<MusicToggleButton>("MusicToggle");
    host.RunFrames(1);
    Toggle* toggle = button->GetComponent<Toggle>();
    // The switch is inverted: on means muted, so with music enabled it starts off.
    ASSERT_FALSE(toggle->isOn());
    host.RunRealSeconds(2.0);

    toggle->SetIsOn(true);  // muted
    EXPECT_EQ(Store().GetInt(SavedKeys::Music), 0);
    EXPECT_FALSE(Settings().isMusicEnabled);
    host.RunRealSeconds(0.5);
    EXPECT_NEAR(Main().volume, 0.1f, 0.02f) << "halfway through the 1 s fade from 0.2";
    host.RunRealSeconds(0.6);
    EXPECT_FLOAT_EQ(Main().volume, 0.0f);
    EXPECT_TRUE(Main().isPlaying()) << "music off: the theme runs on silent";

    // No frame runs before the checks, so the save, the restart and the volume all happen inside
    // this call.
    toggle->SetIsOn(false);
    EXPECT_EQ(Store().GetInt(SavedKeys::Music), 1);
    EXPECT_TRUE(Main().isPlaying());
    EXPECT_LT(Main().time(), 0.05f) << "restarted from its beginning";
    EXPECT_FLOAT_EQ(Main().volume, 0.2f);

    // Off and on again within the fade: the fade that was running must not stop it later.
    toggle->SetIsOn(true);
    host.RunRealSeconds(0.3);
    toggle->SetIsOn(false);
    // 0.3 + 1.5 = 1.8 s after the fade began, well past the 1 s it would have taken, so a leftover
    // fade would show as a stopped or quieter theme.
    host.RunRealSeconds(1.5);
    EXPECT_TRUE(Main().isPlaying());
    EXPECT_FLOAT_EQ(Main().volume, 0.2f);

    // A level entered with music off shows the switch on.
    Settings().isMusicEnabled = false;
    // The Toggle is read without running a frame, so its state must be set while the button is
    // being built.
    auto* later = ToggleWith<MusicToggleButton>("MusicToggle2");
    EXPECT_TRUE(later->GetComponent<Toggle>()->isOn());
}

TEST_F(Music, LevelSoundSwitchClicksOnlyWhenSwitchedOn) {
    StartPlaying();
    auto* button = ToggleWith<SoundToggleButton>("SoundToggle");
    host.RunFrames(1);
    Toggle* toggle = button->GetComponent<Toggle>();
    // Clicks are counted from here, since the shared effects source may have played something
    // already.
    const int clicks = lv.fxSource->OneShotCount();
    toggle->SetIsOn(true);
    EXPECT_FALSE(Settings().isSoundEnabled);
    EXPECT_EQ(Store().GetInt(SavedKeys::Sound), 0);
    EXPECT_EQ(lv.fxSource->OneShotCount(), clicks);
    toggle->SetIsOn(false);
    EXPECT_TRUE(Settings().isSoundEnabled);
    EXPECT_EQ(Store().GetInt(SavedKeys::Sound), 1);
    EXPECT_EQ(lv.fxSource->OneShotCount(), clicks + 1);
}

TEST_F(Music, LevelStartsAtNormalMixerPitch) {
    GameMixer::Get().SetFloat(GameMixer::kMainPitch, 0.3f);  // left by slow motion
    StartPlaying();
    {
        BuildScope build;
        SceneObject::Create("AudioManager")->AddComponent<AudioManager>();
    }
    // No frame has run since the AudioManager was built, so the pitch must be normal by the time
    // the build ends.
    float pitch = 0;
    ASSERT_TRUE(GameMixer::Get().GetFloat(GameMixer::kMainPitch, pitch));
    EXPECT_FLOAT_EQ(pitch, 1.0f);
}

TEST_F(Music, FireworksExplodeOnlyIfSoundWasOnWhenTheyStarted) {
    StartPlaying();
    auto add = [] {
        BuildScope build;
        SceneObject* o = SceneObject::Create("Fireworks");
        o->AddComponent<AudioSource>();
        auto* f = o->AddComponent<FireworksAudioPlay>();
        f->explosionClip = MakeClip("boom", 0.5f);
        return o->GetComponent<AudioSource>();
    };
    AudioSource* loud = add();
    // The first explosion falls at 3 s: none by 2.9, one by 3.1. Four more seconds reach 7.1,
    // which takes in those at 5 and 7 and makes three.
    host.RunGameSeconds(2.9);
    EXPECT_EQ(loud->OneShotCount(), 0);
    host.RunGameSeconds(0.2);
    EXPECT_EQ(loud->OneShotCount(), 1);
    // Pitch and volume are checked as ranges, 0.3 to 0.8 and 0.3 to 0.7, not as fixed values.
    EXPECT_GE(loud->pitch(), 0.3f);
    EXPECT_LE(loud->pitch(), 0.8f);
    EXPECT_GE(loud->volume, 0.3f);
    EXPECT_LE(loud->volume, 0.7f);
    host.RunGameSeconds(4.0);
    EXPECT_EQ(loud->OneShotCount(), 3) << "then every 2 s";

    Settings().isSoundEnabled = false;
    AudioSource* quiet = add();
    // Sound is off for the first frame only. The 8 s that follow would hold several explosions, so
    // a count of zero shows that the setting is read once, at the start.
    host.RunFrames(1);
    Settings().isSoundEnabled = true;
    host.RunGameSeconds(8.0);
    EXPECT_EQ(quiet->OneShotCount(), 0);
}

TEST_F(Music, AnimationSoundsFollowTheSoundSwitchAndTheLevelsEnd) {
    StartPlaying();
    SceneObject* o;
    {
        BuildScope build;
        o = SceneObject::Create("Animated");
        o->AddComponent<AudioSource>()->clip = MakeClip("whoosh", 1.0f);
        o->AddComponent<PlayAudioAnimEvent>();
        o->AddComponent<StopSoundAnimEvent>();
    }
    host.RunFrames(1);
    AudioSource* source = o->GetComponent<AudioSource>();
    struct Case {
        bool sound, finished, plays;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const Case& c : cases) {
        // Silences the source, so a sound from the previous case cannot pass for one started by
        // this case.
        source->Stop();
        Settings().isSoundEnabled = c.sound;
        lv.level->levelFinished = c.finished;
        o->GetComponent<PlayAudioAnimEvent>()->PlayAudio();
        EXPECT_EQ(source->isPlaying(), c.plays) << c.sound << c.finished;
    }
    // The last case left the level finished, when PlayAudio stays silent; both conditions are put
    // back so there is a sound to stop.
    Settings().isSoundEnabled = true;
    lv.level->levelFinished = false;
    o->GetComponent<PlayAudioAnimEvent>()->PlayAudio();
    o->GetComponent<StopSoundAnimEvent>()->StopSoundFx();
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace

namespace {

// The menus' music and a level's effects go through the game's mixer, whose pitch slow
// motion lowers.
TEST_F(Music, TheGamesSourcesFollowTheMixersPitch) {
    // Uses the player that Create builds, because AddMusicPlayer sets no output mixer on its
    // sources.
    MusicManager::Create();
    StartPlaying();
    std::vector<AudioSource*> sources = {&Main(), &Power()};
    for (AudioSource* s : sources) {
        ASSERT_EQ(s->outputMixer, &GameMixer::Get());
        s->Play();
    }
    GameMixer::Get().SetFloat(GameMixer::kMainPitch, 0.3f);
    host.RunFrames(1);
    // Output carries the pitch after the mixer: the source's 1.0 times 0.3.
    for (AudioSource* s : sources) EXPECT_NEAR(s->Output().pitch, 0.3f, 1e-4f);
    // The mixer is one shared object, so the lowered pitch could otherwise carry over into a later
    // test.
    GameMixer::Get().SetFloat(GameMixer::kMainPitch, 1.0f);
}

}  // namespace
