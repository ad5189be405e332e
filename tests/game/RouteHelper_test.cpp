// The route helper on the shipped levels: failed attempts are counted as a player would
// count them, the hint is offered from the third in a row, taking it draws the planner's
// route and counts in the statistics, and a clear ends it all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "SavedGameFixture.h"
#include "level/FallInHole.h"
#include "level/LevelFile.h"
#include "level/RouteHelper.h"
#include "platform/app/HeadlessHost.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/localization/Localization.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "scenes/LevelScene.h"
#include "scenes/Scenes.h"
#include "scenes/level/LevelParts.h"
#include "settings/GlobalSettings.h"
#include "settings/SavedKeys.h"
#include "tools/AutoPlanner.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

// The accessors look their object up again on every call, because a reload puts another level in
// place of the old one and a kept reference would be stale. Play and Replay return once the
// count-in is over, so the next step finds a running level.
class RouteHelperTest : public SavedGameFixture {
protected:
    static PreferenceStore& Store() { return PreferenceStore::Instance(); }
    static FallInHole& Level() { return *FallInHole::Instance(); }
    static RouteHelper& Helper() {
        return *SceneObject::Find("RouteHelper")->GetComponent<RouteHelper>();
    }
    static SceneObject* HintButton() { return SceneObject::FindIncludingInactive("HintButton"); }

    void Play(int n) {
        ASSERT_TRUE(SceneManager::LoadScene("Level" + std::to_string(n)));
        ASSERT_TRUE(host.RunUntil([] { return FallInHole::Instance() && !Level().countIn; }, 8.0));
    }
    // Puts a trigger of the level on the ball, as rolling into it would.
    SceneObject* Touch(const char* trigger) {
        SceneObject* o = SceneObject::FindIncludingInactive(trigger);
        // The trigger moves, not the ball; the contact takes effect in the frames the caller runs
        // next.
        if (o) o->transform()->SetPosition(Level().sceneObject()->transform()->position());
        return o;
    }
    void Fall() {
        SceneObject* detector = Touch("DetectorCaida");
        ASSERT_NE(detector, nullptr);
        ASSERT_TRUE(host.RunUntil([] { return Level().panelPause->activeSelf(); }, 3.0));
        // Out of the ball's way again, or a fall that is saved would be followed at once by
        // another.
        detector->transform()->SetPosition(Vector3(0, -20, 0));
        host.RunFrames(2);
    }
    // The fail panel's replay, as the player presses it (no interstitial due).
    void Replay() {
        GlobalSettings::Instance()->levelCountToShowAd = 0;
        // Kept only to be compared: ReloadLevel replaces the level, and the wait ends when a
        // different instance has finished its count-in.
        const FallInHole* before = &Level();
        Level().ReloadLevel();
        ASSERT_TRUE(host.RunUntil(
            [&] {
                return FallInHole::Instance() && FallInHole::Instance() != before &&
                       !Level().countIn;
            },
            8.0));
    }
    void Pause() {
        Level().Pausa();
        host.RunFrames(2);
    }
    // True only when the button exists and everything above it is active too, so closing the panel
    // takes the offer off the screen while the fail count stays.
    bool Offered() { return HintButton() && HintButton()->activeInHierarchy(); }
};

TEST_F(RouteHelperTest, TheHintIsOfferedFromTheThirdFailInARowAndAClearEndsIt) {
    Play(1);
    // Fails 1 and 2 leave the button hidden; the Replay after each starts a new attempt without
    // clearing the count.
    for (int fails = 1; fails <= 2; ++fails) {
        Fall();
        EXPECT_EQ(Store().GetInt(SavedKeys::LevelFailsInRow(1)), fails);
        EXPECT_FALSE(Offered()) << "after " << fails << " fails";
        Replay();
    }
    Pause();
    EXPECT_FALSE(Offered()) << "two fails are not enough";
    Level().UnPause();
    ASSERT_TRUE(host.RunUntil([] { return !Level().countIn; }, 6.0));

    Fall();
    EXPECT_EQ(Store().GetInt(SavedKeys::LevelFailsInRow(1)), 3);
    EXPECT_TRUE(Offered()) << "the fail panel offers it";
    Replay();
    // Still 3 fails, but no panel is open to show the button.
    EXPECT_FALSE(Offered());
    Pause();
    EXPECT_TRUE(Offered()) << "and so does the pause panel";
    EXPECT_EQ(HintButton()->FindChild("HintText")->GetComponent<Text>()->text(), "Hint");

    Helper().TakeHint();
    EXPECT_EQ(Store().GetInt(SavedKeys::HintsUsed), 1);
    EXPECT_TRUE(Helper().routeShown());
    EXPECT_NE(SceneObject::Find("RouteHintDots"), nullptr);
    host.RunFrames(1);
    EXPECT_FALSE(Offered()) << "taken: no second offer";
    Level().UnPause();
    ASSERT_TRUE(host.RunUntil([] { return !Level().countIn; }, 6.0));

    // The route stays for the next attempt.
    const size_t dots = Helper().Dots().size();
    Fall();
    Replay();
    // Replay has put a new level in place, so the hint has to outlive the level object it was
    // taken on.
    EXPECT_TRUE(Helper().routeShown());
    EXPECT_EQ(Helper().Dots().size(), dots) << "drawn again from the start of the attempt";
    EXPECT_EQ(Store().GetInt(SavedKeys::LevelFailsInRow(1)), 4);
    EXPECT_EQ(Store().GetInt(SavedKeys::HintsUsed), 1) << "counted once, when taken";

    // A clear with the hint still earns stars and sets the records, and ends the run of
    // fails and the hint.
    Level().conteoMonedas = Level().totalCoins;
    // With conteoMonedas already at totalCoins, touching the goal trigger gives a clear with every
    // coin, which is why the hiscore below must equal totalCoins.
    ASSERT_NE(Touch("DetectorMeta"), nullptr);
    ASSERT_TRUE(host.RunUntil([] { return Level().panelLevelCleared->activeSelf(); }, 3.0));
    host.RunFrames(2);
    EXPECT_EQ(Store().GetInt(SavedKeys::LevelFailsInRow(1)), 0);
    EXPECT_GE(Store().GetInt(SavedKeys::LevelStars(1)), 2);
    EXPECT_EQ(Store().GetInt(SavedKeys::LevelHiscore(1)), Level().totalCoins);
    EXPECT_TRUE(Store().HasKey(SavedKeys::LevelBestTime(1)));
    Replay();
    EXPECT_FALSE(Helper().routeShown());
    Fall();
    // 1, not 5: the clear took the count from 4 back to 0.
    EXPECT_EQ(Store().GetInt(SavedKeys::LevelFailsInRow(1)), 1);
    EXPECT_FALSE(Offered());
}

