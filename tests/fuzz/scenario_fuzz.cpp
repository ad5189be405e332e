// Fuzz target: the scenario language's line splitting and number parsing take any bytes:
// words or a reason, numbers or a refusal, never a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/app/ScenarioRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(in, line)) {
        vx::ScenarioRunner::Args words;
        std::string why;
        if (!vx::ScenarioRunner::Split(line, words, why)) {
            if (why.empty()) __builtin_trap();
            continue;
        }
        for (const std::string& w : words) {
            double d;
            long long i;
            bool b;
            if (vx::ScenarioRunner::ParseFloat(w, d) && !std::isfinite(d)) __builtin_trap();
            vx::ScenarioRunner::ParseInt(w, i);
            vx::ScenarioRunner::ParseBool(w, b);
        }
    }
    return 0;
}
