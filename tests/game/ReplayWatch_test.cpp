// Watching a replay in the game: the frame driver plays the recorded frames at the chosen
// speed, stands still while paused, goes back by playing from the start again to the very
// same state, reaches the recorded end, and gives the frames back when left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "SavedGameFixture.h"
#include "level/FallInHole.h"
#include "level/Replay.h"
#include "level/ReplayPlayback.h"
#include "level/ReplayRecorder.h"
#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "scenes/Scenes.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"
#include "tools/AutoPlayRunner.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

class ReplayWatch : public SavedGameFixture {
protected:
    // Every test watches the same first clear of level 1, recorded here on 1/60 s frames.
    void SetUp() override {
        SavedGameFixture::SetUp();
        Log::SetLevel(LogLevel::Warning);
        ReplayRecorder::ForgetLastRun();
        ASSERT_TRUE(AutoPlay::PlayLevel(1, host).cleared);
        run = ReplayRecorder::LastRun();
        ASSERT_TRUE(run);
    }
    static size_t Frame() { return ReplayPlayback::Now().frame; }
    static Vector3 Ball() {
        FallInHole* level = FallInHole::Instance();
        return level ? level->transform()->position() : Vector3(-999.0f);
    }

    std::shared_ptr<const Replay> run;
};

TEST_F(ReplayWatch, PlaysAtItsSpeedPausesScrubsBackExactlyAndEndsAsRecorded) {
    const int coins = PreferenceStore::Instance().GetInt(SavedKeys::Total_coins);
    std::string why;
    ASSERT_TRUE(ReplayPlayback::Watch(run, "LevelSelectMenu", &why)) << why;
    host.RunFrames(1);  // the level loads on the clocks it was recorded on
    ASSERT_TRUE(FallInHole::Instance());
    EXPECT_TRUE(FallInHole::Instance()->watchingReplay);
    ASSERT_EQ(Frame(), 0u);

    // 1x: a recorded frame a display frame; 2x two; 0.5x one every other.
    host.RunFrames(240);
    EXPECT_EQ(Frame(), 240u);
    ReplayPlayback::SetSpeed(ReplayPlayback::Speed::Double);
    host.RunFrames(30);
    EXPECT_EQ(Frame(), 300u);
    ReplayPlayback::SetSpeed(ReplayPlayback::Speed::Half);
    host.RunFrames(40);
    EXPECT_EQ(Frame(), 320u);
    const Vector3 at320 = Ball();

    // Paused, nothing moves however long it stands.
    ReplayPlayback::SetPaused(true);
    const float played = FallInHole::Instance()->playedSeconds;
    host.RunFrames(120);
    EXPECT_EQ(Frame(), 320u);
    EXPECT_EQ(FallInHole::Instance()->playedSeconds, played);
    EXPECT_EQ(Ball(), at320);

    // Back to 250 and forward again to 320: the same ball to the bit.
    ReplayPlayback::SetSpeed(ReplayPlayback::Speed::Normal);
    ReplayPlayback::SeekFrame(250);
    host.RunFrames(1);
    EXPECT_EQ(Frame(), 250u);
    ReplayPlayback::SeekFrame(320);
    host.RunFrames(1);
    EXPECT_EQ(Frame(), 320u);
    EXPECT_EQ(Ball(), at320);

    // To the end: the recorded end, and nothing was paid or saved by watching.
    ReplayPlayback::SetPaused(false);
    host.RunUntil([] { return ReplayPlayback::Now().ended; }, 60.0);
    ASSERT_TRUE(ReplayPlayback::Now().ended);
    EXPECT_EQ(ReplayPlayback::Now().mismatch, "");
    EXPECT_EQ(ReplayPlayback::Now().frame, run->frameSeconds.size());
    EXPECT_TRUE(FallInHole::Instance()->tocoMeta);
    EXPECT_EQ(FallInHole::Instance()->playedSeconds, run->end.seconds);
    EXPECT_EQ(PreferenceStore::Instance().GetInt(SavedKeys::Total_coins), coins);

    ReplayPlayback::Leave();
    host.RunFrames(3);
    EXPECT_FALSE(ReplayPlayback::Watching());
    EXPECT_FALSE(Engine::Get().HasFrameDriver());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "LevelSelectMenu");
    EXPECT_EQ(SceneObject::Find("ReplayCanvas"), nullptr);
}

TEST_F(ReplayWatch, AReplayOfAChangedLevelIsNotWatched) {
    auto changed = std::make_shared<Replay>(*run);
    changed->levelChecksum ^= 0x10;
    std::string why;
    EXPECT_FALSE(ReplayPlayback::Watch(changed, "LevelSelectMenu", &why));
    EXPECT_NE(why.find("before it changed"), std::string::npos) << why;
    EXPECT_FALSE(Engine::Get().HasFrameDriver());
}

TEST_F(ReplayWatch, ErasingAllProgressTakesTheBestRunsWithIt) {
    ASSERT_TRUE(fs::exists(ReplayFile::BestRunPath(1)));
    ASSERT_TRUE(GlobalSettings::Instance());
    GlobalSettings::Instance()->DeleteAllSavedData();
    EXPECT_FALSE(fs::exists(ReplayFile::BestRunPath(1)));
    EXPECT_FALSE(fs::exists(ReplayFile::Folder()));
}

// A best-run file that went bad: the badge still shows, a tap says the run cannot be played
// (and logs why), and the level list goes on as it was.
TEST_F(ReplayWatch, ADamagedBestRunIsRefusedWithAMessage) {
    fs::copy_file(ReplayFile::BestRunPath(1), ReplayFile::BestRunPath(3));
    {
        std::ofstream junk(ReplayFile::BestRunPath(1), std::ios::binary | std::ios::trunc);
        junk << "VXRP and then nothing a replay holds";
    }
    Engine::Get().Reset();
    ASSERT_TRUE(SceneManager::LoadScene("LevelSelectMenu"));
    host.RunFrames(5);
    SceneObject* badge = SceneObject::Find("LevelButton1/BestRunBadge");
    ASSERT_NE(badge, nullptr);
    ASSERT_TRUE(badge->activeInHierarchy());
    ASSERT_TRUE(badge->GetComponent<Button>()->Click());
    host.RunFrames(2);
    EXPECT_FALSE(ReplayPlayback::Watching());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "LevelSelectMenu");
    ASSERT_TRUE(GlobalSettings::Instance());
    EXPECT_TRUE(GlobalSettings::Instance()->isShowingErrorMsg);
    // A locked level shows no badge even with a file of its own.
    SceneObject* locked = SceneObject::Find("LevelButton3");
    ASSERT_NE(locked, nullptr);
    ASSERT_NE(locked->FindChild("BestRunBadge"), nullptr);
    EXPECT_FALSE(locked->FindChild("BestRunBadge")->activeSelf());
}

}  // namespace
