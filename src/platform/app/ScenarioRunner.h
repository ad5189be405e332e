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
};

// Commands for the game-services account and the app store (ServiceCommands.cpp).
void RegisterServiceCommands();

}  // namespace vx
