/*
 * Plays one level from start to finish and gathers what happened into a result. The PlayLevel
 * overloads differ only in where the level data comes from and which kind of frames drives the
 * run; all of them end in Play, a template over HeadlessFrames or WindowFrames. Play resets the
 * engine, builds the scene, adds the player, runs frames until an end condition holds, waits for
 * the save after a clear and then copies the figures out. One stop flag, shared by every run in
 * the process, cuts each of these waits short.
 */
#include "tools/AutoPlayRunner.h"

#include <algorithm>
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
#include "platform/app/WindowHost.h"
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

// Of a type that a signal handler may write. Nothing sets it back to 0, so one request holds for
// the rest of the process.
volatile std::sig_atomic_t stopRequested = 0;

}  // namespace

void RequestStop() {
    stopRequested = 1;
}

bool StopRequested() {
    return stopRequested != 0;
}

namespace {

// The frames of a run: headless, as fast as the machine goes, each a fixed 1/60 s.
class HeadlessFrames {
public:
    // The host may already have run frames for earlier levels; remembering its count here makes
    // Seconds cover this run alone.
    explicit HeadlessFrames(HeadlessHost& host) : host_(host), start_(host.framesRun()) {}
    template <class Pred>
    bool RunUntil(Pred pred, double maxRealSeconds) {
        return host_.RunUntil(pred, maxRealSeconds);
    }
    double Seconds() const {
        return static_cast<double>(host_.framesRun() - start_) * host_.frameSeconds();
    }

private:
    HeadlessHost& host_;
    long start_;
};

// The frames of a run in the window, at real speed. Closing the window stops the run as a
// stop signal does.
class WindowFrames {
public:
    explicit WindowFrames(WindowHost& host)
        : host_(host), start_(std::chrono::steady_clock::now()) {}
    template <class Pred>
    bool RunUntil(Pred pred, double maxRealSeconds) {
        // A negative limit is treated as zero, which still tests the condition once.
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration<double>(std::max(0.0, maxRealSeconds));
        // The condition is tested before the stop flag and the deadline, so a run that has just
        // met it returns true even when its time is up.
        while (!pred()) {
            if (StopRequested() || std::chrono::steady_clock::now() >= until) return false;
            if (!host_.PacedStep()) RequestStop();
        }
        return true;
    }
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    WindowHost& host_;
    std::chrono::steady_clock::time_point start_;
};

// The level file of a number, or why it cannot be played.
std::shared_ptr<const LevelData> LoadLevel(int number, AutoPlayResult& refusal) {
    const fs::path path = LevelFile::PathForLevel(number);
    refusal.level = number;
    // Marked refused in advance: the callers return this result only when no level comes back, and
    // drop it otherwise.
    refusal.refused = true;
    // With an error code, a file system failure does not throw but is reported like an absent
    // file.
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        refusal.outcome = "no level file " + path.string();
        return nullptr;
    }
    LevelFileResult loaded = LevelFile::Load(path);
    if (!loaded.ok()) {
        refusal.outcome = loaded.error.ToString();
        return nullptr;
    }
    return std::make_shared<const LevelData>(std::move(*loaded.level));
}

// Declared ahead because the PlayLevel overloads below call it before its definition.
template <class Frames>
AutoPlayResult Play(std::shared_ptr<const LevelData> data, Frames frames, float maxGameSeconds,
                    const std::function<void()>& eachFrame, double showPanelSeconds);

}  // namespace

AutoPlayResult PlayLevel(int number, HeadlessHost& host, float maxGameSeconds) {
    AutoPlayResult refusal;
    auto data = LoadLevel(number, refusal);
    if (!data) return refusal;
    return Play(std::move(data), HeadlessFrames(host), maxGameSeconds, {}, 0.0);
}

AutoPlayResult PlayLevel(int number, WindowHost& window, float maxGameSeconds,
                         double showPanelSeconds) {
    AutoPlayResult refusal;
    auto data = LoadLevel(number, refusal);
    if (!data) return refusal;
    return Play(std::move(data), WindowFrames(window), maxGameSeconds, {}, showPanelSeconds);
}

AutoPlayResult PlayLevel(std::shared_ptr<const LevelData> data, HeadlessHost& host,
                         float maxGameSeconds, const std::function<void()>& eachFrame) {
    return Play(std::move(data), HeadlessFrames(host), maxGameSeconds, eachFrame, 0.0);
}

