#include "tools/AutoPlayRunner.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "level/FallInHole.h"
#include "level/LevelFile.h"
#include "level/LevelNumbers.h"
#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/LevelScene.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"
#include "tools/AutoPlayer.h"

using namespace vx;
namespace fs = std::filesystem;

namespace AutoPlay {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

}  // namespace

void RequestStop() {
    stopRequested = 1;
}

bool StopRequested() {
    return stopRequested != 0;
}

AutoPlayResult PlayLevel(int number, HeadlessHost& host, float maxGameSeconds) {
    const fs::path path = LevelFile::PathForLevel(number);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        AutoPlayResult r;
        r.level = number;
        r.outcome = "no level file " + path.string();
        r.refused = true;
        return r;
    }
    LevelFileResult loaded = LevelFile::Load(path);
    if (!loaded.ok()) {
        AutoPlayResult r;
        r.level = number;
        r.outcome = loaded.error.ToString();
        r.refused = true;
        return r;
    }
    return PlayLevel(std::make_shared<const LevelData>(std::move(*loaded.level)), host,
                     maxGameSeconds);
}

AutoPlayResult PlayLevel(std::shared_ptr<const LevelData> data, HeadlessHost& host,
                         float maxGameSeconds, const std::function<void()>& eachFrame) {
    AutoPlayResult r;
    if (!data) {
        r.outcome = "no level";
        return r;
    }
    const int number = data->number;
    r.level = number;
    r.name = data->name;
    r.totalCoins = data->totalCoins;
    r.threeStarTime = data->maxTimeFor3Stars;

    const auto wallStart = std::chrono::steady_clock::now();
    const long framesStart = host.framesRun();
    // A reset drops the scene, its pending loads and every scheduled call of the last run.
    Engine::Get().Reset();
    Input::Reset();
    Input::FeedDeviceType(DeviceType::Handheld);
    Input::FeedAcceleration(Vector3(0.0f, 0.0f, -1.0f));

    // The scene is built from the very data the player plans on.
    const std::string scene = LevelNumbers::SceneName(number);
    auto built = std::make_shared<LevelScene::BuiltLevel>();
    SceneManager::Register(scene,
                           [data, built](Scene& s) { *built = LevelScene::Build(s, *data); });
    if (GlobalSettings* gs = GlobalSettings::Instance())
        gs->lastPlayedStage = (number - 1) / gs->totalLevelsInStage + 1;
    // As the level list does before it starts a level.
    PreferenceStore::Instance().SetInt(SavedKeys::LevelMaxTimeFor3Stars(number),
                                       data->maxTimeFor3Stars);
    if (!SceneManager::LoadScene(scene) || !built->controller) {
        r.outcome = "the level did not build";
        return r;
    }
    Ref<FallInHole> fih = built->controller;
    Ref<AutoPlayer> player;
    {
        BuildScope build;
        player = SceneObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
        player->level = data;
        player->controller = fih;
        for (SceneObject* item : built->items) player->items.emplace_back(item);
        const char* trace = std::getenv("VEXOL_AUTOPLAY_TRACE");
        player->trace = trace && *trace && std::string(trace) != "0";
    }
    RouteRecorder recorder(*data);
    host.RunUntil(
        [&] {
            if (fih && !fih->countIn)
                recorder.Sample(LevelScene::FromWorld(fih->transform()->position()));
            if (!player || !fih || player->finished || fih->playedSeconds > maxGameSeconds ||
                StopRequested())
                return true;
            if (eachFrame) eachFrame();
            return false;
        },
        maxGameSeconds + 30.0);
    if (player && !player->finished) player->outcome = StopRequested() ? "stopped" : "stuck";
    // A clear ends when its panel shows what was saved.
    if (player && player->cleared && fih)
        host.RunUntil([&] { return !fih || fih->gameIsSaved || StopRequested(); }, 10.0);
    if (player) {
        r.cleared = player->cleared;
        r.outcome = player->outcome;
        r.falls = player->falls;
        r.coinsTaken = player->coinsTaken;
        r.plannedSeconds = player->route().plannedSeconds;
        r.maxTrackingError = player->maxTrackingError;
    }
    if (fih) {
        r.seconds = fih->playedSeconds;
        r.score = fih->conteoMonedas;
        if (fih->gameIsSaved) {
            r.stars = fih->starScore;
            r.coinsSaved = fih->conteoMonedas + fih->bestScoreBonus + fih->bestTimeBonus;
        }
    }
    r.figures = recorder.Figures();
    r.simulatedSeconds = static_cast<double>(host.framesRun() - framesStart) * host.frameSeconds();
    r.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return r;
}

std::string FormatLine(const AutoPlayResult& r) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "level %d: %s, time %.2f s, coins %d/%d, falls %d", r.level,
                  r.cleared ? "cleared" : ("not cleared (" + r.outcome + ")").c_str(), r.seconds,
                  r.coinsTaken, r.totalCoins, r.falls);
    std::string line = buf;
    if (r.cleared)
        line +=
            ", stars " + std::to_string(r.stars) + ", coins saved " + std::to_string(r.coinsSaved);
    return line;
}

}  // namespace AutoPlay