TEST_F(RouteHelperTest, ASavedFallAndAReplayFromThePausePanelAreNoFails) {
    Play(1);
    GlobalSettings::Instance()->currency = 10000;
    Fall();
    // The fall counts at once and the save takes it back, so the stored number goes to 1, then to
    // 0.
    EXPECT_EQ(Store().GetInt(SavedKeys::LevelFailsInRow(1)), 1);
    Level().SaveMe();
    ASSERT_TRUE(host.RunUntil([] { return !Level().countIn && !Level().restart; }, 8.0));
    host.RunFrames(2);
    EXPECT_EQ(Store().GetInt(SavedKeys::LevelFailsInRow(1)), 0) << "saved: the attempt goes on";

    Pause();
    // No new fall comes before this reload, so reloading alone must not count as a fail.
    Replay();
    EXPECT_EQ(Store().GetInt(SavedKeys::LevelFailsInRow(1)), 0);

    // The count is the level's own and outlasts the run.
    Store().SetInt(SavedKeys::LevelFailsInRow(2), 3);
    // Level 1 now has one fail and level 2 three, so an offer here would mean the wrong level's
    // count was read.
    Fall();
    EXPECT_FALSE(Offered());
    Play(2);
    Pause();
    EXPECT_TRUE(Offered());
}

TEST_F(RouteHelperTest, AHintTakenOnOneLevelIsGoneOnAnother) {
    Store().SetInt(SavedKeys::LevelFailsInRow(1), 3);
    Play(1);
    Pause();
    Helper().TakeHint();
    ASSERT_TRUE(Helper().routeShown());
    Play(2);
    EXPECT_FALSE(Helper().routeShown());
    // Unlike a reload of the same level, which keeps the hint, going to level 2 and back drops it.
    Play(1);
    EXPECT_FALSE(Helper().routeShown()) << "left the level: the hint went with it";
}

TEST_F(RouteHelperTest, ALevelWithoutARouteStopsOffering) {
    Store().SetInt(SavedKeys::LevelFailsInRow(1), 3);
    Play(1);
    // Set after Play, because the helper is found in the loaded scene, and before the hint is
    // taken.
    Helper().plan = [] { return HintRoute{}; };  // the planner finds no way
    Pause();
    // The offer follows the fails, not whether a route exists; that comes out only when the hint
    // is taken.
    ASSERT_TRUE(Offered());
    Helper().TakeHint();
    host.RunFrames(2);
    EXPECT_FALSE(Helper().routeShown());
    EXPECT_FALSE(Offered());
    EXPECT_EQ(Store().GetInt(SavedKeys::HintsUsed), 0) << "nothing was given";
}

