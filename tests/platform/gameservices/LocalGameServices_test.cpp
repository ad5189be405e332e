/*
 * Drives the local game services with a small catalogue and a database path in a temporary
 * directory, then checks what comes back through the getters, the callbacks and the scene objects
 * of the service screens. Each fixture test opens its own service, mostly signs in first, and
 * steps the engine by hand, because the answers to sign-ins and reports come on a later frame.
 * Saved state is checked by opening a second service over the same directory. The last test covers
 * the recording fake, which answers inside the call and needs no frame.
 */
#include "platform/gameservices/LocalGameServices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/gameservices/FakeGameServices.h"
#include "platform/input/Input.h"
#include "platform/ui/Text.h"

namespace fs = std::filesystem;
using vx::LocalGameServices;

namespace {

// Two one-step achievements, one of five steps, one leaderboard with two rivals.
constexpr const char* kCatalogue = R"({
  "achievements": [
    {"id": "a.one", "name": {"English": "One", "Español": "Uno"}, "description": "first"},
    {"id": "a.two", "name": "Two"},
    {"id": "a.five", "steps": 5, "name": "Five"}
  ],
  "leaderboards": [
    {"id": "lb.coins", "name": "Coins",
     "entries": [{"player": "Nova", "score": 500}, {"player": "Kiko", "score": 100}]}
  ],
  "texts": {"Achievements": {"English": "Achievements"}}
})";

// The directory name joins the process id and the test name, so tests run side by side in several
// processes do not share a database.
class LocalGameServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vexol-gs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a directory left by an aborted run could hold saved progress;
        // it goes before the test starts.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The unnamed stream closes at the end of this statement, so the catalogue is complete on
        // disk before Open() passes its path on.
        std::ofstream(dir / "catalogue.json") << kCatalogue;
        ::setenv("VEXOL_PLAYER_NAME", "ada", 1);
    }
    // The service is a local of the test body and is already destroyed here, so its files are
    // deleted only after it is gone.
    void TearDown() override {
        vx::Engine::Get().Reset();
        fs::remove_all(dir);
    }
    // Each call builds a new service over the same two paths, so a second call within a test
    // stands for a restart of the game with its saved data.
    std::unique_ptr<LocalGameServices> Open() {
        return std::make_unique<LocalGameServices>(dir / "gs.sqlite3", dir / "catalogue.json");
    }
    // Signs in and runs the frame that carries the answer; returns it.
    static bool SignIn(LocalGameServices& gs) {
        // Three states: -1 is no answer yet, 0 a refusal, 1 a success. Without the -1, an answer
        // that came too early could not be told from one still to come.
        int answer = -1;
        gs.SignIn([&](bool ok) { answer = ok ? 1 : 0; });
        EXPECT_EQ(answer, -1) << "the answer must come on a later frame";
        // The callback writes to a local by reference, so the frame that delivers it has to run
        // before this function returns.
        vx::Engine::Get().Frame(1.0 / 60);
        return answer == 1;
    }
    static void Frame() { vx::Engine::Get().Frame(1.0 / 60); }
    fs::path dir;
};

TEST_F(LocalGameServicesTest, SignInSucceedsOrIsRefusedOnDemand) {
    auto gs = Open();
    EXPECT_FALSE(gs->IsSignedIn());
    EXPECT_EQ(gs->PlayerDisplayName(), "");

    gs->SetRefuseSignIn(true);
    EXPECT_FALSE(SignIn(*gs));
    EXPECT_FALSE(gs->IsSignedIn());

    gs->SetRefuseSignIn(false);
    EXPECT_TRUE(SignIn(*gs));
    EXPECT_TRUE(gs->IsSignedIn());
    // SetUp sets the player name to "ada"; the service shows it with a capital.
    EXPECT_EQ(gs->PlayerDisplayName(), "Ada");

    gs->SignOut();
    EXPECT_FALSE(gs->IsSignedIn());
    EXPECT_EQ(gs->PlayerDisplayName(), "");
}

