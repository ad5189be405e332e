/*
 * Turns the command line into one run of the game and its exit code. ParseCommandLine takes the
 * options it knows and leaves the others in rest, which is offered to the game's customRun first
 * and to TakeWindowOptions second; what then remains is an unknown option. RunMain goes on to a
 * scenario, a window, a headless screenshot or a plain headless run. The data folder has to be set
 * before the store opens, and scenes and commands have to be registered before a run starts. The
 * help text and the manual page are built from one shared option list.
 */
#include "platform/app/Main.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ads/AdScript.h"
#include "platform/app/AdCommands.h"
#include "platform/app/HeadlessHost.h"
#include "platform/app/Numbers.h"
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

namespace {

// The last two entries must stay --version and --help, because AllOptions inserts the game's
// options just before them.
const std::vector<OptionHelp>& EngineOptions() {
    static const std::vector<OptionHelp> options = {
        {"--scene", "NAME", "Start from this scene instead of the first one."},
        {"--data-dir", "DIR",
         "Keep saved data in DIR instead of $VEXOL_DATA_HOME, $XDG_DATA_HOME/vexol or "
         "~/.local/share/vexol."},
        {"--headless", "",
         "Run without a window: both clocks advance by a fixed 1/60 s frame, so a run repeats "
         "exactly and goes as fast as the machine allows."},
        {"--seconds", "N", "With --headless --scene: run N simulated seconds, then quit."},
        {"--scenario", "FILE", "Run a scenario script (with --headless)."},
        {"--size", "WxH",
         "Window size, default 540x960 (portrait); also the size of a headless "
         "screenshot."},
        {"--fullscreen", "", "Start fullscreen; F11 toggles it."},
        {"--tilt", "mouse|keys", "Tilt the board with the mouse position, or with the keys."},
        {"--screenshot", "FILE",
         "Save a PNG of the screen, then quit; with --headless the scene runs headless and is "
         "drawn offscreen."},
        {"--after", "SECONDS",
         "When to take that screenshot: seconds of the scene's own time, counted from its first "
         "frame (default 0)."},
        {"--ads", "fill|none|fail|skip",
         "Advert stand-ins: everything fills (default); nothing loads; loads fail and videos of "
         "the second service fail; or every video is closed early."},
        {"--version", "", "Print the version and quit."},
        {"--help", "", "Print the options and quit."},
    };
    return options;
}

// Roff text: a leading dot or quote would start a request, a backslash an escape.
std::string Roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            // A plain "-" may be typeset as a hyphen; "\-" keeps option names such as --scene as
            // they are typed.
            out += "\\-";
        } else {
            out += c;
        }
    }
    // "\&" prints nothing but moves the dot or quote away from the start of the line, so ".5"
    // becomes "\&.5". Only the start of the text is looked at, so the text should hold no line
    // breaks.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

}  // namespace

std::vector<OptionHelp> AllOptions(const GameSetup& game) {
    std::vector<OptionHelp> all = EngineOptions();
    all.insert(all.end() - 2, game.options.begin(), game.options.end());
    return all;
}

void PrintUsage(const GameSetup& game) {
    std::printf("usage: vexol [options]\n");
    for (const OptionHelp& o : AllOptions(game)) {
        std::string head = o.name + (o.arg.empty() ? "" : " " + o.arg);
        // The help wrapped to 80 columns beside the option.
        std::string line;
        size_t at = 0;
        while (at < o.help.size()) {
            size_t end = o.help.find(' ', at);
            if (end == std::string::npos) end = o.help.size();
            std::string word = o.help.substr(at, end - at);
            // Two spaces, the 22-column option name and one more space take 25 columns, which
            // leaves 55 of the 80 for help. The 1 counts the space that would join the word to the
            // line.
            if (!line.empty() && line.size() + 1 + word.size() > 55) {
                std::printf("  %-22s %s\n", head.c_str(), line.c_str());
                // With head empty, the following lines of the same option get a blank name column.
                head.clear();
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            at = end + 1;
        }
        // Prints the last, partly filled line. It also makes sure that an option with an empty
        // help text is still listed.
        std::printf("  %-22s %s\n", head.c_str(), line.c_str());
    }
}

std::string ManualPage(const GameSetup& game) {
    std::string m;
    m += ".TH VEXOL 6 \"\" \"Vexol " + Roff(Application::version) + "\" \"Games\"\n";
    m += ".SH NAME\nvexol \\- roll a ball over boards floating in space\n";
    m += ".SH SYNOPSIS\n.B vexol\n[\\fIoptions\\fR]\n";
    m += ".SH DESCRIPTION\n"
         "Tilt the board with the arrow keys, WASD, a gamepad's left stick or the mouse to roll "
         "the ball: pick up coins and double-coin power-ups, keep clear of holes, water, lasers, "
         "barriers and cannons, and drop the ball into the goal hole. 160 levels in four "
         "stages, stars, best times and a ball shop.\n"
         ".PP\nEscape, Backspace or the gamepad's B or Start is the back key; F11 toggles "
         "fullscreen.\n";
    m += ".SH OPTIONS\n";
    for (const OptionHelp& o : AllOptions(game)) {
        // .TP takes the next line as the tag and what follows as its indented text, so the name
        // and argument must share one line and the help must start a new one.
        m += ".TP\n.B " + Roff(o.name);
        if (!o.arg.empty()) m += " \\fI" + Roff(o.arg) + "\\fR";
        m += "\n" + Roff(o.help) + "\n";
    }
    m += ".SH FILES\n.TP\n.I ~/.local/share/vexol/prefs.sqlite3\n"
         "Saved progress and settings ($XDG_DATA_HOME/vexol when set).\n";
    m += ".SH ENVIRONMENT\n.TP\n.B VEXOL_DATA_HOME\nThe folder of saved data.\n"
         ".TP\n.B VEXOL_DATA_DIR_SHIPPED\nThe folder of the game's shipped data (levels, "
         "phrases), for development.\n";
    return m;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the word after the current option and moves i past it, so the loop does not read
        // it as an option too. A following word that starts with "--" counts as a missing value:
        // "--scene --headless" gives "--scene needs a value".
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
        } else if (a == "--version") {
            cl.version = true;
        } else if (a == "--man") {
            cl.manual = true;
        } else if (a == "--scene") {
            if (!value(cl.scene)) return cl;
        } else if (a == "--scenario") {
            if (!value(cl.scenario)) return cl;
        } else if (a == "--data-dir") {
            if (!value(cl.dataDir)) return cl;
            // An empty folder name would fall back to the player's own data.
            if (cl.dataDir.empty()) {
                cl.error = "--data-dir needs a folder name";
                return cl;
            }
        } else if (a == "--ads") {
            if (!value(cl.ads)) return cl;
        } else if (a == "--seconds") {
            std::string s;
            if (!value(s)) return cl;
            if (!Numbers::ParseSeconds(s, cl.seconds)) {
                cl.error = "--seconds needs a number of seconds from 0 to 86400";
                return cl;
            }
        } else {
            // Not an error yet, since the game or the window may know the word. Values land here
            // as well, so "--size 540x960" leaves two entries in their order.
            cl.rest.push_back(a);
        }
    }
    return cl;
}

