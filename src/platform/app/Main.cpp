#include "platform/app/Main.h"

#include <cstdio>
#include <cstdlib>

#include "platform/app/HeadlessHost.h"
#include "platform/app/ScenarioRunner.h"
#include "platform/app/WindowHost.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/store/AppStore.h"

namespace vx {

void PrintUsage() {
    std::puts(
        "usage: vexol [options]\n"
        "  --headless             run without a window (deterministic, as fast as possible)\n"
        "  --scene NAME           start from this scene\n"
        "  --seconds N            with --headless --scene: run N real seconds, then quit\n"
        "  --scenario FILE        run a scenario script (with --headless)\n"
        "  --data-dir DIR         keep saved data in DIR (default $XDG_DATA_HOME/vexol)\n"
        "  --size WxH             window size (default 540x960, portrait)\n"
        "  --fullscreen           start fullscreen (F11 toggles)\n"
        "  --tilt mouse|keys      tilt with the mouse position instead of the keys\n"
        "  --screenshot FILE      save a PNG of the screen, then quit ...\n"
        "  --after SECONDS        ... after this many seconds (default 0); with --headless the\n"
        "                         scene runs headless, then is drawn offscreen at --size\n"
        "  --help                 this text");
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                cl.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--scene") {
            if (!value(cl.scene)) return cl;
        } else if (a == "--scenario") {
            if (!value(cl.scenario)) return cl;
        } else if (a == "--data-dir") {
            if (!value(cl.dataDir)) return cl;
        } else if (a == "--seconds") {
            std::string s;
            if (!value(s)) return cl;
            char* end = nullptr;
            cl.seconds = std::strtod(s.c_str(), &end);
            if (end != s.c_str() + s.size() || cl.seconds < 0) {
                cl.error = "--seconds needs a number >= 0";
                return cl;
            }
        } else {
            cl.rest.push_back(a);
        }
    }
    return cl;
}

int RunMain(int argc, char** argv, const GameSetup& game) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine cl = ParseCommandLine(args);
    if (cl.help) {
        PrintUsage();
        return 0;
    }
    if (!cl.error.empty()) {
        std::fprintf(stderr, "vexol: %s (see --help)\n", cl.error.c_str());
        return 2;
    }
    if (!cl.dataDir.empty()) {
        Paths::SetUserDataDir(cl.dataDir);
    }
    PreferenceStore::OpenDefault(PreferenceStore::DefaultPath());
    // Headless runs go far faster than real time: their sounds would only be noise bursts.
    // VEXOL_AUDIO still chooses when set (tests use the loopback device).
    if (cl.headless && !std::getenv("VEXOL_AUDIO")) AudioOutput::SetMode(AudioOutput::Mode::Off);
    if (game.registerScenes) game.registerScenes();
    RegisterScreenshotCommand();
    RegisterServiceCommands();
    if (game.registerScenarioCommands) game.registerScenarioCommands();

    if (game.customRun) {
        int code = game.customRun(cl.rest);
        if (code >= 0) return code;
    }
    WindowOptions window;
    std::string windowError;
    if (!TakeWindowOptions(cl.rest, window, windowError)) {
        std::fprintf(stderr, "vexol: %s (see --help)\n", windowError.c_str());
        return 2;
    }
    if (!cl.rest.empty()) {
        std::fprintf(stderr, "vexol: unknown option %s (see --help)\n", cl.rest[0].c_str());
        return 2;
    }

    if (!cl.scenario.empty()) {
        if (!cl.headless) {
            std::fprintf(stderr, "vexol: --scenario runs with --headless\n");
            return 2;
        }
        HeadlessHost host;
        ScenarioRunner runner(host);
        int code = runner.RunFile(cl.scenario);
        Engine::Get().Reset();
        return code;
    }

    std::string scene = cl.scene.empty() ? game.firstScene : cl.scene;
    if (!SceneManager::IsRegistered(scene)) {
        std::fprintf(stderr, "vexol: no scene named \"%s\"\n", scene.c_str());
        return 2;
    }
    if (!cl.headless) {
        // A player at a window gets store pages in the browser; other runs only log them.
        AppStore::SetMode(AppStore::Mode::Desktop);
        WindowHost host(window);
        std::string why;
        if (!host.Open(&why)) {
            std::fprintf(stderr,
                         "vexol: cannot open a window: %s\n"
                         "vexol: to run without a display, use --headless\n",
                         why.c_str());
            return 1;
        }
        SceneManager::LoadScene(scene);
        int code = host.Run();
        Engine::Get().Reset();
        host.Close();
        return code;
    }
    if (!window.screenshot.empty()) {
        // The level's camera frames the board for the picture's shape.
        Screen::SetSize(window.width, window.height);
        SceneManager::LoadScene(scene);
        int code = RunHeadlessScreenshot(window);
        Engine::Get().Reset();
        return code;
    }
    HeadlessHost host;
    SceneManager::LoadScene(scene);
    double seconds = cl.seconds >= 0 ? cl.seconds : 10.0;
    host.RunRealSeconds(seconds);
    std::printf("ran %s headless for %.2f s (%ld frames), active scene %s\n", scene.c_str(),
                seconds, host.framesRun(), SceneManager::ActiveSceneName().c_str());
    Engine::Get().Reset();
    return 0;
}

}  // namespace vx
