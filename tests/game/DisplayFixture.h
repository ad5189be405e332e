#pragma once
// Game tests that draw: a private Xvfb for the test program, a fresh data folder and store
// per test, the game's scenes registered, and the real program run against a display.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/render/Offscreen.h"
#include "platform/render/XvfbDisplay.h"
#include "platform/storage/PreferenceStore.h"
#include "scenes/Scenes.h"

class DisplayFixture : public ::testing::Test {
protected:
    static constexpr int kW = 540, kH = 960;

    static void SetUpTestSuite() { display_ = new testx::XvfbDisplay(); }
    static void TearDownTestSuite() {
        vx::Offscreen::Shutdown();
        delete display_;
        display_ = nullptr;
    }

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("vexol-" + std::string(info->test_suite_name()) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        vx::PreferenceStore::OpenDefault(dir / "prefs.sqlite3");
        vx::Engine::Get().Reset();
        RegisterScenes();
        vx::Screen::SetSize(kW, kH);
    }
    void TearDown() override {
        vx::Engine::Get().Reset();
        vx::PreferenceStore::CloseInstance();
        std::filesystem::remove_all(dir);
    }

    // False (with skipWhy set) when Xvfb is not installed; a failure when it would not start.
    bool NeedDisplay() {
        if (!display_->installed()) {
            skipWhy = display_->why();
            return false;
        }
        EXPECT_TRUE(display_->ok()) << display_->why();
        return display_->ok();
    }

    // Runs the real program on a display; returns its exit code, with its output in out.
    int RunGame(const std::string& args, std::string& out, const std::string& display,
                const std::string& env = "") {
        const std::filesystem::path log = dir / "run.txt";
        std::string cmd = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=" + display + " " +
                          env + " " VEXOL_BINARY " --data-dir " + (dir / "data").string() + " " +
                          args + " > " + log.string() + " 2>&1";
        int status = std::system(cmd.c_str());
        std::ifstream f(log);
        out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int RunGame(const std::string& args, std::string& out) {
        return RunGame(args, out, display_->display());
    }

    std::filesystem::path dir;
    std::string skipWhy;
    static inline testx::XvfbDisplay* display_ = nullptr;
};