// The dots lie on the planner's way from the ball to the goal, on the floor, never in a hole,
// water or the goal, and a level with a button numbers it.
TEST_F(RouteHelperTest, TheDottedLineFollowsThePlannersRoute) {
    for (int n : {1, 3, 11}) {
        SCOPED_TRACE(n);
        LevelFileResult file = LevelFile::Load(LevelFile::PathForLevel(n));
        ASSERT_TRUE(file.ok());
        const LevelData& data = *file.level;
        // The route is planned here from the level file, apart from what the scene drew. It comes
        // in legs, so the samples of all legs are joined into one way; a sample is a flat point
        // whose y goes in as z.
        const std::vector<AutoRoute> legs = PlanStages(data);
        ASSERT_TRUE(legs.back().ok);
        std::vector<Vector3> way;
        for (const AutoRoute& leg : legs)
            for (const AutoRoute::Sample& s : leg.samples)
                way.push_back(LevelScene::ToWorld(Vector3(s.p.x, 0, s.p.y)));

        Store().SetInt(SavedKeys::LevelFailsInRow(n), 3);
        Play(n);
        Pause();
        ASSERT_TRUE(Offered());
        Helper().TakeHint();
        const std::vector<Vector3>& dots = Helper().Dots();
        // Keeps the loops below from passing on an empty or very short line.
        ASSERT_GT(dots.size(), 5u);
        for (const Vector3& d : dots) {
            // Measured to the nearest sample, not to the line between samples, with height left
            // out; the limit of 0.03 therefore needs samples that lie close together.
            float nearest = 1e9f;
            for (const Vector3& w : way)
                nearest = std::min(nearest, glm::distance(Vector2(d.x, d.z), Vector2(w.x, w.z)));
            EXPECT_LT(nearest, 0.03f) << "a dot off the route";
            EXPECT_NEAR(d.y, RouteHelper::kDotLift, 0.01f) << "on the floor";
            const Vector3 at = LevelScene::FromWorld(d);
            // Level coordinates start in the middle of the board; adding half the width moves the
            // origin to the corner. With a width of 10, x = -4.3 becomes 0.7, cell 0. A point just
            // off the board at -0.3 gives cell -1 by floor, where a plain cast would give 0.
            const Cell cell{static_cast<int>(std::floor(at.x + data.width * 0.5f)),
                            static_cast<int>(std::floor(at.z + data.height * 0.5f))};
            EXPECT_NE(data.At(cell), Tile::Water);
            EXPECT_NE(data.At(cell), Tile::Empty);
            for (const LevelHole& hole : data.holes)
                EXPECT_GT(glm::distance(at, hole.position), 0.45f) << "a dot in a hole";
            EXPECT_GT(glm::distance(at, data.goalPosition), 0.45f) << "a dot in the goal";
        }
        // Evenly spaced, but for gaps where a fence or a gate stands on the way.
        for (size_t i = 1; i < dots.size(); ++i) {
            // Dots up to one spacing apart, plus 0.01 for rounding, need no reason. Across a wider
            // gap the midpoint must lie within 0.75 of the centre of some mechanism cell; a cell's
            // corner is about 0.707 from its centre, so that reaches just past the cell.
            if (glm::distance(dots[i - 1], dots[i]) < RouteHelper::kDotSpacing + 0.01f) continue;
            const Vector3 gap = LevelScene::FromWorld((dots[i - 1] + dots[i]) * 0.5f);
            bool device = false;
            for (const LevelMechanism& m : data.mechanisms)
                for (Cell c : m.cells)
                    device = device || glm::distance(gap, data.CellCentre(c)) < 0.75f;
            EXPECT_TRUE(device) << "a gap in the line at " << gap.x << ", " << gap.z;
        }
        // Both ends are compared in x and z only, as the dots are lifted off the floor. The last
        // dot may be 0.71, about the distance from a cell's centre to its corner, plus one spacing
        // from the goal.
        const Vector3 start = LevelScene::ToWorld(data.ballStartPosition);
        const Vector3 goal = LevelScene::ToWorld(data.goalPosition);
        EXPECT_LT(glm::distance(Vector2(dots.front().x, dots.front().z), Vector2(start.x, start.z)),
                  0.8f);
        // The goal's cell has no floor to draw on: the line stops at its edge.
        EXPECT_LT(glm::distance(Vector2(dots.back().x, dots.back().z), Vector2(goal.x, goal.z)),
                  0.71f + RouteHelper::kDotSpacing);

        int buttons = 0;
        for (const LevelMechanism& m : data.mechanisms)
            buttons += m.kind == MechanismKind::LaserButton ? 1 : 0;
        const HintRoute route = LevelParts::PlanHintRoute(data);
        ASSERT_EQ(static_cast<int>(route.presses.size()), buttons);
        ASSERT_EQ(Helper().Markers().size(), route.presses.size());
        for (size_t i = 0; i < route.presses.size(); ++i) {
            // The inner loop keeps the last laser button it finds and every press is held against
            // that one, so the levels listed above may have one button at most. It is not null
            // here: there are as many presses as buttons, so without a button the outer loop does
            // not run.
            const LevelMechanism* button = nullptr;
            for (const LevelMechanism& m : data.mechanisms)
                if (m.kind == MechanismKind::LaserButton) button = &m;
            EXPECT_LT(glm::distance(route.presses[i], LevelScene::ToWorld(button->position)),
                      0.01f);
            SceneObject* marker = Helper().Markers()[i].get();
            EXPECT_EQ(marker->name(), "RouteStep" + std::to_string(i + 1));
            EXPECT_TRUE(marker->activeInHierarchy());
        }
    }
}

}  // namespace