int RunMain(int argc, char** argv, const GameSetup& game) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine cl = ParseCommandLine(args);
    // Help, version and manual are looked at before the error, so "--help --seconds x" still
    // prints the help. The other way round, parsing stops at the bad value and never reaches
    // --help.
    if (cl.help) {
        PrintUsage(game);
        return 0;
    }
    if (cl.version) {
        std::printf("%s v%s\n", Application::productName.c_str(), Application::version.c_str());
        return 0;
    }
    if (cl.manual) {
        std::fputs(ManualPage(game).c_str(), stdout);
        return 0;
    }
    if (!cl.error.empty()) {
        std::fprintf(stderr, "vexol: %s (see --help)\n", cl.error.c_str());
        return 2;
    }
    // This must come before the store is opened below, or the run would open the default folder's
    // data.
    if (!cl.dataDir.empty()) {
        Paths::SetUserDataDir(cl.dataDir);
    }
    if (!cl.ads.empty()) {
        std::string why;
        if (!ads::AdScript::ApplyMode(cl.ads, why)) {
            std::fprintf(stderr, "vexol: %s (see --help)\n", why.c_str());
            return 2;
        }
    }
    PreferenceStore::OpenDefault(PreferenceStore::DefaultPath());
    // Headless runs go far faster than real time: their sounds would only be noise bursts.
    // VEXOL_AUDIO still chooses when set (tests use the loopback device).
    if (cl.headless && !std::getenv("VEXOL_AUDIO")) AudioOutput::SetMode(AudioOutput::Mode::Off);
    // The game may leave these callbacks unset, and calling an empty std::function throws.
    if (game.registerScenes) game.registerScenes();
    RegisterScreenshotCommand();
    RegisterScreenCommand();
    RegisterServiceCommands();
    RegisterAdCommands();
    RegisterFlowCommands();
    // The game's commands come last, and AddCommand replaces an entry of the same name, so a game
    // can put its own version over an engine command.
    if (game.registerScenarioCommands) game.registerScenarioCommands();

    // The game sees the remaining words before the window options are taken out and before unknown
    // ones are refused. A negative code means it did not handle the run, and the normal start goes
    // on.
    if (game.customRun) {
        int code = game.customRun(cl.rest);
        if (code >= 0) {
            // The scene left standing goes now, while the modules it leaves are still there:
            // at exit their lists may already be gone (a replay check crashed there).
            Engine::Get().Reset();
            return code;
        }
    }
    WindowOptions window;
    std::string windowError;
    // The options it recognises are expected to leave cl.rest, since whatever is still there is
    // reported next as unknown.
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
        // No scene is loaded here: the runner launches the first scene itself when a command needs
        // it, so a script can prepare saved data beforehand.
        runner.SetFirstScene(game.firstScene);
        int code = runner.RunFile(cl.scenario);
        Engine::Get().Reset();
        return code;
    }

    std::string scene = cl.scene.empty() ? game.firstScene : cl.scene;
    // Checked before a window opens or a frame runs, so a mistyped scene name ends with a message
    // and code 2.
    if (!SceneManager::IsRegistered(scene)) {
        std::fprintf(stderr, "vexol: %s\n", SceneManager::WhyNotLoadable(scene).c_str());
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
        // The scene is torn down while the host is still open, so its objects do not outlive the
        // window they were shown in.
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
    // The default of -1 means that --seconds was not given, and 10 seconds are run, which is 600
    // frames of 1/60 s. A given 0 is kept and runs no frames.
    double seconds = cl.seconds >= 0 ? cl.seconds : 10.0;
    host.RunRealSeconds(seconds);
    std::printf("ran %s headless for %.2f s (%ld frames), active scene %s\n", scene.c_str(),
                seconds, host.framesRun(), SceneManager::ActiveSceneName().c_str());
    // Comes after the report, which still needs the name of the active scene.
    Engine::Get().Reset();
    return 0;
}

}  // namespace vx
