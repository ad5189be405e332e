/*
 * Turns level data into a running level: shared services, board, mechanisms, ball, camera,
 * heads-up display and helpers. BuilderFor checks and loads the level file first and wraps the
 * data in a builder, so a bad file is refused before any scene object exists. Build then runs the
 * construction steps in an order set by what each needs from the ones before, with the controller
 * that BuildBall puts on the ball as the link between most later parts.
 */
#include "scenes/LevelScene.h"

#include <filesystem>

#include "audio/AudioManager.h"
#include "audio/GameMixer.h"
#include "audio/MusicManager.h"
#include "ball/HudClearance.h"
#include "ball/PlayerController.h"
#include "level/FallInHole.h"
#include "level/ReplayRecorder.h"
#include "level/LevelConstants.h"
#include "level/LevelFile.h"
#include "level/LevelNumbers.h"
#include "level/StageThemes.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/ui/Canvas.h"
#include "scenes/SceneKit.h"
#include "scenes/level/LevelParts.h"
#include "settings/GlobalSettings.h"
#include "settings/ObjectNames.h"
#include "tools/TakeScreenShot.h"

using namespace vx;
using namespace LevelConstants;

namespace LevelScene {
namespace {

// The ball, its controllers and the level controller on it.
FallInHole* BuildBall(const LevelData& level) {
    // The file's start point is lifted by one radius, so a start on the floor leaves the ball
    // touching it rather than half sunk.
    const Vector3 start = level.ballStartPosition + Vector3(0, kBallRadius, 0);
    SceneObject* ball = LevelParts::Make("Ball", nullptr, start, Tags::Player);
    auto* rb = ball->AddComponent<RigidBody>();
    rb->mass = 1.0f;
    rb->drag = 0.1f;
    rb->angularDrag = 0.5f;
    ball->AddComponent<SphereCollider>()->radius = kBallRadius;
    // Three separate sources let contact sounds, effects and the rolling loop play at once without
    // cutting each other off. The first two go to FallInHole, the looping one to PlayerController.
    auto* contact = GameMixer::Route(ball->AddComponent<AudioSource>());
    auto* fx = GameMixer::Route(ball->AddComponent<AudioSource>());
    auto* rolling = GameMixer::Route(ball->AddComponent<AudioSource>());
    rolling->clip = SoundBank::Get("rolling_loop");
    rolling->loop = true;
    auto* fih = ball->AddComponent<FallInHole>();
    fih->audioSource = contact;
    fih->fxAudioSource = fx;
    fih->impact = SoundBank::Get("wood_impact");
    fih->clickSound = SoundBank::Get("click");
    fih->errorSound = SoundBank::Get("error");
    fih->pauseAudio = SoundBank::Get("pause");
    fih->youLoseAudio = SoundBank::Get("lose");
    fih->youWinAudio = SoundBank::Get("win_jingle");
    fih->tuturinSound = SoundBank::Get("goal");
    // Level number and coin total are copied from the data here; the controller is given no
    // reference to the level itself.
    fih->totalCoins = level.totalCoins;
    fih->CurrentLevel = level.number;
    fih->countInPanel = LevelParts::CountInTemplate();
    fih->chispasMonedas =
        LevelParts::SparkleTemplate("ChispasMonedas", 12, Color::FromBytes(255, 214, 64));
    fih->chispasEstrellas =
        LevelParts::SparkleTemplate("ChispasEstrellas", 20, Color::FromBytes(140, 220, 255));
    fih->uiFireworks =
        LevelParts::SparkleTemplate("UiFireworks", 60, Color::FromBytes(255, 120, 200));
    fih->ballTrail = LevelParts::Make("BallTrail", ball, start);
    auto* pc = ball->AddComponent<PlayerController>();
    pc->audioSource = rolling;
    pc->speed = kBallSpeed;
    ball->AddComponent<ReplayRecorder>();
    return fih;
}

}  // namespace

// The order matters: mechanisms attach to the board, devices need both, drawing needs the ball and
// returns the camera, the display needs the controller, and the ghost needs the top bar and the
// items.
BuiltLevel Build(Scene&, const LevelData& level) {
    SceneKit::AddGlobalSettings();
    SceneKit::AddSceneLoader();
    SceneKit::AddDialogCanvas();
    SceneObject* board = LevelParts::BuildBoard(level);
    LevelParts::Mechanisms mechanisms = LevelParts::BuildMechanisms(level, board);
    LevelParts::BuildDevices(level, board, mechanisms);
    FallInHole* fih = BuildBall(level);
    SceneObject* camera = LevelParts::DrawLevel(level, board, mechanisms, fih->sceneObject());
    SceneObject* topBar = LevelParts::BuildHud(fih);
    // The board is framed below the top bar, so the bar never covers it.
    auto* clear = camera->AddComponent<HudClearance>();
    // Read from the finished bar, so this must follow BuildHud. Its sizeDelta.y serves as the
    // height of the band to keep free.
    clear->canvas = topBar->GetComponentInParent<Canvas>();
    clear->bandHeight = topBar->rectTransform()->sizeDelta.y;
    LevelParts::BuildRouteHelper(level, fih);
    LevelParts::BuildGhost(level, fih, topBar, mechanisms.items);
    SceneObject::Create("AudioManager")->AddComponent<AudioManager>();
    // The stage's arrangement of the main theme, started by the controller after the count-in.
    if (MusicManager* music = MusicManager::Instance())
        music->UseStageTheme(StageThemes::StageOf(level.number));
    SceneObject::Create("TakeScreenShot")->AddComponent<TakeScreenShot>();

    BuiltLevel built;
    built.controller = fih;
    // Order is kept, since callers find an item by its index in LevelData::items.
    built.items.assign(mechanisms.items.begin(), mechanisms.items.end());
    return built;
}

int LevelNumberOf(const std::string& name) {
    return LevelNumbers::OfSceneName(name);
}

// Gives an empty builder for a name that is no level, a missing file or a refused one. Only the
// refused file is logged here; WhyRefused puts the missing one into words.
SceneManager::Builder BuilderFor(const std::string& sceneName) {
    int n = LevelNumbers::OfSceneName(sceneName);
    if (n == 0) return {};
    auto path = LevelFile::PathForLevel(n);
    // With an error code, exists reports a failed lookup as false instead of throwing.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    LevelFileResult result = LevelFile::Load(path);
    if (!result.ok()) {
        Log::Error("level refused: " + result.error.ToString());
        return {};
    }
    // The builder runs after this function has returned, so it shares ownership of the data.
    // Running it again builds from the same loaded level without reading the file.
    auto level = std::make_shared<LevelData>(std::move(*result.level));
    return [level](Scene& scene) { Build(scene, *level); };
}

}  // namespace LevelScene
