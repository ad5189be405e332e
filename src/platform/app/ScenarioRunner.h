#pragma once
// Drives the game from a line-based script: the project's end-to-end test tool.
//
//   # comment
//   load Level1            step 2.5 (game seconds)      wait 1 (real seconds)
//   tilt 0.1 -0.2          press escape                 expect-scene Level1
//
// Every line is a command and its arguments, split at spaces; "double quotes" keep spaces
// together. A bad line or a failed expectation stops the run with FILE:LINE: why.
// Later modules add commands with AddCommand.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/app/HeadlessHost.h"

namespace vx {

struct ScenarioContext {
    HeadlessHost& host;
    std::filesystem::path file;
    int line = 0;
    std::string firstScene;  // what a launch (and relaunch) opens on
};

class ScenarioRunner {
public:
    using Args = std::vector<std::string>;
    // Returns an empty string on success, else why the line failed.
    using Handler = std::function<std::string(const Args& args, ScenarioContext& ctx)>;

    // minArgs/maxArgs count the arguments after the command name (maxArgs -1: any).
    static void AddCommand(const std::string& name, int minArgs, int maxArgs, std::string usage,
                           Handler handler);
    static std::vector<std::string> CommandNames();

    explicit ScenarioRunner(HeadlessHost& host) : host_(host) {}

    // A script that runs a command needing the game before any `load` starts here, as a
    // launch does. Commands that only prepare a launch (saved keys, advert outcomes, the
    // device, log lines) run first without starting it.
    void SetFirstScene(std::string name) { firstScene_ = std::move(name); }
    static void RunsBeforeLaunch(const std::string& command);

    // Every log line written during the run, at the levels the log lets through, since the
    // last expect-log that found its line.
    static std::string& RecordedLog();

    // 0 when every line passed (a summary line goes to out), 1 on a failure (FILE:LINE:
    // why to err), 2 when the file cannot be read.
    int RunFile(const std::filesystem::path& file);
    int RunText(const std::string& text, const std::filesystem::path& sourceName);

    // Splits a line into words; false with why on an unterminated quote.
    static bool Split(const std::string& line, Args& out, std::string& why);

    // Parsers for handlers; false on bad text. Numbers are finite and within the float or
    // 32-bit int range.
    static bool ParseFloat(const std::string& s, double& out);
    static bool ParseInt(const std::string& s, long long& out);
    static bool ParseBool(const std::string& s, bool& out);

private:
    HeadlessHost& host_;
    std::string firstScene_;
};

// Commands for the game-services account and the app store (ServiceCommands.cpp).
void RegisterServiceCommands();

// relaunch, expect-log, expect-text-match, expect-load-fails (FlowCommands.cpp).
void RegisterFlowCommands();

}  // namespace vx
