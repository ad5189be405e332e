#pragma once
// Numbers typed by a person (command line, scenario scripts): whole text only, finite, and
// within what the value is stored in, so that nothing absurd reaches the game.
#include <string>

namespace vx::Numbers {

// A float: finite and within the float range.
bool ParseFloat(const std::string& text, double& out);
// A whole number within the 32-bit int range.
bool ParseInt(const std::string& text, long long& out);
// A duration for a run: seconds from 0 to a day.
constexpr double kMaxRunSeconds = 86400.0;
bool ParseSeconds(const std::string& text, double& out);

}  // namespace vx::Numbers
