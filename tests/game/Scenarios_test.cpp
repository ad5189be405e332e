// Runs the real game binary on every scenario script of the repository.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Code holds the exit status of the command, or -1 when it could not be started or did not end by
// a normal exit. Output holds standard output and standard error together, so a message is found
// whichever stream it went to.
struct Result {
    int code;
    std::string output;
};

// The command goes through the shell: quotes in args are resolved there, so '' reaches the game as
// an empty argument, and env is an assignment in front of the command that holds for this one run.
Result RunGame(const std::string& args, const std::string& env = "") {
    std::string cmd =
        env + (env.empty() ? "" : " ") + std::string(VEXOL_BINARY) + " " + args + " 2>&1";
    // An exit status lies between 0 and 255, so -1 can't be mistaken for one.
    Result r{-1, ""};
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    // Closing waits for the command to end. It comes after reading to the end, because a command
    // still writing to a full pipe would stall.
    int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Gives each test an empty folder for its data and scripts. The process number and test name in
// the path keep parallel runs apart.
class GameBinary : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vexol-game-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // A parameterized test's name contains a slash, as in Passes/name, so the path can be two
        // new levels deep and both have to be made.
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Gathers the names while the tests are being set up, so a new .scenario file becomes a test of
// its own without a change here. Subfolders are not searched.
std::vector<std::string> ScenarioFiles() {
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(fs::path(VEXOL_SOURCE_DIR) / "scenarios"))
        if (e.path().extension() == ".scenario") files.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting keeps the order of the tests the same on each
    // machine.
    std::sort(files.begin(), files.end());
    return files;
}

class ScenarioFile : public GameBinary, public ::testing::WithParamInterface<std::string> {};

TEST_P(ScenarioFile, Passes) {
    // The exit code alone could hide a script that never ran, so the word "passed" is looked for
    // too. The preference store in the test's folder shows that --data-dir was obeyed.
    Result r = RunGame("--headless --scenario " + std::string(VEXOL_SOURCE_DIR) + "/scenarios/" +
                       GetParam() + " --data-dir " + dir.string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("passed"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite3"));
}

INSTANTIATE_TEST_SUITE_P(Shipped, ScenarioFile, ::testing::ValuesIn(ScenarioFiles()),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores:
                             // a-b.scenario becomes a_b. Two files differing only in such
                             // characters would get the same name, which the test library refuses.
                             std::string n = info.param.substr(0, info.param.find('.'));
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST_F(GameBinary, BadInvocationsAreClearErrors) {
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    // The table is built inside the test because two rows need the folder made in SetUp. The rows
    // with nan, inf and 1e300 parse as floating-point numbers in C and must still be refused.
    const Case cases[] = {
        {"--headless --scenario " + (dir / "missing.scenario").string(), 2, "cannot read"},
        {"--headless --scene NoSuchScene", 2, "no scene named \"NoSuchScene\""},
        {"--scene", 2, "--scene needs a value"},
        {"--bogus", 2, "unknown option --bogus"},
        {"--headless --scene Level1 --seconds nan", 2, "--seconds needs a number"},
        {"--headless --scene Level1 --seconds 1e300", 2, "--seconds needs a number"},
        {"--headless --scene Level1 --screenshot x.png --after inf", 2, "--after needs a number"},
        {"--headless --scenario " + dir.string(), 2, "is a folder, not a scenario file"},
    };
    for (const Case& c : cases) {
        // For the bare --scene row the next word is --data-dir, so the row also checks that an
        // option is not swallowed as the scene's name.
        Result r = RunGame(c.args + " --data-dir " + dir.string());
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
    // An empty data folder would mean the player's own.
    Result empty = RunGame("--headless --scene Level1 --seconds 0 --data-dir ''");
    EXPECT_EQ(empty.code, 2) << empty.output;
    EXPECT_NE(empty.output.find("--data-dir needs a folder name"), std::string::npos)
        << empty.output;
}

// A data folder that cannot be written: the player is told once, in the first menu, and the
// game goes on.
TEST_F(GameBinary, UnsavableProgressIsToldOnceInTheMenu) {
    // A path below a regular file can't be created whatever the user's rights, whereas a
    // write-protected folder would not stop root.
    const fs::path blocked = dir / "file";
    {
        std::FILE* f = std::fopen(blocked.c_str(), "w");
        std::fclose(f);
    }  // a file, not a folder
    const fs::path script = dir / "told.scenario";
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        // The first menu must show the message, the click must close it within 30 frames, and a
        // second visit to the menu must not bring it back.
        std::fputs(
            "load StartMenu\nframes 5\nexpect-exists ErrorMsgBody true\n"
            "click BtnOk\nframes 30\nexpect-exists ErrorMsgBody false\n"
            "load StartMenu\nframes 5\nexpect-exists ErrorMsgBody false\n",
            f);
        std::fclose(f);
    }
    Result r = RunGame("--headless --scenario " + script.string() + " --data-dir " +
                       (blocked / "data").string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("will not be saved"), std::string::npos) << r.output;
    // A folder that works shows nothing.
    Result fine = RunGame("--headless --scenario " + script.string() + " --data-dir " +
                          (dir / "data").string());
    // The same script has to fail here: its first expectation wants the message, and with a
    // writable folder there is none.
    EXPECT_NE(fine.code, 0);
    EXPECT_NE(fine.output.find("ErrorMsgBody\" does not exist"), std::string::npos) << fine.output;
}

// A level file the game refuses is named with its line and fault in the last line of a
// launch, of a script's load, and of a script that expects the refusal.
TEST_F(GameBinary, RefusedLevelsSayWhere) {
    // The shipped data with level 1 broken and level 2 gone.
    const fs::path data = dir / "shipped";
    // Working on a full copy leaves the source data untouched and makes the two damaged levels the
    // only difference.
    fs::copy(fs::path(VEXOL_SOURCE_DATA_DIR), data, fs::copy_options::recursive);
    fs::remove(data / "levels" / "level002.txt");
    {
        std::ofstream bad(data / "levels" / "level001.txt");
        bad << "this is not a level\n";
    }
    const std::string env = "VEXOL_DATA_DIR_SHIPPED=" + data.string();
    const std::string where = (data / "levels" / "level001.txt").string() + ":1";
    Result launch = RunGame("--headless --scene Level1 --data-dir " + dir.string(), env);
    EXPECT_EQ(launch.code, 2) << launch.output;
    // Searching from the last "vexol:" on keeps an earlier log line from satisfying the check; the
    // reason has to be in the closing message.
    const std::string last = launch.output.substr(launch.output.rfind("vexol:"));
    EXPECT_NE(last.find("Level1 refused: " + where), std::string::npos) << launch.output;

    Result missing = RunGame("--headless --scene Level2 --data-dir " + dir.string(), env);
    EXPECT_NE(missing.output.find("Level2 has no level file"), std::string::npos) << missing.output;

    const fs::path script = dir / "load.scenario";
    {
        std::ofstream s(script);
        s << "expect-load-fails Level1\nload Level1\n";
    }
    Result run =
        RunGame("--headless --scenario " + script.string() + " --data-dir " + dir.string(), env);
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("refused as expected: Level1 refused: " + where), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("load.scenario:2: Level1 refused: " + where), std::string::npos)
        << run.output;
}

}  // namespace