namespace {

template <class Frames>
AutoPlayResult Play(std::shared_ptr<const LevelData> data, Frames frames, float maxGameSeconds,
                    const std::function<void()>& eachFrame, double showPanelSeconds) {
    AutoPlayResult r;
    // Only data handed in by a caller can be null here, as the overloads that load by number have
    // already returned their refusal.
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
    // A reset drops the scene, its pending loads and every scheduled call of the last run.
    Engine::Get().Reset();
    Input::Reset();
    Input::FeedDeviceType(DeviceType::Handheld);
    // Gravity straight along -z is a device lying flat, so the ball gets no tilt before the player
    // steers.
    Input::FeedAcceleration(Vector3(0.0f, 0.0f, -1.0f));

    // The scene is built from the very data the player plans on.
    const std::string scene = LevelNumbers::SceneName(number);
    // The builder captures shared pointers by value, so it stays valid however long the scene
    // manager keeps it; the result reaches this function through the same pointer.
    auto built = std::make_shared<LevelScene::BuiltLevel>();
    SceneManager::Register(scene,
                           [data, built](Scene& s) { *built = LevelScene::Build(s, *data); });
    // Stages count from 1: with 12 levels to a stage, level 12 gives 11 / 12 + 1 = 1 and level 13
    // gives 2.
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
        // Level and controller must be in place before the player's Start runs, since it finishes
        // with "no level" when either is absent.
        BuildScope build;
        player = SceneObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
        player->level = data;
        player->controller = fih;
        for (SceneObject* item : built->items) player->items.emplace_back(item);
        const char* trace = std::getenv("VEXOL_AUTOPLAY_TRACE");
        // Tracing is off when the variable is unset, empty or "0"; any other value turns it on.
        player->trace = trace && *trace && std::string(trace) != "0";
    }
    // The stored hit count runs on across levels, so this run's hits are the difference from here.
    const int hitsBefore = PreferenceStore::Instance().GetInt(SavedKeys::TotalHitsByCannon);
    RouteRecorder recorder(*data);
    // The condition also does the work of each frame: it samples the ball, checks for an end and
    // only then calls eachFrame, so the hook does not run once the end is reached. The 30 seconds
    // on top of the play limit leave room for the count-in, which playedSeconds may not cover.
    frames.RunUntil(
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
    // An outcome the player set itself is kept. Running out of either time limit counts as
    // "stuck".
    if (player && !player->finished) player->outcome = StopRequested() ? "stopped" : "stuck";
    // A clear ends when its panel shows what was saved.
    if (player && player->cleared && fih)
        frames.RunUntil([&] { return !fih || fih->gameIsSaved || StopRequested(); }, 10.0);
    // A watcher sees the cleared (or fail) panel before the run moves on.
    if (showPanelSeconds > 0.0) frames.RunUntil([] { return StopRequested(); }, showPanelSeconds);
    // The player and the controller may have gone with their scene, in which case their fields
    // keep the defaults.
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
        // Stars and paid coins are read only after the save. A clear whose save did not come
        // within the wait is still reported as cleared, with 0 for both.
        if (fih->gameIsSaved) {
            r.stars = fih->starScore;
            r.coinsSaved = fih->conteoMonedas + fih->bestScoreBonus + fih->bestTimeBonus;
        }
    }
    r.cannonHits = PreferenceStore::Instance().GetInt(SavedKeys::TotalHitsByCannon) - hitsBefore;
    r.figures = recorder.Figures();
    // Taken after the waits above, so it includes the frames spent on saving and on showing the
    // panel.
    r.simulatedSeconds = frames.Seconds();
    r.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return r;
}

}  // namespace

std::string FormatLine(const AutoPlayResult& r) {
    char buf[256];
    // A long outcome is cut to fit the buffer. The parts added below go onto the string and are
    // not limited by it.
    std::snprintf(buf, sizeof buf, "level %d: %s, time %.2f s, coins %d/%d, falls %d", r.level,
                  r.cleared ? "cleared" : ("not cleared (" + r.outcome + ")").c_str(), r.seconds,
                  r.coinsTaken, r.totalCoins, r.falls);
    std::string line = buf;
    if (r.cannonHits > 0) line += ", cannon hits " + std::to_string(r.cannonHits);
    if (r.cleared)
        line +=
            ", stars " + std::to_string(r.stars) + ", coins saved " + std::to_string(r.coinsSaved);
    return line;
}

}  // namespace AutoPlay
