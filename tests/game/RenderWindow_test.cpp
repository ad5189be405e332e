// The window host: its command-line options, the portrait window and the screen size that
// follows it, F11 and fullscreen, and a clean end on a close request (in process and for
// the real program). Under a private Xvfb; skipped with a message without it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/app/WindowHost.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/XvfbDisplay.h"

using namespace vx;

namespace {

// Runs a table of argument lists through TakeWindowOptions, which edits the list it is given:
// options it knows are removed and others, such as --scene with its value, stay in order for the
// next reader.
TEST(WindowOptions, ParsedAndTakenOutOfTheArguments) {
    // For rows with ok false the remaining fields are fillers, because the loop moves on before
    // comparing them.
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int w, h;
        bool fullscreen, mouse;
        std::string shot;
        double after;
        std::vector<std::string> rest;
    };
    // The first row fixes the defaults. The accepted sizes include a capital X; the refused ones
    // lack a height, are too small or have trailing letters. An option standing where a file name
    // belongs is refused too, not taken as the name.
    const Case cases[] = {
        {{}, true, 540, 960, false, false, "", 0, {}},
        {{"--size", "720x1280", "--fullscreen"}, true, 720, 1280, true, false, "", 0, {}},
        {{"--scene", "Level1", "--screenshot", "a.png", "--after", "4.5", "--tilt", "mouse"},
         true,
         540,
         960,
         false,
         true,
         "a.png",
         4.5,
         {"--scene", "Level1"}},
        {{"--size", "720X400"}, true, 720, 400, false, false, "", 0, {}},
        {{"--size", "720"}, false, 0, 0, false, false, "", 0, {}},
        {{"--size", "10x10"}, false, 0, 0, false, false, "", 0, {}},
        {{"--size", "720x1280px"}, false, 0, 0, false, false, "", 0, {}},
        {{"--after", "-1"}, false, 0, 0, false, false, "", 0, {}},
        {{"--after", "soon"}, false, 0, 0, false, false, "", 0, {}},
        {{"--screenshot"}, false, 0, 0, false, false, "", 0, {}},
        {{"--screenshot", "--after", "1"}, false, 0, 0, false, false, "", 0, {}},
        {{"--tilt", "joystick"}, false, 0, 0, false, false, "", 0, {}},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        // A copy, since the call changes its list and the table is constant.
        std::vector<std::string> args = c.args;
        WindowOptions o;
        std::string error;
        // A mismatch ends the whole test here, so later rows are not tried; the trace names the
        // row.
        ASSERT_EQ(TakeWindowOptions(args, o, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o.width, c.w);
        EXPECT_EQ(o.height, c.h);
        EXPECT_EQ(o.fullscreen, c.fullscreen);
        EXPECT_EQ(o.tiltFromMouse, c.mouse);
        EXPECT_EQ(o.screenshot, c.shot);
        EXPECT_DOUBLE_EQ(o.screenshotAfter, c.after);
        EXPECT_EQ(args, c.rest);
    }
}

// One X display is shared by the suite, while engine, quit flag and input are global and have to
// be put back around each test.
class Window : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display_ = new testx::XvfbDisplay(); }
    static void TearDownTestSuite() {
        delete display_;
        display_ = nullptr;
    }
    void SetUp() override {
        // Without Xvfb the test is skipped, but an installed Xvfb that does not start is a
        // failure. TearDown runs in both cases, so it must not count on an open window.
        if (!display_->installed()) GTEST_SKIP() << display_->why();
        ASSERT_TRUE(display_->ok()) << display_->why();
        Engine::Get().Reset();
        Application::ClearQuit();
    }
    void TearDown() override {
        Engine::Get().Reset();
        // A quit requested by one test would otherwise end the next test's loop at once.
        Application::ClearQuit();
        Input::Reset();
    }
    static testx::XvfbDisplay* display_;
};

testx::XvfbDisplay* Window::display_ = nullptr;

