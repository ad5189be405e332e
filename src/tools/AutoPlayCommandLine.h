#pragma once
// The command line's `--autoplay N|all`: plays shipped levels headless and prints a line (or
// a table) of results.
#include <string>
#include <vector>

namespace AutoPlay {

// The command line's `--autoplay N|all`. Returns -1 when args hold no --autoplay, else the
// exit code: 0 when every level played was cleared, 1 when one was not, 2 for a bad
// argument. Without dataDirGiven each level runs in a fresh temporary data folder.
int RunCommandLine(const std::vector<std::string>& args, bool dataDirGiven);

}  // namespace AutoPlay
