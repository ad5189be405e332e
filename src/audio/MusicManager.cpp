/*
 * Plays the main theme and the power-up theme from two looping sources that share the game's
 * mixer. Create builds the object, Awake claims the single instance, and Start begins the main
 * theme after a short delay. Playing goes through Restart, which cancels a running fade, and
 * stopping goes through FadeOut, so the two can follow each other in any order.
 */
#include "audio/MusicManager.h"

#include "audio/GameMixer.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/TweenShortcuts.h"
#include "settings/GlobalSettings.h"

using namespace vx;

MusicManager* MusicManager::instance = nullptr;

MusicManager::MusicManager() {
    ExposeField("mainMusicGamePlayVolume", mainMusicGamePlayVolume);
    ExposeOperation("PlayMusic", &MusicManager::PlayMusic);
    ExposeOperation("StopMusic", &MusicManager::StopMusic);
    ExposeOperation("PlayPowerMusic", &MusicManager::PlayPowerMusic);
    ExposeOperation("StopPowerMusic", &MusicManager::StopPowerMusic);
}

void MusicManager::Awake() {
    if (instance != nullptr && instance != this) {
        Destroy(sceneObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(sceneObject());
}

void MusicManager::OnDestroy() {
    // A copy being removed must not clear the pointer to the live player.
    if (instance == this) instance = nullptr;
}

void MusicManager::Start() {
    // A copy turned away in Awake must not start a second theme.
    if (instance != this) return;
    if (MusicOn() && mainMusicTheme) mainMusicTheme->PlayDelayed(kStartDelay);
}

bool MusicManager::MusicOn() {
    GlobalSettings* gs = GlobalSettings::Instance();
    return gs && gs->isMusicEnabled;
}

void MusicManager::Restart(AudioSource* source, float volume) {
    if (!source) return;
    // A fade still running would stop the theme just restarted when it ends.
    Tweening::Kill(source);
    source->volume = volume;
    source->Stop();
    source->Play();
    source->UnPause();
}

void MusicManager::FadeOut(AudioSource* source, float seconds) {
    if (!source) return;
    Ref<AudioSource> ref(source);
    // The callback holds a Ref and tests it, since the source may be gone when the fade ends. If
    // music was switched off meanwhile, the source is left running at volume 0.
    DOVolume(source, 0.0f, seconds)->SetEase(Ease::Linear)->SetUpdate(true)->OnComplete([ref] {
        if (ref && MusicOn()) ref->Stop();
    });
}

void MusicManager::PlayMusic() {
    if (MusicOn()) Restart(mainMusicTheme.get(), mainMusicGamePlayVolume);
}

void MusicManager::PlayPowerMusic() {
    if (MusicOn()) Restart(powerMusicTheme.get(), 2.0f * mainMusicGamePlayVolume);
}

void MusicManager::StopMusic() {
    FadeOut(mainMusicTheme.get(), kMainFadeSeconds);
}

void MusicManager::StopPowerMusic() {
    FadeOut(powerMusicTheme.get(), kPowerFadeSeconds);
}

std::string MusicManager::MainThemeOf(int stage) {
    // Stage 3 gives "music_main_stage3"; 0 and 5 both give "music_main".
    if (stage <= 1 || stage > 4) return "music_main";
    return "music_main_stage" + std::to_string(stage);
}

void MusicManager::UseStageTheme(int stage) {
    stageTheme_ = stage >= 1 && stage <= 4 ? stage : 1;
    AudioSource* main = mainMusicTheme.get();
    if (!main) return;
    const std::string name = MainThemeOf(stageTheme_);
    // The same arrangement plays on without a restart, for instance between two levels of one
    // stage.
    if (main->clip && main->clip->name == name) return;
    const bool playing = main->isPlaying();
    main->clip = SoundBank::Get(name);
    // Restart ends a running fade, so a theme caught halfway down stays at the volume it had
    // reached.
    if (playing && MusicOn()) Restart(main, main->volume);
}

SceneObject* MusicManager::Create() {
    SceneObject* o = SceneObject::Create("MusicManager");
    AudioSource* main = GameMixer::Route(o->AddComponent<AudioSource>());
    main->clip = SoundBank::Get("music_main");
    main->loop = true;
    main->volume = 0.5f;  // menus; levels set their own volume
    SceneObject* p = SceneObject::Create("PowerMusicTheme", o);
    AudioSource* power = GameMixer::Route(p->AddComponent<AudioSource>());
    power->clip = SoundBank::Get("music_power");
    power->loop = true;
    auto* mm = o->AddComponent<MusicManager>();
    // Awake does not use the themes, so they can be set after AddComponent; Start needs them.
    mm->mainMusicTheme = main;
    mm->powerMusicTheme = power;
    return o;
}
