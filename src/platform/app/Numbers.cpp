/*
 * Reads typed numbers with the C conversion functions and accepts a text only if the conversion
 * ends exactly at its end and the value is in range; out is written on success alone.
 */
#include "platform/app/Numbers.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace vx::Numbers {

bool ParseFloat(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // Trailing text such as the "s" in "1.5s" stops the conversion early and is refused. Overflow
    // gives an infinity, which isfinite refuses.
    if (end != text.c_str() + text.size() || !std::isfinite(v) || std::fabs(v) > FLT_MAX)
        return false;
    out = v;
    return true;
}

bool ParseInt(const std::string& text, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    out = v;
    return true;
}

bool ParseSeconds(const std::string& text, double& out) {
    double v;
    if (!ParseFloat(text, v) || v < 0 || v > kMaxRunSeconds) return false;
    out = v;
    return true;
}

}  // namespace vx::Numbers