TEST_F(LocalGameServicesTest, ProgressAndStepsUnlock) {
    auto gs = Open();
    ASSERT_TRUE(SignIn(*gs));
    struct Case {
        const char* what;
        std::function<void()> report;
        const char* id;
        int steps;
        bool unlocked;
    };
    // The table only stores the lambdas; the loop runs them in order on one service, so each row
    // builds on the ones before. For "a.five" the steps go 0, then 0 + 3 = 3, then 3 + 9 = 12 held
    // at the total of 5, which unlocks it. Reordering rows changes the expected values.
    const Case cases[] = {
        {"half progress leaves a one-step achievement locked",
         [&] { gs->ReportProgress("a.one", 50, {}); }, "a.one", 0, false},
        {"progress 100 unlocks it", [&] { gs->ReportProgress("a.one", 100, {}); }, "a.one", 0,
         true},
        {"zero steps change nothing", [&] { gs->IncrementAchievement("a.five", 0, {}); }, "a.five",
         0, false},
        {"steps add up", [&] { gs->IncrementAchievement("a.five", 3, {}); }, "a.five", 3, false},
        {"steps stop at the total and unlock", [&] { gs->IncrementAchievement("a.five", 9, {}); },
         "a.five", 5, true},
        {"an unlocked achievement stays unlocked", [&] { gs->ReportProgress("a.one", 0, {}); },
         "a.one", 0, true},
    };
    for (const Case& c : cases) {
        c.report();
        // No frame runs between report and read: while signed in, the state changes at once and
        // only the answer waits.
        auto a = gs->Achievement(c.id);
        ASSERT_TRUE(a) << c.what;
        EXPECT_EQ(a->steps, c.steps) << c.what;
        EXPECT_EQ(a->unlocked, c.unlocked) << c.what;
    }
    EXPECT_FALSE(gs->Achievement("a.two")->unlocked);
}

TEST_F(LocalGameServicesTest, BadReportsAnswerFalseAndChangeNothing) {
    auto gs = Open();
    ASSERT_TRUE(SignIn(*gs));
    int falses = 0;
    // Counts refusals only, so a report wrongly accepted leaves the total below 4.
    auto count = [&](bool ok) { falses += ok ? 0 : 1; };
    gs->ReportProgress("no.such", 100, count);
    gs->IncrementAchievement("a.five", -2, count);
    gs->ReportProgress("a.one", std::nan(""), count);
    gs->ReportScore(10, "no.board", count);
    EXPECT_EQ(falses, 0) << "answers come later";
    Frame();
    EXPECT_EQ(falses, 4);
    EXPECT_EQ(gs->Achievement("a.five")->steps, 0);
    EXPECT_FALSE(gs->Achievement("a.one")->unlocked);
}

// Reports made while signed out are queued and not applied: three are pending and "a.one" stays
// locked until a sign-in succeeds.
TEST_F(LocalGameServicesTest, ReportsWhileSignedOutAreKeptForTheNextSignIn) {
    auto gs = Open();
    gs->ReportProgress("a.one", 100, {});
    gs->IncrementAchievement("a.five", 2, {});
    gs->ReportScore(300, "lb.coins", {});
    EXPECT_EQ(gs->PendingReportCount(), 3);
    EXPECT_FALSE(gs->Achievement("a.one")->unlocked);

    gs->SetRefuseSignIn(true);
    EXPECT_FALSE(SignIn(*gs));
    EXPECT_EQ(gs->PendingReportCount(), 3) << "a refused sign-in loses nothing";

    // The reset has to come first. Assignment alone would build the second service while the first
    // was still alive on the same database.
    gs.reset();
    gs = Open();  // and neither does quitting
    ASSERT_TRUE(SignIn(*gs));
    EXPECT_EQ(gs->PendingReportCount(), 0);
    EXPECT_TRUE(gs->Achievement("a.one")->unlocked);
    EXPECT_EQ(gs->Achievement("a.five")->steps, 2);
    // The player's 300 sorts between the rivals' 500 and 100, hence index 1.
    EXPECT_EQ(gs->Leaderboards()[0].entries[1].score, 300);
}

TEST_F(LocalGameServicesTest, ProgressAndScoresOutliveTheRun) {
    {
        auto gs = Open();
        ASSERT_TRUE(SignIn(*gs));
        gs->IncrementAchievement("a.five", 4, {});
        gs->ReportScore(200, "lb.coins", {});
        gs->ReportScore(150, "lb.coins", {});  // a lower score keeps the best
    }
    auto gs = Open();
    // Saved steps can be read before signing in.
    EXPECT_EQ(gs->Achievement("a.five")->steps, 4);
    ASSERT_TRUE(SignIn(*gs));
    const auto boards = gs->Leaderboards();
    ASSERT_EQ(boards.size(), 1u);
    // Two rivals from the catalogue and the player make three entries; the scores 200 and 150 do
    // not become two rows.
    ASSERT_EQ(boards[0].entries.size(), 3u);
    EXPECT_EQ(boards[0].entries[0].player, "Nova");
    EXPECT_EQ(boards[0].entries[1].player, "Ada");
    EXPECT_TRUE(boards[0].entries[1].isPlayer);
    EXPECT_EQ(boards[0].entries[1].score, 200);
    // Ranks count from 1, so index 1 has rank 2.
    EXPECT_EQ(boards[0].entries[1].rank, 2);
}

