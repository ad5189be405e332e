#pragma once
// The game's entry point: command line, data folders, and the host that runs the frames.
//
//   vexol --headless --scenario FILE [--data-dir DIR]
//   vexol --headless --scene NAME [--seconds N]
//   vexol [--scene NAME]                       (window)
#include <functional>
#include <string>
#include <vector>

namespace vx {

// One command-line option as --help and the manual page list it.
struct OptionHelp {
    std::string name;  // "--scene"
    std::string arg;   // "NAME", or empty
    std::string help;  // one or two sentences
};

struct GameSetup {
    std::string firstScene;                // loaded when no --scene is given
    std::function<void()> registerScenes;  // SceneManager::Register calls
    std::function<void()> registerScenarioCommands;
    // Extra command-line options: called with the remaining arguments; returns the exit
    // code when it handled the run itself, or -1 to go on.
    std::function<int(const std::vector<std::string>& args)> customRun;
    std::vector<OptionHelp> options;  // the options customRun takes, for --help
};

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool manual = false;  // --man: print the manual page (roff) and quit
    std::string scene;
    std::string scenario;
    std::string dataDir;
    std::string ads;  // --ads mode of the advert stand-ins
    double seconds = -1.0;          // headless --scene: how long to run
    std::vector<std::string> rest;  // options for the game or the window host
    std::string error;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
int RunMain(int argc, char** argv, const GameSetup& game);
// The engine's options followed by the game's.
std::vector<OptionHelp> AllOptions(const GameSetup& game);
void PrintUsage(const GameSetup& game);
// The manual page vexol(6) in roff, from the same options.
std::string ManualPage(const GameSetup& game);

}  // namespace vx
