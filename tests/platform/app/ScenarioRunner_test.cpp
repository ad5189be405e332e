/*
 * Runs small text scripts through ScenarioRunner and checks the exit code, the messages on stderr,
 * the summary on stdout and the state left behind. The fixture gives each test its own preference
 * database and registers the "Empty" scene, and its Run helper feeds a script to a new host and
 * runner. Engine, SceneManager, PreferenceStore, Input and Time are shared by the whole process,
 * so tests reset them around runs and can read them once a script has ended. As checked here, 0
 * means passed, 1 a failed command and 2 a file that could not be run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/app/ScenarioRunner.h"
#include "platform/core/Engine.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Text.h"

using namespace vx;
namespace fs = std::filesystem;

namespace {

class Scenario : public ::testing::Test {
protected:
    // The folder name holds the process id and the test name, so tests running in parallel do not
    // share a database. Leftovers under the same name are removed first, and the folder must exist
    // before the store opens its file in it.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vexol-scenario-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        Engine::Get().Reset();
        SceneManager::Register("Empty", [](Scene&) {
            auto* o = SceneObject::Create("Lamp");
            // Bulb is a child of Lamp and inactive, which lets scripts tell an object that is
            // switched off from one that does not exist.
            SceneObject::Create("Bulb", o)->SetActive(false);
        });
    }
    void TearDown() override {
        Engine::Get().Reset();
        // The store is closed before its folder is deleted, because prefs.sqlite3 lives in there.
        PreferenceStore::CloseInstance();
        fs::remove_all(dir);
    }
    // Runs text; returns the exit code and what went to stderr.
    std::pair<int, std::string> Run(const std::string& text) {
        // Host and runner are new on each call, but engine state and saved keys carry over from
        // one Run to the next within a test. Both captures have to be collected before returning,
        // since gtest allows one active capturer per stream.
        HeadlessHost host;
        ScenarioRunner runner(host);
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        int code = runner.RunText(text, "t.scenario");
        std::string err = ::testing::internal::GetCapturedStderr();
        out = ::testing::internal::GetCapturedStdout();
        return {code, err};
    }
    fs::path dir;
    std::string out;
};

TEST_F(Scenario, PassingRunPrintsOneSummaryLine) {
    auto [code, err] =
        Run("# comment\n"
            "\n"
            "load Empty\n"
            "expect-scene Empty\n"
            "expect-active Lamp true\n"
            "expect-active Bulb false\n"
            "set-int Total_coins 5\n"
            "expect-int Total_coins 5\n"
            "set-float CalibrationX 0.25\n"
            "expect-float CalibrationX 0.25\n"
            "set-string Name \"two words\"\n"
            "expect-string Name \"two words\"\n"
            "tilt 0.1 0.2\n"
            "step 1\n"
            "wait 0.5\n");
    EXPECT_EQ(code, 0) << err;
    // The script has 15 lines. The comment and the blank line are not counted, which leaves 13
    // commands.
    EXPECT_NE(out.find("scenario t.scenario: passed, 13 commands"), std::string::npos) << out;
    // The tilt is still readable after the runner is gone, because it was written to the static
    // Input state.
    EXPECT_NEAR(Input::acceleration().x, 0.1f, 1e-6f);
}

TEST_F(Scenario, FailuresNameTheLineAndWhy) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Line numbers count from 1 and include the lines that succeeded, so a bad second line is
    // reported as t.scenario:2. In the last case a step of 1 game second could never complete at
    // time scale 0, so it has to end with an error instead of waiting.
    const Case cases[] = {
        {"load Empty\nfrobnicate 3\n", "t.scenario:2: unknown command \"frobnicate\""},
        {"load Nowhere\n", "t.scenario:1: no scene named \"Nowhere\""},
        {"load Empty\nexpect-scene Other\n",
         "t.scenario:2: active scene is \"Empty\", expected \"Other\""},
        {"step abc\n", "t.scenario:1: seconds must be a number >= 0"},
        {"step\n", "t.scenario:1: usage: step GAME_SECONDS"},
        {"load Empty\nexpect-active Bulb true\n", "t.scenario:2: object \"Bulb\" is inactive"},
        {"load Empty\nexpect-active Ghost true\n", "t.scenario:2: no object named \"Ghost\""},
        {"expect-int Missing 1\n", "t.scenario:1: saved key \"Missing\" is missing"},
        {"set-int A 3\nexpect-int A 4\n", "t.scenario:2: saved key \"A\" is 3, expected 4"},
        {"set-string A \"open\n", "t.scenario:1: unterminated quote"},
        {"press nokey\n", "t.scenario:1: unknown key \"nokey\""},
        {"timescale 0\nstep 1\n", "t.scenario:2: game time stood still (time scale 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Engine::Get().Reset();
        auto [code, err] = Run(c.text);
        EXPECT_EQ(code, 1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // The timescale case changes a global, so it is put back to 1 before the next script runs.
        Time::timeScale = 1.0f;
    }
}

// Numbers beyond what the game stores, NaN and infinities never reach it.
TEST_F(Scenario, NumbersOutsideTheirRangeAreRefused) {
    struct Case {
        std::string text;
        std::string message;
    };
    // 3000000000 is above the 32-bit int limit of 2147483647, 4294967296 is 2^32 and would wrap to
    // 0 in 32 bits, and 1e39 is above the largest float, about 3.4e38. Only the position is
    // checked for these, not the wording. The literal with control bytes is split after \x01
    // because a hex escape would otherwise swallow the following "ad" as more digits.
    const Case cases[] = {
        {"frames 99999999999999999999\n", "t.scenario:1: "},
        {"frames 3000000000\n", "t.scenario:1: "},
        {"timescale 1e39\n", "t.scenario:1: "},
        {"timescale nan\n", "t.scenario:1: "},
        {"set-float CalibrationX 1e39\n", "t.scenario:1: "},
        {"set-float CalibrationX inf\n", "t.scenario:1: "},
        {"tilt 1e39 0\n", "t.scenario:1: "},
        {"step 1e39\n", "t.scenario:1: "},
        {"set-int Total_coins 4294967296\n", "t.scenario:1: "},
        // Control bytes of a bad line are shown as \xNN, not sent to the terminal.
        {"lo\x01"
         "ad\x1b[2J\n",
         "t.scenario:1: unknown command \"lo\\x01ad\\x1B[2J\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Engine::Get().Reset();
        auto [code, err] = Run(c.text);
        EXPECT_EQ(code, 1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // A refused set command must leave no key behind, not even one with a clamped or wrapped
        // value.
        EXPECT_FALSE(PreferenceStore::Instance().HasKey("CalibrationX"));
        EXPECT_FALSE(PreferenceStore::Instance().HasKey("Total_coins"));
        Time::timeScale = 1.0f;
    }
}

TEST_F(Scenario, FileWithAByteOrderMarkRunsAndAFolderIsRefused) {
    {
        // Binary mode keeps the bytes as written, and the enclosing braces close the file,
        // flushing it, before the runner reads it. If the mark were not skipped, it would stick to
        // the word load and make it an unknown command.
        std::ofstream f(dir / "bom.scenario", std::ios::binary);
        f << "\xEF\xBB\xBFload Empty\nexpect-scene Empty\n";
    }
    HeadlessHost host;
    ScenarioRunner runner(host);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const int bom = runner.RunFile(dir / "bom.scenario");
    const int folder = runner.RunFile(dir);
    std::string err = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(bom, 0) << err;
    EXPECT_EQ(folder, 2);
    EXPECT_NE(err.find("is a folder, not a scenario file"), std::string::npos) << err;
}

TEST_F(Scenario, MissingFileIsAClearError) {
    HeadlessHost host;
    ScenarioRunner runner(host);
    ::testing::internal::CaptureStderr();
    int code = runner.RunFile(dir / "nope.scenario");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("cannot read the scenario file"), std::string::npos);
}

TEST_F(Scenario, GameCommandsCanBeAdded) {
    int seen = 0;
    // The command is registered on the class, before Run creates its runner, so a game can add
    // commands without holding a runner. The handler returns an error text, and an empty one
    // counts as success.
    ScenarioRunner::AddCommand("poke", 1, 1, "poke N",
                               [&seen](const ScenarioRunner::Args& a, ScenarioContext&) {
                                   seen = std::stoi(a[0]);
                                   return std::string();
                               });
    EXPECT_EQ(Run("poke 7\n").first, 0);
    EXPECT_EQ(seen, 7);
}

}  // namespace

namespace {

// Test component whose Update changes its fields in a predictable way: done turns true on the 30th
// update. Scripts reach the fields through the names given to ExposeField, and speed is there only
// to try float values on.
struct Gauge : vx::Component {
    int count = 0;
    bool done = false;
    float speed = 1.0f;
    void Awake() override {
        ExposeField("count", count);
        ExposeField("done", done);
        ExposeField("speed", speed);
    }
    void Update() override {
        if (++count >= 30) done = true;
    }
};

TEST_F(Scenario, LabelsAndComponentFields) {
    SceneManager::Register("Fields", [](Scene&) {
        auto* o = SceneObject::Create("Meter");
        o->AddComponent<Gauge>();
        SceneObject::CreateUI("Title")->AddComponent<RichText>()->SetText("LEVEL  1");
    });
    // The count is exactly 30 after run-until-field, so the run stops on the frame that makes done
    // true and does not use up its 2 s limit. Reading back 5 right after setting it shows that no
    // Update runs between two commands.
    auto [code, err] =
        Run("load Fields\n"
            "expect-text Title \"LEVEL  1\"\n"
            "expect-field Meter Gauge done false\n"
            "run-until-field Meter Gauge done true 2\n"
            "expect-field Meter Gauge count 30\n"
            "set-field Meter Gauge count 5\n"
            "expect-field Meter Gauge count 5\n");
    EXPECT_EQ(code, 0) << err;
    // Label text is compared as a whole, so "LEVEL" does not match "LEVEL  1". An int field takes
    // plain digits within its range: 1e3 is refused although it equals 1000.
    const std::pair<std::string, std::string> failures[] = {
        {"load Fields\nexpect-text Title LEVEL\n",
         "label \"Title\" shows \"LEVEL  1\", expected \"LEVEL\""},
        {"load Fields\nexpect-field Meter Gauge nope 1\n",
         "Gauge has no inspectable field \"nope\""},
        {"load Fields\nexpect-field Meter Other count 1\n",
         "object \"Meter\" has no component Other"},
        {"load Fields\nrun-until-field Meter Gauge count 9999 0.5\n",
         "did not become 9999 within 0.5 s"},
        // A field never takes what it cannot hold.
        {"load Fields\nset-field Meter Gauge speed nan\n", "bad value \"nan\" for speed"},
        {"load Fields\nset-field Meter Gauge speed -inf\n", "bad value \"-inf\" for speed"},
        {"load Fields\nset-field Meter Gauge speed 1e39\n", "bad value \"1e39\" for speed"},
        {"load Fields\nset-field Meter Gauge count 1e3\n", "bad value \"1e3\" for count"},
        {"load Fields\nset-field Meter Gauge count 99999999999\n",
         "bad value \"99999999999\" for count"},
    };
    for (auto& [text, message] : failures) {
        auto [c, e] = Run(text);
        EXPECT_EQ(c, 1);
        EXPECT_NE(e.find(message), std::string::npos) << e;
    }
}

}  // namespace
