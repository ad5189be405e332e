/*
 * Turns linear time into eased progress and converts curves to and from their names. Evaluate
 * settles the two ends itself and picks a formula for what lies between, while both name lookups
 * scan one table, so a new curve needs a case in Evaluate and a row in kNames.
 */
#include "platform/tween/Ease.h"

#include <cmath>
#include <cstring>

namespace vx {

namespace {
// Four parabolas of equal curvature meet at height 1. Since 7.5625 is 2.75 squared, the first
// reaches 1 at t = 1/2.75; the second dips to 0.75 at t = 1.5/2.75.
float OutBounce(float t) {
    const float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1.0f / d1) return n1 * t * t;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

struct Named {
    Ease ease;
    const char* name;
};
constexpr Named kNames[] = {
    {Ease::Linear, "Linear"},         {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},       {Ease::InOutQuad, "InOutQuad"},
    {Ease::InQuart, "InQuart"},       {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"}, {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},         {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},   {Ease::OutBounce, "OutBounce"},
};
}  // namespace

float Evaluate(Ease ease, float t) {
    // Makes the ends exact, which InOutExpo's formula would miss (about 0.0005 at 0), and keeps
    // the square roots below from negative arguments.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            // The halves mirror each other: 0.25 gives 0.125 and 0.75 gives 0.875.
            return t < 0.5f ? 2 * t * t : 1.0f - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1.0f - std::pow(1.0f - t, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * t * t * t * t : 1.0f - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2
                            : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0f - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::OutBounce:
            return OutBounce(t);
    }
    return t;
}

const char* EaseName(Ease ease) {
    for (auto& n : kNames)
        if (n.ease == ease) return n.name;
    return "?";
}

// The match is exact and case-sensitive, and name must not be null. On failure out is left
// untouched.
bool ParseEase(const char* name, Ease& out) {
    for (auto& n : kNames)
        if (!std::strcmp(n.name, name)) {
            out = n.ease;
            return true;
        }
    return false;
}

}  // namespace vx
