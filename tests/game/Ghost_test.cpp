// The ghost of the best run on level 1: it rolls where the saved run's ball was at the same
// played time, touches nothing, shows a split by the timer at the coins and the goal, and
// stays away when switched off, without a saved run, or with a damaged file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "SavedGameFixture.h"
#include "level/FallInHole.h"
#include "level/GhostBall.h"
#include "level/Replay.h"
#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/localization/Localization.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/Scenes.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

// Plays level 1 through the headless host with fed tilt input, saves a clear as the best run, then
// starts the level again and compares the ghost with it. Start loads the scene and waits out the
// count-in, Roll tilts and records positions, and SaveABestRun joins the two and waits for the
// replay file. That file carries the run from one start to the next, so tests that need a ghost
// first make a clear.
class Ghosts : public SavedGameFixture {
protected:
    static FallInHole& Level() { return *FallInHole::Instance(); }
    static GhostBall& Ghost() { return *SceneObject::Find("GhostBall")->GetComponent<GhostBall>(); }
    // The visible ball is an object of its own that is switched off when there is nothing to show,
    // so the search has to include inactive objects. The same goes for the split text.
    static SceneObject* Look() { return SceneObject::FindIncludingInactive("GhostBallLook"); }
    static RichText* Split() {
        SceneObject* o = SceneObject::FindIncludingInactive("GhostSplit");
        return o ? o->GetComponent<RichText>() : nullptr;
    }

    void Start() {
        ASSERT_TRUE(SceneManager::LoadScene("Level1"));
        // The instance is tested first because Level() dereferences it, and it may not be set yet
        // in the first frames after loading. Tilt is fed only once the count-in has ended.
        ASSERT_TRUE(host.RunUntil([] { return FallInHole::Instance() && !Level().countIn; }, 8.0));
        Input::FeedDeviceType(DeviceType::Handheld);
    }
    // Rolls up level 1 with a steady forward tilt; the ball's position by played time.
    std::map<int, Vector3> Roll(float tilt, bool toTheGoal = true) {
        std::map<int, Vector3> at;
        Input::FeedAcceleration(Vector3(0, tilt, -1));
        host.RunUntil(
            [&] {
                // Keys are played time in fiftieths of a second: 1.5 s becomes 75. Runs can then
                // be matched by whole numbers instead of by float times; a later sample with the
                // same key replaces the earlier one.
                at[static_cast<int>(std::lround(Level().playedSeconds * 50.0f))] =
                    Level().sceneObject()->transform()->position();
                return toTheGoal ? Level().tocoMeta : Level().conteoMonedas >= 3;
            },
            60.0);
        // Level the device again, so that the tilt does not carry over into whatever the test does
        // next.
        Input::FeedAcceleration(Vector3(0, 0, -1));
        return at;
    }
    // A first clear, slow: it becomes the level's best run.
    std::map<int, Vector3> SaveABestRun(float tilt = 0.12f) {
        Start();
        std::map<int, Vector3> run = Roll(tilt);
        EXPECT_TRUE(Level().tocoMeta);
        // Reaching the goal is not enough: the next start reads the run from disk, so wait until
        // the game is saved and let a few more frames pass before looking for the file.
        host.RunUntil([] { return Level().gameIsSaved; }, 5.0);
        host.RunFrames(5);
        EXPECT_TRUE(fs::exists(ReplayFile::BestRunPath(1)));
        return run;
    }
};

TEST_F(Ghosts, TheGhostRollsTheSavedRunAndTouchesNothing) {
    const std::map<int, Vector3> best = SaveABestRun();
    Replay saved;
    std::string why;
    ASSERT_TRUE(ReplayFile::Read(ReplayFile::BestRunPath(1), saved, &why)) << why;

    Start();
    ASSERT_TRUE(Look()->activeSelf());
    // Inactive children are included, so a collider that is merely switched off would be found
    // too.
    EXPECT_TRUE(Look()->GetComponentsInChildren<Collider>(true).empty());
    EXPECT_EQ(Look()->GetComponentInChildren<RigidBody>(true), nullptr);
    // A faster attempt: the ghost is where the best run's ball was at the same played time.
    Input::FeedAcceleration(Vector3(0, 0.2f, -1));
    int checked = 0;
    host.RunUntil(
        [&] {
            const float t = Level().playedSeconds;
            // Compare only while the ghost is showing and the saved track still has a position for
            // this time; beyond that, just wait for the goal.
            if (!Look()->activeSelf() || t > saved.end.seconds) return Level().tocoMeta;
            Vector3 expected;
            EXPECT_TRUE(saved.TrackAt(t, expected));
            EXPECT_LT(glm::distance(Look()->transform()->position(), expected), 1e-3f);
            // The saved track must match almost exactly, but this second comparison uses positions
            // sampled during the first run. At t = 1.234 s the key is 62, the sample for 1.24 s,
            // so the small time difference needs the wider 0.06 tolerance.
            auto then = best.find(static_cast<int>(std::lround(t * 50.0f)));
            if (then != best.end()) {
                EXPECT_LT(glm::distance(Look()->transform()->position(), then->second), 0.06f)
                    << "at " << t << " s";
                ++checked;
            }
            return Level().tocoMeta;
        },
        60.0);
    // Without this the test would also pass if the ghost had never been visible and nothing had
    // been compared.
    EXPECT_GT(checked, 20);
}

