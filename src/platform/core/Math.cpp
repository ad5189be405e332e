/*
 * Converts colours to and from hex text, blends and steps values, and turns Euler angles in
 * degrees into quaternions and back. Nothing here keeps state. EulerDegrees and ToEulerDegrees are
 * a pair built on the same Y * X * Z product, so changing the order in one breaks the round trip.
 */
#include "platform/core/Math.h"

#include <cstdio>

namespace vx {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// out is written only after every digit has parsed, so a failed call leaves it unchanged. Without
// alpha digits the fourth byte stays 255: "#FF8000" gives 255, 128, 0, 255.
bool Color::TryParseHex(std::string_view text, Color& out) {
    if (text.empty() || text[0] != '#') return false;
    text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    int bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i] = hi * 16 + lo;
    }
    out = FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

std::string Color::ToHex() const {
    auto byte = [](float v) { return static_cast<int>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
    return buf;
}

// Unlike Mathf::Lerp, t is not clamped, so values outside 0 to 1 extrapolate.
Color Lerp(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                 a.a + (b.a - a.a) * t);
}

Vector3 Mathf::MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    Vector3 d = target - current;
    float len = glm::length(d);
    // The zero test guards the division below even when maxDelta is negative.
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

Quaternion EulerDegrees(float x, float y, float z) {
    Quaternion qx = glm::angleAxis(x * Mathf::Deg2Rad, Vector3(1, 0, 0));
    Quaternion qy = glm::angleAxis(y * Mathf::Deg2Rad, Vector3(0, 1, 0));
    Quaternion qz = glm::angleAxis(z * Mathf::Deg2Rad, Vector3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

Vector3 ToEulerDegrees(const Quaternion& qIn) {
    Quaternion q = glm::normalize(qIn);
    // Inverse of Y * X * Z.
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can push the sine just past 1, where asin would give NaN.
    sinX = Mathf::Clamp(sinX, -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y, z;
    if (std::fabs(sinX) < 0.9999f) {
        y = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        z = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    } else {
        // With x near 90 or -90, Y and Z turn about the same line and only their combination is
        // known. Y takes all of it: (90, 50, 20) comes back as about (90, 30, 0).
        y = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        z = 0.0f;
    }
    auto wrap = [](float rad) {
        float d = std::fmod(rad * Mathf::Rad2Deg, 360.0f);
        if (d < 0) d += 360.0f;
        // A tiny negative angle such as -0.0001 has become about 359.9999 here; it reads as 0
        // instead.
        if (d >= 359.9995f) d = 0.0f;
        return d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Quaternion AngleAxisDegrees(float degrees, const Vector3& axis) {
    return glm::angleAxis(degrees * Mathf::Deg2Rad, glm::normalize(axis));
}

std::string PadInt(int value, int digits) {
    char buf[32];
    if (value < 0) {
        // The sign is written apart so that digits counts digits only: -7 with 2 gives "-07".
        std::snprintf(buf, sizeof buf, "-%0*d", digits, -value);
    } else {
        std::snprintf(buf, sizeof buf, "%0*d", digits, value);
    }
    return buf;
}

}  // namespace vx