TEST_F(LocalGameServicesTest, ScreensShowTheListAndCloseAndNeedASignIn) {
    auto gs = Open();
    gs->ShowAchievementsScreen();
    EXPECT_FALSE(vx::GameServicesScreens::IsShowing()) << "signed out: no screen";

    ASSERT_TRUE(SignIn(*gs));
    gs->ReportProgress("a.one", 100, {});
    gs->ShowAchievementsScreen();
    ASSERT_TRUE(vx::GameServicesScreens::IsShowing());
    // Rows are found by scene name, a prefix followed by the catalogue id, so these tests depend
    // on that naming.
    auto* row = vx::SceneObject::Find("Achievement_a.one");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->FindDescendant("Name")->GetComponent<vx::Text>()->text(), "One");
    EXPECT_NE(vx::SceneObject::Find("Achievement_a.five")->FindDescendant("ProgressBar"), nullptr);

    gs->ShowLeaderboardScreen();  // replaces the achievements
    Frame();
    EXPECT_EQ(vx::SceneObject::Find("Achievement_a.one"), nullptr);
    EXPECT_NE(vx::SceneObject::Find("Leaderboard_lb.coins"), nullptr);

    vx::GameServicesScreens::Close();
    Frame();
    EXPECT_FALSE(vx::GameServicesScreens::IsShowing());
    EXPECT_EQ(vx::SceneObject::Find(vx::GameServicesScreens::kScreenName), nullptr);
}

// Like a screen of the system, a service screen takes the back key: it closes, and the game
// under it does not see the key.
struct BackKeyProbe : vx::Component {
    // Number of frames in which a component of the game saw the back key go down.
    int seen = 0;
    void Update() override { seen += vx::Input::BackKeyDown() ? 1 : 0; }
};

TEST_F(LocalGameServicesTest, BackKeyClosesAScreenAndTheGameDoesNotSeeIt) {
    auto gs = Open();
    ASSERT_TRUE(SignIn(*gs));
    auto* probe = vx::SceneObject::Create("Game")->AddComponent<BackKeyProbe>();
    gs->ShowLeaderboardScreen();
    Frame();
    vx::Input::PressKey(vx::KeyCode::Escape);
    Frame();
    EXPECT_EQ(probe->seen, 0) << "held by the screen";
    EXPECT_FALSE(vx::GameServicesScreens::IsShowing());
    // The first press closed the screen and was not counted, so a total of 1 after this one shows
    // that only the second press got through.
    vx::Input::PressKey(vx::KeyCode::Escape);
    Frame();
    EXPECT_EQ(probe->seen, 1) << "the game has its key back";
}

TEST_F(LocalGameServicesTest, AnUnlockShowsANoticeThatGoesAway) {
    auto gs = Open();
    ASSERT_TRUE(SignIn(*gs));
    gs->ReportProgress("a.two", 100, {});
    // Looked up without running a frame, so the notice has to be created within the report itself.
    ASSERT_NE(vx::SceneObject::Find(vx::GameServicesScreens::kNoticeName), nullptr);
    // 240 frames of 1/60 s are 4 s of engine time; the notice has to be gone by then, however fast
    // the test really runs.
    for (int i = 0; i < 4 * 60; ++i) Frame();
    EXPECT_EQ(vx::SceneObject::Find(vx::GameServicesScreens::kNoticeName), nullptr);
}

TEST(FakeGameServicesTest, RecordsCallsAndRefusesOnDemand) {
    vx::FakeGameServices* fake = vx::FakeGameServices::Install();
    vx::GameServices& gs = vx::GameServices::Instance();
    fake->refuseSignIn = true;
    // Starts as the opposite of the expected answer, so the check also proves that the callback
    // ran, and ran without a frame.
    bool answer = true;
    gs.SignIn([&](bool ok) { answer = ok; });
    EXPECT_FALSE(answer);
    EXPECT_FALSE(gs.IsSignedIn());
    fake->refuseSignIn = false;
    gs.SignIn([&](bool ok) { answer = ok; });
    EXPECT_TRUE(answer);
    gs.ReportProgress("x", 100, {});
    gs.IncrementAchievement("y", 3, {});
    gs.ReportScore(42, "z", {});
    // The fake records each call as text, the name and then the arguments in call order, which is
    // why the score stands before the board here.
    EXPECT_TRUE(fake->Called("ReportProgress x 100"));
    EXPECT_TRUE(fake->Called("IncrementAchievement y 3"));
    EXPECT_TRUE(fake->Called("ReportScore 42 z"));
    EXPECT_EQ(fake->CountOf("SignIn"), 2);
    // The instance is global to the process, so the fake is taken out again or later tests would
    // still reach it.
    vx::GameServices::SetInstance(nullptr);
}

}  // namespace