TEST_F(Ghosts, TheBallRollsTheSameWithAndWithoutTheGhost) {
    SaveABestRun();
    std::map<int, Vector3> runs[2];
    for (bool ghosts : {false, true}) {
        GlobalSettings::Instance()->areGhostsEnabled = ghosts;
        Start();
        EXPECT_EQ(Look()->activeSelf(), ghosts);
        // The bool serves as the index: 0 without the ghost, 1 with it. Both runs use the tilt of
        // the saved run, so the ball and the ghost overlap, where any contact would show.
        runs[ghosts] = Roll(0.12f, false);  // along the ghost's very line
    }
    ASSERT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0].size(), runs[1].size());
    for (const auto& [t, p] : runs[0]) {
        ASSERT_TRUE(runs[1].count(t));
        // Compared without a tolerance on purpose: even a slight push from the ghost would make
        // the two runs differ.
        EXPECT_EQ(runs[1][t], p) << "at step " << t;
    }
}

TEST_F(Ghosts, SplitsAtTheCoinsAndTheGoal) {
    SaveABestRun(0.12f);
    Start();
    EXPECT_FALSE(Split()->sceneObject()->activeSelf()) << "nothing to compare yet";
    Roll(0.25f, false);
    host.RunFrames(2);
    ASSERT_TRUE(Ghost().hasSplit());
    EXPECT_LT(Ghost().split(), 0.0f) << "faster than the best run";
    EXPECT_TRUE(Split()->sceneObject()->activeSelf());
    EXPECT_EQ(Split()->text(), GhostBall::FormatSplit(Ghost().split()));
    EXPECT_GT(Split()->color.g, Split()->color.r) << "ahead reads green";
    // Kept from before the finish, as the reference for the split at the goal. With a best run of
    // 10 s and a finish at 8 s the split would be -2.
    const float runSeconds = Ghost().runSeconds;
    // There is no new start in between, so this continues the same attempt from the third coin to
    // the goal.
    Roll(0.25f);
    host.RunFrames(2);
    EXPECT_FLOAT_EQ(Ghost().split(), Level().playedSeconds - runSeconds) << "at the goal";
    EXPECT_FALSE(Look()->activeSelf()) << "the race is over";
    EXPECT_TRUE(Split()->sceneObject()->activeSelf());
    // The fast run has to be saved before the next start, since the slow attempt below is meant to
    // race against it.
    host.RunUntil([] { return Level().gameIsSaved; }, 5.0);
    host.RunFrames(5);

    // Slower than the (new) best run: behind, in red.
    Start();
    Roll(0.07f, false);
    host.RunFrames(2);
    ASSERT_TRUE(Ghost().hasSplit());
    EXPECT_GT(Ghost().split(), 0.0f);
    EXPECT_GT(Split()->color.r, Split()->color.g) << "behind reads red";
}

TEST_F(Ghosts, SplitTexts) {
    // One decimal, with a sign unless the rounded value is zero: 0.04 and -0.04 both give a plain
    // "0.0", while -0.06 rounds to "-0.1". The sign therefore has to be chosen after rounding.
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{-1.24f, "-1.2"},  {0.8f, "+0.8"},   {0.04f, "0.0"},  {-0.04f, "0.0"},
                 {12.35f, "+12.4"}, {-0.06f, "-0.1"}, {61.0f, "+61.0"}};
    for (const auto& c : cases) EXPECT_EQ(GhostBall::FormatSplit(c.seconds), c.text) << c.seconds;
}

TEST_F(Ghosts, NoGhostWhenSwitchedOffUnsavedOrDamaged) {
    Start();
    EXPECT_FALSE(Look()->activeSelf()) << "no best run yet";
    Roll(0.12f);
    host.RunUntil([] { return Level().gameIsSaved; }, 5.0);
    host.RunFrames(5);

    // The settings switch in the start menu: on means no ghost, and it is kept.
    ASSERT_TRUE(SceneManager::LoadScene("StartMenu"));
    host.RunFrames(3);
    SceneObject* toggle = SceneObject::FindIncludingInactive("GhostToggle");
    ASSERT_NE(toggle, nullptr);
    // The toggle is the reverse of the setting: it is off while ghosts are enabled, and switching
    // it on stores 0.
    EXPECT_FALSE(toggle->GetComponent<Toggle>()->isOn());
    toggle->GetComponent<Toggle>()->SetIsOn(true);
    EXPECT_FALSE(GlobalSettings::Instance()->areGhostsEnabled);
    EXPECT_EQ(PreferenceStore::Instance().GetInt(SavedKeys::Ghosts), 0);
    Start();
    Input::FeedAcceleration(Vector3(0, 0.2f, -1));
    host.RunGameSeconds(1.0);
    EXPECT_FALSE(Look()->activeSelf());
    EXPECT_FALSE(Split()->sceneObject()->activeSelf());

    // The ghost comes back without a new clear, which shows that switching it off left the saved
    // run in place.
    GlobalSettings::Instance()->areGhostsEnabled = true;
    Start();
    EXPECT_TRUE(Look()->activeSelf());

    // A damaged file is refused with a message and no ghost.
    {
        // Opening for both reading and writing keeps the existing contents, so only bytes 30 to 37
        // are replaced and the length stays as it was if the file is at least that long. The block
        // closes the stream, which writes the bytes out before the level reads the file.
        std::fstream f(ReplayFile::BestRunPath(1), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(30);
        f.write("garbage!", 8);
    }
    // The capture has to exist before the level starts, because the message is expected while the
    // ghost's file is being loaded.
    vx::Log::Capture capture;
    Start();
    EXPECT_FALSE(Look()->activeSelf());
    EXPECT_TRUE(capture.Contains("ghost: "));
}

}  // namespace
