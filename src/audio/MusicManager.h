#pragma once
// The music player: the main theme (menus and levels) and the power-up theme, one player per
// run. The first one created becomes Instance() and survives scene loads; a copy in a later
// scene removes its own object at once. Erasing all progress removes the live one, so the
// reloaded menu makes a fresh player.
//
// Every action here happens only while GlobalSettings.isMusicEnabled is true. The fades run
// on real time, so they go on while the game stands still.
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class MusicManager : public vx::Component {
public:
    MusicManager();

    static MusicManager* Instance() { return instance; }

    // The main theme sits on the player's own object (the start menu plays and stops that
    // source); the power-up theme on a child.
    vx::Ref<vx::AudioSource> mainMusicTheme;
    vx::Ref<vx::AudioSource> powerMusicTheme;
    float mainMusicGamePlayVolume = 0.2f;

    static constexpr float kStartDelay = 0.5f;
    static constexpr float kMainFadeSeconds = 1.0f;
    static constexpr float kPowerFadeSeconds = 3.0f;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Restarts the main theme at the game-play volume.
    void PlayMusic();
    // Fades the main theme out over 1 s, then stops it if music is still on.
    void StopMusic();
    // Restarts the power-up theme at twice the game-play volume.
    void PlayPowerMusic();
    // Fades the power-up theme out over 3 s, then stops it if music is still on.
    void StopPowerMusic();

    // The sound bank's name of a stage's arrangement of the main theme (stage 1: "music_main";
    // numbers out of 1..4 give stage 1's).
    static std::string MainThemeOf(int stage);
    // From now on the main theme is the stage's arrangement (its levels and its page of the
    // level list). A main theme playing another arrangement switches at once, at its volume;
    // a stopped one only takes the clip for its next start. Music off changes the clip only.
    void UseStageTheme(int stage);
    int stageTheme() const { return stageTheme_; }

    // Builds the player's object with its two themes (scene builders).
    static vx::SceneObject* Create();

private:
    static MusicManager* instance;
    int stageTheme_ = 1;
    static bool MusicOn();
    static void Restart(vx::AudioSource* source, float volume);
    static void FadeOut(vx::AudioSource* source, float seconds);
};
