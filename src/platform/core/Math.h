#pragma once
// Vector, quaternion and colour types of the engine, with the small helpers
// game code expects (clamps, lerps, degrees).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace vx {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    // From 0..255 channels, as colour pickers show them.
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    }
    // "#RRGGBB" or "#RRGGBBAA"; false on anything else.
    static bool TryParseHex(std::string_view text, Color& out);
    std::string ToHex() const;  // "#RRGGBBAA"
    Color WithAlpha(float alpha) const { return Color(r, g, b, alpha); }
    bool operator==(const Color&) const = default;

    static constexpr Color White() { return Color(1, 1, 1, 1); }
    static constexpr Color Black() { return Color(0, 0, 0, 1); }
    static constexpr Color Clear() { return Color(0, 0, 0, 0); }
    static constexpr Color Red() { return Color(1, 0, 0, 1); }
    static constexpr Color Yellow() { return Color(1, 1, 0, 1); }
};

Color Lerp(const Color& a, const Color& b, float t);

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vector2 p) const {
        return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
    }
    bool operator==(const Rect&) const = default;
};

namespace Mathf {
constexpr float PI = 3.14159265358979323846f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
inline float Clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}
inline int Clamp(int v, int lo, int hi) {
    return std::min(std::max(v, lo), hi);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// A whole number as an int, clamped to the int range (NaN gives 0): converting a float
// beyond it would be undefined.
inline int ClampToInt(double whole) {
    if (std::isnan(whole)) return 0;
    if (whole >= 2147483647.0) return 2147483647;
    if (whole <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(whole);
}
inline int FloorToInt(float v) {
    return ClampToInt(std::floor(static_cast<double>(v)));
}
inline int RoundToInt(float v) {
    return ClampToInt(std::round(static_cast<double>(v)));
}
inline int CeilToInt(float v) {
    return ClampToInt(std::ceil(static_cast<double>(v)));
}
inline bool Approximately(float a, float b) {
    return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
// Moves current toward target by at most maxDelta.
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
}  // namespace Mathf

// Rotations from Euler angles in degrees, applied Z, then X, then Y (yaw last), as level
// designers think of them: Y turns about the vertical axis.
Quaternion EulerDegrees(float x, float y, float z);
inline Quaternion EulerDegrees(const Vector3& e) {
    return EulerDegrees(e.x, e.y, e.z);
}
Vector3 ToEulerDegrees(const Quaternion& q);  // each in [0, 360)
Quaternion AngleAxisDegrees(float degrees, const Vector3& axis);

// Formats an integer with at least `digits` digits ("#00" style: 7 -> "07").
std::string PadInt(int value, int digits);

}  // namespace vx