TEST_F(Window, PortraitWindowFollowedByTheScreenSize) {
    WindowHost host(WindowOptions{});
    std::string why;
    ASSERT_TRUE(host.Open(&why)) << why;
    EXPECT_TRUE(Renderer::IsInitialized());
    EXPECT_TRUE(Renderer::IsAutoRendering());
    EXPECT_EQ(Screen::width, 540);
    EXPECT_EQ(Screen::height, 960);
    SceneObject::Create("Main Camera")->AddComponent<Camera>();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(host.Step(1.0 / 60));
    EXPECT_EQ(host.framesPresented(), 3);
    EXPECT_GT(host.firstFrameSeconds(), 0.0);
    EXPECT_GE(Renderer::LastStats().cameras, 1);

    // F11 goes fullscreen (the whole 1280 x 1024 X screen) and back.
    SDL_Event key{};
    // The key press goes through SDL's event queue, so the host handles it as it would a real one.
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F11;
    key.key.keysym.scancode = SDL_SCANCODE_F11;
    SDL_PushEvent(&key);
    // The new size arrives from the X server some time later, so frames are stepped up to ten
    // times with 20 ms pauses until it shows. Running out of tries is caught by the expectations
    // below.
    for (int i = 0; i < 10 && Screen::width == 540; ++i) {
        host.Step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(host.isFullscreen());
    EXPECT_EQ(Screen::width, 1280);
    EXPECT_EQ(Screen::height, 1024);
    host.ToggleFullscreen();
    for (int i = 0; i < 10 && Screen::width != 540; ++i) {
        host.Step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(host.isFullscreen());
    EXPECT_EQ(Screen::width, 540);
    EXPECT_EQ(Screen::height, 960);

    // Closing the window ends the loop; so does the game quitting.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(host.Step(1.0 / 60));
    Engine::Get().Reset();
    host.Close();
    EXPECT_FALSE(Renderer::IsInitialized());

    WindowOptions small;
    small.width = 300;
    small.height = 400;
    // The first host is closed but still in scope, so this also covers opening the renderer a
    // second time in one process.
    WindowHost second(small);
    ASSERT_TRUE(second.Open(&why)) << why;
    EXPECT_EQ(Screen::width, 300);
    EXPECT_EQ(Screen::height, 400);
    Application::Quit();
    EXPECT_EQ(second.Run(), 0);  // returns after the frame that saw the quit
    EXPECT_EQ(second.framesPresented(), 1);
}

// An empty scene is presented once and then left on the window while nothing changes; a
// camera brings frames back.
TEST_F(Window, AnEmptySceneIsPresentedOnceUntilSomethingChanges) {
    WindowHost host(WindowOptions{});
    std::string why;
    ASSERT_TRUE(host.Open(&why)) << why;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(host.Step(1.0 / 60));
    // The two counters differ on purpose: each of the four steps counts as presented, but only the
    // first one drew.
    EXPECT_EQ(host.framesPresented(), 4);
    EXPECT_EQ(host.framesDrawn(), 1);
    SceneObject::Create("Main Camera")->AddComponent<Camera>();
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(host.Step(1.0 / 60));
    // One earlier drawing plus one for each of the two steps with a camera.
    EXPECT_EQ(host.framesDrawn(), 3);
    Engine::Get().Reset();
    host.Close();
}

TEST_F(Window, TheProgramEndsCleanlyWhenAskedToClose) {
    // The process id in the name keeps simultaneous runs out of each other's saved data.
    const auto data =
        std::filesystem::temp_directory_path() / ("vexol-window-" + std::to_string(::getpid()));
    pid_t pid = fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display_->display().c_str(), 1);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execl(VEXOL_BINARY, VEXOL_BINARY, "--data-dir", data.c_str(), "--scene", "Level1", nullptr);
        // Reached only if the program could not be started. _exit leaves without running the test
        // process's own exit handlers in the child, and 127 then fails the exit code check below.
        _exit(127);
    }
    // Must come before the kill: a failed fork gives -1, and kill with -1 signals every process it
    // may reach.
    ASSERT_GT(pid, 0);
    // Gives the program time to get SDL running. A SIGTERM arriving before SDL handles it would
    // simply kill the process, and WIFEXITED would be false.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // SDL turns a termination request into the window's quit event.
    ::kill(pid, SIGTERM);
    int status = 0;
    pid_t done = 0;
    // WNOHANG returns 0 while the child still runs, so this waits at most 100 x 100 ms, or 10 s,
    // and stops as soon as it ends.
    for (int i = 0; i < 100 && done == 0; ++i) {
        done = ::waitpid(pid, &status, WNOHANG);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The child is killed and collected before FAIL, which returns from the test at once.
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the program did not end within 10 s of the close request";
    }
    // Tells a normal exit from death by the signal itself.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::filesystem::remove_all(data);
}

}  // namespace
