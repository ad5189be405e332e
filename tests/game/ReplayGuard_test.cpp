// The determinism guard: every shipped level's automated clear is recorded, written, read
// back and played again headless, and must reach the very same end (cleared, time to the
// last bit, coins, falls). It fails when a change to physics, control, the frame loop or a
// level makes saved replays play differently; such a change raises Replay::kFormatVersion so
// old files are refused rather than played wrong. One test for each twenty levels, so CTest
// runs them side by side.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "level/LevelFile.h"
#include "level/Replay.h"
#include "level/ReplayPlayback.h"
#include "level/ReplayRecorder.h"
#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/Scenes.h"
#include "tools/AutoPlayRunner.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

class ReplayGuard : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vexol-replay-guard-" + std::to_string(::getpid()) +
                                           "-" + std::to_string(GetParam()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        Paths::SetUserDataDir(dir);
        Log::SetLevel(LogLevel::Warning);
        RegisterScenes();
    }
    void TearDown() override {
        Engine::Get().Reset();
        PreferenceStore::CloseInstance();
        Paths::SetUserDataDir("");
        fs::remove_all(dir);
    }
    fs::path dir;
};

constexpr int kLevelsATest = 20;

TEST_P(ReplayGuard, EveryAutomatedClearPlaysBackToTheSameEnd) {
    const int first = GetParam(), last = first + kLevelsATest - 1;
    int played = 0;
    for (int n : LevelFile::ShippedLevels()) {
        if (n < first || n > last) continue;
        SCOPED_TRACE("level " + std::to_string(n));
        // A fresh store a level, as the automated player's command line does.
        PreferenceStore::CloseInstance();
        fs::remove_all(dir / "prefs.sqlite3");
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        ReplayRecorder::ForgetLastRun();
        HeadlessHost host;
        const AutoPlayResult r = AutoPlay::PlayLevel(n, host);
        ASSERT_TRUE(r.cleared) << AutoPlay::FormatLine(r);
        const auto recorded = ReplayRecorder::LastRun();
        ASSERT_TRUE(recorded);
        EXPECT_TRUE(recorded->end.cleared);
        EXPECT_EQ(recorded->end.seconds, r.seconds);
        EXPECT_EQ(recorded->end.coins, r.score);

        // The run that set the best time is the level's file; play back what was read.
        auto read = std::make_shared<Replay>();
        std::string why;
        ASSERT_TRUE(ReplayFile::Read(ReplayFile::BestRunPath(n), *read, &why)) << why;
        Engine::Get().Reset();
        const ReplayPlayback::Outcome o = ReplayPlayback::Simulate(read);
        ASSERT_TRUE(o.ran) << o.error;
        EXPECT_EQ(o.frames, recorded->frameSeconds.size());
        EXPECT_EQ(ReplayPlayback::Differences(recorded->end, o.end), "");
        ++played;
    }
    if (played == 0) GTEST_SKIP() << "no shipped levels from " << first << " to " << last;
}

// The guard is not blind: the same frames with another tilt, or on a level that changed, do
// not pass for the recorded run.
TEST(ReplayGuardSees, AnotherTiltMissesTheEndAndAChangedLevelIsRefused) {
    const fs::path dir =
        fs::temp_directory_path() / ("vexol-replay-sees-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Paths::SetUserDataDir(dir);
    PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
    Log::SetLevel(LogLevel::Warning);
    RegisterScenes();
    HeadlessHost host;
    ASSERT_TRUE(AutoPlay::PlayLevel(1, host).cleared);
    const auto recorded = ReplayRecorder::LastRun();
    ASSERT_TRUE(recorded);

    auto pushed = std::make_shared<Replay>(*recorded);
    for (size_t i = pushed->tilt.size() / 2; i < pushed->tilt.size(); ++i) pushed->tilt[i] = {};
    Engine::Get().Reset();
    const ReplayPlayback::Outcome o = ReplayPlayback::Simulate(pushed);
    ASSERT_TRUE(o.ran) << o.error;
    EXPECT_NE(
        ReplayPlayback::Differences(recorded->end, o.end).find("cleared: recorded yes, got no"),
        std::string::npos);

    auto changed = std::make_shared<Replay>(*recorded);
    changed->levelChecksum ^= 1;
    Engine::Get().Reset();
    const ReplayPlayback::Outcome refused = ReplayPlayback::Simulate(changed);
    EXPECT_FALSE(refused.ran);
    EXPECT_NE(refused.error.find("before it changed"), std::string::npos) << refused.error;

    Engine::Get().Reset();
    PreferenceStore::CloseInstance();
    Paths::SetUserDataDir("");
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Levels, ReplayGuard, ::testing::Range(1, 161, kLevelsATest),
                         [](const auto& info) {
                             return "From" + std::to_string(info.param) + "To" +
                                    std::to_string(info.param + kLevelsATest - 1);
                         });

}  // namespace
